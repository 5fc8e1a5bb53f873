// CNodeSkinCluster: skin clusters: per-vertex weights and the influence nodes.
// Memory follows what the file holds, not the numbers written in it.
#include "nodes/CNodeSkinCluster.h"

#include <utility>

#include "nodes/PrefixedInteger.h"

namespace {

// A vertex number below 2 * (pairs received) + kDenseSlack grows the dense list to reach it;
// a higher one is kept aside until the dense list reaches it.
constexpr long long kDenseSlack = 4096;

}  // namespace

CNodeSkinCluster::CNodeSkinCluster() = default;
CNodeSkinCluster::~CNodeSkinCluster() = default;

void CNodeSkinCluster::Connect(CNode* other, std::u16string_view attribute) {
    // Without a bracket the attribute names no influence ("bp", "msg"): nothing is stored.
    size_t open = attribute.find(u'[');
    if (open == std::u16string_view::npos) return;
    size_t close = attribute.find(u']', open + 1);
    std::u16string_view digits = attribute.substr(open + 1, close == std::u16string_view::npos
                                                                ? std::u16string_view::npos
                                                                : close - open - 1);
    long long number = ReadPrefixedInteger(digits);
    if (number < 0 || number >= kMaxInfluences) return;
    int index = static_cast<int>(number);
    while (influences.GetSize() <= index) {
        if (FAILED(influences.Add(nullptr))) return;
    }
    influences[index] = other;
}

bool CNodeSkinCluster::GrowWeights(int count) {
    int oldCount = weights.GetSize();
    if (FAILED(weights.Reserve(count))) return false;
    while (weights.GetSize() < count) {
        if (FAILED(weights.Add(GrowableArray<SkinWeight>()))) return false;
    }
    if (farWeights_.empty()) return true;
    // Pairs kept aside for vertices that the dense list now covers move into it.
    if (farWeights_.size() <= static_cast<size_t>(count - oldCount)) {
        for (auto it = farWeights_.begin(); it != farWeights_.end();) {
            if (it->first < count) {
                weights[it->first] = std::move(it->second);
                it = farWeights_.erase(it);
            } else {
                ++it;
            }
        }
    } else {
        for (int v = oldCount; v < count; ++v) {
            auto it = farWeights_.find(v);
            if (it == farWeights_.end()) continue;
            weights[v] = std::move(it->second);
            farWeights_.erase(it);
        }
    }
    return true;
}

void CNodeSkinCluster::AddWeight(int vertex, int influence, float weight) {
    if (vertex < 0) return;
    ++pairsReceived_;
    SkinWeight pair{influence, weight};
    if (vertex >= weights.GetSize()) {
        if (vertex >= 2 * pairsReceived_ + kDenseSlack) {
            farWeights_[vertex].Add(pair);
            return;
        }
        if (!GrowWeights(vertex + 1)) return;
    }
    weights[vertex].Add(pair);
}

int CNodeSkinCluster::GetInfluenceCount() { return influences.GetSize(); }

const std::u16string* CNodeSkinCluster::GetInfluenceName(int influence) {
    if (influence < 0 || influence >= influences.GetSize()) return nullptr;
    CNode* node = influences[influence];
    if (node == nullptr || !node->name) return nullptr;
    return &*node->name;
}

const GrowableArray<SkinWeight>* CNodeSkinCluster::WeightsOf(int vertex) const {
    if (vertex < 0) return nullptr;
    if (vertex < weights.GetSize()) return &weights[vertex];
    if (farWeights_.empty()) return nullptr;
    auto it = farWeights_.find(vertex);
    return it == farWeights_.end() ? nullptr : &it->second;
}
