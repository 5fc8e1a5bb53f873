// The program's icon: drawn with 4 x 4 supersampling from a few shapes, so every size is crisp.
#include "framework/DXUTIcon.h"

#include <algorithm>
#include <cmath>

namespace {

struct Rgba {
    float r, g, b, a;
};

// Distance from p to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    float qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

// Signed distance to a rounded square covering [m, 1-m] with corner radius r.
float RoundedSquare(float x, float y, float m, float r) {
    float hx = std::fabs(x - 0.5f) - (0.5f - m - r), hy = std::fabs(y - 0.5f) - (0.5f - m - r);
    float ox = std::max(hx, 0.0f), oy = std::max(hy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(hx, hy), 0.0f) - r;
}

Rgba Over(Rgba top, Rgba under) {
    float a = top.a + under.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

// The icon's colour at a point of the unit square (y down).
Rgba Sample(float x, float y) {
    static constexpr float joints[3][2] = {{0.24f, 0.74f}, {0.47f, 0.33f}, {0.78f, 0.58f}};
    Rgba c{0, 0, 0, 0};
    if (RoundedSquare(x, y, 0.03f, 0.16f) <= 0) {
        float t = y;  // light at the top, deeper blue at the bottom
        c = {(141 - 70 * t) / 255.0f, (153 - 60 * t) / 255.0f, (191 - 30 * t) / 255.0f, 1};
    }
    float bone = std::min(SegmentDistance(x, y, joints[0][0], joints[0][1], joints[1][0], joints[1][1]),
                          SegmentDistance(x, y, joints[1][0], joints[1][1], joints[2][0], joints[2][1]));
    if (bone <= 0.075f) c = Over({0.08f, 0.08f, 0.1f, 1}, c);
    if (bone <= 0.045f) c = Over({0.96f, 0.96f, 0.94f, 1}, c);
    for (const auto& j : joints) {
        float d = std::hypot(x - j[0], y - j[1]);
        if (d <= 0.125f) c = Over({0.08f, 0.08f, 0.1f, 1}, c);
        if (d <= 0.09f) c = Over({0.97f, 0.62f, 0.2f, 1}, c);
    }
    return c;
}

}  // namespace

std::vector<std::uint32_t> DXUTDrawIcon(int size) {
    std::vector<std::uint32_t> pixels;
    if (size <= 0 || size > 1024) return pixels;
    pixels.resize(static_cast<size_t>(size) * size);
    constexpr int kSub = 4;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    Rgba s = Sample((px + (sx + 0.5f) / kSub) / size, (py + (sy + 0.5f) / kSub) / size);
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            }
            std::uint32_t out = 0;
            if (a > 0) {
                auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
                out = (byte(a / (kSub * kSub)) << 24) | (byte(r / a) << 16) | (byte(g / a) << 8) | byte(b / a);
            }
            pixels[static_cast<size_t>(py) * size + px] = out;
        }
    }
    return pixels;
}
