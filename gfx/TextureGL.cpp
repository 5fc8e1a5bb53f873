// Placeholder GL half of the texture until the GL device lands: nothing is uploaded.
#include "gfx/Texture.h"

bool IDirect3DTexture9::Bind(int) { return false; }
void IDirect3DTexture9::ReleaseGpu() {}
