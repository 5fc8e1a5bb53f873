// HistoryMeshes: gives mesh nodes that store no polygons of their own the mesh their construction
// history computes, when that history is a primitive creator (polyCube, polySphere, ...) reached
// through nodes that keep the points in place (group parts, colour sets, soft edges, tweaks).
#pragma once

#include "scene/SceneUnits.h"

class SceneGraph;

// Feeds every such mesh node (as built by the reader) the creator's mesh before the scene is built.
// The creators' sizes are written in the file's linear unit and the torus twist in its angular
// unit; the meshes are built in centimetres (units: what the file states). The shapes take their
// faces from faceBudget in node order; one whose creator does not fit in what is left gets nothing,
// with a warning.
void BuildHistoryMeshes(const SceneGraph& graph, const SceneUnits& units, double faceBudget);
