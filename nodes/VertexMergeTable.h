// VertexMergeTable: the drawable vertices of a mesh under construction, each made once per key
// (a first-mesh vertex) and 68-byte content. Each key has a bucket of the vertices made under it;
// a key whose bucket grows long is looked up through a hash of key and content instead, so that
// finding or adding takes near-constant time whatever the input.
#pragma once
#include <cstdint>

#include "gfx/GrowableArray.h"
#include "nodes/SkinnedVertex.h"
#include "nodes/WorkBuffer.h"

class VertexMergeTable {
public:
    // Keys 0 to keyCount - 1; room for about expectedVertices before the vertex list grows.
    HRESULT Reset(int keyCount, int expectedVertices);
    // The number of the vertex made under key whose bytes equal those of vertex, compared byte by
    // byte (so -0.0 and 0.0 differ); otherwise vertex is appended and its number (the previous
    // count) answered.
    HRESULT FindOrAdd(int key, const SkinnedVertex& vertex, int* number);

    // The vertices in order of making.
    const GrowableArray<SkinnedVertex>& Vertices() const { return vertices_; }
    void RemoveAll();

private:
    // A bucket longer than this moves its key to the hash table.
    static constexpr int kLongBucket = 8;

    struct Slot {
        int key;
        int vertex;  // -1 when empty
    };
    static std::uint64_t Hash(int key, const SkinnedVertex& vertex);
    HRESULT HashKey(int key);  // enters every vertex of the key's bucket into the hash table
    HRESULT InsertHashed(int key, int vertex);
    HRESULT GrowHash(size_t slots);

    GrowableArray<SkinnedVertex> vertices_;
    GrowableArray<int> nextInBucket_;  // per vertex: the vertex made before it under its key, or -1
    WorkBuffer<int> bucketHead_;       // per key: the latest vertex made under it, or -1
    WorkBuffer<std::uint8_t> bucketLength_;  // per key, up to kLongBucket + 1 (then the key is hashed)
    WorkBuffer<Slot> hash_;            // open addressing, a power of two long, at most half full
    size_t hashed_ = 0;
};
