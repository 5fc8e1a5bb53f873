// VertexMergeTable: the drawable vertices of a mesh under construction, each made once per key
// (a first-mesh vertex) and 52-byte content, found again by a hash of both in near-constant time.
#pragma once
#include <cstdint>

#include "gfx/GrowableArray.h"
#include "nodes/SkinnedVertex.h"
#include "nodes/WorkBuffer.h"

class VertexMergeTable {
public:
    // Room for about expectedVertices before the table first grows.
    HRESULT Reserve(int expectedVertices);
    // The number of the vertex made under key whose bytes equal those of vertex, compared byte by
    // byte (so -0.0 and 0.0 differ); otherwise vertex is appended and its number (the previous
    // count) answered.
    HRESULT FindOrAdd(int key, const SkinnedVertex& vertex, int* number);

    // The vertices in order of making.
    const GrowableArray<SkinnedVertex>& Vertices() const { return vertices_; }
    void RemoveAll();

private:
    static std::uint64_t Hash(int key, const SkinnedVertex& vertex);
    HRESULT Grow(size_t slots);

    GrowableArray<SkinnedVertex> vertices_;
    GrowableArray<int> keys_;                 // the key each vertex was made under
    WorkBuffer<std::uint32_t> slots_;         // vertex number + 1, 0 when empty; a power of two long
};
