// Skeleton: what playback reads of a loaded scene, as plain data: the frames in parent-first order
// with their rest pose and animation channels, the bone list in palette order, the clock's rate,
// and a skinned mesh's palette slots. A Scene (scene/Scene.h) is one, with its meshes and materials.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "gfx/D3DXMath.h"
#include "skeleton/AnimKey.h"

enum FrameChannel {
    kChannelRX, kChannelRY, kChannelRZ, kChannelTX, kChannelTY, kChannelTZ,
    kChannelSX, kChannelSY, kChannelSZ, kChannelV,
    kChannelCount
};

// The parts of a transform's matrix beyond translation, rotation and scale, as Maya defines them
// (see ComposeFrameMatrix). All zero for a node that writes none.
struct FramePivots {
    D3DXVECTOR3 scalePivot;
    D3DXVECTOR3 scalePivotTranslate;
    D3DXVECTOR3 shear;  // xy, xz, yz
    D3DXVECTOR3 rotatePivot;
    D3DXVECTOR3 rotatePivotTranslate;
    D3DXVECTOR3 rotateAxis;  // radians, applied x, y, z
};

struct Skeleton {
    static constexpr int kNone = -1;

    struct Frame {
        std::string name;            // the node's name, UTF-8 bytes as the file wrote them
        int parent = kNone;          // a frame before this one; kNone for the root
        bool joint = false;          // made from a "joint" node (drawn as a bone)
        D3DXMATRIX local;            // relative to the parent, at rest
        D3DXMATRIX combined;         // in scene space, at rest (the bind pose)
        D3DXMATRIX inverseBind;      // inverse of combined
        D3DXMATRIX jointOrientation;
        D3DXVECTOR3 restRotation;    // radians, used where no key applies
        D3DXVECTOR3 restScale;
        int rotateOrder = 0;         // 0 to 5: xyz, yzx, zxy, xzy, yxz, zyx
        D3DXVECTOR3 restTranslation;
        FramePivots pivots;          // pivots, shear and rotate axis of the local matrix
        bool segmentScaleCompensate = false;  // a joint that undoes its parent joint's scale
        bool restVisible = true;     // the node's own ".v"
        // The animation channels, keys in file order as read: rx, ry, rz (degrees), tx, ty, tz,
        // sx, sy, sz, v, each key with the slopes and holds of its tangents.
        std::array<std::vector<AnimKey>, kChannelCount> keys;
        // How each channel's curve goes on before its first key and after its last.
        std::array<CurveInfinity, kChannelCount> infinity{};
    };

    struct Bone {
        int frame = kNone;   // kNone when no frame bears the influence: its palette entry is the identity
        D3DXMATRIX inverseBind;
    };

    std::vector<Frame> frames;     // frames[0] is the root " < Root Frame > "; parents before children
    std::vector<Bone> bones;       // palette order
    float frameRate = 48.0f;       // scene frames per second of playback (the loader's framesPerSecond)
};

// A skinned mesh's palette slots: per slot (the blend indices of its vertices), the entry of the
// bone list and the matrix that carries the input's bind-time points into that bone's bind space
// (geomMatrix · bindPreMatrix); unbind, the inverse geomMatrix, brings the skinned points back:
// palette[s] = skinBind[s] · bone's combined · unbind. Empty for a rigid mesh.
struct SkinSlots {
    std::vector<int> skinBones;
    std::vector<D3DXMATRIX> skinBind;
    D3DXMATRIX unbind;
};
