// DagNameIndex: whole names through one hash lookup; paths one component at a time through
// (parent, name) lookups, so a lookup costs the length of its path, not the size of the hierarchy.
#include "skeleton/DagNameIndex.h"

#include "skeleton/DagPath.h"

void DagNameIndex::Clear(int top) {
    entries_.clear();
    byName_.clear();
    children_.clear();
    // Entries added after this stay out of children_ until the next path lookup builds it again.
    pathsReady_ = false;
    top_ = top;
}

void DagNameIndex::Reserve(size_t entries) {
    entries_.reserve(entries);
    byName_.reserve(entries);
}

int DagNameIndex::DeclaredParent(std::string_view parentName) const {
    int parent = -1;
    if (DagPath<char>::IsPath(parentName)) {
        parent = FindPath(parentName, nullptr);
    } else {
        auto it = byName_.find(parentName);
        if (it != byName_.end()) parent = it->second.first;
    }
    // A failed lookup gives -1, which is also the value of kTop; without this mapping an entry
    // with an unknown parent would land at the top of the hierarchy.
    return parent >= 0 ? parent : kNoParent;
}

void DagNameIndex::AddChild(int e) const {
    const Entry& entry = entries_[static_cast<size_t>(e)];
    if (entry.named && entry.parent != kNoParent) children_.try_emplace(ChildKey{entry.parent, entry.name}, e);
}

void DagNameIndex::EnsurePaths() const {
    if (pathsReady_) return;
    children_.reserve(entries_.size());
    // Ascending order matters: AddChild keeps the entry already stored for a (parent, name) pair,
    // so the first added sibling wins.
    for (int e = 0; e < static_cast<int>(entries_.size()); ++e) AddChild(e);
    pathsReady_ = true;
}

int DagNameIndex::FindEntry(std::string_view nameOrPath, const std::function<bool(int, int)>* before) const {
    if (DagPath<char>::IsPath(nameOrPath)) return FindPath(nameOrPath, before);
    auto it = byName_.find(nameOrPath);
    return it == byName_.end() ? -1 : it->second.best;
}

int DagNameIndex::Child(int parent, std::string_view name) const {
    auto it = children_.find(ChildKey{parent, name});
    return it == children_.end() ? -1 : it->second;
}

int DagNameIndex::FindPath(std::string_view path, const std::function<bool(int, int)>* before) const {
    EnsurePaths();
    DagPath<char> reader(path);
    std::string_view component;
    if (!reader.Next(&component)) return -1;
    if (reader.Anchored()) {
        int e = Child(top_, component);
        while (e >= 0 && reader.Next(&component)) e = Child(e, component);
        // A path such as "|a|" reaches a before its empty last component shows up, so the entry
        // found counts only if the reader is still valid.
        return reader.Valid() ? e : -1;
    }
    // Not anchored: the path may start at any entry bearing its first component.
    auto named = byName_.find(component);
    if (named == byName_.end()) return -1;
    int best = -1;
    int steps = kMaxPathSteps;
    int start = named->second.first;
    for (int tried = 0; start >= 0 && tried < kMaxPathStarts; ++tried, start = entries_[static_cast<size_t>(start)].nextSameName) {
        // The copy resumes after the first component, which the start itself matches. For "c|a"
        // with entries 1 and 2 both named c and a under 2 only, start 1 dead-ends and start 2
        // answers.
        DagPath<char> rest = reader;
        int e = start;
        bool walked = false;  // every component followed
        while (e >= 0) {
            if (!rest.Next(&component)) {
                walked = true;
                break;
            }
            // The budget is shared by all starts. Running out leaves steps at -1, which tells this
            // exit apart from a dead end, where steps is 0 or more.
            if (steps-- == 0) break;
            e = Child(e, component);
        }
        if (!rest.Valid()) return -1;
        if (!walked) {
            if (steps < 0) break;  // out of steps: the later starts stay untried
            continue;
        }
        if (before == nullptr) return e;
        // Keeps the earliest entry by the caller's order, so later starts must still be walked.
        if (best < 0 || (*before)(e, best)) best = e;
    }
    return best;
}
