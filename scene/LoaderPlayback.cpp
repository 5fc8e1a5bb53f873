// The loader's per-frame operations: the clock, the keys, the palette and the bone lines of the
// loaded frame tree, each handed to the skeleton's pass that does it with the loader's state.
#include "scene/CSceneLoader.h"
#include "skeleton/AnimationPlayback.h"
#include "skeleton/BoneDisplay.h"
#include "skeleton/Palette.h"

void CSceneLoader::UpdateAnimation(float seconds) {
    PlayFrameTree(rootFrame, seconds, framesPerSecond, steppedKeys, &animationTime, &animationEnded);
}

void CSceneLoader::EvaluateFrameKeys(SceneFrame* frame) {
    animationEnded = EvaluateFrameTreeKeys(frame, animationTime, steppedKeys, animationEnded);
}

void CSceneLoader::DrawBones(ID3DXLine* line, const D3DXMATRIX& transform) {
    DrawFrameBones(line, rootFrame, transform);
}

void CSceneLoader::DrawBoneLines(ID3DXLine* line, SceneFrame* frame, const D3DXMATRIX& transform,
                                 const D3DXVECTOR3& parentPosition) {
    (void)parentPosition;
    DrawFrameBoneLines(line, frame, transform);
}

D3DXMATRIX* UpdatePalette(CSceneLoader* loader) {
    return loader != nullptr ? UpdateBonePalette(loader->boneFrames, loader->boneMatrices) : nullptr;
}
