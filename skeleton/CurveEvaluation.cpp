// Curve evaluation: segment search, held and stepped segments, Hermite and weighted Bezier segments,
// and the curve beyond its keys by its infinity types.
#include "skeleton/CurveEvaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// One segment from key a to key b at t frames after a (0 <= t < dx).
double EvaluateSegment(const AnimKey& a, const AnimKey& b, double t, double dx) {
    if (a.hold == kKeyStep) return a.value;
    if (a.hold == kKeyStepNext) return t > 0.0 ? b.value : a.value;
    const double ya = a.value, yb = b.value;
    if (a.outHandle <= 0.0f && b.inHandle <= 0.0f) {
        const double s = t / dx, s2 = s * s, s3 = s2 * s;
        return (2 * s3 - 3 * s2 + 1) * ya + (s3 - 2 * s2 + s) * dx * a.outSlope + (-2 * s3 + 3 * s2) * yb +
               (s3 - s2) * dx * b.inSlope;
    }
    // Weighted: the four Bezier points in (frames after a, value); handles kept within the segment.
    const double ha = a.outHandle > 0.0f ? std::min<double>(a.outHandle, dx) : dx / 3.0;
    const double hb = b.inHandle > 0.0f ? std::min<double>(b.inHandle, dx) : dx / 3.0;
    const double x1 = ha, y1 = ya + ha * a.outSlope;
    const double x2 = dx - hb, y2 = yb - hb * b.inSlope;
    auto bezier = [](double p0, double p1, double p2, double p3, double u) {
        const double v = 1.0 - u;
        return v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
    };
    // x(u) rises from 0 to dx; bisection finds the u whose x is t.
    double lo = 0.0, hi = 1.0;
    for (int k = 0; k < 48; ++k) {
        const double mid = 0.5 * (lo + hi);
        if (bezier(0.0, x1, x2, dx, mid) < t) lo = mid;
        else hi = mid;
    }
    return bezier(ya, y1, y2, yb, 0.5 * (lo + hi));
}

}  // namespace

float EvaluateCurve(const AnimKey* keys, int count, double frame, CurveInfinity infinity) {
    if (keys == nullptr || count <= 0) return 0.0f;
    const AnimKey& first = keys[0];
    const AnimKey& last = keys[count - 1];
    const bool before = frame < first.Frame(), after = frame > last.Frame();
    const CurveInfinityType type = before ? infinity.pre : after ? infinity.post : kInfinityConstant;
    const double t0 = first.Frame(), t1 = last.Frame(), span = t1 - t0;
    // Inside the keys, with a constant end, or with keys that span no time: the curve itself.
    if (type == kInfinityConstant || !(span > 1e-9) || !std::isfinite(frame)) return EvaluateCurve(keys, count, frame);
    double value;
    if (type == kInfinityLinear) {
        // Along the end key's tangent: the first key's arriving slope, the last key's leaving one.
        value = before ? first.value + (frame - t0) * first.inSlope : last.value + (frame - t1) * last.outSlope;
    } else {
        // The keyed range again: n whole ranges from the first key (negative before it), r frames into the next.
        const double n = std::floor((frame - t0) / span);
        double r = (frame - t0) - n * span;
        if (!(r >= 0.0)) r = 0.0;
        if (r > span) r = span;
        const bool backwards = type == kInfinityOscillate && std::fmod(std::fabs(n), 2.0) == 1.0;
        value = EvaluateCurve(keys, count, backwards ? t1 - r : t0 + r);
        if (type == kInfinityCycleOffset) value += n * (static_cast<double>(last.value) - first.value);
    }
    // Far enough out a curve that keeps rising leaves the float range: it holds its end key there.
    if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return before ? first.value : last.value;
    return static_cast<float>(value);
}

float EvaluateCurve(const AnimKey* keys, int count, double frame) {
    if (keys == nullptr || count <= 0) return 0.0f;
    if (!(frame > keys[0].Frame())) return keys[0].value;  // a NaN clock holds the first key too
    if (frame >= keys[count - 1].Frame()) return keys[count - 1].value;
    // The last key at or before frame: keys[lo] <= frame < keys[hi].
    int lo = 0, hi = count - 1;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (keys[mid].Frame() <= frame) lo = mid;
        else hi = mid;
    }
    const AnimKey& a = keys[lo];
    const AnimKey& b = keys[hi];
    const double dx = b.Frame() - a.Frame();
    if (!(dx > 1e-9)) return b.value;
    const double value = EvaluateSegment(a, b, frame - a.Frame(), dx);
    return std::isfinite(value) ? static_cast<float>(value) : a.value;
}

bool LastKeyFrame(const AnimKey* keys, int count, double* frame) {
    if (keys == nullptr || count <= 0) return false;
    double last = keys[0].Frame();
    for (int k = 1; k < count; ++k) last = std::max(last, keys[k].Frame());
    *frame = last;
    return true;
}
