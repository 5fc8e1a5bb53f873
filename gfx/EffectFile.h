// The effect file: GLSL split into sections by marker lines, and a table of techniques, each one
// pass of a vertex stage and a fragment stage named in the file. Nothing here touches GL.
//
//   @shared                      code that precedes every stage (parameters, helpers), in file order
//   @vertex NAME                 a vertex stage
//   @fragment NAME               a fragment stage
//   @technique NAME VERTEX FRAGMENT
//
// A marker is a line that starts with '@' (GLSL has no use for the character). Lines before the
// first marker are the file's header and are not compiled. Each stage is compiled as
// "#version 450 core", VERTEX_STAGE or FRAGMENT_STAGE defined as 1, the shared sections, then the
// stage, with #line markers so that compiler messages name lines of the file.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "gfx/D3DTypes.h"

struct EffectSection {
    std::string name;
    std::string text;
    int firstLine = 0;  // file line of the section's first code line
};

struct EffectTechniqueRow {
    std::string name;
    int vertex = -1;    // index into EffectFile::vertex
    int fragment = -1;  // index into EffectFile::fragment
};

struct EffectFile {
    std::vector<EffectSection> shared;
    std::vector<EffectSection> vertex;
    std::vector<EffectSection> fragment;
    std::vector<EffectTechniqueRow> techniques;
};

// Splits text into *out. A malformed marker, a name given twice, a technique naming a stage the file
// lacks, a NUL byte or a file without techniques answers D3DXERR_INVALIDDATA and, when errors is
// given, appends "<sourceName>(<line>): error: <message>" to it; *out is then unspecified.
HRESULT ReadEffectFile(std::string_view text, std::string_view sourceName, EffectFile* out, std::string* errors);

// The GLSL text of one stage of a technique (see above).
std::string EffectStageSource(const EffectFile& file, bool fragment, const EffectSection& stage);
