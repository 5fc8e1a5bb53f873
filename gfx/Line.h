// ID3DXLine: line strips through given points, transformed by a given matrix, in one colour.
#pragma once
#include "gfx/D3DTypes.h"
#include "gfx/D3DXMath.h"

class IDirect3DDevice9;

class ID3DXLine {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT Begin() = 0;
    // points: count 3-D points, each transformed by transform (row vectors) before clipping.
    virtual HRESULT DrawTransform(const D3DXVECTOR3* points, DWORD count, const D3DXMATRIX* transform,
                                  D3DCOLOR color) = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

protected:
    virtual ~ID3DXLine() = default;
};

HRESULT D3DXCreateLine(IDirect3DDevice9* device, ID3DXLine** line);
