// SceneGraph: records kept in file order while the reader runs; the per-node lists (children,
// assignments, connections in and out) are built once, on the first question after the last record.
#include "scene/SceneGraph.h"

#include <algorithm>

#include "scene/AttributeNames.h"
#include "scene/AttributePath.h"
#include "scene/NumberText.h"
#include "scene/TokenText.h"
#include "system/TextConversion.h"

namespace {

bool IsWhite(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t'; }

// Whether the text at p (the start of a line's first token) begins a statement of its own: the
// values of a statement that lost its ";" end there.
bool StartsStatement(const char* p, const char* end) {
    const std::string_view rest(p, static_cast<size_t>(end - p));
    for (std::string_view word : {"createNode", "setAttr", "connectAttr", "select", "//"}) {
        if (rest.starts_with(word)) return true;
    }
    return false;
}

// "node.attribute" between the operand's quotes: false without a quote or without a point.
bool SplitOperand(std::string_view operand, std::string_view* node, std::string_view* attribute) {
    if (!TextBetween(operand, '"', '.', node)) return false;
    TextBetween(operand, '.', '"', attribute);
    return true;
}

}  // namespace

void SceneGraph::SetText(const char* begin, const char* end) {
    textBegin_ = begin;
    textEnd_ = end;
}

SceneGraph::NodeId SceneGraph::AddNode(std::string_view type, const std::string_view* name,
                                       const std::string_view* parentName) {
    Node node;
    node.type = type;
    if (name != nullptr) {
        node.name = *name;
        node.hasName = true;
    }
    if (parentName != nullptr) {
        node.parentName = *parentName;
        node.hasParent = true;
        node.parent = Find(*parentName);
    }
    const NodeId id = NodeCount();
    nodes_.push_back(node);
    if (node.hasName) {
        byName_.Add(id, node.name, parentName != nullptr ? byName_.DeclaredParent(*parentName) : DagNameIndex::kTop);
    }
    indexed_ = false;
    return id;
}

void SceneGraph::SetLinearUnit(NodeId node, double centimetresPerUnit) {
    if (Valid(node)) nodes_[static_cast<size_t>(node)].centimetresPerUnit = centimetresPerUnit;
}

void SceneGraph::SetBuilt(NodeId node, CNode* built) {
    if (!Valid(node)) return;
    nodes_[static_cast<size_t>(node)].built = built;
    indexed_ = false;
}

std::string_view SceneGraph::Canonical(std::string_view path) {
    std::string canonical = CanonicalAttributePath(path);
    // Most paths are written short already: the canonical form then views the file's own text.
    std::string_view inner = path;
    if (!inner.empty() && inner.front() == '"') inner.remove_prefix(1);
    if (!inner.empty() && inner.back() == '"') inner.remove_suffix(1);
    if (!inner.empty() && inner.front() == '.') inner.remove_prefix(1);
    if (inner == canonical) return inner;
    canonicalTexts_.push_back(std::move(canonical));
    return canonicalTexts_.back();
}

namespace {

// The path of a path token: without a ";" that ends it and without its quotes.
std::string_view PathOfToken(std::string_view pathToken) {
    std::string_view path = pathToken;
    if (path.ends_with(';')) path.remove_suffix(1);
    if (!path.empty() && path.front() == '"') path.remove_prefix(1);
    if (!path.empty() && path.back() == '"') path.remove_suffix(1);
    return path;
}

}  // namespace

bool SceneGraph::CanonicalInPlace(std::string_view pathToken, std::string_view* canonical) {
    std::string_view inner = PathOfToken(pathToken);
    // As Canonical does for the path.
    if (!inner.empty() && inner.front() == '"') inner.remove_prefix(1);
    if (!inner.empty() && inner.back() == '"') inner.remove_suffix(1);
    if (!inner.empty() && inner.front() == '.') inner.remove_prefix(1);
    std::string scratch;
    if (ShortAttributePath(inner, &scratch) != inner) return false;
    *canonical = inner;
    return true;
}

void SceneGraph::AddAttribute(NodeId node, std::string_view pathToken, const char* values) {
    if (!Valid(node)) return;
    const std::string_view path = PathOfToken(pathToken);
    AddAttribute(node, pathToken, values, Canonical(path));
}

void SceneGraph::AddAttribute(NodeId node, std::string_view pathToken, const char* values, std::string_view canonical) {
    if (!Valid(node)) return;
    // A statement whose path carries its ";" has no values.
    const char* start = pathToken.ends_with(';') ? pathToken.data() + pathToken.size() - 1 : values;
    attributes_.push_back(Attribute{node, PathOfToken(pathToken), canonical, start});
    indexed_ = false;
}

bool SceneGraph::AddConnection(std::string_view sourceOperand, std::string_view destinationOperand) {
    Connection c;
    if (!SplitOperand(sourceOperand, &c.source.nodeName, &c.source.attribute)) return false;
    if (!SplitOperand(destinationOperand, &c.destination.nodeName, &c.destination.attribute)) return false;
    c.source.node = Find(c.source.nodeName);
    c.destination.node = Find(c.destination.nodeName);
    c.source.canonical = Canonical(c.source.attribute);
    c.destination.canonical = Canonical(c.destination.attribute);
    connections_.push_back(c);
    indexed_ = false;
    return true;
}

SceneGraph::NodeId SceneGraph::FindExact(std::string_view nameOrPath) const {
    return nameOrPath.empty() ? kNone : byName_.Find(nameOrPath);
}

SceneGraph::NodeId SceneGraph::Find(std::string_view nameOrPath) const {
    NodeId id = FindExact(nameOrPath);
    if (id != kNone || nameOrPath.empty()) return id;
    // ":time1" and "time1" name one node of the root namespace.
    if (nameOrPath.front() == ':') return FindExact(nameOrPath.substr(1));
    if (nameOrPath.find('|') != std::string_view::npos) return kNone;
    std::string rooted;
    rooted.reserve(nameOrPath.size() + 1);
    rooted += ':';
    rooted += nameOrPath;
    return FindExact(rooted);
}


std::span<const int> SceneGraph::Buckets::Of(NodeId node) const {
    if (node < 0 || static_cast<size_t>(node) + 1 >= start.size()) return {};
    return std::span<const int>(items.data() + start[static_cast<size_t>(node)],
                                static_cast<size_t>(start[static_cast<size_t>(node) + 1] - start[static_cast<size_t>(node)]));
}

template <class NodeOf>
void SceneGraph::Fill(Buckets& b, int nodeCount, int itemCount, NodeOf nodeOf) {
    b.start.assign(static_cast<size_t>(nodeCount) + 1, 0);
    for (int i = 0; i < itemCount; ++i) {
        const NodeId n = nodeOf(i);
        if (n >= 0 && n < nodeCount) ++b.start[static_cast<size_t>(n) + 1];
    }
    for (size_t k = 1; k < b.start.size(); ++k) b.start[k] += b.start[k - 1];
    b.items.assign(static_cast<size_t>(b.start.back()), 0);
    std::vector<int> next(b.start.begin(), b.start.end() - 1);
    for (int i = 0; i < itemCount; ++i) {
        const NodeId n = nodeOf(i);
        if (n >= 0 && n < nodeCount) b.items[static_cast<size_t>(next[static_cast<size_t>(n)]++)] = i;
    }
}

void SceneGraph::EnsureIndexed() const {
    if (indexed_) return;
    const int n = NodeCount();
    Fill(children_, n, n, [&](int i) { return nodes_[static_cast<size_t>(i)].parent; });
    Fill(attributesByNode_, n, AttributeCount(), [&](int i) { return attributes_[static_cast<size_t>(i)].node; });
    Fill(into_, n, ConnectionCount(), [&](int i) { return connections_[static_cast<size_t>(i)].destination.node; });
    Fill(outOf_, n, ConnectionCount(), [&](int i) { return connections_[static_cast<size_t>(i)].source.node; });
    byBuilt_.clear();
    for (NodeId i = 0; i < n; ++i) {
        if (nodes_[static_cast<size_t>(i)].built != nullptr) byBuilt_.emplace(nodes_[static_cast<size_t>(i)].built, i);
    }
    indexed_ = true;
}

SceneGraph::NodeId SceneGraph::IdOf(const CNode* built) const {
    if (built == nullptr) return kNone;
    EnsureIndexed();
    auto it = byBuilt_.find(built);
    return it == byBuilt_.end() ? kNone : it->second;
}

int SceneGraph::LineOf(NodeId node) const {
    if (!Valid(node) || textBegin_ == nullptr) return 0;
    const Node& n = nodes_[static_cast<size_t>(node)];
    const char* at = n.type.data() != nullptr && !n.type.empty() ? n.type.data() : n.name.data();
    if (at == nullptr || at < textBegin_ || at > textEnd_) return 0;
    return 1 + static_cast<int>(std::count(textBegin_, at, '\n'));
}

std::span<const SceneGraph::NodeId> SceneGraph::Children(NodeId node) const {
    EnsureIndexed();
    return children_.Of(node);
}

std::vector<const SceneGraph::Attribute*> SceneGraph::AttributesOf(NodeId node) const {
    EnsureIndexed();
    std::vector<const Attribute*> out;
    for (int i : attributesByNode_.Of(node)) out.push_back(&attributes_[static_cast<size_t>(i)]);
    return out;
}

const SceneGraph::Attribute* SceneGraph::FindAttribute(NodeId node, std::string_view path) const {
    EnsureIndexed();
    const std::string wanted = CanonicalAttributePath(path);
    std::span<const int> list = attributesByNode_.Of(node);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (attributes_[static_cast<size_t>(*it)].canonical == wanted) return &attributes_[static_cast<size_t>(*it)];
    }
    return nullptr;
}

std::vector<const SceneGraph::Attribute*> SceneGraph::AttributesWithPrefix(NodeId node, std::string_view prefix) const {
    EnsureIndexed();
    const std::string wanted = CanonicalAttributePath(prefix);
    std::vector<const Attribute*> out;
    for (int i : attributesByNode_.Of(node)) {
        if (AttributePathBegins(attributes_[static_cast<size_t>(i)].canonical, wanted)) out.push_back(&attributes_[static_cast<size_t>(i)]);
    }
    return out;
}

SceneGraph::Values SceneGraph::ValuesOf(const Attribute& attribute) const {
    const char* p = attribute.values;
    const char* end = textEnd_;
    if (p == nullptr || end == nullptr || p >= end) return {};
    // The values run to the first ";" outside a quoted string. Strings do not span lines, and a
    // line that begins a statement ends the values of one that lost its ";".
    const char* q = p;
    bool quoted = false;
    bool lineStart = false;
    for (; q < end; ++q) {
        const char c = *q;
        if (c == 0) break;
        if (quoted) {
            if (c == '\\' && q + 1 < end && q[1] != '\n') ++q;
            else if (c == '"') quoted = false;
            else if (c == '\n') quoted = false, lineStart = true;
            continue;
        }
        if (c == ';') break;
        if (c == '\n') {
            lineStart = true;
            continue;
        }
        if (IsWhite(c)) continue;
        if (lineStart && StartsStatement(q, end)) break;
        lineStart = false;
        if (c == '"') quoted = true;
    }
    Values v;
    v.text = std::string_view(p, static_cast<size_t>(q - p));
    std::string_view rest = v.text, token;
    std::string_view after = rest;
    if (NextToken(&after, &token) && token == "-type") {
        if (NextToken(&after, &token)) {
            if (token.size() >= 2 && token.front() == '"' && token.back() == '"') token = token.substr(1, token.size() - 2);
            v.type = token;
        }
        v.text = after;
    }
    while (!v.text.empty() && IsWhite(v.text.front())) v.text.remove_prefix(1);
    while (!v.text.empty() && IsWhite(v.text.back())) v.text.remove_suffix(1);
    return v;
}

bool SceneGraph::NextToken(std::string_view* rest, std::string_view* token) {
    size_t i = 0;
    while (i < rest->size() && IsWhite((*rest)[i])) ++i;
    if (i == rest->size()) {
        *rest = {};
        return false;
    }
    size_t j = i;
    if ((*rest)[j] == '"') {
        for (++j; j < rest->size() && (*rest)[j] != '"' && (*rest)[j] != '\n'; ++j) {
            if ((*rest)[j] == '\\' && j + 1 < rest->size()) ++j;
        }
        if (j < rest->size() && (*rest)[j] == '"') ++j;
    } else {
        while (j < rest->size() && !IsWhite((*rest)[j])) ++j;
    }
    *token = rest->substr(i, j - i);
    rest->remove_prefix(j);
    return true;
}

bool SceneGraph::ReadFloats(const Attribute& attribute, std::span<float> out) const {
    std::string_view rest = ValuesOf(attribute).text, token;
    for (float& f : out) {
        if (!NextToken(&rest, &token)) return false;
        if (ParseFloat(token.data(), token.data() + token.size(), &f).status != NumberStatus::kOk) return false;
    }
    return true;
}

bool SceneGraph::ReadMatrix(const Attribute& attribute, D3DXMATRIX* m) const {
    float f[16];
    if (!ReadFloats(attribute, f)) return false;
    for (int i = 0; i < 16; ++i) m->m[i / 4][i % 4] = f[i];
    return true;
}

std::optional<bool> SceneGraph::ReadBool(const Attribute& attribute) const {
    std::string_view rest = ValuesOf(attribute).text, token;
    if (!NextToken(&rest, &token)) return std::nullopt;
    if (token == "yes" || token == "on" || token == "true") return true;
    if (token == "no" || token == "off" || token == "false") return false;
    float f;
    if (ParseFloat(token.data(), token.data() + token.size(), &f).status == NumberStatus::kOk) return f != 0.0f;
    return std::nullopt;
}

std::optional<std::string_view> SceneGraph::ReadString(const Attribute& attribute) const {
    std::string_view rest = ValuesOf(attribute).text, token;
    while (NextToken(&rest, &token)) {
        if (token.size() >= 2 && token.front() == '"' && token.back() == '"') return token.substr(1, token.size() - 2);
        if (token.size() == 1 && token.front() == '"') return std::string_view();
    }
    return std::nullopt;
}

std::vector<const SceneGraph::Connection*> SceneGraph::ConnectionsInto(NodeId node, std::string_view prefix) const {
    EnsureIndexed();
    const std::string wanted = CanonicalAttributePath(prefix);
    std::vector<const Connection*> out;
    for (int i : into_.Of(node)) {
        const Connection& c = connections_[static_cast<size_t>(i)];
        if (AttributePathBegins(c.destination.canonical, wanted)) out.push_back(&c);
    }
    return out;
}

std::vector<const SceneGraph::Connection*> SceneGraph::ConnectionsOutOf(NodeId node, std::string_view prefix) const {
    EnsureIndexed();
    const std::string wanted = CanonicalAttributePath(prefix);
    std::vector<const Connection*> out;
    for (int i : outOf_.Of(node)) {
        const Connection& c = connections_[static_cast<size_t>(i)];
        if (AttributePathBegins(c.source.canonical, wanted)) out.push_back(&c);
    }
    return out;
}

const SceneGraph::Plug* SceneGraph::SourceOf(NodeId node, std::string_view attribute) const {
    EnsureIndexed();
    const std::string wanted = CanonicalAttributePath(attribute);
    std::span<const int> list = into_.Of(node);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const Connection& c = connections_[static_cast<size_t>(*it)];
        if (c.destination.canonical == wanted) return &c.source;
    }
    return nullptr;
}
