// CNodeShadingEngine: shading groups: remember the material node connected to their surface shader.
#pragma once
#include "nodes/CNode.h"

class CNodeShadingEngine : public CNode {
public:
    CNodeShadingEngine();
};
