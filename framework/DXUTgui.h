// The framework's dialogs: the dialog resource manager (shared font and GL objects, focus), a dialog
// placed on the window, and its push buttons, drawn in the framework's default look.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/DXUT.h"

class CDXUTDialog;
class CDXUTControl;
class CDXUTButton;
class CDXUTFont;
class CDXUTGuiRenderer;

using PCALLBACKDXUTGUIEVENT = void (*)(UINT event, int controlId, CDXUTControl* control, void* userContext);
constexpr UINT EVENT_BUTTON_CLICKED = 0x0101;

class CDXUTDialogResourceManager {
public:
    CDXUTDialogResourceManager();
    ~CDXUTDialogResourceManager();
    CDXUTDialogResourceManager(const CDXUTDialogResourceManager&) = delete;
    CDXUTDialogResourceManager& operator=(const CDXUTDialogResourceManager&) = delete;

    // The manager consumes no message of its own.
    bool MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Makes the GL objects when the device has its context (without one there is nothing to draw).
    HRESULT OnD3D9CreateDevice(IDirect3DDevice9* device);
    HRESULT OnD3D9ResetDevice();
    void OnD3D9LostDevice();
    void OnD3D9DestroyDevice();

    // ---- for the dialogs ----
    void RegisterDialog(CDXUTDialog* dialog);
    void UnregisterDialog(CDXUTDialog* dialog);
    CDXUTControl* Focus() const { return focus_; }
    void SetFocus(CDXUTControl* control);
    // Forgets a control that is going away.
    void ForgetControl(CDXUTControl* control);
    IDirect3DDevice9* Device() const { return device_; }
    // The default font ("Arial", 14 pixels, normal weight), loaded on first use; null when none is found.
    CDXUTFont* DefaultFont();
    // The renderer when GL objects exist, else null.
    CDXUTGuiRenderer* Renderer();

private:
    IDirect3DDevice9* device_ = nullptr;
    bool objectsCounted_ = false;
    std::unique_ptr<CDXUTFont> font_;
    bool fontTried_ = false;
    std::unique_ptr<CDXUTGuiRenderer> renderer_;
    std::vector<CDXUTDialog*> dialogs_;
    CDXUTControl* focus_ = nullptr;
};

class CDXUTControl {
public:
    CDXUTControl(CDXUTDialog* dialog, int id) : dialog_(dialog), id_(id) {}
    virtual ~CDXUTControl() = default;
    CDXUTControl(const CDXUTControl&) = delete;
    CDXUTControl& operator=(const CDXUTControl&) = delete;

    int GetID() const { return id_; }
    UINT GetHotkey() const { return hotkey_; }
    void SetHotkey(UINT hotkey) { hotkey_ = hotkey; }
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool GetVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool IsDefault() const { return isDefault_; }
    void SetDefault(bool isDefault) { isDefault_ = isDefault; }
    void SetLocation(int x, int y) { x_ = x; y_ = y; }
    void SetSize(int width, int height) { width_ = width; height_ = height; }
    int X() const { return x_; }
    int Y() const { return y_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // (x, y) in the dialog's coordinates.
    bool ContainsPoint(int x, int y) const { return x >= x_ && x < x_ + width_ && y >= y_ && y < y_ + height_; }
    bool IsMouseOver() const { return mouseOver_; }
    void SetMouseOver(bool over) { mouseOver_ = over; }
    CDXUTDialog* Dialog() const { return dialog_; }

    virtual bool CanHaveFocus() const { return false; }
    virtual void OnFocusIn() {}
    virtual void OnFocusOut() {}
    virtual bool HandleKeyboard(UINT, WPARAM, LPARAM) { return false; }
    // (x, y) in the dialog's coordinates.
    virtual bool HandleMouse(UINT, int, int, WPARAM, LPARAM) { return false; }
    virtual void OnHotkey() {}
    // The mouse capture went elsewhere: forget any press in progress.
    virtual void OnCaptureLost() {}
    virtual void Render(float elapsedTime) = 0;

protected:
    CDXUTDialog* dialog_;
    int id_;
    UINT hotkey_ = 0;
    bool enabled_ = true, visible_ = true, isDefault_ = false, mouseOver_ = false;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};

class CDXUTButton : public CDXUTControl {
public:
    CDXUTButton(CDXUTDialog* dialog, int id, const char16_t* text);
    const std::u16string& GetText() const { return text_; }
    void SetText(const char16_t* text) { text_ = text ? text : u""; }
    bool IsPressed() const { return pressed_; }

    bool CanHaveFocus() const override { return visible_ && enabled_; }
    bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;
    void OnHotkey() override;
    void OnCaptureLost() override { pressed_ = false; }
    void Render(float elapsedTime) override;

private:
    std::u16string text_;
    bool pressed_ = false;
    float fill_[4] = {0, 0, 0, 0};  // the face colour, fading towards the state's colour
    bool fillSet_ = false;
};

class CDXUTDialog {
public:
    CDXUTDialog();
    ~CDXUTDialog();
    CDXUTDialog(const CDXUTDialog&) = delete;
    CDXUTDialog& operator=(const CDXUTDialog&) = delete;

    void Init(CDXUTDialogResourceManager* manager, bool registerDialog = true);
    void SetCallback(PCALLBACKDXUTGUIEVENT callback, void* userContext = nullptr);
    HRESULT AddButton(int id, const char16_t* text, int x, int y, int width, int height, UINT hotkey = 0,
                      bool isDefault = false, CDXUTButton** created = nullptr);
    void SetLocation(int x, int y);
    void SetSize(int width, int height);
    // True when the message was for the dialog's controls (a click, a hot key, a key of the focused
    // control); the program then passes it on no further.
    bool MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HRESULT OnRender(float elapsedTime);

    int X() const { return x_; }
    int Y() const { return y_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    CDXUTControl* GetControl(int id) const;
    CDXUTButton* GetButton(int id) const;
    CDXUTDialogResourceManager* Manager() const { return manager_; }
    // Calls the event handler for the control.
    void SendEvent(UINT event, CDXUTControl* control);
    void RequestFocus(CDXUTControl* control);
    // The manager is going away before the dialog.
    void DetachManager();

private:
    CDXUTControl* ControlAtPoint(int x, int y) const;
    void OnMouseMove(int x, int y);

    CDXUTDialogResourceManager* manager_ = nullptr;
    bool registered_ = false;
    PCALLBACKDXUTGUIEVENT callback_ = nullptr;
    void* userContext_ = nullptr;
    std::vector<std::unique_ptr<CDXUTControl>> controls_;
    CDXUTControl* mouseOver_ = nullptr;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};
