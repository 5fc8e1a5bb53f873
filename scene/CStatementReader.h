// CStatementReader: the state of one reading of a scene text (input, node list, current node,
// placeholder, name index) and the dispatch loop with its createNode, setAttr, connectAttr and select handlers.
#pragma once
#include <string_view>

#include "gfx/GrowableArray.h"
#include "nodes/CNode.h"
#include "scene/CTextInput.h"
#include "scene/DagNameIndex.h"
#include "scene/NodeFactory.h"

class CStatementReader {
public:
    // nodes: receives every node made, in creation order (nodes already in it can be connected to).
    CStatementReader(const char* text, size_t size, GrowableArray<CNode*>& nodes, NodeFactory& factory);
    CStatementReader(const CStatementReader&) = delete;
    CStatementReader& operator=(const CStatementReader&) = delete;

    // Reads statements to the end of the text.
    void Run();

    // Reads the flags after a node type up to the first text that is not a flag: "-n" and "-p"
    // give the node's name and parent name, any other flag is dropped alone.
    static void ReadNodeFlags(CTextInput& input, CNode* node);

private:
    void ReadCreateNode();
    void ReadSetAttr();
    void ReadConnectAttr();
    void ReadSelect();

    // The first node made with this name (creation order), or the node a DAG path names; or null.
    CNode* FindNode(std::u16string_view name) const;
    void AddNode(CNode* node);

    CTextInput input_;
    GrowableArray<CNode*>& nodes_;
    NodeFactory& factory_;
    CNode placeholder_;
    CNode* current_ = &placeholder_;
    // Names and DAG paths -> nodes. It views the names owned by the nodes, which do not change once
    // a node is in the list.
    DagNameIndex byName_;
};
