// CNodeAnimCurve: the key list of one animation curve, which the joints connected to it take, and
// the slopes of its tangents by Maya's tangent types.
#include "nodes/CNodeAnimCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// Key indices beyond this are not believed: a damaged index must not grow the tangent table.
constexpr int kMaxTangentIndex = 1 << 22;

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// The slope between two keys, 0 when they share a time.
double SlopeBetween(const AnimKey& a, const AnimKey& b) {
    const double dx = b.Frame() - a.Frame();
    return dx > 1e-9 ? (static_cast<double>(b.value) - a.value) / dx : 0.0;
}

bool NearlyEqual(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

}  // namespace

CNodeAnimCurve::CNodeAnimCurve(Output output) : output_(output) {}

CNodeAnimCurve::~CNodeAnimCurve() { keys.RemoveAll(); }

void CNodeAnimCurve::SetValueUnits(double centimetresPerUnit, double degreesPerUnit) {
    valuePerUnit_ = output_ == Output::kDistance ? centimetresPerUnit : output_ == Output::kAngle ? degreesPerUnit : 1.0;
}

float CNodeAnimCurve::KeptValue(float value) const {
    // A file in Maya's default units keeps its numbers exactly.
    if (valuePerUnit_ == 1.0) return value;
    const double limit = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(static_cast<double>(value) * valuePerUnit_, -limit, limit));
}

void CNodeAnimCurve::AddKey(std::uint32_t time, float value) {
    if (FAILED(keys.Add(AnimKey{time, KeptValue(value)}))) throw std::bad_alloc();
    resolved_ = false;
}

void CNodeAnimCurve::AddKeyAt(float time, float value) {
    const std::int32_t whole = RoundKeyTime(time);
    AnimKey key{static_cast<std::uint32_t>(whole), KeptValue(value)};
    const double offset = static_cast<double>(time) - whole;
    key.frameOffset = std::isfinite(offset) && std::fabs(offset) <= 0.5 ? static_cast<float>(offset) : 0.0f;
    if (FAILED(keys.Add(key))) throw std::bad_alloc();
    resolved_ = false;
}

void CNodeAnimCurve::SetKeyTangent(KeyTangent part, int index, float value) {
    if (index < 0 || index > kMaxTangentIndex || !std::isfinite(value)) return;
    if (static_cast<size_t>(index) >= tangents_.size()) tangents_.resize(static_cast<size_t>(index) + 1);
    Tangents& t = tangents_[static_cast<size_t>(index)];
    switch (part) {
        case KeyTangent::kInType: t.inType = static_cast<int>(value); break;
        case KeyTangent::kOutType: t.outType = static_cast<int>(value); break;
        case KeyTangent::kInX: t.inX = value; t.inXWritten = true; break;
        case KeyTangent::kInY: t.inY = value; t.inYWritten = true; break;
        case KeyTangent::kOutX: t.outX = value; t.outXWritten = true; break;
        case KeyTangent::kOutY: t.outY = value; t.outYWritten = true; break;
    }
    resolved_ = false;
}

void CNodeAnimCurve::SetTangentType(int type) {
    if (type > 0) tangentType_ = type;
    resolved_ = false;
}

void CNodeAnimCurve::SetInfinity(bool post, int type) {
    if (type != kInfinityConstant && type != kInfinityLinear && type != kInfinityCycle &&
        type != kInfinityCycleOffset && type != kInfinityOscillate) {
        return;
    }
    (post ? infinity_.post : infinity_.pre) = static_cast<CurveInfinityType>(type);
}

void CNodeAnimCurve::SetWeightedTangents(bool weighted) {
    weighted_ = weighted;
    resolved_ = false;
}

const GrowableArray<AnimKey>* CNodeAnimCurve::GetKeys() {
    if (!resolved_) ResolveTangents();
    return &keys;
}

void CNodeAnimCurve::ResolveTangents() {
    resolved_ = true;
    const int count = keys.GetSize();
    static const Tangents kUnwritten;
    for (int i = 0; i < count; ++i) {
        AnimKey& key = keys[i];
        const Tangents& t = static_cast<size_t>(i) < tangents_.size() ? tangents_[static_cast<size_t>(i)] : kUnwritten;
        const AnimKey* previous = i > 0 ? &keys[i - 1] : nullptr;
        const AnimKey* next = i + 1 < count ? &keys[i + 1] : nullptr;
        const double slopeBefore = previous != nullptr ? SlopeBetween(*previous, key) : 0.0;
        const double slopeAfter = next != nullptr ? SlopeBetween(key, *next) : 0.0;
        // The smooth slope through the neighbours; at an end key, the slope of its one segment.
        double smooth = 0.0;
        if (previous != nullptr && next != nullptr) smooth = SlopeBetween(*previous, *next);
        else if (previous != nullptr) smooth = slopeBefore;
        else if (next != nullptr) smooth = slopeAfter;
        // Auto and plateau: flat at the ends and where the key is a peak or a valley; elsewhere
        // the smooth slope, limited so that the curve does not pass its neighbours' values.
        auto flattened = [&]() -> double {
            if (previous == nullptr || next == nullptr) return 0.0;
            const double v = key.value, a = previous->value, b = next->value;
            if ((v >= a && v >= b) || (v <= a && v <= b)) return 0.0;
            double s = smooth;
            const double limitBefore = 3.0 * std::fabs(slopeBefore), limitAfter = 3.0 * std::fabs(slopeAfter);
            const double limit = std::min(limitBefore, limitAfter);
            if (std::fabs(s) > limit) s = std::copysign(limit, s);
            return s;
        };

        // One side's slope for a tangent type; side 0 arrives, side 1 leaves. Fixed tangents come
        // from the file as (x frames, y value) vectors.
        auto slopeFor = [&](int type, int side, float* handle) -> double {
            *handle = 0.0f;
            switch (type) {
                case kTangentFixed: {
                    const bool written = side == 0 ? t.inXWritten && t.inYWritten : t.outXWritten && t.outYWritten;
                    if (!written) return smooth;
                    // y is in Maya's internal unit of the curve's values: centimetres (what a
                    // distance curve keeps) or, for an angle curve, radians, whatever unit the file
                    // writes its keys in.
                    const double x = side == 0 ? t.inX : t.outX;
                    const double y = (side == 0 ? t.inY : t.outY) * (output_ == Output::kAngle ? kDegreesPerRadian : 1.0);
                    if (!(x > 1e-9)) return 0.0;  // a vertical or backward tangent: held flat
                    // A weighted tangent's length sets its handle: a third of the tangent vector.
                    if (weighted_) *handle = static_cast<float>(x / 3.0);
                    return y / x;
                }
                case kTangentLinear:
                    if (side == 0) return previous != nullptr ? slopeBefore : slopeAfter;
                    return next != nullptr ? slopeAfter : slopeBefore;
                case kTangentFlat:
                case kTangentStep:
                case kTangentStepNext:
                    return 0.0;
                case kTangentClamped: {
                    const bool sameAsNeighbour = (previous != nullptr && NearlyEqual(previous->value, key.value)) ||
                                                 (next != nullptr && NearlyEqual(next->value, key.value));
                    return sameAsNeighbour ? 0.0 : smooth;
                }
                case kTangentPlateau:
                case kTangentAuto:
                    return flattened();
                case kTangentSmooth:
                case kTangentSpline:
                case kTangentSlow:
                case kTangentFast:
                    return smooth;
                default:
                    // Types of later Maya versions (auto variants) are taken as auto.
                    return flattened();
            }
        };

        const int inType = t.inType != 0 ? t.inType : tangentType_;
        const int outType = t.outType != 0 ? t.outType : tangentType_;
        key.inSlope = static_cast<float>(slopeFor(inType, 0, &key.inHandle));
        key.outSlope = static_cast<float>(slopeFor(outType, 1, &key.outHandle));
        key.hold = outType == kTangentStep ? kKeyStep : outType == kTangentStepNext ? kKeyStepNext : kKeyCurve;
    }
}
