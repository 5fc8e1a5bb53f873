// ScenePlayer: plays a loaded scene's Skeleton (plain data; a Scene is one) without a frame tree:
// the clock at the scene's rate, every frame's channels at the clock, the local and combined
// matrices and visibility of every frame, the skinning palettes into a caller's buffer and the bone
// lines. It follows the same rules as the playback of a frame tree (PlayFrameTree, DrawFrameBones)
// and gives the palettes by the same products (skeleton/Palette.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/D3DXMath.h"
#include "skeleton/Skeleton.h"

class ScenePlayer {
public:
    ScenePlayer() = default;
    // Plays scene (which must outlive the player, or be replaced by another Reset) from its rest pose.
    explicit ScenePlayer(const Skeleton* scene) { Reset(scene); }
    // Takes scene and puts every frame at rest, as the scene holds it; the next Advance or Evaluate
    // poses it at the clock. Null plays nothing.
    void Reset(const Skeleton* scene);

    // Moves the clock on by seconds * the scene's frame rate, evaluates every frame at it and,
    // once every key of every channel lies behind the clock, starts it again from 0.
    void Advance(float seconds);
    // Evaluates every frame at the current clock.
    void Evaluate();

    // Per frame of the scene, in its order: the local and combined matrices and whether it is shown.
    const std::vector<D3DXMATRIX>& Local() const { return local_; }
    const std::vector<D3DXMATRIX>& Combined() const { return combined_; }
    const std::vector<std::uint8_t>& Visible() const { return visible_; }

    // Writes the palette entries of the scene's bones, at most count of them, into out: the bone's
    // inverse bind matrix times its frame's combined matrix, the identity for a bone without frame
    // (UpdatePalette's entries for the same pose). Answers the number written.
    size_t Palette(D3DXMATRIX* out, size_t count) const;
    // Writes the palette that a skinned mesh is drawn with, one entry per slot of skin (a mesh of the
    // scene), at most count of them, into out: bind · its bone's combined matrix · unbind, the
    // identity for a slot whose bone has no frame (UpdateMeshPalette's entries for the same pose).
    // Answers the number written; 0 for a rigid mesh.
    size_t MeshPalette(const SkinSlots& skin, D3DXMATRIX* out, size_t count) const;
    // The bone lines as pairs of points (parent joint, joint), in scene space: one per joint whose
    // parent frame is a joint, both shown.
    void BoneLines(std::vector<D3DXVECTOR3>* points) const;

    float time = 0.0f;    // the clock, in scene frames
    bool ended = false;   // every key lay behind the clock at the latest evaluation
    bool steppedKeys = false;  // held keys of rotation and translation only (see CSceneLoader)

private:
    const Skeleton* scene_ = nullptr;
    // The combined matrix of an entry of the bone list; null when it has none.
    const D3DXMATRIX* BoneCombined(int bone) const;
    std::vector<D3DXMATRIX> local_, combined_;
    std::vector<D3DXVECTOR3> translation_, scale_;
    std::vector<std::uint8_t> visible_;
};
