// CStatementReader: the state of one reading of a scene text (input, node list, current node,
// placeholder, name index) and the dispatch loop with its createNode, setAttr, connectAttr and select handlers.
#pragma once
#include <string_view>

#include "gfx/GrowableArray.h"
#include "nodes/CNode.h"
#include "scene/CTextInput.h"
#include "scene/NodeFactory.h"
#include "scene/SceneGraph.h"
#include "scene/SceneUnits.h"
#include "scene/StatementPrefetch.h"
#include "skeleton/DagNameIndex.h"

class CStatementReader {
public:
    // nodes: receives every node made, in creation order (nodes already in it can be connected to).
    // graph, when given, records every node, assignment and connection read.
    CStatementReader(const char* text, size_t size, GrowableArray<CNode*>& nodes, NodeFactory& factory,
                     SceneGraph* graph = nullptr);
    // The same over a text whose end is already known: end is its first zero byte or its size.
    CStatementReader(const char* text, const char* end, GrowableArray<CNode*>& nodes, NodeFactory& factory,
                     SceneGraph* graph = nullptr);
    CStatementReader(const CStatementReader&) = delete;
    CStatementReader& operator=(const CStatementReader&) = delete;

    // Reads statements to the end of the text.
    void Run();
    // setAttr statements are taken from prefetch where it read them ahead (null: none is).
    void ReadAhead(StatementPrefetch* prefetch) { prefetch_ = prefetch; }
    // The end of the text (its first zero byte or its size).
    const char* End() const { return input_.End(); }

    // Reads the flags after a node type up to the first text that is not a flag: "-n" and "-p"
    // give the node's name and parent name, any other flag is dropped alone.
    static void ReadNodeFlags(CTextInput& input, CNode* node);

    // The units the text stated so far (currentUnit).
    const SceneUnits& Units() const { return units_; }

private:
    void ReadCreateNode();
    void ReadSetAttr();
    void ReadConnectAttr();
    void ReadSelect();
    // The graph's records of a createNode (its flags read ahead, the input left where it was), and
    // of a connectAttr from its start.
    void RecordNode(std::string_view type);
    void RecordConnection(CTextInput ahead);
    void ReadCurrentUnit();

    // The first node made with this name (creation order), or the node a DAG path names; or null.
    CNode* FindNode(std::string_view name) const;
    // A node that Maya has in every scene and files name without declaring it, made on first use:
    // the default shading group; null for every other name.
    CNode* FindDefaultNode(std::string_view name);
    // False when the node could not be kept (it is deleted then).
    bool AddNode(CNode* node);
    // Indexes the node at this position of the node list by its name and parent name.
    void IndexNode(int position);

    CTextInput input_;
    GrowableArray<CNode*>& nodes_;
    NodeFactory& factory_;
    CNode placeholder_;
    CNode* current_ = &placeholder_;
    // Names and DAG paths -> positions in the node list. It views the names owned by the nodes,
    // which do not change once a node is in the list.
    DagNameIndex byName_;
    SceneGraph* graph_ = nullptr;
    // The graph's node that assignments go to (also for nodes that no node class is built for).
    SceneGraph::NodeId graphCurrent_ = SceneGraph::kNone;
    SceneUnits units_;
    StatementPrefetch* prefetch_ = nullptr;
};
