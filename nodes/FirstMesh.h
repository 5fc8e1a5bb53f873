// FirstMesh: the first stage of a mesh node's construction: one vertex per key corner (all zero
// but the position), the fan triangles of every face, and what each triangle corner needs later.
#pragma once
#include "nodes/SkinnedVertex.h"
#include "nodes/WorkBuffer.h"

struct FirstMesh {
    WorkBuffer<SkinnedVertex> buildVertices;  // in order of making
    WorkBuffer<int> buildIndices;             // three first-mesh vertex numbers per triangle
    WorkBuffer<int> indexUVs;                 // per triangle corner: texture-coordinate index, -1 when the face's list has none there
    WorkBuffer<int> indexSceneVertices;       // per triangle corner: its scene vertex
    WorkBuffer<int> triangleGroups;           // per triangle: its face's object group

    size_t TriangleCount() const { return buildIndices.Size() / 3; }
};
