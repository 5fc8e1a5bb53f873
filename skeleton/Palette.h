// The skinning palette: per bone frame, the matrix that carries a vertex from the skin's bind space
// back into the bone's space and out to where the bone is now.
#pragma once
#include "gfx/D3DXMath.h"

class CSceneLoader;

// loader->boneMatrices[i] = inverse bind matrix * combined matrix of loader->boneFrames[i], for every
// entry; an entry without a frame gives the identity. Answers loader->boneMatrices (null when the
// scene has no bones).
D3DXMATRIX* UpdatePalette(CSceneLoader* loader);
