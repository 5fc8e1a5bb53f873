// The scene's default material: Maya's default grey, for the mesh subsets that no material of the
// scene draws (faces of a shading group without material, subset numbers beyond the materials).
#pragma once
#include "nodes/Material.h"

// Diffuse (0.4, 0.4, 0.4), no texture, no technique; ambient, specular, specular power and opacity
// as every material of a scene has them.
Material MakeDefaultMaterial();
