// Curve evaluation: the value of an animation curve between and beyond its keys, as Maya evaluates
// it from the slopes and handles that each key's tangents give.
#pragma once
#include "gfx/GrowableArray.h"
#include "skeleton/AnimKey.h"

// The curve's value at frame (written times, in frames). Before the first key the first key's value
// and after the last key the last key's value hold. Between two keys: the earlier key's value when
// it steps, the later one's right after it when it steps to the next; otherwise the cubic segment
// that leaves the earlier key along its out slope and reaches the later key along its in slope:
// a Hermite segment (handles a third of the way), or, when either key gives a weighted handle
// length, the Bezier segment with those handles, solved for the time. Keys are taken to be in time
// order; keys out of order give some value of the curve, never a fault. An empty list gives 0.
float EvaluateCurve(const AnimKey* keys, int count, double frame);
inline float EvaluateCurve(const GrowableArray<AnimKey>& keys, double frame) {
    return EvaluateCurve(keys.GetData(), keys.GetSize(), frame);
}

// The same, beyond the keys by the curve's infinity types (Maya's pre and post infinity): constant
// holds the end key's value; linear goes on along the end key's tangent (the first key's arriving
// slope before the keys, the last key's leaving slope after them); cycle repeats the keyed range;
// cycle with offset repeats it moved each time by the last key's value minus the first key's;
// oscillate repeats it forwards and backwards in turn. At the end keys' own times and between the
// keys it is the curve above. Keys that span no time hold as constant.
float EvaluateCurve(const AnimKey* keys, int count, double frame, CurveInfinity infinity);
inline float EvaluateCurve(const GrowableArray<AnimKey>& keys, double frame, CurveInfinity infinity) {
    return EvaluateCurve(keys.GetData(), keys.GetSize(), frame, infinity);
}

// The latest written time among the keys (frames); false for an empty list.
bool LastKeyFrame(const AnimKey* keys, int count, double* frame);
inline bool LastKeyFrame(const GrowableArray<AnimKey>& keys, double* frame) {
    return LastKeyFrame(keys.GetData(), keys.GetSize(), frame);
}
