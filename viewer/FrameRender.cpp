// Frame rendering: clears to the background colour, hands the effect the camera's matrices, draws every
// subset of every mesh with its material (or the default material) and the skinning palette, then the
// bone lines (unless switched off), then the screenshot asked for and the overlays. The scene is drawn
// mirrored, as Maya's right-handed front view shows it.
#include "gfx/Device.h"
#include "gfx/Line.h"
#include "gfx/Mesh.h"
#include "nodes/Material.h"
#include "skeleton/MeshSkin.h"
#include "skeleton/SceneFrame.h"
#include "viewer/SceneMirror.h"
#include "viewer/ViewerApp.h"

namespace {

constexpr D3DCOLOR kClearColour = 0x008D99BF;

// Each mesh has a palette of its own (its skin cluster's slots); a mesh that no cluster deforms
// writes none, and its vertices, which carry no weight, stay where its frame places them.
struct MeshPalette {
    const D3DXMATRIX* matrices = nullptr;
    UINT count = 0;
};

void DrawSubset(ViewerApp& app, const MeshPalette& palette, int meshIndex, DWORD subset, const Material* material) {
    ID3DXMesh* mesh = app.Scene().meshes[meshIndex];
    if (mesh == nullptr) return;
    if (material == nullptr) return;
    ID3DXEffect* effect = app.effect;
    const EffectHandles& h = app.handles;

    effect->SetValue(h.ambient, material->ambient, sizeof(material->ambient));
    effect->SetValue(h.diffuse, material->diffuse, sizeof(material->diffuse));
    effect->SetValue(h.specular, material->specular, sizeof(material->specular));
    effect->SetTexture(h.texture, material->texture);
    effect->SetFloat(h.opacity, material->opacity);
    effect->SetInt(h.specularPower, material->specularPower);
    effect->SetMatrixArray(h.palette, palette.matrices, palette.count);
    effect->SetTechnique(material->technique);

    UINT passes = 0;
    effect->Begin(&passes, 0);
    for (UINT pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        mesh->DrawSubset(subset);
        effect->EndPass();
    }
    effect->End();
}

}  // namespace

void OnFrameRender(IDirect3DDevice9* device, double, float elapsedTime, void* userContext) {
    ViewerApp& app = *static_cast<ViewerApp*>(userContext);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColour, 1.0f, 0);
    if (FAILED(device->BeginScene())) return;

    // The mirror comes before the model rotation: meshes, their normals and lighting, and the bone
    // lines all take it through these matrices.
    const D3DXMATRIX world = MirroredWorld(*app.camera.GetWorldMatrix());
    const D3DXMATRIX view = *app.camera.GetViewMatrix();
    const D3DXMATRIX proj = *app.camera.GetProjMatrix();
    D3DXMATRIX viewProj, worldView, worldViewProj;
    D3DXMatrixMultiply(&viewProj, &view, &proj);
    D3DXMatrixMultiply(&worldView, &world, &view);
    D3DXMatrixMultiply(&worldViewProj, &worldView, &proj);

    CSceneLoader& scene = app.Scene();
    if (ID3DXEffect* effect = app.effect) {
        const EffectHandles& h = app.handles;
        effect->SetMatrix(h.viewProjection, &viewProj);

        // The mirror turns the windings over: the cull mode culls the same faces as unmirrored.
        const DWORD cull = device->GetRenderState(D3DRS_CULLMODE);
        device->SetRenderState(D3DRS_CULLMODE, MirroredCullMode(cull));
        for (int i = 0; i < scene.meshes.GetSize(); ++i) {
            // Shapes that Maya hides (intermediate inputs, hidden nodes and layers) are not drawn.
            MeshInfo* info = static_cast<size_t>(i) < scene.meshInfos.size() ? &scene.meshInfos[i] : nullptr;
            if (info != nullptr && !info->Drawn()) continue;
            MeshPalette palette;
            if (info != nullptr && info->skin.Skinned()) {
                palette.matrices = UpdateMeshPalette(info->skin, scene.boneFrames);
                palette.count = palette.matrices != nullptr ? static_cast<UINT>(info->skin.bones.size()) : 0;
            }
            // The mesh's own frame comes first: WorldView and WorldViewProjection both carry it, so
            // the effect lights in view space from normals moved as the mesh is.
            D3DXMATRIX meshWorldView = worldView, meshMatrix = worldViewProj;
            const SceneFrame* frame = i < scene.meshFrames.GetSize() ? scene.meshFrames[i] : nullptr;
            if (frame != nullptr) {
                D3DXMatrixMultiply(&meshWorldView, &frame->combined, &worldView);
                D3DXMatrixMultiply(&meshMatrix, &frame->combined, &worldViewProj);
            }
            effect->SetMatrix(h.worldView, &meshWorldView);
            effect->SetMatrix(h.worldViewProjection, &meshMatrix);
            for (int j = 0; j < scene.materials.GetSize(); ++j) {
                DrawSubset(app, palette, i, static_cast<DWORD>(j), scene.materials[j]);
            }
            // The subsets that no material of the scene draws take the scene's default material.
            if (const ID3DXMesh* mesh = scene.meshes[i]) {
                for (const D3DXATTRIBUTERANGE& range : mesh->AttributeTable()) {
                    const Material* fallback = scene.DefaultMaterialFor(range.AttribId);
                    if (fallback != nullptr) DrawSubset(app, palette, i, range.AttribId, fallback);
                }
            }
        }
        device->SetRenderState(D3DRS_CULLMODE, cull);
    }

    if (app.line != nullptr && app.controls.bonesShown) scene.DrawBones(app.line, worldViewProj);
    DrawOverlays(app, elapsedTime);
    device->EndScene();
}
