// GroupMaterial: the material index that the triangles of one object group draw with.
#pragma once
#include "gfx/D3DTypes.h"

class CNode;

// engine: the node connected to the object group, or null. A connected node answers its
// GetMaterialIndex (a shading group: its material's index); an unconnected group draws as the
// material whose index equals its own number.
DWORD GroupMaterialIndex(CNode* engine, int group);
