// Direct3D render states expressed in OpenGL 4.5 core, shared by the device, the effect passes and
// the line object. Each call assumes a current GL context.
#pragma once
#include "gfx/D3DTypes.h"

class IDirect3DDevice9;

namespace gfxgl {

// D3DCULL_NONE, D3DCULL_CW or D3DCULL_CCW, with D3D's winding (clockwise on screen is the front).
void ApplyCullMode(DWORD cull);
// D3DFILL_POINT, D3DFILL_WIREFRAME or D3DFILL_SOLID.
void ApplyFillMode(DWORD fill);
// The depth test compares LESS_EQUAL when on.
void ApplyDepthTest(bool on);
void ApplyDepthWrite(bool on);
enum class Blend { Off, Alpha, Add };
void ApplyBlend(Blend blend);
// The conventions a D3D scene is drawn with: depth range 0..1 with the lower-left origin, depth
// test and write on, blending off, the device's cull and fill modes, the back-buffer viewport.
void ApplySceneDefaults(const IDirect3DDevice9& device);

}  // namespace gfxgl
