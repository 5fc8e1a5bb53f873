// The framework's dialogs: message handling (mouse over, press and release, focus, space bar, hot
// keys), device events of the shared resources, and drawing in the default look: a grey rounded
// button with white text, lighter under the mouse, darker and shifted while pressed.
#include "framework/DXUTgui.h"

#include <algorithm>
#include <cmath>

#include "framework/DXUTFont.h"
#include "framework/DXUTGuiRenderer.h"

namespace {

bool IsMouseMessage(UINT message) {
    switch (message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
        case WM_MOUSEWHEEL:
            return true;
        default:
            return false;
    }
}

bool IsRepeat(LPARAM lParam) { return (static_cast<std::uint32_t>(lParam) & (1u << 30)) != 0; }

}  // namespace

// ---- Resource manager ----

CDXUTDialogResourceManager::CDXUTDialogResourceManager() = default;

CDXUTDialogResourceManager::~CDXUTDialogResourceManager() {
    for (CDXUTDialog* dialog : dialogs_) dialog->DetachManager();
}

bool CDXUTDialogResourceManager::MsgProc(HWND, UINT, WPARAM, LPARAM) { return false; }

HRESULT CDXUTDialogResourceManager::OnD3D9CreateDevice(IDirect3DDevice9* device) {
    device_ = device;
    if (!device || !device->HasContext()) return S_OK;
    renderer_ = std::make_unique<CDXUTGuiRenderer>();
    if (!renderer_->Create()) {
        renderer_.reset();
        return E_FAIL;
    }
    // The shared GL objects count as one device object until the device is destroyed.
    device->AddObject();
    objectsCounted_ = true;
    return S_OK;
}

HRESULT CDXUTDialogResourceManager::OnD3D9ResetDevice() { return S_OK; }

void CDXUTDialogResourceManager::OnD3D9LostDevice() {}

void CDXUTDialogResourceManager::OnD3D9DestroyDevice() {
    if (renderer_) {
        renderer_->Destroy();
        renderer_.reset();
    }
    // The atlas texture is gone with the renderer: glyphs are uploaded again into the next one.
    if (font_) font_->Load("Arial", 14, 400);
    if (objectsCounted_ && device_) device_->RemoveObject();
    objectsCounted_ = false;
    device_ = nullptr;
}

void CDXUTDialogResourceManager::RegisterDialog(CDXUTDialog* dialog) {
    if (std::find(dialogs_.begin(), dialogs_.end(), dialog) == dialogs_.end()) dialogs_.push_back(dialog);
}

void CDXUTDialogResourceManager::UnregisterDialog(CDXUTDialog* dialog) {
    dialogs_.erase(std::remove(dialogs_.begin(), dialogs_.end(), dialog), dialogs_.end());
}

void CDXUTDialogResourceManager::SetFocus(CDXUTControl* control) {
    if (focus_ == control) return;
    if (focus_) focus_->OnFocusOut();
    focus_ = control;
    if (focus_) focus_->OnFocusIn();
}

void CDXUTDialogResourceManager::ForgetControl(CDXUTControl* control) {
    if (focus_ == control) focus_ = nullptr;
}

CDXUTFont* CDXUTDialogResourceManager::DefaultFont() {
    if (!fontTried_) {
        fontTried_ = true;
        font_ = std::make_unique<CDXUTFont>();
        if (!font_->Load("Arial", 14, 400)) font_.reset();
    }
    return font_.get();
}

CDXUTGuiRenderer* CDXUTDialogResourceManager::Renderer() { return renderer_.get(); }

// ---- Button ----

CDXUTButton::CDXUTButton(CDXUTDialog* dialog, int id, const char16_t* text) : CDXUTControl(dialog, id) {
    SetText(text);
}

bool CDXUTButton::HandleKeyboard(UINT message, WPARAM wParam, LPARAM) {
    if (!enabled_ || !visible_) return false;
    if (wParam != VK_SPACE) return false;
    if (message == WM_KEYDOWN) {
        pressed_ = true;
        return true;
    }
    if (message == WM_KEYUP) {
        if (pressed_) {
            pressed_ = false;
            dialog_->SendEvent(EVENT_BUTTON_CLICKED, this);
        }
        return true;
    }
    return false;
}

bool CDXUTButton::HandleMouse(UINT message, int x, int y, WPARAM, LPARAM) {
    if (!enabled_ || !visible_) return false;
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (!ContainsPoint(x, y)) return false;
            pressed_ = true;
            DXUTSetCapture();
            dialog_->RequestFocus(this);
            return true;
        case WM_LBUTTONUP:
            if (!pressed_) return false;
            pressed_ = false;
            DXUTReleaseCapture();
            // A press that ends away from the button is no click.
            if (ContainsPoint(x, y)) dialog_->SendEvent(EVENT_BUTTON_CLICKED, this);
            return true;
        default:
            return false;
    }
}

void CDXUTButton::OnHotkey() { dialog_->SendEvent(EVENT_BUTTON_CLICKED, this); }

void CDXUTButton::Render(float elapsedTime) {
    if (!visible_) return;
    CDXUTDialogResourceManager* manager = dialog_->Manager();
    CDXUTGuiRenderer* renderer = manager ? manager->Renderer() : nullptr;
    if (!renderer) return;
    bool focused = manager->Focus() == this;
    // The face colour of each state, as the default look has it.
    float target[4];
    if (!enabled_) {
        target[0] = 0.50f, target[1] = 0.50f, target[2] = 0.52f, target[3] = 0.30f;
    } else if (pressed_) {
        target[0] = 0.42f, target[1] = 0.43f, target[2] = 0.47f, target[3] = 0.85f;
    } else if (mouseOver_) {
        target[0] = 0.86f, target[1] = 0.86f, target[2] = 0.90f, target[3] = 0.82f;
    } else if (focused) {
        target[0] = 0.76f, target[1] = 0.76f, target[2] = 0.80f, target[3] = 0.72f;
    } else {
        target[0] = 0.66f, target[1] = 0.66f, target[2] = 0.70f, target[3] = 0.60f;
    }
    if (!fillSet_ || pressed_) {
        std::copy(target, target + 4, fill_);
        fillSet_ = true;
    } else {
        // Fades between states over about a tenth of a second.
        float t = 1.0f - std::pow(0.7f, 30.0f * std::max(elapsedTime, 0.0f));
        for (int i = 0; i < 4; ++i) fill_[i] += (target[i] - fill_[i]) * std::clamp(t, 0.0f, 1.0f);
    }
    float x = static_cast<float>(dialog_->X() + x_), y = static_cast<float>(dialog_->Y() + y_);
    float w = static_cast<float>(width_), h = static_cast<float>(height_);
    float offsetX = pressed_ ? 1.0f : 0.0f, offsetY = pressed_ ? 2.0f : 0.0f;
    DXUTColor top{std::min(fill_[0] + 0.12f, 1.0f), std::min(fill_[1] + 0.12f, 1.0f), std::min(fill_[2] + 0.12f, 1.0f),
                  fill_[3]};
    DXUTColor bottom{fill_[0] * 0.82f, fill_[1] * 0.82f, fill_[2] * 0.85f, fill_[3]};
    float radius = std::min(6.0f, h * 0.5f);
    renderer->AddRoundedRect(x + offsetX, y + offsetY, w, h, radius, top, bottom, false);
    DXUTColor border = focused ? DXUTColor{1, 1, 1, 0.75f} : DXUTColor{0.15f, 0.15f, 0.2f, 0.55f};
    renderer->AddRoundedRect(x + offsetX, y + offsetY, w, h, radius, border, border, true);
    if (CDXUTFont* font = manager->DefaultFont()) {
        DXUTColor text = enabled_ ? DXUTColor{1, 1, 1, 1} : DXUTColor{0.78f, 0.78f, 0.78f, 0.8f};
        renderer->AddCenteredText(*font, text_, x + offsetX, y + offsetY, w, h, text);
    }
}

// ---- Dialog ----

CDXUTDialog::CDXUTDialog() = default;

CDXUTDialog::~CDXUTDialog() {
    if (manager_) {
        for (auto& c : controls_) manager_->ForgetControl(c.get());
        if (registered_) manager_->UnregisterDialog(this);
    }
}

void CDXUTDialog::Init(CDXUTDialogResourceManager* manager, bool registerDialog) {
    if (manager_ && registered_) manager_->UnregisterDialog(this);
    manager_ = manager;
    registered_ = registerDialog && manager;
    if (registered_) manager_->RegisterDialog(this);
}

void CDXUTDialog::DetachManager() {
    manager_ = nullptr;
    registered_ = false;
}

void CDXUTDialog::SetCallback(PCALLBACKDXUTGUIEVENT callback, void* userContext) {
    callback_ = callback;
    userContext_ = userContext;
}

HRESULT CDXUTDialog::AddButton(int id, const char16_t* text, int x, int y, int width, int height, UINT hotkey,
                               bool isDefault, CDXUTButton** created) {
    auto button = std::make_unique<CDXUTButton>(this, id, text);
    button->SetLocation(x, y);
    button->SetSize(width, height);
    button->SetHotkey(hotkey);
    button->SetDefault(isDefault);
    if (created) *created = button.get();
    controls_.push_back(std::move(button));
    return S_OK;
}

void CDXUTDialog::SetLocation(int x, int y) {
    x_ = x;
    y_ = y;
}

void CDXUTDialog::SetSize(int width, int height) {
    width_ = width;
    height_ = height;
}

CDXUTControl* CDXUTDialog::GetControl(int id) const {
    for (const auto& c : controls_)
        if (c->GetID() == id) return c.get();
    return nullptr;
}

CDXUTButton* CDXUTDialog::GetButton(int id) const { return dynamic_cast<CDXUTButton*>(GetControl(id)); }

CDXUTControl* CDXUTDialog::ControlAtPoint(int x, int y) const {
    for (const auto& c : controls_)
        if (c->GetVisible() && c->GetEnabled() && c->ContainsPoint(x, y)) return c.get();
    return nullptr;
}

void CDXUTDialog::SendEvent(UINT event, CDXUTControl* control) {
    if (callback_) callback_(event, control ? control->GetID() : 0, control, userContext_);
}

void CDXUTDialog::RequestFocus(CDXUTControl* control) {
    if (!manager_ || !control || !control->CanHaveFocus()) return;
    manager_->SetFocus(control);
}

void CDXUTDialog::OnMouseMove(int x, int y) {
    CDXUTControl* over = ControlAtPoint(x, y);
    if (over == mouseOver_) return;
    if (mouseOver_) mouseOver_->SetMouseOver(false);
    mouseOver_ = over;
    if (mouseOver_) mouseOver_->SetMouseOver(true);
}

bool CDXUTDialog::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CDXUTControl* focus = manager_ ? manager_->Focus() : nullptr;
    bool focusHere = focus && focus->Dialog() == this && focus->GetEnabled();

    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (focusHere && focus->HandleKeyboard(message, wParam, lParam)) return true;
            if (message == WM_KEYDOWN && !IsRepeat(lParam)) {
                for (const auto& c : controls_) {
                    if (c->GetHotkey() != 0 && c->GetHotkey() == wParam && c->GetEnabled() && c->GetVisible()) {
                        c->OnHotkey();
                        return true;
                    }
                }
            }
            return false;
        case WM_CAPTURECHANGED:
            // The capture went to no window of ours: a press in progress can no longer end in a click.
            if (reinterpret_cast<HWND>(lParam) != window)
                for (const auto& c : controls_) c->OnCaptureLost();
            return false;
        default:
            break;
    }
    if (!IsMouseMessage(message)) return false;

    int x = GET_X_LPARAM(lParam) - x_, y = GET_Y_LPARAM(lParam) - y_;
    // The focused control sees the mouse first (a pressed button gets its release wherever it is).
    if (focusHere && focus->HandleMouse(message, x, y, wParam, lParam)) return true;
    CDXUTControl* control = ControlAtPoint(x, y);
    if (control && control != focus && control->HandleMouse(message, x, y, wParam, lParam)) return true;
    if (message == WM_LBUTTONDOWN && focusHere && manager_) manager_->SetFocus(nullptr);
    if (message == WM_MOUSEMOVE) OnMouseMove(x, y);
    return false;
}

HRESULT CDXUTDialog::OnRender(float elapsedTime) {
    if (!manager_) return S_OK;
    CDXUTGuiRenderer* renderer = manager_->Renderer();
    IDirect3DDevice9* device = manager_->Device();
    if (!renderer || !device) return S_OK;
    CDXUTFont* font = manager_->DefaultFont();
    renderer->Begin(device->BackBufferWidth(), device->BackBufferHeight());
    for (const auto& c : controls_) c->Render(elapsedTime);
    renderer->End(font);
    return S_OK;
}
