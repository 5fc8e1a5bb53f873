// SceneInfo: what a loaded scene holds (frames, meshes, materials, bones, palette), as one JSON document.
// The palette is brought up to date first, so the loader is not const.
#pragma once
#include <string>

#include "gfx/D3DTypes.h"

class CSceneLoader;

struct SceneInfoOptions {
    bool geometry = false;  // add every mesh's vertices, indices and triangle attributes
};

// status: what Load answered; file: the file name as given, one code unit per byte.
std::string SceneInfoJson(CSceneLoader& loader, HRESULT status, const std::string& file,
                          const SceneInfoOptions& options);

// The reason for a failed Load, in words.
std::string LoadFailureText(HRESULT status);
