// CNodeMesh: mesh nodes: collects vertices, edges, texture coordinates, faces and face groups
// exactly as the file states them; CreateMesh (MeshConstruction.cpp) turns them into a mesh.
#include "nodes/CNodeMesh.h"

#include <climits>

#include "nodes/PrefixedInteger.h"
#include "nodes/UnitScale.h"
#include "nodes/WorkBuffer.h"

CNodeMesh::CNodeMesh() = default;
CNodeMesh::~CNodeMesh() = default;

void CNodeMesh::Connect(CNode* other, std::u16string_view attribute) {
    if (attribute.substr(0, 3) != u"iog") return;
    size_t lastDot = attribute.rfind(u'.');
    if (lastDot != std::u16string_view::npos && attribute.substr(lastDot, 3) != u".og") return;
    long long group = 0;
    size_t open = attribute.find(u'[');
    if (open != std::u16string_view::npos) {
        size_t close = attribute.find(u']', open + 1);
        if (close != std::u16string_view::npos) group = ReadPrefixedInteger(attribute.substr(open + 1, close - open - 1));
    }
    if (group < 0 || group > INT_MAX) return;
    groupEngines[static_cast<int>(group)] = other;
}

CNode* CNodeMesh::GroupEngine(int group) const {
    auto it = groupEngines.find(group);
    return it == groupEngines.end() ? nullptr : it->second;
}

void CNodeMesh::SetValueUnits(double centimetres, double) { centimetresPerUnit = centimetres; }

void CNodeMesh::AddVertex(float x, float y, float z) {
    positions.Add(D3DXVECTOR3(InUnit(x, centimetresPerUnit), InUnit(y, centimetresPerUnit), InUnit(z, centimetresPerUnit)));
}

void CNodeMesh::AddEdge(int first, int second, int flag) { edges.Add(MeshEdge{first, second, flag, -1, -1}); }

void CNodeMesh::AddUV(float u, float v) {
    D3DXVECTOR2 uv;
    uv.x = u;
    uv.y = v;
    uvs.Add(uv);
}

void CNodeMesh::AddFaceEdges(const GrowableArray<int>& edgeList) { faces.Add(edgeList); }

void CNodeMesh::AddFaceUVs(const GrowableArray<int>& uvList) { faceUVs.Add(uvList); }

void CNodeMesh::AssignFaces(int first, int last, int group) { faceGroups.Assign(first, last, group); }

void CNodeMesh::PadFaceUVs() {
    for (int f = faceUVs.GetSize(); f < faces.GetSize(); ++f) {
        if (FAILED(faceUVs.AddZeros(faces.ListSize(f)))) return;
    }
}

void CNodeMesh::SetTweak(int index, float x, float y, float z) {
    if (index < 0) return;
    tweaks.Add(VertexTweak{index, D3DXVECTOR3(InUnit(x, centimetresPerUnit), InUnit(y, centimetresPerUnit),
                                              InUnit(z, centimetresPerUnit))});
}

void CNodeMesh::ApplyTweaks() {
    const int count = positions.GetSize();
    if (tweaks.GetSize() == 0 || count == 0) {
        tweaks.RemoveAll();
        return;
    }
    // A tweak set again replaces the earlier value: walking from the last, only the first one met
    // for each vertex is added.
    WorkBuffer<BYTE> done;
    if (FAILED(done.Allocate(static_cast<size_t>(count), BYTE{0}))) return;
    for (int t = tweaks.GetSize() - 1; t >= 0; --t) {
        const VertexTweak& tweak = tweaks[t];
        if (tweak.index >= count || done[tweak.index]) continue;
        done[tweak.index] = 1;
        D3DXVECTOR3& p = positions[tweak.index];
        p = D3DXVECTOR3(p.x + tweak.offset.x, p.y + tweak.offset.y, p.z + tweak.offset.z);
    }
    tweaks.RemoveAll();
}

HRESULT CNodeMesh::TakeTweakOffsets(WorkBuffer<D3DXVECTOR3>& offsets) {
    const int count = positions.GetSize();
    bool any = false;
    for (const VertexTweak& tweak : tweaks) any |= tweak.index < count;
    if (!any) {
        tweaks.RemoveAll();
        return S_OK;
    }
    WorkBuffer<BYTE> done;
    HRESULT hr = offsets.Allocate(static_cast<size_t>(count), D3DXVECTOR3(0, 0, 0));
    if (SUCCEEDED(hr)) hr = done.Allocate(static_cast<size_t>(count), BYTE{0});
    if (FAILED(hr)) return hr;
    for (int t = tweaks.GetSize() - 1; t >= 0; --t) {
        const VertexTweak& tweak = tweaks[t];
        if (tweak.index >= count || done[tweak.index]) continue;
        done[tweak.index] = 1;
        offsets[tweak.index] = tweak.offset;
    }
    tweaks.RemoveAll();
    return S_OK;
}

void CNodeMesh::AdoptGeometry(CNodeMesh& input) {
    if (&input == this) return;
    input.ApplyTweaks();
    positions = input.positions;
    uvs = input.uvs;
    faces = input.faces;
    faceUVs = input.faceUVs;
    edges = input.edges;
    if (faceGroups.IsEmpty()) faceGroups = input.faceGroups;
    if (groupEngines.empty()) groupEngines = input.groupEngines;
}
