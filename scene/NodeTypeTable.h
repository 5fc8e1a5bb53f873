// NodeTypeTable: the node classes that createNode makes for the node types the viewer understands,
// with the count of phong, blinn and lambert materials that numbers the material nodes.
#pragma once
#include "scene/NodeFactory.h"

class NodeTypeTable : public NodeFactory {
public:
    Outcome Create(std::string_view type, CNode** node) override;
    // Phong, blinn and lambert nodes made so far; the next one gets this as its material index.
    int MaterialCount() const { return materialCount_; }

private:
    int materialCount_ = 0;
};
