// CountingLine: a bone-line object for the viewer's tests and benchmarks that draws nothing and counts
// the lines it was asked to draw.
#pragma once
#include "gfx/Line.h"

class CountingLine : public ID3DXLine {
public:
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT Begin() override { ++begins; return S_OK; }
    HRESULT DrawTransform(const D3DXVECTOR3*, DWORD, const D3DXMATRIX*, D3DCOLOR) override {
        ++lines;
        return S_OK;
    }
    HRESULT End() override { return S_OK; }
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

    ULONG refs = 1;
    int begins = 0;
    int lines = 0;
};
