// CNodeJoint: transform and joint nodes: transform attributes, channel curves, and the frame they become.
#pragma once
#include "nodes/CNode.h"

class CNodeJoint : public CNode {
public:
    explicit CNodeJoint(bool joint);
};
