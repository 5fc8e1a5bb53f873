// CD3DArcBall: the framework's arcball. A drag in the window turns a quaternion by the rotation that
// carries the sphere point under the drag's start to the sphere point under the pointer.
#pragma once
#include "gfx/D3DXMath.h"

class CD3DArcBall {
public:
    CD3DArcBall();

    // Both rotations identity, not dragging, sphere radius 1.0.
    void Reset();
    void SetWindow(int width, int height, float radius = 0.9f);
    void SetOffset(int x, int y) { offsetX_ = x; offsetY_ = y; }

    // Starts a drag only at a point inside the window.
    void OnBegin(int x, int y);
    void OnMove(int x, int y);
    void OnEnd() { drag_ = false; }

    // The point of the unit sphere under the client point (x, y); outside the sphere's outline the
    // nearest point of its rim.
    D3DXVECTOR3 ScreenToVector(float x, float y) const;
    // The quaternion (from x to, from . to): twice the rotation between two unit vectors.
    static D3DXQUATERNION QuatFromBallPoints(const D3DXVECTOR3& from, const D3DXVECTOR3& to);

    const D3DXMATRIX* GetRotationMatrix();
    const D3DXQUATERNION& GetQuatNow() const { return quatNow_; }
    void SetQuatNow(const D3DXQUATERNION& q) { quatNow_ = q; }
    bool IsBeingDragged() const { return drag_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    float Radius() const { return radius_; }
    const D3DXVECTOR2& Center() const { return center_; }

protected:
    int width_ = 0;
    int height_ = 0;
    D3DXVECTOR2 center_;
    float radius_ = 1.0f;
    int offsetX_ = 0, offsetY_ = 0;
    D3DXQUATERNION quatDown_;
    D3DXQUATERNION quatNow_;
    bool drag_ = false;
    D3DXVECTOR3 downPt_;
    D3DXVECTOR3 currentPt_;
    D3DXMATRIX rotation_;
};
