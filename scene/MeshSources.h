// MeshSources: questions to the file's graph about one mesh shape: which skin cluster deforms it
// (the first one met walking its deformer chain up from its input), which mesh shape supplies the
// points and faces it draws (the input geometry at the top of the chain), and whether Maya hides it
// (an intermediate shape, ".v" off on it or an ancestor, or a display layer switched off).
#pragma once
#include <string_view>
#include <vector>

#include "scene/MeshInfo.h"
#include "gfx/D3DXMath.h"
#include "gfx/GrowableArray.h"
#include "scene/SceneGraph.h"

struct MeshSource {
    // The mesh shape whose points and faces the shape draws: the input geometry of its chain, or
    // the shape itself when nothing upstream holds geometry.
    SceneGraph::NodeId input = SceneGraph::kNone;
    // The skin cluster whose output reaches the shape; kNone when no cluster does (a rigid shape).
    SceneGraph::NodeId cluster = SceneGraph::kNone;
    // The tweak deformers of the chain (Maya keeps the point tweaks of a deformed shape in them),
    // from the shape up towards the input, each with the geometry index of the plug it passes on.
    struct Tweak {
        SceneGraph::NodeId node;
        int geometry;
    };
    std::vector<Tweak> tweaks;
};

// holdsGeometry: whether a mesh node of the graph holds points and faces of its own.
template <class HoldsGeometry>
MeshSource TraceMeshSource(const SceneGraph& graph, SceneGraph::NodeId mesh, HoldsGeometry holdsGeometry);

// Adds a tweak deformer's offsets for its geometry index (".vl[k].vt[i]", the last one written for a
// point) to the points they name; offsets of missing points are dropped.
void ApplyTweakDeformer(const SceneGraph& graph, const MeshSource::Tweak& tweak, GrowableArray<D3DXVECTOR3>& points);

// Why Maya does not draw the shape, or kNone.
MeshHiddenBy MeshHiddenReason(const SceneGraph& graph, SceneGraph::NodeId mesh);

namespace meshsources_detail {
// The plug that feeds the geometry input of node, reached through its output plug outAttribute
// (a deformer's "og[k]" is fed by "ip[k].ig"; a groupParts' "og" by "ig"; a poly modifier's
// "out" by "ip"); null when none.
const SceneGraph::Plug* UpstreamOf(const SceneGraph& graph, SceneGraph::NodeId node, std::string_view outAttribute);
bool IsType(const SceneGraph& graph, SceneGraph::NodeId node, std::string_view type);
// k of a deformer's output plug "og[k]"; 0 for any other plug.
int GeometryIndex(std::string_view outAttribute);
}  // namespace meshsources_detail

template <class HoldsGeometry>
MeshSource TraceMeshSource(const SceneGraph& graph, SceneGraph::NodeId mesh, HoldsGeometry holdsGeometry) {
    using namespace meshsources_detail;
    MeshSource source;
    source.input = mesh;
    if (!graph.Valid(mesh)) return source;
    const SceneGraph::Plug* plug = graph.SourceOf(mesh, "i");
    // A chain is a handful of nodes; the bound stops a loop of connections.
    for (int step = 0; plug != nullptr && step < 256; ++step) {
        const SceneGraph::NodeId node = plug->node;
        if (!graph.Valid(node) || node == mesh) break;
        if (IsType(graph, node, "mesh")) {
            if (holdsGeometry(node)) {
                source.input = node;
                break;
            }
            plug = graph.SourceOf(node, "i");  // a shape that only passes on what it is given
            continue;
        }
        if (source.cluster == SceneGraph::kNone && IsType(graph, node, "skinCluster")) source.cluster = node;
        if (IsType(graph, node, "tweak")) source.tweaks.push_back({node, GeometryIndex(plug->canonical)});
        plug = UpstreamOf(graph, node, plug->canonical);
    }
    return source;
}
