// Tests of the key-corner search: the fast search and the stamped walks against a direct reading of
// the walks (every visited flag cleared for every corner), on many random meshes and link slots.
#include "nodes/KeyCornerSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "nodes/FirstMesh.h"
#include "nodes/MeshTestInput.h"

namespace {

using Slots = std::vector<int>;

std::vector<LinkSlots> Interleave(const Slots& A, const Slots& B) {
    std::vector<LinkSlots> slots(A.size());
    for (size_t c = 0; c < A.size(); ++c) slots[c] = LinkSlots{A[c], B[c]};
    return slots;
}

// The walks exactly as described: flags cleared for every unmarked corner, walk 1 from slot A,
// walk 2 from slot B keeping walk 1's flags, c itself never flagged beforehand.
std::vector<int> DirectKeys(const Slots& A, const Slots& B) {
    const int n = static_cast<int>(A.size());
    std::vector<bool> marked(n, false);
    std::vector<int> keys(n);
    for (int c = 0; c < n; ++c) {
        int key = -1;
        if (marked[c]) {
            key = c;
        } else {
            std::vector<bool> visited(n, false);
            int w = A[c];
            while (w != -1) {
                if (marked[w]) {
                    key = w;
                    break;
                }
                visited[w] = true;
                if (A[w] != -1 && !visited[A[w]]) {
                    w = A[w];
                } else if (B[w] != -1 && !visited[B[w]]) {
                    w = B[w];
                } else {
                    w = -1;
                }
            }
            if (key == -1) {
                w = B[c];
                if (w == -1) {
                    key = c;
                } else {
                    for (;;) {
                        if (marked[w]) {
                            key = w;
                            break;
                        }
                        visited[w] = true;
                        if (A[w] != -1 && !visited[A[w]]) {
                            w = A[w];
                        } else if (B[w] != -1 && !visited[B[w]]) {
                            w = B[w];
                        } else {
                            key = w;
                            break;
                        }
                    }
                }
            }
        }
        marked[key] = true;
        keys[c] = key;
    }
    return keys;
}

// The first mesh as described, step by step, with the direct walks: vertex positions (as the
// scene vertex of each key corner) and the triangle indices.
struct DirectFirstMesh {
    Slots slotA, slotB;
    std::vector<int> vertexSceneVertex;
    std::vector<int> indices;
};

DirectFirstMesh DirectBuild(const MeshInput& m) {
    DirectFirstMesh out;
    const int vertexCount = static_cast<int>(m.positions.size());
    const int edgeCount = static_cast<int>(m.edges.size());
    std::vector<int> cornerVertex, pair0, pair1, faceStart;
    std::vector<int> firstUse(edgeCount, -1), secondUse(edgeCount, -1);
    for (const auto& face : m.faces) {
        bool usable = true;
        for (int entry : face) {
            int e = entry >= 0 ? entry : -(entry + 1);
            if (e >= edgeCount || m.edges[e][0] < 0 || m.edges[e][0] >= vertexCount || m.edges[e][1] < 0 ||
                m.edges[e][1] >= vertexCount)
                usable = false;
        }
        if (!usable) {
            faceStart.push_back(-1);
            continue;
        }
        int s = static_cast<int>(cornerVertex.size());
        faceStart.push_back(s);
        int n = static_cast<int>(face.size());
        for (int k = 0; k < n; ++k) {
            int c = s + k, succ = s + (k + 1) % n;
            int entry = face[k];
            int e = entry >= 0 ? entry : -(entry + 1);
            cornerVertex.push_back(entry >= 0 ? m.edges[e][0] : m.edges[e][1]);
            pair0.push_back(entry >= 0 ? c : succ);
            pair1.push_back(entry >= 0 ? succ : c);
            if (firstUse[e] == -1) {
                firstUse[e] = c;
            } else {
                secondUse[e] = c;
            }
        }
    }
    const int corners = static_cast<int>(cornerVertex.size());
    out.slotA.assign(corners, -1);
    out.slotB.assign(corners, -1);
    auto link = [&](int x, int y) { (out.slotA[x] == -1 ? out.slotA[x] : out.slotB[x]) = y; };
    for (int e = 0; e < edgeCount; ++e) {
        if (m.edges[e][2] == 0 || firstUse[e] == -1 || secondUse[e] == -1) continue;
        int a0 = pair0[firstUse[e]], a1 = pair1[firstUse[e]], b0 = pair0[secondUse[e]], b1 = pair1[secondUse[e]];
        link(b0, a0);
        link(b1, a1);
        link(a0, b0);
        link(a1, b1);
    }
    std::vector<int> keys = DirectKeys(out.slotA, out.slotB);
    std::vector<int> keyVertex(corners, -1), u(corners);
    for (int c = 0; c < corners; ++c) {
        if (keyVertex[keys[c]] == -1) {
            keyVertex[keys[c]] = static_cast<int>(out.vertexSceneVertex.size());
            out.vertexSceneVertex.push_back(cornerVertex[keys[c]]);
        }
        u[c] = keyVertex[keys[c]];
    }
    for (size_t f = 0; f < m.faces.size(); ++f) {
        int s = faceStart[f], n = static_cast<int>(m.faces[f].size());
        if (s < 0) continue;
        for (int g = 2; g < n; ++g) {
            out.indices.push_back(u[s]);
            out.indices.push_back(u[s + g]);
            out.indices.push_back(u[s + g - 1]);
        }
    }
    return out;
}

// A random mesh: pieces of a grid whose faces come in random order and winding, random edge
// numbering and smooth flags, repeated faces (edges used three or more times), faces of one and two
// corners, faces of edges picked at random, and now and then a face naming a missing edge.
MeshInput RandomMesh(std::mt19937& rng) {
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    MeshInput m;
    const int w = 2 + pick(9), h = 2 + pick(6);
    for (int i = 0; i < w * h; ++i) m.positions.push_back({static_cast<float>(i), 0.f, 0.f});
    std::vector<std::vector<int>> polygons;  // vertex loops
    for (int y = 0; y + 1 < h; ++y) {
        for (int x = 0; x + 1 < w; ++x) {
            int a = y * w + x, b = a + 1, c = a + w + 1, d = a + w;
            if (chance(0.15)) continue;
            if (chance(0.3)) {
                polygons.push_back({a, b, c});
                polygons.push_back({a, c, d});
            } else {
                polygons.push_back({a, b, c, d});
            }
        }
    }
    std::shuffle(polygons.begin(), polygons.end(), rng);
    for (size_t i = 0, n = polygons.size(); i < n; ++i) {
        if (chance(0.1)) polygons.push_back(polygons[pick(static_cast<int>(n))]);
    }
    std::shuffle(polygons.begin(), polygons.end(), rng);
    // Edges by vertex pair, numbered in random order of first appearance, stored either way round.
    std::vector<std::pair<int, int>> pairs;
    for (auto& poly : polygons) {
        if (chance(0.3)) std::reverse(poly.begin(), poly.end());
        for (size_t k = 0; k < poly.size(); ++k) {
            int a = poly[k], b = poly[(k + 1) % poly.size()];
            pairs.push_back({std::min(a, b), std::max(a, b)});
        }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    std::shuffle(pairs.begin(), pairs.end(), rng);
    const double smoothShare = std::uniform_real_distribution<double>(0, 1)(rng);
    for (auto& p : pairs) {
        if (chance(0.5)) std::swap(p.first, p.second);
        m.edges.push_back({p.first, p.second, chance(smoothShare) ? 1 : 0});
    }
    auto entryFor = [&](int a, int b) {
        for (size_t e = 0; e < m.edges.size(); ++e) {
            if (m.edges[e][0] == a && m.edges[e][1] == b) return static_cast<int>(e);
            if (m.edges[e][0] == b && m.edges[e][1] == a) return ~static_cast<int>(e);
        }
        return 0;
    };
    for (const auto& poly : polygons) {
        std::vector<int> face;
        for (size_t k = 0; k < poly.size(); ++k) face.push_back(entryFor(poly[k], poly[(k + 1) % poly.size()]));
        m.faces.push_back(face);
    }
    const int edges = static_cast<int>(m.edges.size());
    if (edges > 0) {
        for (int extra = pick(4); extra > 0; --extra) {
            std::vector<int> face;
            int n = 1 + pick(5);
            for (int k = 0; k < n; ++k) face.push_back(chance(0.5) ? pick(edges) : ~pick(edges));
            if (chance(0.3)) face = {face[0]};
            if (chance(0.3)) face = {face[0], ~face[0]};
            m.faces.insert(m.faces.begin() + pick(static_cast<int>(m.faces.size()) + 1), face);
        }
    }
    if (chance(0.1)) m.faces.insert(m.faces.begin() + pick(static_cast<int>(m.faces.size()) + 1), {edges + 3, 0, 1});
    return m;
}

TEST(KeyCornerSearch, MatchesTheDirectWalksOnRandomMeshes) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 3000; ++round) {
        MeshInput input = RandomMesh(rng);
        DirectFirstMesh expected = DirectBuild(input);
        const int n = static_cast<int>(expected.slotA.size());
        const std::vector<LinkSlots> slots = Interleave(expected.slotA, expected.slotB);
        ASSERT_TRUE(LinkSlotsArePaired(slots.data(), n)) << "round " << round;
        std::vector<int> fast(n), walked(n);
        ASSERT_EQ(FindKeyCorners(slots.data(), n, fast.data()), S_OK);
        ASSERT_EQ(FindKeyCornersByWalks(slots.data(), n, walked.data()), S_OK);
        std::vector<int> direct = DirectKeys(expected.slotA, expected.slotB);
        ASSERT_EQ(fast, direct) << "round " << round;
        ASSERT_EQ(walked, direct) << "round " << round;

        // The node's own first mesh gives the same vertices and triangles.
        CNodeMesh mesh;
        input.FeedTo(mesh);
        FirstMeshLists first = ReadFirstMesh(mesh);
        ASSERT_EQ(first.vertexSceneVertices, expected.vertexSceneVertex) << "round " << round;
        ASSERT_EQ(first.indices, expected.indices)
            << "round " << round;
    }
}

// Slots that linking never gives (one-way links, a slot B without a slot A) are walked.
TEST(KeyCornerSearch, UnpairedSlotsAreWalkedLikeTheDirectWalks) {
    std::mt19937 rng(77);
    for (int round = 0; round < 3000; ++round) {
        const int n = 1 + static_cast<int>(rng() % 12);
        Slots A(n), B(n);
        for (int c = 0; c < n; ++c) {
            A[c] = static_cast<int>(rng() % (n + 1)) - 1;
            B[c] = static_cast<int>(rng() % (n + 1)) - 1;
        }
        const std::vector<LinkSlots> slots = Interleave(A, B);
        std::vector<int> fast(n), walked(n);
        ASSERT_EQ(FindKeyCorners(slots.data(), n, fast.data()), S_OK);
        ASSERT_EQ(FindKeyCornersByWalks(slots.data(), n, walked.data()), S_OK);
        std::vector<int> direct = DirectKeys(A, B);
        ASSERT_EQ(walked, direct) << "round " << round;
        ASSERT_EQ(fast, direct) << "round " << round;
    }
}

// Long linked runs: a smooth fan of many triangles around one vertex, open and closed, its faces in
// order and in reverse: the fast search, the stamped walks and the direct walks agree.
TEST(KeyCornerSearch, LongFansMatchTheWalks) {
    for (bool closed : {false, true}) {
        for (bool reversed : {false, true}) {
            const int spokes = 1500;
            MeshInput m;
            m.positions.push_back({0, 0, 0});
            for (int i = 0; i < spokes; ++i) m.positions.push_back({static_cast<float>(i + 1), 1, 0});
            const int rim = closed ? spokes : spokes - 1;
            for (int i = 0; i < spokes; ++i) m.edges.push_back({0, i + 1, 1});                  // spoke i
            for (int i = 0; i < rim; ++i) m.edges.push_back({i + 1, (i + 1) % spokes + 1, 1});  // rim i
            for (int i = 0; i < rim; ++i) m.faces.push_back({i, spokes + i, ~((i + 1) % spokes)});
            if (reversed) std::reverse(m.faces.begin(), m.faces.end());
            DirectFirstMesh links = DirectBuild(m);  // direct walks on 4500 corners stay affordable
            const int n = static_cast<int>(links.slotA.size());
            const std::vector<LinkSlots> slots = Interleave(links.slotA, links.slotB);
            std::vector<int> fast(n), walked(n);
            ASSERT_EQ(FindKeyCorners(slots.data(), n, fast.data()), S_OK);
            ASSERT_EQ(FindKeyCornersByWalks(slots.data(), n, walked.data()), S_OK);
            EXPECT_EQ(fast, walked);
            EXPECT_EQ(fast, DirectKeys(links.slotA, links.slotB)) << "closed " << closed << " reversed " << reversed;
        }
    }
}

}  // namespace
