// ID3DXLine over GL: line strips of width 1 in one colour, transformed to clip space by a row-vector
// matrix and drawn without the depth test, so that they show over what was drawn before.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "gfx/Device.h"
#include "gfx/Line.h"

namespace {

const char* const kVertexShader = R"(#version 450 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uTransform;
void main() { gl_Position = vec4(aPosition, 1.0) * uTransform; }
)";

const char* const kFragmentShader = R"(#version 450 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

GLuint CompileShader(GLenum stage, const char* text) {
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    glDeleteShader(s);
    return 0;
}

class CLine final : public ID3DXLine {
public:
    explicit CLine(IDirect3DDevice9* device) : device_(device) { device_->AddObject(); }

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT Begin() override {
        if (begun_) return D3DERR_INVALIDCALL;
        begun_ = true;
        if (device_->HasContext() && MakeGl()) SaveAndSetState();
        return S_OK;
    }

    HRESULT DrawTransform(const D3DXVECTOR3* points, DWORD count, const D3DXMATRIX* transform,
                          D3DCOLOR color) override {
        if ((count > 0 && !points) || !transform || count > kMaxPoints) return D3DERR_INVALIDCALL;
        if (count < 2 || !device_->HasContext()) return S_OK;
        // Outside Begin/End the call brackets itself.
        const bool own = !begun_;
        if (own) Begin();
        if (!saved_) {  // no program could be made
            if (own) End();
            return E_FAIL;
        }
        const GLint first = Stream(points, count);
        // Transposed, so that the shader's v * M is the row-vector product.
        glProgramUniformMatrix4fv(program_, transformAt_, 1, GL_TRUE, &transform->m[0][0]);
        glProgramUniform4f(program_, colorAt_, ((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                           (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f);
        glDrawArrays(GL_LINE_STRIP, first, static_cast<GLsizei>(count));
        if (own) End();
        return S_OK;
    }

    HRESULT End() override {
        if (!begun_) return D3DERR_INVALIDCALL;
        begun_ = false;
        if (saved_) RestoreState();
        return S_OK;
    }

    // GL has no lost device: the program and buffers survive a reset as they are.
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

private:
    static constexpr DWORD kMaxPoints = 1u << 24;
    static constexpr GLsizeiptr kRingBytes = 1 << 20;

    // Copies the points into the next unused part of the vertex ring and answers the index of the
    // first. Parts already drawn from are never written again until the ring is orphaned, so the
    // copy never waits for the GPU.
    GLint Stream(const D3DXVECTOR3* points, DWORD count) {
        const GLsizeiptr bytes = static_cast<GLsizeiptr>(count) * static_cast<GLsizeiptr>(sizeof(D3DXVECTOR3));
        if (bytes > ringBytes_ || cursor_ + bytes > ringBytes_) {
            ringBytes_ = std::max(ringBytes_, std::max(kRingBytes, bytes));
            glNamedBufferData(vbo_, ringBytes_, nullptr, GL_STREAM_DRAW);
            cursor_ = 0;
        }
        void* target = glMapNamedBufferRange(vbo_, cursor_, bytes,
                                             GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        if (target) {
            std::memcpy(target, points, static_cast<size_t>(bytes));
            glUnmapNamedBuffer(vbo_);
        } else {
            glNamedBufferSubData(vbo_, cursor_, bytes, points);
        }
        const GLint first = static_cast<GLint>(cursor_ / static_cast<GLsizeiptr>(sizeof(D3DXVECTOR3)));
        cursor_ += bytes;
        return first;
    }

    ~CLine() override {
        if (made_ && device_->HasContext()) {
            if (program_) glDeleteProgram(program_);
            glDeleteBuffers(1, &vbo_);
            glDeleteVertexArrays(1, &vao_);
        }
        device_->RemoveObject();
    }

    // The program and buffers, made on first use with a context; false when they cannot be made.
    bool MakeGl() {
        if (made_) return program_ != 0;
        made_ = true;
        glCreateVertexArrays(1, &vao_);
        glCreateBuffers(1, &vbo_);
        glVertexArrayVertexBuffer(vao_, 0, vbo_, 0, sizeof(D3DXVECTOR3));
        glEnableVertexArrayAttrib(vao_, 0);
        glVertexArrayAttribFormat(vao_, 0, 3, GL_FLOAT, GL_FALSE, 0);
        glVertexArrayAttribBinding(vao_, 0, 0);
        GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexShader);
        GLuint fs = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
        if (vs && fs) {
            GLuint p = glCreateProgram();
            glAttachShader(p, vs);
            glAttachShader(p, fs);
            glLinkProgram(p);
            GLint ok = GL_FALSE;
            glGetProgramiv(p, GL_LINK_STATUS, &ok);
            if (ok) program_ = p;
            else glDeleteProgram(p);
        }
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        if (program_) {
            transformAt_ = glGetUniformLocation(program_, "uTransform");
            colorAt_ = glGetUniformLocation(program_, "uColor");
        }
        return program_ != 0;
    }

    void SaveAndSetState() {
        saved_ = true;
        depthTest_ = glIsEnabled(GL_DEPTH_TEST);
        blend_ = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_CURRENT_PROGRAM, &oldProgram_);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVao_);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendFunc_[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendFunc_[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendFunc_[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendFunc_[3]);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEquation_[0]);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEquation_[1]);
        glGetFloatv(GL_LINE_WIDTH, &lineWidth_);

        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glLineWidth(1.0f);
        glUseProgram(program_);
        glBindVertexArray(vao_);
    }

    void RestoreState() {
        saved_ = false;
        if (depthTest_) glEnable(GL_DEPTH_TEST);
        if (!blend_) glDisable(GL_BLEND);
        glBlendEquationSeparate(static_cast<GLenum>(blendEquation_[0]), static_cast<GLenum>(blendEquation_[1]));
        glBlendFuncSeparate(static_cast<GLenum>(blendFunc_[0]), static_cast<GLenum>(blendFunc_[1]),
                            static_cast<GLenum>(blendFunc_[2]), static_cast<GLenum>(blendFunc_[3]));
        glLineWidth(lineWidth_);
        glUseProgram(static_cast<GLuint>(oldProgram_));
        glBindVertexArray(static_cast<GLuint>(oldVao_));
    }

    ULONG refs_ = 1;
    IDirect3DDevice9* device_;
    bool begun_ = false;
    bool made_ = false;
    bool saved_ = false;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    GLint transformAt_ = -1, colorAt_ = -1;
    GLsizeiptr ringBytes_ = 0, cursor_ = 0;  // the vertex ring's size and its next free byte
    // The state Begin found, given back at End.
    GLboolean depthTest_ = GL_TRUE, blend_ = GL_FALSE;
    GLint oldProgram_ = 0, oldVao_ = 0;
    GLint blendFunc_[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    GLint blendEquation_[2] = {GL_FUNC_ADD, GL_FUNC_ADD};
    GLfloat lineWidth_ = 1.0f;
};

}  // namespace

HRESULT D3DXCreateLine(IDirect3DDevice9* device, ID3DXLine** line) {
    if (!device || !line) return D3DERR_INVALIDCALL;
    *line = new CLine(device);
    return S_OK;
}
