// DagNameIndex: whole names through one hash lookup; paths one component at a time through
// (parent, name) lookups, so a lookup costs the length of its path, not the size of the scene.
#include "scene/DagNameIndex.h"

#include <functional>

#include "nodes/CNode.h"
#include "skeleton/DagPath.h"

size_t DagNameIndex::ChildKeyHash::operator()(const ChildKey& k) const {
    return std::hash<std::u16string_view>()(k.name) * 31 + static_cast<size_t>(k.parent);
}

void DagNameIndex::Reserve(size_t nodes) {
    entries_.reserve(nodes);
    byName_.reserve(nodes);
}

void DagNameIndex::Add(CNode* node) {
    if (node == nullptr || !node->name) return;
    const int e = static_cast<int>(entries_.size());
    int parent = kTop;
    if (node->parentName) {
        // A parent named by a path is found now; a whole name can be found as it stood now later.
        parent = DagPath<char16_t>::IsPath(*node->parentName) ? FindPath(*node->parentName) : kPendingParent;
        if (parent < 0 && parent != kPendingParent) parent = kUnknownParent;
    }
    entries_.push_back(Entry{node, parent, -1});
    auto [it, isNew] = byName_.try_emplace(std::u16string_view(*node->name), Named{e, e});
    if (!isNew) {
        entries_[it->second.last].nextSameName = e;
        it->second.last = e;
    }
    if (pathsReady_) AddChild(e);
}

int DagNameIndex::ParentByName(int e) const {
    auto it = byName_.find(*entries_[e].node->parentName);
    return it != byName_.end() && it->second.first < e ? it->second.first : kUnknownParent;
}

void DagNameIndex::AddChild(int e) const {
    // The entries belong to this (non-const) index; only the pending parent is settled here.
    Entry& entry = const_cast<Entry&>(entries_[e]);
    if (entry.parent == kPendingParent) entry.parent = ParentByName(e);
    children_.try_emplace(ChildKey{entry.parent, *entry.node->name}, e);
}

void DagNameIndex::EnsurePaths() const {
    if (pathsReady_) return;
    children_.reserve(entries_.size());
    for (int e = 0; e < static_cast<int>(entries_.size()); ++e) AddChild(e);
    pathsReady_ = true;
}

CNode* DagNameIndex::Find(std::u16string_view name) const {
    const int e = DagPath<char16_t>::IsPath(name) ? FindPath(name) : FindEntry(name);
    return e >= 0 ? entries_[e].node : nullptr;
}

int DagNameIndex::FindEntry(std::u16string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? -1 : it->second.first;
}

int DagNameIndex::Child(int parent, std::u16string_view name) const {
    auto it = children_.find(ChildKey{parent, name});
    return it == children_.end() ? -1 : it->second;
}

int DagNameIndex::FindPath(std::u16string_view path) const {
    EnsurePaths();
    DagPath<char16_t> reader(path);
    std::u16string_view first;
    if (!reader.Next(&first)) return -1;
    if (reader.Anchored()) {
        int e = Child(kTop, first);
        std::u16string_view component;
        while (e >= 0 && reader.Next(&component)) e = Child(e, component);
        return reader.Valid() ? e : -1;
    }
    // Not anchored: the path may start at any node bearing its first component.
    int start = FindEntry(first);
    int steps = kMaxPathSteps;
    for (int tried = 0; start >= 0 && tried < kMaxPathStarts; ++tried, start = entries_[start].nextSameName) {
        DagPath<char16_t> rest = reader;
        int e = start;
        std::u16string_view component;
        bool walked = false;  // every component followed
        while (e >= 0) {
            if (!rest.Next(&component)) {
                walked = true;
                break;
            }
            if (steps-- == 0) return -1;  // out of steps: this start and the later ones stay untried
            e = Child(e, component);
        }
        if (!rest.Valid()) return -1;
        if (walked) return e;
    }
    return -1;
}
