// CTransArcBall: the viewer camera's pan tracker. A drag moves an accumulated screen-plane translation
// by the pointer's travel, scaled so that the scene follows the pointer at the camera's radius.
#pragma once
#include "framework/ArcBall.h"

class CTransArcBall : public CD3DArcBall {
public:
    // The screen vector of (x, y) at camera radius R: (R x / (W/2), -R y / (H/2)), the halves being
    // integer halves of the tracker's window. A window less than two pixels wide or high gives no
    // travel along that axis.
    D3DXVECTOR3 ScreenToPan(int x, int y, float radius) const;

    // Starts a pan at any point: there is no test that it lies inside the window.
    void OnBegin(int x, int y, float radius);
    void OnMove(int x, int y, float radius);
    void OnEnd() { drag_ = false; }

    const D3DXVECTOR3& Pan() const { return pan; }

    D3DXVECTOR3 panAtDragStart;
    D3DXVECTOR3 pan;
};
