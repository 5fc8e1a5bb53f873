// DagNameIndex: finds entries by whole name or by DAG path ("|a|base|baseShape", "base|baseShape").
// Entries are added parents first, each with its name (viewed, not copied: it must outlive the
// index) and the entry of its parent; each carries a number of the caller's. The statement reader
// and the scene graph index the nodes of a file with it (parents as the nodes declared them), the
// frame tree its frames (parents as the tree holds them). Names are the file's bytes.
#pragma once
#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

class DagNameIndex {
public:
    static constexpr int kNone = -1;
    // The parent of an entry at the top of the hierarchy, where a path that begins with "|" starts.
    static constexpr int kTop = -1;
    // The parent of an entry that no path step reaches (its declared parent names no entry).
    static constexpr int kNoParent = -2;

    // Starts over, empty. top: the entry whose children a path that begins with "|" starts among;
    // kTop for entries added with kTop as their parent.
    void Clear(int top = kTop);
    void Reserve(size_t entries);

    // Adds an entry for the caller's number id with its name and parent (an earlier entry, kTop or
    // kNoParent) and answers the entry's number (0, 1, ... in the order added). An entry added
    // without a name is a link of the hierarchy only: no name and no path answers it.
    int Add(int id, std::string_view name, int parent, bool named = true) {
        return Add(id, name, parent, named, [](int, int) { return false; });
    }
    // The same, where before(a, b) tells whether entry a comes before entry b in the order in which
    // whole names are answered (the first added of a name unless before says otherwise).
    template <class Before>
    int Add(int id, std::string_view name, int parent, bool named, Before before);

    // The parent entry that a declared parent name stands for, as the entries stand now: the entry
    // its path names, or the first entry added with that whole name; kNoParent when none does.
    int DeclaredParent(std::string_view parentName) const;

    // A name without "|": the caller's number of the entry that comes first with exactly that name.
    // A name with "|": the entry whose own name is the last component and whose chain of parents
    // bears the components before it, up to the top when the path begins with "|"; each step goes
    // to the first entry added with the next component under the entry reached. A path without the
    // leading "|" starts at the entries bearing its first component, the earliest added first, and
    // answers the first start from which the rest leads somewhere. kNone when no entry fits.
    int Find(std::string_view nameOrPath) const { return IdOf(FindEntry(nameOrPath, nullptr)); }
    // The same, but of the entries that the starts of a path without the leading "|" lead to, the
    // one first in the order before gives.
    int Find(std::string_view nameOrPath, const std::function<bool(int, int)>& before) const {
        return IdOf(FindEntry(nameOrPath, &before));
    }
    int Size() const { return static_cast<int>(entries_.size()); }

private:
    // A path that does not begin with "|" is tried from at most this many entries bearing its first
    // component, the earliest first, so that a file cannot make each lookup scan all of its nodes;
    // and all those tries together take at most kMaxPathSteps steps, so that entries of one name
    // nested in one another cannot make every lookup walk a long path once per start.
    static constexpr int kMaxPathStarts = 64;
    static constexpr int kMaxPathSteps = 4 * kMaxPathStarts;

    struct Entry {
        int id;
        std::string_view name;
        int parent;
        bool named;
        int nextSameName;  // the next entry added with the same name, or -1
    };
    struct Named {
        int first;  // the first added
        int last;   // the last added
        int best;   // the first in the order of whole-name answers
    };
    struct ChildKey {
        int parent;
        std::string_view name;
        bool operator==(const ChildKey& o) const { return parent == o.parent && name == o.name; }
    };
    struct ChildKeyHash {
        size_t operator()(const ChildKey& k) const {
            return std::hash<std::string_view>()(k.name) * 31 + static_cast<size_t>(k.parent);
        }
    };

    int IdOf(int entry) const { return entry >= 0 ? entries_[static_cast<size_t>(entry)].id : kNone; }
    int FindEntry(std::string_view nameOrPath, const std::function<bool(int, int)>* before) const;
    int FindPath(std::string_view path, const std::function<bool(int, int)>* before) const;
    int Child(int parent, std::string_view name) const;
    // Hierarchies without paths never pay for them: the (parent, name) table is built on the first
    // path lookup and kept up to date from then on.
    void EnsurePaths() const;
    void AddChild(int e) const;

    std::vector<Entry> entries_;
    std::unordered_map<std::string_view, Named> byName_;
    int top_ = kTop;
    mutable bool pathsReady_ = false;
    // (parent entry, name) -> the first entry added with that name under that parent.
    mutable std::unordered_map<ChildKey, int, ChildKeyHash> children_;
};

template <class Before>
int DagNameIndex::Add(int id, std::string_view name, int parent, bool named, Before before) {
    const int e = static_cast<int>(entries_.size());
    entries_.push_back(Entry{id, name, parent, named, -1});
    if (!named) return e;
    auto [it, isNew] = byName_.try_emplace(name, Named{e, e, e});
    if (!isNew) {
        entries_[static_cast<size_t>(it->second.last)].nextSameName = e;
        it->second.last = e;
        if (before(e, it->second.best)) it->second.best = e;
    }
    if (pathsReady_) AddChild(e);
    return e;
}
