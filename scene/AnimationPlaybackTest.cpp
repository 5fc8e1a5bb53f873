// Tests of animation playback: held key values, the loop, rest values before a channel's first key,
// keys out of time order, and scenes with nothing to animate.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/CSceneLoader.h"
#include "skeleton/TestFrames.h"

namespace {

constexpr float kQuarterTurn = 90 * 0.017453292f;

class Playback : public ::testing::Test {
protected:
    // The held keys of the viewer's first playback; curves between keys are tested beside them.
    void SetUp() override {
        loader.rootFrame = MakeRoot();
        loader.steppedKeys = true;
    }
    SceneFrame* AddFrame(SceneFrame* parent, float x = 0, float y = 0, float z = 0) {
        return AddChild(parent, MakeFrame(u"f", x, y, z, true));
    }
    static void AddKeys(SceneFrame* frame, FrameChannel channel, std::initializer_list<AnimKey> keys) {
        for (const AnimKey& key : keys) frame->keys[channel].Add(key);
    }
    static D3DXMATRIX RotationX(float angle) {
        D3DXMATRIX m;
        return *D3DXMatrixRotationX(&m, angle);
    }
    CSceneLoader loader;
};

TEST_F(Playback, QuarterTurnAtFrame24ThenTheClockStartsAgain) {
    SceneFrame* frame = AddFrame(loader.rootFrame);
    AddKeys(frame, kChannelRX, {{0, 0.0f}, {24, 90.0f}});
    loader.UpdateAnimation(0.25f);  // 12 frames
    EXPECT_FLOAT_EQ(loader.animationTime, 12.0f);
    EXPECT_FALSE(loader.animationEnded);
    EXPECT_TRUE(MatrixNear(frame->TransformationMatrix, Identity()));
    loader.UpdateAnimation(0.25f);  // 24: the last key applies from its own time on, and the loop ends
    EXPECT_TRUE(loader.animationEnded);
    EXPECT_EQ(loader.animationTime, 0.0f);
    EXPECT_TRUE(MatrixNear(frame->TransformationMatrix, RotationX(kQuarterTurn)));
    EXPECT_TRUE(MatrixNear(frame->combined, RotationX(kQuarterTurn)));
    loader.UpdateAnimation(0.1f);  // 4.8 frames into the next loop: the first key holds again
    EXPECT_FLOAT_EQ(loader.animationTime, 4.8f);
    EXPECT_TRUE(MatrixNear(frame->TransformationMatrix, Identity()));
}

TEST_F(Playback, BeforeTheFirstKeyRotationRestsAndTranslationHolds) {
    SceneFrame* moving = AddFrame(loader.rootFrame, 1, 0, 0);
    AddKeys(moving, kChannelTX, {{10, 5.0f}, {20, 7.0f}});
    SceneFrame* turning = AddFrame(loader.rootFrame);
    turning->restRotation = D3DXVECTOR3(kQuarterTurn, 0, 0);
    AddKeys(turning, kChannelRX, {{10, 45.0f}, {20, 30.0f}});

    struct Step {
        float seconds;
        float clock;  // after the update
        float x;
        float angle;
    } steps[] = {
        {5 / 48.0f, 5, 1, 90},     // first loop, before the first keys: the file's values
        {10 / 48.0f, 15, 5, 45},
        {6 / 48.0f, 0, 7, 30},     // frame 21: every key lies behind the clock
        {3 / 48.0f, 3, 7, 90},     // second loop: the translation keeps the last key, the rotation rests
        {7 / 48.0f, 10, 5, 45},
    };
    for (const Step& step : steps) {
        loader.UpdateAnimation(step.seconds);
        EXPECT_NEAR(loader.animationTime, step.clock, 1e-4);
        EXPECT_FLOAT_EQ(moving->TransformationMatrix._41, step.x) << "clock " << step.clock;
        EXPECT_FLOAT_EQ(moving->combined._41, step.x);
        EXPECT_TRUE(MatrixNear(turning->TransformationMatrix, RotationX(step.angle * 0.017453292f)))
            << "clock " << step.clock;
    }
}

TEST_F(Playback, KeysOutOfTimeOrderStopAtTheFirstAhead) {
    SceneFrame* frame = AddFrame(loader.rootFrame);
    AddKeys(frame, kChannelTY, {{20, 3.0f}, {5, 9.0f}});
    loader.UpdateAnimation(10 / 48.0f);
    EXPECT_FLOAT_EQ(frame->TransformationMatrix._42, 0.0f);  // key 5 is never reached past key 20
    EXPECT_FALSE(loader.animationEnded);
    loader.UpdateAnimation(10 / 48.0f);
    EXPECT_FLOAT_EQ(frame->TransformationMatrix._42, 9.0f);
    EXPECT_EQ(loader.animationTime, 0.0f);
}

TEST_F(Playback, ChildrenFollowParentsAndScaleAndOrientationStay) {
    SceneFrame* parent = AddFrame(loader.rootFrame, 0, 0, 0);
    SceneFrame* child = AddFrame(parent, 0, 4, 0);
    AddKeys(parent, kChannelRZ, {{0, 90.0f}});
    child->restScale = D3DXVECTOR3(2, 2, 2);
    D3DXMatrixRotationY(&child->jointOrientation, kQuarterTurn);
    loader.UpdateAnimation(0);
    // The child's origin sits 4 up in the parent, which is turned a quarter about Z: (-4, 0, 0).
    EXPECT_NEAR(child->combined._41, -4, 1e-5);
    EXPECT_NEAR(child->combined._42, 0, 1e-5);
    D3DXMATRIX local;
    ComposeLocalMatrix(&local, D3DXVECTOR3(2, 2, 2), D3DXVECTOR3(), child->jointOrientation);
    local._42 = 4;
    EXPECT_TRUE(MatrixNear(child->TransformationMatrix, local));
}

TEST_F(Playback, NothingAnimatedStillRebuildsEveryFrame) {
    SceneFrame* frame = AddFrame(loader.rootFrame, 1, 2, 3);
    frame->TransformationMatrix._11 = 5;  // anything set at load time is replaced
    loader.animationTime = 40;            // left over from another scene
    loader.UpdateAnimation(0);
    EXPECT_EQ(loader.animationTime, 0.0f);
    EXPECT_TRUE(loader.animationEnded);
    EXPECT_TRUE(MatrixNear(frame->TransformationMatrix, Translation(1, 2, 3)));
    EXPECT_TRUE(MatrixNear(frame->combined, Translation(1, 2, 3)));
}

TEST(PlaybackWithoutFrames, ClockStaysAtZero) {
    CSceneLoader loader;
    loader.UpdateAnimation(1.0f);
    EXPECT_EQ(loader.animationTime, 0.0f);
    EXPECT_TRUE(loader.animationEnded);
    loader.rootFrame = MakeRoot();
    loader.UpdateAnimation(1.0f);
    EXPECT_EQ(loader.animationTime, 0.0f);
}

}  // namespace
