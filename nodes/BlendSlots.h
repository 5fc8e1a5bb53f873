// BlendSlots: the four blend weights and blend indices that a drawable vertex carries for the
// skin weights of its scene vertex.
#pragma once
#include <cstdint>

#include "gfx/D3DTypes.h"
#include "nodes/CNodeSkinCluster.h"

struct BlendSlots {
    float weights[4];
    std::uint16_t indices[4];
};

// Up to four pairs are copied in order (slot j from pair j); unused slots hold weight 0 and index 0.
// Of more than four pairs the four largest weights stay (ties: the earlier pair), in their order,
// scaled so that they add up to the total of all the vertex's pairs. An index is the influence
// number itself, or kNoBlendIndex for a number outside 0 to kMaxBlendIndex, which no palette holds.
// Null or no pairs give all zero.
BlendSlots MakeBlendSlots(const SkinWeight* pairs, int count);
