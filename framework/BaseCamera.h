// CBaseCamera: the framework's camera base. It keeps the view and projection matrices and the eye and
// look-at points, and gathers camera keys, mouse buttons and the wheel from window messages.
#pragma once
#include "framework/DXUT.h"
#include "gfx/D3DXMath.h"

// The camera keys that the key map knows.
enum D3DUtil_CameraKeys {
    CAM_STRAFE_LEFT = 0,
    CAM_STRAFE_RIGHT,
    CAM_MOVE_FORWARD,
    CAM_MOVE_BACKWARD,
    CAM_MOVE_UP,
    CAM_MOVE_DOWN,
    CAM_RESET,
    CAM_CONTROLDOWN,
    CAM_MAX_KEYS,
    CAM_UNKNOWN = 0xFF
};

// Button mask bits.
constexpr int MOUSE_LEFT_BUTTON = 0x01;
constexpr int MOUSE_MIDDLE_BUTTON = 0x02;
constexpr int MOUSE_RIGHT_BUTTON = 0x04;
constexpr int MOUSE_WHEEL = 0x08;

class CBaseCamera {
public:
    // A rectangle of client coordinates, left and top inside, right and bottom outside.
    struct DragRect {
        int left, top, right, bottom;
        bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    };

    CBaseCamera();
    virtual ~CBaseCamera() = default;

    virtual LRESULT HandleMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void FrameMove(float elapsedTime) = 0;
    virtual void Reset();
    virtual void SetViewParams(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt);
    virtual void SetProjParams(float fov, float aspect, float nearPlane, float farPlane);
    virtual void SetDragRect(const DragRect& rect) { dragRect_ = rect; }
    virtual D3DUtil_CameraKeys MapKey(UINT key);

    const D3DXMATRIX* GetViewMatrix() const { return &view_; }
    const D3DXMATRIX* GetProjMatrix() const { return &proj_; }
    const D3DXVECTOR3* GetEyePt() const { return &eye_; }
    const D3DXVECTOR3* GetLookAtPt() const { return &lookAt_; }
    float GetNearClip() const { return nearPlane_; }
    float GetFarClip() const { return farPlane_; }

    bool IsKeyDown(D3DUtil_CameraKeys key) const { return key < CAM_MAX_KEYS && (keys_[key] & kKeyIsDown) != 0; }
    int KeysDown() const { return keysDown_; }
    int WheelNotches() const { return wheelNotches_; }
    bool DragSinceLastUpdate() const { return dragSinceLastUpdate_; }
    bool IsMouseLButtonDown() const { return leftDown_; }
    bool IsMouseMButtonDown() const { return middleDown_; }
    bool IsMouseRButtonDown() const { return rightDown_; }
    // The buttons down now, as mask bits.
    int CurrentButtonMask() const;

protected:
    static constexpr unsigned char kKeyIsDown = 0x01;
    static constexpr unsigned char kKeyWasDown = 0x80;

    D3DXMATRIX view_;
    D3DXMATRIX proj_;
    D3DXVECTOR3 defaultEye_, defaultLookAt_;
    D3DXVECTOR3 eye_, lookAt_;
    float fov_ = 0, aspect_ = 0, nearPlane_ = 0, farPlane_ = 0;

    unsigned char keys_[CAM_MAX_KEYS] = {};
    int keysDown_ = 0;
    int wheelNotches_ = 0;
    bool leftDown_ = false, middleDown_ = false, rightDown_ = false;
    DragRect dragRect_;
    bool dragSinceLastUpdate_ = true;

private:
    void ButtonDown(bool* button, int x, int y);
    void ButtonUp(bool* button);
};
