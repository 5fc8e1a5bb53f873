// DagNameIndex: finds the statement reader's nodes by whole name (the first node made with it) or
// by DAG path ("|a|base|baseShape", "base|baseShape"), following the parents the nodes declared.
#pragma once
#include <cstddef>
#include <string_view>
#include <unordered_map>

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
    // component, the earliest first, so that a file cannot make each lookup scan all of its nodes.
    static constexpr int kMaxPathStarts = 64;

    struct Named {
        CNode* first;
        CNode* last;
    };
    struct ChildKey {
        const void* parent;  // the parent node, null at the top, or kUnknownParent
        std::u16string_view name;
        bool operator==(const ChildKey& o) const { return parent == o.parent && name == o.name; }
    };
    struct ChildKeyHash {
        size_t operator()(const ChildKey& k) const;
    };

    CNode* FindPath(std::u16string_view path) const;
    CNode* Child(const void* parent, std::u16string_view name) const;

    std::unordered_map<std::u16string_view, Named> byName_;
    // Per node, the next node added with the same name.
    std::unordered_map<const CNode*, CNode*> nextSameName_;
    // (parent, name) -> the first node added with that name under that parent.
    std::unordered_map<ChildKey, CNode*, ChildKeyHash> children_;
};
