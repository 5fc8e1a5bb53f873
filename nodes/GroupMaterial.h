// GroupMaterial: the material index that the triangles of one object group draw with.
#pragma once
#include "gfx/D3DTypes.h"

class CNode;

// The attribute of triangles whose shading group has no material: they draw with the scene's
// default material, like every subset number that lies beyond the scene's materials.
constexpr DWORD kDefaultMaterialAttribute = 0xFFFFFFFF;

// engine: the node connected to the object group, or null. A connected node answers its
// GetMaterialIndex (a shading group: its material's index; kNoMaterialIndex, or any negative
// answer, gives kDefaultMaterialAttribute); an unconnected group draws as the material whose index
// equals its own number.
DWORD GroupMaterialIndex(CNode* engine, int group);
