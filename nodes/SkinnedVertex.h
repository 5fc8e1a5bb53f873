// The 64-byte vertex of every drawable mesh, and its vertex declaration.
#pragma once
#include <cstddef>

#include "gfx/D3DTypes.h"
#include "gfx/Mesh.h"

struct SkinnedVertex {
    float position[3];
    float normal[3];
    float texCoord[2];
    float blendWeights[4];
    BYTE blendIndices[4];  // declared as a D3DCOLOR: a shader sees (byte 2, byte 1, byte 0, byte 3) / 255
    // Added to the position after the skin: a deformed shape's own point tweaks (".pt"), which Maya
    // adds to what its deformer chain gives. Zero for every vertex of a mesh that nothing deforms,
    // whose tweaks are in its positions.
    float postSkinOffset[3];
};
static_assert(sizeof(SkinnedVertex) == 64, "SkinnedVertex is 64 bytes");

inline constexpr D3DVERTEXELEMENT9 kSkinnedVertexDeclaration[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0},
    {0, 48, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0},
    {0, 52, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
    D3DDECL_END(),
};
