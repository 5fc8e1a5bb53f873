// Bone display: a walk of the frame tree that draws a line for each joint under a joint.
#include "skeleton/BoneDisplay.h"

#include "gfx/Line.h"
#include "skeleton/FrameWalk.h"

namespace {

constexpr D3DCOLOR kBoneColor = 0xff000000;

D3DXVECTOR3 PositionOf(const SceneFrame* frame) {
    return D3DXVECTOR3(frame->combined._41, frame->combined._42, frame->combined._43);
}

}  // namespace

void DrawFrameBones(ID3DXLine* line, SceneFrame* root, const D3DXMATRIX& transform) {
    if (line == nullptr || root == nullptr || root->FirstChild() == nullptr) return;
    line->Begin();
    DrawFrameBoneLines(line, root->FirstChild(), transform);
    line->End();
}

void DrawFrameBoneLines(ID3DXLine* line, SceneFrame* frame, const D3DXMATRIX& transform) {
    // As Maya draws bones: between a joint and its parent joint only. A joint under a transform, a
    // camera or the root starts its chain with no line, and neither end of a line may be hidden.
    if (line == nullptr) return;
    WalkFrames(frame, [&](SceneFrame* f, SceneFrame* parent) {
        if (f->joint && parent != nullptr && parent->joint && f->visible && parent->visible) {
            const D3DXVECTOR3 points[2] = {PositionOf(parent), PositionOf(f)};
            line->DrawTransform(points, 2, &transform, kBoneColor);
        }
        return false;
    });
}
