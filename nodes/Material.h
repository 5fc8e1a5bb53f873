// The per-material drawing record: colours, specular power, opacity, texture file name, texture, technique.
#pragma once
#include "gfx/Effect.h"
#include "gfx/Texture.h"

struct Material {
    float ambient[3];
    float diffuse[3];
    float specular[3];
    int specularPower;
    float opacity;
    char16_t textureFile[260];        // zero-terminated
    IDirect3DTexture9* texture;       // shared between materials with equal texture file names
    D3DXHANDLE technique;             // chosen by the viewer
};
