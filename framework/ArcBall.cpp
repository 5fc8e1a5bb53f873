// CD3DArcBall: sphere points of client points and the rotation of a drag between two of them.
#include "framework/ArcBall.h"

#include <cmath>

CD3DArcBall::CD3DArcBall() { Reset(); }

void CD3DArcBall::Reset() {
    D3DXQuaternionIdentity(&quatDown_);
    D3DXQuaternionIdentity(&quatNow_);
    D3DXMatrixIdentity(&rotation_);
    drag_ = false;
    radius_ = 1.0f;
}

void CD3DArcBall::SetWindow(int width, int height, float radius) {
    width_ = width;
    height_ = height;
    radius_ = radius;
    center_.x = static_cast<float>(width) / 2.0f;
    center_.y = static_cast<float>(height) / 2.0f;
}

D3DXVECTOR3 CD3DArcBall::ScreenToVector(float x, float y) const {
    // The centre is the integer half of the window; the sphere's outline spans radius * the half size.
    float sx = -(x - static_cast<float>(offsetX_) - static_cast<float>(width_ / 2)) /
               (radius_ * static_cast<float>(width_) / 2.0f);
    float sy = (y - static_cast<float>(offsetY_) - static_cast<float>(height_ / 2)) /
               (radius_ * static_cast<float>(height_) / 2.0f);
    float sz = 0.0f;
    const float mag = sx * sx + sy * sy;
    if (mag > 1.0f) {
        const float scale = 1.0f / std::sqrt(mag);
        sx *= scale;
        sy *= scale;
    } else {
        sz = std::sqrt(1.0f - mag);
    }
    return D3DXVECTOR3(sx, sy, sz);
}

D3DXQUATERNION CD3DArcBall::QuatFromBallPoints(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &from, &to);
    return D3DXQUATERNION(axis.x, axis.y, axis.z, D3DXVec3Dot(&from, &to));
}

void CD3DArcBall::OnBegin(int x, int y) {
    if (x < offsetX_ || x >= offsetX_ + width_ || y < offsetY_ || y >= offsetY_ + height_) return;
    drag_ = true;
    quatDown_ = quatNow_;
    downPt_ = ScreenToVector(static_cast<float>(x), static_cast<float>(y));
}

void CD3DArcBall::OnMove(int x, int y) {
    if (!drag_) return;
    currentPt_ = ScreenToVector(static_cast<float>(x), static_cast<float>(y));
    const D3DXQUATERNION turn = QuatFromBallPoints(downPt_, currentPt_);
    D3DXQuaternionMultiply(&quatNow_, &quatDown_, &turn);
}

const D3DXMATRIX* CD3DArcBall::GetRotationMatrix() {
    return D3DXMatrixRotationQuaternion(&rotation_, &quatNow_);
}
