// SceneFrame: one frame of the bone and transform tree, a D3DX frame extended with its combined and
// inverse bind matrices, joint orientation, rest pose, animation keys and joint flag.
#pragma once
#include <string_view>

#include "gfx/D3DXFrame.h"
#include "gfx/GrowableArray.h"
#include "nodes/AnimKey.h"

class CSceneLoader;

enum FrameChannel { kChannelRX, kChannelRY, kChannelRZ, kChannelTX, kChannelTY, kChannelTZ, kChannelCount };

struct SceneFrame : D3DXFRAME {
    D3DXMATRIX combined;
    D3DXMATRIX inverseBind;
    D3DXMATRIX jointOrientation;
    D3DXVECTOR3 restRotation;
    D3DXVECTOR3 restScale;
    GrowableArray<AnimKey> keys[kChannelCount];  // rx, ry, rz, tx, ty, tz
    bool joint = false;
    // The order in which the rotations about X, Y and Z apply: 0 to 5 for xyz, yzx, zxy, xzy, yxz, zyx.
    int rotateOrder = 0;

    // Scratch link of the tree walks (skeleton/FrameWalk.h): the frames whose child chains are still
    // to be walked are kept in a list through it, so that no walk allocates or recurses.
    SceneFrame* walkNext = nullptr;
    // The frame's entry in the FrameNameIndex that built its tree; -1 when none.
    int indexSlot = -1;

    SceneFrame* Sibling() const { return static_cast<SceneFrame*>(pFrameSibling); }
    SceneFrame* FirstChild() const { return static_cast<SceneFrame*>(pFrameFirstChild); }
};
