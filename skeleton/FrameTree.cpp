// The frame tree: frame creation and destruction, lookup by name and the two matrix passes, each an
// iterative walk so that a chain of 100000 frames (deep or wide) costs no call-stack depth.
#include "skeleton/FrameTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "gfx/MatrixRows.h"
#include "skeleton/FrameWalk.h"
#include "system/TextConversion.h"

SceneFrame* CreateSceneFrame(std::string_view name) {
    SceneFrame* frame = new (std::nothrow) SceneFrame();
    if (frame == nullptr) return nullptr;
    frame->Name = new (std::nothrow) char[name.size() + 1];
    if (frame->Name == nullptr) {
        delete frame;
        return nullptr;
    }
    std::memcpy(frame->Name, name.data(), name.size());
    frame->Name[name.size()] = 0;
    return frame;
}

SceneFrame* CreateSceneFrame(const char16_t* name) {
    if (name == nullptr) return CreateSceneFrame(kNoFrameName);
    try {
        return CreateSceneFrame(WideToBytes(name));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void DestroyFrameTree(SceneFrame* frame) {
    // The frames are destroyed in the order of the recursion "next sibling's subtree, first child's
    // subtree, this frame". That order is the reverse of the walk "this frame, first child's subtree,
    // next sibling's subtree", so that walk prepends every frame to a list of doomed frames, linked
    // through the child pointers it has already read; the frames still owing their sibling chain
    // wait in a list through walkNext.
    SceneFrame* doomed = nullptr;
    SceneFrame* pending = nullptr;
    while (frame != nullptr) {
        SceneFrame* child = frame->FirstChild();
        frame->pFrameFirstChild = doomed;
        doomed = frame;
        if (frame->Sibling() != nullptr) {
            frame->walkNext = pending;
            pending = frame;
        }
        if (child != nullptr) {
            frame = child;
        } else if (pending != nullptr) {
            frame = pending->Sibling();
            pending = pending->walkNext;
        } else {
            frame = nullptr;
        }
    }
    while (doomed != nullptr) {
        SceneFrame* next = doomed->FirstChild();
        delete[] doomed->Name;
        delete doomed;  // the key lists empty themselves
        doomed = next;
    }
}

bool FrameNameEquals(const char* frameName, std::string_view name) {
    if (frameName == nullptr) return false;
    size_t i = 0;
    for (; i < name.size(); ++i) {
        if (frameName[i] == 0 || frameName[i] != name[i]) return false;
    }
    return frameName[i] == 0;
}

SceneFrame* FindFrame(SceneFrame* frame, std::string_view name) {
    return WalkFrames(frame, [name](SceneFrame* f, SceneFrame*) { return FrameNameEquals(f->Name, name); });
}

SceneFrame* FindFrame(SceneFrame* frame, std::u16string_view name) {
    // A code unit above 255 is in no 8-bit name.
    for (char16_t c : name) {
        if (c > 0xFF) return nullptr;
    }
    try {
        return FindFrame(frame, std::string_view(WideToBytes(name)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void UpdateFrameMatrices(SceneFrame* frame, const D3DXMATRIX* parentMatrix) {
    const D3DXMATRIX top = *parentMatrix;  // the caller's matrix may be one that the walk rewrites
    WalkFrames(frame, [&top](SceneFrame* f, SceneFrame* parent) {
        D3DXMatrixMultiply(&f->combined, &f->TransformationMatrix, parent != nullptr ? &parent->combined : &top);
        return false;
    });
}

void ComputeInverseBind(SceneFrame* frame) {
    WalkFrames(frame, [](SceneFrame* f, SceneFrame*) {
        // A singular bind pose has no inverse; the identity keeps the frame's palette entry neutral.
        if (D3DXMatrixInverse(&f->inverseBind, nullptr, &f->combined) == nullptr) D3DXMatrixIdentity(&f->inverseBind);
        return false;
    });
}

namespace {

// The axes (0 X, 1 Y, 2 Z) of a rotate order, in the order they apply; xyz for an unknown order.
const int* RotateOrderAxes(int rotateOrder) {
    static constexpr int kAxes[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}, {2, 1, 0}};
    return kAxes[rotateOrder >= 0 && rotateOrder < 6 ? rotateOrder : 0];
}

bool IsZero(const D3DXVECTOR3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

void ComposeLocalMatrix(D3DXMATRIX* out, const D3DXVECTOR3& scale, const D3DXVECTOR3& rotation,
                        const D3DXMATRIX& jointOrientation, int rotateOrder) {
    const int* axes = RotateOrderAxes(rotateOrder);
    const float angles[3] = {rotation.x, rotation.y, rotation.z};
    // scale · the three rotations · the joint orientation, kept in registers from one product to
    // the next (the same products as D3DXMatrixMultiply's, to the bit).
    MatrixRows m;
    m.row[0] = MatrixRow{scale.x, 0, 0, 0};
    m.row[1] = MatrixRow{0, scale.y, 0, 0};
    m.row[2] = MatrixRow{0, 0, scale.z, 0};
    m.row[3] = MatrixRow{0, 0, 0, 1};
    for (int k = 0; k < 3; ++k) m = MultiplyRows(m, RotationRows(axes[k], angles[axes[k]]));
    StoreRows(MultiplyRows(m, LoadRows(jointOrientation)), out);
}

D3DXVECTOR3 EulerAnglesOf(const D3DXMATRIX& m, int rotateOrder) {
    const int* axes = RotateOrderAxes(rotateOrder);
    const int i = axes[0], j = axes[1], k = axes[2];
    // Row vectors: m = Ri(a) · Rj(b) · Rk(c). Its transpose C is the column-vector rotation
    // Rk(c) · Rj(b) · Ri(a), whose angles are read the usual way; s is +1 when i, j, k go round
    // as x, y, z do and -1 when they go the other way.
    const float s = (j == (i + 1) % 3) ? 1.0f : -1.0f;
    auto C = [&m](int row, int column) { return m.m[column][row]; };
    const float sinB = std::clamp(-s * C(k, i), -1.0f, 1.0f);
    float angles[3] = {};
    angles[j] = std::asin(sinB);
    if (std::fabs(sinB) < 0.9999999f) {
        angles[i] = std::atan2(s * C(k, j), C(k, k));
        angles[k] = std::atan2(s * C(j, i), C(i, i));
    } else {
        // Gimbal lock: the first and last rotations turn about one axis; the last takes none.
        angles[i] = std::atan2(-s * C(j, k), C(j, j));
        angles[k] = 0.0f;
    }
    return D3DXVECTOR3(angles[0], angles[1], angles[2]);
}

bool HasPivots(const FramePivots& p) {
    return !IsZero(p.scalePivot) || !IsZero(p.scalePivotTranslate) || !IsZero(p.shear) || !IsZero(p.rotatePivot) ||
           !IsZero(p.rotatePivotTranslate) || !IsZero(p.rotateAxis);
}

namespace {

// out = out * translation(v)
void Translate(D3DXMATRIX* out, const D3DXVECTOR3& v) {
    if (IsZero(v)) return;
    D3DXMATRIX t;
    D3DXMatrixTranslation(&t, v.x, v.y, v.z);
    D3DXMatrixMultiply(out, out, &t);
}

}  // namespace

void ComposeFrameMatrix(D3DXMATRIX* out, const SceneFrame& frame, const D3DXVECTOR3& translation,
                        const D3DXVECTOR3& rotation, const D3DXVECTOR3& scale, const D3DXVECTOR3* parentScale) {
    ComposeTransformMatrix(out, frame.pivots, frame.jointOrientation, frame.rotateOrder, frame.segmentScaleCompensate,
                           translation, rotation, scale, parentScale);
}

void ComposeTransformMatrix(D3DXMATRIX* out, const FramePivots& p, const D3DXMATRIX& jointOrientation,
                            int rotateOrder, bool segmentScaleCompensate, const D3DXVECTOR3& translation,
                            const D3DXVECTOR3& rotation, const D3DXVECTOR3& scale, const D3DXVECTOR3* parentScale) {
    const bool compensate = segmentScaleCompensate && parentScale != nullptr &&
                            (parentScale->x != 1.0f || parentScale->y != 1.0f || parentScale->z != 1.0f) &&
                            parentScale->x != 0.0f && parentScale->y != 0.0f && parentScale->z != 0.0f;
    if (!compensate && !HasPivots(p)) {
        ComposeLocalMatrix(out, scale, rotation, jointOrientation, rotateOrder);
        out->_41 = translation.x;
        out->_42 = translation.y;
        out->_43 = translation.z;
        return;
    }
    D3DXMATRIX step;
    const bool scalePivot = !IsZero(p.scalePivot);
    if (scalePivot) {
        D3DXMatrixTranslation(out, -p.scalePivot.x, -p.scalePivot.y, -p.scalePivot.z);
        D3DXMatrixMultiply(out, out, D3DXMatrixScaling(&step, scale.x, scale.y, scale.z));
    } else {
        D3DXMatrixScaling(out, scale.x, scale.y, scale.z);
    }
    if (!IsZero(p.shear)) {
        D3DXMatrixIdentity(&step);
        step._21 = p.shear.x;
        step._31 = p.shear.y;
        step._32 = p.shear.z;
        D3DXMatrixMultiply(out, out, &step);
    }
    Translate(out, p.scalePivot);
    Translate(out, p.scalePivotTranslate);
    Translate(out, D3DXVECTOR3(-p.rotatePivot.x, -p.rotatePivot.y, -p.rotatePivot.z));
    if (!IsZero(p.rotateAxis)) {
        if (p.rotateAxis.x != 0.0f) D3DXMatrixMultiply(out, out, D3DXMatrixRotationX(&step, p.rotateAxis.x));
        if (p.rotateAxis.y != 0.0f) D3DXMatrixMultiply(out, out, D3DXMatrixRotationY(&step, p.rotateAxis.y));
        if (p.rotateAxis.z != 0.0f) D3DXMatrixMultiply(out, out, D3DXMatrixRotationZ(&step, p.rotateAxis.z));
    }
    D3DXMATRIX rotationPart;
    ComposeLocalMatrix(&rotationPart, D3DXVECTOR3(1.0f, 1.0f, 1.0f), rotation, jointOrientation, rotateOrder);
    D3DXMatrixMultiply(out, out, &rotationPart);
    Translate(out, p.rotatePivot);
    Translate(out, p.rotatePivotTranslate);
    if (compensate) {
        D3DXMatrixMultiply(out, out, D3DXMatrixScaling(&step, 1.0f / parentScale->x, 1.0f / parentScale->y, 1.0f / parentScale->z));
    }
    out->_41 += translation.x;
    out->_42 += translation.y;
    out->_43 += translation.z;
}
