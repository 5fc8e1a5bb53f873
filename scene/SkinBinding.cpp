// SkinBinding: the bone list without repeats, and each cluster's slots with their bind matrices.
#include "scene/SkinBinding.h"

#include <charconv>

#include "nodes/CNode.h"
#include "nodes/CNodeSkinCluster.h"
#include "skeleton/FrameNameIndex.h"
#include "skeleton/SceneFrame.h"

SceneFrame* SkinBinding::InfluenceFrame(CNodeSkinCluster& cluster, int influence, const FrameNameIndex& index) {
    if (SceneFrame* frame = cluster.GetInfluenceFrame(influence)) return frame;
    const std::string* name = cluster.GetInfluenceName(influence);
    return name != nullptr ? index.Find(*name) : nullptr;
}

HRESULT SkinBinding::CollectBones(GrowableArray<CNode*>& nodes, const FrameNameIndex& index,
                                  GrowableArray<SceneFrame*>& boneFrames, int maxBones) {
    boneOf_.clear();
    for (CNode* node : nodes) {
        auto* cluster = dynamic_cast<CNodeSkinCluster*>(node);
        if (cluster == nullptr) continue;
        for (int influence : cluster->ConnectedInfluences()) {
            if (boneFrames.GetSize() >= maxBones) return S_OK;
            SceneFrame* frame = InfluenceFrame(*cluster, influence, index);
            if (frame == nullptr || boneOf_.contains(frame)) continue;
            if (FAILED(boneFrames.Add(frame))) return E_OUTOFMEMORY;
            boneOf_.emplace(frame, boneFrames.GetSize() - 1);
        }
    }
    return S_OK;
}

MeshSkin SkinBinding::SkinOf(const SceneGraph& graph, SceneGraph::NodeId clusterId, CNodeSkinCluster& cluster,
                             const FrameNameIndex& index) const {
    MeshSkin skin;
    D3DXMATRIX geom;
    D3DXMatrixIdentity(&geom);
    std::unordered_map<int, D3DXMATRIX> preMatrices;
    if (graph.Valid(clusterId)) {
        if (const SceneGraph::Attribute* gm = graph.FindAttribute(clusterId, "gm")) {
            D3DXMATRIX m;
            if (graph.ReadMatrix(*gm, &m)) geom = m;
        }
        for (const SceneGraph::Attribute* pm : graph.AttributesWithPrefix(clusterId, "pm")) {
            const std::string_view path = pm->canonical;
            const size_t close = path.find(']');
            if (!path.starts_with("pm[") || close == std::string_view::npos || close + 1 != path.size()) continue;
            long long number = -1;
            const std::string_view digits = path.substr(3, close - 3);
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            if (error != std::errc() || end != digits.data() + digits.size()) continue;
            D3DXMATRIX m;
            if (number >= 0 && number < CNodeSkinCluster::kMaxInfluences && graph.ReadMatrix(*pm, &m))
                preMatrices[static_cast<int>(number)] = m;  // a later assignment replaces
        }
    }
    if (D3DXMatrixInverse(&skin.unbind, nullptr, &geom) == nullptr) D3DXMatrixIdentity(&skin.unbind);

    if (!cluster.HasSlots()) cluster.NumberSlots();
    const std::vector<int>& slots = cluster.Slots();
    skin.bones.reserve(slots.size());
    skin.bind.reserve(slots.size());
    for (int influence : slots) {
        SceneFrame* frame = influence >= 0 ? InfluenceFrame(cluster, influence, index) : nullptr;
        auto bone = frame != nullptr ? boneOf_.find(frame) : boneOf_.end();
        skin.bones.push_back(bone != boneOf_.end() ? bone->second : -1);
        D3DXMATRIX pre;
        auto written = preMatrices.find(influence);
        if (written != preMatrices.end()) pre = written->second;
        else if (frame != nullptr) pre = frame->inverseBind;
        else D3DXMatrixIdentity(&pre);
        D3DXMATRIX bind;
        D3DXMatrixMultiply(&bind, &geom, &pre);
        skin.bind.push_back(bind);
    }
    skin.palette.resize(slots.size());
    return skin;
}
