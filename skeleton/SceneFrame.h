// SceneFrame: one frame of the bone and transform tree, a D3DX frame extended with its combined and
// inverse bind matrices, joint orientation, rest pose, animation keys and joint flag.
#pragma once
#include <string_view>

#include "gfx/D3DXFrame.h"
#include "gfx/GrowableArray.h"
#include "skeleton/AnimKey.h"
#include "skeleton/Skeleton.h"

struct SceneFrame : D3DXFRAME {
    D3DXMATRIX combined;
    D3DXMATRIX inverseBind;
    D3DXMATRIX jointOrientation;
    D3DXVECTOR3 restRotation;
    D3DXVECTOR3 restScale;
    GrowableArray<AnimKey> keys[kChannelCount];  // rx, ry, rz, tx, ty, tz, sx, sy, sz, v
    CurveInfinity infinity[kChannelCount];       // how each channel's curve goes on beyond its keys
    FramePivots pivots;
    // The translation and scale the latest playback update gave the frame (the node's own values
    // until then). A channel without keys keeps what it has.
    D3DXVECTOR3 translation;
    D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
    bool joint = false;
    // A joint that undoes its parent joint's scale (Maya's segment scale compensate).
    bool segmentScaleCompensate = false;
    // The node's own ".v".
    bool restVisible = true;
    // Whether the frame is shown at the latest playback update: its own visibility (keyed or
    // rest) and that of every ancestor. The renderer reads it for the meshes the frame places; bone
    // lines to a frame that is not shown are not drawn.
    bool visible = true;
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
