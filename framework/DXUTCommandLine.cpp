// The framework's command-line switches: parsing of "-name[:value]" and "/name[:value]" arguments.
// Unknown "/..." arguments stay plain arguments so that absolute paths of scene files work.
#include "framework/DXUTCommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Whole-text decimal integer within int's range.
std::optional<long> ParseInteger(std::string_view text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::string s(text);
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size() || v < -2147483647L || v > 2147483647L) return std::nullopt;
    return v;
}

std::optional<double> ParseSeconds(std::string_view text) {
    if (text.empty() || text.size() > 40) return std::nullopt;
    std::string s(text);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v) || v < 0.0) return std::nullopt;
    return v;
}

enum class Switch { None, Windowed, Fullscreen, Width, Height, StartX, StartY, Adapter, ForceHAL, ForceREF,
                    NoErrorMsgBoxes, QuitAfterFrame, ConstantFrameTime, Screenshot };

Switch SwitchNamed(std::string_view name) {
    static constexpr struct { const char* name; Switch which; } table[] = {
        {"windowed", Switch::Windowed},       {"fullscreen", Switch::Fullscreen},
        {"width", Switch::Width},             {"height", Switch::Height},
        {"startx", Switch::StartX},           {"starty", Switch::StartY},
        {"adapter", Switch::Adapter},         {"forcehal", Switch::ForceHAL},
        {"forceref", Switch::ForceREF},       {"noerrormsgboxes", Switch::NoErrorMsgBoxes},
        {"quitafterframe", Switch::QuitAfterFrame}, {"constantframetime", Switch::ConstantFrameTime},
        {"screenshot", Switch::Screenshot},
    };
    for (const auto& entry : table)
        if (EqualsNoCase(name, entry.name)) return entry.which;
    return Switch::None;
}

void Apply(DXUTCommandLine& c, Switch which, std::optional<std::string_view> value) {
    auto integer = [&]() { return value ? ParseInteger(*value) : std::nullopt; };
    switch (which) {
        case Switch::None: break;
        case Switch::Windowed: c.windowed = true; break;
        case Switch::Fullscreen: c.windowed = false; break;
        case Switch::Width:
            if (auto v = integer(); v && *v > 0) c.width = static_cast<int>(*v);
            break;
        case Switch::Height:
            if (auto v = integer(); v && *v > 0) c.height = static_cast<int>(*v);
            break;
        case Switch::StartX:
            if (auto v = integer()) c.startX = static_cast<int>(*v);
            break;
        case Switch::StartY:
            if (auto v = integer()) c.startY = static_cast<int>(*v);
            break;
        case Switch::Adapter:
            if (auto v = integer(); v && *v >= 0) c.adapter = static_cast<unsigned>(*v);
            break;
        case Switch::ForceHAL: c.forceHAL = true; c.forceREF = false; break;
        case Switch::ForceREF: c.forceREF = true; c.forceHAL = false; break;
        case Switch::NoErrorMsgBoxes: c.noErrorMsgBoxes = true; break;
        case Switch::QuitAfterFrame:
            if (auto v = integer(); v && *v >= 0) c.quitAfterFrame = static_cast<unsigned>(*v);
            break;
        case Switch::ConstantFrameTime:
            if (!value) c.constantFrameTime = 1.0 / 30.0;
            else if (auto v = ParseSeconds(*value)) c.constantFrameTime = *v;
            break;
        case Switch::Screenshot:
            if (value && !value->empty()) c.screenshot = std::string(*value);
            break;
    }
}

}  // namespace

DXUTCommandLine DXUTParseCommandLine(int argc, const char* const* argv) {
    DXUTCommandLine c;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        std::string_view arg(argv[i]);
        if (arg.size() >= 2 && (arg[0] == '-' || arg[0] == '/')) {
            std::string_view body = arg.substr(1);
            size_t colon = body.find(':');
            std::string_view name = body.substr(0, colon);
            std::optional<std::string_view> value;
            if (colon != std::string_view::npos) value = body.substr(colon + 1);
            Switch which = SwitchNamed(name);
            if (which != Switch::None) {
                Apply(c, which, value);
                continue;
            }
            if (arg[0] == '-') continue;  // an unknown switch
        }
        if (!arg.empty()) c.files.emplace_back(arg);
    }
    return c;
}
