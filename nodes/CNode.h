// CNode: base of the scene nodes and the fixed set of operations through which the reader feeds
// them and collects their results. Every operation does nothing (or answers zero / null) unless a
// node class gives it behaviour, so the reader never asks a node's type. An operation that receives
// the file's values keeps every one of them or throws std::bad_alloc when memory runs out (the load
// then answers E_OUTOFMEMORY): a node short of a value the file gave would be another scene.
#pragma once
#include <bit>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "gfx/D3DTypes.h"
#include "gfx/D3DXMath.h"
#include "gfx/GrowableArray.h"
#include "skeleton/AnimKey.h"

class IDirect3DDevice9;
class ID3DXMesh;
class CNodeSkinCluster;
class FrameNameIndex;
struct Material;
struct SceneFrame;

// GetMaterialIndex's answer for a shading group that no material node feeds: its faces draw with
// the scene's default material.
constexpr int kNoMaterialIndex = -1;

// The per-key tangent attributes of an animation curve: ".kit", ".kot" (tangent types) and
// ".kix", ".kiy", ".kox", ".koy" (fixed tangents, x in frames, y in the curve's value unit).
enum class KeyTangent { kInType, kOutType, kInX, kInY, kOutX, kOutY };

class CNode {
public:
    CNode() = default;
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;
    virtual ~CNode() = default;

    // attribute: this node's own side of the connection, valid only during the call.
    virtual void Connect(CNode* other, std::u16string_view attribute) { (void)other; (void)attribute; }
    // The destination's side of a connection, told before both Connect calls: source's plug
    // sourceAttribute drives this node's attribute. Both texts are valid only during the call.
    virtual void ConnectInput(CNode* source, std::u16string_view attribute, std::u16string_view sourceAttribute) {
        (void)source; (void)attribute; (void)sourceAttribute;
    }
    // The file's linear and angular units where the node is declared, before any value reaches it:
    // centimetres in one linear unit and degrees in one angular unit. A node that takes distances
    // (translations, pivots, translation keys, mesh points and point tweaks) or angles (rotations,
    // rotation keys) converts them to centimetres and degrees as they arrive; matrices are
    // centimetres already.
    virtual void SetValueUnits(double centimetresPerUnit, double degreesPerUnit) {
        (void)centimetresPerUnit; (void)degreesPerUnit;
    }
    virtual void AddVertex(float x, float y, float z) { (void)x; (void)y; (void)z; }
    virtual void AddEdge(int first, int second, int flag) { (void)first; (void)second; (void)flag; }
    virtual void AddUV(float u, float v) { (void)u; (void)v; }
    virtual void AddFaceEdges(const GrowableArray<int>& edges) { (void)edges; }
    virtual void AddFaceUVs(const GrowableArray<int>& uvs) { (void)uvs; }
    virtual void AssignFaces(int first, int last, int group) { (void)first; (void)last; (void)group; }
    virtual void EndFace() {}
    virtual void PadFaceUVs() {}
    // Runs of the calls above as the reader plays values read ahead: count calls whose operands
    // lie back to back in words, ints as they are and floats as their bits (a face list: count
    // entries). Each does exactly what the single calls in that order do; a node that keeps such
    // values overrides them to take a run at once.
    virtual void AddVertexRun(const std::uint32_t* words, int count) {
        for (int k = 0; k < count; ++k, words += 3) AddVertex(Float(words[0]), Float(words[1]), Float(words[2]));
    }
    virtual void AddEdgeRun(const std::uint32_t* words, int count) {
        for (int k = 0; k < count; ++k, words += 3) AddEdge(Int(words[0]), Int(words[1]), Int(words[2]));
    }
    virtual void AddUVRun(const std::uint32_t* words, int count) {
        for (int k = 0; k < count; ++k, words += 2) AddUV(Float(words[0]), Float(words[1]));
    }
    virtual void AddWeightRun(const std::uint32_t* words, int count) {
        for (int k = 0; k < count; ++k, words += 3) AddWeight(Int(words[0]), Int(words[1]), Float(words[2]));
    }
    virtual void AddFaceEdgeList(const std::uint32_t* words, int count) { AddFaceEdges(ListOf(words, count)); }
    virtual void AddFaceUVList(const std::uint32_t* words, int count) { AddFaceUVs(ListOf(words, count)); }
    // Leaves *mesh untouched unless it makes one; negative on failure.
    virtual HRESULT CreateMesh(IDirect3DDevice9* device, ID3DXMesh** mesh, CNodeSkinCluster* skin) {
        (void)device; (void)mesh; (void)skin;
        return S_OK;
    }
    virtual void AddWeight(int vertex, int influence, float weight) { (void)vertex; (void)influence; (void)weight; }
    virtual int GetInfluenceCount() { return 0; }
    // The influence node's name (owned by it), or null.
    virtual const std::string* GetInfluenceName(int influence) { (void)influence; return nullptr; }
    // The frame that the influence node itself became (owned by the frame tree), or null.
    virtual SceneFrame* GetInfluenceFrame(int influence) { (void)influence; return nullptr; }
    virtual void SetColor(float r, float g, float b) { (void)r; (void)g; (void)b; }
    virtual void SetTextureFile(std::u16string_view file) { (void)file; }
    // The texture file name a file texture node holds; empty on every other node.
    virtual std::u16string_view GetTextureFile() { return {}; }
    virtual int GetMaterialIndex() { return 0; }
    // A new Material owned by the caller, or null.
    virtual Material* CreateMaterial() { return nullptr; }
    virtual void SetTranslate(float x, float y, float z) { (void)x; (void)y; (void)z; }
    virtual void SetRotate(float x, float y, float z) { (void)x; (void)y; (void)z; }
    virtual void SetJointOrient(float x, float y, float z) { (void)x; (void)y; (void)z; }
    virtual void SetBindPose(const D3DXMATRIX& m) { (void)m; }
    virtual void SetScale(float x, float y, float z) { (void)x; (void)y; (void)z; }
    // The pivots, shear and rotate axis of a transform's matrix (".rp", ".sp", ".rpt", ".spt", ".sh",
    // ".ra"; the rotate axis in degrees).
    virtual void SetRotatePivot(float x, float y, float z) { (void)x; (void)y; (void)z; }
    virtual void SetScalePivot(float x, float y, float z) { (void)x; (void)y; (void)z; }
    virtual void SetRotatePivotTranslate(float x, float y, float z) { (void)x; (void)y; (void)z; }
    virtual void SetScalePivotTranslate(float x, float y, float z) { (void)x; (void)y; (void)z; }
    virtual void SetShear(float xy, float xz, float yz) { (void)xy; (void)xz; (void)yz; }
    virtual void SetRotateAxis(float x, float y, float z) { (void)x; (void)y; (void)z; }
    // ".v": whether the node is shown.
    virtual void SetVisibility(bool visible) { (void)visible; }
    // ".ssc": whether a joint undoes its parent joint's scale.
    virtual void SetSegmentScaleCompensate(bool on) { (void)on; }
    // The order in which the three rotations apply, 0 to 5: xyz, yzx, zxy, xzy, yxz, zyx.
    virtual void SetRotateOrder(int order) { (void)order; }
    // An offset added to scene vertex index's position when the mesh is built; a later one replaces it.
    virtual void SetTweak(int index, float x, float y, float z) { (void)index; (void)x; (void)y; (void)z; }
    // Hangs the node's frame into the tree under root; index, when given, is the index that built
    // that tree and finds the parent frame in place of a walk.
    virtual void CreateFrame(SceneFrame* root, FrameNameIndex* index = nullptr) { (void)root; (void)index; }
    // The frame that CreateFrame made of this node and hung into the tree (owned by it), or null.
    virtual SceneFrame* GetFrame() { return nullptr; }
    virtual void AddKey(std::uint32_t time, float value) { (void)time; (void)value; }
    // One key at its time as written, in frames; by default the key at its rounded time.
    virtual void AddKeyAt(float time, float value) { AddKey(static_cast<std::uint32_t>(RoundKeyTime(time)), value); }
    // One tangent attribute of key index of a curve (x values already in frames).
    virtual void SetKeyTangent(KeyTangent part, int index, float value) { (void)part; (void)index; (void)value; }
    // ".tan": the tangent type of the keys that give none of their own.
    virtual void SetTangentType(int type) { (void)type; }
    // ".wgt": whether the curve's fixed tangents are weighted (their length shapes the curve).
    virtual void SetWeightedTangents(bool weighted) { (void)weighted; }
    // ".pre" (post false) or ".pst" (post true): how a curve goes on beyond its keys, by Maya's number.
    virtual void SetInfinity(bool post, int type) { (void)post; (void)type; }
    // The node's key list (owned by it), or null.
    virtual const GrowableArray<AnimKey>* GetKeys() { return nullptr; }
    // How the curve whose keys GetKeys answers goes on beyond them; constant on both sides by default.
    virtual CurveInfinity GetInfinity() { return {}; }

    // The file's bytes between the flag's quotes. Both stay empty (not merely "") when the
    // createNode statement did not give them.
    std::optional<std::string> name;
    std::optional<std::string> parentName;

protected:
    static float Float(std::uint32_t word) { return std::bit_cast<float>(word); }
    static int Int(std::uint32_t word) { return static_cast<int>(word); }
    static GrowableArray<int> ListOf(const std::uint32_t* words, int count) {
        GrowableArray<int> list;
        if (FAILED(list.Reserve(count))) throw std::bad_alloc();
        for (int k = 0; k < count; ++k) list.Add(Int(words[k]));
        return list;
    }
};
