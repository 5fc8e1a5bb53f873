// FrameNameIndex: builds a frame tree by appending frames in constant time and answers, for a name,
// the frame that FindFrame from the root would reach first, without walking the tree.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gfx/D3DTypes.h"
#include "skeleton/SceneFrame.h"

class FrameNameIndex {
public:
    // Starts over with a tree made of root alone (root must have no sibling and no child yet), with
    // room for expected frames more.
    void Reset(SceneFrame* root, int expected = 0);
    // Makes frame (a single frame: no sibling, no child) the last child of parent, a frame of this
    // index, with the result of D3DXFrameAppendChild, and indexes it. E_INVALIDARG, and nothing
    // linked, when either condition fails.
    HRESULT Append(SceneFrame* parent, SceneFrame* frame);
    // What FindFrame(root, name) answers for the tree as built so far. The frames must still live.
    SceneFrame* Find(std::u16string_view name) const;
    // Whether frame was put into the tree through this index (or is its root).
    bool Contains(const SceneFrame* frame) const;

private:
    struct Entry {
        SceneFrame* frame;
        SceneFrame* lastChild;  // the end of the frame's child chain, for appending without a walk
        int parent;             // the root is its own parent
        int jump;               // a skew-binary jump pointer: an ancestor reached in logarithmic steps
        int depth;
        int position;           // place in the parent's child chain, from 0
        int childCount;
    };
    int AncestorAtDepth(int entry, int depth) const;
    bool ReachedBefore(int a, int b) const;

    std::vector<Entry> entries_;
    // Per frame name (viewing the name of one of the frames): the entry that the search meets first.
    std::unordered_map<std::string_view, int> first_;
    mutable std::string scratch_;
};
