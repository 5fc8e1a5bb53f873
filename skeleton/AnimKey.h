// One animation key: a time in scene frames and the channel's value at that time, with the shape of
// the curve on either side of it.
#pragma once
#include <cstdint>

// How a curve leaves a key towards the next one.
enum AnimKeyHold : std::uint8_t {
    kKeyCurve = 0,     // along the tangents to the next key
    kKeyStep = 1,      // holds this key's value until the next key's time
    kKeyStepNext = 2,  // takes the next key's value right after this key
};

struct AnimKey {
    // The written time rounded to whole frames (halves upward): held playback uses it alone.
    std::uint32_t time;
    float value;
    // The written time minus the rounded one (a key written at 9.6 has time 10 and offset -0.4).
    float frameOffset = 0.0f;
    // Slopes of the curve arriving at and leaving the key, in value per frame.
    float inSlope = 0.0f;
    float outSlope = 0.0f;
    // Weighted tangents: the length along time (frames) of the handle before and after the key;
    // 0 puts the handle a third of the way to the neighbouring key, as unweighted curves do.
    float inHandle = 0.0f;
    float outHandle = 0.0f;
    AnimKeyHold hold = kKeyCurve;

    // The key's time as written, in frames.
    double Frame() const { return static_cast<double>(static_cast<std::int32_t>(time)) + frameOffset; }
};

// A written key time in whole frames: t + 0.5 truncated toward zero, held to the 32-bit range.
inline std::int32_t RoundKeyTime(float t) {
    const double k = static_cast<double>(t) + 0.5;
    if (k >= 2147483648.0) return INT32_MAX;
    if (k <= -2147483649.0) return INT32_MIN;
    return static_cast<std::int32_t>(k);
}

// How a curve goes on before its first key and after its last (".pre", ".pst"), as Maya numbers it.
enum CurveInfinityType : std::uint8_t {
    kInfinityConstant = 0,     // the end key's value holds
    kInfinityLinear = 1,       // the curve goes on along the end key's tangent
    kInfinityCycle = 3,        // the keyed range repeats
    kInfinityCycleOffset = 4,  // repeats, each repeat moved by the range's change of value
    kInfinityOscillate = 5,    // repeats forwards and backwards in turn
};

struct CurveInfinity {
    CurveInfinityType pre = kInfinityConstant;
    CurveInfinityType post = kInfinityConstant;
};
