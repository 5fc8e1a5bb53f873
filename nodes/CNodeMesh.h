// CNodeMesh: mesh nodes: the polygon data as the file states it, and the drawable mesh built from it
// (CreateMesh: corners, smooth-edge links, key corners, triangles, normals, merged skinned vertices).
#pragma once
#include <unordered_map>

#include "nodes/CNode.h"
#include "nodes/FaceGroupAssignments.h"
#include "nodes/IntListArray.h"
#include "nodes/WorkBuffer.h"

struct FirstMesh;

// One edge: two scene vertices, the smooth flag, and the first two face corners that walk it.
struct MeshEdge {
    int startVertex;
    int endVertex;
    int smooth;     // non-zero: faces that share the edge share vertices (and normals) along it
    int firstUse;   // -1 until CreateMesh: the first corner that walks this edge
    int secondUse;  // -1 until CreateMesh: the latest later corner that walks it
};

class CNodeMesh : public CNode {
public:
    CNodeMesh();
    ~CNodeMesh() override;

    // "iog" or "iog[.og][N]": the other node colours object group N (0 without a bracket).
    void Connect(CNode* other, std::u16string_view attribute) override;
    // Points and point tweaks (".vt", ".pt") are written in the file's linear unit and kept in
    // centimetres.
    void SetValueUnits(double centimetresPerUnit, double degreesPerUnit) override;
    // A point in the file's linear unit.
    void AddVertex(float x, float y, float z) override;
    void AddEdge(int first, int second, int flag) override;
    void AddUV(float u, float v) override;
    void AddFaceEdges(const GrowableArray<int>& edgeList) override;
    void AddFaceUVs(const GrowableArray<int>& uvList) override;
    void AddVertexRun(const std::uint32_t* words, int count) override;
    void AddEdgeRun(const std::uint32_t* words, int count) override;
    void AddUVRun(const std::uint32_t* words, int count) override;
    void AddFaceEdgeList(const std::uint32_t* words, int count) override;
    void AddFaceUVList(const std::uint32_t* words, int count) override;
    // Faces first to last belong to the group; a negative number assigns nothing.
    void AssignFaces(int first, int last, int group) override;
    // Gives every face that has no texture-coordinate list yet a list of zeros.
    void PadFaceUVs() override;
    // Records a vertex tweak (".pt", in the file's linear unit); CreateMesh adds it to that vertex's position, or, for a
    // skinned build, to the skinned position (the vertex's post-skin offset).
    void SetTweak(int index, float x, float y, float z) override;
    // Builds the drawable mesh; leaves *mesh untouched when the node yields no triangle or on failure.
    HRESULT CreateMesh(IDirect3DDevice9* device, ID3DXMesh** mesh, CNodeSkinCluster* skin) override;

    // The first mesh: usable faces, one vertex per key corner, the vertex of every corner. A face
    // that names a missing edge, or an edge that names a missing vertex, takes no part and makes no
    // triangle, but keeps its place for texture-coordinate lists and groups.
    HRESULT BuildFirstMesh(FirstMesh& first);
    // The scene vertex at which a corner of a usable face lies.
    int CornerSceneVertex(int corner) const;
    // The node connected to object group group, or null.
    CNode* GroupEngine(int group) const;
    // Adds to every vertex the last tweak recorded for it; tweaks of vertices that do not exist are
    // dropped. The tweaks are used up; E_OUTOFMEMORY leaves the points and the tweaks as they were.
    HRESULT ApplyTweaks();
    // The last tweak recorded for each vertex as one offset per vertex (offsets left empty when no
    // tweak names an existing vertex); the tweaks are used up and the points keep their places.
    HRESULT TakeTweakOffsets(WorkBuffer<D3DXVECTOR3>& offsets);
    // Takes the points, edges, faces and texture coordinates of the input geometry of the shape's
    // deformer chain in place of its own (the input's tweaks applied to them first); its own
    // tweaks stay to be applied on top, and so do its own face groups and shading groups unless it
    // has none, when the input's are taken too. Out of memory throws std::bad_alloc.
    void AdoptGeometry(CNodeMesh& input);
    // Whether the node holds points and faces of its own.
    bool HoldsGeometry() const { return positions.GetSize() > 0 && faces.GetSize() > 0; }

    GrowableArray<D3DXVECTOR3> positions;  // scene vertices in order received
    GrowableArray<D3DXVECTOR2> uvs;        // texture coordinates in order received, unchanged
    IntListArray faces;                    // one signed edge list per face
    IntListArray faceUVs;                  // one texture-coordinate index list per face
    GrowableArray<MeshEdge> edges;
    // Object group of each face, as the assignments arrived; resolved against the face count.
    FaceGroupAssignments faceGroups;
    // The node connected at each object-group number; not owned.
    std::unordered_map<int, CNode*> groupEngines;
    // Vertex tweaks in arrival order: a vertex number and the offset of its position.
    struct VertexTweak {
        int index;
        D3DXVECTOR3 offset;
    };
    GrowableArray<VertexTweak> tweaks;
    // Centimetres in the linear unit that points and tweaks arrive in.
    double centimetresPerUnit = 1.0;

private:
    // A point as written, in centimetres: what AddVertex and AddVertexRun keep.
    D3DXVECTOR3 PointInCentimetres(float x, float y, float z) const;
};
