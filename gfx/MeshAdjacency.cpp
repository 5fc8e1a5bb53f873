// ID3DXMesh::GenerateAdjacency: for every triangle edge, the triangle across it. Vertices are first
// welded by position on a hashed grid, then edges are grouped by their welded end points; both in linear time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "gfx/Mesh.h"

namespace {

constexpr DWORD kNone = 0xFFFFFFFFu;

// Coordinates whose grid cell number would not fit are keyed by their exact bits: at that magnitude
// neighbouring floats are already farther apart than any epsilon that produced the grid.
constexpr std::int64_t kExactTag = std::int64_t(1) << 62;
constexpr double kGridLimit = 4503599627370496.0;  // 2^52

std::uint64_t Mix(std::int64_t kx, std::int64_t ky, std::int64_t kz) {
    std::uint64_t h = std::uint64_t(kx) * 0x9E3779B97F4A7C15ull;
    h ^= std::uint64_t(ky) * 0xC2B2AE3D27D4EB4Full;
    h ^= std::uint64_t(kz) * 0x165667B19E3779F9ull;
    h ^= h >> 31;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

size_t PowerOfTwoAtLeast(size_t n) {
    size_t p = 16;
    while (p < n) p <<= 1;
    return p;
}

// Cells are kCellWidth epsilons wide: a point within epsilon of another lies in the same cell or, when it
// is within epsilon of a cell side, in the neighbour across that side. Wider cells mean fewer neighbours
// to look at (on average (1 + 2 / width)^3 cells a point) but more representatives a cell can hold (width^3).
constexpr double kCellWidth = 4.0;
constexpr double kNearSide = 1.0 / kCellWidth + 1e-9;  // a little generous against rounding
// The grid is shifted by an odd fraction of a cell so that round coordinates (0, 0.5, 10, ...), the common
// case, fall inside cells rather than on their sides, where they would need their neighbours looked at.
constexpr double kGridShift = 0.381966011250105;

// Cell of one coordinate and the neighbouring cell that a point within epsilon may fall into.
struct Axis {
    std::int64_t cell[2];
    int count;  // 1 or 2
};

Axis AxisCells(float p, double invCell, bool grid) {
    Axis a{};
    if (grid) {
        const double q = double(p) * invCell + kGridShift;
        if (std::fabs(q) < kGridLimit) {
            const double f = std::floor(q);
            const double frac = q - f;
            a.cell[0] = static_cast<std::int64_t>(f);
            a.count = 1;
            if (frac < kNearSide) a.cell[a.count++] = a.cell[0] - 1;
            else if (frac > 1.0 - kNearSide) a.cell[a.count++] = a.cell[0] + 1;
            return a;
        }
    }
    if (p == 0) p = 0;  // -0 and +0 are one position
    std::uint32_t bits;
    std::memcpy(&bits, &p, 4);
    a.cell[0] = kExactTag + bits;
    a.count = 1;
    return a;
}

// Welds vertices whose positions differ by at most epsilon in each coordinate: rep[v] is the first
// earlier vertex (in index order) found within epsilon of v, or v itself. A match lies in the point's own
// cell or in one of at most seven neighbours across the sides it is near; a cell holds at most
// kCellWidth^3 representatives. A bitmap of occupied cells saves most probes.
// Representatives are vertices whose position is finite; a NaN or infinite position matches nothing.
bool WeldPositions(const BYTE* vertices, DWORD stride, DWORD offset, DWORD count, float epsilon,
                   std::vector<DWORD>& rep) {
    const bool grid = epsilon > 0 && std::isfinite(epsilon);
    const double cell = grid ? kCellWidth * double(epsilon) : 0.0;
    const double invCell = grid ? 1.0 / cell : 0.0;
    const float eps = epsilon > 0 ? epsilon : 0.0f;  // NaN and negative mean exact

    const size_t tableSize = PowerOfTwoAtLeast(size_t(count) * 2);
    const size_t tableMask = tableSize - 1;
    const size_t bitCount = PowerOfTwoAtLeast(size_t(count) * 16);
    const size_t bitMask = bitCount - 1;
    struct Slot {
        std::uint32_t tag;
        DWORD vertex;
    };
    std::vector<Slot> table;
    std::vector<std::uint64_t> occupied;
    try {
        rep.resize(count);
        table.assign(tableSize, Slot{0, kNone});
        occupied.assign(bitCount / 64, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }

    auto position = [&](DWORD v) {
        const float* p = reinterpret_cast<const float*>(vertices + size_t(v) * stride + offset);
        return p;
    };
    auto near = [&](const float* a, const float* b) {
        return std::fabs(a[0] - b[0]) <= eps && std::fabs(a[1] - b[1]) <= eps && std::fabs(a[2] - b[2]) <= eps;
    };

    // The cells of a vertex are hashed well ahead of its turn and their bitmap words prefetched; halfway
    // there, the table slots of the occupied ones (and of its own cell, for the insertion) are prefetched.
    // The cache misses of many vertices thus overlap instead of following one another.
    struct Cells {
        std::uint64_t hash[8];  // own cell first
        int count;              // 0: the position matches nothing (not finite)
    };
    auto bitOf = [&](std::uint64_t h) { return size_t(h >> 20) & bitMask; };
    auto hashCells = [&](DWORD v, Cells& c) {
        float p[3];
        std::memcpy(p, position(v), 12);
        c.count = 0;
        if (!(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]))) return;
        const Axis ax = AxisCells(p[0], invCell, grid);
        const Axis ay = AxisCells(p[1], invCell, grid);
        const Axis az = AxisCells(p[2], invCell, grid);
        for (int ix = 0; ix < ax.count; ++ix)
            for (int iy = 0; iy < ay.count; ++iy)
                for (int iz = 0; iz < az.count; ++iz) c.hash[c.count++] = Mix(ax.cell[ix], ay.cell[iy], az.cell[iz]);
        for (int i = 0; i < c.count; ++i) __builtin_prefetch(&occupied[bitOf(c.hash[i]) >> 6]);
    };
    auto prefetchSlots = [&](const Cells& c) {
        if (c.count > 0) __builtin_prefetch(&table[size_t(c.hash[0]) & tableMask]);
        for (int i = 1; i < c.count; ++i) {
            const size_t bit = bitOf(c.hash[i]);
            if (occupied[bit >> 6] & (std::uint64_t(1) << (bit & 63))) __builtin_prefetch(&table[size_t(c.hash[i]) & tableMask]);
        }
    };
    constexpr DWORD kAhead = 32, kHalf = kAhead / 2;
    Cells ring[kAhead];
    for (DWORD v = 0; v < kAhead && v < count; ++v) hashCells(v, ring[v]);
    for (DWORD v = 0; v < kHalf && v < count; ++v) prefetchSlots(ring[v]);

    for (DWORD v = 0; v < count; ++v) {
        Cells& c = ring[v % kAhead];
        rep[v] = v;
        DWORD found = kNone;
        const float* p = position(v);
        for (int i = 0; i < c.count && found == kNone; ++i) {
            const std::uint64_t h = c.hash[i];
            const size_t bit = bitOf(h);
            if ((occupied[bit >> 6] & (std::uint64_t(1) << (bit & 63))) == 0) continue;
            const std::uint32_t tag = std::uint32_t(h >> 32);
            for (size_t s = size_t(h) & tableMask; table[s].vertex != kNone; s = (s + 1) & tableMask) {
                if (table[s].tag == tag && near(p, position(table[s].vertex))) {
                    found = table[s].vertex;
                    break;
                }
            }
        }
        if (found != kNone) {
            rep[v] = found;
        } else if (c.count > 0) {
            const std::uint64_t own = c.hash[0];
            size_t s = size_t(own) & tableMask;
            while (table[s].vertex != kNone) s = (s + 1) & tableMask;
            table[s] = Slot{std::uint32_t(own >> 32), v};
            const size_t bit = bitOf(own);
            occupied[bit >> 6] |= std::uint64_t(1) << (bit & 63);
        }
        if (v + kAhead < count) hashCells(v + kAhead, c);
        if (v + kHalf < count) prefetchSlots(ring[(v + kHalf) % kAhead]);
    }
    return true;
}

}  // namespace

HRESULT ID3DXMesh::GenerateAdjacency(float epsilon, DWORD* adjacency) {
    if (adjacency == nullptr) return D3DERR_INVALIDCALL;
    const DWORD faces = numFaces_;
    const DWORD verts = numVertices_;
    std::fill(adjacency, adjacency + size_t(faces) * 3, kNone);

    // Welded vertex of every vertex; without a position every vertex stands for itself.
    std::vector<DWORD> rep;
    const D3DVERTEXELEMENT9* pos = FindElement(D3DDECLUSAGE_POSITION, 0);
    if (pos != nullptr && pos->Type == D3DDECLTYPE_FLOAT3) {
        if (!WeldPositions(vertices_.data(), stride_, pos->Offset, verts, epsilon, rep)) return E_OUTOFMEMORY;
    } else {
        try {
            rep.resize(verts);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        for (DWORD v = 0; v < verts; ++v) rep[v] = v;
    }

    // Half-edges grouped by their lower welded end point (counting sort, stable in face order), each
    // carrying its upper end point, its slot (3 * face + edge) and its direction in the top bit.
    struct HalfEdge {
        DWORD hi;
        DWORD slot;  // bit 31: runs from the higher to the lower end point
    };
    std::vector<DWORD> start;
    std::vector<HalfEdge> edges;
    try {
        start.assign(size_t(verts) + 1, 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // First pass: the welded corners of every usable triangle, kept in the adjacency array for the second
    // pass (a triangle left out has kNone in its first slot), and the size of every group.
    size_t total = 0;
    for (DWORD f = 0; f < faces; ++f) {
        DWORD* r = adjacency + size_t(f) * 3;
        bool usable = true;
        for (int k = 0; k < 3; ++k) {
            const DWORD i = indices_[size_t(f) * 3 + k];
            if (i >= verts) {  // an index out of range joins nothing
                usable = false;
                break;
            }
            r[k] = rep[i];
        }
        // Degenerate triangles have no neighbours.
        if (!usable || r[0] == r[1] || r[1] == r[2] || r[0] == r[2]) {
            r[0] = kNone;
            continue;
        }
        for (int k = 0; k < 3; ++k) ++start[std::min(r[k], r[(k + 1) % 3]) + 1];
        total += 3;
    }
    for (DWORD v = 0; v < verts; ++v) start[v + 1] += start[v];
    try {
        edges.resize(total);
        std::vector<DWORD> fill(start.begin(), start.end() - 1);
        for (DWORD f = 0; f < faces; ++f) {
            const DWORD* r = adjacency + size_t(f) * 3;
            if (r[0] == kNone) continue;
            for (int k = 0; k < 3; ++k) {
                const DWORD a = r[k], b = r[(k + 1) % 3];
                const DWORD lo = std::min(a, b), hi = std::max(a, b);
                edges[fill[lo]++] = HalfEdge{hi, (f * 3 + k) | (a > b ? 0x80000000u : 0u)};
            }
        }
    } catch (const std::bad_alloc&) {
        std::fill(adjacency, adjacency + size_t(faces) * 3, kNone);
        return E_OUTOFMEMORY;
    }
    std::fill(adjacency, adjacency + size_t(faces) * 3, kNone);

    // Within each group, half-edges with the same upper end point share an edge. Opposite directions are
    // paired first, in face order (the usual case: two consistently wound neighbours); half-edges left over
    // in one direction are then paired with each other in order; an odd one out has no neighbour.
    auto link = [&](DWORD s1, DWORD s2) {
        s1 &= 0x7FFFFFFFu;
        s2 &= 0x7FFFFFFFu;
        adjacency[s1] = s2 / 3;
        adjacency[s2] = s1 / 3;
    };
    std::vector<DWORD> pending[2];
    try {
    for (DWORD v = 0; v < verts; ++v) {
        HalfEdge* b = edges.data() + start[v];
        HalfEdge* e = edges.data() + start[v + 1];
        const size_t n = size_t(e - b);
        if (n < 2) continue;
        if (n <= 16) {
            for (HalfEdge* i = b + 1; i < e; ++i) {  // stable insertion sort by hi
                const HalfEdge x = *i;
                HalfEdge* j = i;
                for (; j > b && (j - 1)->hi > x.hi; --j) *j = *(j - 1);
                *j = x;
            }
        } else {
            std::stable_sort(b, e, [](const HalfEdge& x, const HalfEdge& y) { return x.hi < y.hi; });
        }
        for (HalfEdge* run = b; run < e;) {
            HalfEdge* runEnd = run + 1;
            while (runEnd < e && runEnd->hi == run->hi) ++runEnd;
            if (runEnd - run == 2) {
                link(run[0].slot, run[1].slot);  // either way round, two half-edges pair up
            } else if (runEnd - run > 2) {
                pending[0].clear();
                pending[1].clear();
                size_t head[2] = {0, 0};
                for (HalfEdge* h = run; h < runEnd; ++h) {
                    const int dir = (h->slot >> 31) != 0;
                    const int other = 1 - dir;
                    if (head[other] < pending[other].size()) {
                        link(pending[other][head[other]++], h->slot);
                    } else {
                        pending[dir].push_back(h->slot);
                    }
                }
                for (int d = 0; d < 2; ++d) {
                    for (size_t i = head[d]; i + 1 < pending[d].size(); i += 2) link(pending[d][i], pending[d][i + 1]);
                }
            }
            run = runEnd;
        }
    }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
