// CModelViewerCamera: arcball drags from mouse messages, the wheel zoom with its clamp, and an orbit
// frame move that places the eye on the view arcball's sphere around the look-at point.
#include "framework/ModelViewerCamera.h"

#include <cfloat>

int MouseButtonOfMessage(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP: return MOUSE_LEFT_BUTTON;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_MBUTTONUP: return MOUSE_MIDDLE_BUTTON;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_RBUTTONUP: return MOUSE_RIGHT_BUTTON;
        default: return 0;
    }
}

bool IsMouseButtonDownMessage(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_MBUTTONDOWN ||
           message == WM_MBUTTONDBLCLK || message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK;
}

bool IsMouseButtonUpMessage(UINT message) {
    return message == WM_LBUTTONUP || message == WM_MBUTTONUP || message == WM_RBUTTONUP;
}

CModelViewerCamera::CModelViewerCamera() {
    D3DXMatrixIdentity(&world_);
    D3DXMatrixIdentity(&modelRot_);
    D3DXMatrixIdentity(&modelLastRot_);
    // The base constructor set a first view with its own set view; seed this camera's from it.
    const D3DXVECTOR3 eye = eye_, lookAt = lookAt_;
    CModelViewerCamera::SetViewParams(&eye, &lookAt);
    radius_ = defaultRadius_ = 5.0f;
    minRadius_ = 1.0f;
    maxRadius_ = FLT_MAX;
    dragSinceLastUpdate_ = true;
}

void CModelViewerCamera::SetWindow(int width, int height, float arcballRadius) {
    worldArcBall_.SetWindow(width, height, arcballRadius);
    viewArcBall_.SetWindow(width, height, arcballRadius);
}

void CModelViewerCamera::SetRadius(float defaultRadius, float minRadius, float maxRadius) {
    radius_ = defaultRadius_ = defaultRadius;
    minRadius_ = minRadius;
    maxRadius_ = maxRadius;
    dragSinceLastUpdate_ = true;
}

void CModelViewerCamera::SetButtonMasks(int rotateModel, int zoom, int rotateCamera) {
    rotateModelButtonMask_ = rotateModel;
    zoomButtonMask_ = zoom;
    rotateCameraButtonMask_ = rotateCamera;
}

void CModelViewerCamera::SetDragRect(const DragRect& rect) {
    CBaseCamera::SetDragRect(rect);
    worldArcBall_.SetOffset(rect.left, rect.top);
    viewArcBall_.SetOffset(rect.left, rect.top);
}

void CModelViewerCamera::SetViewParams(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt) {
    if (eye == nullptr || lookAt == nullptr) return;
    CBaseCamera::SetViewParams(eye, lookAt);

    // The view arcball starts at the orientation of the look-at view.
    D3DXMATRIX rotation;
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&rotation, eye, lookAt, &up);
    D3DXQUATERNION quat;
    D3DXQuaternionRotationMatrix(&quat, &rotation);
    viewArcBall_.SetQuatNow(quat);

    D3DXVECTOR3 eyeToPoint;
    D3DXVec3Subtract(&eyeToPoint, lookAt, eye);
    SetRadius(D3DXVec3Length(&eyeToPoint));
}

void CModelViewerCamera::Reset() {
    CBaseCamera::Reset();
    D3DXMatrixIdentity(&world_);
    D3DXMatrixIdentity(&modelRot_);
    D3DXMatrixIdentity(&modelLastRot_);
    radius_ = defaultRadius_;
    worldArcBall_.Reset();
    viewArcBall_.Reset();
}

LRESULT CModelViewerCamera::HandleMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CBaseCamera::HandleMessages(window, message, wParam, lParam);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const int button = MouseButtonOfMessage(message);

    if (IsMouseButtonDownMessage(message)) {
        if (button & rotateModelButtonMask_) worldArcBall_.OnBegin(x, y);
        if (button & rotateCameraButtonMask_) viewArcBall_.OnBegin(x, y);
    } else if (message == WM_MOUSEMOVE) {
        worldArcBall_.OnMove(x, y);
        viewArcBall_.OnMove(x, y);
    } else if (IsMouseButtonUpMessage(message)) {
        if (button & rotateModelButtonMask_) worldArcBall_.OnEnd();
        if (button & rotateCameraButtonMask_) viewArcBall_.OnEnd();
    } else if (message == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lParam) != window) {
        constexpr int kButtons = MOUSE_LEFT_BUTTON | MOUSE_MIDDLE_BUTTON | MOUSE_RIGHT_BUTTON;
        if (rotateModelButtonMask_ & kButtons) worldArcBall_.OnEnd();
        if (rotateCameraButtonMask_ & kButtons) viewArcBall_.OnEnd();
    }
    if (button != 0 || message == WM_MOUSEWHEEL || message == WM_MOUSEMOVE) dragSinceLastUpdate_ = true;
    return 0;
}

void CModelViewerCamera::ZoomAndClamp() {
    if (wheelNotches_ != 0 && zoomButtonMask_ == MOUSE_WHEEL) {
        // In double precision, with the single-precision step widened.
        const double step = static_cast<double>(0.1f);
        radius_ = static_cast<float>(static_cast<double>(radius_) -
                                     static_cast<double>(wheelNotches_) * static_cast<double>(radius_) * step);
    }
    if (radius_ > maxRadius_) radius_ = maxRadius_;
    if (radius_ < minRadius_) radius_ = minRadius_;
    wheelNotches_ = 0;
}

void CModelViewerCamera::FrameMove(float) {
    if (IsKeyDown(CAM_RESET)) Reset();
    if (!dragSinceLastUpdate_ && keysDown_ == 0) return;
    dragSinceLastUpdate_ = false;
    ZoomAndClamp();

    // The eye sits on the view arcball's sphere of the current radius around the look-at point.
    D3DXMATRIX cameraRot;
    D3DXMatrixInverse(&cameraRot, nullptr, viewArcBall_.GetRotationMatrix());
    const D3DXVECTOR3 localUp(0, 1, 0), localAhead(0, 0, 1);
    D3DXVECTOR3 worldUp, worldAhead;
    D3DXVec3TransformCoord(&worldUp, &localUp, &cameraRot);
    D3DXVec3TransformCoord(&worldAhead, &localAhead, &cameraRot);
    eye_ = D3DXVECTOR3(lookAt_.x - worldAhead.x * radius_, lookAt_.y - worldAhead.y * radius_,
                       lookAt_.z - worldAhead.z * radius_);
    D3DXMatrixLookAtLH(&view_, &eye_, &lookAt_, &worldUp);

    // The world arcball turns the model about the look-at point in view space: into view space by
    // the view's rotation, the arcball's turn, back out by its inverse.
    D3DXMATRIX viewRot = view_, invViewRot;
    viewRot._41 = viewRot._42 = viewRot._43 = 0.0f;
    D3DXMatrixInverse(&invViewRot, nullptr, &viewRot);
    D3DXMATRIX toView;
    D3DXMatrixMultiply(&toView, &viewRot, worldArcBall_.GetRotationMatrix());
    D3DXMatrixMultiply(&modelRot_, &toView, &invViewRot);
    D3DXMATRIX centred, back, turned;
    D3DXMatrixTranslation(&centred, -lookAt_.x, -lookAt_.y, -lookAt_.z);
    D3DXMatrixTranslation(&back, lookAt_.x, lookAt_.y, lookAt_.z);
    D3DXMatrixMultiply(&turned, &centred, &modelRot_);
    D3DXMatrixMultiply(&world_, &turned, &back);
}
