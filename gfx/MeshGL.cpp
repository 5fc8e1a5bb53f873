// The GL half of the mesh: one vertex array, vertex buffer and index buffer per mesh, uploaded from
// the CPU copy on the first draw after a change, and DrawSubset over per-attribute face ranges.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "gfx/Device.h"
#include "gfx/Mesh.h"

// Vertex attribute locations by declaration usage; the effect's vertex code reads these.
//   POSITION 0, NORMAL 1, TEXCOORD0 2, BLENDWEIGHT 3, BLENDINDICES 4, COLOR 5, POSITION1 6.
struct ID3DXMesh::Gpu {
    GLuint vao = 0, vbo = 0, ibo = 0;
    // Face runs sorted by attribute: runs with attribute attribs[i] draw counts[i] indices from offsets[i].
    std::vector<DWORD> attribs;
    std::vector<GLsizei> counts;
    std::vector<const void*> offsets;
};

namespace {

int LocationOf(const D3DVERTEXELEMENT9& e) {
    switch (e.Usage) {
        case D3DDECLUSAGE_POSITION: return e.UsageIndex == 0 ? 0 : (e.UsageIndex == 1 ? 6 : -1);
        case D3DDECLUSAGE_NORMAL: return e.UsageIndex == 0 ? 1 : -1;
        case D3DDECLUSAGE_TEXCOORD: return e.UsageIndex == 0 ? 2 : -1;
        case D3DDECLUSAGE_BLENDWEIGHT: return e.UsageIndex == 0 ? 3 : -1;
        case D3DDECLUSAGE_BLENDINDICES: return e.UsageIndex == 0 ? 4 : -1;
        case D3DDECLUSAGE_COLOR: return e.UsageIndex == 0 ? 5 : -1;
    }
    return -1;
}

// GL format of a declaration type: component count (or GL_BGRA), type, normalised, size in bytes.
bool FormatOf(BYTE type, GLint* size, GLenum* glType, GLboolean* normalized, DWORD* bytes) {
    switch (type) {
        case D3DDECLTYPE_FLOAT1:
        case D3DDECLTYPE_FLOAT2:
        case D3DDECLTYPE_FLOAT3:
        case D3DDECLTYPE_FLOAT4:
            *size = type - D3DDECLTYPE_FLOAT1 + 1;
            *glType = GL_FLOAT;
            *normalized = GL_FALSE;
            *bytes = 4u * static_cast<DWORD>(*size);
            return true;
        case D3DDECLTYPE_D3DCOLOR:
            // Bytes B, G, R, A in memory reach the shader as (byte 2, byte 1, byte 0, byte 3) / 255,
            // as a D3D vertex shader receives a D3DCOLOR.
            *size = GL_BGRA;
            *glType = GL_UNSIGNED_BYTE;
            *normalized = GL_TRUE;
            *bytes = 4;
            return true;
        case D3DDECLTYPE_UBYTE4:
            *size = 4;
            *glType = GL_UNSIGNED_BYTE;
            *normalized = GL_FALSE;
            *bytes = 4;
            return true;
        case D3DDECLTYPE_SHORT4:
            // Four signed 16-bit numbers, as the shader's whole floats.
            *size = 4;
            *glType = GL_SHORT;
            *normalized = GL_FALSE;
            *bytes = 8;
            return true;
    }
    return false;
}

}  // namespace

HRESULT ID3DXMesh::DrawSubset(DWORD attribId) {
    if (!device_ || !device_->HasContext() || numFaces_ == 0) return S_OK;
    if (!gpu_) {
        gpu_ = new Gpu;
        glCreateVertexArrays(1, &gpu_->vao);
        glCreateBuffers(1, &gpu_->vbo);
        glCreateBuffers(1, &gpu_->ibo);
        glVertexArrayElementBuffer(gpu_->vao, gpu_->ibo);
        if (stride_ > 0) glVertexArrayVertexBuffer(gpu_->vao, 0, gpu_->vbo, 0, static_cast<GLsizei>(stride_));
        for (const D3DVERTEXELEMENT9& e : declaration_) {
            if (e.Stream == 0xFF) break;
            GLint size;
            GLenum type;
            GLboolean normalized;
            DWORD bytes;
            int location = LocationOf(e);
            if (e.Stream != 0 || location < 0 || !FormatOf(e.Type, &size, &type, &normalized, &bytes)) continue;
            if (e.Offset + bytes > stride_) continue;  // an element outside the vertex is not read
            glEnableVertexArrayAttrib(gpu_->vao, location);
            glVertexArrayAttribFormat(gpu_->vao, location, size, type, normalized, e.Offset);
            glVertexArrayAttribBinding(gpu_->vao, location, 0);
        }
        dirty_ = true;
    }
    if (dirty_) {
        const size_t vertexCount = stride_ ? std::min<size_t>(numVertices_, vertices_.size() / stride_) : 0;
        glNamedBufferData(gpu_->vbo, static_cast<GLsizeiptr>(vertexCount * stride_), vertices_.data(), GL_STATIC_DRAW);

        // 32-bit indices for the GL buffer; a triangle with an index past the last vertex is made
        // degenerate so that it is dropped instead of reading outside the vertex buffer.
        const size_t indexCount = static_cast<size_t>(numFaces_) * 3;
        std::vector<std::uint32_t> indices(indexCount, 0);
        if (options_ & D3DXMESH_32BIT) {
            std::memcpy(indices.data(), indices_.data(), std::min(indexCount, indices_.size()) * 4);
        } else {
            const size_t have = std::min(indexCount, indices_.size() * 2);
            // 16-bit indices, packed two to a word of the CPU copy.
            const auto* bytes = reinterpret_cast<const unsigned char*>(indices_.data());
            for (size_t i = 0; i < have; ++i) {
                WORD w;
                std::memcpy(&w, bytes + 2 * i, 2);
                indices[i] = w;
            }
        }
        for (size_t t = 0; t < indexCount; t += 3) {
            if (indices[t] >= vertexCount || indices[t + 1] >= vertexCount || indices[t + 2] >= vertexCount)
                indices[t] = indices[t + 1] = indices[t + 2] = 0;
        }
        glNamedBufferData(gpu_->ibo, static_cast<GLsizeiptr>(indexCount * 4), indices.data(), GL_STATIC_DRAW);

        // Face runs per attribute: the attribute table when there is one, else runs of equal attributes.
        struct Run { DWORD attrib, start, count; };
        std::vector<Run> runs;
        if (!attributeTable_.empty()) {
            for (const D3DXATTRIBUTERANGE& r : attributeTable_) {
                if (r.FaceStart >= numFaces_) continue;
                DWORD count = std::min(r.FaceCount, numFaces_ - r.FaceStart);
                if (count) runs.push_back({r.AttribId, r.FaceStart, count});
            }
        } else {
            const DWORD known = static_cast<DWORD>(std::min<size_t>(numFaces_, attributes_.size()));
            for (DWORD f = 0; f < known;) {
                DWORD g = f + 1;
                while (g < known && attributes_[g] == attributes_[f]) ++g;
                runs.push_back({attributes_[f], f, g - f});
                f = g;
            }
            if (known < numFaces_) runs.push_back({0, known, numFaces_ - known});  // no attribute: subset 0
        }
        std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.attrib < b.attrib; });
        gpu_->attribs.clear();
        gpu_->counts.clear();
        gpu_->offsets.clear();
        for (const Run& r : runs) {
            gpu_->attribs.push_back(r.attrib);
            gpu_->counts.push_back(static_cast<GLsizei>(r.count * 3));
            gpu_->offsets.push_back(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(r.start) * 12));
        }
        dirty_ = false;
    }
    auto [first, last] = std::equal_range(gpu_->attribs.begin(), gpu_->attribs.end(), attribId);
    if (first == last) return S_OK;
    const size_t i = static_cast<size_t>(first - gpu_->attribs.begin());
    const GLsizei n = static_cast<GLsizei>(last - first);
    glBindVertexArray(gpu_->vao);
    if (n == 1)
        glDrawElements(GL_TRIANGLES, gpu_->counts[i], GL_UNSIGNED_INT, gpu_->offsets[i]);
    else
        glMultiDrawElements(GL_TRIANGLES, &gpu_->counts[i], GL_UNSIGNED_INT, &gpu_->offsets[i], n);
    glBindVertexArray(0);
    return S_OK;
}

void ID3DXMesh::ReleaseGpu() {
    if (!gpu_) return;
    if (device_ && device_->HasContext()) {
        glDeleteVertexArrays(1, &gpu_->vao);
        glDeleteBuffers(1, &gpu_->vbo);
        glDeleteBuffers(1, &gpu_->ibo);
    }
    delete gpu_;
    gpu_ = nullptr;
    dirty_ = true;
}
