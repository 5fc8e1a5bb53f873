// ID3DXEffect over GL programs: parameter values live in the effect and reach the pass's program
// at BeginPass and CommitChanges; techniques, passes and pass states come from the effect file.
#include <epoxy/gl.h>

#include <cstring>
#include <fstream>
#include <map>
#include <utility>

#include "gfx/Device.h"
#include "gfx/DeviceGL.h"
#include "gfx/Effect.h"
#include "gfx/EffectParser.h"
#include "gfx/EffectProgram.h"
#include "gfx/Texture.h"
#include "system/TextConversion.h"

namespace {

// Turns parsed effect text into linked GL programs and draws with them through the D3DX
// begin/pass/end protocol. Creation runs text through the parser into a description, from which
// Build copies parameters and techniques and Compile makes programs, uniform buffers and a
// fallback texture. Setters change only CPU-side copies; BeginPass and CommitChanges carry the
// changes to GL, using version numbers for uniforms and a dirty prefix for blocks. Callers nest
// the calls as Begin, BeginPass, EndPass, End, and a call out of that order returns
// D3DERR_INVALIDCALL. Without a GL context the same calls succeed but skip the GL work.
constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002u);
// The limit is inclusive: 64 << 20 is 67108864 bytes, and a file of exactly that size is still
// read.
constexpr std::streamoff kMaxEffectFileBytes = 64 << 20;

// Folds only the ASCII letters, so the result doesn't depend on the locale. The last line demands
// that both strings end together: "world" against "WORLD1" leaves the loop at i = 5 with one
// character of b left over, and is no match.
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

// Handles given out are the addresses of elements in params_ and techniques_, so neither vector
// may grow or shrink once Build has returned. The object registers with the device for its whole
// life and holds one reference on each texture stored in a parameter.
class CEffect final : public ID3DXEffect {
public:
    explicit CEffect(IDirect3DDevice9* device) : device_(device) { device_->AddObject(); }

    // Takes the parsed effect; compiles every pass when the device has a GL context.
    bool Build(EffectDescription&& description, const std::string& sourceName, std::string* errors);

    ULONG AddRef() override { return ++refs_; }
    // The count is a plain integer, so references must not be taken and dropped from several
    // threads at once. The destructor is private, which leaves this as the way for outside code to
    // end the object.
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    // There are no nested parameters, so a lookup under a non-null parent finds nothing. The name
    // must match exactly, letter case included, unlike the semantic lookup below.
    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) override {
        if (parent || !name) return nullptr;
        for (const Parameter& p : params_)
            if (p.desc.name == name) return &p;
        return nullptr;
    }
    D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, const char* semantic) override {
        if (parent || !semantic) return nullptr;
        for (const Parameter& p : params_)
            if (!p.desc.semantic.empty() && EqualNoCase(semantic, p.desc.semantic)) return &p;
        return nullptr;
    }
    D3DXHANDLE GetTechniqueByName(const char* name) override {
        if (!name) return nullptr;
        for (const Technique& t : techniques_)
            if (t.name == name) return &t;
        return nullptr;
    }
    D3DXHANDLE GetCurrentTechnique() override { return current_; }

    HRESULT SetValue(D3DXHANDLE handle, const void* data, UINT bytes) override;
    HRESULT SetFloat(D3DXHANDLE handle, float value) override;
    HRESULT SetInt(D3DXHANDLE handle, int value) override;
    HRESULT SetTexture(D3DXHANDLE handle, IDirect3DTexture9* texture) override;
    HRESULT SetMatrix(D3DXHANDLE handle, const D3DXMATRIX* matrix) override {
        return matrix ? SetMatrixArray(handle, matrix, 1) : D3DERR_INVALIDCALL;
    }
    HRESULT SetMatrixArray(D3DXHANDLE handle, const D3DXMATRIX* matrices, UINT count) override;
    // Only changes what the next Begin will pick up. Between Begin and End the running technique
    // is held in active_, so a switch made there doesn't disturb the passes being drawn.
    HRESULT SetTechnique(D3DXHANDLE handle) override {
        Technique* t = FindTechnique(handle);
        if (!t) return D3DERR_INVALIDCALL;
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
    ~CEffect() override;

    // One parameter's CPU-side state. For uniforms, version is compared with what a program last
    // received; for blocks, dirtyBytes says how much of the buffer is stale. Samplers use texture
    // instead of value.
    struct Parameter {
        EffectParameterDesc desc;
        EffectBinding binding = EffectBinding::Uniform;
        int slot = -1;
        std::vector<std::uint32_t> value;  // 4-byte components, elements in order
        std::uint64_t version = 1;         // grows with every write
        IDirect3DTexture9* texture = nullptr;
        GLuint buffer = 0;                 // a block's uniform buffer
        size_t dirtyBytes = 0;             // leading bytes of a block written since its last upload
    };
    // Uniform values are stored inside a GL program object, so the record of what has been
    // uploaded is kept per program too. Both vectors run parallel to params_ and share its
    // indices.
    struct Program {
        GLuint name = 0;
        std::vector<GLint> locations;          // per parameter, -1 when unused or not a uniform
        std::vector<std::uint64_t> applied;    // per parameter, the version the program holds
    };
    // The program is an index into programs_, not a GL name, and passes built from the same two
    // blocks share it. It stays -1 when nothing was compiled, and the pass then makes no GL calls.
    struct Pass {
        EffectPassDesc desc;
        int program = -1;
    };
    struct Technique {
        std::string name;
        std::vector<Pass> passes;
    };

    // Checks a handle by arithmetic on its address and never dereferences it, so a null, foreign
    // or misaligned handle yields null. With elements of 200 bytes and a list of 3 starting at
    // 1000, handle 1400 gives index 2, while 1450 (inside an element) and 1600 (past the end) are
    // refused. A technique handle passed as a parameter fails the same way, as the two lists
    // occupy different memory.
    template <typename T>
    static T* FindIn(std::vector<T>& list, D3DXHANDLE handle) {
        if (!handle || list.empty()) return nullptr;
        auto at = reinterpret_cast<std::uintptr_t>(handle);
        auto first = reinterpret_cast<std::uintptr_t>(list.data());
        if (at < first || at >= first + list.size() * sizeof(T) || (at - first) % sizeof(T) != 0) return nullptr;
        return &list[(at - first) / sizeof(T)];
    }
    Parameter* FindParameter(D3DXHANDLE handle) { return FindIn(params_, handle); }
    Technique* FindTechnique(D3DXHANDLE handle) { return FindIn(techniques_, handle); }

    bool Compile(const std::string& sourceName, const EffectDescription& description, std::string* errors);
    // Writes the first bytes of the value; a write that changes nothing leaves the parameter clean.
    void Store(Parameter& p, const void* data, size_t bytes);
    // Both halves are needed: an effect built without a context has no programs even if a context
    // appears later, and one that was compiled can't touch GL after the context is gone.
    bool GlReady() const { return compiled_ && device_->HasContext(); }
    void ApplyParameters();
    void ApplyStates(const EffectPassDesc& pass);
    void RestoreStates(const EffectPassDesc& pass);

    // Starts at 1, the reference that CreateEffect hands to its caller.
    ULONG refs_ = 1;
    IDirect3DDevice9* device_;
    std::vector<Parameter> params_;
    std::vector<Technique> techniques_;
    std::vector<Program> programs_;
    GLuint white_ = 0;  // 1x1 opaque white, sampled by a texture parameter that holds no texture
    bool compiled_ = false;
    Technique* current_ = nullptr;
    Technique* active_ = nullptr;  // the technique between Begin and End
    Pass* pass_ = nullptr;         // the pass between BeginPass and EndPass
};

// Runs once, right after construction. A false result leaves an object that is only fit to be
// released.
bool CEffect::Build(EffectDescription&& d, const std::string& sourceName, std::string* errors) {
    // Slots are worked out from the whole description, one per parameter in the same order, and
    // serve later as texture units and uniform block binding points.
    const std::vector<int> slots = EffectSlots(d);
    params_.resize(d.parameters.size());
    for (size_t i = 0; i < d.parameters.size(); ++i) {
        Parameter& p = params_[i];
        p.binding = EffectBindingOf(d.parameters[i]);
        p.slot = slots[i];
        // The initial value moves into the working copy, and the copy inside desc is emptied two
        // lines below so that only one set of values exists to be kept current.
        p.value = d.parameters[i].value;
        p.desc = d.parameters[i];
        p.desc.value.clear();
    }
    techniques_.resize(d.techniques.size());
    for (size_t t = 0; t < d.techniques.size(); ++t) {
        techniques_[t].name = d.techniques[t].name;
        for (const EffectPassDesc& pd : d.techniques[t].passes) techniques_[t].passes.push_back({pd, -1});
    }
    // The first technique in the file is selected by default. An effect without techniques has no
    // current one, so its Begin fails.
    current_ = techniques_.empty() ? nullptr : &techniques_[0];
    // Returning before Compile leaves compiled_ false, which turns the later GL work off while
    // handles and values keep working.
    if (!device_->HasContext()) return true;
    return Compile(sourceName, d, errors);
}

// Keeps going after an error so that one attempt reports the messages of every failing block and
// pair, then returns false if there was one.
bool CEffect::Compile(const std::string& sourceName, const EffectDescription& d, std::string* errors) {
    // Each block compiles once; each distinct pair of blocks links once.
    std::map<const EffectCodeBlock*, GLuint> shaders;
    // Keyed by the two shader names; the value is an index into programs_, or -1 for a pair that
    // failed to link.
    std::map<std::pair<GLuint, GLuint>, int> linked;
    bool ok = true;
    auto shaderOf = [&](EffectStage stage, const std::string& name) -> GLuint {
        // The block is dereferenced below without a test because the parser has already refused
        // any pass that names a block that doesn't exist. The map keys are addresses inside the
        // description, which must stay unchanged while this runs.
        const EffectCodeBlock* block = d.FindBlock(stage, name);
        auto found = shaders.find(block);
        if (found != shaders.end()) return found->second;
        const bool fragment = stage == EffectStage::Fragment;
        std::string what = sourceName + ": " + (fragment ? "fragment" : "vertex") + " block \"" + name + "\"";
        GLuint s = CompileEffectShader(fragment, BuildEffectStageSource(d, stage, *block), what, errors);
        // A failure is remembered as 0, so a broken block used by several passes is compiled and
        // reported once.
        shaders[block] = s;
        if (!s) ok = false;
        return s;
    };
    for (Technique& t : techniques_) {
        for (Pass& pass : t.passes) {
            GLuint vs = shaderOf(EffectStage::Vertex, pass.desc.vertex);
            GLuint fs = shaderOf(EffectStage::Fragment, pass.desc.fragment);
            // Tested only after both stages were attempted, so errors in the vertex and the
            // fragment block come out together.
            if (!vs || !fs) continue;
            auto key = std::make_pair(vs, fs);
            auto found = linked.find(key);
            if (found != linked.end()) {
                pass.program = found->second;
                continue;
            }
            std::string what = sourceName + ": technique \"" + t.name + "\" pass \"" + pass.desc.name + "\"";
            GLuint program = LinkEffectProgram(vs, fs, what, errors);
            if (!program) {
                ok = false;
                // Remembering the failure keeps a second pass with the same pair from linking
                // again and repeating the message.
                linked[key] = -1;
                continue;
            }
            Program prog;
            prog.name = program;
            prog.locations.assign(params_.size(), -1);
            // Versions start at 1 and this record at 0, so the first use of a program uploads
            // every active uniform, including those still at their initial value.
            prog.applied.assign(params_.size(), 0);
            for (size_t i = 0; i < params_.size(); ++i)
                if (params_[i].binding == EffectBinding::Uniform)
                    prog.locations[i] = glGetUniformLocation(program, params_[i].desc.name.c_str());
            programs_.push_back(std::move(prog));
            pass.program = static_cast<int>(programs_.size() - 1);
            linked[key] = pass.program;
        }
    }
    // Linked programs keep working without their shader objects, which can go once the last pass
    // is linked, whether or not an error occurred.
    for (auto& [block, s] : shaders)
        if (s) glDeleteShader(s);
    compiled_ = true;  // from here the destructor gives the GL objects back
    // Leaves before the buffers and the texture are made; programs that did link are deleted by
    // the destructor when the caller releases the object.
    if (!ok) return false;

    for (Parameter& p : params_) {
        if (p.binding != EffectBinding::Block) continue;
        glCreateBuffers(1, &p.buffer);
        // The buffer is created at full size with the initial value, so dirtyBytes can start at 0
        // and later uploads can replace just a leading part. Components are 4 bytes: a value of 32
        // components takes 128.
        glNamedBufferData(p.buffer, static_cast<GLsizeiptr>(p.value.size() * 4), p.value.data(), GL_DYNAMIC_DRAW);
    }
    const unsigned char white[4] = {255, 255, 255, 255};
    glCreateTextures(GL_TEXTURE_2D, 1, &white_);
    glTextureStorage2D(white_, 1, GL_RGBA8, 1, 1);
    glTextureSubImage2D(white_, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white);
    return true;
}

CEffect::~CEffect() {
    // Texture references are dropped even without a context, since they were taken no matter
    // whether GL was ready.
    for (Parameter& p : params_)
        if (p.texture) p.texture->Release();
    if (compiled_ && device_->HasContext()) {
        // GL only marks a program for deletion while it is current, so an effect destroyed between
        // Begin and End unbinds it first.
        if (pass_ || active_) glUseProgram(0);
        for (Program& prog : programs_) glDeleteProgram(prog.name);
        for (Parameter& p : params_)
            if (p.buffer) glDeleteBuffers(1, &p.buffer);
        if (white_) glDeleteTextures(1, &white_);
    }
    // Pairs with AddObject in the constructor and comes last, because the code above still asks
    // the device about its context.
    device_->RemoveObject();
}

void CEffect::Store(Parameter& p, const void* data, size_t bytes) {
    // The viewer writes the same palette before every subset; only a change is uploaded again.
    if (bytes == 0 || std::memcmp(p.value.data(), data, bytes) == 0) return;
    std::memcpy(p.value.data(), data, bytes);
    // Each program compares this number with its own record, so one write reaches every program
    // that uses the parameter, at the time that program is next applied.
    ++p.version;
    // Uploads start at byte 0, so the longest write since the last one covers the shorter ones.
    // Writing 192 bytes and then 64 leaves 192 to upload.
    if (p.binding == EffectBinding::Block) p.dirtyBytes = std::max(p.dirtyBytes, bytes);
}

HRESULT CEffect::SetValue(D3DXHANDLE handle, const void* data, UINT bytes) {
    Parameter* p = FindParameter(handle);
    if (!p || !data || p->binding == EffectBinding::Sampler) return D3DERR_INVALIDCALL;
    // Extra input is ignored and short input changes only the front: a float4 given 20 bytes takes
    // 16, and given 8 bytes keeps its last two components.
    const size_t n = std::min<size_t>(bytes, p->value.size() * 4);
    Store(*p, data, n);
    return S_OK;
}

// Converts to the parameter's own type, so the stored words match the upload call chosen by that
// type. Only scalar types are accepted; for an array only the first element is written.
HRESULT CEffect::SetFloat(D3DXHANDLE handle, float value) {
    Parameter* p = FindParameter(handle);
    if (!p) return D3DERR_INVALIDCALL;
    switch (p->desc.type) {
        case EffectType::Float: Store(*p, &value, 4); break;
        case EffectType::Int:
        case EffectType::Bool: {
            // Out-of-range floats saturate instead of overflowing the conversion.
            int v = value >= 2147483520.0f ? 2147483647 : value <= -2147483648.0f ? -2147483647 - 1
                    : value == value ? static_cast<int>(value) : 0;
            // Decided from the float rather than from the truncated integer: 0.5 converts to 0 as
            // an int but must count as true.
            if (p->desc.type == EffectType::Bool) v = value != 0.0f;
            Store(*p, &v, 4);
            break;
        }
        default: return D3DERR_INVALIDCALL;
    }
    return S_OK;
}

// The mirror of SetFloat for integers. Any non-zero value becomes 1 for a bool, and large integers
// may be rounded to the nearest float.
HRESULT CEffect::SetInt(D3DXHANDLE handle, int value) {
    Parameter* p = FindParameter(handle);
    if (!p) return D3DERR_INVALIDCALL;
    switch (p->desc.type) {
        case EffectType::Int: Store(*p, &value, 4); break;
        case EffectType::Bool: {
            int v = value != 0;
            Store(*p, &v, 4);
            break;
        }
        case EffectType::Float: {
            float f = static_cast<float>(value);
            Store(*p, &f, 4);
            break;
        }
        default: return D3DERR_INVALIDCALL;
    }
    return S_OK;
}

HRESULT CEffect::SetTexture(D3DXHANDLE handle, IDirect3DTexture9* texture) {
    Parameter* p = FindParameter(handle);
    if (!p || p->binding != EffectBinding::Sampler) return D3DERR_INVALIDCALL;
    // The new reference is taken before the old one is dropped. When the same texture is set again
    // and this parameter holds its last reference, the opposite order would destroy it.
    if (texture) texture->AddRef();
    if (p->texture) p->texture->Release();
    p->texture = texture;
    ++p->version;
    return S_OK;
}

HRESULT CEffect::SetMatrixArray(D3DXHANDLE handle, const D3DXMATRIX* matrices, UINT count) {
    Parameter* p = FindParameter(handle);
    // A null pointer passes when count is 0; Store then gets zero bytes and returns before it
    // reads anything.
    if (!p || p->desc.type != EffectType::Float4x4 || (count > 0 && !matrices)) return D3DERR_INVALIDCALL;
    // More matrices than the parameter holds are cut to its size.
    const size_t n = std::min<size_t>(count, static_cast<size_t>(p->desc.Elements()));
    Store(*p, matrices, n * sizeof(D3DXMATRIX));
    return S_OK;
}

HRESULT CEffect::Begin(UINT* passes, DWORD) {
    // Refuses to nest: a second Begin needs an End first.
    if (!current_ || active_) return D3DERR_INVALIDCALL;
    active_ = current_;
    if (passes) *passes = static_cast<UINT>(active_->passes.size());
    return S_OK;
}

HRESULT CEffect::BeginPass(UINT pass) {
    // Passes don't nest either, and the index must be below the count that Begin reported.
    if (!active_ || pass_ || pass >= active_->passes.size()) return D3DERR_INVALIDCALL;
    pass_ = &active_->passes[pass];
    if (GlReady() && pass_->program >= 0) {
        // The program is made current before states and parameters are applied; parameters are
        // written to it by name, but the draw calls that follow use the current program.
        glUseProgram(programs_[pass_->program].name);
        ApplyParameters();
        ApplyStates(pass_->desc);
    }
    return S_OK;
}

// For values changed between draws of one pass. It resends only parameters; the pass's render
// states were set by BeginPass and are left alone.
HRESULT CEffect::CommitChanges() {
    if (!pass_) return D3DERR_INVALIDCALL;
    if (GlReady() && pass_->program >= 0) ApplyParameters();
    return S_OK;
}

HRESULT CEffect::EndPass() {
    if (!pass_) return D3DERR_INVALIDCALL;
    if (GlReady() && pass_->program >= 0) RestoreStates(pass_->desc);
    // Cleared even when no GL work was done, so the call protocol behaves the same with and
    // without a context.
    pass_ = nullptr;
    return S_OK;
}

HRESULT CEffect::End() {
    if (!active_) return D3DERR_INVALIDCALL;
    // A pass left open is closed here, which puts back the render states it changed.
    if (pass_) EndPass();
    active_ = nullptr;
    if (GlReady()) glUseProgram(0);
    return S_OK;
}

// Needs an open pass with a valid program index; both callers check that first. Sampler and block
// bindings are context-wide and may have been changed by other drawing, so they're set again each
// time, while uniforms stay in the program and are sent only when stale.
void CEffect::ApplyParameters() {
    Program& prog = programs_[pass_->program];
    for (size_t i = 0; i < params_.size(); ++i) {
        Parameter& p = params_[i];
        switch (p.binding) {
            case EffectBinding::Sampler:
                // The white texture steps in both when no texture is set and when the texture
                // reports that it could not bind.
                if (!p.texture || !p.texture->Bind(p.slot)) glBindTextureUnit(static_cast<GLuint>(p.slot), white_);
                break;
            case EffectBinding::Block:
                // The buffer is shared by all programs of the effect, so one upload serves them
                // all and a single dirty mark is enough.
                if (p.dirtyBytes > 0) {
                    glNamedBufferSubData(p.buffer, 0, static_cast<GLsizeiptr>(p.dirtyBytes), p.value.data());
                    p.dirtyBytes = 0;
                }
                glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(p.slot), p.buffer);
                break;
            case EffectBinding::Uniform: {
                // With version 3 and a record of 1, the program missed two writes and gets just
                // the latest value. Another program's record is untouched and catches up when its
                // own pass runs.
                if (prog.applied[i] == p.version) break;
                // Recorded before the location is looked at, so a uniform this program doesn't use
                // is also skipped quickly until the next write.
                prog.applied[i] = p.version;
                const GLint at = prog.locations[i];
                if (at < 0) break;
                const GLuint name = prog.name;
                const GLsizei n = p.desc.Elements();
                // Two views of the same stored words; the parameter's type decides which one is
                // valid, and no conversion happens here.
                const auto* f = reinterpret_cast<const GLfloat*>(p.value.data());
                const auto* k = reinterpret_cast<const GLint*>(p.value.data());
                switch (p.desc.type) {
                    case EffectType::Float: glProgramUniform1fv(name, at, n, f); break;
                    case EffectType::Float2: glProgramUniform2fv(name, at, n, f); break;
                    case EffectType::Float3: glProgramUniform3fv(name, at, n, f); break;
                    case EffectType::Float4: glProgramUniform4fv(name, at, n, f); break;
                    case EffectType::Int:
                    case EffectType::Bool: glProgramUniform1iv(name, at, n, k); break;
                    // D3DX matrices are row-major for row vectors; transposed here, GLSL's v * M is
                    // D3D's mul(v, M).
                    case EffectType::Float4x4: glProgramUniformMatrix4fv(name, at, n, GL_TRUE, f); break;
                    case EffectType::Texture: break;
                }
                break;
            }
        }
    }
}

// A negative field means the pass doesn't mention that state, which then keeps whatever is in
// force.
void CEffect::ApplyStates(const EffectPassDesc& s) {
    if (s.cull >= 0) {
        // Indexed by the position of the word in the parser's list "none", "cw", "ccw", so the two
        // orders must change together.
        static const DWORD kCull[] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
        gfxgl::ApplyCullMode(kCull[s.cull]);
    }
    if (s.depthTest >= 0) gfxgl::ApplyDepthTest(s.depthTest != 0);
    if (s.depthWrite >= 0) gfxgl::ApplyDepthWrite(s.depthWrite != 0);
    // The cast relies on the parser's order "off", "alpha", "add" matching Blend's Off, Alpha,
    // Add: "add" is stored as 2 and becomes Blend::Add.
    if (s.blend >= 0) gfxgl::ApplyBlend(static_cast<gfxgl::Blend>(s.blend));
    if (s.fill >= 0) gfxgl::ApplyFillMode(s.fill == static_cast<int>(EffectFill::Wireframe) ? D3DFILL_WIREFRAME
                                                                                           : D3DFILL_SOLID);
}

// Back to the device's own states: its cull and fill modes, depth test and write on, no blending.
void CEffect::RestoreStates(const EffectPassDesc& s) {
    if (s.cull >= 0) gfxgl::ApplyCullMode(device_->GetRenderState(D3DRS_CULLMODE));
    if (s.depthTest >= 0) gfxgl::ApplyDepthTest(true);
    if (s.depthWrite >= 0) gfxgl::ApplyDepthWrite(true);
    if (s.blend >= 0) gfxgl::ApplyBlend(gfxgl::Blend::Off);
    if (s.fill >= 0) gfxgl::ApplyFillMode(device_->GetRenderState(D3DRS_FILLMODE));
}

HRESULT CreateEffect(IDirect3DDevice9* device, std::string_view text, const std::string& sourceName,
                     ID3DXEffect** effect, std::string* errors) {
    EffectDescription description;
    HRESULT hr = ParseEffectDescription(text, sourceName, &description, errors);
    if (FAILED(hr)) return hr;
    // The new object already holds one reference. On success it goes to the caller; on failure the
    // Release below drops it, and the destructor cleans up what was built.
    auto* made = new CEffect(device);
    if (!made->Build(std::move(description), sourceName, errors)) {
        made->Release();
        return E_FAIL;
    }
    *effect = made;
    return S_OK;
}

}  // namespace

HRESULT D3DXCreateEffectFromFileW(IDirect3DDevice9* device, const char16_t* path, const void*, void*, DWORD, void*,
                                  ID3DXEffect** effect, std::string* errors) {
    if (!device || !path || !effect) return D3DERR_INVALIDCALL;
    *effect = nullptr;
    // The converted name serves both to open the file and to head the messages.
    const std::string name = WideToBytes(path);
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        if (errors) errors->append(name + ": error: the effect file cannot be opened\n");
        return kFileNotFound;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A failed seek or tell gives a negative size, which must be caught before the cast to size_t
    // would turn it into a huge allocation.
    if (size < 0 || size > kMaxEffectFileBytes) {
        if (errors) errors->append(name + ": error: the effect file cannot be read\n");
        return D3DXERR_INVALIDDATA;
    }
    std::string text(static_cast<size_t>(size), '\0');
    in.seekg(0, std::ios::beg);
    if (size > 0 && !in.read(text.data(), size)) {
        if (errors) errors->append(name + ": error: the effect file cannot be read\n");
        return D3DXERR_INVALIDDATA;
    }
    return CreateEffect(device, text, name, effect, errors);
}

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT bytes, const void*, void*, DWORD, void*,
                         ID3DXEffect** effect, std::string* errors) {
    // Null data is accepted with a length of 0. Empty text parses without error into an effect
    // that has no technique.
    if (!device || (!data && bytes) || !effect) return D3DERR_INVALIDCALL;
    *effect = nullptr;
    return CreateEffect(device, std::string_view(static_cast<const char*>(data), bytes), "effect", effect, errors);
}
