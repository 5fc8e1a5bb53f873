// CNodeSkinCluster: skin clusters: per-vertex weights and the influence nodes.
// Mesh construction reads the weights of each scene vertex through WeightsOf.
#pragma once
#include <optional>
#include <unordered_map>
#include <vector>

#include "nodes/CNode.h"
#include "nodes/WorkBuffer.h"

// One (influence number, weight) pair of a scene vertex, as read: never normalised, sorted or merged.
struct SkinWeight {
    int influence;
    float weight;
};

class CNodeSkinCluster : public CNode {
public:
    // Influence numbers 0 to kMaxInfluences - 1 are kept; a connection at a higher number is dropped.
    static constexpr int kMaxInfluences = 65536;

    CNodeSkinCluster();
    ~CNodeSkinCluster() override;

    // Stores other at the influence number in the attribute's first bracket ("ma[3]" -> 3).
    void Connect(CNode* other, std::u16string_view attribute) override;
    // Appends (influence, weight) to the vertex's pairs; a negative vertex is ignored.
    void AddWeight(int vertex, int influence, float weight) override;
    void AddWeightRun(const std::uint32_t* words, int count) override;
    // The highest influence number connected plus one; gaps count.
    int GetInfluenceCount() override;
    // The name of the node at that influence number; null for a gap or a number out of range.
    const std::string* GetInfluenceName(int influence) override;
    // The frame of the node at that influence number; null for a gap, a number out of range or a
    // node that made no frame.
    SceneFrame* GetInfluenceFrame(int influence) override;

    // The influence numbers that hold a node, in increasing order (gaps and far numbers skipped).
    std::vector<int> ConnectedInfluences() const;

    // The pairs of a scene vertex in arrival order, *count of them; null (and 0) when none arrived.
    // Valid until the next AddWeight.
    const SkinWeight* WeightsOf(int vertex, int* count);

    // Numbers the influences that the weights use, from 0 in increasing influence order: a drawn
    // vertex then carries slot numbers, which index the palette of its own mesh. Once numbered, mesh
    // construction writes slots in place of influence numbers. The influence numbers, by slot.
    const std::vector<int>& NumberSlots();
    // The slot of an influence number once NumberSlots has run; -1 for a number no weight uses.
    int SlotOf(int influence) const;
    bool HasSlots() const { return slotsNumbered_; }
    const std::vector<int>& Slots() const { return slotInfluences_; }

    // Bind-time matrices written in the file: ".pm[i]" (bindPreMatrix, the inverse of influence i's
    // world matrix when it was bound) and ".gm" (geomMatrix, the skinned geometry's world matrix then).
    std::unordered_map<int, D3DXMATRIX> bindPreMatrices;
    std::optional<D3DXMATRIX> geomMatrix;

    // The node at each influence number; null in gaps; not owned. A number far beyond the
    // connections received so far is kept aside (farInfluences_) instead of growing this list.
    GrowableArray<CNode*> influences;

private:
    // The node stored at an influence number, or null.
    CNode* InfluenceNode(int influence) const;

    std::vector<int> slotInfluences_;  // influence number of each slot, increasing
    bool slotsNumbered_ = false;

    std::unordered_map<int, CNode*> farInfluences_;
    int farInfluenceEnd_ = 0;  // the highest number kept aside plus one
    long long connections_ = 0;
    struct FarVertex {
        int vertex;
        int start;
        int count;
    };
    // Groups the pairs received so far by vertex, each vertex's pairs in arrival order.
    HRESULT GroupWeights();

    // Every pair in arrival order, and the vertex it was given for.
    GrowableArray<SkinWeight> receivedPairs_;
    GrowableArray<int> receivedVertices_;
    bool inVertexOrder_ = true;  // no vertex number arrived below an earlier one
    bool grouped_ = false;
    // After grouping, the pairs vertex by vertex: the received pairs themselves when they arrived in
    // vertex order, otherwise `weights`. A vertex v below vertexEnds_.Size() has its pairs from
    // vertexEnds_[v - 1] (0 for v = 0) up to vertexEnds_[v]; a vertex numbered far beyond what
    // arrived is listed in farVertices_ (by number) instead, so that no list grows to reach a
    // number written in the file.
    WorkBuffer<SkinWeight> weights;
    const SkinWeight* groupedPairs_ = nullptr;
    WorkBuffer<int> vertexEnds_;
    GrowableArray<FarVertex> farVertices_;
};
