// BlendSlots: the four blend weights and blend indices of a drawable vertex, from its skin weights.
// Of more than four pairs the four largest stay, renormalised to the vertex's total.
#include "nodes/BlendSlots.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "nodes/SkinnedVertex.h"

namespace {

std::uint16_t IndexOf(int influence) {
    return influence >= 0 && influence <= kMaxBlendIndex ? static_cast<std::uint16_t>(influence) : kNoBlendIndex;
}

// The ranking of a weight; a NaN ranks below every number.
double Rank(float weight) {
    return std::isnan(weight) ? -std::numeric_limits<double>::infinity() : static_cast<double>(weight);
}

}  // namespace

BlendSlots MakeBlendSlots(const SkinWeight* pairs, int count) {
    BlendSlots slots{};
    if (pairs == nullptr || count <= 0) return slots;
    if (count <= 4) {
        for (int j = 0; j < count; ++j) {
            slots.weights[j] = pairs[j].weight;
            slots.indices[j] = IndexOf(pairs[j].influence);
        }
        return slots;
    }
    // best[0..3]: pair numbers, largest weight first, the earlier pair first among equals.
    int best[4] = {0, 1, 2, 3};
    std::sort(best, best + 4, [&](int x, int y) {
        double rx = Rank(pairs[x].weight), ry = Rank(pairs[y].weight);
        return rx > ry || (rx == ry && x < y);
    });
    double total = 0;
    for (int k = 0; k < count; ++k) total += pairs[k].weight;
    for (int k = 4; k < count; ++k) {
        double r = Rank(pairs[k].weight);
        if (!(r > Rank(pairs[best[3]].weight))) continue;
        int at = 3;
        while (at > 0 && r > Rank(pairs[best[at - 1]].weight)) {
            best[at] = best[at - 1];
            --at;
        }
        best[at] = k;
    }
    std::sort(best, best + 4);  // back into arrival order
    double kept = 0;
    for (int j = 0; j < 4; ++j) kept += pairs[best[j]].weight;
    double scale = kept != 0 && std::isfinite(kept) && std::isfinite(total) ? total / kept : 1.0;
    for (int j = 0; j < 4; ++j) {
        slots.weights[j] = static_cast<float>(pairs[best[j]].weight * scale);
        slots.indices[j] = IndexOf(pairs[best[j]].influence);
    }
    return slots;
}
