// CNodeJoint: transform and joint nodes: transform attributes, channel curves, and the frame they become.
#pragma once
#include "nodes/CNode.h"

class CNodeJoint : public CNode {
public:
    explicit CNodeJoint(bool joint);

    // attribute "tx", "ty", "tz", "rx", "ry" or "rz" (exactly) takes other's key list, or none when
    // other is not a curve; any other attribute changes nothing.
    void Connect(CNode* other, std::u16string_view attribute) override;
    void SetTranslate(float x, float y, float z) override;
    // Degrees in, radians kept.
    void SetRotate(float x, float y, float z) override;
    void SetJointOrient(float x, float y, float z) override;
    void SetBindPose(const D3DXMATRIX& m) override;
    void SetScale(float x, float y, float z) override;
    // 0 to 5 (xyz, yzx, zxy, xzy, yxz, zyx); any other value changes nothing.
    void SetRotateOrder(int order) override;
    // Builds the node's frame and hangs it under the frame named by the parent name, else under root.
    void CreateFrame(SceneFrame* root, FrameNameIndex* index = nullptr) override;
    SceneFrame* GetFrame() override { return frame; }

    enum Channel { kTX, kTY, kTZ, kRX, kRY, kRZ, kChannels };
    // Key lists of the curves connected to the channels; they belong to the curve nodes.
    const GrowableArray<AnimKey>* channels[kChannels] = {};
    D3DXVECTOR3 translation;
    D3DXMATRIX bindPose;       // the identity unless the file gives ".bps"
    D3DXVECTOR3 rotation;      // radians
    D3DXVECTOR3 jointOrientation;  // radians
    D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
    int rotateOrder = 0;  // xyz
    bool joint;
    SceneFrame* frame = nullptr;  // the frame made by CreateFrame, once it is in the tree
};
