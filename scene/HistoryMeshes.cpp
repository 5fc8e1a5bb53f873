// HistoryMeshes: walks each empty mesh's input upstream, through at most a few dozen nodes that
// pass points through unchanged, to a primitive creator, builds its mesh and hands it to the mesh
// node; point tweaks of "polyTweak" nodes on the way are added to the points they name.
#include "scene/HistoryMeshes.h"

#include <charconv>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "nodes/CNodeMesh.h"
#include "nodes/UnitScale.h"
#include "nodes/PolyPrimitive.h"
#include "scene/SceneGraph.h"

namespace {

constexpr int kMostSteps = 64;

// Whether a node of this type passes a mesh through with its points in their places and order.
bool PassesPointsThrough(std::string_view type) {
    return type == "groupParts" || type == "createColorSet" || type == "polyColorPerVertex" ||
           type == "polySoftEdge" || type == "polyTweak" || type == "polyTweakUV" ||
           type == "polyNormalPerVertex" || type == "deleteColorSet" || type == "polyBlindData";
}

// The plug that feeds such a node its mesh: "ip" (input polymesh) or "ig" (input geometry).
const SceneGraph::Plug* MeshInputOf(const SceneGraph& graph, SceneGraph::NodeId node) {
    const SceneGraph::Plug* plug = graph.SourceOf(node, "ip");
    return plug != nullptr ? plug : graph.SourceOf(node, "ig");
}

// The first and last index of a path's bracket ("tk[3]", "tk[0:7]"); false without one.
bool IndexRange(std::string_view path, long long* first, long long* last) {
    const size_t open = path.find('[');
    const size_t close = path.find(']', open == std::string_view::npos ? 0 : open);
    if (open == std::string_view::npos || close == std::string_view::npos) return false;
    std::string_view inside = path.substr(open + 1, close - open - 1);
    const size_t colon = inside.find(':');
    std::string_view a = inside.substr(0, colon);
    std::string_view b = colon == std::string_view::npos ? a : inside.substr(colon + 1);
    if (std::from_chars(a.data(), a.data() + a.size(), *first).ec != std::errc{}) return false;
    if (std::from_chars(b.data(), b.data() + b.size(), *last).ec != std::errc{}) return false;
    return *first >= 0 && *last >= *first;
}

// Adds a polyTweak's ".tk" offsets (in the linear unit where the node is declared) to the points
// they name, in centimetres; offsets of missing points are dropped.
void ApplyTweakNode(const SceneGraph& graph, SceneGraph::NodeId node, PolygonMesh& mesh) {
    const double perUnit = graph.GetNode(node).centimetresPerUnit;
    for (const SceneGraph::Attribute* a : graph.AttributesWithPrefix(node, "tk")) {
        long long first, last;
        if (!IndexRange(a->canonical, &first, &last)) continue;
        std::string_view rest = graph.ValuesOf(*a).text, token;
        for (long long i = first; i <= last; ++i) {
            float v[3];
            bool read = true;
            for (float& f : v) {
                const char* end = nullptr;
                if (!SceneGraph::NextToken(&rest, &token)) {
                    read = false;
                    break;
                }
                end = token.data() + token.size();
                if (std::from_chars(token.data(), end, f).ec != std::errc{}) read = false;
            }
            if (!read) break;
            if (i < static_cast<long long>(mesh.positions.size())) {
                D3DXVECTOR3& p = mesh.positions[static_cast<size_t>(i)];
                p.x += InUnit(v[0], perUnit);
                p.y += InUnit(v[1], perUnit);
                p.z += InUnit(v[2], perUnit);
            }
        }
    }
}

// The size of the file's unit of a creator attribute in the unit the creator's mesh is built in:
// the sizes (Maya's distance attributes) in centimetres, the twist (an angle) in degrees; 1 for
// counts and the axis.
double CreatorValuePerUnit(std::string_view attribute, const SceneUnits& units) {
    static constexpr std::string_view kDistances[] = {"w", "width", "h", "height", "d", "depth",
                                                      "r", "radius", "sr", "sectionRadius"};
    for (std::string_view name : kDistances) {
        if (attribute == name) return units.centimetresPerUnit;
    }
    return attribute == "tw" || attribute == "twist" ? units.degreesPerUnit : 1.0;
}

// The creator's mesh that reaches input plug "i" of mesh, or an empty mesh; also empty when the
// creator's faces do not fit in *facesLeft, which pays for those built.
PolygonMesh HistoryMeshOf(const SceneGraph& graph, SceneGraph::NodeId mesh, const SceneUnits& units,
                          double* facesLeft) {
    std::vector<SceneGraph::NodeId> tweaks;
    const SceneGraph::Plug* plug = graph.SourceOf(mesh, "i");
    for (int step = 0; plug != nullptr && graph.Valid(plug->node) && step < kMostSteps; ++step) {
        const SceneGraph::NodeId node = plug->node;
        const std::string_view type = graph.GetNode(node).type;
        PrimitiveKind kind;
        if (PrimitiveKindOf(type, &kind)) {
            PrimitiveShape shape = DefaultPrimitiveShape(kind);
            for (const SceneGraph::Attribute* a : graph.AttributesOf(node)) {
                float values[3];
                const int count = a->canonical == "ax" || a->canonical == "axis" ? 3 : 1;
                if (!graph.ReadFloats(*a, std::span<float>(values, static_cast<size_t>(count)))) continue;
                double wide[3] = {values[0], count > 1 ? values[1] : 0.0, count > 2 ? values[2] : 0.0};
                wide[0] *= CreatorValuePerUnit(a->canonical, units);
                SetPrimitiveAttribute(shape, a->canonical, wide, count);
            }
            const double faces = PrimitiveFaceCount(shape);
            if (faces > *facesLeft) {
                const std::string_view shapeName = graph.GetNode(mesh).name, creator = graph.GetNode(node).name;
                std::fprintf(stderr,
                             "quorlin: mesh \"%.*s\" dropped: the %.0f faces of its creator \"%.*s\" do not fit in "
                             "what is left of the faces that creators may build in one scene\n",
                             static_cast<int>(shapeName.size()), shapeName.data(), faces,
                             static_cast<int>(creator.size()), creator.data());
                return {};
            }
            *facesLeft -= faces;
            PolygonMesh built = BuildPrimitive(shape);
            // Tweaks apply in the order the points flow: the one nearest the creator first.
            for (auto it = tweaks.rbegin(); it != tweaks.rend(); ++it) ApplyTweakNode(graph, *it, built);
            return built;
        }
        if (!PassesPointsThrough(type)) return {};
        if (type == "polyTweak") tweaks.push_back(node);
        plug = MeshInputOf(graph, node);
    }
    return {};
}

}  // namespace

void BuildHistoryMeshes(const SceneGraph& graph, const SceneUnits& units, double faceBudget) {
    double facesLeft = faceBudget;
    for (SceneGraph::NodeId id = 0; id < graph.NodeCount(); ++id) {
        const SceneGraph::Node& node = graph.GetNode(id);
        if (node.type != "mesh") continue;
        CNodeMesh* mesh = dynamic_cast<CNodeMesh*>(node.built);
        // A mesh that stores polygons of its own shows them, whatever its history.
        if (mesh == nullptr || mesh->positions.GetSize() != 0 || mesh->faces.GetSize() != 0) continue;
        PolygonMesh built = HistoryMeshOf(graph, id, units, &facesLeft);
        if (built.positions.empty()) continue;
        // The creator's points are centimetres already (its sizes were converted); the mesh's own
        // tweaks were converted as they arrived.
        mesh->SetValueUnits(1.0, 1.0);
        FeedPolygonMesh(built, *mesh);
    }
}
