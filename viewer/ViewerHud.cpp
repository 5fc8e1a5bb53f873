// ViewerHud: until the framework's dialog controls are available the HUD is empty: it consumes no
// message and draws nothing.
#include "viewer/ViewerHud.h"

struct ViewerHud::Impl {};

ViewerHud::ViewerHud() : impl_(new Impl) {}
ViewerHud::~ViewerHud() { delete impl_; }

void ViewerHud::Build(ViewerGuiEventHandler, void*) {}
bool ViewerHud::ResourceManagerMsgProc(HWND, UINT, WPARAM, LPARAM) { return false; }
bool ViewerHud::HudMsgProc(HWND, UINT, WPARAM, LPARAM) { return false; }
HRESULT ViewerHud::OnCreateDevice(IDirect3DDevice9*) { return S_OK; }
HRESULT ViewerHud::OnResetDevice() { return S_OK; }
void ViewerHud::Place(int, int) {}
void ViewerHud::OnLostDevice() {}
void ViewerHud::OnDestroyDevice() {}
void ViewerHud::OnRender(float) {}
