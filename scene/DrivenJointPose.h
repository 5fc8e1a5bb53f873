// DrivenJointPose: joints that the rig itself moves. A production rig drives its bind joints from
// constraints, blend and conversion nodes or IK solvers (an IK/FK switch: "hip_jnt.t" fed by a
// blendColors node, "hip_jnt.r" by a unitConversion). The file stores no value for such a channel,
// since Maya computes it, and the loader evaluates none of those nodes: the joint would sit at zero
// and its skin would stretch to the origin. Such a joint takes, for its driven translate and rotate,
// the values that put it where its bind pose (".bps") has it, which is where the rig puts it while
// its controls are at rest.
#pragma once
#include "gfx/D3DXMath.h"
#include "gfx/GrowableArray.h"
#include "scene/SceneGraph.h"

class CNode;
struct SceneFrame;

// Changes the rest translation and rotation (and the local matrix) of every joint frame under root
// whose translate or rotate is driven by a node that is neither an animation curve nor another
// transform's channel, when the file gives the joint a ".bps". Frames are taken parent first, so a
// driven joint under a driven joint is placed from its parent's new place.
void PoseDrivenJointsAtBind(const SceneGraph& graph, const GrowableArray<CNode*>& nodes, SceneFrame* root);
