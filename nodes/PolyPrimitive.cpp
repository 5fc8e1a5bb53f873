// PolyPrimitive: builds the creators' meshes in the layout Maya gives them: the shape is built about
// the y axis (round shapes ring by ring from the bottom, poles and cap centres last; boxes as one
// strip of rows around x followed by the two end caps), then turned so that y points along ".ax".
#include "nodes/PolyPrimitive.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>

#include "gfx/GrowableArray.h"
#include "nodes/CNode.h"

namespace {

constexpr int kMaxSubdivisions = 1000;
constexpr double kMostFaces = 1.0e6;
constexpr double kPi = 3.14159265358979323846;

// Collects faces as point and texture-coordinate lists with the smoothing side each belongs to,
// then numbers the edges in the order the faces first walk them.
class PolygonBuilder {
public:
    explicit PolygonBuilder(bool withUVs) : withUVs_(withUVs) {}

    int Point(float x, float y, float z) {
        mesh_.positions.push_back(D3DXVECTOR3(x, y, z));
        return static_cast<int>(mesh_.positions.size()) - 1;
    }
    size_t PointCount() const { return mesh_.positions.size(); }
    int UV(float u, float v) {
        if (!withUVs_) return -1;
        D3DXVECTOR2 uv;
        uv.x = u;
        uv.y = v;
        mesh_.uvs.push_back(uv);
        return static_cast<int>(mesh_.uvs.size()) - 1;
    }
    // A face through points in order (counter-clockwise seen from outside), with one texture
    // coordinate per point; side: faces of one side share smooth edges, others meet at hard ones.
    void Face(std::vector<int> points, std::vector<int> uvs, int side) {
        faces_.push_back(FaceRecord{std::move(points), withUVs_ ? std::move(uvs) : std::vector<int>{}, side});
    }

    PolygonMesh Finish() {
        struct EdgeUse {
            int index;
            int side;
            int faces;
            bool sameSide;
        };
        std::unordered_map<long long, EdgeUse> byPoints;
        const long long stride = static_cast<long long>(mesh_.positions.size()) + 1;
        for (const FaceRecord& face : faces_) {
            std::vector<int> list;
            const size_t n = face.points.size();
            for (size_t k = 0; k < n; ++k) {
                const int a = face.points[k];
                const int b = face.points[(k + 1) % n];
                const long long key = static_cast<long long>(std::min(a, b)) * stride + std::max(a, b);
                auto [it, isNew] = byPoints.try_emplace(key, EdgeUse{static_cast<int>(mesh_.edges.size()), face.side, 0, true});
                if (isNew) mesh_.edges.push_back(PolygonMesh::Edge{a, b, 0});
                EdgeUse& use = it->second;
                use.faces += 1;
                if (use.side != face.side) use.sameSide = false;
                const PolygonMesh::Edge& edge = mesh_.edges[static_cast<size_t>(use.index)];
                list.push_back(edge.first == a ? use.index : -(use.index + 1));
            }
            mesh_.faceEdges.push_back(std::move(list));
            mesh_.faceUVs.push_back(face.uvs);
        }
        for (const auto& [key, use] : byPoints) {
            (void)key;
            mesh_.edges[static_cast<size_t>(use.index)].smooth = use.faces >= 2 && use.sameSide ? 1 : 0;
        }
        return std::move(mesh_);
    }

private:
    struct FaceRecord {
        std::vector<int> points;
        std::vector<int> uvs;
        int side;
    };
    bool withUVs_;
    PolygonMesh mesh_;
    std::vector<FaceRecord> faces_;
};

int Clamp(double value, int low) {
    if (!(value >= low)) return low;  // also NaN
    if (value > kMaxSubdivisions) return kMaxSubdivisions;
    return static_cast<int>(value);
}

float Size(double value) {
    if (!std::isfinite(value)) return 0.0f;
    return static_cast<float>(std::clamp(value, -1.0e30, 1.0e30));
}

// The angle of point k of a ring of n: Maya's rings start one step past +x and turn towards -z.
void RingPoint(int k, int n, float radius, float* x, float* z) {
    const double angle = 2.0 * kPi * (k + 1) / n;
    *x = static_cast<float>(radius * std::cos(angle));
    *z = static_cast<float>(-radius * std::sin(angle));
}

PolygonMesh BuildCube(const PrimitiveShape& s, bool uvs) {
    PolygonBuilder b(uvs);
    const int sw = s.subdivisionsX, sh = s.subdivisionsY, sd = s.subdivisionsZ;
    const float w = s.width, h = s.height, d = s.depth;
    // The strip: rows around the x axis, up the front (+z), back over the top, down the back and
    // forward under the bottom; each row runs along x.
    const int rows = 2 * sh + 2 * sd;
    auto rowPlace = [&](int r, float* y, float* z) {
        if (r <= sh) {
            *y = -h / 2 + h * r / sh;
            *z = d / 2;
        } else if (r <= sh + sd) {
            *y = h / 2;
            *z = d / 2 - d * (r - sh) / sd;
        } else if (r <= 2 * sh + sd) {
            *y = h / 2 - h * (r - sh - sd) / sh;
            *z = -d / 2;
        } else {
            *y = -h / 2;
            *z = -d / 2 + d * (r - 2 * sh - sd) / sd;
        }
    };
    for (int r = 0; r < rows; ++r) {
        float y, z;
        rowPlace(r, &y, &z);
        for (int c = 0; c <= sw; ++c) b.Point(-w / 2 + w * c / sw, y, z);
    }
    auto stripPoint = [&](int r, int c) { return (r % rows) * (sw + 1) + c; };
    // The rows' texture coordinates: the strip's quarters are front, top, back and bottom.
    auto rowV = [&](int r) {
        if (r <= sh) return 0.25f * r / sh;
        if (r <= sh + sd) return 0.25f + 0.25f * (r - sh) / sd;
        if (r <= 2 * sh + sd) return 0.5f + 0.25f * (r - sh - sd) / sh;
        return 0.75f + 0.25f * (r - 2 * sh - sd) / sd;
    };
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= sw; ++c) b.UV(0.375f + 0.25f * c / sw, rowV(r));
    }
    auto stripUV = [&](int r, int c) { return r * (sw + 1) + c; };

    // The end caps' grid: j from front (0) to back (sd), k from bottom (0) to top (sh). Its border
    // lies on the strip; the inner points follow the strip, the +x cap's before the -x cap's.
    auto capBorderRow = [&](int j, int k) {
        if (j == 0) return k;
        if (k == sh) return sh + j;
        if (j == sd) return 2 * sh + sd - k;
        return (2 * sh + 2 * sd - j) % rows;  // k == 0
    };
    std::vector<int> inner[2];
    for (int cap = 0; cap < 2; ++cap) {
        const float x = cap == 0 ? w / 2 : -w / 2;
        for (int k = 1; k < sh; ++k) {
            for (int j = 1; j < sd; ++j) inner[cap].push_back(b.Point(x, -h / 2 + h * k / sh, d / 2 - d * j / sd));
        }
    }
    auto capPoint = [&](int cap, int j, int k) {
        if (j == 0 || k == 0 || j == sd || k == sh) return stripPoint(capBorderRow(j, k), cap == 0 ? sw : 0);
        return inner[cap][static_cast<size_t>((k - 1) * (sd - 1) + (j - 1))];
    };
    // Cap texture coordinates: the +x cap right of the strip's front, the -x cap left of it.
    std::vector<int> capUV[2];
    for (int cap = 0; cap < 2; ++cap) {
        for (int j = 1; j <= sd; ++j) {
            for (int k = 0; k <= sh; ++k) {
                const float u = cap == 0 ? 0.625f + 0.25f * j / sd : 0.375f - 0.25f * j / sd;
                capUV[cap].push_back(b.UV(u, 0.25f * k / sh));
            }
        }
    }
    auto capUVAt = [&](int cap, int j, int k) {
        if (j == 0) return stripUV(k, cap == 0 ? sw : 0);
        return capUV[cap].empty() ? -1 : capUV[cap][static_cast<size_t>((j - 1) * (sh + 1) + k)];
    };

    for (int r = 0; r < rows; ++r) {
        const int side = r < sh ? 0 : r < sh + sd ? 1 : r < 2 * sh + sd ? 2 : 3;
        for (int c = 0; c < sw; ++c) {
            b.Face({stripPoint(r, c), stripPoint(r, c + 1), stripPoint(r + 1, c + 1), stripPoint(r + 1, c)},
                   {stripUV(r, c), stripUV(r, c + 1), stripUV(r + 1, c + 1), stripUV(r + 1, c)}, side);
        }
    }
    for (int k = 0; k < sh; ++k) {
        for (int j = 0; j < sd; ++j) {
            b.Face({capPoint(0, j, k), capPoint(0, j + 1, k), capPoint(0, j + 1, k + 1), capPoint(0, j, k + 1)},
                   {capUVAt(0, j, k), capUVAt(0, j + 1, k), capUVAt(0, j + 1, k + 1), capUVAt(0, j, k + 1)}, 4);
        }
    }
    for (int k = 0; k < sh; ++k) {
        for (int j = 0; j < sd; ++j) {
            b.Face({capPoint(1, j + 1, k), capPoint(1, j, k), capPoint(1, j, k + 1), capPoint(1, j + 1, k + 1)},
                   {capUVAt(1, j + 1, k), capUVAt(1, j, k), capUVAt(1, j, k + 1), capUVAt(1, j + 1, k + 1)}, 5);
        }
    }
    return b.Finish();
}

PolygonMesh BuildPlane(const PrimitiveShape& s, bool uvs) {
    PolygonBuilder b(uvs);
    const int sw = s.subdivisionsX, sh = s.subdivisionsY;
    // Rows from +z to -z, each along x; the first texture coordinate at the first point.
    for (int i = 0; i <= sh; ++i) {
        for (int k = 0; k <= sw; ++k) {
            b.Point(-s.width / 2 + s.width * k / sw, 0.0f, s.height / 2 - s.height * i / sh);
            b.UV(static_cast<float>(k) / sw, static_cast<float>(i) / sh);
        }
    }
    auto at = [&](int i, int k) { return i * (sw + 1) + k; };
    for (int i = 0; i < sh; ++i) {
        for (int k = 0; k < sw; ++k) {
            std::vector<int> quad{at(i, k), at(i, k + 1), at(i + 1, k + 1), at(i + 1, k)};
            b.Face(quad, quad, 0);
        }
    }
    return b.Finish();
}

PolygonMesh BuildSphere(const PrimitiveShape& s, bool uvs) {
    PolygonBuilder b(uvs);
    const int sa = s.subdivisionsAxis, sh = std::max(2, s.subdivisionsY);
    // Rings from the bottom up, then the south and the north pole.
    for (int i = 1; i < sh; ++i) {
        const double phi = -kPi / 2 + kPi * i / sh;
        const float y = static_cast<float>(s.radius * std::sin(phi));
        const float rho = static_cast<float>(s.radius * std::cos(phi));
        for (int k = 0; k < sa; ++k) {
            float x, z;
            RingPoint(k, sa, rho, &x, &z);
            b.Point(x, y, z);
        }
    }
    const int south = b.Point(0.0f, -s.radius, 0.0f);
    const int north = b.Point(0.0f, s.radius, 0.0f);
    auto ring = [&](int i, int k) { return (i - 1) * sa + k % sa; };
    // Texture coordinates: a row of sa + 1 per ring (the seam twice), then one per pole triangle.
    for (int i = 1; i < sh; ++i) {
        for (int k = 0; k <= sa; ++k) b.UV(static_cast<float>(k) / sa, static_cast<float>(i) / sh);
    }
    auto ringUV = [&](int i, int k) { return (i - 1) * (sa + 1) + k; };
    std::vector<int> southUV, northUV;
    for (int k = 0; k < sa; ++k) southUV.push_back(b.UV((k + 0.5f) / sa, 0.0f));
    for (int k = 0; k < sa; ++k) northUV.push_back(b.UV((k + 0.5f) / sa, 1.0f));
    auto at = [](const std::vector<int>& list, int k) { return list.empty() ? -1 : list[static_cast<size_t>(k)]; };

    for (int i = 1; i + 1 < sh; ++i) {
        for (int k = 0; k < sa; ++k) {
            b.Face({ring(i, k), ring(i, k + 1), ring(i + 1, k + 1), ring(i + 1, k)},
                   {ringUV(i, k), ringUV(i, k + 1), ringUV(i + 1, k + 1), ringUV(i + 1, k)}, 0);
        }
    }
    for (int k = 0; k < sa; ++k) b.Face({ring(1, k + 1), ring(1, k), south}, {ringUV(1, k + 1), ringUV(1, k), at(southUV, k)}, 0);
    for (int k = 0; k < sa; ++k) {
        b.Face({ring(sh - 1, k), ring(sh - 1, k + 1), north}, {ringUV(sh - 1, k), ringUV(sh - 1, k + 1), at(northUV, k)}, 0);
    }
    return b.Finish();
}

// Cylinders and cones: rings up the height (a cone's last ring is its apex), then the inner cap
// rings from the rim inwards (bottom cap first), then the cap centres. Caps without subdivisions are
// one polygon each.
PolygonMesh BuildRound(const PrimitiveShape& s, bool uvs, bool cone) {
    PolygonBuilder b(uvs);
    const int sa = s.subdivisionsAxis, sh = s.subdivisionsY, sc = s.subdivisionsCaps;
    const float h = s.height, r = s.radius;
    const int rings = cone ? sh : sh + 1;
    auto addRing = [&](float radius, float y) {
        const int first = static_cast<int>(b.PointCount());
        for (int k = 0; k < sa; ++k) {
            float x, z;
            RingPoint(k, sa, radius, &x, &z);
            b.Point(x, y, z);
        }
        return first;
    };
    for (int i = 0; i < rings; ++i) addRing(cone ? r * (1.0f - static_cast<float>(i) / sh) : r, -h / 2 + h * i / sh);
    const int apex = cone ? b.Point(0.0f, h / 2, 0.0f) : -1;
    const int caps = cone ? 1 : 2;
    // capRing[cap][m]: the first point of ring m of a cap, m = 0 being the side's rim.
    std::vector<int> capRing[2];
    for (int cap = 0; cap < caps; ++cap) {
        capRing[cap].push_back(cap == 0 ? 0 : (rings - 1) * sa);
        for (int m = 1; m < sc; ++m) capRing[cap].push_back(addRing(r * (sc - m) / sc, cap == 0 ? -h / 2 : h / 2));
    }
    int centre[2] = {-1, -1};
    if (sc >= 1) {
        for (int cap = 0; cap < caps; ++cap) centre[cap] = b.Point(0.0f, cap == 0 ? -h / 2 : h / 2, 0.0f);
    }

    // Texture coordinates: the side as a grid of sa + 1 columns in the middle band, each cap as a
    // disc below (bottom) or above (top) it, one coordinate per cap point.
    const int sideRows = cone ? sh : sh + 1;
    for (int i = 0; i < sideRows; ++i) {
        for (int k = 0; k <= sa; ++k) b.UV(0.375f + 0.25f * k / sa, 0.3125f + 0.375f * i / sh);
    }
    auto sideUV = [&](int i, int k) { return i * (sa + 1) + k; };
    std::vector<int> apexUV;
    if (cone) {
        for (int k = 0; k < sa; ++k) apexUV.push_back(b.UV(0.375f + 0.25f * (k + 0.5f) / sa, 0.6875f));
    }
    std::vector<int> capUV[2];
    int centreUV[2] = {-1, -1};
    for (int cap = 0; cap < caps; ++cap) {
        const float cv = cap == 0 ? 0.15625f : 0.84375f;
        const int ringsOnCap = std::max(1, sc);
        for (int m = 0; m < ringsOnCap; ++m) {
            const float radius = 0.15625f * (ringsOnCap - m) / ringsOnCap;
            for (int k = 0; k < sa; ++k) {
                float x, z;
                RingPoint(k, sa, radius, &x, &z);
                capUV[cap].push_back(b.UV(0.5f + x, cap == 0 ? cv + z : cv - z));
            }
        }
        if (sc >= 1) centreUV[cap] = b.UV(0.5f, cv);
    }
    auto capUVAt = [&](int cap, int m, int k) {
        return capUV[cap].empty() ? -1 : capUV[cap][static_cast<size_t>(m * sa + k % sa)];
    };

    for (int i = 0; i + 1 < rings; ++i) {
        for (int k = 0; k < sa; ++k) {
            b.Face({i * sa + k, i * sa + (k + 1) % sa, (i + 1) * sa + (k + 1) % sa, (i + 1) * sa + k},
                   {sideUV(i, k), sideUV(i, k + 1), sideUV(i + 1, k + 1), sideUV(i + 1, k)}, 0);
        }
    }
    if (cone) {
        const int last = (rings - 1) * sa;
        for (int k = 0; k < sa; ++k) {
            b.Face({last + k, last + (k + 1) % sa, apex}, {sideUV(rings - 1, k), sideUV(rings - 1, k + 1), apexUV.empty() ? -1 : apexUV[static_cast<size_t>(k)]}, 0);
        }
    }
    for (int cap = 0; cap < caps; ++cap) {
        const bool bottom = cap == 0;  // seen from below: the ring runs the other way round
        const std::vector<int>& ringsOf = capRing[cap];
        if (sc == 0) {
            std::vector<int> points, coords;
            for (int n = 0; n < sa; ++n) {
                const int k = bottom ? sa - 1 - n : n;
                points.push_back(ringsOf[0] + k);
                coords.push_back(capUVAt(cap, 0, k));
            }
            b.Face(points, coords, 1 + cap);
            continue;
        }
        for (size_t m = 0; m + 1 < ringsOf.size(); ++m) {
            for (int k = 0; k < sa; ++k) {
                const int k1 = (k + 1) % sa;
                const int mm = static_cast<int>(m);
                if (bottom) {
                    b.Face({ringsOf[m] + k1, ringsOf[m] + k, ringsOf[m + 1] + k, ringsOf[m + 1] + k1},
                           {capUVAt(cap, mm, k1), capUVAt(cap, mm, k), capUVAt(cap, mm + 1, k), capUVAt(cap, mm + 1, k1)}, 1 + cap);
                } else {
                    b.Face({ringsOf[m] + k, ringsOf[m] + k1, ringsOf[m + 1] + k1, ringsOf[m + 1] + k},
                           {capUVAt(cap, mm, k), capUVAt(cap, mm, k1), capUVAt(cap, mm + 1, k1), capUVAt(cap, mm + 1, k)}, 1 + cap);
                }
            }
        }
        const int inner = ringsOf.back();
        const int mm = static_cast<int>(ringsOf.size()) - 1;
        for (int k = 0; k < sa; ++k) {
            const int k1 = (k + 1) % sa;
            if (bottom) {
                b.Face({inner + k1, inner + k, centre[cap]}, {capUVAt(cap, mm, k1), capUVAt(cap, mm, k), centreUV[cap]}, 1 + cap);
            } else {
                b.Face({inner + k, inner + k1, centre[cap]}, {capUVAt(cap, mm, k), capUVAt(cap, mm, k1), centreUV[cap]}, 1 + cap);
            }
        }
    }
    return b.Finish();
}

// A ring torus: sh rings around the tube, each of sa points around the axis, starting at the
// tube's inside bottom; ".tw" turns the tube's rings about their own centre.
PolygonMesh BuildTorus(const PrimitiveShape& s, bool uvs) {
    PolygonBuilder b(uvs);
    const int sa = s.subdivisionsAxis, sh = s.subdivisionsY;
    const double twist = s.twist * kPi / 180.0;
    for (int j = 0; j < sh; ++j) {
        const double phi = -kPi / 2 + 2.0 * kPi * j / sh + twist;
        const float rho = static_cast<float>(s.radius + s.sectionRadius * std::cos(phi));
        const float y = static_cast<float>(s.sectionRadius * std::sin(phi));
        for (int k = 0; k < sa; ++k) {
            float x, z;
            RingPoint(k, sa, rho, &x, &z);
            b.Point(x, y, z);
        }
    }
    for (int j = 0; j <= sh; ++j) {
        for (int k = 0; k <= sa; ++k) b.UV(static_cast<float>(k) / sa, static_cast<float>(j) / sh);
    }
    auto at = [&](int j, int k) { return (j % sh) * sa + k % sa; };
    auto uvAt = [&](int j, int k) { return j * (sa + 1) + k; };
    for (int j = 0; j < sh; ++j) {
        for (int k = 0; k < sa; ++k) {
            b.Face({at(j, k), at(j, k + 1), at(j + 1, k + 1), at(j + 1, k)},
                   {uvAt(j, k), uvAt(j, k + 1), uvAt(j + 1, k + 1), uvAt(j + 1, k)}, 0);
        }
    }
    return b.Finish();
}

// Turns the mesh built about y so that y points along axis (the shortest turn); an axis of no
// length, or one along y, leaves it as built.
void TurnToAxis(PolygonMesh& mesh, const D3DXVECTOR3& axis) {
    const double len = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
    if (!(len > 1e-12) || !std::isfinite(len)) return;
    const double ax = axis.x / len, ay = axis.y / len, az = axis.z / len;
    if (ay > 1.0 - 1e-12) return;
    // Rotation taking (0,1,0) to a: about the unit vector along y x a, by the angle between them.
    double kx = az, kz = -ax;  // (0,1,0) x a = (az, 0, -ax)
    const double sinA = std::sqrt(kx * kx + kz * kz), cosA = ay;
    if (sinA < 1e-12) {  // a is -y: half a turn about x
        kx = 1.0;
        kz = 0.0;
    } else {
        kx /= sinA;
        kz /= sinA;
    }
    const double s = sinA < 1e-12 ? 0.0 : sinA;
    for (D3DXVECTOR3& p : mesh.positions) {
        // Rodrigues: v cos + (k x v) sin + k (k . v)(1 - cos), with k = (kx, 0, kz).
        const double vx = p.x, vy = p.y, vz = p.z;
        const double cx = 0 * vz - kz * vy, cy = kz * vx - kx * vz, cz = kx * vy - 0 * vx;
        const double dot = kx * vx + kz * vz;
        p.x = static_cast<float>(vx * cosA + cx * s + kx * dot * (1 - cosA));
        p.y = static_cast<float>(vy * cosA + cy * s);
        p.z = static_cast<float>(vz * cosA + cz * s + kz * dot * (1 - cosA));
    }
}

}  // namespace

bool PrimitiveKindOf(std::string_view nodeType, PrimitiveKind* kind) {
    static const std::pair<std::string_view, PrimitiveKind> kTypes[] = {
        {"polyCube", PrimitiveKind::Cube},         {"polyPlane", PrimitiveKind::Plane},
        {"polySphere", PrimitiveKind::Sphere},     {"polyCylinder", PrimitiveKind::Cylinder},
        {"polyCone", PrimitiveKind::Cone},         {"polyTorus", PrimitiveKind::Torus},
    };
    for (const auto& [name, value] : kTypes) {
        if (name == nodeType) {
            *kind = value;
            return true;
        }
    }
    return false;
}

PrimitiveShape DefaultPrimitiveShape(PrimitiveKind kind) {
    PrimitiveShape shape;
    shape.kind = kind;
    switch (kind) {
        case PrimitiveKind::Cube:
            break;
        case PrimitiveKind::Plane:
            shape.subdivisionsX = 10;
            shape.subdivisionsY = 10;
            break;
        case PrimitiveKind::Sphere:
            shape.subdivisionsY = 20;
            break;
        case PrimitiveKind::Cylinder:
        case PrimitiveKind::Cone:
            shape.height = 2.0f;
            break;
        case PrimitiveKind::Torus:
            shape.subdivisionsY = 20;
            break;
    }
    return shape;
}

// The creators' attributes in files saved with long names.
static std::string_view ShortCreatorName(std::string_view name) {
    static const std::pair<std::string_view, std::string_view> kLong[] = {
        {"width", "w"},           {"height", "h"},                {"depth", "d"},
        {"radius", "r"},          {"sectionRadius", "sr"},        {"twist", "tw"},
        {"subdivisionsWidth", "sw"}, {"subdivisionsHeight", "sh"}, {"subdivisionsDepth", "sd"},
        {"subdivisionsAxis", "sa"}, {"subdivisionsCaps", "sc"},    {"subdivisionsX", "sx"},
        {"subdivisionsY", "sy"},  {"subdivisionsZ", "sz"},        {"createUVs", "cuv"},
        {"axis", "ax"},
    };
    for (const auto& [longName, shortName] : kLong) {
        if (name == longName) return shortName;
    }
    return name;
}

void SetPrimitiveAttribute(PrimitiveShape& shape, std::string_view name, const double* values, int count) {
    if (count < 1 || values == nullptr) return;
    name = ShortCreatorName(name);
    const double v = values[0];
    const int fewestRows = shape.kind == PrimitiveKind::Sphere ? 2 : shape.kind == PrimitiveKind::Torus ? 3 : 1;
    if (name == "w") shape.width = Size(v);
    else if (name == "h") shape.height = Size(v);
    else if (name == "d") shape.depth = Size(v);
    else if (name == "r") shape.radius = Size(v);
    else if (name == "sr") shape.sectionRadius = Size(v);
    else if (name == "tw") shape.twist = Size(v);
    else if (name == "sw" || name == "sx") shape.subdivisionsX = Clamp(v, 1);
    else if (name == "sh" || name == "sy") shape.subdivisionsY = Clamp(v, fewestRows);
    else if (name == "sd" || name == "sz") shape.subdivisionsZ = Clamp(v, 1);
    else if (name == "sa") shape.subdivisionsAxis = Clamp(v, 3);
    else if (name == "sc") shape.subdivisionsCaps = Clamp(v, 0);
    else if (name == "cuv") shape.createUVs = Clamp(v, 0);
    else if (name == "ax" && count >= 3) shape.axis = D3DXVECTOR3(Size(values[0]), Size(values[1]), Size(values[2]));
}

namespace {

// Numbers that reach the builder by hand rather than through SetPrimitiveAttribute are held to the
// same ranges.
PrimitiveShape HeldToRanges(const PrimitiveShape& shape) {
    PrimitiveShape s = shape;
    s.subdivisionsX = std::clamp(s.subdivisionsX, 1, kMaxSubdivisions);
    s.subdivisionsY = std::clamp(s.subdivisionsY, s.kind == PrimitiveKind::Sphere ? 2 : s.kind == PrimitiveKind::Torus ? 3 : 1, kMaxSubdivisions);
    s.subdivisionsZ = std::clamp(s.subdivisionsZ, 1, kMaxSubdivisions);
    s.subdivisionsAxis = std::clamp(s.subdivisionsAxis, 3, kMaxSubdivisions);
    s.subdivisionsCaps = std::clamp(s.subdivisionsCaps, 0, kMaxSubdivisions);
    return s;
}

double FacesOf(const PrimitiveShape& s) {
    const double x = s.subdivisionsX, y = s.subdivisionsY, z = s.subdivisionsZ, a = s.subdivisionsAxis;
    return s.kind == PrimitiveKind::Cube    ? 2 * (x * y + y * z + x * z)
           : s.kind == PrimitiveKind::Plane ? x * y
                                            : a * (y + 2.0 * std::max(1, s.subdivisionsCaps));
}

}  // namespace

double PrimitiveFaceCount(const PrimitiveShape& shape) {
    const double faces = FacesOf(HeldToRanges(shape));
    return faces > kMostFaces ? 0.0 : faces;
}

PolygonMesh BuildPrimitive(const PrimitiveShape& shape) {
    const PrimitiveShape s = HeldToRanges(shape);
    // A creator whose counts would make millions of faces gives nothing rather than gigabytes.
    if (FacesOf(s) > kMostFaces) return PolygonMesh{};
    const bool uvs = s.createUVs != 0;
    PolygonMesh mesh;
    switch (s.kind) {
        case PrimitiveKind::Cube: mesh = BuildCube(s, uvs); break;
        case PrimitiveKind::Plane: mesh = BuildPlane(s, uvs); break;
        case PrimitiveKind::Sphere: mesh = BuildSphere(s, uvs); break;
        case PrimitiveKind::Cylinder: mesh = BuildRound(s, uvs, false); break;
        case PrimitiveKind::Cone: mesh = BuildRound(s, uvs, true); break;
        case PrimitiveKind::Torus: mesh = BuildTorus(s, uvs); break;
    }
    TurnToAxis(mesh, s.axis);
    return mesh;
}

void FeedPolygonMesh(const PolygonMesh& mesh, CNode& node) {
    for (const D3DXVECTOR3& p : mesh.positions) node.AddVertex(p.x, p.y, p.z);
    for (const PolygonMesh::Edge& e : mesh.edges) node.AddEdge(e.first, e.second, e.smooth);
    for (const D3DXVECTOR2& uv : mesh.uvs) node.AddUV(uv.x, uv.y);
    GrowableArray<int> list;
    for (size_t f = 0; f < mesh.faceEdges.size(); ++f) {
        node.PadFaceUVs();
        list.Empty();
        for (int e : mesh.faceEdges[f])
            if (FAILED(list.Add(e))) throw std::bad_alloc();
        node.AddFaceEdges(list);
        node.EndFace();
        if (f < mesh.faceUVs.size() && !mesh.faceUVs[f].empty()) {
            list.Empty();
            for (int t : mesh.faceUVs[f])
                if (FAILED(list.Add(t))) throw std::bad_alloc();
            node.AddFaceUVs(list);
        }
    }
    node.PadFaceUVs();
}
