// CNodeMesh: mesh nodes: collects vertices, edges, texture coordinates, faces and face groups
// exactly as the file states them; CreateMesh (MeshConstruction.cpp) turns them into a mesh.
#include "nodes/CNodeMesh.h"

#include <climits>
#include <new>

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

namespace {

// The file's values are kept whole or the load runs out of memory (see CNode).
void Kept(HRESULT hr) {
    if (FAILED(hr)) throw std::bad_alloc();
}

template <typename T>
bool SameLength(const GrowableArray<T>& a, const GrowableArray<T>& b) {
    return a.GetSize() == b.GetSize();
}
bool SameLength(const IntListArray& a, const IntListArray& b) {
    return a.GetSize() == b.GetSize() && a.TotalEntries() == b.TotalEntries();
}
bool SameLength(const FaceGroupAssignments& a, const FaceGroupAssignments& b) { return a.Count() == b.Count(); }

template <typename List>
void CopyWhole(List& to, const List& from) {
    to = from;  // a copy that runs out of memory stops short
    if (!SameLength(to, from)) throw std::bad_alloc();
}

}  // namespace

void CNodeMesh::SetValueUnits(double centimetres, double) { centimetresPerUnit = centimetres; }

D3DXVECTOR3 CNodeMesh::PointInCentimetres(float x, float y, float z) const {
    return D3DXVECTOR3(InUnit(x, centimetresPerUnit), InUnit(y, centimetresPerUnit), InUnit(z, centimetresPerUnit));
}

void CNodeMesh::AddVertex(float x, float y, float z) { Kept(positions.Add(PointInCentimetres(x, y, z))); }

void CNodeMesh::AddEdge(int first, int second, int flag) { Kept(edges.Add(MeshEdge{first, second, flag, -1, -1})); }

void CNodeMesh::AddUV(float u, float v) {
    D3DXVECTOR2 uv;
    uv.x = u;
    uv.y = v;
    Kept(uvs.Add(uv));
}

void CNodeMesh::AddFaceEdges(const GrowableArray<int>& edgeList) { Kept(faces.Add(edgeList)); }

void CNodeMesh::AddFaceUVs(const GrowableArray<int>& uvList) { Kept(faceUVs.Add(uvList)); }

// A run takes its room at once, and then every value of it is kept.
namespace {
template <typename T>
void RoomFor(GrowableArray<T>& list, int count) {
    if (count > 0x7fffffff - list.GetSize()) throw std::bad_alloc();
    Kept(list.Reserve(list.GetSize() + count));
}
}  // namespace

void CNodeMesh::AddVertexRun(const std::uint32_t* words, int count) {
    if (count <= 0) return;
    RoomFor(positions, count);
    for (int k = 0; k < count; ++k, words += 3) positions.Add(PointInCentimetres(Float(words[0]), Float(words[1]), Float(words[2])));
}

void CNodeMesh::AddEdgeRun(const std::uint32_t* words, int count) {
    if (count <= 0) return;
    RoomFor(edges, count);
    for (int k = 0; k < count; ++k, words += 3) edges.Add(MeshEdge{Int(words[0]), Int(words[1]), Int(words[2]), -1, -1});
}

void CNodeMesh::AddUVRun(const std::uint32_t* words, int count) {
    if (count <= 0) return;
    RoomFor(uvs, count);
    for (int k = 0; k < count; ++k, words += 2) {
        D3DXVECTOR2 uv;
        uv.x = Float(words[0]);
        uv.y = Float(words[1]);
        uvs.Add(uv);
    }
}

// The words are the entries' ints as they are (an int and its unsigned type may be read as each
// other).
void CNodeMesh::AddFaceEdgeList(const std::uint32_t* words, int count) {
    Kept(faces.Add(reinterpret_cast<const int*>(words), count));
}

void CNodeMesh::AddFaceUVList(const std::uint32_t* words, int count) {
    Kept(faceUVs.Add(reinterpret_cast<const int*>(words), count));
}

void CNodeMesh::AssignFaces(int first, int last, int group) { Kept(faceGroups.Assign(first, last, group)); }

void CNodeMesh::PadFaceUVs() {
    for (int f = faceUVs.GetSize(); f < faces.GetSize(); ++f) {
        Kept(faceUVs.AddZeros(faces.ListSize(f)));
    }
}

void CNodeMesh::SetTweak(int index, float x, float y, float z) {
    if (index < 0) return;
    Kept(tweaks.Add(VertexTweak{index, D3DXVECTOR3(InUnit(x, centimetresPerUnit), InUnit(y, centimetresPerUnit),
                                                   InUnit(z, centimetresPerUnit))}));
}

HRESULT CNodeMesh::ApplyTweaks() {
    const int count = positions.GetSize();
    if (tweaks.GetSize() == 0 || count == 0) {
        tweaks.RemoveAll();
        return S_OK;
    }
    // A tweak set again replaces the earlier value: walking from the last, only the first one met
    // for each vertex is added.
    WorkBuffer<BYTE> done;
    HRESULT hr = done.Allocate(static_cast<size_t>(count), BYTE{0});
    if (FAILED(hr)) return hr;
    for (int t = tweaks.GetSize() - 1; t >= 0; --t) {
        const VertexTweak& tweak = tweaks[t];
        if (tweak.index >= count || done[tweak.index]) continue;
        done[tweak.index] = 1;
        D3DXVECTOR3& p = positions[tweak.index];
        p = D3DXVECTOR3(p.x + tweak.offset.x, p.y + tweak.offset.y, p.z + tweak.offset.z);
    }
    tweaks.RemoveAll();
    return S_OK;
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
    Kept(input.ApplyTweaks());
    CopyWhole(positions, input.positions);
    CopyWhole(uvs, input.uvs);
    CopyWhole(faces, input.faces);
    CopyWhole(faceUVs, input.faceUVs);
    CopyWhole(edges, input.edges);
    if (faceGroups.IsEmpty()) CopyWhole(faceGroups, input.faceGroups);
    if (groupEngines.empty()) groupEngines = input.groupEngines;
}
