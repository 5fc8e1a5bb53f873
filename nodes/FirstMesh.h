// FirstMesh: the first stage of a mesh node's construction: which faces are usable, the first-mesh
// vertex of every corner (one vertex per key corner), and the order of the fan triangles.
#pragma once
#include "nodes/IntListArray.h"
#include "nodes/WorkBuffer.h"

// Corners are numbered by face entry over all faces, faces in order and entries in order, so corner
// c is entry c of the faces' entries; the corners of an unusable face take no part in anything.
struct FirstMesh {
    WorkBuffer<BYTE> usableFaces;    // per face: 1 when every entry names an edge between existing vertices
    WorkBuffer<int> cornerVertices;  // per corner: its first-mesh vertex; -1 for corners of unusable faces
    WorkBuffer<int> vertexCorners;   // per first-mesh vertex, in order of making: its key corner
    size_t triangleCount = 0;
};

// Calls visit(face, k, corner) for the corners of every triangle in build order: face by face (the
// usable ones with three or more corners), the fan triangles (0, g, g - 1) for g = 2 to n - 1,
// where k is the corner's place in its face and corner its number.
template <typename Visit>
void ForEachTriangleCorner(const IntListArray& faces, const FirstMesh& first, Visit&& visit) {
    for (int f = 0; f < faces.GetSize(); ++f) {
        const int n = faces.ListSize(f);
        if (!first.usableFaces[f] || n < 3) continue;
        const int s = faces.Start(f);
        for (int g = 2; g < n; ++g) {
            visit(f, 0, s);
            visit(f, g, s + g);
            visit(f, g - 1, s + g - 1);
        }
    }
}
