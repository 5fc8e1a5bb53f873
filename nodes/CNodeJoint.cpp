// CNodeJoint: collects a transform's or joint's attributes and channel curves and, at the end of the
// load, becomes one SceneFrame hung under its parent's frame.
#include "nodes/CNodeJoint.h"

#include <new>

#include "gfx/D3DXFrame.h"
#include "nodes/UnitScale.h"
#include "skeleton/FrameNameIndex.h"
#include "skeleton/FrameTree.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
// Channels driven by channels of other transforms are followed this far, so that a loop of
// connections ends.
constexpr int kMaxChannelChain = 16;

constexpr std::u16string_view kChannelNames[CNodeJoint::kChannels] = {u"tx", u"ty", u"tz", u"rx", u"ry",
                                                                     u"rz", u"sx", u"sy", u"sz", u"v"};

int ChannelOf(std::u16string_view attribute) {
    for (int c = 0; c < CNodeJoint::kChannels; ++c) {
        if (attribute == kChannelNames[c]) return c;
    }
    return -1;
}

D3DXVECTOR3 Radians(float x, float y, float z) {
    return D3DXVECTOR3(x * kRadiansPerDegree, y * kRadiansPerDegree, z * kRadiansPerDegree);
}

}  // namespace

CNodeJoint::CNodeJoint(bool isJoint) : joint(isJoint), segmentScaleCompensate(isJoint) {
    // A transform, or a joint without ".bps", was bound where the scene origin is.
    D3DXMatrixIdentity(&bindPose);
}

void CNodeJoint::ConnectInput(CNode* source, std::u16string_view attribute, std::u16string_view sourceAttribute) {
    const int c = ChannelOf(attribute);
    if (c < 0) return;
    channelSources[c] = source;
    channelSourcePlugs[c] = std::u16string(sourceAttribute);
}

CNode* CNodeJoint::ChannelCurve(int channel, int depth) {
    if (channel < 0 || channel >= kChannels || depth > kMaxChannelChain) return nullptr;
    CNode* source = channelSources[channel];
    if (source == nullptr) return nullptr;
    if (source->GetKeys() != nullptr) return source;
    // Another transform's channel ("joint1.ry" -> "joint2.ry"): this channel plays what that one plays.
    auto* other = dynamic_cast<CNodeJoint*>(source);
    if (other == nullptr) return nullptr;
    return other->ChannelCurve(ChannelOf(channelSourcePlugs[channel]), depth + 1);
}

const GrowableArray<AnimKey>* CNodeJoint::ChannelKeys(int channel, int depth) {
    CNode* curve = ChannelCurve(channel, depth);
    return curve != nullptr ? curve->GetKeys() : nullptr;
}

void CNodeJoint::SetValueUnits(double centimetres, double degrees) {
    centimetresPerUnit = centimetres;
    degreesPerUnit = degrees;
}

D3DXVECTOR3 CNodeJoint::Distance(float x, float y, float z) const {
    return D3DXVECTOR3(InUnit(x, centimetresPerUnit), InUnit(y, centimetresPerUnit), InUnit(z, centimetresPerUnit));
}

D3DXVECTOR3 CNodeJoint::Angle(float x, float y, float z) const {
    return Radians(InUnit(x, degreesPerUnit), InUnit(y, degreesPerUnit), InUnit(z, degreesPerUnit));
}

void CNodeJoint::SetTranslate(float x, float y, float z) { translation = Distance(x, y, z); }

void CNodeJoint::SetRotate(float x, float y, float z) { rotation = Angle(x, y, z); }

void CNodeJoint::SetJointOrient(float x, float y, float z) { jointOrientation = Angle(x, y, z); }

void CNodeJoint::SetBindPose(const D3DXMATRIX& m) { bindPose = m; }

void CNodeJoint::SetScale(float x, float y, float z) { scale = D3DXVECTOR3(x, y, z); }

void CNodeJoint::SetRotatePivot(float x, float y, float z) { pivots.rotatePivot = Distance(x, y, z); }

void CNodeJoint::SetScalePivot(float x, float y, float z) { pivots.scalePivot = Distance(x, y, z); }

void CNodeJoint::SetRotatePivotTranslate(float x, float y, float z) { pivots.rotatePivotTranslate = Distance(x, y, z); }

void CNodeJoint::SetScalePivotTranslate(float x, float y, float z) { pivots.scalePivotTranslate = Distance(x, y, z); }

void CNodeJoint::SetShear(float xy, float xz, float yz) { pivots.shear = D3DXVECTOR3(xy, xz, yz); }

void CNodeJoint::SetRotateAxis(float x, float y, float z) { pivots.rotateAxis = Angle(x, y, z); }

void CNodeJoint::SetVisibility(bool shown) { visible = shown; }

void CNodeJoint::SetSegmentScaleCompensate(bool on) {
    if (joint) segmentScaleCompensate = on;
}

void CNodeJoint::SetRotateOrder(int order) {
    if (order >= 0 && order <= 5) rotateOrder = order;
}

void CNodeJoint::CreateFrame(SceneFrame* root, FrameNameIndex* index) {
    if (root == nullptr) return;
    // Owned here until it hangs in the tree: a lookup below may run out of memory.
    FrameTreeHold made(CreateSceneFrame(name ? std::string_view(*name) : kNoFrameName));
    // Out of memory: a tree without this frame would place everything below it wrongly.
    if (made == nullptr) throw std::bad_alloc();
    made->joint = joint;
    made->restRotation = rotation;
    made->restScale = scale;
    made->scale = scale;
    made->translation = translation;
    made->rotateOrder = rotateOrder;
    made->pivots = pivots;
    made->segmentScaleCompensate = segmentScaleCompensate;
    made->restVisible = visible;
    made->visible = visible;

    D3DXMATRIX step;
    D3DXMatrixRotationX(&made->jointOrientation, jointOrientation.x);
    D3DXMatrixMultiply(&made->jointOrientation, &made->jointOrientation, D3DXMatrixRotationY(&step, jointOrientation.y));
    D3DXMatrixMultiply(&made->jointOrientation, &made->jointOrientation, D3DXMatrixRotationZ(&step, jointOrientation.z));

    // The parent's scale is not known yet; the first playback update undoes it where the frame
    // compensates its parent's scale.
    ComposeFrameMatrix(&made->TransformationMatrix, *made, translation, rotation, scale, nullptr);

    made->combined = bindPose;

    static constexpr FrameChannel kFrameChannel[kChannels] = {kChannelTX, kChannelTY, kChannelTZ, kChannelRX, kChannelRY,
                                                              kChannelRZ, kChannelSX, kChannelSY, kChannelSZ, kChannelV};
    for (int c = 0; c < kChannels; ++c) {
        CNode* curve = ChannelCurve(c);
        if (curve == nullptr) continue;
        if (const GrowableArray<AnimKey>* keys = curve->GetKeys()) made->keys[kFrameChannel[c]] = *keys;
        made->infinity[kFrameChannel[c]] = curve->GetInfinity();
    }

    if (index != nullptr && index->Contains(root)) {
        SceneFrame* parent = parentName ? index->Find(*parentName) : nullptr;
        // Append either refuses the frame, or hangs it into the tree before anything that can
        // run out of memory: from then on the tree owns it, even when Append throws.
        SceneFrame* hung = made.release();
        if (FAILED(index->Append(parent != nullptr ? parent : root, hung))) {
            DestroyFrameTree(hung);
            return;
        }
        frame = hung;
        return;
    }
    SceneFrame* parent = parentName ? FindFrame(root, *parentName) : nullptr;
    frame = made.release();
    D3DXFrameAppendChild(parent != nullptr ? parent : root, frame);
}
