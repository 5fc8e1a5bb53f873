// ID3DXEffect over an effect file of GLSL stages and a technique table (format in gfx/EffectFile.h):
// every technique is one pass, a program linked from a vertex and a fragment stage. The parameters
// are the uniforms the programs use; a uniform block holding one row_major mat4 array is a matrix
// array parameter, and so is a shader storage block holding one unsized row_major mat4 array, which
// holds as many matrices as the latest SetMatrixArray of one or more wrote (one identity before). Values set before BeginPass take effect in that pass.
#pragma once
#include <string>

#include "gfx/D3DTypes.h"
#include "gfx/D3DXMath.h"

class IDirect3DDevice9;
class IDirect3DTexture9;

// Handle of a parameter or technique; null when absent. Calls through a null handle fail harmlessly.
using D3DXHANDLE = const void*;

constexpr DWORD D3DXFX_NOT_CLONEABLE = 0x800;

class ID3DXEffect {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) = 0;
    // A parameter's semantic is its name, compared without regard to letter case.
    virtual D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, const char* semantic) = 0;
    virtual D3DXHANDLE GetTechniqueByName(const char* name) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;

    virtual HRESULT SetValue(D3DXHANDLE parameter, const void* data, UINT bytes) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE parameter, float value) = 0;
    virtual HRESULT SetInt(D3DXHANDLE parameter, int value) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DTexture9* texture) = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count) = 0;
    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;

    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
    virtual HRESULT BeginPass(UINT pass) = 0;
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;

    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

protected:
    virtual ~ID3DXEffect() = default;
};

// Reads the effect file and compiles and links every technique; a failure when the file cannot be
// read, is malformed, or a stage does not compile or link, or a program uses a uniform the effect
// cannot hold (errors, when asked, receives the messages). On a device without a GL context the file
// is only read: techniques and passes work, there are no parameters and passes draw nothing.
HRESULT D3DXCreateEffectFromFileW(IDirect3DDevice9* device, const char16_t* path, const void* defines,
                                  void* include, DWORD flags, void* pool, ID3DXEffect** effect,
                                  std::string* errors);
// The same from effect text in memory (bytes long); messages are headed "effect".
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT bytes, const void* defines, void* include,
                         DWORD flags, void* pool, ID3DXEffect** effect, std::string* errors);
