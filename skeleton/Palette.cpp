// UpdateBonePalette: one product per entry of the bone list into the caller's buffer.
#include "skeleton/Palette.h"

#include "skeleton/SceneFrame.h"

D3DXMATRIX* UpdateBonePalette(const GrowableArray<SceneFrame*>& boneFrames, D3DXMATRIX* palette) {
    if (palette == nullptr) return nullptr;
    const int count = boneFrames.GetSize();
    for (int i = 0; i < count; ++i) {
        const SceneFrame* frame = boneFrames[i];
        if (frame == nullptr) D3DXMatrixIdentity(&palette[i]);
        else BonePaletteEntry(frame->inverseBind, &frame->combined, &palette[i]);
    }
    return palette;
}
