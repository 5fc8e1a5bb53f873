// CNodeSkinCluster: skin clusters: per-vertex weights and the influence nodes.
// Mesh construction reads the weights of each scene vertex through WeightsOf.
#pragma once
#include <unordered_map>

#include "nodes/CNode.h"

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
    // The highest influence number connected plus one; gaps count.
    int GetInfluenceCount() override;
    // The name of the node at that influence number; null for a gap or a number out of range.
    const std::u16string* GetInfluenceName(int influence) override;

    // The pairs of a scene vertex in arrival order; null when none arrived for it.
    const GrowableArray<SkinWeight>* WeightsOf(int vertex) const;

    // Per-vertex pairs, indexed by scene vertex number from 0. A vertex number far beyond what has
    // arrived so far is kept aside (farWeights_) instead of growing this list to reach it.
    GrowableArray<GrowableArray<SkinWeight>> weights;
    // The node at each influence number; null in gaps; not owned.
    GrowableArray<CNode*> influences;

private:
    // Grows weights with empty lists to count entries, taking over pairs kept aside for them.
    bool GrowWeights(int count);

    std::unordered_map<int, GrowableArray<SkinWeight>> farWeights_;
    long long pairsReceived_ = 0;
};
