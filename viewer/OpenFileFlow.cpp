// The open-file flow: the user picks a scene file; the scene is replaced by it, its materials get
// their techniques and the camera is put in front of it.
#include <string>

#include "nodes/Material.h"
#include "viewer/TechniqueChoice.h"
#include "viewer/ViewerApp.h"

OpenFileDialogState::OpenFileDialogState() : customFilter{}, fileName{} {
    // The pair description, pattern, each zero-terminated.
    const char16_t description[] = u"maya ascii format {*.ma}";
    const char16_t pattern[] = u"*.ma";
    int at = 0;
    for (char16_t c : description) customFilter[at++] = c;
    for (char16_t c : pattern) customFilter[at++] = c;
}

HRESULT LoadSceneFile(ViewerApp& app, const char16_t* fileName) {
    app.sceneLoader.Clear();
    const HRESULT hr = app.sceneLoader.Load(app.device, fileName);
    if (FAILED(hr)) return hr;
    // Also when the scene has no material: its default material draws whatever it shows.
    ChooseTechniques(app.sceneLoader, app.effect);
    app.camera.Reset();
    const D3DXVECTOR3 eye(0.0f, 0.0f, 400.0f), lookAt(0.0f, 0.0f, 0.0f);
    app.camera.SetViewParams(&eye, &lookAt);
    return S_OK;
}

HRESULT OpenFileFlow(ViewerApp& app) {
    std::u16string path;
    if (app.showOpenFileDialog == nullptr || !app.showOpenFileDialog(&app.dialog, &path)) return S_OK;
    return LoadSceneFile(app, path.c_str());
}
