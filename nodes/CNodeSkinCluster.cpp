// CNodeSkinCluster: skin clusters: per-vertex weights and the influence nodes.
// The pairs are kept as they arrive and grouped by vertex when first asked for; memory follows
// what the file holds, not the numbers written in it.
#include "nodes/CNodeSkinCluster.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "nodes/PrefixedInteger.h"

namespace {

// Vertex numbers below 2 * (pairs received) + kDenseSlack are grouped through a table indexed by
// vertex number; higher ones through a sorted list.
constexpr long long kDenseSlack = 4096;
// Influence numbers below 2 * (connections received) + kDenseInfluenceSlack grow the dense list of
// influences to reach them; higher ones are kept aside until it does.
constexpr long long kDenseInfluenceSlack = 1024;

}  // namespace

CNodeSkinCluster::CNodeSkinCluster() = default;
CNodeSkinCluster::~CNodeSkinCluster() = default;

void CNodeSkinCluster::Connect(CNode* other, std::u16string_view attribute) {
    // Only the influence matrices ("ma[i]", a joint's ".wm") name influences; the cluster's other
    // bracketed plugs (its output "og[0]" to the mesh, its input "ip[0].ig", "lw[i]") do not.
    if (!attribute.starts_with(u"ma[") && !attribute.starts_with(u"matrix[")) return;
    size_t open = attribute.find(u'[');
    size_t close = attribute.find(u']', open + 1);
    std::u16string_view digits = attribute.substr(open + 1, close == std::u16string_view::npos
                                                                ? std::u16string_view::npos
                                                                : close - open - 1);
    long long number = ReadPrefixedInteger(digits);
    if (number < 0 || number >= kMaxInfluences) return;
    int index = static_cast<int>(number);
    ++connections_;
    if (index >= influences.GetSize() && index >= 2LL * connections_ + kDenseInfluenceSlack) {
        // Far beyond what has arrived: kept aside, so that memory follows the connections, not the
        // numbers written in them (many clusters that each name ma[65535] stay small).
        farInfluences_[index] = other;
        if (index >= farInfluenceEnd_) farInfluenceEnd_ = index + 1;
        return;
    }
    if (FAILED(influences.Reserve(index + 1))) throw std::bad_alloc();
    while (influences.GetSize() <= index) influences.Add(nullptr);
    influences[index] = other;
}

CNode* CNodeSkinCluster::InfluenceNode(int influence) const {
    if (influence < 0) return nullptr;
    // A number in the dense list was stored there by every connection after it grew past it.
    if (influence < influences.GetSize() && influences[influence] != nullptr) return influences[influence];
    if (farInfluences_.empty()) return nullptr;
    auto it = farInfluences_.find(influence);
    return it == farInfluences_.end() ? nullptr : it->second;
}

void CNodeSkinCluster::AddWeight(int vertex, int influence, float weight) {
    if (vertex < 0) return;
    const int count = receivedPairs_.GetSize();
    if (FAILED(receivedPairs_.Reserve(count + 1)) || FAILED(receivedVertices_.Reserve(count + 1))) throw std::bad_alloc();
    receivedPairs_.Add(SkinWeight{influence, weight});
    if (count > 0 && vertex < receivedVertices_[count - 1]) inVertexOrder_ = false;
    receivedVertices_.Add(vertex);
    grouped_ = false;
}

void CNodeSkinCluster::AddWeightRun(const std::uint32_t* words, int count) {
    if (count <= 0) return;
    // Room for the run at once, and then every pair of it is kept.
    if (count > 0x7fffffff - receivedPairs_.GetSize()) throw std::bad_alloc();
    const int room = receivedPairs_.GetSize() + count;
    if (FAILED(receivedPairs_.Reserve(room)) || FAILED(receivedVertices_.Reserve(room))) throw std::bad_alloc();
    for (int k = 0; k < count; ++k, words += 3) {
        const int vertex = Int(words[0]);
        if (vertex < 0) continue;
        const int at = receivedPairs_.GetSize();
        receivedPairs_.Add(SkinWeight{Int(words[1]), Float(words[2])});
        if (at > 0 && vertex < receivedVertices_[at - 1]) inVertexOrder_ = false;
        receivedVertices_.Add(vertex);
        grouped_ = false;
    }
}

int CNodeSkinCluster::GetInfluenceCount() {
    return influences.GetSize() > farInfluenceEnd_ ? influences.GetSize() : farInfluenceEnd_;
}

const std::string* CNodeSkinCluster::GetInfluenceName(int influence) {
    CNode* node = InfluenceNode(influence);
    if (node == nullptr || !node->name) return nullptr;
    return &*node->name;
}

SceneFrame* CNodeSkinCluster::GetInfluenceFrame(int influence) {
    CNode* node = InfluenceNode(influence);
    return node != nullptr ? node->GetFrame() : nullptr;
}

HRESULT CNodeSkinCluster::GroupWeights() {
    weights.Release();
    vertexEnds_.Release();
    farVertices_.RemoveAll();
    groupedPairs_ = nullptr;
    const int pairs = receivedPairs_.GetSize();
    const int* vertices = receivedVertices_.GetData();
    int highest = -1;
    for (int i = 0; i < pairs; ++i) highest = std::max(highest, vertices[i]);
    const int dense = static_cast<int>(
        std::min<long long>(static_cast<long long>(highest) + 1, 2LL * pairs + kDenseSlack));

    // Counting by vertex number; vertexEnds_[v] first holds where v's pairs begin.
    HRESULT hr = vertexEnds_.Allocate(static_cast<size_t>(dense), 0);
    if (FAILED(hr)) return hr;
    int far = 0;
    for (int i = 0; i < pairs; ++i) {
        if (vertices[i] < dense) {
            if (vertices[i] + 1 < dense) ++vertexEnds_[vertices[i] + 1];
        } else {
            ++far;
        }
    }
    for (int v = 1; v < dense; ++v) vertexEnds_[v] += vertexEnds_[v - 1];
    const int denseCount = pairs - far;
    WorkBuffer<int> farPairs;  // the received pairs of far vertices, by vertex, then arrival
    hr = farPairs.Allocate(static_cast<size_t>(far));
    if (FAILED(hr)) return hr;
    if (inVertexOrder_) {
        // Already vertex by vertex, the far ones last: the ends follow from the counts.
        for (int v = 0; v + 1 < dense; ++v) vertexEnds_[v] = vertexEnds_[v + 1];
        if (dense > 0) vertexEnds_[dense - 1] = denseCount;
        for (int f = 0; f < far; ++f) farPairs[f] = denseCount + f;
        groupedPairs_ = receivedPairs_.GetData();
    } else {
        hr = weights.Allocate(static_cast<size_t>(pairs));
        if (FAILED(hr)) return hr;
        for (int i = 0, f = 0; i < pairs; ++i) {
            const int v = vertices[i];
            if (v < dense) {
                weights[vertexEnds_[v]++] = receivedPairs_[i];  // vertexEnds_[v] ends up at v's end
            } else {
                farPairs[f++] = i;
            }
        }
        std::stable_sort(farPairs.Data(), farPairs.Data() + far,
                         [&](int x, int y) { return vertices[x] < vertices[y]; });
        for (int f = 0; f < far; ++f) weights[denseCount + f] = receivedPairs_[farPairs[f]];
        groupedPairs_ = weights.Data();
    }
    for (int f = 0; f < far; ++f) {
        const int v = vertices[farPairs[f]];
        if (farVertices_.GetSize() == 0 || farVertices_[farVertices_.GetSize() - 1].vertex != v) {
            hr = farVertices_.Add(FarVertex{v, denseCount + f, 0});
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
    if (static_cast<size_t>(vertex) < vertexEnds_.Size()) {
        start = vertex > 0 ? vertexEnds_[vertex - 1] : 0;
        *count = vertexEnds_[vertex] - start;
    } else {
        const FarVertex* begin = farVertices_.begin();
        const FarVertex* end = farVertices_.end();
        const FarVertex* it =
            std::lower_bound(begin, end, vertex, [](const FarVertex& f, int v) { return f.vertex < v; });
        if (it == end || it->vertex != vertex) return nullptr;
        start = it->start;
        *count = it->count;
    }
    return *count > 0 ? groupedPairs_ + start : nullptr;
}

const std::vector<int>& CNodeSkinCluster::NumberSlots() {
    // The distinct influences, increasing. A cluster names few influences in many pairs: each is
    // marked once in a table of the kept numbers (any other number is listed as met), and only the
    // distinct ones are sorted.
    slotInfluences_.clear();
    std::vector<std::uint8_t> seen(static_cast<size_t>(kMaxInfluences), 0);
    std::vector<int> distinct;
    int last = 0;
    bool any = false;
    for (const SkinWeight& pair : receivedPairs_) {
        const int influence = pair.influence;
        if (any && influence == last) continue;
        any = true;
        last = influence;
        if (influence >= 0 && influence < kMaxInfluences) {
            if (seen[static_cast<size_t>(influence)] != 0) continue;
            seen[static_cast<size_t>(influence)] = 1;
        }
        distinct.push_back(influence);
    }
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    slotInfluences_.assign(distinct.begin(), distinct.end());
    slotsNumbered_ = true;
    return slotInfluences_;
}

int CNodeSkinCluster::SlotOf(int influence) const {
    auto it = std::lower_bound(slotInfluences_.begin(), slotInfluences_.end(), influence);
    if (it == slotInfluences_.end() || *it != influence) return -1;
    return static_cast<int>(it - slotInfluences_.begin());
}

std::vector<int> CNodeSkinCluster::ConnectedInfluences() const {
    std::vector<int> numbers;
    for (int i = 0; i < influences.GetSize(); ++i) {
        if (influences[i] != nullptr) numbers.push_back(i);
    }
    for (const auto& [number, node] : farInfluences_) {
        if (node != nullptr && (number >= influences.GetSize() || influences[number] == nullptr)) numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
