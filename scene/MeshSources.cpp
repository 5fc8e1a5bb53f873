// MeshSources: the deformer chain above a mesh shape, and the reasons Maya hides a shape.
#include "scene/MeshSources.h"

#include <charconv>
#include <string>
#include <unordered_map>

#include "nodes/UnitScale.h"

namespace meshsources_detail {

bool IsType(const SceneGraph& graph, SceneGraph::NodeId node, std::string_view type) {
    return graph.Valid(node) && graph.GetNode(node).type == type;
}

const SceneGraph::Plug* UpstreamOf(const SceneGraph& graph, SceneGraph::NodeId node, std::string_view outAttribute) {
    // A deformer's output "og[k]" (or "outputGeometry[k]") comes from its input "ip[k].ig".
    if (outAttribute.starts_with("og[")) {
        const size_t close = outAttribute.find(']');
        if (close != std::string_view::npos) {
            std::string input = "ip";
            input += outAttribute.substr(2, close - 1);
            input += ".ig";
            if (const SceneGraph::Plug* plug = graph.SourceOf(node, input)) return plug;
        }
    }
    // groupParts and other geometry filters: "og" from "ig"; poly modifiers: "out" from "ip".
    for (std::string_view input : {"ig", "ip", "ip[0].ig", "i"}) {
        if (const SceneGraph::Plug* plug = graph.SourceOf(node, input)) return plug;
    }
    return nullptr;
}

int GeometryIndex(std::string_view outAttribute) {
    if (!outAttribute.starts_with("og[")) return 0;
    int k = 0;
    const auto [end, error] = std::from_chars(outAttribute.data() + 3, outAttribute.data() + outAttribute.size(), k);
    return error == std::errc() && end < outAttribute.data() + outAttribute.size() && *end == ']' && k >= 0 ? k : 0;
}

}  // namespace meshsources_detail

namespace {

// "[a:b]" or "[a]" at the start of text: the range and what follows it.
bool BracketRange(std::string_view text, long long* first, long long* last, std::string_view* rest) {
    if (!text.starts_with("[")) return false;
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    const std::string_view inside = text.substr(1, close - 1);
    const size_t colon = inside.find(':');
    const std::string_view a = inside.substr(0, colon);
    const std::string_view b = colon == std::string_view::npos ? a : inside.substr(colon + 1);
    if (std::from_chars(a.data(), a.data() + a.size(), *first).ec != std::errc{} || *first < 0) return false;
    if (std::from_chars(b.data(), b.data() + b.size(), *last).ec != std::errc{} || *last < *first) return false;
    *rest = text.substr(close + 1);
    return true;
}

}  // namespace

void ApplyTweakDeformer(const SceneGraph& graph, const MeshSource::Tweak& tweak, GrowableArray<D3DXVECTOR3>& points) {
    if (!graph.Valid(tweak.node)) return;
    const long long count = points.GetSize();
    // A point written again takes the later offset: offsets are the tweak's values, not steps. They
    // are written in the linear unit where the tweak node is declared.
    const double perUnit = graph.GetNode(tweak.node).centimetresPerUnit;
    std::unordered_map<long long, D3DXVECTOR3> offsets;
    for (const SceneGraph::Attribute* a : graph.AttributesWithPrefix(tweak.node, "vl")) {
        long long k0, k1, first, last;
        std::string_view rest;
        if (!BracketRange(a->canonical.substr(2), &k0, &k1, &rest) || k0 != k1 || k0 != tweak.geometry) continue;
        if (!rest.starts_with(".vt") || !BracketRange(rest.substr(3), &first, &last, &rest) || !rest.empty()) continue;
        std::string_view values = graph.ValuesOf(*a).text, token;
        for (long long i = first; i <= last; ++i) {
            float v[3];
            bool read = true;
            for (float& f : v) {
                if (!SceneGraph::NextToken(&values, &token) ||
                    std::from_chars(token.data(), token.data() + token.size(), f).ec != std::errc{}) {
                    read = false;
                    break;
                }
            }
            if (!read) break;
            if (i < count) offsets[i] = D3DXVECTOR3(InUnit(v[0], perUnit), InUnit(v[1], perUnit), InUnit(v[2], perUnit));
        }
    }
    for (const auto& [i, offset] : offsets) {
        D3DXVECTOR3& p = points[static_cast<int>(i)];
        p = D3DXVECTOR3(p.x + offset.x, p.y + offset.y, p.z + offset.z);
    }
}

std::string_view MeshHiddenByText(MeshHiddenBy hidden) {
    switch (hidden) {
    case MeshHiddenBy::kIntermediate: return "intermediate";
    case MeshHiddenBy::kVisibility: return "visibility";
    case MeshHiddenBy::kLayer: return "layer";
    case MeshHiddenBy::kNone: break;
    }
    return {};
}

namespace {

bool IsOff(const SceneGraph& graph, SceneGraph::NodeId node, std::string_view attribute) {
    const SceneGraph::Attribute* value = graph.FindAttribute(node, attribute);
    return value != nullptr && graph.ReadBool(*value) == false;
}

// A display layer whose visibility is off holds node ("layer.di" -> "node.do").
bool InHiddenLayer(const SceneGraph& graph, SceneGraph::NodeId node) {
    const SceneGraph::Plug* layer = graph.SourceOf(node, "do");
    return layer != nullptr && meshsources_detail::IsType(graph, layer->node, "displayLayer") &&
           IsOff(graph, layer->node, "v");
}

}  // namespace

MeshHiddenBy MeshHiddenReason(const SceneGraph& graph, SceneGraph::NodeId mesh) {
    if (!graph.Valid(mesh)) return MeshHiddenBy::kNone;
    const SceneGraph::Attribute* io = graph.FindAttribute(mesh, "io");
    if (io != nullptr && graph.ReadBool(*io) == true) return MeshHiddenBy::kIntermediate;
    // The shape and every ancestor: a hidden one hides all below it; so does a hidden layer.
    bool layer = false;
    int depth = 0;
    for (SceneGraph::NodeId node = mesh; graph.Valid(node) && depth < 4096; node = graph.GetNode(node).parent, ++depth) {
        if (IsOff(graph, node, "v")) return MeshHiddenBy::kVisibility;
        if (!layer && InHiddenLayer(graph, node)) layer = true;
    }
    return layer ? MeshHiddenBy::kLayer : MeshHiddenBy::kNone;
}
