// PolyPrimitive: the polygon meshes that Maya's primitive creators (polyCube, polyPlane, polySphere,
// polyCylinder, polyCone, polyTorus) compute from their attributes, with Maya's vertex, face and
// texture-coordinate order, so that skin weights and tweaks written against them find their points.
#pragma once
#include <string_view>
#include <vector>

#include "gfx/D3DXMath.h"

class CNode;

enum class PrimitiveKind { Cube, Plane, Sphere, Cylinder, Cone, Torus };

// The attributes of one creator node; every field starts at the node type's default.
struct PrimitiveShape {
    PrimitiveKind kind = PrimitiveKind::Cube;
    float width = 1.0f;          // ".w"  (cube, plane)
    float height = 1.0f;         // ".h"  (cube, plane, cylinder, cone)
    float depth = 1.0f;          // ".d"  (cube)
    float radius = 1.0f;         // ".r"  (sphere, cylinder, cone, torus)
    float sectionRadius = 0.5f;  // ".sr" (torus)
    float twist = 0.0f;          // ".tw" (torus), degrees
    int subdivisionsX = 1;       // ".sw" (cube, plane)
    int subdivisionsY = 1;       // ".sh" (cube, plane; for round shapes the rings along the height)
    int subdivisionsZ = 1;       // ".sd" (cube)
    int subdivisionsAxis = 20;   // ".sa" (sphere, cylinder, cone, torus)
    int subdivisionsCaps = 0;    // ".sc" (cylinder, cone)
    int createUVs = 1;           // ".cuv": 0 makes no texture coordinates
    D3DXVECTOR3 axis = D3DXVECTOR3(0.0f, 1.0f, 0.0f);  // ".ax": the direction the shape's y is turned to
};

// The creator kind of a node type name ("polyCube" ...); false for every other type.
bool PrimitiveKindOf(std::string_view nodeType, PrimitiveKind* kind);

// The attributes at the defaults of kind.
PrimitiveShape DefaultPrimitiveShape(PrimitiveKind kind);

// Takes one attribute of the creator by its short name ("w", "sa", "ax"...); values holds the numbers
// written for it (three for ".ax"). Unknown names and missing numbers change nothing. Sizes and
// subdivision counts are kept within what a viewer can build (counts from 1 or 3 up to 1000).
void SetPrimitiveAttribute(PrimitiveShape& shape, std::string_view name, const double* values, int count);

// A polygon mesh in the form a mesh node receives from a file: points, edges with their smooth flag,
// faces as signed edge lists (edge e walked backwards is written -(e + 1)), texture coordinates and
// one texture-coordinate list per face (empty when there are none).
struct PolygonMesh {
    struct Edge {
        int first;
        int second;
        int smooth;
    };
    std::vector<D3DXVECTOR3> positions;
    std::vector<Edge> edges;
    std::vector<std::vector<int>> faceEdges;
    std::vector<D3DXVECTOR2> uvs;
    std::vector<std::vector<int>> faceUVs;
};

// The mesh the creator computes. Empty when the shape's numbers give no mesh.
PolygonMesh BuildPrimitive(const PrimitiveShape& shape);
// About how many faces BuildPrimitive gives the shape (at most a million; 0 when it gives none),
// known before anything is built.
double PrimitiveFaceCount(const PrimitiveShape& shape);

// Hands mesh to node through the operations a mesh node receives its file data by, in the order
// the statement reader uses. Out of memory throws std::bad_alloc.
void FeedPolygonMesh(const PolygonMesh& mesh, CNode& node);
