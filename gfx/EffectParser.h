// The parsed form of an effect file (parameters, GLSL blocks, techniques with passes and states)
// and the parser that builds it from text; nothing here touches GL. Format: media/EffectFormat.md.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/D3DTypes.h"

enum class EffectType { Float, Float2, Float3, Float4, Int, Bool, Float4x4, Texture };

// Number of 4-byte components of one element of the type (0 for a texture).
int EffectTypeComponents(EffectType type);

struct EffectParameterDesc {
    EffectType type = EffectType::Float;
    std::string name;
    std::string semantic;  // empty when none was given
    int arraySize = 0;     // 0: not an array
    int line = 0;
    // The initial value, one 4-byte word per component (floats as their bits), elements in order.
    std::vector<std::uint32_t> value;

    int Elements() const { return arraySize > 0 ? arraySize : 1; }
};

enum class EffectStage { Vertex, Fragment };

struct EffectCodeBlock {
    std::string name;
    std::string text;
    int firstLine = 0;  // file line of the block's first code line
};

// Pass states; each is optional, -1 meaning "leave the device's state alone".
enum class EffectCull { None, CW, CCW };
enum class EffectBlend { Off, Alpha, Add };
enum class EffectFill { Solid, Wireframe };

struct EffectPassDesc {
    std::string name;
    std::string vertex;    // name of a vertex block
    std::string fragment;  // name of a fragment block
    int line = 0;
    int cull = -1;        // EffectCull
    int depthTest = -1;   // 0 or 1
    int depthWrite = -1;  // 0 or 1
    int blend = -1;       // EffectBlend
    int fill = -1;        // EffectFill
};

struct EffectTechniqueDesc {
    std::string name;
    int line = 0;
    std::vector<EffectPassDesc> passes;
};

struct EffectDescription {
    std::vector<EffectParameterDesc> parameters;
    std::vector<EffectCodeBlock> common;  // shared by every stage, in file order
    std::vector<EffectCodeBlock> vertexBlocks;
    std::vector<EffectCodeBlock> fragmentBlocks;
    std::vector<EffectTechniqueDesc> techniques;

    const EffectCodeBlock* FindBlock(EffectStage stage, std::string_view name) const;
};

// Parses text into *out. On a syntax error answers D3DXERR_INVALIDDATA and, when errors is given,
// appends "<sourceName>(<line>): error: <message>" to it; *out is then unspecified.
HRESULT ParseEffectDescription(std::string_view text, std::string_view sourceName, EffectDescription* out,
                               std::string* errors);

// Largest array a parameter may declare.
constexpr int kEffectMaxArraySize = 4096;
