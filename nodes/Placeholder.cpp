// Constructors of node classes whose behaviour has not landed yet; each moves to its class's own file.
#include "nodes/CNodeJoint.h"
#include "nodes/CNodeMesh.h"
#include "nodes/CNodePhong.h"
#include "nodes/CNodeShadingEngine.h"
#include "nodes/CNodeSkinCluster.h"

CNodeJoint::CNodeJoint(bool) {}
CNodePhong::CNodePhong(int) {}
CNodeShadingEngine::CNodeShadingEngine() {}
CNodeMesh::CNodeMesh() {}
CNodeSkinCluster::CNodeSkinCluster() {}
