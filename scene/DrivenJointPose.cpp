// DrivenJointPose: the joints that a rig's own nodes drive are placed at their bind pose.
#include "scene/DrivenJointPose.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "nodes/CNodeJoint.h"
#include "skeleton/FrameTree.h"
#include "skeleton/FrameWalk.h"
#include "skeleton/SceneFrame.h"

namespace {

// Which rest values of a joint the pass replaces.
struct Driven {
    bool translate[3] = {false, false, false};
    bool rotate = false;
    D3DXMATRIX bindPose;
};

// Whether the loader plays what this source gives: an animation curve's keys, or another
// transform's channel (followed to its own source when the frame is made).
bool Played(const SceneGraph& graph, SceneGraph::NodeId source) {
    const std::string_view type = graph.GetNode(source).type;
    return type.starts_with("animCurve") || type == "joint" || type == "transform";
}

// The translate axes (bit 0 to 2) and rotate axes (bit 3 to 5) that a connection into this
// attribute drives; 0 for any other attribute.
int AxesOf(std::string_view attribute) {
    if (attribute == "t") return 7;
    if (attribute == "tx") return 1;
    if (attribute == "ty") return 2;
    if (attribute == "tz") return 4;
    if (attribute == "r") return 7 << 3;
    if (attribute == "rx") return 1 << 3;
    if (attribute == "ry") return 2 << 3;
    if (attribute == "rz") return 4 << 3;
    return 0;
}

// Whether two local matrices agree to float precision (relative to their size): a joint already
// at its bind pose is left exactly as the file has it.
bool SamePlace(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const float tolerance = 1e-5f * std::max(1.0f, std::max(std::fabs(a.m[r][c]), std::fabs(b.m[r][c])));
            if (!(std::fabs(a.m[r][c] - b.m[r][c]) <= tolerance)) return false;
        }
    return true;
}

// The rest rotation that gives the frame the local matrix local: local's upper 3 x 3 is
// scale · rotations · joint orientation, so the rotations are local's rows over the scale, times the
// orientation's transpose (it is a pure rotation). False when a scale is zero.
bool RotationFromLocal(const SceneFrame& f, const D3DXMATRIX& local, D3DXVECTOR3* rotation) {
    const float scale[3] = {f.scale.x, f.scale.y, f.scale.z};
    D3DXMATRIX rows;
    D3DXMatrixIdentity(&rows);
    for (int r = 0; r < 3; ++r) {
        if (scale[r] == 0.0f || !std::isfinite(scale[r])) return false;
        for (int c = 0; c < 3; ++c) rows.m[r][c] = local.m[r][c] / scale[r];
    }
    D3DXMATRIX orientation;
    D3DXMatrixTranspose(&orientation, &f.jointOrientation);
    D3DXMATRIX rotations;
    D3DXMatrixMultiply(&rotations, &rows, &orientation);
    *rotation = EulerAnglesOf(rotations, f.rotateOrder);
    return std::isfinite(rotation->x) && std::isfinite(rotation->y) && std::isfinite(rotation->z);
}

}  // namespace

void PoseDrivenJointsAtBind(const SceneGraph& graph, const GrowableArray<CNode*>& nodes, SceneFrame* root) {
    if (root == nullptr) return;
    std::unordered_map<const SceneFrame*, Driven> driven;
    for (CNode* node : nodes) {
        auto* joint = dynamic_cast<CNodeJoint*>(node);
        if (joint == nullptr || !joint->joint || joint->GetFrame() == nullptr) continue;
        const SceneGraph::NodeId id = graph.IdOf(node);
        if (!graph.Valid(id) || graph.FindAttribute(id, "bps") == nullptr) continue;
        int axes = 0;
        for (const SceneGraph::Connection* c : graph.ConnectionsInto(id)) {
            const int these = AxesOf(c->destination.canonical);
            if (these != 0 && graph.Valid(c->source.node) && !Played(graph, c->source.node)) axes |= these;
        }
        if (axes == 0) continue;
        Driven d;
        for (int a = 0; a < 3; ++a) d.translate[a] = (axes & (1 << a)) != 0;
        // The rotation is taken whole, and only when no axis of it plays keys of its own.
        d.rotate = (axes >> 3) != 0 && joint->ChannelCurve(CNodeJoint::kRX) == nullptr &&
                   joint->ChannelCurve(CNodeJoint::kRY) == nullptr && joint->ChannelCurve(CNodeJoint::kRZ) == nullptr;
        d.bindPose = joint->bindPose;
        driven.emplace(joint->GetFrame(), d);
    }
    if (driven.empty()) return;

    // Each frame's place at rest, parent first; a driven joint's local matrix is the one that puts
    // it at its bind pose under its parent's place.
    std::unordered_map<const SceneFrame*, D3DXMATRIX> world;
    WalkFrames(root, [&](SceneFrame* f, SceneFrame* parent) {
        D3DXMATRIX parentWorld;
        if (parent != nullptr) parentWorld = world[parent];
        else D3DXMatrixIdentity(&parentWorld);
        auto it = driven.find(f);
        D3DXMATRIX inverseParent;
        if (it != driven.end() && !HasPivots(f->pivots) &&
            D3DXMatrixInverse(&inverseParent, nullptr, &parentWorld) != nullptr) {
            const Driven& d = it->second;
            D3DXMATRIX local;
            D3DXMatrixMultiply(&local, &d.bindPose, &inverseParent);
            if (!SamePlace(local, f->TransformationMatrix)) {
                const float placed[3] = {local._41, local._42, local._43};
                float* translation[3] = {&f->translation.x, &f->translation.y, &f->translation.z};
                for (int a = 0; a < 3; ++a)
                    if (d.translate[a] && std::isfinite(placed[a])) *translation[a] = placed[a];
                D3DXVECTOR3 rotation;
                if (d.rotate && RotationFromLocal(*f, local, &rotation)) f->restRotation = rotation;
                ComposeFrameMatrix(&f->TransformationMatrix, *f, f->translation, f->restRotation, f->scale, nullptr);
            }
        }
        D3DXMatrixMultiply(&world[f], &f->TransformationMatrix, &parentWorld);
        return false;
    });
}
