// DagNameIndex: finds the statement reader's nodes by whole name (the first node made with it) or
// by DAG path ("|a|base|baseShape", "base|baseShape"), following the parents the nodes declared.
#pragma once
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

class CNode;

class DagNameIndex {
public:
    // Indexes a node that has a name. Its parent is the node that its parent name finds at this
    // moment (parents come before their children in a scene file); a node without a parent name is
    // at the top. Names are viewed, not copied: they must not change while the index lives.
    void Add(CNode* node);

    // A name without "|": the first node added with exactly that name. A name with "|": the node
    // whose own name is the last component and whose chain of parents bears the components before
    // it, up to the top when the path begins with "|"; each step goes to the first node added with
    // the next component under the node reached. A path without the leading "|" starts at the
    // earliest node bearing its first component from which the rest leads somewhere. Null when no
    // node fits.
    CNode* Find(std::u16string_view name) const;

    void Reserve(size_t nodes);

private:
    // A path that does not begin with "|" is tried from at most this many nodes bearing its first
    // component, the earliest first, so that a file cannot make each lookup scan all of its nodes;
    // and all those tries together take at most kMaxPathSteps steps, so that nodes of one name nested
    // in one another cannot make every lookup walk a long path once per start.
    static constexpr int kMaxPathStarts = 64;
    static constexpr int kMaxPathSteps = 4 * kMaxPathStarts;
    static constexpr int kTop = -1;            // no parent name
    static constexpr int kUnknownParent = -2;  // a parent name that names no node (yet)
    static constexpr int kPendingParent = -3;  // a whole parent name, looked up when paths are first needed

    struct Entry {
        CNode* node;
        int parent;        // entry of the parent node, or one of the values above
        int nextSameName;  // the next entry added with the same name, or -1
    };
    struct Named {
        int first;
        int last;
    };
    struct ChildKey {
        int parent;
        std::u16string_view name;
        bool operator==(const ChildKey& o) const { return parent == o.parent && name == o.name; }
    };
    struct ChildKeyHash {
        size_t operator()(const ChildKey& k) const;
    };

    int FindEntry(std::u16string_view name) const;
    int FindPath(std::u16string_view path) const;
    int Child(int parent, std::u16string_view name) const;
    // The parent entry of entry e whose parent name is a whole name, as it stood when e was added:
    // the first node bearing that name if it was added before e.
    int ParentByName(int e) const;
    // Files without paths never pay for them: the (parent, name) table is built on the first path
    // lookup and kept up to date from then on.
    void EnsurePaths() const;
    void AddChild(int e) const;

    std::vector<Entry> entries_;
    std::unordered_map<std::u16string_view, Named> byName_;
    mutable bool pathsReady_ = false;
    // (parent entry, name) -> the first entry added with that name under that parent.
    mutable std::unordered_map<ChildKey, int, ChildKeyHash> children_;
};
