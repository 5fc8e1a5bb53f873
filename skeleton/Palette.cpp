// UpdatePalette: one loop of matrix products into the palette buffer that the loader allocated once
// for the load, one matrix per entry of boneFrames.
#include "skeleton/Palette.h"

#include "scene/CSceneLoader.h"
#include "skeleton/SceneFrame.h"

D3DXMATRIX* UpdatePalette(CSceneLoader* loader) {
    if (loader == nullptr) return nullptr;
    D3DXMATRIX* palette = loader->boneMatrices;
    if (palette == nullptr) return nullptr;
    const int count = loader->boneFrames.GetSize();
    for (int i = 0; i < count; ++i) {
        const SceneFrame* frame = loader->boneFrames[i];
        // An influence that named no frame stays where the skin was bound.
        if (frame == nullptr) {
            D3DXMatrixIdentity(&palette[i]);
        } else {
            D3DXMatrixMultiply(&palette[i], &frame->inverseBind, &frame->combined);
        }
    }
    return palette;
}
