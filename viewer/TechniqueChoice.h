// The technique rule: which of the effect's techniques draws a material, and the pass that gives every
// material of the loaded scene its technique handle.
#pragma once
#include "gfx/Effect.h"

class CSceneLoader;

// "SmoothSkin" when the scene has bones, else "TexturedNoSpecular" for a textured material, else "NoSpecular".
const char* TechniqueName(bool sceneHasBones, bool materialHasTexture);

// Rewrites the technique handle of every material of the scene, in list order, then that of the
// scene's default material; a technique the effect lacks gives a null handle, and without an effect
// every handle is null.
void ChooseTechniques(CSceneLoader& scene, ID3DXEffect* effect);
