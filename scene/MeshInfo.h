// MeshInfo: what the loader knows of each entry of its mesh list besides the drawable mesh: the
// shape it stands for, the input geometry and skin cluster of its deformer chain, whether Maya
// draws it (and why not), and how it is skinned.
#pragma once
#include <string>
#include <string_view>

#include "skeleton/MeshSkin.h"

enum class MeshHiddenBy { kNone, kIntermediate, kVisibility, kLayer };

// "intermediate", "visibility", "layer"; empty for kNone.
std::string_view MeshHiddenByText(MeshHiddenBy hidden);

struct MeshInfo {
    std::string name;     // the mesh shape's name; empty when it has none
    std::string input;    // the shape whose points and faces it draws (its own name when none other)
    std::string cluster;  // the skin cluster that deforms it; empty for a rigid mesh
    MeshHiddenBy hiddenBy = MeshHiddenBy::kNone;
    MeshSkin skin;           // no slots for a rigid mesh
    SceneFrame* frame = nullptr;  // the frame that places it (owned by the frame tree), or null

    bool Drawn() const { return hiddenBy == MeshHiddenBy::kNone; }
};
