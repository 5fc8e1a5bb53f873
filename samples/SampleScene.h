// SampleScene: writes the bundled sample, a skinned, animated, textured tentacle, as Maya ASCII text.
// The same options always give the same bytes.
#pragma once
#include <string>

struct SampleSceneOptions {
    int segments = 24;                       // vertices around each ring
    int rings = 16;                          // spans along the tentacle (rings + 1 vertex rings)
    std::string fileName = "sample.ma";      // written into the "//Name:" header line
    std::string textureFile = "sample.png";  // the file texture's ".ftn"
};

// Segment and ring counts of a tentacle of about the given number of triangles (at least the
// sample's smallest useful shape); the tentacle stays about twice as long as it is round.
SampleSceneOptions SampleSceneForTriangles(long long triangles);

// Triangles the viewer makes of the tentacle: two per side quad and one per cap spoke.
long long SampleSceneTriangleCount(const SampleSceneOptions& options);

// The whole scene file.
std::string WriteSampleScene(const SampleSceneOptions& options);
