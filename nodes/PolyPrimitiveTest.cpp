// The primitive creators' meshes: counts, places and order against Maya's layout, the axis turn,
// hostile numbers, and the stored points of real scenes whose shapes came from a creator.
#include "nodes/PolyPrimitive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The points a face walks, from its signed edge list.
std::vector<int> FacePoints(const PolygonMesh& mesh, size_t face) {
    std::vector<int> points;
    for (int e : mesh.faceEdges[face]) {
        const PolygonMesh::Edge& edge = mesh.edges[static_cast<size_t>(e >= 0 ? e : -e - 1)];
        points.push_back(e >= 0 ? edge.first : edge.second);
    }
    return points;
}

void ExpectNear(const D3DXVECTOR3& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, y, 1e-5f);
    EXPECT_NEAR(p.z, z, 1e-5f);
}

// Every face's walk is closed (each edge ends where the next starts) and every index is in range.
void ExpectWellFormed(const PolygonMesh& mesh) {
    ASSERT_EQ(mesh.faceEdges.size(), mesh.faceUVs.size());
    for (const PolygonMesh::Edge& e : mesh.edges) {
        ASSERT_GE(e.first, 0);
        ASSERT_LT(static_cast<size_t>(e.first), mesh.positions.size());
        ASSERT_LT(static_cast<size_t>(e.second), mesh.positions.size());
    }
    for (size_t f = 0; f < mesh.faceEdges.size(); ++f) {
        std::vector<int> points = FacePoints(mesh, f);
        for (size_t k = 0; k < points.size(); ++k) {
            int e = mesh.faceEdges[f][k];
            const PolygonMesh::Edge& edge = mesh.edges[static_cast<size_t>(e >= 0 ? e : -e - 1)];
            int end = e >= 0 ? edge.second : edge.first;
            ASSERT_EQ(end, points[(k + 1) % points.size()]) << "face " << f;
        }
        if (!mesh.faceUVs[f].empty()) {
            ASSERT_EQ(mesh.faceUVs[f].size(), points.size());
            for (int t : mesh.faceUVs[f]) {
                ASSERT_GE(t, 0);
                ASSERT_LT(static_cast<size_t>(t), mesh.uvs.size());
            }
        }
    }
}

// Every face's normal (Newell) points away from the shape's centre; for a ring torus, away from the
// middle of its tube.
// A plane has no inside: its faces must look up, away from a point below it.
void ExpectOutward(const PolygonMesh& mesh, float tubeRadius = 0.0f, float above = 0.0f) {
    for (size_t f = 0; f < mesh.faceEdges.size(); ++f) {
        std::vector<int> points = FacePoints(mesh, f);
        double nx = 0, ny = 0, nz = 0, cx = 0, cy = 0, cz = 0;
        for (size_t k = 0; k < points.size(); ++k) {
            const D3DXVECTOR3& a = mesh.positions[static_cast<size_t>(points[k])];
            const D3DXVECTOR3& b = mesh.positions[static_cast<size_t>(points[(k + 1) % points.size()])];
            nx += (a.y - b.y) * (a.z + b.z);
            ny += (a.z - b.z) * (a.x + b.x);
            nz += (a.x - b.x) * (a.y + b.y);
            cx += a.x;
            cy += a.y + above;
            cz += a.z;
        }
        if (tubeRadius > 0.0f) {
            const double len = std::sqrt(cx * cx + cz * cz);
            cx -= cx / len * tubeRadius * points.size();
            cz -= cz / len * tubeRadius * points.size();
        }
        EXPECT_GT(nx * cx + ny * cy + nz * cz, 0.0) << "face " << f << " faces inwards";
    }
}

struct CountCase {
    const char* type;
    std::vector<std::pair<const char*, double>> attributes;
    size_t points, faces, uvs;
};

TEST(PolyPrimitive, CountsOfMayasLayouts) {
    const CountCase cases[] = {
        {"polyCube", {}, 8, 6, 14},
        {"polyCube", {{"w", 3}, {"sw", 3}}, 16, 14, 24},
        {"polyCube", {{"h", 5}, {"sh", 5}}, 24, 22, 38},
        {"polyCube", {{"sw", 2}, {"sh", 2}, {"sd", 2}}, 26, 24, 0},
        {"polyPlane", {}, 121, 100, 121},
        {"polyPlane", {{"sw", 1}, {"sh", 1}}, 4, 1, 4},
        {"polySphere", {}, 382, 400, 439},
        {"polySphere", {{"sa", 3}, {"sh", 3}}, 8, 9, 0},
        {"polyCylinder", {}, 40, 22, 0},
        {"polyCylinder", {{"sc", 1}}, 42, 60, 0},
        {"polyCylinder", {{"sa", 6}, {"sc", 2}}, 26, 30, 0},
        {"polyCone", {}, 21, 21, 0},
        {"polyTorus", {}, 400, 400, 441},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.type);
        PrimitiveKind kind;
        ASSERT_TRUE(PrimitiveKindOf(c.type, &kind));
        PrimitiveShape shape = DefaultPrimitiveShape(kind);
        for (const auto& [name, value] : c.attributes) SetPrimitiveAttribute(shape, name, &value, 1);
        PolygonMesh mesh = BuildPrimitive(shape);
        EXPECT_EQ(mesh.positions.size(), c.points);
        EXPECT_EQ(mesh.faceEdges.size(), c.faces);
        if (c.uvs != 0) {
            EXPECT_EQ(mesh.uvs.size(), c.uvs);
        }
        ExpectWellFormed(mesh);
        ExpectOutward(mesh, kind == PrimitiveKind::Torus ? shape.radius : 0.0f, kind == PrimitiveKind::Plane ? 1.0f : 0.0f);
        // Every edge is walked by one or two faces, once each way: the surface is closed or bordered.
        std::vector<int> uses(mesh.edges.size(), 0);
        for (const auto& list : mesh.faceEdges)
            for (int e : list) uses[static_cast<size_t>(e >= 0 ? e : -e - 1)] += 1;
        for (int u : uses) EXPECT_TRUE(u == 1 || u == 2);
    }
}

TEST(PolyPrimitive, SubdividedCubeFollowsMayasStrip) {
    // Maya's 3 x 1 x 1 cube, 3 wide: four rows of four points around x, front faces first, the +x
    // cap and the -x cap last, texture coordinates in one strip plus the caps' outer columns.
    PrimitiveShape shape = DefaultPrimitiveShape(PrimitiveKind::Cube);
    const double three = 3;
    SetPrimitiveAttribute(shape, "w", &three, 1);
    SetPrimitiveAttribute(shape, "sw", &three, 1);
    PolygonMesh mesh = BuildPrimitive(shape);
    ASSERT_EQ(mesh.positions.size(), 16u);
    const float expected[16][3] = {{-1.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {1.5f, -0.5f, 0.5f},
                                   {-1.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {1.5f, 0.5f, 0.5f},
                                   {-1.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {1.5f, 0.5f, -0.5f},
                                   {-1.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {1.5f, -0.5f, -0.5f}};
    for (size_t k = 0; k < 16; ++k) ExpectNear(mesh.positions[k], expected[k][0], expected[k][1], expected[k][2]);
    EXPECT_EQ(FacePoints(mesh, 0), (std::vector<int>{0, 1, 5, 4}));
    EXPECT_EQ(FacePoints(mesh, 9), (std::vector<int>{12, 13, 1, 0}));
    EXPECT_EQ(FacePoints(mesh, 12), (std::vector<int>{3, 15, 11, 7}));
    EXPECT_EQ(FacePoints(mesh, 13), (std::vector<int>{12, 0, 4, 8}));
    EXPECT_EQ(mesh.faceUVs[9], (std::vector<int>{12, 13, 17, 16}));
    EXPECT_EQ(mesh.faceUVs[12], (std::vector<int>{3, 20, 21, 7}));
    EXPECT_EQ(mesh.faceUVs[13], (std::vector<int>{22, 0, 4, 23}));
    EXPECT_FLOAT_EQ(mesh.uvs[20].x, 0.875f);
    EXPECT_FLOAT_EQ(mesh.uvs[22].x, 0.125f);
    // Edges inside a side are smooth, edges where sides meet are hard.
    for (const PolygonMesh::Edge& e : mesh.edges) {
        const D3DXVECTOR3& a = mesh.positions[static_cast<size_t>(e.first)];
        const D3DXVECTOR3& b = mesh.positions[static_cast<size_t>(e.second)];
        const bool alongX = std::fabs(a.y) == 0.5f && std::fabs(a.z) == 0.5f && a.y == b.y && a.z == b.z;
        const bool onEnd = std::fabs(a.x) == 1.5f && a.x == b.x;
        const bool onCorner = alongX || onEnd;
        EXPECT_EQ(e.smooth, onCorner ? 0 : 1) << e.first << "-" << e.second;
    }
}

TEST(PolyPrimitive, RoundShapesStartOneStepPastX) {
    PolygonMesh sphere = BuildPrimitive(DefaultPrimitiveShape(PrimitiveKind::Sphere));
    ExpectNear(sphere.positions[0], 0.14877813f, -0.98768836f, -0.048340943f);
    ExpectNear(sphere.positions[19], 0.15643446f, -0.98768836f, 0.0f);
    ExpectNear(sphere.positions[380], 0, -1, 0);
    ExpectNear(sphere.positions[381], 0, 1, 0);
    PolygonMesh cylinder = BuildPrimitive(DefaultPrimitiveShape(PrimitiveKind::Cylinder));
    ExpectNear(cylinder.positions[0], 0.95105654f, -1.0f, -0.30901699f);
    ExpectNear(cylinder.positions[20], 0.95105654f, 1.0f, -0.30901699f);
    PolygonMesh cone = BuildPrimitive(DefaultPrimitiveShape(PrimitiveKind::Cone));
    ExpectNear(cone.positions[20], 0, 1, 0);
    PolygonMesh plane = BuildPrimitive(DefaultPrimitiveShape(PrimitiveKind::Plane));
    ExpectNear(plane.positions[0], -0.5f, 0, 0.5f);
    ExpectNear(plane.positions[120], 0.5f, 0, -0.5f);
    EXPECT_EQ(FacePoints(plane, 0), (std::vector<int>{0, 1, 12, 11}));
}

TEST(PolyPrimitive, AxisTurnsTheShapesY) {
    PrimitiveShape shape = DefaultPrimitiveShape(PrimitiveKind::Cone);
    const double x[3] = {1, 0, 0};
    SetPrimitiveAttribute(shape, "ax", x, 3);
    PolygonMesh cone = BuildPrimitive(shape);
    ExpectNear(cone.positions[20], 1, 0, 0);  // the apex now points along +x
    ExpectOutward(cone);
    const double down[3] = {0, -2, 0};
    SetPrimitiveAttribute(shape, "ax", down, 3);
    ExpectNear(BuildPrimitive(shape).positions[20], 0, -1, 0);
}

TEST(PolyPrimitive, HostileNumbersStayBounded) {
    const double values[] = {-5, 0, 1e300, std::nan("")};
    for (double v : values) {
        for (PrimitiveKind kind : {PrimitiveKind::Cube, PrimitiveKind::Plane, PrimitiveKind::Sphere, PrimitiveKind::Cylinder,
                                   PrimitiveKind::Cone, PrimitiveKind::Torus}) {
            PrimitiveShape shape = DefaultPrimitiveShape(kind);
            for (const char* name : {"w", "h", "d", "r", "sr", "tw", "ax"}) SetPrimitiveAttribute(shape, name, &v, 1);
            const double count = v > 1e6 ? 7 : v;
            for (const char* name : {"sw", "sh", "sd", "sa", "sc"}) SetPrimitiveAttribute(shape, name, &count, 1);
            PolygonMesh mesh = BuildPrimitive(shape);
            EXPECT_LE(mesh.positions.size(), 3000000u);
            ExpectWellFormed(mesh);
        }
    }
    // Counts that would make millions of faces make nothing.
    PrimitiveShape huge = DefaultPrimitiveShape(PrimitiveKind::Sphere);
    const double many = 2.5e9;
    SetPrimitiveAttribute(huge, "sa", &many, 1);
    SetPrimitiveAttribute(huge, "sh", &many, 1);
    EXPECT_TRUE(BuildPrimitive(huge).positions.empty());
    PrimitiveKind kind;
    EXPECT_FALSE(PrimitiveKindOf("polyExtrudeFace", &kind));
}

}  // namespace
