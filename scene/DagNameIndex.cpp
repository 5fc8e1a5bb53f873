// DagNameIndex: whole names through one hash lookup; paths one component at a time through
// (parent, name) lookups, so a lookup costs the length of its path, not the size of the scene.
#include "scene/DagNameIndex.h"

#include <functional>

#include "nodes/CNode.h"
#include "skeleton/DagPath.h"

namespace {

// The parent of a node whose parent name finds no node (a parent of a type that makes no node, or
// one declared later): such a node is neither at the top nor below any node that can be named.
const char kUnknownParentTag = 0;
const void* const kUnknownParent = &kUnknownParentTag;

}  // namespace

size_t DagNameIndex::ChildKeyHash::operator()(const ChildKey& k) const {
    return std::hash<std::u16string_view>()(k.name) * 31 + std::hash<const void*>()(k.parent);
}

void DagNameIndex::Reserve(size_t nodes) {
    byName_.reserve(nodes);
    children_.reserve(nodes);
}

void DagNameIndex::Add(CNode* node) {
    if (node == nullptr || !node->name) return;
    const std::u16string_view name = *node->name;
    auto [it, isNew] = byName_.try_emplace(name, Named{node, node});
    if (!isNew) {
        nextSameName_[it->second.last] = node;
        it->second.last = node;
    }
    const void* parent = nullptr;
    if (node->parentName) {
        parent = Find(*node->parentName);
        if (parent == nullptr) parent = kUnknownParent;
    }
    children_.try_emplace(ChildKey{parent, name}, node);
}

CNode* DagNameIndex::Find(std::u16string_view name) const {
    if (DagPath<char16_t>::IsPath(name)) return FindPath(name);
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.first;
}

CNode* DagNameIndex::Child(const void* parent, std::u16string_view name) const {
    auto it = children_.find(ChildKey{parent, name});
    return it == children_.end() ? nullptr : it->second;
}

CNode* DagNameIndex::FindPath(std::u16string_view path) const {
    DagPath<char16_t> reader(path);
    std::u16string_view first;
    if (!reader.Next(&first)) return nullptr;
    if (reader.Anchored()) {
        CNode* node = Child(nullptr, first);
        std::u16string_view component;
        while (node != nullptr && reader.Next(&component)) node = Child(node, component);
        return reader.Valid() ? node : nullptr;
    }
    // Not anchored: the path may start at any node bearing its first component.
    auto named = byName_.find(first);
    if (named == byName_.end()) return nullptr;
    CNode* start = named->second.first;
    for (int tried = 0; start != nullptr && tried < kMaxPathStarts; ++tried) {
        DagPath<char16_t> rest = reader;
        CNode* node = start;
        std::u16string_view component;
        while (node != nullptr && rest.Next(&component)) node = Child(node, component);
        if (!rest.Valid()) return nullptr;
        if (node != nullptr) return node;
        auto next = nextSameName_.find(start);
        start = next == nextSameName_.end() ? nullptr : next->second;
    }
    return nullptr;
}
