// Animation playback of a frame tree: advances the clock at the scene's frame rate, gives every
// channel its curve's value at the clock (or, with held keys, its latest key that the clock has
// reached), rebuilds the local and combined matrices and the frames' visibility, and loops.
#include "skeleton/AnimationPlayback.h"

#include "skeleton/CurveEvaluation.h"
#include "skeleton/FrameTree.h"
#include "skeleton/FrameWalk.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

}  // namespace

void PlayFrameTree(SceneFrame* root, float seconds, double framesPerSecond, bool steppedKeys, float* time,
                   bool* ended) {
    *ended = true;
    if (root != nullptr && root->FirstChild() != nullptr) {
        *time = static_cast<float>(static_cast<double>(*time) + static_cast<double>(seconds) * framesPerSecond);
        *ended = EvaluateFrameTreeKeys(root->FirstChild(), *time, steppedKeys, *ended);
        UpdateFrameMatrices(root->FirstChild(), &root->TransformationMatrix);
    }
    if (*ended) *time = 0.0f;
}

bool EvaluateFrameTreeKeys(SceneFrame* frame, float time, bool steppedKeys, bool ended) {
    // Held keys: the latest key, in list order, that the clock has reached; the walk stops at the
    // first key still ahead, which also tells that the loop has not ended.
    auto hold = [time, &ended](const GrowableArray<AnimKey>& keys, float scale, float* value) {
        for (const AnimKey& key : keys) {
            if (time < static_cast<float>(key.time)) {
                ended = false;
                return;
            }
            *value = key.value * scale;
        }
    };
    // The curve between its keys; a channel without keys keeps its value. Once one channel has a
    // key still ahead the loop has not ended, and no later channel's keys need to be searched for it.
    auto curve = [time, &ended](const GrowableArray<AnimKey>& keys, CurveInfinity infinity, float scale, float* value) {
        if (keys.GetSize() == 0) return;
        double last;
        if (ended && LastKeyFrame(keys, &last) && static_cast<double>(time) < last) ended = false;
        *value = EvaluateCurve(keys, time, infinity) * scale;
    };
    const bool held = steppedKeys;
    WalkFrames(frame, [&](SceneFrame* f, SceneFrame* parent) {
        D3DXVECTOR3 rotation = f->restRotation;
        D3DXVECTOR3 translation = f->translation;
        D3DXVECTOR3 scale = f->restScale;
        bool visible = f->restVisible;
        if (held) {
            // The held keys of rotation and translation only, as the viewer always played them.
            hold(f->keys[kChannelRX], kRadiansPerDegree, &rotation.x);
            hold(f->keys[kChannelRY], kRadiansPerDegree, &rotation.y);
            hold(f->keys[kChannelRZ], kRadiansPerDegree, &rotation.z);
            hold(f->keys[kChannelTX], 1.0f, &translation.x);
            hold(f->keys[kChannelTY], 1.0f, &translation.y);
            hold(f->keys[kChannelTZ], 1.0f, &translation.z);
        } else {
            curve(f->keys[kChannelRX], f->infinity[kChannelRX], kRadiansPerDegree, &rotation.x);
            curve(f->keys[kChannelRY], f->infinity[kChannelRY], kRadiansPerDegree, &rotation.y);
            curve(f->keys[kChannelRZ], f->infinity[kChannelRZ], kRadiansPerDegree, &rotation.z);
            curve(f->keys[kChannelTX], f->infinity[kChannelTX], 1.0f, &translation.x);
            curve(f->keys[kChannelTY], f->infinity[kChannelTY], 1.0f, &translation.y);
            curve(f->keys[kChannelTZ], f->infinity[kChannelTZ], 1.0f, &translation.z);
            curve(f->keys[kChannelSX], f->infinity[kChannelSX], 1.0f, &scale.x);
            curve(f->keys[kChannelSY], f->infinity[kChannelSY], 1.0f, &scale.y);
            curve(f->keys[kChannelSZ], f->infinity[kChannelSZ], 1.0f, &scale.z);
            float shown = visible ? 1.0f : 0.0f;
            curve(f->keys[kChannelV], f->infinity[kChannelV], 1.0f, &shown);
            // A keyed visibility is a boolean: the curve's value rounded.
            visible = shown >= 0.5f;
        }
        // The walk reaches a parent before its children, so the parent's scale and visibility are
        // this update's.
        const bool parentIsFrame = parent != nullptr;
        ComposeFrameMatrix(&f->TransformationMatrix, *f, translation, rotation, scale,
                           parentIsFrame && parent->joint ? &parent->scale : nullptr);
        f->translation = translation;
        f->scale = scale;
        f->visible = visible && (!parentIsFrame || parent->visible);
        return false;
    });
    return ended;
}
