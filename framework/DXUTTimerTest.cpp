// Tests of the framework timer and of frame pacing.
#include <gtest/gtest.h>

#include "framework/DXUTFramePacer.h"
#include "framework/DXUTTimer.h"

namespace {

TEST(DXUTTimer, StoppedTimeStandsStill) {
    CDXUTTimer timer;
    timer.Reset();
    timer.Stop();
    double a = timer.GetTime();
    double b = timer.GetTime();
    EXPECT_EQ(a, b);
    EXPECT_GE(a, 0.0);
    timer.Start();
    EXPECT_GE(timer.GetTime(), a);
    EXPECT_FALSE(timer.IsStopped());
}

TEST(DXUTFramePacer, WaitsOnlyWhereVsyncDoesNotThrottle) {
    const double period = 1.0 / 60.0;
    CDXUTFramePacer vsync;
    vsync.Configure(true, 60.0, false);
    // Presents one refresh apart: vsync works, no extra wait.
    for (int i = 1; i <= 30; ++i) EXPECT_DOUBLE_EQ(vsync.NextFrameTime(i * period - 0.001, i * period), i * period);
    EXPECT_TRUE(vsync.TrustsVsync());

    CDXUTFramePacer fake;
    fake.Configure(true, 60.0, false);
    double now = 0.0;
    for (int i = 0; i < 12; ++i) {
        now += 0.001;
        fake.NextFrameTime(now - 0.0005, now);
    }
    EXPECT_FALSE(fake.TrustsVsync());
    EXPECT_NEAR(fake.NextFrameTime(now, now + 0.002), now + period, 1e-12);

    CDXUTFramePacer none;
    none.Configure(false, 0.0, false);
    EXPECT_NEAR(none.Period(), period, 1e-12);
    EXPECT_NEAR(none.NextFrameTime(1.0, 1.004), 1.0 + period, 1e-12);
    EXPECT_DOUBLE_EQ(none.NextFrameTime(2.0, 2.5), 2.5);  // a slow frame is not made slower

    CDXUTFramePacer constant;
    constant.Configure(false, 60.0, true);
    EXPECT_DOUBLE_EQ(constant.NextFrameTime(3.0, 3.001), 3.001);
}

}  // namespace
