// SceneGraph: the scene file's graph for the length of one load. The statement reader records every
// createNode (type, name, DAG parent), every setAttr (attribute path and where its values are
// written) and every connectAttr (plug to plug), whether or not a node class is built for the
// node; the node classes still receive what they always did. The finishing passes and the features
// built on them ask the graph what the node classes do not keep: which mesh a skin cluster deforms,
// which file feeds a shader's base colour, a node's ".io" or ".v".
//
// Texts are views into the scene text, which the loader keeps alive while the graph lives; the
// graph itself is a few small records per statement. Node ids are positions in file order.
//
// Reading:
//   SceneGraph::NodeId skin = graph.Find("skinCluster1");
//   for (const SceneGraph::Connection* c : graph.ConnectionsOutOf(skin, "og[0]"))
//       ... c->destination.node is what the skin's first output feeds (a mesh's "i", say) ...
//   if (const SceneGraph::Attribute* a = graph.FindAttribute(skin, "pm[3]")) {
//       D3DXMATRIX m;
//       if (SceneGraph::ReadMatrix(*a, &m)) ...
//   }
//   bool hidden = graph.FindAttribute(mesh, "v") && !SceneGraph::ReadBool(*graph.FindAttribute(mesh, "v")).value_or(true);
//
// Attribute paths given to lookups are canonicalised like the file's (see AttributePath.h), so
// "instObjGroups[0]" and "iog[0]" ask the same.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gfx/D3DXMath.h"
#include "skeleton/DagNameIndex.h"

class CNode;

class SceneGraph {
public:
    using NodeId = int;
    static constexpr NodeId kNone = -1;

    struct Node {
        std::string_view type;        // the createNode type as written; empty for a node that the
                                      // file only selects ("select -ne :time1")
        std::string_view name;        // the "-n" value without quotes; empty when hasName is false
        std::string_view parentName;  // the "-p" value as written (a name or a DAG path)
        bool hasName = false;
        bool hasParent = false;
        NodeId parent = kNone;        // the node the parent name named when this one was declared
        CNode* built = nullptr;       // the node class made for it, while the load's nodes live
        // Centimetres in the linear unit in force where it was declared (currentUnit -l): the unit
        // of the distances among its values.
        double centimetresPerUnit = 1.0;
    };

    struct Attribute {
        NodeId node = kNone;
        std::string_view path;       // as written, without quotes: ".pm[3]", ".instObjGroups[0]"
        std::string_view canonical;  // the short form: "pm[3]", "iog[0]"
        const char* values = nullptr;  // the text right after the path; see Values()
    };

    struct Plug {
        NodeId node = kNone;         // kNone when no node bore the name when the connection was read
        std::string_view nodeName;   // as written (a name or a DAG path)
        std::string_view attribute;  // as written: "og[0]", "instObjGroups[0].objectGroups[1]"
        std::string_view canonical;  // the short form
    };

    struct Connection {
        Plug source;
        Plug destination;
    };

    // The values of one assignment: the "-type" word (without quotes, empty when there is none) and
    // the text from after it to the statement's ";" (not included).
    struct Values {
        std::string_view type;
        std::string_view text;
    };

    SceneGraph() = default;
    SceneGraph(const SceneGraph&) = delete;
    SceneGraph& operator=(const SceneGraph&) = delete;

    // --- Recording (the statement reader) ---------------------------------------------------------

    // The text that every view points into: [begin, end).
    void SetText(const char* begin, const char* end);
    NodeId AddNode(std::string_view type, const std::string_view* name, const std::string_view* parentName);
    void SetBuilt(NodeId node, CNode* built);
    void SetLinearUnit(NodeId node, double centimetresPerUnit);
    // pathToken: the path as the statement writes it, quotes included; values: right after it.
    void AddAttribute(NodeId node, std::string_view pathToken, const char* values);
    // The same, with the canonical form that CanonicalInPlace gave for pathToken.
    void AddAttribute(NodeId node, std::string_view pathToken, const char* values, std::string_view canonical);
    // The canonical form of pathToken when it views the token's own text (most paths are written
    // short), as AddAttribute would take it; false when the form has to be made. Needs no graph, so
    // that statements read ahead on other threads can find it.
    static bool CanonicalInPlace(std::string_view pathToken, std::string_view* canonical);
    // The two operands as written ("\"a.b\"", "\"c.d\";"); false (nothing kept) for an operand that
    // is not a quoted "node.attribute".
    bool AddConnection(std::string_view sourceOperand, std::string_view destinationOperand);

    // --- Nodes -----------------------------------------------------------------------------------

    int NodeCount() const { return static_cast<int>(nodes_.size()); }
    const Node& GetNode(NodeId node) const { return nodes_[static_cast<size_t>(node)]; }
    bool Valid(NodeId node) const { return node >= 0 && node < NodeCount(); }
    // The first node declared with this name, or the node a DAG path names ("|a|b", "a|b"); a name
    // with or without a leading ":" (the root namespace) is the same name. kNone when none.
    NodeId Find(std::string_view nameOrPath) const;
    // The node for which the reader built this node class; kNone when none.
    NodeId IdOf(const CNode* built) const;
    // The 1-based line of the file on which node's statement stands; 0 for kNone.
    int LineOf(NodeId node) const;
    // The nodes whose resolved parent is node, in file order.
    std::span<const NodeId> Children(NodeId node) const;

    // --- Attributes ------------------------------------------------------------------------------

    int AttributeCount() const { return static_cast<int>(attributes_.size()); }
    const Attribute& GetAttribute(int index) const { return attributes_[static_cast<size_t>(index)]; }
    // Every assignment to node, in file order.
    std::vector<const Attribute*> AttributesOf(NodeId node) const;
    // The last assignment to node of exactly this path (a later setAttr replaces an earlier one).
    const Attribute* FindAttribute(NodeId node, std::string_view path) const;
    // The assignments to node whose canonical path begins with prefix ("pm" gives "pm[0]", "pm[3]").
    std::vector<const Attribute*> AttributesWithPrefix(NodeId node, std::string_view prefix) const;

    Values ValuesOf(const Attribute& attribute) const;
    // The value tokens one at a time (a quoted string is one token, quotes included); false at the end.
    static bool NextToken(std::string_view* rest, std::string_view* token);
    // The first out.size() numbers of the values; false when fewer are there.
    bool ReadFloats(const Attribute& attribute, std::span<float> out) const;
    // Sixteen numbers, row after row (a "matrix" assignment).
    bool ReadMatrix(const Attribute& attribute, D3DXMATRIX* m) const;
    // "yes"/"on"/"true"/non-zero number -> true, "no"/"off"/"false"/0 -> false; empty otherwise.
    std::optional<bool> ReadBool(const Attribute& attribute) const;
    // The first quoted string, without its quotes and unescaped as written (no escape processing).
    std::optional<std::string_view> ReadString(const Attribute& attribute) const;

    // --- Connections -----------------------------------------------------------------------------

    int ConnectionCount() const { return static_cast<int>(connections_.size()); }
    const Connection& GetConnection(int index) const { return connections_[static_cast<size_t>(index)]; }
    // The connections whose destination is node, with a destination attribute that begins with
    // prefix (every one for an empty prefix), in file order.
    std::vector<const Connection*> ConnectionsInto(NodeId node, std::string_view prefix = {}) const;
    // The connections whose source is node, with a source attribute that begins with prefix.
    std::vector<const Connection*> ConnectionsOutOf(NodeId node, std::string_view prefix = {}) const;
    // The source plug of the last connection into exactly this plug (a plug has one source), or null.
    const Plug* SourceOf(NodeId node, std::string_view attribute) const;

private:
    std::string_view Canonical(std::string_view path);
    NodeId FindExact(std::string_view nameOrPath) const;
    void EnsureIndexed() const;
    // Offsets into a per-node list of items, built from an item -> node function.
    struct Buckets {
        std::vector<int> start;  // NodeCount() + 1 offsets
        std::vector<int> items;
        std::span<const int> Of(NodeId node) const;
    };
    template <class NodeOf>
    static void Fill(Buckets& b, int nodeCount, int itemCount, NodeOf nodeOf);

    const char* textBegin_ = nullptr;
    const char* textEnd_ = nullptr;
    std::vector<Node> nodes_;
    // A scene states hundreds of thousands of attributes (one per weight statement): blocks that
    // never move, so that growing costs no copy.
    std::deque<Attribute> attributes_;
    std::vector<Connection> connections_;
    DagNameIndex byName_;
    // Canonical forms that differ from the path as written (the others view the file's text).
    std::deque<std::string> canonicalTexts_;

    mutable bool indexed_ = false;
    mutable Buckets children_, attributesByNode_, into_, outOf_;
    mutable std::unordered_map<const CNode*, NodeId> byBuilt_;
};
