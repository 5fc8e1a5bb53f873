// FrameNameIndex: builds a frame tree by appending frames in constant time and answers, for a name,
// the frame that FindFrame from the root would reach first, without walking the tree; for a DAG path
// ("|a|b", "a|b"), the frame that the path names.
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
    // A name holding "|" is a DAG path instead: the frame whose own name is its last component and
    // whose chain of parents bears the components before it; a leading "|" puts the first component
    // right under the root. Each step goes to the first child bearing the next component (siblings
    // do not share names in Maya's scenes); a path without the leading "|" may start at any frame
    // bearing its first component, and of the frames it then names the search meets one first.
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
    SceneFrame* FindPath(std::string_view path) const;
    // The first child of entry parent named name, or -1.
    int Child(int parent, std::string_view name) const;
    // Trees without paths never pay for them: the path tables are built on the first path lookup
    // and kept up to date from then on.
    void EnsurePaths() const;
    void AddPathEntry(int id) const;

    // A path that does not begin with "|" is tried from at most this many frames bearing its first
    // component, so that a file cannot make each lookup scan all of its frames; and all those tries
    // together take at most kMaxPathSteps steps, so that frames of one name nested in one another
    // cannot make every lookup walk a long path once per start.
    static constexpr int kMaxPathStarts = 64;
    static constexpr int kMaxPathSteps = 4 * kMaxPathStarts;

    struct ChildKey {
        int parent;
        std::string_view name;
        bool operator==(const ChildKey& o) const { return parent == o.parent && name == o.name; }
    };
    struct ChildKeyHash {
        size_t operator()(const ChildKey& k) const;
    };
    struct Appended {
        int first;
        int last;
    };

    std::vector<Entry> entries_;
    // Per frame name (viewing the name of one of the frames): the entry that the search meets first.
    std::unordered_map<std::string_view, int> first_;
    // For paths: (parent entry, name) -> its first child of that name; per name the entries bearing
    // it in append order, chained through nextSameName_.
    mutable bool pathsReady_ = false;
    mutable std::unordered_map<ChildKey, int, ChildKeyHash> children_;
    mutable std::unordered_map<std::string_view, Appended> appended_;
    mutable std::vector<int> nextSameName_;
    mutable std::string scratch_;
};
