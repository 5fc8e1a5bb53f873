// Bone display: one black line from each joint to each of its child joints, in the pose that the
// latest playback update left, drawn with a line object that the caller owns.
#pragma once
#include "gfx/D3DXMath.h"
#include "skeleton/SceneFrame.h"

class ID3DXLine;

// Draws the bone lines of the tree under root between line's Begin and End (nothing when line or
// root is null or root has no child).
void DrawFrameBones(ID3DXLine* line, SceneFrame* root, const D3DXMATRIX& transform);

// The lines of frame, its later siblings and all their descendants, inside the caller's Begin/End:
// one per joint whose parent frame is a joint, both shown; frames on frame's own chain start none.
void DrawFrameBoneLines(ID3DXLine* line, SceneFrame* frame, const D3DXMATRIX& transform);
