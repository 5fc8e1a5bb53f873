// RecordingNode: a test node that logs every operation the reader calls on it, with its arguments,
// and RecordingFactory, which makes one for every node type the node type table builds.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "nodes/CNode.h"
#include "scene/NodeFactory.h"
#include "scene/NodeTypeTable.h"
#include "system/TextConversion.h"

class RecordingNode : public CNode {
public:
    RecordingNode(std::string type, std::vector<std::string>& log) : type_(std::move(type)), log_(log) {}

    // The node's name as bytes, or "<type>" for a node without one.
    std::string Label() const { return name ? *name : "<" + type_ + ">"; }
    // The same for any node the reader made (file texture nodes are not recording ones).
    static std::string LabelOf(CNode* node) {
        if (auto* r = dynamic_cast<RecordingNode*>(node)) return r->Label();
        return node->name ? *node->name : "<file>";
    }
    const std::string& Type() const { return type_; }

    void Connect(CNode* other, std::u16string_view attribute) override {
        Log("Connect(" + LabelOf(other) + ", " + WideToBytes(attribute) + ")");
    }
    void AddVertex(float x, float y, float z) override { Log("AddVertex" + Floats({x, y, z})); }
    void AddEdge(int a, int b, int f) override { Log("AddEdge" + Ints({a, b, f})); }
    void AddUV(float u, float v) override { Log("AddUV" + Floats({u, v})); }
    void AddFaceEdges(const GrowableArray<int>& e) override { Log("AddFaceEdges" + List(e)); }
    void AddFaceUVs(const GrowableArray<int>& uv) override { Log("AddFaceUVs" + List(uv)); }
    void AssignFaces(int first, int last, int group) override { Log("AssignFaces" + Ints({first, last, group})); }
    void EndFace() override { Log("EndFace"); }
    void PadFaceUVs() override { Log("PadFaceUVs"); }
    void AddWeight(int vertex, int influence, float w) override {
        Log("AddWeight(" + std::to_string(vertex) + ", " + std::to_string(influence) + ", " + Float(w) + ")");
    }
    void SetColor(float r, float g, float b) override { Log("SetColor" + Floats({r, g, b})); }
    void SetTextureFile(std::u16string_view file) override { Log("SetTextureFile(" + WideToBytes(file) + ")"); }
    void SetTranslate(float x, float y, float z) override { Log("SetTranslate" + Floats({x, y, z})); }
    void SetRotate(float x, float y, float z) override { Log("SetRotate" + Floats({x, y, z})); }
    void SetJointOrient(float x, float y, float z) override { Log("SetJointOrient" + Floats({x, y, z})); }
    void SetBindPose(const D3DXMATRIX& m) override {
        Log("SetBindPose" + Floats({m._11, m._12, m._13, m._14, m._21, m._22, m._23, m._24, m._31, m._32,
                                    m._33, m._34, m._41, m._42, m._43, m._44}));
    }
    void SetScale(float x, float y, float z) override { Log("SetScale" + Floats({x, y, z})); }
    void SetRotateOrder(int order) override { Log("SetRotateOrder(" + std::to_string(order) + ")"); }
    void SetTweak(int index, float x, float y, float z) override {
        Log("SetTweak(" + std::to_string(index) + ", " + Float(x) + ", " + Float(y) + ", " + Float(z) + ")");
    }
    void AddKey(std::uint32_t time, float value) override {
        Log("AddKey(" + std::to_string(time) + ", " + Float(value) + ")");
    }

private:
    void Log(const std::string& op) { log_.push_back(Label() + "." + op); }
    static std::string Float(float f) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
        return buf;
    }
    static std::string Floats(std::initializer_list<float> fs) {
        std::string s = "(";
        for (float f : fs) s += (s.size() > 1 ? ", " : "") + Float(f);
        return s + ")";
    }
    static std::string Ints(std::initializer_list<int> is) {
        std::string s = "(";
        for (int i : is) s += (s.size() > 1 ? ", " : "") + std::to_string(i);
        return s + ")";
    }
    static std::string List(const GrowableArray<int>& a) {
        std::string s = "[";
        for (int i : a) s += (s.size() > 1 ? " " : "") + std::to_string(i);
        return s + "]";
    }

    std::string type_;
    std::vector<std::string>& log_;
};

// Classifies type tokens with the node type table (so "file" and unknown types behave as in a
// load) and makes a RecordingNode wherever the table builds a node.
class RecordingFactory : public NodeFactory {
public:
    explicit RecordingFactory(std::vector<std::string>& log) : log_(log) {}
    Outcome Create(std::string_view type, CNode** node) override {
        CNode* real = nullptr;
        Outcome outcome = table_.Create(type, &real);
        if (outcome == Outcome::kNode) {
            delete real;
            *node = new RecordingNode(std::string(type), log_);
        }
        return outcome;
    }

private:
    NodeTypeTable table_;
    std::vector<std::string>& log_;
};
