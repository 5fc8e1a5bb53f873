// GLSL source assembly, compilation and linking for effect passes.
// Parameters are declared by the effect system, so the effect's own code only uses them.
#include "gfx/EffectProgram.h"

#include <epoxy/gl.h>

namespace {

const char* GlslType(EffectType type) {
    switch (type) {
        case EffectType::Float: return "float";
        case EffectType::Float2: return "vec2";
        case EffectType::Float3: return "vec3";
        case EffectType::Float4: return "vec4";
        case EffectType::Int: return "int";
        case EffectType::Bool: return "bool";
        case EffectType::Float4x4: return "mat4";
        case EffectType::Texture: return "sampler2D";
    }
    return "float";
}

void AppendLog(std::string* log, const std::string& what, const std::string& messages) {
    if (!log) return;
    log->append(what);
    log->append(":\n");
    log->append(messages);
    if (!messages.empty() && messages.back() != '\n') log->push_back('\n');
}

}  // namespace

EffectBinding EffectBindingOf(const EffectParameterDesc& p) {
    if (p.type == EffectType::Texture) return EffectBinding::Sampler;
    if (p.type == EffectType::Float4x4 && p.arraySize > 0) return EffectBinding::Block;
    return EffectBinding::Uniform;
}

std::vector<int> EffectSlots(const EffectDescription& d) {
    std::vector<int> slots(d.parameters.size(), -1);
    int units = 0, blocks = 0;
    for (size_t i = 0; i < d.parameters.size(); ++i) {
        switch (EffectBindingOf(d.parameters[i])) {
            case EffectBinding::Sampler: slots[i] = units++; break;
            case EffectBinding::Block: slots[i] = blocks++; break;
            case EffectBinding::Uniform: break;
        }
    }
    return slots;
}

std::string BuildEffectStageSource(const EffectDescription& d, EffectStage stage, const EffectCodeBlock& block) {
    const std::vector<int> slots = EffectSlots(d);
    std::string s = "#version 450 core\n";
    s += stage == EffectStage::Vertex ? "#define VERTEX_STAGE 1\n" : "#define FRAGMENT_STAGE 1\n";
    for (size_t i = 0; i < d.parameters.size(); ++i) {
        const EffectParameterDesc& p = d.parameters[i];
        s += "#line " + std::to_string(p.line) + "\n";
        const std::string array = p.arraySize > 0 ? "[" + std::to_string(p.arraySize) + "]" : "";
        switch (EffectBindingOf(p)) {
            case EffectBinding::Uniform: s += "uniform " + std::string(GlslType(p.type)) + " " + p.name + array + ";\n"; break;
            case EffectBinding::Sampler:
                s += "layout(binding = " + std::to_string(slots[i]) + ") uniform sampler2D " + p.name + ";\n";
                break;
            case EffectBinding::Block:
                // row_major: the block holds D3DX matrices as they are stored, row after row.
                s += "layout(std140, row_major, binding = " + std::to_string(slots[i]) + ") uniform " + p.name +
                     "_Block { mat4 " + p.name + array + "; };\n";
                break;
        }
    }
    for (const EffectCodeBlock& c : d.common) {
        s += "#line " + std::to_string(c.firstLine) + "\n";
        s += c.text;
    }
    s += "#line " + std::to_string(block.firstLine) + "\n";
    s += block.text;
    return s;
}

unsigned CompileEffectShader(bool fragment, const std::string& source, const std::string& what, std::string* log) {
    GLuint shader = glCreateShader(fragment ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
    if (!shader) {
        AppendLog(log, what, "no shader object could be made");
        return 0;
    }
    const char* text = source.c_str();
    GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint size = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &size);
    std::string messages(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) glGetShaderInfoLog(shader, size, nullptr, messages.data());
    while (!messages.empty() && messages.back() == '\0') messages.pop_back();
    AppendLog(log, what, messages.empty() ? "does not compile" : messages);
    glDeleteShader(shader);
    return 0;
}

unsigned LinkEffectProgram(unsigned vertexShader, unsigned fragmentShader, const std::string& what, std::string* log) {
    GLuint program = glCreateProgram();
    if (!program) {
        AppendLog(log, what, "no program object could be made");
        return 0;
    }
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    glDetachShader(program, vertexShader);
    glDetachShader(program, fragmentShader);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    GLint size = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &size);
    std::string messages(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) glGetProgramInfoLog(program, size, nullptr, messages.data());
    while (!messages.empty() && messages.back() == '\0') messages.pop_back();
    AppendLog(log, what, messages.empty() ? "does not link" : messages);
    glDeleteProgram(program);
    return 0;
}
