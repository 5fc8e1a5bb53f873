// CModelViewerCamera: the framework's model-viewer camera. The world arcball turns the model, the view
// arcball orbits the eye around the look-at point, the wheel moves the eye nearer or farther.
#pragma once
#include "framework/ArcBall.h"
#include "framework/BaseCamera.h"

class CModelViewerCamera : public CBaseCamera {
public:
    CModelViewerCamera();

    LRESULT HandleMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void FrameMove(float elapsedTime) override;
    void Reset() override;
    void SetViewParams(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt) override;
    void SetDragRect(const DragRect& rect) override;

    // The window of both arcballs, and the radius of their spheres.
    void SetWindow(int width, int height, float arcballRadius = 0.9f);
    void SetRadius(float defaultRadius = 5.0f, float minRadius = 1.0f, float maxRadius = 3.4028235e38f);
    void SetButtonMasks(int rotateModel = MOUSE_LEFT_BUTTON, int zoom = MOUSE_WHEEL,
                        int rotateCamera = MOUSE_RIGHT_BUTTON);

    const D3DXMATRIX* GetWorldMatrix() const { return &world_; }
    float GetRadius() const { return radius_; }
    float GetDefaultRadius() const { return defaultRadius_; }
    float GetMinRadius() const { return minRadius_; }
    float GetMaxRadius() const { return maxRadius_; }
    const CD3DArcBall& WorldArcBall() const { return worldArcBall_; }
    const CD3DArcBall& ViewArcBall() const { return viewArcBall_; }

protected:
    // Applies the wheel notches to the radius, clamps it to its limits and forgets the notches.
    void ZoomAndClamp();

    CD3DArcBall worldArcBall_;
    CD3DArcBall viewArcBall_;
    D3DXMATRIX world_;
    D3DXMATRIX modelRot_;
    D3DXMATRIX modelLastRot_;
    float radius_ = 5.0f;
    float defaultRadius_ = 5.0f;
    float minRadius_ = 1.0f;
    float maxRadius_ = 3.4028235e38f;
    int rotateModelButtonMask_ = MOUSE_LEFT_BUTTON;
    int zoomButtonMask_ = MOUSE_WHEEL;
    int rotateCameraButtonMask_ = MOUSE_RIGHT_BUTTON;
};

// The button-mask bit of a mouse button message (down, double-click or up), or 0 for any other message.
int MouseButtonOfMessage(UINT message);
// True for a button-down or double-click message, false for every other.
bool IsMouseButtonDownMessage(UINT message);
bool IsMouseButtonUpMessage(UINT message);
