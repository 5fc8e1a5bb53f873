// CNodeMesh: mesh nodes: the polygon data as the file states it, and the drawable mesh built from it.
#pragma once
#include "nodes/CNode.h"

class CNodeMesh : public CNode {
public:
    CNodeMesh();
};
