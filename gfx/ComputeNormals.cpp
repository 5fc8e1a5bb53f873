// D3DXComputeNormals: unit vertex normals, each the sum of the normals of the triangles that use the
// vertex weighted by the triangle's angle at that corner. Face normal of (p0, p1, p2): (p1 - p0) x (p2 - p0).
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "gfx/Mesh.h"

namespace {

// atan2(y, x) for y > 0, in [0, pi]: the angle between two edges from |cross| and dot. The ratio of the
// smaller to the larger of |x| and y is reduced to [-tan(pi/8), tan(pi/8)] (atan r = pi/4 + atan((r-1)/(r+1)))
// and fed to an odd polynomial: accurate to float rounding, one division and no branches.
inline float CornerAngle(float y, float x) {
    constexpr float kPi = 3.14159265f;
    const float ax = std::fabs(x);
    const float hi = ax > y ? ax : y;
    const float lo = ax > y ? y : ax;
    const bool reduce = lo > 0.41421356f * hi;
    const float r = (reduce ? lo - hi : lo) / (reduce ? lo + hi : hi);
    const float z = r * r;
    float a = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) * z * r + r;
    a += reduce ? kPi / 4 : 0.0f;
    a = y > ax ? kPi / 2 - a : a;
    return x < 0 ? kPi - a : a;
}

}  // namespace

HRESULT D3DXComputeNormals(ID3DXMesh* mesh, const DWORD* adjacency) {
    (void)adjacency;  // normals follow the shared vertices, not the adjacency
    if (mesh == nullptr) return D3DERR_INVALIDCALL;
    const D3DVERTEXELEMENT9* pos = mesh->FindElement(D3DDECLUSAGE_POSITION, 0);
    const D3DVERTEXELEMENT9* nrm = mesh->FindElement(D3DDECLUSAGE_NORMAL, 0);
    if (pos == nullptr || nrm == nullptr || pos->Type != D3DDECLTYPE_FLOAT3 || nrm->Type != D3DDECLTYPE_FLOAT3)
        return D3DERR_INVALIDCALL;
    const size_t stride = mesh->GetNumBytesPerVertex();
    const size_t verts = mesh->GetNumVertices();
    const size_t faces = mesh->GetNumFaces();
    const size_t posOffset = pos->Offset, nrmOffset = nrm->Offset;

    std::vector<float> sum;
    try {
        sum.assign(verts * 4, 0.0f);  // weighted normal sum and total weight
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }

    void* vdata = nullptr;
    void* idata = nullptr;
    HRESULT hr = mesh->LockIndexBuffer(D3DLOCK_READONLY, &idata);
    if (FAILED(hr)) return hr;
    hr = mesh->LockVertexBuffer(0, &vdata);
    if (FAILED(hr)) {
        mesh->UnlockIndexBuffer();
        return hr;
    }
    BYTE* vb = static_cast<BYTE*>(vdata);
    const DWORD* ib = static_cast<const DWORD*>(idata);

    auto load = [&](DWORD v, float out[3]) { std::memcpy(out, vb + v * stride + posOffset, 12); };
    for (size_t f = 0; f < faces; ++f) {
        const DWORD i0 = ib[f * 3], i1 = ib[f * 3 + 1], i2 = ib[f * 3 + 2];
        if (i0 >= verts || i1 >= verts || i2 >= verts) continue;  // an index out of range is dropped
        float p0[3], p1[3], p2[3];
        load(i0, p0);
        load(i1, p1);
        load(i2, p2);
        const float e01[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const float e02[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        const float e12[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
        const float n[3] = {e01[1] * e02[2] - e01[2] * e02[1], e01[2] * e02[0] - e01[0] * e02[2],
                            e01[0] * e02[1] - e01[1] * e02[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(len > 0) || !std::isfinite(len)) continue;  // degenerate (or unusable) triangles add nothing
        // The cross product's length is the same at every corner, so each corner angle is
        // the atan2 of len and the dot product of the two edges leaving that corner.
        const float d0 = e01[0] * e02[0] + e01[1] * e02[1] + e01[2] * e02[2];
        const float d1 = -(e01[0] * e12[0] + e01[1] * e12[1] + e01[2] * e12[2]);
        const float d2 = e02[0] * e12[0] + e02[1] * e12[1] + e02[2] * e12[2];
        const float inv = 1.0f / len;
        const DWORD corner[3] = {i0, i1, i2};
        const float angle[3] = {CornerAngle(len, d0), CornerAngle(len, d1), CornerAngle(len, d2)};
        for (int k = 0; k < 3; ++k) {
            float* s = &sum[size_t(corner[k]) * 4];
            const float w = angle[k] * inv;
            s[0] += n[0] * w;
            s[1] += n[1] * w;
            s[2] += n[2] * w;
            s[3] += angle[k];
        }
    }

    for (size_t v = 0; v < verts; ++v) {
        const float* s = &sum[v * 4];
        const float len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        // No usable triangle, or face normals that cancel out up to rounding: no direction to give.
        float out[3] = {0, 0, 0};
        if (len > 1e-5f * s[3] && std::isfinite(len)) {
            out[0] = s[0] / len;
            out[1] = s[1] / len;
            out[2] = s[2] / len;
        }
        std::memcpy(vb + v * stride + nrmOffset, out, 12);
    }

    mesh->UnlockVertexBuffer();
    mesh->UnlockIndexBuffer();
    return S_OK;
}
