// Tests of the program's icon drawing.
#include "framework/DXUTIcon.h"

#include <gtest/gtest.h>

namespace {

TEST(DXUTIcon, EverySizeHasTransparentCornersAndAnOpaqueTile) {
    for (int size : {16, 32, 48}) {
        std::vector<std::uint32_t> p = DXUTDrawIcon(size);
        ASSERT_EQ(p.size(), static_cast<size_t>(size * size));
        EXPECT_EQ(p[0] >> 24, 0u) << size;                          // rounded corner
        EXPECT_EQ(p[size * size - 1] >> 24, 0u) << size;
        EXPECT_EQ(p[static_cast<size_t>(size / 2) * size + size / 8] >> 24, 255u) << size;  // inside the tile
        // The middle joint is orange: much more red than blue.
        std::uint32_t joint = p[static_cast<size_t>(size * 33 / 100) * size + size * 47 / 100];
        EXPECT_GT((joint >> 16) & 0xFF, (joint & 0xFF) + 100) << size;
    }
    EXPECT_TRUE(DXUTDrawIcon(0).empty());
}

}  // namespace
