// Constructors of node classes whose behaviour has not landed yet; each moves to its class's own file.
#include "nodes/CNodeMesh.h"
#include "nodes/CNodeSkinCluster.h"

CNodeMesh::CNodeMesh() {}
CNodeSkinCluster::CNodeSkinCluster() {}
