// SceneBounds: the box around what the viewer draws of a scene in its current pose: the meshes with
// their vertices moved by the skinning palette and placed by their frames, and the joints.
#pragma once
#include "gfx/D3DXMath.h"

class CSceneLoader;

struct BoundingBox {
    D3DXVECTOR3 lo{0.0f, 0.0f, 0.0f}, hi{0.0f, 0.0f, 0.0f};
    bool empty = true;
    void Add(const D3DXVECTOR3& p);
    void Add(const BoundingBox& other);
    D3DXVECTOR3 Centre() const;
    // Half the diagonal: the radius of the sphere about the centre that holds the box.
    float Radius() const;
};

// The box around the eight corners of box carried by m.
BoundingBox TransformedBox(const BoundingBox& box, const D3DXMATRIX& m);

struct SceneBounds {
    BoundingBox meshes;  // every drawn mesh vertex, as the effect places it
    BoundingBox joints;  // the position of every joint
    // What framing fits: the meshes, or the joints when there is no mesh.
    const BoundingBox& Framed() const { return meshes.empty ? joints : meshes; }
};

// Brings each skinned mesh's palette up to date with the current matrices and measures the posed scene. Points that
// are not finite (a damaged scene) are left out.
SceneBounds MeasureScene(CSceneLoader& scene);
