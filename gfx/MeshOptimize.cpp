// ID3DXMesh::OptimizeInplace: triangles sorted by attribute into the attribute table, each range
// reordered for the vertex cache and the vertices renumbered in fetch order (meshoptimizer).
#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>

#include "gfx/Mesh.h"

namespace {

constexpr DWORD kNone = 0xFFFFFFFFu;
// Above this sum of squared vertex valences per index a range is ordered by the FIFO optimiser; an
// ordinary mesh (valence about 6) stays far below it.
constexpr unsigned long long kMaxValenceSquaresPerIndex = 64;

// order[new face] = old face: faces stably sorted by attribute.
void SortFacesByAttribute(const std::vector<DWORD>& attributes, std::vector<DWORD>& order) {
    const size_t faces = attributes.size();
    order.resize(faces);
    DWORD maxAttr = 0;
    for (DWORD a : attributes) maxAttr = std::max(maxAttr, a);
    if (size_t(maxAttr) < faces + 65536) {
        std::vector<DWORD> start(size_t(maxAttr) + 2, 0);
        for (DWORD a : attributes) ++start[size_t(a) + 1];
        for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
        for (size_t f = 0; f < faces; ++f) order[start[attributes[f]]++] = DWORD(f);
    } else {
        // Sparse, large attribute numbers: a comparison sort keeps the memory to the face count.
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&](DWORD x, DWORD y) { return attributes[x] < attributes[y]; });
    }
}

// A triangle rotated so that its smallest index comes first, and the rotation used.
struct TriangleKey {
    std::array<DWORD, 3> v;
    int rotation;
};
TriangleKey KeyOf(const DWORD* t) {
    int r = 0;
    if (t[1] < t[r]) r = 1;
    if (t[2] < t[r]) r = 2;
    return TriangleKey{{t[r], t[(r + 1) % 3], t[(r + 2) % 3]}, r};
}

// For triangles `after` that are a reordering of `before` (local index lists of one range, n triangles),
// source[i] = the triangle of `before` that became triangle i, and turn[i] how far its corners moved:
// new corner m is old corner (m + turn[i]) mod 3.
void MatchTriangles(const DWORD* before, const DWORD* after, size_t n, std::vector<DWORD>& source,
                    std::vector<int>& turn) {
    std::vector<DWORD> sorted(n);
    std::iota(sorted.begin(), sorted.end(), 0u);
    std::vector<TriangleKey> keys(n);
    for (size_t i = 0; i < n; ++i) keys[i] = KeyOf(before + 3 * i);
    std::sort(sorted.begin(), sorted.end(), [&](DWORD x, DWORD y) {
        return keys[x].v != keys[y].v ? keys[x].v < keys[y].v : x < y;
    });
    std::vector<size_t> cursor(n);
    std::iota(cursor.begin(), cursor.end(), size_t(0));
    source.resize(n);
    turn.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const TriangleKey k = KeyOf(after + 3 * i);
        auto it = std::lower_bound(sorted.begin(), sorted.end(), k.v,
                                   [&](DWORD x, const std::array<DWORD, 3>& v) { return keys[x].v < v; });
        const size_t runStart = size_t(it - sorted.begin());
        const size_t at = cursor[runStart]++;  // equal triangles are taken in their old order
        const DWORD old = sorted[at];
        source[i] = old;
        turn[i] = (keys[old].rotation - k.rotation + 3) % 3;
    }
}

}  // namespace

HRESULT ID3DXMesh::OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                   void** vertexRemap) {
    if ((flags & ~(D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE)) != 0) return D3DERR_INVALIDCALL;
    if (adjacencyOut != nullptr && adjacencyIn == nullptr) return D3DERR_INVALIDCALL;
    if (vertexRemap != nullptr) *vertexRemap = nullptr;
    const bool cache = (flags & D3DXMESHOPT_VERTEXCACHE) != 0;
    const bool sort = cache || (flags & D3DXMESHOPT_ATTRSORT) != 0;
    const size_t faces = numFaces_;
    const size_t verts = numVertices_;
    if (cache) {
        for (DWORD i : indices_) {
            if (i >= verts) return D3DERR_INVALIDCALL;  // the cache optimiser needs every index valid
        }
    }
    const bool wantFaceMap = faceRemap != nullptr || adjacencyOut != nullptr;

    try {
        std::vector<DWORD> order;  // order[new face] = old face
        if (sort) {
            SortFacesByAttribute(attributes_, order);
        } else {
            order.resize(faces);
            std::iota(order.begin(), order.end(), 0u);
        }
        std::vector<int> turn(wantFaceMap ? faces : 0, 0);  // corner rotation of each new face

        std::vector<DWORD> newIndices(faces * 3), newAttributes(faces);
        for (size_t f = 0; f < faces; ++f) {
            std::memcpy(&newIndices[f * 3], &indices_[size_t(order[f]) * 3], 12);
            newAttributes[f] = attributes_[order[f]];
        }

        // Ranges of equal attribute in the new order.
        std::vector<D3DXATTRIBUTERANGE> table;
        if (sort) {
            for (size_t f = 0; f < faces;) {
                size_t e = f + 1;
                while (e < faces && newAttributes[e] == newAttributes[f]) ++e;
                table.push_back(D3DXATTRIBUTERANGE{newAttributes[f], DWORD(f), DWORD(e - f), 0, 0});
                f = e;
            }
        }

        std::vector<BYTE> newVertices;
        std::vector<DWORD> vertexOrder;  // vertexOrder[new vertex] = old vertex
        if (cache) {
            // Each range alone, in its own compact numbering, so the work stays proportional to the range.
            std::vector<DWORD> localOf(verts, kNone), globals, localIn, localOut, source;
            std::vector<int> localTurn;
            std::vector<DWORD> rangeOrder;
            std::vector<unsigned> valence;
            for (const D3DXATTRIBUTERANGE& r : table) {
                const size_t n = r.FaceCount;
                DWORD* idx = &newIndices[size_t(r.FaceStart) * 3];
                globals.clear();
                localIn.resize(n * 3);
                localOut.resize(n * 3);
                for (size_t i = 0; i < n * 3; ++i) {
                    DWORD& l = localOf[idx[i]];
                    if (l == kNone) {
                        l = DWORD(globals.size());
                        globals.push_back(idx[i]);
                    }
                    localIn[i] = l;
                }
                // The cache optimiser's time grows with the square of a vertex's triangle count (a
                // fan of 40000 triangles around one vertex takes seconds); ranges with such vertices
                // take the linear FIFO optimiser instead.
                valence.assign(globals.size(), 0);
                for (size_t i = 0; i < n * 3; ++i) ++valence[localIn[i]];
                unsigned long long valenceSquares = 0;
                for (unsigned long long d : valence) valenceSquares += d * d;
                if (valenceSquares > kMaxValenceSquaresPerIndex * n * 3) {
                    meshopt_optimizeVertexCacheFifo(localOut.data(), localIn.data(), n * 3, globals.size(), 16);
                } else {
                    meshopt_optimizeVertexCache(localOut.data(), localIn.data(), n * 3, globals.size());
                }
                if (wantFaceMap) {
                    MatchTriangles(localIn.data(), localOut.data(), n, source, localTurn);
                    rangeOrder.assign(order.begin() + r.FaceStart, order.begin() + r.FaceStart + n);
                    for (size_t i = 0; i < n; ++i) {
                        order[r.FaceStart + i] = rangeOrder[source[i]];
                        turn[r.FaceStart + i] = localTurn[i];
                    }
                }
                for (size_t i = 0; i < n * 3; ++i) idx[i] = globals[localOut[i]];
                for (DWORD g : globals) localOf[g] = kNone;
            }
            // The ranges' work lists go before the vertices are copied, which is the step's peak.
            for (std::vector<DWORD>* list : {&localOf, &globals, &localIn, &localOut, &source, &rangeOrder})
                std::vector<DWORD>().swap(*list);
            std::vector<unsigned>().swap(valence);
            std::vector<int>().swap(localTurn);

            // Vertices in order of first use; vertices no triangle uses keep their order at the end.
            std::vector<unsigned int> remap(verts);  // old -> new
            size_t next = meshopt_optimizeVertexFetchRemap(remap.data(), newIndices.data(), faces * 3, verts);
            for (size_t v = 0; v < verts; ++v) {
                if (remap[v] == ~0u) remap[v] = static_cast<unsigned int>(next++);
            }
            newVertices.resize(vertices_.size());
            vertexOrder.resize(verts);
            for (size_t v = 0; v < verts; ++v) {
                std::memcpy(&newVertices[size_t(remap[v]) * stride_], &vertices_[v * stride_], stride_);
                vertexOrder[remap[v]] = DWORD(v);
            }
            for (DWORD& i : newIndices) i = remap[i];
        }

        for (D3DXATTRIBUTERANGE& r : table) {
            DWORD lo = kNone, hi = 0;
            for (size_t i = size_t(r.FaceStart) * 3; i < size_t(r.FaceStart + r.FaceCount) * 3; ++i) {
                const DWORD v = newIndices[i];
                if (v >= verts) continue;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            r.VertexStart = lo == kNone ? 0 : lo;
            r.VertexCount = lo == kNone ? 0 : hi - lo + 1;
        }

        std::vector<DWORD> newAdjacency;
        if (adjacencyOut != nullptr) {
            std::vector<DWORD> newOf(faces);
            for (size_t f = 0; f < faces; ++f) newOf[order[f]] = DWORD(f);
            newAdjacency.resize(faces * 3);
            for (size_t f = 0; f < faces; ++f) {
                for (int m = 0; m < 3; ++m) {
                    const DWORD n = adjacencyIn[size_t(order[f]) * 3 + (m + turn[f]) % 3];
                    newAdjacency[f * 3 + m] = n < faces ? newOf[n] : kNone;
                }
            }
        }
        DWORD* remapOut = nullptr;
        if (vertexRemap != nullptr) {
            remapOut = static_cast<DWORD*>(std::malloc(verts * sizeof(DWORD)));
            if (remapOut == nullptr) return E_OUTOFMEMORY;
            for (size_t v = 0; v < verts; ++v) remapOut[v] = cache ? vertexOrder[v] : DWORD(v);
        }

        // Everything is built: commit (nothing below can fail).
        indices_.swap(newIndices);
        attributes_.swap(newAttributes);
        if (cache) vertices_.swap(newVertices);
        if (sort) attributeTable_.swap(table);
        if (adjacencyOut != nullptr) std::copy(newAdjacency.begin(), newAdjacency.end(), adjacencyOut);
        if (faceRemap != nullptr) std::copy(order.begin(), order.end(), faceRemap);
        if (vertexRemap != nullptr) *vertexRemap = remapOut;
        dirty_ = true;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
