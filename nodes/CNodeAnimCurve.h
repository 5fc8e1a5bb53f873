// CNodeAnimCurve: animation curves: the keys of one curve, in file order, with their tangents.
#pragma once
#include <vector>

#include "nodes/CNode.h"

// Maya's tangent types as its files number them (".kit", ".kot", ".tan").
enum MayaTangentType {
    kTangentFixed = 1,
    kTangentLinear = 2,
    kTangentFlat = 3,
    kTangentSmooth = 4,
    kTangentStep = 5,
    kTangentSlow = 6,
    kTangentFast = 7,
    kTangentSpline = 9,
    kTangentClamped = 10,
    kTangentPlateau = 16,
    kTangentStepNext = 17,
    kTangentAuto = 18,
};

class CNodeAnimCurve : public CNode {
public:
    // What the curve's values are: its node type's output (animCurveTL distance, animCurveTA angle,
    // animCurveTU a plain number).
    enum class Output { kPlain, kDistance, kAngle };

    explicit CNodeAnimCurve(Output output = Output::kPlain);
    ~CNodeAnimCurve() override;

    // Key values of a distance curve arrive in the file's linear unit and are kept in centimetres;
    // those of an angle curve arrive in its angular unit and are kept in degrees.
    void SetValueUnits(double centimetresPerUnit, double degreesPerUnit) override;

    // Appends one key; out of memory throws std::bad_alloc.
    void AddKey(std::uint32_t time, float value) override;
    void AddKeyAt(float time, float value) override;
    void SetKeyTangent(KeyTangent part, int index, float value) override;
    void SetTangentType(int type) override;
    void SetWeightedTangents(bool weighted) override;
    // Maya's numbers 0 (constant), 1 (linear), 3 (cycle), 4 (cycle with offset), 5 (oscillate);
    // any other number changes nothing.
    void SetInfinity(bool post, int type) override;
    // The keys with the slopes and holds of their tangents worked out from everything read so far.
    const GrowableArray<AnimKey>* GetKeys() override;
    CurveInfinity GetInfinity() override { return infinity_; }

    // In file order: nothing sorts them or removes duplicates.
    GrowableArray<AnimKey> keys;

private:
    // What the file says of one key's tangents; a type of 0 was not written.
    struct Tangents {
        int inType = 0, outType = 0;
        float inX = 0.0f, inY = 0.0f, outX = 0.0f, outY = 0.0f;
        bool inXWritten = false, inYWritten = false, outXWritten = false, outYWritten = false;
    };
    void ResolveTangents();
    float KeptValue(float value) const;

    std::vector<Tangents> tangents_;  // by key index, as long as the highest index written
    // Maya's default tangent type for keys that name none: clamped.
    int tangentType_ = kTangentClamped;
    Output output_;
    // The size of the file's unit of this curve's values in the kept unit (centimetres, degrees).
    double valuePerUnit_ = 1.0;
    CurveInfinity infinity_;
    bool weighted_ = false;
    bool resolved_ = false;
};
