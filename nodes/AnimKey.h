// One animation key: a time in scene frames and the channel's value at that time.
#pragma once
#include <cstdint>

struct AnimKey {
    std::uint32_t time;
    float value;
};
