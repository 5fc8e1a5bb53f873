// ID3DXEffect over GL programs: one program per technique, linked from the effect file's stages
// (gfx/EffectFile.h). The parameters are the uniforms the programs use, as GL reports them after
// linking, so a uniform that no stage reads is no parameter; a shader storage block of one unsized
// row_major mat4 array is a matrix array parameter as long as its latest write. Values live in the effect and reach the
// technique's program at BeginPass and CommitChanges.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>

#include "gfx/Device.h"
#include "gfx/DeviceGL.h"
#include "gfx/Effect.h"
#include "gfx/EffectFile.h"
#include "gfx/Texture.h"
#include "system/TextConversion.h"

namespace {

// Returned whenever the stream does not open, whatever the reason was.
constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002u);
// 64 << 20 is 67,108,864 bytes. A file of exactly that size still passes, since the reader refuses
// only larger ones.
constexpr std::streamoff kMaxEffectFileBytes = 64 << 20;

// Folds just the ASCII letters A to Z, so the result does not depend on the locale and other bytes
// must match exactly. The final test catches a shared prefix: "World" against "WorldView" stops
// with a at its end but i still 5, short of b's 9. a must not be null.
bool EqualNoCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return a[i] == '\0' && i == b.size();
}

// Accepts a null log, so callers can pass their errors pointer on unchecked. The entry ends in a
// newline in either case: an empty message leaves the one after the heading, and a missing final
// newline is added.
void AppendLog(std::string* log, const std::string& what, const std::string& messages) {
    if (!log) return;
    log->append(what + ":\n" + messages);
    if (!messages.empty() && messages.back() != '\n') log->push_back('\n');
}

// Shaders and programs have separate log queries in GL, hence the flag. The length GL reports
// counts the terminating null, so trailing nulls are stripped before the text is joined to other
// messages. An object without a log gives an empty string.
std::string InfoLog(GLuint object, bool program) {
    GLint size = 0;
    if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &size);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &size);
    std::string messages(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0 && program) glGetProgramInfoLog(object, size, nullptr, messages.data());
    if (size > 0 && !program) glGetShaderInfoLog(object, size, nullptr, messages.data());
    while (!messages.empty() && messages.back() == '\0') messages.pop_back();
    return messages;
}

// 0 on failure, with the compiler's messages appended to *log under the heading what.
GLuint CompileStage(bool fragment, const std::string& source, const std::string& what, std::string* log) {
    GLuint shader = glCreateShader(fragment ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
    if (!shader) {
        AppendLog(log, what, "no shader object could be made");
        return 0;
    }
    // GL copies the text during glShaderSource, so source has to live no longer than this call.
    // The explicit length means GL does not look for a terminator.
    const char* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // The log is read only after a failure, so warnings from a stage that compiles are dropped.
    if (ok) return shader;
    const std::string messages = InfoLog(shader, false);
    AppendLog(log, what, messages.empty() ? "does not compile" : messages);
    glDeleteShader(shader);
    return 0;
}

// Returns 0 on failure with the linker's messages in *log. The shaders stay the caller's: they are
// detached after linking whatever the outcome, so one shader can go into several programs and a
// later glDeleteShader frees it at once. A linked program keeps its executable without them.
GLuint LinkStages(GLuint vertex, GLuint fragment, const std::string& what, std::string* log) {
    GLuint program = glCreateProgram();
    if (!program) {
        AppendLog(log, what, "no program object could be made");
        return 0;
    }
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    const std::string messages = InfoLog(program, true);
    AppendLog(log, what, messages.empty() ? "does not link" : messages);
    glDeleteProgram(program);
    return 0;
}

// The uniform types the effect can hold; each element is Components() 4-byte words.
enum class Kind { Float, Float2, Float3, Float4, Int, Bool, Matrix, Sampler, Unsupported };

// A type outside this list, such as an unsigned integer, an ivec or a cube sampler, becomes
// Unsupported, and TakeUniforms then fails the build instead of skipping the uniform.
Kind KindOf(GLenum type) {
    switch (type) {
        case GL_FLOAT: return Kind::Float;
        case GL_FLOAT_VEC2: return Kind::Float2;
        case GL_FLOAT_VEC3: return Kind::Float3;
        case GL_FLOAT_VEC4: return Kind::Float4;
        case GL_INT: return Kind::Int;
        case GL_BOOL: return Kind::Bool;
        case GL_FLOAT_MAT4: return Kind::Matrix;
        case GL_SAMPLER_2D: return Kind::Sampler;
        default: return Kind::Unsupported;
    }
}

// The default covers Float, Int and Bool. A sampler counts 0, so its value vector stays empty;
// what it holds is the texture pointer.
size_t Components(Kind kind) {
    switch (kind) {
        case Kind::Float2: return 2;
        case Kind::Float3: return 3;
        case Kind::Float4: return 4;
        case Kind::Matrix: return 16;
        case Kind::Sampler:
        case Kind::Unsupported: return 0;
        default: return 1;
    }
}

// Setters change only the copies in params_; ApplyParameters carries them to GL when a pass begins
// or changes are committed. Handles are addresses of elements in params_ and techniques_, so
// neither vector may grow, shrink or be reordered once Build has returned. Calls nest as Begin,
// BeginPass, EndPass, End, tracked by active_ and inPass_.
class CEffect final : public ID3DXEffect {
public:
    // The destructor makes the matching RemoveObject call and also asks the device for its
    // context, so device_ must still be valid when the last reference goes.
    explicit CEffect(IDirect3DDevice9* device) : device_(device) { device_->AddObject(); }

    // Takes the technique table; compiles and links the techniques when the device has a GL context.
    bool Build(const EffectFile& file, const std::string& sourceName, std::string* errors);

    // refs_ starts at 1, so whoever creates the effect already owns a reference. The counter is a
    // plain integer without atomic operations.
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is copied first because refs_ no longer exists after delete this.
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) override {
        // Parameters have no children here, so a lookup under a parent finds nothing.
        if (parent || !name) return nullptr;
        for (const Parameter& p : params_)
            if (p.name == name) return &p;
        return nullptr;
    }
    // A parameter's semantic is its name, compared without regard to letter case.
    D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, const char* semantic) override {
        if (parent || !semantic) return nullptr;
        // If two names differ only in case, the one found first while the programs were being read
        // wins.
        for (const Parameter& p : params_)
            if (EqualNoCase(semantic, p.name)) return &p;
        return nullptr;
    }
    D3DXHANDLE GetTechniqueByName(const char* name) override {
        if (!name) return nullptr;
        for (const Technique& t : techniques_)
            if (t.name == name) return &t;
        return nullptr;
    }
    // Build selects the first technique of the table, so this is set before SetTechnique is ever
    // called.
    D3DXHANDLE GetCurrentTechnique() override { return current_; }

    HRESULT SetValue(D3DXHANDLE handle, const void* data, UINT bytes) override;
    HRESULT SetFloat(D3DXHANDLE handle, float value) override;
    HRESULT SetInt(D3DXHANDLE handle, int value) override;
    HRESULT SetTexture(D3DXHANDLE handle, IDirect3DTexture9* texture) override;
    HRESULT SetMatrix(D3DXHANDLE handle, const D3DXMATRIX* matrix) override {
        // Replaces the first matrix. A uniform array keeps its other elements, while a storage
        // block shrinks to this single matrix, because its length follows the latest write.
        return matrix ? SetMatrixArray(handle, matrix, 1) : D3DERR_INVALIDCALL;
    }
    HRESULT SetMatrixArray(D3DXHANDLE handle, const D3DXMATRIX* matrices, UINT count) override;
    HRESULT SetTechnique(D3DXHANDLE handle) override {
        Technique* t = FindIn(techniques_, handle);
        if (!t) return D3DERR_INVALIDCALL;
        // Between Begin and End this does not switch the running technique: active_ keeps the old
        // one until the next Begin.
        current_ = t;
        return S_OK;
    }

    HRESULT Begin(UINT* passes, DWORD flags) override;
    HRESULT BeginPass(UINT pass) override;
    HRESULT CommitChanges() override;
    HRESULT EndPass() override;
    HRESULT End() override;

    // GL has no lost device: programs, buffers and values survive a reset as they are.
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

private:
    // Private, so that the effect can be destroyed only through Release.
    ~CEffect() override;

    // Copies are shallow and the struct has no destructor, so params_ can move its elements while
    // it grows during Build. The texture reference and the buffer are given back by ~CEffect.
    struct Parameter {
        std::string name;
        Kind kind = Kind::Float;
        // Stays 1 for a storage block, whose length is value.size() / 16 instead.
        int elements = 1;                  // the array size; 1 for a single value
        bool inBlock = false;              // a row-major mat4 array in a uniform block of its own
        bool storage = false;              // the same in a shader storage block: sized by its latest write
        // Samplers, uniform blocks and storage blocks are numbered by separate counters, so a
        // parameter of each sort can hold slot 0 without a clash.
        int slot = -1;                     // texture unit of a sampler, binding point of a block
        std::vector<std::uint32_t> value;  // 4-byte components, elements in order, as D3DX lays them out
        // Starts at 0, as do the entries in Program::applied, so a program keeps the values it was
        // linked with until the first write that changes something.
        std::uint64_t version = 0;         // grows with every write that changes the value
        // Holds a reference of its own, taken in SetTexture.
        IDirect3DTexture9* texture = nullptr;
        GLuint buffer = 0;                 // a block's uniform or storage buffer
        // A prefix length, not a sum: writing 2 matrices (128 bytes) and then 1 (64 bytes) before
        // an upload leaves 128.
        size_t dirtyBytes = 0;             // leading bytes of a block written since its last upload
        size_t bufferBytes = 0;            // the size of a storage block's buffer
    };
    struct Program {
        GLuint name = 0;
        // Also -1 for samplers and blocks, which are reached through their slot and not through a
        // location.
        std::vector<GLint> locations;        // per parameter, -1 when the program has no such uniform
        std::vector<std::uint64_t> applied;  // per parameter, the version the program holds
    };
    struct Technique {
        std::string name;
        // An index into programs_; techniques with the same pair of stages share one.
        int program = -1;  // -1 without a GL context
    };

    template <typename T>
    static T* FindIn(std::vector<T>& list, D3DXHANDLE handle) {
        // Checks that the handle is the address of an element before using it, so a technique
        // handle passed as a parameter, or a pointer into the middle of an element, gives null.
        // With 40-byte elements, a handle 80 bytes past the start is element 2. The addresses are
        // compared as integers because the order of unrelated pointers is unspecified in C++.
        if (!handle || list.empty()) return nullptr;
        auto at = reinterpret_cast<std::uintptr_t>(handle);
        auto first = reinterpret_cast<std::uintptr_t>(list.data());
        if (at < first || at >= first + list.size() * sizeof(T) || (at - first) % sizeof(T) != 0) return nullptr;
        return &list[(at - first) / sizeof(T)];
    }
    Parameter* FindParameter(D3DXHANDLE handle) { return FindIn(params_, handle); }

    // Makes the program's active uniforms parameters (or finds them among those of earlier programs).
    bool TakeUniforms(Program& program, const std::string& what, std::string* errors);
    // The same for the program's shader storage blocks.
    bool TakeStorageBlocks(Program& program, const std::string& what, std::string* errors);
    void ReadInitialValue(GLuint program, GLint location, Parameter& p);
    // Writes the first bytes of the value; a write that changes nothing leaves the parameter clean.
    void Store(Parameter& p, const void* data, size_t bytes);
    // compiled_ is set only when Build ran with a context, and the context must still be there
    // now.
    bool GlReady() const { return compiled_ && device_->HasContext(); }
    void ApplyParameters(Program& program);

    ULONG refs_ = 1;
    IDirect3DDevice9* device_;
    std::vector<Parameter> params_;
    std::vector<Technique> techniques_;
    std::vector<Program> programs_;
    int units_ = 0, blocks_ = 0, storageBlocks_ = 0;  // texture units and block binding points handed out
    GLuint white_ = 0;  // 1x1 opaque white, sampled by a texture parameter that holds no texture
    bool compiled_ = false;
    Technique* current_ = nullptr;
    Technique* active_ = nullptr;  // the technique between Begin and End
    bool inPass_ = false;          // between BeginPass and EndPass
};

// Needs at least one technique row, and stage indices that lie inside file.vertex and
// file.fragment. On false, programs already linked stay in programs_; the caller releases the
// effect and the destructor deletes them. Without a context it succeeds early, leaving the
// techniques with program -1 and no parameters.
bool CEffect::Build(const EffectFile& file, const std::string& sourceName, std::string* errors) {
    for (const EffectTechniqueRow& row : file.techniques) techniques_.push_back({row.name, -1});
    // Taken after the loop has added the last row, because a growing vector would move the element
    // this points to.
    current_ = &techniques_[0];
    if (!device_->HasContext()) return true;

    // Each stage compiles once; each distinct pair of stages links once.
    std::map<int, GLuint> vertexShaders, fragmentShaders;
    std::map<std::pair<GLuint, GLuint>, int> linked;
    bool ok = true;
    // A stage that fails is stored as 0, so it is compiled and reported once even when several
    // techniques name it.
    auto shaderOf = [&](bool fragment, int index) -> GLuint {
        std::map<int, GLuint>& shaders = fragment ? fragmentShaders : vertexShaders;
        auto found = shaders.find(index);
        if (found != shaders.end()) return found->second;
        const EffectSection& stage = (fragment ? file.fragment : file.vertex)[static_cast<size_t>(index)];
        const std::string what =
            sourceName + ": " + (fragment ? "fragment" : "vertex") + " stage \"" + stage.name + "\"";
        const GLuint s = CompileStage(fragment, EffectStageSource(file, fragment, stage), what, errors);
        shaders[index] = s;
        if (!s) ok = false;
        return s;
    };
    for (size_t t = 0; t < techniques_.size(); ++t) {
        const GLuint vs = shaderOf(false, file.techniques[t].vertex);
        const GLuint fs = shaderOf(true, file.techniques[t].fragment);
        // Goes on with the next technique instead of returning, so one build gathers the messages
        // of all broken stages.
        if (!vs || !fs) continue;
        const auto key = std::make_pair(vs, fs);
        // For techniques using stages (0,0), (0,1) and (0,0), two programs are linked and the
        // third technique gets index 0. A pair that failed to link is remembered as -1 and is not
        // tried or reported again.
        if (auto found = linked.find(key); found != linked.end()) {
            techniques_[t].program = found->second;
            continue;
        }
        const std::string what = sourceName + ": technique \"" + techniques_[t].name + "\"";
        const GLuint name = LinkStages(vs, fs, what, errors);
        linked[key] = name ? static_cast<int>(programs_.size()) : -1;
        if (!name) {
            ok = false;
            continue;
        }
        // Techniques refer to programs by index because this push_back can move the earlier ones.
        programs_.push_back({name, {}, {}});
        techniques_[t].program = static_cast<int>(programs_.size() - 1);
        if (!TakeUniforms(programs_.back(), what, errors) || !TakeStorageBlocks(programs_.back(), what, errors))
            ok = false;
    }
    // Runs before the failure return below, so the shader objects are freed either way. They were
    // detached after linking, and the programs do not need them.
    for (const auto* shaders : {&vertexShaders, &fragmentShaders})
        for (const auto& [index, s] : *shaders)
            if (s) glDeleteShader(s);
    compiled_ = true;  // from here the destructor gives the GL objects back
    if (!ok) return false;

    // Later programs may have added parameters that an earlier one never saw. If the first program
    // found 3 and the second added 2, the first one's locations grow from 3 to 5 with -1 in the
    // new places. ApplyParameters indexes both lists by parameter without a bounds check and
    // relies on this.
    for (Program& program : programs_) {
        program.locations.resize(params_.size(), -1);
        program.applied.resize(params_.size(), 0);
    }
    // One buffer per block parameter, shared by the programs that use it through the common
    // binding point. It starts with the parameter's current value, so dirtyBytes can stay 0.
    for (Parameter& p : params_) {
        if (!p.inBlock) continue;
        glCreateBuffers(1, &p.buffer);
        glNamedBufferData(p.buffer, static_cast<GLsizeiptr>(p.value.size() * 4), p.value.data(), GL_DYNAMIC_DRAW);
        p.bufferBytes = p.value.size() * 4;
    }
    const unsigned char white[4] = {255, 255, 255, 255};
    glCreateTextures(GL_TEXTURE_2D, 1, &white_);
    glTextureStorage2D(white_, 1, GL_RGBA8, 1, 1);
    glTextureSubImage2D(white_, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white);
    return true;
}

bool CEffect::TakeUniforms(Program& program, const std::string& what, std::string* errors) {
    GLint count = 0;
    glGetProgramInterfaceiv(program.name, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i) {
        // The answers arrive in v in the order of this list: v[0] type, v[1] array size, v[2]
        // location, v[3] block index, v[4] array stride, v[5] matrix stride, v[6] row-major flag,
        // v[7] offset. The checks below depend on that order.
        const GLenum props[] = {GL_TYPE,         GL_ARRAY_SIZE,       GL_LOCATION, GL_BLOCK_INDEX,
                                GL_ARRAY_STRIDE, GL_MATRIX_STRIDE,    GL_IS_ROW_MAJOR, GL_OFFSET};
        GLint v[8] = {};
        glGetProgramResourceiv(program.name, GL_UNIFORM, static_cast<GLuint>(i), 8, props, 8, nullptr, v);
        char buffer[256] = {};
        glGetProgramResourceName(program.name, GL_UNIFORM, static_cast<GLuint>(i), sizeof buffer, nullptr, buffer);
        std::string name = buffer;
        // Built-in uniforms can be listed as active, but a program's user cannot set them.
        if (name.compare(0, 3, "gl_") == 0) continue;
        // GL reports an array as its first element, so "bones[0]" becomes "bones". A dot or
        // bracket still left afterwards marks a struct member, an array of arrays or a member of a
        // block with an instance name, and these are refused below.
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
        const Kind kind = KindOf(static_cast<GLenum>(v[0]));
        const int elements = std::max(v[1], 1);
        // GL answers -1 for a uniform outside a block.
        const bool inBlock = v[3] >= 0;
        if (kind == Kind::Unsupported || name.find_first_of(".[") != std::string::npos) {
            AppendLog(errors, what, "uniform " + name + ": the effect holds float, vec2, vec3, vec4, int, bool, mat4 "
                                    "and sampler2D uniforms and arrays of them");
            return false;
        }
        // A block is filled straight from D3DX matrices: a row_major mat4 array alone in it.
        if (inBlock && (kind != Kind::Matrix || v[6] == 0 || v[5] != 16 || v[7] != 0 || (elements > 1 && v[4] != 64))) {
            AppendLog(errors, what,
                      "uniform " + name + ": a uniform block holds one row_major mat4 array and nothing else");
            return false;
        }
        // Parameters are matched by name across programs, so a uniform used by several techniques
        // is a single parameter with one value and one slot.
        size_t index = 0;
        while (index < params_.size() && params_[index].name != name) ++index;
        if (index == params_.size()) {
            // The reference holds until the next emplace_back. Growth is harmless at this stage
            // because no handle has been given out yet.
            Parameter& p = params_.emplace_back();
            p.name = name;
            p.kind = kind;
            p.elements = elements;
            p.inBlock = inBlock;
            if (kind == Kind::Sampler) p.slot = units_++;
            if (inBlock) p.slot = blocks_++;
            // Counted in 4-byte words: a mat4 array of 40 takes 16 * 40 = 640 words, or 2560
            // bytes.
            p.value.assign(Components(kind) * static_cast<size_t>(elements), 0);
            if (inBlock) {
                // A palette starts as identities: skin indices past what was written leave vertices in place.
                const float one = 1.0f;
                // The diagonal of element e is at words e * 16 + 0, 5, 10 and 15; for element 2
                // these are 32, 37, 42 and 47.
                for (int e = 0; e < elements; ++e)
                    for (int d = 0; d < 4; ++d) std::memcpy(&p.value[static_cast<size_t>(e) * 16 + d * 5], &one, 4);
            } else if (kind != Kind::Sampler) {
                ReadInitialValue(program.name, v[2], p);
            }
        } else {
            const Parameter& p = params_[index];
            // The shared value and its upload call suit one type, size and storage form, so a
            // mismatch fails the build. p.storage catches a name already taken by a storage block.
            if (p.kind != kind || p.elements != elements || p.inBlock != inBlock || p.storage) {
                AppendLog(errors, what, "uniform " + name + " is declared differently in another technique's stages");
                return false;
            }
        }
        const Parameter& p = params_[index];
        if (program.locations.size() <= index) program.locations.resize(index + 1, -1);
        if (inBlock) {
            // The block index belongs to this program, while the slot is the same in every program
            // that uses the parameter. Binding points and sampler units are set once here; a pass
            // then just binds buffers and textures to those slots.
            glUniformBlockBinding(program.name, static_cast<GLuint>(v[3]), static_cast<GLuint>(p.slot));
        } else if (kind == Kind::Sampler) {
            glProgramUniform1i(program.name, v[2], p.slot);
        } else {
            program.locations[index] = v[2];
        }
    }
    return true;
}

// Runs after TakeUniforms on the same program and adds to the same params_, so names must not
// clash between the two. The checks ensure that matrices can be copied into the buffer without
// rearranging.
bool CEffect::TakeStorageBlocks(Program& program, const std::string& what, std::string* errors) {
    GLint count = 0;
    glGetProgramInterfaceiv(program.name, GL_BUFFER_VARIABLE, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i) {
        // v follows this list, whose order differs from the one in TakeUniforms: v[0] type, v[1]
        // block index, v[2] array size, v[3] array stride, v[4] matrix stride, v[5] row-major
        // flag, v[6] offset. GL reports array size 0 for an unsized array, which is how such an
        // array is recognised.
        const GLenum props[] = {GL_TYPE,          GL_BLOCK_INDEX,  GL_ARRAY_SIZE, GL_ARRAY_STRIDE,
                                GL_MATRIX_STRIDE, GL_IS_ROW_MAJOR, GL_OFFSET};
        GLint v[7] = {};
        glGetProgramResourceiv(program.name, GL_BUFFER_VARIABLE, static_cast<GLuint>(i), 7, props, 7, nullptr, v);
        char buffer[256] = {};
        glGetProgramResourceName(program.name, GL_BUFFER_VARIABLE, static_cast<GLuint>(i), sizeof buffer, nullptr,
                                 buffer);
        std::string name = buffer;
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
        // Asked of the block itself, not of the variable, to make sure that nothing shares the
        // block with the array.
        GLint members = 0;
        const GLenum memberCount = GL_NUM_ACTIVE_VARIABLES;
        glGetProgramResourceiv(program.name, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(v[1]), 1, &memberCount, 1,
                               nullptr, &members);
        // Filled straight from D3DX matrices: an unsized row_major mat4 array alone in its block.
        if (KindOf(static_cast<GLenum>(v[0])) != Kind::Matrix || v[2] != 0 || v[3] != 64 || v[4] != 16 || v[5] == 0 ||
            v[6] != 0 || members != 1 || name.find_first_of(".[") != std::string::npos) {
            AppendLog(errors, what,
                      "buffer variable " + name + ": a storage block holds one unsized row_major mat4 array "
                      "and nothing else");
            return false;
        }
        size_t index = 0;
        while (index < params_.size() && params_[index].name != name) ++index;
        if (index == params_.size()) {
            Parameter& p = params_.emplace_back();
            p.name = name;
            p.kind = Kind::Matrix;
            p.inBlock = p.storage = true;
            // GL keeps storage binding points apart from uniform ones, so this counter can start
            // from 0 as well.
            p.slot = storageBlocks_++;
            // Until a write, one identity.
            p.value.assign(16, 0);
            const float one = 1.0f;
            for (int d = 0; d < 4; ++d) std::memcpy(&p.value[static_cast<size_t>(d) * 5], &one, 4);
        } else if (!params_[index].storage) {
            AppendLog(errors, what, "buffer variable " + name + " is declared differently in another technique's stages");
            return false;
        }
        if (program.locations.size() <= index) program.locations.resize(index + 1, -1);
        glShaderStorageBlockBinding(program.name, static_cast<GLuint>(v[1]), static_cast<GLuint>(params_[index].slot));
    }
    return true;
}

// The value the program starts with (its initializer, else zero) becomes the parameter's, so that a
// write of part of it keeps the rest. GL answers matrices column by column: D3DX's rows.
void CEffect::ReadInitialValue(GLuint program, GLint location, Parameter& p) {
    const size_t n = Components(p.kind);
    for (int e = 0; e < p.elements; ++e) {
        const std::string element = p.name + "[" + std::to_string(e) + "]";
        // The location passed in is that of the first element, so an array asks for each element
        // by name. An element without a location keeps its zeros.
        const GLint at = p.elements > 1 ? glGetUniformLocation(program, element.c_str()) : location;
        if (at < 0) continue;
        std::uint32_t* out = &p.value[static_cast<size_t>(e) * n];
        const GLsizei bytes = static_cast<GLsizei>(n * 4);
        if (p.kind == Kind::Int || p.kind == Kind::Bool) {
            // The byte limit keeps GL from writing past this element. Booleans are read as
            // integers, matching the integer upload in ApplyParameters.
            glGetnUniformiv(program, at, bytes, reinterpret_cast<GLint*>(out));
        } else {
            glGetnUniformfv(program, at, bytes, reinterpret_cast<GLfloat*>(out));
        }
        // Swaps the words above the diagonal with those below it, such as word 1 with word 4. The
        // upload transposes again, so a matrix that is read and written back reaches the shader
        // unchanged.
        if (p.kind == Kind::Matrix)
            for (int r = 0; r < 4; ++r)
                for (int c = r + 1; c < 4; ++c) std::swap(out[r * 4 + c], out[c * 4 + r]);
    }
}

// Texture references are released even without a GL context; the GL objects are deleted only while
// there is one. An effect destroyed between Begin and End first takes its program out of use,
// because GL merely marks a program in use for deletion. RemoveObject comes last, after the final
// use of device_.
CEffect::~CEffect() {
    for (Parameter& p : params_)
        if (p.texture) p.texture->Release();
    if (compiled_ && device_->HasContext()) {
        if (active_) glUseProgram(0);
        for (Program& program : programs_) glDeleteProgram(program.name);
        for (Parameter& p : params_)
            if (p.buffer) glDeleteBuffers(1, &p.buffer);
        if (white_) glDeleteTextures(1, &white_);
    }
    device_->RemoveObject();
}

void CEffect::Store(Parameter& p, const void* data, size_t bytes) {
    // The viewer writes the same palette before every subset; only a change is uploaded again.
    if (bytes == 0 || std::memcmp(p.value.data(), data, bytes) == 0) return;
    std::memcpy(p.value.data(), data, bytes);
    ++p.version;
    if (p.inBlock) p.dirtyBytes = std::max(p.dirtyBytes, bytes);
}

// Copies raw words without conversion, so the caller must supply ints for an int and floats for a
// float. A long write is cut to the parameter's size and a short one keeps the rest: 8 bytes into
// a vec4 change x and y. It does not resize a storage block.
HRESULT CEffect::SetValue(D3DXHANDLE handle, const void* data, UINT bytes) {
    Parameter* p = FindParameter(handle);
    if (!p || !data || p->kind == Kind::Sampler) return D3DERR_INVALIDCALL;
    Store(*p, data, std::min<size_t>(bytes, p->value.size() * 4));
    return S_OK;
}

// Converts to the parameter's own type and writes the first element of an array. Vectors, matrices
// and samplers are refused.
HRESULT CEffect::SetFloat(D3DXHANDLE handle, float value) {
    Parameter* p = FindParameter(handle);
    if (!p) return D3DERR_INVALIDCALL;
    switch (p->kind) {
        case Kind::Float: Store(*p, &value, 4); break;
        case Kind::Int:
        case Kind::Bool: {
            // Out-of-range floats saturate instead of overflowing the conversion.
            int v = value >= 2147483520.0f ? 2147483647 : value <= -2147483648.0f ? -2147483647 - 1
                    : value == value ? static_cast<int>(value) : 0;
            // Tests the float itself and not the converted v: 0.5 would truncate to 0, yet counts
            // as true.
            if (p->kind == Kind::Bool) v = value != 0.0f;
            Store(*p, &v, 4);
            break;
        }
        default: return D3DERR_INVALIDCALL;
    }
    return S_OK;
}

// The same rules as SetFloat for an integer source: scalar parameters only, and just the first
// element of an array.
HRESULT CEffect::SetInt(D3DXHANDLE handle, int value) {
    Parameter* p = FindParameter(handle);
    if (!p) return D3DERR_INVALIDCALL;
    switch (p->kind) {
        case Kind::Int: Store(*p, &value, 4); break;
        case Kind::Bool: {
            const int v = value != 0;
            Store(*p, &v, 4);
            break;
        }
        case Kind::Float: {
            // A float holds integers exactly up to 16777216; 16777217 is stored as 16777216.
            const float f = static_cast<float>(value);
            Store(*p, &f, 4);
            break;
        }
        default: return D3DERR_INVALIDCALL;
    }
    return S_OK;
}

HRESULT CEffect::SetTexture(D3DXHANDLE handle, IDirect3DTexture9* texture) {
    Parameter* p = FindParameter(handle);
    if (!p || p->kind != Kind::Sampler) return D3DERR_INVALIDCALL;
    // The new reference is taken before the old one is dropped, so setting the same texture again
    // cannot destroy it when the effect holds its last reference. Null clears the parameter. No
    // version is raised, because ApplyParameters binds textures on each call.
    if (texture) texture->AddRef();
    if (p->texture) p->texture->Release();
    p->texture = texture;
    return S_OK;
}

HRESULT CEffect::SetMatrixArray(D3DXHANDLE handle, const D3DXMATRIX* matrices, UINT count) {
    Parameter* p = FindParameter(handle);
    if (!p || p->kind != Kind::Matrix || (count > 0 && !matrices)) return D3DERR_INVALIDCALL;
    if (p->storage) {
        // A storage block holds exactly what was last written, so a skin index past the palette
        // finds no matrix there; an empty write changes nothing.
        if (count == 0) return S_OK;
        // A new length cannot go through Store, which compares and copies within the existing
        // size. Going from 40 matrices to 25 leaves 400 words, and the 1600 bytes no longer match
        // bufferBytes, so the next apply allocates the buffer anew.
        if (p->value.size() != size_t(count) * 16) {
            p->value.assign(size_t(count) * 16, 0);
            std::memcpy(p->value.data(), matrices, size_t(count) * sizeof(D3DXMATRIX));
            ++p->version;
            // Set outright instead of keeping the larger value, so an earlier, longer mark cannot
            // reach past the shrunken value. It is also needed when the length goes 40, 25, 40
            // between two passes: the buffer size matches again, and only this mark causes the
            // upload.
            p->dirtyBytes = p->value.size() * 4;
            return S_OK;
        }
        Store(*p, matrices, size_t(count) * sizeof(D3DXMATRIX));
        return S_OK;
    }
    // More matrices than the parameter holds are cut to its size.
    const size_t n = std::min<size_t>(count, static_cast<size_t>(p->elements));
    // Matrices past n keep their values. With a count of 0, Store returns before touching the
    // pointer, which may then be null.
    Store(*p, matrices, n * sizeof(D3DXMATRIX));
    return S_OK;
}

// Every technique is one pass.
HRESULT CEffect::Begin(UINT* passes, DWORD) {
    // Refuses a second Begin without an End. The technique is fixed here for the whole bracket,
    // and the flags are ignored.
    if (!current_ || active_) return D3DERR_INVALIDCALL;
    active_ = current_;
    if (passes) *passes = 1;
    return S_OK;
}

// The pass draws with alpha blending (the materials' opacity); depth test and write stay on.
HRESULT CEffect::BeginPass(UINT pass) {
    if (!active_ || inPass_ || pass != 0) return D3DERR_INVALIDCALL;
    // Set with or without GL, so the order of calls is checked the same way on a device that has
    // no context.
    inPass_ = true;
    if (GlReady() && active_->program >= 0) {
        Program& program = programs_[static_cast<size_t>(active_->program)];
        glUseProgram(program.name);
        ApplyParameters(program);
        gfxgl::ApplyBlend(gfxgl::Blend::Alpha);
    }
    return S_OK;
}

// For values set after BeginPass: without this call a draw in the same pass still uses the old
// ones. The program is already in use, and plain uniforms whose version it holds are skipped, so
// calling it before each draw costs little.
HRESULT CEffect::CommitChanges() {
    if (!inPass_) return D3DERR_INVALIDCALL;
    if (GlReady() && active_->program >= 0) ApplyParameters(programs_[static_cast<size_t>(active_->program)]);
    return S_OK;
}

HRESULT CEffect::EndPass() {
    if (!inPass_) return D3DERR_INVALIDCALL;
    // Turns blending off and does not restore an earlier mode. The program stays in use until End.
    if (GlReady() && active_->program >= 0) gfxgl::ApplyBlend(gfxgl::Blend::Off);
    inPass_ = false;
    return S_OK;
}

HRESULT CEffect::End() {
    if (!active_) return D3DERR_INVALIDCALL;
    // An open pass is closed before active_ is cleared, because EndPass reads active_->program.
    if (inPass_) EndPass();
    active_ = nullptr;
    if (GlReady()) glUseProgram(0);
    return S_OK;
}

// Samplers and blocks are bound on each call, since those bindings belong to the context and not
// to the program. Plain uniforms live in the program and are sent only when it holds an older
// version. The program's lists must be as long as params_.
void CEffect::ApplyParameters(Program& program) {
    for (size_t i = 0; i < params_.size(); ++i) {
        Parameter& p = params_[i];
        if (p.kind == Kind::Sampler) {
            // The white texture also stands in when Bind reports failure, so the unit does not
            // keep a texture from an earlier draw.
            if (!p.texture || !p.texture->Bind(p.slot)) glBindTextureUnit(static_cast<GLuint>(p.slot), white_);
            continue;
        }
        if (p.inBlock) {
            const size_t bytes = p.value.size() * 4;
            // A changed length replaces the whole buffer with the full value; otherwise just the
            // written prefix is sent.
            if (p.storage && p.bufferBytes != bytes) {
                glNamedBufferData(p.buffer, static_cast<GLsizeiptr>(bytes), p.value.data(), GL_DYNAMIC_DRAW);
                p.bufferBytes = bytes;
            } else if (p.dirtyBytes > 0) {
                glNamedBufferSubData(p.buffer, 0, static_cast<GLsizeiptr>(p.dirtyBytes), p.value.data());
            }
            // One mark is enough for all programs because they share the buffer, unlike plain
            // uniforms, which each program stores for itself.
            p.dirtyBytes = 0;
            // A storage block is bound with its size, so that the stages see the palette's length.
            if (p.storage)
                glBindBufferRange(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(p.slot), p.buffer, 0,
                                  static_cast<GLsizeiptr>(bytes));
            else
                glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(p.slot), p.buffer);
            continue;
        }
        // With p.version at 3, a program holding 3 is skipped, while one last applied at 1 gets
        // the value the next time it is used.
        if (program.applied[i] == p.version) continue;
        program.applied[i] = p.version;
        const GLint at = program.locations[i];
        // The version was noted first, so a uniform this program lacks is passed over by the test
        // above until it changes again.
        if (at < 0) continue;
        const GLuint name = program.name;
        const GLsizei n = p.elements;
        // The words already have the bit pattern of the parameter's type, so they are viewed as
        // floats or ints without conversion.
        const auto* f = reinterpret_cast<const GLfloat*>(p.value.data());
        const auto* k = reinterpret_cast<const GLint*>(p.value.data());
        switch (p.kind) {
            case Kind::Float: glProgramUniform1fv(name, at, n, f); break;
            case Kind::Float2: glProgramUniform2fv(name, at, n, f); break;
            case Kind::Float3: glProgramUniform3fv(name, at, n, f); break;
            case Kind::Float4: glProgramUniform4fv(name, at, n, f); break;
            case Kind::Int:
            case Kind::Bool: glProgramUniform1iv(name, at, n, k); break;
            // D3DX matrices are row-major for row vectors; transposed here, GLSL's v * M is D3D's mul(v, M).
            case Kind::Matrix: glProgramUniformMatrix4fv(name, at, n, GL_TRUE, f); break;
            default: break;
        }
    }
}

// Leaves *effect untouched on failure; both callers have set it to null beforehand. A parse error
// returns before an effect exists.
HRESULT CreateEffect(IDirect3DDevice9* device, std::string_view text, const std::string& sourceName,
                     ID3DXEffect** effect, std::string* errors) {
    EffectFile file;
    const HRESULT hr = ReadEffectFile(text, sourceName, &file, errors);
    if (FAILED(hr)) return hr;
    auto* made = new CEffect(device);
    if (!made->Build(file, sourceName, errors)) {
        // Drops the sole reference, which runs the destructor and frees the programs linked before
        // the failure.
        made->Release();
        return E_FAIL;
    }
    *effect = made;
    return S_OK;
}

}  // namespace

// The unnamed arguments (defines, include, flags and pool) are accepted and ignored.
HRESULT D3DXCreateEffectFromFileW(IDirect3DDevice9* device, const char16_t* path, const void*, void*, DWORD, void*,
                                  ID3DXEffect** effect, std::string* errors) {
    if (!device || !path || !effect) return D3DERR_INVALIDCALL;
    *effect = nullptr;
    // Used to open the file and also as the heading of messages from the parser, compiler and
    // linker.
    const std::string name = WideToBytes(path);
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        if (errors) errors->append(name + ": error: the effect file cannot be opened\n");
        return kFileNotFound;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg answers -1 on failure, so the sign is checked before the size is cast to an unsigned
    // type for the allocation.
    if (size < 0 || size > kMaxEffectFileBytes) {
        if (errors) errors->append(name + ": error: the effect file cannot be read\n");
        return D3DXERR_INVALIDDATA;
    }
    std::string text(static_cast<size_t>(size), '\0');
    in.seekg(0, std::ios::beg);
    // An empty file skips the read and goes to the parser as empty text.
    if (size > 0 && !in.read(text.data(), size)) {
        if (errors) errors->append(name + ": error: the effect file cannot be read\n");
        return D3DXERR_INVALIDDATA;
    }
    return CreateEffect(device, text, name, effect, errors);
}

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT bytes, const void*, void*, DWORD, void*,
                         ID3DXEffect** effect, std::string* errors) {
    // Null data is accepted when bytes is 0. The text is viewed in place with its explicit length,
    // so it needs no terminator but must stay valid throughout the call.
    if (!device || (!data && bytes) || !effect) return D3DERR_INVALIDCALL;
    *effect = nullptr;
    return CreateEffect(device, std::string_view(static_cast<const char*>(data), bytes), "effect", effect, errors);
}
