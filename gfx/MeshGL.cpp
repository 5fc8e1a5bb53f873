// Placeholder GL half of the mesh until the GL device lands: nothing is uploaded or drawn.
#include "gfx/Mesh.h"

HRESULT ID3DXMesh::DrawSubset(DWORD) { return S_OK; }
void ID3DXMesh::ReleaseGpu() {}
