// VertexMergeTable: drawable vertices made once per key and content. Short per-key buckets keep
// neighbouring lookups close in memory; long ones go to an open-addressing hash table.
#include "nodes/VertexMergeTable.h"

#include <cstring>

std::uint64_t VertexMergeTable::Hash(int key, const SkinnedVertex& vertex) {
    std::uint32_t words[sizeof(SkinnedVertex) / sizeof(std::uint32_t)];
    std::memcpy(words, &vertex, sizeof(words));
    std::uint64_t h = static_cast<std::uint32_t>(key) * 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < sizeof(words) / sizeof(words[0]); ++i) {
        h = (h ^ words[i]) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    return h ^ (h >> 32);
}

HRESULT VertexMergeTable::Reset(int keyCount, int expectedVertices) {
    RemoveAll();
    if (keyCount < 0) keyCount = 0;
    if (expectedVertices < 1) expectedVertices = 1;
    HRESULT hr = vertices_.Reserve(expectedVertices);
    if (SUCCEEDED(hr)) hr = nextInBucket_.Reserve(expectedVertices);
    if (SUCCEEDED(hr)) hr = bucketHead_.Allocate(static_cast<size_t>(keyCount), -1);
    if (SUCCEEDED(hr)) hr = bucketLength_.Allocate(static_cast<size_t>(keyCount), 0);
    return hr;
}

HRESULT VertexMergeTable::GrowHash(size_t slots) {
    WorkBuffer<Slot> grown;
    HRESULT hr = grown.Allocate(slots, Slot{0, -1});
    if (FAILED(hr)) return hr;
    const size_t mask = slots - 1;
    for (size_t i = 0; i < hash_.Size(); ++i) {
        const Slot& slot = hash_[i];
        if (slot.vertex < 0) continue;
        size_t at = Hash(slot.key, vertices_[slot.vertex]) & mask;
        while (grown[at].vertex >= 0) at = (at + 1) & mask;
        grown[at] = slot;
    }
    hash_ = std::move(grown);
    return S_OK;
}

HRESULT VertexMergeTable::InsertHashed(int key, int vertex) {
    if (2 * (hashed_ + 1) > hash_.Size()) {
        HRESULT hr = GrowHash(hash_.Size() == 0 ? 64 : 2 * hash_.Size());
        if (FAILED(hr)) return hr;
    }
    const size_t mask = hash_.Size() - 1;
    size_t at = Hash(key, vertices_[vertex]) & mask;
    while (hash_[at].vertex >= 0) at = (at + 1) & mask;
    hash_[at] = Slot{key, vertex};
    ++hashed_;
    return S_OK;
}

HRESULT VertexMergeTable::HashKey(int key) {
    for (int v = bucketHead_[key]; v != -1; v = nextInBucket_[v]) {
        HRESULT hr = InsertHashed(key, v);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT VertexMergeTable::FindOrAdd(int key, const SkinnedVertex& vertex, int* number) {
    if (key < 0 || static_cast<size_t>(key) >= bucketHead_.Size()) return E_INVALIDARG;
    const bool hashed = bucketLength_[key] > kLongBucket;
    if (hashed) {
        const size_t mask = hash_.Size() - 1;
        for (size_t at = Hash(key, vertex) & mask; hash_[at].vertex >= 0; at = (at + 1) & mask) {
            const Slot& slot = hash_[at];
            if (slot.key == key && std::memcmp(&vertices_[slot.vertex], &vertex, sizeof(SkinnedVertex)) == 0) {
                *number = slot.vertex;
                return S_OK;
            }
        }
    } else {
        for (int v = bucketHead_[key]; v != -1; v = nextInBucket_[v]) {
            if (std::memcmp(&vertices_[v], &vertex, sizeof(SkinnedVertex)) == 0) {
                *number = v;
                return S_OK;
            }
        }
    }
    const int v = vertices_.GetSize();
    if (v == 0x7ffffffe) return E_OUTOFMEMORY;
    HRESULT hr = vertices_.Reserve(v + 1);
    if (SUCCEEDED(hr)) hr = nextInBucket_.Reserve(v + 1);
    if (FAILED(hr)) return hr;
    vertices_.Add(vertex);
    nextInBucket_.Add(bucketHead_[key]);
    bucketHead_[key] = v;
    if (hashed) {
        hr = InsertHashed(key, v);
    } else if (++bucketLength_[key] > kLongBucket) {
        hr = HashKey(key);
    }
    if (FAILED(hr)) return hr;
    *number = v;
    return S_OK;
}

void VertexMergeTable::RemoveAll() {
    vertices_.RemoveAll();
    nextInBucket_.RemoveAll();
    bucketHead_.Release();
    bucketLength_.Release();
    hash_.Release();
    hashed_ = 0;
}
