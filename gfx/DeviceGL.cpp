// The GL side of the device: Clear, BeginScene/EndScene and render states over OpenGL 4.5 core,
// drawn with Direct3D's conventions (depth 0..1, D3D winding, D3DCOLOR clear colours).
#include <epoxy/gl.h>

#include "gfx/Device.h"
#include "gfx/DeviceGL.h"

namespace gfxgl {

void ApplyCullMode(DWORD cull) {
    // With the lower-left origin and D3D's projections GL shows the same picture as D3D, so a
    // triangle is clockwise for both alike; D3D's front faces are the clockwise ones.
    glFrontFace(GL_CW);
    switch (cull) {
        case D3DCULL_CW:  // D3D culls the clockwise (front) faces
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
        case D3DCULL_CCW:  // D3D culls the counter-clockwise (back) faces
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
        default: glDisable(GL_CULL_FACE); break;
    }
}

void ApplyFillMode(DWORD fill) {
    GLenum mode = fill == D3DFILL_WIREFRAME ? GL_LINE : fill == D3DFILL_POINT ? GL_POINT : GL_FILL;
    glPolygonMode(GL_FRONT_AND_BACK, mode);
}

void ApplyDepthTest(bool on) {
    if (on) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void ApplyDepthWrite(bool on) { glDepthMask(on ? GL_TRUE : GL_FALSE); }

void ApplyBlend(Blend blend) {
    switch (blend) {
        case Blend::Alpha:
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            // Colour by alpha; the target's alpha only grows, so opaque drawing leaves it opaque.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::Add:
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE);
            break;
        case Blend::Off: glDisable(GL_BLEND); break;
    }
}

void ApplySceneDefaults(const IDirect3DDevice9& device) {
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    ApplyDepthTest(true);
    ApplyDepthWrite(true);
    ApplyBlend(Blend::Off);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    ApplyCullMode(device.GetRenderState(D3DRS_CULLMODE));
    ApplyFillMode(device.GetRenderState(D3DRS_FILLMODE));
    if (device.BackBufferWidth() > 0 && device.BackBufferHeight() > 0)
        glViewport(0, 0, device.BackBufferWidth(), device.BackBufferHeight());
}

}  // namespace gfxgl

HRESULT IDirect3DDevice9::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                DWORD stencil) {
    if (count > 0 && !rects) return D3DERR_INVALIDCALL;
    if (!hasContext_) return S_OK;
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                     ((color >> 24) & 0xFF) / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glClearDepthf(z < 0.0f ? 0.0f : z > 1.0f ? 1.0f : z);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (!mask) return S_OK;
    if (count == 0) {
        glDisable(GL_SCISSOR_TEST);
        glClear(mask);
        return S_OK;
    }
    // Rectangles are in D3D's pixel coordinates (origin top left); GL's scissor box starts bottom left.
    int height = height_;
    if (height <= 0) {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        height = viewport[1] + viewport[3];
    }
    glEnable(GL_SCISSOR_TEST);
    for (DWORD i = 0; i < count; ++i) {
        const D3DRECT& r = rects[i];
        if (r.x2 <= r.x1 || r.y2 <= r.y1) continue;
        glScissor(static_cast<GLint>(r.x1), static_cast<GLint>(height - r.y2), static_cast<GLsizei>(r.x2 - r.x1),
                  static_cast<GLsizei>(r.y2 - r.y1));
        glClear(mask);
    }
    glDisable(GL_SCISSOR_TEST);
    return S_OK;
}

HRESULT IDirect3DDevice9::BeginScene() {
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    if (hasContext_) gfxgl::ApplySceneDefaults(*this);
    return S_OK;
}

HRESULT IDirect3DDevice9::EndScene() {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return S_OK;
}

HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    switch (state) {
        case D3DRS_FILLMODE:
            if (value < D3DFILL_POINT || value > D3DFILL_SOLID) return D3DERR_INVALIDCALL;
            fillMode_ = value;
            if (hasContext_) gfxgl::ApplyFillMode(value);
            return S_OK;
        case D3DRS_CULLMODE:
            if (value < D3DCULL_NONE || value > D3DCULL_CCW) return D3DERR_INVALIDCALL;
            cullMode_ = value;
            if (hasContext_) gfxgl::ApplyCullMode(value);
            return S_OK;
    }
    return S_OK;  // states this device does not model are accepted and have no effect
}
