// FrameNameIndex: per name, the frame first in the search order "frame, next sibling's subtree, first
// child's subtree", kept up to date as frames are appended, with ancestors found by jump pointers.
#include "skeleton/FrameNameIndex.h"

#include <functional>

#include "gfx/D3DXFrame.h"
#include "skeleton/DagPath.h"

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
    first_.clear();
    pathsReady_ = false;
    children_.clear();
    appended_.clear();
    nextSameName_.clear();
    if (root == nullptr) return;
    if (expected > 0) {
        entries_.reserve(static_cast<size_t>(expected) + 1);
        first_.reserve(static_cast<size_t>(expected) + 1);
    }
    entries_.push_back(Entry{root, nullptr, 0, 0, 0, 0, 0});
    root->indexSlot = 0;
    if (root->Name != nullptr) first_.emplace(std::string_view(root->Name), 0);
}

void FrameNameIndex::AddPathEntry(int id) const {
    nextSameName_.push_back(-1);
    const SceneFrame* frame = entries_[id].frame;
    if (frame->Name == nullptr) return;
    const std::string_view name(frame->Name);
    // Siblings are met in chain order, so the first child appended with a name is the first met.
    if (id > 0) children_.try_emplace(ChildKey{entries_[id].parent, name}, id);
    auto [chain, isNew] = appended_.try_emplace(name, Appended{id, id});
    if (!isNew) {
        nextSameName_[chain->second.last] = id;
        chain->second.last = id;
    }
}

void FrameNameIndex::EnsurePaths() const {
    if (pathsReady_) return;
    children_.reserve(entries_.size());
    nextSameName_.reserve(entries_.size());
    for (int id = 0; id < static_cast<int>(entries_.size()); ++id) AddPathEntry(id);
    pathsReady_ = true;
}

size_t FrameNameIndex::ChildKeyHash::operator()(const ChildKey& k) const {
    return std::hash<std::string_view>()(k.name) * 31 + static_cast<size_t>(k.parent);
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

    if (frame->Name != nullptr) {
        auto [it, inserted] = first_.try_emplace(std::string_view(frame->Name), id);
        if (!inserted && ReachedBefore(id, it->second)) it->second = id;
    }
    if (pathsReady_) AddPathEntry(id);
    return S_OK;
}

int FrameNameIndex::Child(int parent, std::string_view name) const {
    auto it = children_.find(ChildKey{parent, name});
    return it == children_.end() ? -1 : it->second;
}

SceneFrame* FrameNameIndex::FindPath(std::string_view path) const {
    EnsurePaths();
    DagPath<char> reader(path);
    std::string_view component;
    if (!reader.Next(&component)) return nullptr;
    if (reader.Anchored()) {
        int entry = Child(0, component);
        while (entry >= 0 && reader.Next(&component)) entry = Child(entry, component);
        return reader.Valid() && entry >= 0 ? entries_[entry].frame : nullptr;
    }
    // Not anchored: the path may start at any frame bearing its first component; of the frames it
    // then names, the one met first by the search wins.
    auto chain = appended_.find(component);
    if (chain == appended_.end()) return nullptr;
    int best = -1;
    int start = chain->second.first;
    int steps = kMaxPathSteps;
    for (int tried = 0; start >= 0 && tried < kMaxPathStarts; ++tried, start = nextSameName_[start]) {
        DagPath<char> rest = reader;
        int entry = start;
        bool walked = false;  // every component followed
        while (entry >= 0) {
            if (!rest.Next(&component)) {
                walked = true;
                break;
            }
            if (steps-- == 0) break;
            entry = Child(entry, component);
        }
        if (!rest.Valid()) return nullptr;
        if (!walked) {
            if (steps < 0) break;  // out of steps: the later starts stay untried
            continue;
        }
        if (best < 0 || ReachedBefore(entry, best)) best = entry;
    }
    return best >= 0 ? entries_[best].frame : nullptr;
}

SceneFrame* FrameNameIndex::Find(std::u16string_view name) const {
    scratch_.clear();
    for (char16_t c : name) {
        if (c > 0xFF || c == 0) return nullptr;  // no 8-bit frame name reads back as this
        scratch_.push_back(static_cast<char>(c));
    }
    if (DagPath<char>::IsPath(scratch_)) return FindPath(scratch_);
    auto it = first_.find(std::string_view(scratch_));
    return it == first_.end() ? nullptr : entries_[it->second].frame;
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
