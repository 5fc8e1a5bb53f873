// FaceGroupAssignments: the object-group assignments of a mesh's faces, kept as the ranges the file
// gave and resolved against the real face count when the mesh is built, later ranges winning.
#pragma once
#include "gfx/GrowableArray.h"

class FaceGroupAssignments {
public:
    // Faces first to last inclusive belong to group. A negative number, or first > last, assigns
    // nothing; E_OUTOFMEMORY when the range cannot be kept.
    HRESULT Assign(int first, int last, int group);
    void RemoveAll() { ranges_.RemoveAll(); }
    bool IsEmpty() const { return ranges_.GetSize() == 0; }
    int Count() const { return ranges_.GetSize(); }

    // groups[f] for f < faceCount: the group of the last range that covers face f, or 0.
    // Each face is written once, whatever the ranges' lengths and overlaps.
    HRESULT Resolve(int faceCount, int* groups) const;

private:
    struct Range {
        int first;
        int last;
        int group;
    };
    GrowableArray<Range> ranges_;
};
