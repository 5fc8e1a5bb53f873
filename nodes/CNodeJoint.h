// CNodeJoint: transform and joint nodes: transform attributes, channel curves, and the frame they become.
#pragma once
#include <string>

#include "nodes/CNode.h"
#include "skeleton/SceneFrame.h"

class CNodeJoint : public CNode {
public:
    explicit CNodeJoint(bool joint);

    // A channel ("tx", "ty", "tz", "rx", "ry", "rz", "sx", "sy", "sz", "v", exactly) driven by the
    // source's plug sourceAttribute: an animation curve's keys, or another transform's channel (whose
    // own source is followed when the frame is made). A later connection to the channel replaces it.
    void ConnectInput(CNode* source, std::u16string_view attribute, std::u16string_view sourceAttribute) override;
    void SetValueUnits(double centimetresPerUnit, double degreesPerUnit) override;
    // Translations and pivots in the file's linear unit, centimetres kept.
    void SetTranslate(float x, float y, float z) override;
    // Angles in the file's angular unit (degrees unless it states radians), radians kept.
    void SetRotate(float x, float y, float z) override;
    void SetJointOrient(float x, float y, float z) override;
    void SetBindPose(const D3DXMATRIX& m) override;
    void SetScale(float x, float y, float z) override;
    void SetRotatePivot(float x, float y, float z) override;
    void SetScalePivot(float x, float y, float z) override;
    void SetRotatePivotTranslate(float x, float y, float z) override;
    void SetScalePivotTranslate(float x, float y, float z) override;
    void SetShear(float xy, float xz, float yz) override;
    void SetRotateAxis(float x, float y, float z) override;
    void SetVisibility(bool visible) override;
    void SetSegmentScaleCompensate(bool on) override;
    // 0 to 5 (xyz, yzx, zxy, xzy, yxz, zyx); any other value changes nothing.
    void SetRotateOrder(int order) override;
    // Builds the node's frame and hangs it under the frame named by the parent name, else under root.
    void CreateFrame(SceneFrame* root, FrameNameIndex* index = nullptr) override;
    SceneFrame* GetFrame() override { return frame; }

    enum Channel { kTX, kTY, kTZ, kRX, kRY, kRZ, kSX, kSY, kSZ, kV, kChannels };
    // The keys that drive a channel: the curve's at the end of the chain of channels that feeds it,
    // or null when nothing keyed feeds it.
    const GrowableArray<AnimKey>* ChannelKeys(int channel, int depth = 0);
    // The node whose keys those are (the animation curve), or null.
    CNode* ChannelCurve(int channel, int depth = 0);

    // What drives each channel: the node and its plug (short name), or none.
    CNode* channelSources[kChannels] = {};
    std::u16string channelSourcePlugs[kChannels];
    D3DXVECTOR3 translation;
    D3DXMATRIX bindPose;       // the identity unless the file gives ".bps"
    D3DXVECTOR3 rotation;      // radians
    D3DXVECTOR3 jointOrientation;  // radians
    D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
    FramePivots pivots;        // rotate axis in radians
    int rotateOrder = 0;  // xyz
    bool joint;
    bool visible = true;
    bool segmentScaleCompensate;  // on for joints unless the file turns it off; transforms have none
    SceneFrame* frame = nullptr;  // the frame made by CreateFrame, once it is in the tree
    double centimetresPerUnit = 1.0;  // the file's linear unit where the node is declared
    double degreesPerUnit = 1.0;      // and its angular unit

private:
    // A triple of distances in the file's linear unit, in centimetres; of angles, in radians.
    D3DXVECTOR3 Distance(float x, float y, float z) const;
    D3DXVECTOR3 Angle(float x, float y, float z) const;
};
