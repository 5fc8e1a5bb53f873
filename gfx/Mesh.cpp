// ID3DXMesh on the CPU side: creation from a vertex declaration, reference counting, the buffer
// locks over the CPU copies, counts and the attribute table. Drawing lives in gfx/MeshGL.cpp.
#include "gfx/Mesh.h"

#include <cstddef>
#include <new>

#include "gfx/Device.h"

namespace {

// Bytes of one element of a supported declaration type, 0 for a type this mesh does not take.
DWORD ElementSize(BYTE type) {
    switch (type) {
        case D3DDECLTYPE_FLOAT1: return 4;
        case D3DDECLTYPE_FLOAT2: return 8;
        case D3DDECLTYPE_FLOAT3: return 12;
        case D3DDECLTYPE_FLOAT4: return 16;
        case D3DDECLTYPE_D3DCOLOR: return 4;
        case D3DDECLTYPE_UBYTE4: return 4;
        case D3DDECLTYPE_SHORT4: return 8;
        default: return 0;
    }
}

// Counts beyond these are refused: they come from no real scene and would only exhaust memory.
constexpr DWORD kMaxFaces = 1u << 28;
constexpr DWORD kMaxVertices = 1u << 28;

}  // namespace

HRESULT D3DXCreateMesh(DWORD numFaces, DWORD numVertices, DWORD options, const D3DVERTEXELEMENT9* declaration,
                       IDirect3DDevice9* device, ID3DXMesh** mesh) {
    if (mesh == nullptr || device == nullptr || declaration == nullptr) return D3DERR_INVALIDCALL;
    if (numFaces == 0 || numVertices == 0 || numFaces > kMaxFaces || numVertices > kMaxVertices)
        return D3DERR_INVALIDCALL;
    if ((options & D3DXMESH_32BIT) == 0 || (options & ~(D3DXMESH_32BIT | D3DXMESH_MANAGED)) != 0)
        return D3DERR_INVALIDCALL;

    std::vector<D3DVERTEXELEMENT9> elements;
    DWORD stride = 0;
    int count = 0;
    for (;; ++count) {
        if (count >= MAX_FVF_DECL_SIZE) return D3DERR_INVALIDCALL;  // no end marker
        const D3DVERTEXELEMENT9& e = declaration[count];
        if (e.Stream == 0xFF) {
            if (e.Type != D3DDECLTYPE_UNUSED) return D3DERR_INVALIDCALL;
            break;
        }
        const DWORD size = ElementSize(e.Type);
        if (e.Stream != 0 || size == 0 || e.Method != D3DDECLMETHOD_DEFAULT) return D3DERR_INVALIDCALL;
        for (const D3DVERTEXELEMENT9& other : elements) {
            if (other.Usage == e.Usage && other.UsageIndex == e.UsageIndex) return D3DERR_INVALIDCALL;
        }
        if (DWORD end = DWORD(e.Offset) + size; end > stride) stride = end;
        elements.push_back(e);
    }
    if (elements.empty()) return D3DERR_INVALIDCALL;

    ID3DXMesh* m = new (std::nothrow) ID3DXMesh();
    if (m == nullptr) return E_OUTOFMEMORY;
    try {
        m->declaration_ = std::move(elements);
        m->vertices_.assign(std::size_t(numVertices) * stride, 0);
        m->indices_.assign(std::size_t(numFaces) * 3, 0);
        m->attributes_.assign(numFaces, 0);
    } catch (const std::bad_alloc&) {
        delete m;
        return E_OUTOFMEMORY;
    }
    m->device_ = device;
    m->options_ = options;
    m->stride_ = stride;
    m->numFaces_ = numFaces;
    m->numVertices_ = numVertices;
    device->AddObject();
    *mesh = m;
    return S_OK;
}

ID3DXMesh::~ID3DXMesh() {
    if (device_ != nullptr) device_->RemoveObject();
}

ULONG ID3DXMesh::AddRef() { return ++refs_; }

ULONG ID3DXMesh::Release() {
    const ULONG left = --refs_;
    if (left == 0) {
        ReleaseGpu();
        delete this;
    }
    return left;
}

DWORD ID3DXMesh::GetNumFaces() const { return numFaces_; }
DWORD ID3DXMesh::GetNumVertices() const { return numVertices_; }
DWORD ID3DXMesh::GetNumBytesPerVertex() const { return stride_; }
DWORD ID3DXMesh::GetOptions() const { return options_; }
IDirect3DDevice9* ID3DXMesh::GetDevice() const { return device_; }

HRESULT ID3DXMesh::GetDeclaration(D3DVERTEXELEMENT9* declaration) const {
    if (declaration == nullptr) return D3DERR_INVALIDCALL;
    std::size_t i = 0;
    for (; i < declaration_.size(); ++i) declaration[i] = declaration_[i];
    declaration[i] = D3DVERTEXELEMENT9 D3DDECL_END();
    return S_OK;
}

const D3DVERTEXELEMENT9* ID3DXMesh::FindElement(BYTE usage, BYTE usageIndex) const {
    for (const D3DVERTEXELEMENT9& e : declaration_) {
        if (e.Usage == usage && e.UsageIndex == usageIndex) return &e;
    }
    return nullptr;
}

HRESULT ID3DXMesh::LockVertexBuffer(DWORD flags, void** data) {
    if (data == nullptr) return D3DERR_INVALIDCALL;
    *data = vertices_.data();
    ++vertexLocks_;
    if ((flags & D3DLOCK_READONLY) == 0) dirty_ = true;
    return S_OK;
}

HRESULT ID3DXMesh::UnlockVertexBuffer() {
    if (vertexLocks_ == 0) return D3DERR_INVALIDCALL;
    --vertexLocks_;
    return S_OK;
}

HRESULT ID3DXMesh::LockIndexBuffer(DWORD flags, void** data) {
    if (data == nullptr) return D3DERR_INVALIDCALL;
    *data = indices_.data();
    ++indexLocks_;
    if ((flags & D3DLOCK_READONLY) == 0) dirty_ = true;
    return S_OK;
}

HRESULT ID3DXMesh::UnlockIndexBuffer() {
    if (indexLocks_ == 0) return D3DERR_INVALIDCALL;
    --indexLocks_;
    return S_OK;
}

HRESULT ID3DXMesh::LockAttributeBuffer(DWORD flags, DWORD** data) {
    if (data == nullptr) return D3DERR_INVALIDCALL;
    *data = attributes_.data();
    ++attributeLocks_;
    if ((flags & D3DLOCK_READONLY) == 0) dirty_ = true;
    return S_OK;
}

HRESULT ID3DXMesh::UnlockAttributeBuffer() {
    if (attributeLocks_ == 0) return D3DERR_INVALIDCALL;
    --attributeLocks_;
    return S_OK;
}

HRESULT ID3DXMesh::GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) const {
    if (size == nullptr) return D3DERR_INVALIDCALL;
    if (table != nullptr) {
        for (std::size_t i = 0; i < attributeTable_.size(); ++i) table[i] = attributeTable_[i];
    }
    *size = static_cast<DWORD>(attributeTable_.size());
    return S_OK;
}
