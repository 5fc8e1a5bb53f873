// GroupMaterial: the material index that the triangles of one object group draw with.
#include "nodes/GroupMaterial.h"

#include "nodes/CNode.h"

DWORD GroupMaterialIndex(CNode* engine, int group) {
    if (engine == nullptr) return static_cast<DWORD>(group);
    const int index = engine->GetMaterialIndex();
    return index < 0 ? kDefaultMaterialAttribute : static_cast<DWORD>(index);
}
