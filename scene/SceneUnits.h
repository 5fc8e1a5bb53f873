// SceneUnits: the units a scene file states with currentUnit: its time unit, as the number of scene
// frames (key time units) in one second, and the linear and angular units in which it writes the
// values of distance and angle attributes.
#pragma once
#include <string_view>

struct SceneUnits {
    // Frames per second of the file's "currentUnit -t"; 0 when the file states no (known) time unit.
    double framesPerSecond = 0.0;
    // Centimetres in one linear unit of "currentUnit -l": the file writes distance attributes
    // (translations, pivots, translation keys, mesh points and point tweaks) in it, while matrices
    // are always centimetres. 1 when the file states none (Maya's default, centimetre).
    double centimetresPerUnit = 1.0;
    // Degrees in one angular unit of "currentUnit -a", in which the file writes angle attributes
    // (rotations, joint orients, rotation keys). 1 when the file states none (degree).
    double degreesPerUnit = 1.0;
};

// Frames per second of one of Maya's time unit names: film 24, ntsc 30, pal 25, game 15, show 48,
// palf 50, ntscf 60, hour, min, sec, millisec, and the "<rate>fps" / "<rate>df" forms (23.976fps,
// 29.97df, 120fps ...). 0 for any other text.
double TimeUnitFramesPerSecond(std::string_view unit);

// Centimetres in one of Maya's linear unit names, short or long: mm / millimeter, cm / centimeter,
// m / meter, km / kilometer, in / inch, ft / foot, yd / yard, mi / mile. 0 for any other text.
double LinearUnitCentimetres(std::string_view unit);

// Degrees in one of Maya's angular unit names: deg / degree 1, rad / radian 180 / pi. 0 otherwise.
double AngularUnitDegrees(std::string_view unit);
