// CNodeSkinCluster: skin clusters: per-vertex weights and the influence nodes.
// The pairs are kept as they arrive and grouped by vertex when first asked for; memory follows
// what the file holds, not the numbers written in it.
#include "nodes/CNodeSkinCluster.h"

#include <algorithm>

#include "nodes/PrefixedInteger.h"
#include "nodes/WorkBuffer.h"

namespace {

// Vertex numbers below 2 * (pairs received) + kDenseSlack are grouped through a table indexed by
// vertex number; higher ones through a sorted list.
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

void CNodeSkinCluster::AddWeight(int vertex, int influence, float weight) {
    if (vertex < 0) return;
    if (SUCCEEDED(received_.Add(ReceivedWeight{vertex, SkinWeight{influence, weight}}))) grouped_ = false;
}

int CNodeSkinCluster::GetInfluenceCount() { return influences.GetSize(); }

const std::u16string* CNodeSkinCluster::GetInfluenceName(int influence) {
    if (influence < 0 || influence >= influences.GetSize()) return nullptr;
    CNode* node = influences[influence];
    if (node == nullptr || !node->name) return nullptr;
    return &*node->name;
}

HRESULT CNodeSkinCluster::GroupWeights() {
    weights.RemoveAll();
    vertexStarts_.RemoveAll();
    farVertices_.RemoveAll();
    const int pairs = received_.GetSize();
    int highest = -1;
    for (const ReceivedWeight& r : received_) highest = std::max(highest, r.vertex);
    const long long denseLimit = std::min<long long>(static_cast<long long>(highest) + 1, 2LL * pairs + kDenseSlack);
    const int dense = static_cast<int>(denseLimit);

    // Counting by vertex number keeps each vertex's pairs in arrival order.
    HRESULT hr = vertexStarts_.Reserve(dense + 1);
    if (SUCCEEDED(hr)) hr = weights.Reserve(pairs > 0 ? pairs : 1);
    if (FAILED(hr)) return hr;
    for (int v = 0; v <= dense; ++v) vertexStarts_.Add(0);
    int far = 0;
    for (const ReceivedWeight& r : received_) {
        if (r.vertex < dense) {
            ++vertexStarts_[r.vertex + 1];
        } else {
            ++far;
        }
    }
    for (int v = 0; v < dense; ++v) vertexStarts_[v + 1] += vertexStarts_[v];
    const int denseCount = vertexStarts_[dense];
    for (int i = 0; i < pairs; ++i) weights.Add(SkinWeight{0, 0.0f});
    WorkBuffer<int> next;
    hr = next.Allocate(static_cast<size_t>(dense > 0 ? dense : 1));
    if (FAILED(hr)) return hr;
    for (int v = 0; v < dense; ++v) next[v] = vertexStarts_[v];
    WorkBuffer<int> farPairs;  // the received pairs of far vertices, by vertex, then arrival
    hr = farPairs.Allocate(static_cast<size_t>(far));
    if (FAILED(hr)) return hr;
    for (int i = 0, f = 0; i < pairs; ++i) {
        const ReceivedWeight& r = received_[i];
        if (r.vertex < dense) {
            weights[next[r.vertex]++] = r.pair;
        } else {
            farPairs[f++] = i;
        }
    }
    std::stable_sort(farPairs.Data(), farPairs.Data() + far,
                     [&](int x, int y) { return received_[x].vertex < received_[y].vertex; });
    for (int f = 0; f < far; ++f) {
        const ReceivedWeight& r = received_[farPairs[f]];
        weights[denseCount + f] = r.pair;
        if (farVertices_.GetSize() == 0 || farVertices_[farVertices_.GetSize() - 1].vertex != r.vertex) {
            hr = farVertices_.Add(FarVertex{r.vertex, denseCount + f, 0});
            if (FAILED(hr)) return hr;
        }
        ++farVertices_[farVertices_.GetSize() - 1].count;
    }
    grouped_ = true;
    return S_OK;
}

const SkinWeight* CNodeSkinCluster::WeightsOf(int vertex, int* count) {
    *count = 0;
    if (vertex < 0) return nullptr;
    if (!grouped_ && FAILED(GroupWeights())) return nullptr;
    int start = 0;
    if (vertex < vertexStarts_.GetSize() - 1) {
        start = vertexStarts_[vertex];
        *count = vertexStarts_[vertex + 1] - start;
    } else {
        const FarVertex* begin = farVertices_.begin();
        const FarVertex* end = farVertices_.end();
        const FarVertex* it =
            std::lower_bound(begin, end, vertex, [](const FarVertex& f, int v) { return f.vertex < v; });
        if (it == end || it->vertex != vertex) return nullptr;
        start = it->start;
        *count = it->count;
    }
    return *count > 0 ? weights.GetData() + start : nullptr;
}
