// CNodeJoint: collects a transform's or joint's attributes and channel curves and, at the end of the
// load, becomes one SceneFrame hung under its parent's frame.
#include "nodes/CNodeJoint.h"

#include "gfx/D3DXFrame.h"
#include "skeleton/FrameNameIndex.h"
#include "skeleton/FrameTree.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

}  // namespace

CNodeJoint::CNodeJoint(bool isJoint) : joint(isJoint) {
    // A transform, or a joint without ".bps", was bound where the scene origin is.
    D3DXMatrixIdentity(&bindPose);
}

void CNodeJoint::Connect(CNode* other, std::u16string_view attribute) {
    const GrowableArray<AnimKey>* keys = other != nullptr ? other->GetKeys() : nullptr;
    static constexpr std::u16string_view kNames[kChannels] = {u"tx", u"ty", u"tz", u"rx", u"ry", u"rz"};
    for (int c = 0; c < kChannels; ++c) {
        if (attribute == kNames[c]) {
            channels[c] = keys;
            return;
        }
    }
}

void CNodeJoint::SetTranslate(float x, float y, float z) { translation = D3DXVECTOR3(x, y, z); }

void CNodeJoint::SetRotate(float x, float y, float z) {
    rotation = D3DXVECTOR3(x * kRadiansPerDegree, y * kRadiansPerDegree, z * kRadiansPerDegree);
}

void CNodeJoint::SetJointOrient(float x, float y, float z) {
    jointOrientation = D3DXVECTOR3(x * kRadiansPerDegree, y * kRadiansPerDegree, z * kRadiansPerDegree);
}

void CNodeJoint::SetBindPose(const D3DXMATRIX& m) { bindPose = m; }

void CNodeJoint::SetScale(float x, float y, float z) { scale = D3DXVECTOR3(x, y, z); }

void CNodeJoint::SetRotateOrder(int order) {
    if (order >= 0 && order <= 5) rotateOrder = order;
}

void CNodeJoint::CreateFrame(SceneFrame* root, FrameNameIndex* index) {
    if (root == nullptr) return;
    SceneFrame* made = CreateSceneFrame(name ? name->c_str() : nullptr);
    if (made == nullptr) return;  // out of memory: the node contributes no frame
    made->joint = joint;
    made->restRotation = rotation;
    made->restScale = scale;
    made->rotateOrder = rotateOrder;

    D3DXMATRIX step;
    D3DXMatrixRotationX(&made->jointOrientation, jointOrientation.x);
    D3DXMatrixMultiply(&made->jointOrientation, &made->jointOrientation, D3DXMatrixRotationY(&step, jointOrientation.y));
    D3DXMatrixMultiply(&made->jointOrientation, &made->jointOrientation, D3DXMatrixRotationZ(&step, jointOrientation.z));

    D3DXMATRIX& local = made->TransformationMatrix;
    ComposeLocalMatrix(&local, scale, rotation, made->jointOrientation, rotateOrder);
    local._41 = translation.x;
    local._42 = translation.y;
    local._43 = translation.z;

    made->combined = bindPose;

    static constexpr FrameChannel kFrameChannel[kChannels] = {kChannelTX, kChannelTY, kChannelTZ,
                                                              kChannelRX, kChannelRY, kChannelRZ};
    for (int c = 0; c < kChannels; ++c) {
        if (channels[c] != nullptr) made->keys[kFrameChannel[c]] = *channels[c];
    }

    if (index != nullptr && index->Contains(root)) {
        SceneFrame* parent = parentName ? index->Find(*parentName) : nullptr;
        if (SUCCEEDED(index->Append(parent != nullptr ? parent : root, made))) {
            frame = made;
            return;
        }
        DestroyFrameTree(made);
        return;
    }
    SceneFrame* parent = parentName ? FindFrame(root, *parentName) : nullptr;
    D3DXFrameAppendChild(parent != nullptr ? parent : root, made);
    frame = made;
}
