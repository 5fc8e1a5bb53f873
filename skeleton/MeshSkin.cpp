// UpdateMeshPalette: one product of three matrices per slot of a mesh's skin.
#include "skeleton/MeshSkin.h"

#include "skeleton/Palette.h"
#include "skeleton/SceneFrame.h"

const D3DXMATRIX* UpdateMeshPalette(MeshSkin& skin, const GrowableArray<SceneFrame*>& boneFrames) {
    const size_t slots = skin.bones.size();
    if (slots == 0 || skin.bind.size() != slots) return nullptr;
    skin.palette.resize(slots);
    for (size_t s = 0; s < slots; ++s) {
        const int bone = skin.bones[s];
        const SceneFrame* frame = bone >= 0 && bone < boneFrames.GetSize() ? boneFrames[bone] : nullptr;
        SlotPaletteEntry(skin.bind[s], frame != nullptr ? &frame->combined : nullptr, skin.unbind, &skin.palette[s]);
    }
    return skin.palette.data();
}
