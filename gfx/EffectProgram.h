// GLSL for effect passes: how parameters become uniforms, uniform blocks and samplers, the source
// text of one stage, and compiling and linking it into a GL program.
#pragma once
#include <string>
#include <vector>

#include "gfx/EffectParser.h"

// How a parameter reaches GLSL: a plain uniform, a std140 uniform block (arrays of matrices, so that
// a 256-matrix palette fits every GL 4.5 implementation), or a sampler on a texture unit.
enum class EffectBinding { Uniform, Block, Sampler };
EffectBinding EffectBindingOf(const EffectParameterDesc& parameter);

// Per parameter: the texture unit of a sampler, the binding point of a block, -1 for a uniform.
std::vector<int> EffectSlots(const EffectDescription& description);

// The text of one stage: the version line, VERTEX_STAGE or FRAGMENT_STAGE defined as 1, every
// parameter's declaration, the common blocks and the stage's block, with #line markers so that
// compiler messages name lines of the effect file.
std::string BuildEffectStageSource(const EffectDescription& description, EffectStage stage,
                                   const EffectCodeBlock& block);

// Each answers 0 on failure and appends the compiler's or linker's messages to *log (when given),
// headed by what was being built. Need a current GL context.
unsigned CompileEffectShader(bool fragment, const std::string& source, const std::string& what, std::string* log);
unsigned LinkEffectProgram(unsigned vertexShader, unsigned fragmentShader, const std::string& what, std::string* log);
