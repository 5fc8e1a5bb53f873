// CTransArcBall: screen vectors of client points and the pan of a drag between two of them.
#include "viewer/CTransArcBall.h"

D3DXVECTOR3 CTransArcBall::ScreenToPan(int x, int y, float radius) const {
    const int halfWidth = width_ / 2, halfHeight = height_ / 2;
    const float sx = halfWidth != 0 ? radius * static_cast<float>(x) / static_cast<float>(halfWidth) : 0.0f;
    const float sy = halfHeight != 0 ? -radius * static_cast<float>(y) / static_cast<float>(halfHeight) : 0.0f;
    return D3DXVECTOR3(sx, sy, 0.0f);
}

void CTransArcBall::OnBegin(int x, int y, float radius) {
    panAtDragStart = pan;
    drag_ = true;
    downPt_ = ScreenToPan(x, y, radius);
}

void CTransArcBall::OnMove(int x, int y, float radius) {
    if (!drag_) return;
    currentPt_ = ScreenToPan(x, y, radius);
    pan.x = panAtDragStart.x + currentPt_.x - downPt_.x;
    pan.y = panAtDragStart.y + currentPt_.y - downPt_.y;
}
