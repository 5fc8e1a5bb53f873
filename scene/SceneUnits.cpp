// SceneUnits: Maya's time, linear and angular unit names and their sizes.
#include "scene/SceneUnits.h"

#include <cmath>

#include "scene/NumberText.h"

double TimeUnitFramesPerSecond(std::string_view unit) {
    struct Named {
        std::string_view name;
        double rate;
    };
    static constexpr Named kNamed[] = {
        {"film", 24.0},  {"ntsc", 30.0},         {"pal", 25.0},      {"game", 15.0},
        {"show", 48.0},  {"palf", 50.0},         {"ntscf", 60.0},    {"hour", 1.0 / 3600.0},
        {"min", 1.0 / 60.0}, {"sec", 1.0},       {"millisec", 1000.0},
    };
    for (const Named& named : kNamed) {
        if (unit == named.name) return named.rate;
    }
    std::string_view number;
    if (unit.ends_with("fps")) number = unit.substr(0, unit.size() - 3);
    else if (unit.ends_with("df")) number = unit.substr(0, unit.size() - 2);
    else return 0.0;
    if (number.empty() || number.size() > 16) return 0.0;
    for (char c : number) {
        if (!((c >= '0' && c <= '9') || c == '.')) return 0.0;
    }
    float rate = 0.0f;
    const NumberRead read = ParseFloat(number.data(), number.data() + number.size(), &rate);
    if (read.status != NumberStatus::kOk || read.end != number.data() + number.size() || !(rate > 0.0f)) return 0.0;
    return rate;
}

double LinearUnitCentimetres(std::string_view unit) {
    struct Named {
        std::string_view shortName, longName;
        double centimetres;
    };
    // Exact by definition: the inch is 2.54 cm, the foot 12 inches, the yard 3 feet, the mile 5280 feet.
    static constexpr Named kNamed[] = {
        {"mm", "millimeter", 0.1},  {"cm", "centimeter", 1.0},   {"m", "meter", 100.0},
        {"km", "kilometer", 1.0e5}, {"in", "inch", 2.54},        {"ft", "foot", 30.48},
        {"yd", "yard", 91.44},      {"mi", "mile", 160934.4},
    };
    for (const Named& named : kNamed) {
        if (unit == named.shortName || unit == named.longName) return named.centimetres;
    }
    return 0.0;
}

double AngularUnitDegrees(std::string_view unit) {
    if (unit == "deg" || unit == "degree") return 1.0;
    if (unit == "rad" || unit == "radian") return 180.0 / 3.14159265358979323846;
    return 0.0;
}
