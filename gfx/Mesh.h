// ID3DXMesh: a triangle mesh with 32-bit indices and one 32-bit attribute per triangle, kept as a
// CPU copy (the "managed pool") that is uploaded to GL on the first draw when the device has a context.
#pragma once
#include <vector>

#include "gfx/D3DTypes.h"

class IDirect3DDevice9;

struct D3DVERTEXELEMENT9 {
    WORD Stream;
    WORD Offset;
    BYTE Type;
    BYTE Method;
    BYTE Usage;
    BYTE UsageIndex;
};

enum : BYTE {
    D3DDECLTYPE_FLOAT1 = 0, D3DDECLTYPE_FLOAT2 = 1, D3DDECLTYPE_FLOAT3 = 2, D3DDECLTYPE_FLOAT4 = 3,
    D3DDECLTYPE_D3DCOLOR = 4, D3DDECLTYPE_UBYTE4 = 5, D3DDECLTYPE_SHORT4 = 7, D3DDECLTYPE_UNUSED = 17,
};
enum : BYTE { D3DDECLMETHOD_DEFAULT = 0 };
enum : BYTE {
    D3DDECLUSAGE_POSITION = 0, D3DDECLUSAGE_BLENDWEIGHT = 1, D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3, D3DDECLUSAGE_TEXCOORD = 5, D3DDECLUSAGE_COLOR = 10,
};
#define D3DDECL_END() {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}
constexpr int MAX_FVF_DECL_SIZE = 65;  // elements of a declaration, end marker included

// Lock flag: the caller only reads, so the CPU copy is not marked for re-upload.
constexpr DWORD D3DLOCK_READONLY = 0x10;

constexpr DWORD D3DXMESH_32BIT = 0x001;
constexpr DWORD D3DXMESH_MANAGED = 0x220;
constexpr DWORD D3DXMESHOPT_COMPACT = 0x01000000;
constexpr DWORD D3DXMESHOPT_ATTRSORT = 0x02000000;
constexpr DWORD D3DXMESHOPT_VERTEXCACHE = 0x04000000;

struct D3DXATTRIBUTERANGE {
    DWORD AttribId;
    DWORD FaceStart;
    DWORD FaceCount;
    DWORD VertexStart;
    DWORD VertexCount;
};

class ID3DXMesh {
public:
    ULONG AddRef();
    ULONG Release();

    DWORD GetNumFaces() const;
    DWORD GetNumVertices() const;
    DWORD GetNumBytesPerVertex() const;
    DWORD GetOptions() const;
    IDirect3DDevice9* GetDevice() const;
    // Writes the declaration with its end marker (at most MAX_FVF_DECL_SIZE elements).
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* declaration) const;

    HRESULT LockVertexBuffer(DWORD flags, void** data);
    HRESULT UnlockVertexBuffer();
    HRESULT LockIndexBuffer(DWORD flags, void** data);
    HRESULT UnlockIndexBuffer();
    HRESULT LockAttributeBuffer(DWORD flags, DWORD** data);
    HRESULT UnlockAttributeBuffer();

    // Each lock hands out the CPU copy; every lock but a D3DLOCK_READONLY one marks it for re-upload.
    // An unlock without a lock answers D3DERR_INVALIDCALL.

    // D3DXMESHOPT_ATTRSORT: triangles sorted by attribute (stable) into the attribute table, one range per
    // attribute that occurs. D3DXMESHOPT_VERTEXCACHE (implies ATTRSORT): triangles of each range reordered
    // for the vertex cache, then vertices renumbered in order of first use. Optional outputs:
    // adjacencyOut (needs adjacencyIn) the adjacency of the new order; faceRemap, one per triangle, the old
    // number of each new triangle; *vertexRemap a new array of GetNumVertices() DWORDs, the old number of
    // each new vertex, that the caller releases with std::free.
    HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                            DWORD* faceRemap, void** vertexRemap);
    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) const;
    // Draws the triangles whose attribute is attribId; nothing when there are none.
    HRESULT DrawSubset(DWORD attribId);

    // CPU copies, read directly by tests and tools.
    const std::vector<BYTE>& Vertices() const { return vertices_; }
    const std::vector<DWORD>& Indices() const { return indices_; }
    const std::vector<DWORD>& Attributes() const { return attributes_; }
    const std::vector<D3DXATTRIBUTERANGE>& AttributeTable() const { return attributeTable_; }
    // The declaration's elements, end marker excluded; the element of a usage, or null.
    const std::vector<D3DVERTEXELEMENT9>& Declaration() const { return declaration_; }
    const D3DVERTEXELEMENT9* FindElement(BYTE usage, BYTE usageIndex) const;

private:
    friend HRESULT D3DXCreateMesh(DWORD, DWORD, DWORD, const D3DVERTEXELEMENT9*, IDirect3DDevice9*, ID3DXMesh**);
    ID3DXMesh() = default;
    ~ID3DXMesh();
    void ReleaseGpu();  // gfx/MeshGL.cpp

    ULONG refs_ = 1;
    IDirect3DDevice9* device_ = nullptr;
    DWORD options_ = 0;
    DWORD stride_ = 0;
    DWORD numFaces_ = 0;
    DWORD numVertices_ = 0;
    std::vector<D3DVERTEXELEMENT9> declaration_;
    std::vector<BYTE> vertices_;
    std::vector<DWORD> indices_;
    std::vector<DWORD> attributes_;
    std::vector<D3DXATTRIBUTERANGE> attributeTable_;
    int vertexLocks_ = 0, indexLocks_ = 0, attributeLocks_ = 0;
    bool dirty_ = true;  // CPU copy changed since the last upload
    struct Gpu;
    Gpu* gpu_ = nullptr;  // GL buffers, made on first draw
};

// Options must be D3DXMESH_32BIT with any of the D3DXMESH_MANAGED bits; the declaration has one stream of
// FLOAT1..FLOAT4, D3DCOLOR, UBYTE4 and SHORT4 elements, and its stride is the end of its last element. Anything
// else, a null argument or a zero count answers D3DERR_INVALIDCALL.
HRESULT D3DXCreateMesh(DWORD numFaces, DWORD numVertices, DWORD options, const D3DVERTEXELEMENT9* declaration,
                       IDirect3DDevice9* device, ID3DXMesh** mesh);

// Unit vertex normals: each vertex the angle-weighted sum of the normals of the triangles that use it;
// degenerate triangles add nothing; a vertex with no usable triangle gets (0, 0, 0).
HRESULT D3DXComputeNormals(ID3DXMesh* mesh, const DWORD* adjacency);
