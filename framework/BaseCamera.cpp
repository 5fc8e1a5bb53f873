// CBaseCamera: key map, button and wheel state from window messages, view and projection matrices.
#include "framework/BaseCamera.h"

#include <climits>

CBaseCamera::CBaseCamera() : dragRect_{INT_MIN, INT_MIN, INT_MAX, INT_MAX} {
    D3DXMatrixIdentity(&view_);
    D3DXMatrixIdentity(&proj_);
    const D3DXVECTOR3 eye(0, 0, 0), lookAt(0, 0, 1);
    SetViewParams(&eye, &lookAt);
    SetProjParams(0.7853982f, 1.0f, 1.0f, 1000.0f);
}

D3DUtil_CameraKeys CBaseCamera::MapKey(UINT key) {
    switch (key) {
        case VK_CONTROL: return CAM_CONTROLDOWN;
        case VK_LEFT: return CAM_STRAFE_LEFT;
        case VK_RIGHT: return CAM_STRAFE_RIGHT;
        case VK_UP: return CAM_MOVE_FORWARD;
        case VK_DOWN: return CAM_MOVE_BACKWARD;
        case VK_PRIOR: return CAM_MOVE_UP;
        case VK_NEXT: return CAM_MOVE_DOWN;
        case 'A': return CAM_STRAFE_LEFT;
        case 'D': return CAM_STRAFE_RIGHT;
        case 'W': return CAM_MOVE_FORWARD;
        case 'S': return CAM_MOVE_BACKWARD;
        case 'Q': return CAM_MOVE_DOWN;
        case 'E': return CAM_MOVE_UP;
        case VK_NUMPAD4: return CAM_STRAFE_LEFT;
        case VK_NUMPAD6: return CAM_STRAFE_RIGHT;
        case VK_NUMPAD8: return CAM_MOVE_FORWARD;
        case VK_NUMPAD2: return CAM_MOVE_BACKWARD;
        case VK_NUMPAD9: return CAM_MOVE_UP;
        case VK_NUMPAD3: return CAM_MOVE_DOWN;
        case VK_HOME: return CAM_RESET;
        default: return CAM_UNKNOWN;
    }
}

int CBaseCamera::CurrentButtonMask() const {
    return (leftDown_ ? MOUSE_LEFT_BUTTON : 0) | (middleDown_ ? MOUSE_MIDDLE_BUTTON : 0) |
           (rightDown_ ? MOUSE_RIGHT_BUTTON : 0);
}

void CBaseCamera::ButtonDown(bool* button, int x, int y) {
    if (dragRect_.Contains(x, y)) *button = true;
    DXUTSetCapture();
}

void CBaseCamera::ButtonUp(bool* button) {
    *button = false;
    if (!leftDown_ && !middleDown_ && !rightDown_) DXUTReleaseCapture();
}

LRESULT CBaseCamera::HandleMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN: {
            const D3DUtil_CameraKeys key = MapKey(static_cast<UINT>(wParam));
            if (key != CAM_UNKNOWN && (keys_[key] & kKeyIsDown) == 0) {
                keys_[key] = kKeyWasDown | kKeyIsDown;
                ++keysDown_;
            }
            break;
        }
        case WM_KEYUP: {
            // A key released that was never seen going down (pressed before the window had the
            // focus) changes nothing, so the count of keys down cannot go below zero.
            const D3DUtil_CameraKeys key = MapKey(static_cast<UINT>(wParam));
            if (key != CAM_UNKNOWN && (keys_[key] & kKeyIsDown) != 0) {
                keys_[key] &= static_cast<unsigned char>(~kKeyIsDown);
                --keysDown_;
            }
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: ButtonDown(&leftDown_, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK: ButtonDown(&middleDown_, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: ButtonDown(&rightDown_, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
        case WM_LBUTTONUP: ButtonUp(&leftDown_); break;
        case WM_MBUTTONUP: ButtonUp(&middleDown_); break;
        case WM_RBUTTONUP: ButtonUp(&rightDown_); break;
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != window) {
                leftDown_ = middleDown_ = rightDown_ = false;
                DXUTReleaseCapture();
            }
            break;
        case WM_MOUSEWHEEL: wheelNotches_ = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA; break;
        default: break;
    }
    return 0;
}

void CBaseCamera::SetViewParams(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt) {
    if (eye == nullptr || lookAt == nullptr) return;
    defaultEye_ = eye_ = *eye;
    defaultLookAt_ = lookAt_ = *lookAt;
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&view_, eye, lookAt, &up);
}

void CBaseCamera::SetProjParams(float fov, float aspect, float nearPlane, float farPlane) {
    fov_ = fov;
    aspect_ = aspect;
    nearPlane_ = nearPlane;
    farPlane_ = farPlane;
    D3DXMatrixPerspectiveFovLH(&proj_, fov, aspect, nearPlane, farPlane);
}

void CBaseCamera::Reset() {
    const D3DXVECTOR3 eye = defaultEye_, lookAt = defaultLookAt_;
    SetViewParams(&eye, &lookAt);
}
