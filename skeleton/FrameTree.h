// The frame tree: creating and destroying frames, lookup by name, the combined-matrix and inverse
// bind passes, and the composition of a frame's local matrix. No pass recurses or allocates.
#pragma once
#include <memory>
#include <string_view>

#include "gfx/D3DXMath.h"
#include "skeleton/SceneFrame.h"

// The name of the frame of a node that has none.
inline constexpr std::string_view kNoFrameName = "<no_name>";

// A new frame with every field zero, named name (the bytes of the file's name, copied). Null when
// memory is exhausted. Release it with DestroyFrameTree.
SceneFrame* CreateSceneFrame(std::string_view name);
// The same for a UTF-16 name, one byte per code unit (a unit above 255 becomes "?"), "<no_name>"
// for null.
SceneFrame* CreateSceneFrame(const char16_t* name);

// Destroys frame, its later siblings and all their descendants: names, key lists and records.
void DestroyFrameTree(SceneFrame* frame);

// The owner of a frame (with whatever hangs below it) until it joins a tree.
struct FrameTreeDeleter {
    void operator()(SceneFrame* frame) const { DestroyFrameTree(frame); }
};
using FrameTreeHold = std::unique_ptr<SceneFrame, FrameTreeDeleter>;

// The first frame named name in the order "this frame, the next sibling's subtree, the first child's
// subtree", starting at frame; null when none. Names compare exactly, byte by byte.
SceneFrame* FindFrame(SceneFrame* frame, std::string_view name);
// The same for a UTF-16 name, compared code unit by byte.
SceneFrame* FindFrame(SceneFrame* frame, std::u16string_view name);

// combined = local matrix * the parent's combined matrix, for frame and its later siblings (whose
// parent matrix is parentMatrix) and all their descendants.
void UpdateFrameMatrices(SceneFrame* frame, const D3DXMATRIX* parentMatrix);

// inverseBind = the inverse of combined, over the same frames; identity where combined has no inverse.
void ComputeInverseBind(SceneFrame* frame);

// out = S(scale) * RX(rotation.x) * RY(rotation.y) * RZ(rotation.z) * jointOrientation, left to right,
// the three rotations taken in the frame's rotate order instead (0 to 5: xyz, yzx, zxy, xzy, yxz,
// zyx; any other value is xyz). The translation row is left as the product makes it (zero); callers
// write theirs.
void ComposeLocalMatrix(D3DXMATRIX* out, const D3DXVECTOR3& scale, const D3DXVECTOR3& rotation,
                        const D3DXMATRIX& jointOrientation, int rotateOrder = 0);

// The angles (radians, about X, Y and Z) whose rotations, applied in the rotate order, give the
// rotation m (its upper 3 x 3): ComposeLocalMatrix's rotations undone, with unit scale and no joint
// orientation. With the middle rotation at a right angle, the last one takes no angle.
D3DXVECTOR3 EulerAnglesOf(const D3DXMATRIX& m, int rotateOrder);

// Whether any of the pivots, shear or rotate axis is other than zero.
bool HasPivots(const FramePivots& pivots);

// out = the local matrix of frame at the pose (translation, rotation in radians, scale), in Maya's
// order for row vectors: -scalePivot * S * shear * scalePivot * scalePivotTranslate * -rotatePivot *
// rotateAxis * R (in the frame's rotate order) * jointOrientation * rotatePivot * rotatePivotTranslate
// * inverse parent scale * T. The inverse parent scale is that of parentScale, for a frame with
// segment scale compensation and a parent (null: none). Factors that are the identity are skipped,
// so a frame without pivots gets exactly ComposeLocalMatrix's product with its translation row.
void ComposeFrameMatrix(D3DXMATRIX* out, const SceneFrame& frame, const D3DXVECTOR3& translation,
                        const D3DXVECTOR3& rotation, const D3DXVECTOR3& scale, const D3DXVECTOR3* parentScale);

// The same from the parts of a frame's matrix, for frames held elsewhere than in a frame tree.
void ComposeTransformMatrix(D3DXMATRIX* out, const FramePivots& pivots, const D3DXMATRIX& jointOrientation,
                            int rotateOrder, bool segmentScaleCompensate, const D3DXVECTOR3& translation,
                            const D3DXVECTOR3& rotation, const D3DXVECTOR3& scale, const D3DXVECTOR3* parentScale);

// Whether an 8-bit frame name equals name, byte by byte. A null frame name equals nothing.
bool FrameNameEquals(const char* frameName, std::string_view name);
