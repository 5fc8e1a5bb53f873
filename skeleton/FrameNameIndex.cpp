// FrameNameIndex: per name, the frame first in the search order "frame, next sibling's subtree, first
// child's subtree", kept up to date as frames are appended, with ancestors found by jump pointers.
#include "skeleton/FrameNameIndex.h"

#include "gfx/D3DXFrame.h"

// Appending a leaf does not change the relative search order of the frames already there, so the
// frame that is first for a name stays first until a new frame of that name comes before it; one
// comparison per appended frame keeps every answer current.
//
// Order of two frames a and b: if one is an ancestor of the other, the ancestor comes first.
// Otherwise take their ancestors ca and cb just below the lowest common ancestor; both lie in one
// child chain s1..sk, whose search order is s1, s2, ..., sk, then the subtrees below sk, below
// s(k-1), ..., below s1. So a frame on that chain comes before anything below any frame of the
// chain; two frames on the chain go by chain position; two frames below it go by their chain
// ancestors in reverse chain position.

void FrameNameIndex::Reset(SceneFrame* root, int expected) {
    entries_.clear();
    // A path that begins with "|" starts among the root's children.
    names_.Clear(0);
    if (root == nullptr) return;
    if (expected > 0) {
        entries_.reserve(static_cast<size_t>(expected) + 1);
        names_.Reserve(static_cast<size_t>(expected) + 1);
    }
    entries_.push_back(Entry{root, nullptr, 0, 0, 0, 0, 0});
    root->indexSlot = 0;
    names_.Add(0, root->Name != nullptr ? std::string_view(root->Name) : std::string_view(), DagNameIndex::kNoParent,
               root->Name != nullptr);
}

bool FrameNameIndex::Contains(const SceneFrame* frame) const {
    return frame != nullptr && frame->indexSlot >= 0 && frame->indexSlot < static_cast<int>(entries_.size()) &&
           entries_[frame->indexSlot].frame == frame;
}

HRESULT FrameNameIndex::Append(SceneFrame* parent, SceneFrame* frame) {
    if (!Contains(parent) || frame == nullptr || frame->pFrameSibling != nullptr ||
        frame->pFrameFirstChild != nullptr || Contains(frame)) {
        return E_INVALIDARG;
    }
    int p = parent->indexSlot;
    Entry& pe = entries_[p];
    // The tail pointer is trusted only while it still ends the chain.
    if (pe.lastChild != nullptr && pe.lastChild->pFrameSibling == nullptr) {
        pe.lastChild->pFrameSibling = frame;
    } else if (pe.lastChild == nullptr && parent->pFrameFirstChild == nullptr) {
        parent->pFrameFirstChild = frame;
    } else {
        D3DXFrameAppendChild(parent, frame);
    }
    pe.lastChild = frame;

    // Skew-binary jump pointers (Myers): with them an ancestor at any depth is reached in O(log n).
    int j = pe.jump;
    int jump = (pe.depth - entries_[j].depth == entries_[j].depth - entries_[entries_[j].jump].depth)
                   ? entries_[j].jump : p;
    Entry entry{frame, nullptr, p, jump, pe.depth + 1, pe.childCount, 0};
    ++pe.childCount;
    int id = static_cast<int>(entries_.size());
    entries_.push_back(entry);  // pe is not used past this point
    frame->indexSlot = id;
    // Siblings are met in chain order, so the first child appended with a name is the first met;
    // of two frames of one name, the one the search meets first answers the name.
    names_.Add(id, frame->Name != nullptr ? std::string_view(frame->Name) : std::string_view(), p,
               frame->Name != nullptr, [this](int a, int b) { return ReachedBefore(a, b); });
    return S_OK;
}

SceneFrame* FrameNameIndex::Find(std::string_view name) const {
    const int id = names_.Find(name, [this](int a, int b) { return ReachedBefore(a, b); });
    return id >= 0 ? entries_[id].frame : nullptr;
}

int FrameNameIndex::AncestorAtDepth(int entry, int depth) const {
    while (entries_[entry].depth > depth) {
        int jump = entries_[entry].jump;
        entry = entries_[jump].depth >= depth ? jump : entries_[entry].parent;
    }
    return entry;
}

bool FrameNameIndex::ReachedBefore(int a, int b) const {
    int da = entries_[a].depth, db = entries_[b].depth;
    int ca = AncestorAtDepth(a, db < da ? db : da);
    int cb = AncestorAtDepth(b, db < da ? db : da);
    if (ca == cb) return da < db;  // one is the other's ancestor
    // Climb to the two ancestors just below the lowest common one. Jump targets depend only on depth,
    // so both jump to the same depth; a jump is taken only while it keeps the two apart.
    while (entries_[ca].parent != entries_[cb].parent) {
        if (entries_[ca].jump != entries_[cb].jump) {
            ca = entries_[ca].jump;
            cb = entries_[cb].jump;
        } else {
            ca = entries_[ca].parent;
            cb = entries_[cb].parent;
        }
    }
    bool aOnChain = ca == a, bOnChain = cb == b;
    if (aOnChain && bOnChain) return entries_[ca].position < entries_[cb].position;
    if (aOnChain != bOnChain) return aOnChain;
    return entries_[ca].position > entries_[cb].position;
}
