// The 68-byte vertex of every drawable mesh, and its vertex declaration.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gfx/D3DTypes.h"
#include "gfx/Mesh.h"

struct SkinnedVertex {
    float position[3];
    float normal[3];
    float texCoord[2];
    float blendWeights[4];
    // Slots of the mesh's palette, declared as SHORT4: numbers up to kMaxBlendIndex; kNoBlendIndex
    // (a shader reads -1) names no entry of any palette.
    std::uint16_t blendIndices[4];
    // Added to the position after the skin: a deformed shape's own point tweaks (".pt"), which Maya
    // adds to what its deformer chain gives. Zero for every vertex of a mesh that nothing deforms,
    // whose tweaks are in its positions.
    float postSkinOffset[3];
};
static_assert(sizeof(SkinnedVertex) == 68, "SkinnedVertex is 68 bytes");
inline constexpr std::uint16_t kMaxBlendIndex = 32767;
inline constexpr std::uint16_t kNoBlendIndex = 0xFFFF;

inline constexpr D3DVERTEXELEMENT9 kSkinnedVertexDeclaration[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0},
    {0, 48, D3DDECLTYPE_SHORT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0},
    {0, 56, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
    D3DDECL_END(),
};
