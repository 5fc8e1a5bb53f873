// CNodePhong: phong and blinn material nodes: colour and texture file name, and the Material record they become.
#pragma once
#include "nodes/CNode.h"

class CNodePhong : public CNode {
public:
    explicit CNodePhong(int materialIndex);
};
