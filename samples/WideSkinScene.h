// WideSkinScene: one mesh on one skin cluster of many joints, in the syntax Maya writes, for the
// tests of skins whose slots outnumber what one byte numbers. The joints stand side by side along
// x, each bound where it stands (x = k); the top joints (the last 44) stand 30 units higher at
// rest than where they were bound. Quad q (x from q to q + 1, y from 0 to 40) has four points of
// its own, weighted 0.4 to joint q and 0.6 to joint StrongJoint(q), one of the top joints.
#pragma once
#include <string>


struct WidePoint {
    float x, y, z;
};

struct WideSkinScene {
    int joints = 300;  // joints and quads; at least 44

    // The joint that weighs most on quad q's points.
    int StrongJoint(int q) const { return joints - 1 - q % 44; }
    // How far joint k stands above where it was bound.
    float Rise(int k) const { return k >= joints - 44 ? 30.0f : 0.0f; }
    // Corner c (0 to 3: bottom left, bottom right, top right, top left) of quad q as written, and
    // where the joints' rest pose puts it: raised by 0.4 Rise(q) + 0.6 Rise(StrongJoint(q)).
    WidePoint Point(int q, int c) const;
    WidePoint Posed(int q, int c) const;

    // The scene: joints "j0" and on, mesh "wideShape" under "wide", cluster "wideSkin". Unskinned,
    // the same joints and a mesh that nothing deforms whose points are already the posed ones.
    std::string Text(bool skinned = true) const;
};
