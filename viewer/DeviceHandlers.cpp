// The four device handlers: the effect, its parameter handles and the bone line are made when the
// device is created; projection, camera window, HUD placement and culling are set at every reset.
#include <string>

#include "framework/MediaSearch.h"
#include "gfx/Device.h"
#include "gfx/Line.h"
#include "viewer/TechniqueChoice.h"
#include "viewer/ViewerApp.h"

void TakeEffectHandles(ID3DXEffect* effect, EffectHandles* handles) {
    handles->ambient = effect->GetParameterBySemantic(nullptr, "Ambient");
    handles->diffuse = effect->GetParameterBySemantic(nullptr, "Diffuse");
    handles->specular = effect->GetParameterBySemantic(nullptr, "Specular");
    handles->specularPower = effect->GetParameterBySemantic(nullptr, "SpecularPower");
    handles->opacity = effect->GetParameterBySemantic(nullptr, "Opacity");
    handles->texture = effect->GetParameterBySemantic(nullptr, "Texture");
    handles->viewProjection = effect->GetParameterBySemantic(nullptr, "VIEWPROJECTION");
    handles->worldView = effect->GetParameterBySemantic(nullptr, "WorldView");
    handles->worldViewProjection = effect->GetParameterBySemantic(nullptr, "WorldViewProjection");
    // Looked up once here rather than by name at every subset.
    handles->palette = effect->GetParameterByName(nullptr, "amPalette");
}

HRESULT OnCreateDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC*, void* userContext) {
    ViewerApp& app = *static_cast<ViewerApp*>(userContext);
    HRESULT hr = app.hud.OnCreateDevice(device);
    if (FAILED(hr)) return hr;
    app.device = device;

    std::u16string path;
    hr = DXUTFindProgramFile(&path, u"Quorlin.fx");
    if (FAILED(hr)) return hr;
    hr = D3DXCreateEffectFromFileW(device, path.c_str(), nullptr, nullptr, D3DXFX_NOT_CLONEABLE, nullptr,
                                   &app.effect, nullptr);
    if (FAILED(hr)) return hr;
    TakeEffectHandles(app.effect, &app.handles);

    const D3DXVECTOR3 eye(400.0f, 200.0f, 0.0f), lookAt(0.0f, 0.0f, 0.0f);
    app.camera.SetViewParams(&eye, &lookAt);
    D3DXCreateLine(device, &app.line);
    return S_OK;
}

HRESULT OnResetDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBuffer, void* userContext) {
    ViewerApp& app = *static_cast<ViewerApp*>(userContext);
    HRESULT hr = app.hud.OnResetDevice();
    if (FAILED(hr)) return hr;
    if (app.effect != nullptr) {
        hr = app.effect->OnResetDevice();
        if (FAILED(hr)) return hr;
    }
    if (app.line != nullptr) {
        hr = app.line->OnResetDevice();
        if (FAILED(hr)) return hr;
    }
    ChooseTechniques(app.Scene(), app.effect);

    const UINT width = backBuffer != nullptr ? backBuffer->Width : 0;
    const UINT height = backBuffer != nullptr ? backBuffer->Height : 0;
    // A back buffer of no height (a minimised window) keeps a finite projection.
    const float aspect = static_cast<float>(width) / static_cast<float>(height != 0 ? height : 1);
    app.camera.SetProjParams(0.7853982f, aspect, 0.1f, 10000.0f);
    app.camera.SetWindow(static_cast<int>(width), static_cast<int>(height), 0.9f);
    app.previousFrameTime = DXUTGetTime();
    app.hud.Place(static_cast<int>(width), static_cast<int>(height));
    if (device != nullptr) device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    return S_OK;
}

void OnLostDevice(void* userContext) {
    ViewerApp& app = *static_cast<ViewerApp*>(userContext);
    app.hud.OnLostDevice();
    if (app.effect != nullptr) app.effect->OnLostDevice();
    if (app.line != nullptr) app.line->OnLostDevice();
}

void OnDestroyDevice(void* userContext) {
    ViewerApp& app = *static_cast<ViewerApp*>(userContext);
    app.hud.OnDestroyDevice();
    if (app.effect != nullptr) {
        app.effect->Release();
        app.effect = nullptr;
    }
    if (app.line != nullptr) {
        app.line->Release();
        app.line = nullptr;
    }
    // The scene's meshes and textures belong to the device.
    app.Scene().Clear();
    app.device = nullptr;
}
