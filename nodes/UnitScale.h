// UnitScale: a value written in one of the file's units, in the unit the viewer keeps.
#pragma once
#include <algorithm>
#include <limits>

// value times perUnit (the size of the file's unit in the kept one), held within the float range;
// exactly value when the file writes the kept unit.
inline float InUnit(float value, double perUnit) {
    if (perUnit == 1.0) return value;
    const double limit = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(static_cast<double>(value) * perUnit, -limit, limit));
}
