// WalkFrames: the depth-first walk of a frame tree that every frame pass uses: a frame, then the
// subtree of its next sibling, then the subtree of its first child; iterative, without allocation.
#pragma once
#include "skeleton/SceneFrame.h"

// Calls visit(frame, parent) on every frame of the subtree that starts at start (start's later
// siblings and all their descendants included), in the order of the recursion "this frame, then the
// next sibling's subtree, then the first child's subtree". parent is the frame whose child chain
// holds frame, or null on start's own chain; it has always been visited before frame. A visit that
// answers true ends the walk, and that frame is the result; otherwise the result is null.
// The pending child chains are kept in a list through the frames' walkNext links (latest first), so
// the walk needs no memory of its own and no depth of call stack, however deep or wide the tree.
template <typename Visit>
SceneFrame* WalkFrames(SceneFrame* start, Visit&& visit) {
    SceneFrame* pending = nullptr;
    SceneFrame* parent = nullptr;
    SceneFrame* frame = start;
    while (frame != nullptr) {
        if (visit(frame, parent)) return frame;
        if (frame->FirstChild() != nullptr) {
            frame->walkNext = pending;
            pending = frame;
        }
        if (frame->Sibling() != nullptr) {
            frame = frame->Sibling();
        } else if (pending != nullptr) {
            parent = pending;
            pending = pending->walkNext;
            frame = parent->FirstChild();
        } else {
            frame = nullptr;
        }
    }
    return nullptr;
}
