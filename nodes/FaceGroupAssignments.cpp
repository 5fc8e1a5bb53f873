// FaceGroupAssignments: the object-group assignments of a mesh's faces, resolved at build time.
// The ranges are applied from the last to the first, each face taking the first group that reaches it.
#include "nodes/FaceGroupAssignments.h"

#include <algorithm>
#include <cstdlib>

HRESULT FaceGroupAssignments::Assign(int first, int last, int group) {
    if (first < 0 || last < 0 || group < 0 || first > last) return S_OK;
    return ranges_.Add(Range{first, last, group});
}

HRESULT FaceGroupAssignments::Resolve(int faceCount, int* groups) const {
    if (faceCount <= 0) return S_OK;
    std::fill(groups, groups + faceCount, 0);
    if (ranges_.GetSize() == 0) return S_OK;
    // next[f]: a face at or after f that no later range has written yet (faceCount when none);
    // followed with path halving, so the whole pass is near linear in faces plus ranges.
    int* next = static_cast<int*>(std::malloc((static_cast<size_t>(faceCount) + 1) * sizeof(int)));
    if (next == nullptr) return E_OUTOFMEMORY;
    for (int f = 0; f <= faceCount; ++f) next[f] = f;
    auto find = [next](int f) {
        while (next[f] != f) {
            next[f] = next[next[f]];
            f = next[f];
        }
        return f;
    };
    for (int r = ranges_.GetSize() - 1; r >= 0; --r) {
        const Range& range = ranges_[r];
        if (range.first >= faceCount) continue;
        int last = std::min(range.last, faceCount - 1);
        for (int f = find(range.first); f <= last; f = find(f)) {
            groups[f] = range.group;
            next[f] = f + 1;
        }
    }
    std::free(next);
    return S_OK;
}
