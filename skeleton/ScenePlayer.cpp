// ScenePlayer: the playback passes over the scene's frames in their order (parents first).
#include "skeleton/ScenePlayer.h"

#include <algorithm>

#include "skeleton/CurveEvaluation.h"
#include "skeleton/FrameTree.h"
#include "skeleton/Palette.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

}  // namespace

void ScenePlayer::Reset(const Skeleton* scene) {
    scene_ = scene;
    const size_t count = scene != nullptr ? scene->frames.size() : 0;
    local_.assign(count, D3DXMATRIX());
    combined_.assign(count, D3DXMATRIX());
    translation_.assign(count, D3DXVECTOR3());
    scale_.assign(count, D3DXVECTOR3(1.0f, 1.0f, 1.0f));
    visible_.assign(count, 1);
    for (size_t i = 0; i < count; ++i) {
        const Skeleton::Frame& f = scene->frames[i];
        local_[i] = f.local;
        combined_[i] = f.combined;
        translation_[i] = f.restTranslation;
        scale_[i] = f.restScale;
        visible_[i] = f.restVisible ? 1 : 0;
    }
}

void ScenePlayer::Advance(float seconds) {
    if (scene_ == nullptr || scene_->frames.size() < 2) {
        ended = true;
        time = 0.0f;
        return;
    }
    time = static_cast<float>(static_cast<double>(time) + static_cast<double>(seconds) * scene_->frameRate);
    Evaluate();
    if (ended) time = 0.0f;
}

void ScenePlayer::Evaluate() {
    ended = true;
    if (scene_ == nullptr) return;
    const float clock = time;
    auto hold = [&](const std::vector<AnimKey>& keys, float unit, float* value) {
        for (const AnimKey& key : keys) {
            if (clock < static_cast<float>(key.time)) {
                ended = false;
                return;
            }
            *value = key.value * unit;
        }
    };
    auto curve = [&](const std::vector<AnimKey>& keys, CurveInfinity infinity, float unit, float* value) {
        const int count = static_cast<int>(keys.size());
        if (count == 0) return;
        // One channel with a key ahead is enough to know the loop goes on.
        double last;
        if (ended && LastKeyFrame(keys.data(), count, &last) && static_cast<double>(clock) < last) ended = false;
        *value = EvaluateCurve(keys.data(), count, clock, infinity) * unit;
    };
    const size_t count = scene_->frames.size();
    for (size_t i = 0; i < count; ++i) {
        const Skeleton::Frame& f = scene_->frames[i];
        const bool hasParent = f.parent >= 0 && static_cast<size_t>(f.parent) < i;
        if (i == 0 || !hasParent) {
            // The root (and any frame without a parent before it) stays as the scene has it.
            D3DXMatrixIdentity(&combined_[i]);
            D3DXMatrixMultiply(&combined_[i], &local_[i], &combined_[i]);
            if (i == 0) continue;
        }
        D3DXVECTOR3 rotation = f.restRotation;
        D3DXVECTOR3 translation = translation_[i];
        D3DXVECTOR3 scale = f.restScale;
        bool shown = f.restVisible;
        const auto& k = f.keys;
        if (steppedKeys) {
            hold(k[kChannelRX], kRadiansPerDegree, &rotation.x);
            hold(k[kChannelRY], kRadiansPerDegree, &rotation.y);
            hold(k[kChannelRZ], kRadiansPerDegree, &rotation.z);
            hold(k[kChannelTX], 1.0f, &translation.x);
            hold(k[kChannelTY], 1.0f, &translation.y);
            hold(k[kChannelTZ], 1.0f, &translation.z);
        } else {
            curve(k[kChannelRX], f.infinity[kChannelRX], kRadiansPerDegree, &rotation.x);
            curve(k[kChannelRY], f.infinity[kChannelRY], kRadiansPerDegree, &rotation.y);
            curve(k[kChannelRZ], f.infinity[kChannelRZ], kRadiansPerDegree, &rotation.z);
            curve(k[kChannelTX], f.infinity[kChannelTX], 1.0f, &translation.x);
            curve(k[kChannelTY], f.infinity[kChannelTY], 1.0f, &translation.y);
            curve(k[kChannelTZ], f.infinity[kChannelTZ], 1.0f, &translation.z);
            curve(k[kChannelSX], f.infinity[kChannelSX], 1.0f, &scale.x);
            curve(k[kChannelSY], f.infinity[kChannelSY], 1.0f, &scale.y);
            curve(k[kChannelSZ], f.infinity[kChannelSZ], 1.0f, &scale.z);
            float v = shown ? 1.0f : 0.0f;
            curve(k[kChannelV], f.infinity[kChannelV], 1.0f, &v);
            shown = v >= 0.5f;
        }
        // The root's children have no parent frame of their own in the loader's tree.
        const bool parentFrame = hasParent && f.parent != 0;
        const size_t p = hasParent ? static_cast<size_t>(f.parent) : 0;
        const bool parentJoint = parentFrame && scene_->frames[p].joint;
        ComposeTransformMatrix(&local_[i], f.pivots, f.jointOrientation, f.rotateOrder, f.segmentScaleCompensate,
                               translation, rotation, scale, parentJoint ? &scale_[p] : nullptr);
        translation_[i] = translation;
        scale_[i] = scale;
        visible_[i] = shown && (!parentFrame || visible_[p]) ? 1 : 0;
        if (hasParent) D3DXMatrixMultiply(&combined_[i], &local_[i], &combined_[p]);
    }
}

const D3DXMATRIX* ScenePlayer::BoneCombined(int bone) const {
    if (bone < 0 || static_cast<size_t>(bone) >= scene_->bones.size()) return nullptr;
    const int frame = scene_->bones[static_cast<size_t>(bone)].frame;
    if (frame < 0 || static_cast<size_t>(frame) >= combined_.size()) return nullptr;
    return &combined_[static_cast<size_t>(frame)];
}

size_t ScenePlayer::Palette(D3DXMATRIX* out, size_t count) const {
    if (scene_ == nullptr || out == nullptr) return 0;
    const size_t n = std::min(count, scene_->bones.size());
    for (size_t b = 0; b < n; ++b) {
        const D3DXMATRIX* combined = BoneCombined(static_cast<int>(b));
        if (combined == nullptr) D3DXMatrixIdentity(&out[b]);
        else BonePaletteEntry(scene_->bones[b].inverseBind, combined, &out[b]);
    }
    return n;
}

size_t ScenePlayer::MeshPalette(const SkinSlots& skin, D3DXMATRIX* out, size_t count) const {
    if (scene_ == nullptr || out == nullptr || skin.skinBind.size() != skin.skinBones.size()) return 0;
    const size_t n = std::min(count, skin.skinBones.size());
    for (size_t s = 0; s < n; ++s) SlotPaletteEntry(skin.skinBind[s], BoneCombined(skin.skinBones[s]), skin.unbind, &out[s]);
    return n;
}

void ScenePlayer::BoneLines(std::vector<D3DXVECTOR3>* points) const {
    points->clear();
    if (scene_ == nullptr) return;
    for (size_t i = 1; i < scene_->frames.size(); ++i) {
        const Skeleton::Frame& f = scene_->frames[i];
        if (!f.joint || f.parent <= 0 || static_cast<size_t>(f.parent) >= i) continue;
        const size_t p = static_cast<size_t>(f.parent);
        if (!scene_->frames[p].joint || !visible_[i] || !visible_[p]) continue;
        points->push_back(D3DXVECTOR3(combined_[p]._41, combined_[p]._42, combined_[p]._43));
        points->push_back(D3DXVECTOR3(combined_[i]._41, combined_[i]._42, combined_[i]._43));
    }
}
