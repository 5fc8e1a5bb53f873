// NodeFactory: what the statement reader makes for the type token of a createNode statement.
// The scene loader uses the node type table; tests may give a factory of their own.
#pragma once
#include <string_view>

class CNode;

class NodeFactory {
public:
    enum class Outcome {
        kNode,         // a new node: it becomes current and joins the node list
        kKeepCurrent,  // no node, and the current node stays current
        kFileNode,     // a new file texture node: it joins the node list and becomes current, and
                       // passes the texture name it receives on to the node that was current
                       // (*node is left alone: the reader makes the node, which needs that node)
        kPlaceholder,  // no node: the reader's placeholder becomes current
    };

    virtual ~NodeFactory() = default;
    // type: the type token, bytes as written. On kNode, *node receives a new node that the
    // caller owns; otherwise *node is left alone.
    virtual Outcome Create(std::string_view type, CNode** node) = 0;
};
