// VertexMergeTable: drawable vertices made once per key and content, found again through an
// open-addressing hash table of vertex numbers, kept at most half full.
#include "nodes/VertexMergeTable.h"

#include <cstring>

std::uint64_t VertexMergeTable::Hash(int key, const SkinnedVertex& vertex) {
    std::uint32_t words[13];
    std::memcpy(words, &vertex, sizeof(words));
    std::uint64_t h = static_cast<std::uint32_t>(key) * 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 13; ++i) {
        h = (h ^ words[i]) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    return h ^ (h >> 32);
}

HRESULT VertexMergeTable::Reserve(int expectedVertices) {
    if (expectedVertices < 0) expectedVertices = 0;
    HRESULT hr = vertices_.Reserve(expectedVertices > 0 ? expectedVertices : 1);
    if (SUCCEEDED(hr)) hr = keys_.Reserve(expectedVertices > 0 ? expectedVertices : 1);
    if (FAILED(hr)) return hr;
    size_t slots = 16;
    while (slots < 2 * static_cast<size_t>(expectedVertices)) slots *= 2;
    return slots > slots_.Size() ? Grow(slots) : S_OK;
}

HRESULT VertexMergeTable::Grow(size_t slots) {
    WorkBuffer<std::uint32_t> grown;
    HRESULT hr = grown.Allocate(slots, 0);
    if (FAILED(hr)) return hr;
    size_t mask = slots - 1;
    for (int v = 0; v < vertices_.GetSize(); ++v) {
        size_t at = Hash(keys_[v], vertices_[v]) & mask;
        while (grown[at] != 0) at = (at + 1) & mask;
        grown[at] = static_cast<std::uint32_t>(v) + 1;
    }
    slots_ = std::move(grown);
    return S_OK;
}

HRESULT VertexMergeTable::FindOrAdd(int key, const SkinnedVertex& vertex, int* number) {
    if (slots_.Size() == 0) {
        HRESULT hr = Grow(16);
        if (FAILED(hr)) return hr;
    }
    size_t mask = slots_.Size() - 1;
    size_t at = Hash(key, vertex) & mask;
    for (; slots_[at] != 0; at = (at + 1) & mask) {
        int v = static_cast<int>(slots_[at] - 1);
        if (keys_[v] == key && std::memcmp(&vertices_[v], &vertex, sizeof(SkinnedVertex)) == 0) {
            *number = v;
            return S_OK;
        }
    }
    int v = vertices_.GetSize();
    if (v == 0x7ffffffe) return E_OUTOFMEMORY;
    HRESULT hr = vertices_.Reserve(v + 1);
    if (SUCCEEDED(hr)) hr = keys_.Reserve(v + 1);
    if (FAILED(hr)) return hr;
    vertices_.Add(vertex);
    keys_.Add(key);
    slots_[at] = static_cast<std::uint32_t>(v) + 1;
    *number = v;
    if (2 * static_cast<size_t>(vertices_.GetSize()) > slots_.Size()) return Grow(2 * slots_.Size());
    return S_OK;
}

void VertexMergeTable::RemoveAll() {
    vertices_.RemoveAll();
    keys_.RemoveAll();
    slots_.Release();
}
