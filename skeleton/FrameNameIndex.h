// FrameNameIndex: builds a frame tree by appending frames in constant time and answers, for a name,
// the frame that FindFrame from the root would reach first, without walking the tree; for a DAG path
// ("|a|b", "a|b"), the frame that the path names.
#pragma once
#include <string_view>
#include <vector>

#include "gfx/D3DTypes.h"
#include "skeleton/DagNameIndex.h"
#include "skeleton/SceneFrame.h"

class FrameNameIndex {
public:
    // Starts over with a tree made of root alone (root must have no sibling and no child yet), with
    // room for expected frames more.
    void Reset(SceneFrame* root, int expected = 0);
    // Makes frame (a single frame: no sibling, no child) the last child of parent, a frame of this
    // index, with the result of D3DXFrameAppendChild, and indexes it. E_INVALIDARG, and nothing
    // linked, when either condition fails. Otherwise the frame is linked first: when indexing it
    // then runs out of memory (std::bad_alloc), it is in the tree all the same.
    HRESULT Append(SceneFrame* parent, SceneFrame* frame);
    // What FindFrame(root, name) answers for the tree as built so far (name in the frames' 8-bit
    // form). The frames must still live. A name holding "|" is a DAG path instead: the frame whose
    // own name is its last component and whose chain of parents bears the components before it; a
    // leading "|" puts the first component right under the root. Each step goes to the first child
    // bearing the next component (siblings do not share names in Maya's scenes); a path without the
    // leading "|" may start at any frame bearing its first component, and of the frames it then
    // names the search meets one first.
    SceneFrame* Find(std::string_view name) const;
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

    // Entry i here is entry i of the name index, whose number for it is i too.
    std::vector<Entry> entries_;
    DagNameIndex names_;
};
