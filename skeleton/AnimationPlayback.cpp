// Animation playback: advances the loader's clock at 48 scene frames a second, holds every channel
// at its latest key that the clock has reached, rebuilds the local and combined matrices, and loops.
#include "scene/CSceneLoader.h"
#include "skeleton/FrameTree.h"
#include "skeleton/FrameWalk.h"

namespace {

constexpr double kFramesPerSecond = 48.0;
constexpr float kRadiansPerDegree = 0.017453292f;

}  // namespace

void CSceneLoader::UpdateAnimation(float seconds) {
    animationEnded = true;
    if (rootFrame != nullptr && rootFrame->FirstChild() != nullptr) {
        animationTime = static_cast<float>(static_cast<double>(animationTime) + static_cast<double>(seconds) * kFramesPerSecond);
        EvaluateFrameKeys(rootFrame->FirstChild());
        UpdateFrameMatrices(rootFrame->FirstChild(), &rootFrame->TransformationMatrix);
    }
    if (animationEnded) animationTime = 0.0f;
}

void CSceneLoader::EvaluateFrameKeys(SceneFrame* frame) {
    const float time = animationTime;
    bool ended = animationEnded;
    // The latest key, in list order, that the clock has reached; the walk stops at the first key
    // still ahead, which also tells that the loop has not ended.
    auto apply = [time, &ended](const GrowableArray<AnimKey>& keys, float scale, float* value) {
        for (const AnimKey& key : keys) {
            if (time < static_cast<float>(key.time)) {
                ended = false;
                return;
            }
            *value = key.value * scale;
        }
    };
    WalkFrames(frame, [&](SceneFrame* f, SceneFrame*) {
        D3DXVECTOR3 rotation = f->restRotation;
        D3DXMATRIX& local = f->TransformationMatrix;
        D3DXVECTOR3 translation(local._41, local._42, local._43);
        apply(f->keys[kChannelRX], kRadiansPerDegree, &rotation.x);
        apply(f->keys[kChannelRY], kRadiansPerDegree, &rotation.y);
        apply(f->keys[kChannelRZ], kRadiansPerDegree, &rotation.z);
        ComposeLocalMatrix(&local, f->restScale, rotation, f->jointOrientation, f->rotateOrder);
        apply(f->keys[kChannelTX], 1.0f, &translation.x);
        apply(f->keys[kChannelTY], 1.0f, &translation.y);
        apply(f->keys[kChannelTZ], 1.0f, &translation.z);
        local._41 = translation.x;
        local._42 = translation.y;
        local._43 = translation.z;
        return false;
    });
    animationEnded = ended;
}
