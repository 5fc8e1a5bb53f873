// The skinning palette: per entry, the matrix that carries a vertex from the skin's bind space back
// into a bone's space and out to where the bone is now. One pair of products serves every path: the
// scene's bone list (UpdateBonePalette, ScenePlayer::Palette) and a mesh's own slots
// (UpdateMeshPalette, ScenePlayer::MeshPalette), whether the bones are frames of a frame tree or
// frames of a Skeleton.
#pragma once
#include "gfx/D3DXMath.h"
#include "gfx/GrowableArray.h"

struct SceneFrame;

// A bone-list entry: out = inverseBind · combined; the identity when the bone has no frame (combined
// null), so that its vertices stay where the skin was bound.
inline void BonePaletteEntry(const D3DXMATRIX& inverseBind, const D3DXMATRIX* combined, D3DXMATRIX* out) {
    if (combined == nullptr) D3DXMatrixIdentity(out);
    else D3DXMatrixMultiply(out, &inverseBind, combined);
}

// A mesh slot's entry: out = bind · combined · unbind; the identity when the slot's bone has no frame.
inline void SlotPaletteEntry(const D3DXMATRIX& bind, const D3DXMATRIX* combined, const D3DXMATRIX& unbind,
                             D3DXMATRIX* out) {
    if (combined == nullptr) {
        D3DXMatrixIdentity(out);
        return;
    }
    D3DXMATRIX step;
    D3DXMatrixMultiply(&step, &bind, combined);
    D3DXMatrixMultiply(out, &step, &unbind);
}

// palette[i] = inverse bind matrix · combined matrix of boneFrames[i], for every entry (a null entry
// gives the identity). palette holds boneFrames.GetSize() matrices; answers it (null without a buffer).
D3DXMATRIX* UpdateBonePalette(const GrowableArray<SceneFrame*>& boneFrames, D3DXMATRIX* palette);
