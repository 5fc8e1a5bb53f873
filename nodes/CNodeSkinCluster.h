// CNodeSkinCluster: skin clusters: per-vertex weights and the influence nodes.
#pragma once
#include "nodes/CNode.h"

class CNodeSkinCluster : public CNode {
public:
    CNodeSkinCluster();
};
