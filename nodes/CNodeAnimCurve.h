// CNodeAnimCurve: animation curves: the keys of one curve, in file order.
#pragma once
#include "nodes/CNode.h"

class CNodeAnimCurve : public CNode {
public:
    CNodeAnimCurve();
};
