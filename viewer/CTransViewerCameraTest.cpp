// Tests of the viewer camera and the framework camera and arcball under it, driven by synthetic
// window messages: zoom, radius clamp, pan, model rotation, view translation, reset and masks.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "viewer/CTransViewerCamera.h"

namespace {

HWND const kWindow = reinterpret_cast<HWND>(0x1000);
HWND const kOtherWindow = reinterpret_cast<HWND>(0x2000);

// A camera as the viewer has it after a device reset of a 640 x 480 window and a load.
struct LoadedCamera : ::testing::Test {
    CTransViewerCamera camera;
    void SetUp() override {
        camera.SetProjParams(0.7853982f, 640.0f / 480.0f, 0.1f, 10000.0f);
        camera.SetWindow(640, 480, 0.9f);
        Load();
    }
    void Load() {
        camera.Reset();
        SetView(0, 0, 400);
    }
    void SetView(float x, float y, float z) {
        const D3DXVECTOR3 eye(x, y, z), at(0, 0, 0);
        camera.SetViewParams(&eye, &at);
    }
    void Send(UINT message, int x = 0, int y = 0, WPARAM wParam = 0) {
        camera.HandleMessages(kWindow, message, wParam, MAKELPARAM(x, y));
    }
    void Wheel(int delta) {
        camera.HandleMessages(kWindow, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16, 0);
    }
    void Key(UINT message, UINT key) { camera.HandleMessages(kWindow, message, key, 0); }
    void Drag(UINT down, UINT up, int x0, int y0, int x1, int y1) {
        Send(down, x0, y0);
        Send(WM_MOUSEMOVE, x1, y1);
        Send(up, x1, y1);
    }
    void Move() { camera.FrameMove(0.02f); }
};

void ExpectMatrixEq(const D3DXMATRIX& a, const D3DXMATRIX& b, float tolerance = 0.0f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a(r, c), b(r, c), tolerance) << "element " << r + 1 << c + 1;
}

bool IsIdentity(const D3DXMATRIX& m, float tolerance = 1e-6f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(m(r, c) - (r == c ? 1.0f : 0.0f)) > tolerance) return false;
    return true;
}

TEST_F(LoadedCamera, WheelZoomsByATenthOfTheRadiusPerNotchAndClampsAtOne) {
    struct Case {
        float startRadius;
        std::initializer_list<int> deltas;  // wheel messages of one frame
        float radius;
    };
    const Case cases[] = {
        {400, {120}, 360.0f},
        {400, {-120}, 440.0f},
        {400, {120, 120}, 360.0f},    // a second message before the frame move replaces the first
        {400, {1200}, 1.0f},          // ten notches away from the user: exactly the floor
        {400, {24000}, 1.0f},
        {400, {119}, 400.0f},         // less than a notch is no notch
        {400, {-239}, 440.0f},        // truncated toward zero
        {7, {360}, 4.9000001f},       // double precision: the float sum would give 4.89999962
        {1.0f, {120}, 1.0f},
    };
    for (const Case& c : cases) {
        SetView(0, 0, c.startRadius);
        Move();
        for (int delta : c.deltas) Wheel(delta);
        Move();
        EXPECT_EQ(camera.GetRadius(), c.radius) << "from " << c.startRadius << " by " << *c.deltas.begin();
        EXPECT_EQ(camera.WheelNotches(), 0);
    }
}

TEST_F(LoadedCamera, RepeatedWheelTurnsNeverGoBelowTheFloor) {
    for (int i = 0; i < 200; ++i) {
        Wheel(120);
        Move();
        ASSERT_GE(camera.GetRadius(), 1.0f);
    }
    EXPECT_EQ(camera.GetRadius(), 1.0f);
    Wheel(-120);
    Move();
    EXPECT_FLOAT_EQ(camera.GetRadius(), 1.1f);
}

TEST_F(LoadedCamera, ViewTranslationFollowsPanAndRadiusAndKeepsOrientation) {
    D3DXMATRIX lookAt;
    const D3DXVECTOR3 eye(0, 0, 400), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&lookAt, &eye, &at, &up);
    Move();
    EXPECT_FLOAT_EQ(camera.GetViewMatrix()->_43, 400.0f);
    Wheel(120);
    Move();
    D3DXMATRIX expected = lookAt;
    expected._41 = 0;
    expected._42 = 0;
    expected._43 = 360.0f;
    ExpectMatrixEq(*camera.GetViewMatrix(), expected, 1e-4f);
    // Frame move leaves the eye point where the set view put it.
    EXPECT_EQ(camera.GetEyePt()->z, 400.0f);
}

TEST_F(LoadedCamera, ViewTranslationAlongTheViewingDirectionOfTheFirstView) {
    // The device's first view looks along x: the z part of the viewing direction is zero.
    SetView(400, 200, 0);
    Move();
    EXPECT_NEAR(camera.GetViewMatrix()->_43, 0.0f, 1e-3f);
    EXPECT_NEAR(camera.GetRadius(), std::sqrt(400.0f * 400.0f + 200.0f * 200.0f), 1e-3f);
}

TEST_F(LoadedCamera, RightDragPansByRadiusOverIntegerHalfWindow) {
    camera.SetWindow(641, 481, 0.9f);  // halves 320 and 240
    Drag(WM_RBUTTONDOWN, WM_RBUTTONUP, 100, 100, 132, 84);
    Move();
    const float panX = 400.0f * 132 / 320 - 400.0f * 100 / 320;
    const float panY = -400.0f * 84 / 240 - (-400.0f * 100 / 240);
    EXPECT_FLOAT_EQ(camera.PanTracker().Pan().x, panX);
    EXPECT_FLOAT_EQ(camera.PanTracker().Pan().y, panY);
    EXPECT_FLOAT_EQ(camera.GetViewMatrix()->_41, 40.0f);
    EXPECT_NEAR(camera.GetViewMatrix()->_42, 26.666666f, 1e-4f);
    // A second drag adds to the first; the model is not turned by a right drag.
    Drag(WM_RBUTTONDOWN, WM_RBUTTONUP, 0, 0, -32, 0);
    Move();
    EXPECT_FLOAT_EQ(camera.GetViewMatrix()->_41, 0.0f);
    EXPECT_TRUE(IsIdentity(*camera.GetWorldMatrix()));
}

TEST_F(LoadedCamera, PanScalesWithTheRadiusAtTheTimeOfTheMove) {
    Wheel(-1200);  // ten notches toward the user: radius 800
    Move();
    ASSERT_FLOAT_EQ(camera.GetRadius(), 800.0f);
    Drag(WM_RBUTTONDOWN, WM_RBUTTONUP, 320, 240, 330, 240);
    Move();
    EXPECT_FLOAT_EQ(camera.GetViewMatrix()->_41, 800.0f * 330 / 320 - 800.0f * 320 / 320);
}

TEST_F(LoadedCamera, PanSurvivesResetAndLoad) {
    SetView(400, 200, 0);  // no scene yet: the device's first view
    Move();
    const D3DXMATRIX before = *camera.GetViewMatrix();
    const float radius = camera.GetRadius();  // the distance of (400, 200, 0) from the origin
    Drag(WM_RBUTTONDOWN, WM_RBUTTONUP, 10, 10, 42, 10);
    Move();
    D3DXMATRIX expected = before;
    expected._41 = radius * 42 / 320 - radius * 10 / 320;
    ExpectMatrixEq(*camera.GetViewMatrix(), expected, 1e-4f);

    Load();
    Move();
    EXPECT_FLOAT_EQ(camera.GetViewMatrix()->_41, expected._41);
    EXPECT_FLOAT_EQ(camera.GetViewMatrix()->_43, 400.0f);
    EXPECT_TRUE(IsIdentity(*camera.GetWorldMatrix()));
}

TEST_F(LoadedCamera, LosingTheCaptureEndsAPan) {
    Send(WM_RBUTTONDOWN, 100, 100);
    Send(WM_MOUSEMOVE, 132, 100);
    camera.HandleMessages(kWindow, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(kOtherWindow));
    Send(WM_MOUSEMOVE, 300, 100);
    Move();
    EXPECT_FLOAT_EQ(camera.GetViewMatrix()->_41, 40.0f);
    EXPECT_FALSE(camera.IsMouseRButtonDown());
    // Capture moving to the camera's own window ends nothing.
    Send(WM_RBUTTONDOWN, 100, 100);
    camera.HandleMessages(kWindow, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(kWindow));
    Send(WM_MOUSEMOVE, 132, 100);
    Move();
    EXPECT_FLOAT_EQ(camera.GetViewMatrix()->_41, 80.0f);
}

TEST_F(LoadedCamera, LeftDragTurnsTheModelWithTheArcballRotationMirroredThroughAHalfTurn) {
    struct Case {
        int x1, y1;
    };
    // From the centre: a horizontal drag turns about y, a vertical one about x, a diagonal about both.
    for (const Case& c : {Case{420, 240}, Case{320, 140}, Case{400, 300}}) {
        Load();
        Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, 320, 240, c.x1, c.y1);
        Move();
        const D3DXQUATERNION& q = camera.WorldArcBall().GetQuatNow();
        const D3DXQUATERNION flipped(q.x, -q.y, q.z, -q.w);
        D3DXMATRIX expected;
        D3DXMatrixRotationQuaternion(&expected, &flipped);
        ExpectMatrixEq(*camera.GetWorldMatrix(), expected, 1e-6f);
        EXPECT_FALSE(IsIdentity(expected));
    }

    // About y the mirrored turn is the arcball's own turn; about x it is the opposite one.
    Load();
    Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, 320, 240, 420, 240);
    Move();
    D3DXMATRIX arcball;
    D3DXMatrixRotationQuaternion(&arcball, &camera.WorldArcBall().GetQuatNow());
    ExpectMatrixEq(*camera.GetWorldMatrix(), arcball, 1e-6f);

    Load();
    Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, 320, 240, 320, 140);
    Move();
    D3DXMatrixRotationQuaternion(&arcball, &camera.WorldArcBall().GetQuatNow());
    D3DXMATRIX opposite;
    D3DXMatrixTranspose(&opposite, &arcball);
    ExpectMatrixEq(*camera.GetWorldMatrix(), opposite, 1e-6f);
}

TEST_F(LoadedCamera, LeftPressOutsideTheWindowStartsNoRotationAndRightPressAnywherePans) {
    for (auto [x, y] : {std::pair{-1, 100}, std::pair{100, -5}, std::pair{640, 100}, std::pair{100, 480}}) {
        Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, x, y, 320, 240);
        Move();
        EXPECT_TRUE(IsIdentity(*camera.GetWorldMatrix())) << x << "," << y;
    }
    Drag(WM_RBUTTONDOWN, WM_RBUTTONUP, -100, 900, -68, 900);
    Move();
    EXPECT_FLOAT_EQ(camera.GetViewMatrix()->_41, 40.0f);
}

TEST_F(LoadedCamera, MiddleButtonAndMovementKeysChangeNothing) {
    Move();
    const D3DXMATRIX view = *camera.GetViewMatrix(), world = *camera.GetWorldMatrix();
    Drag(WM_MBUTTONDOWN, WM_MBUTTONUP, 100, 100, 300, 200);
    Move();
    for (UINT key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, UINT('W'), UINT('A'), UINT('S'), UINT('D'), VK_PRIOR}) {
        Key(WM_KEYDOWN, key);
        Move();
        Move();
        Key(WM_KEYUP, key);
        Move();
    }
    ExpectMatrixEq(*camera.GetViewMatrix(), view);
    ExpectMatrixEq(*camera.GetWorldMatrix(), world);
    EXPECT_EQ(camera.GetRadius(), 400.0f);
}

TEST_F(LoadedCamera, CameraKeysCountWhileHeld) {
    Key(WM_KEYDOWN, 'W');
    Key(WM_KEYDOWN, 'W');  // auto-repeat
    Key(WM_KEYDOWN, VK_LEFT);
    Key(WM_KEYDOWN, 'X');  // not a camera key
    EXPECT_EQ(camera.KeysDown(), 2);
    EXPECT_TRUE(camera.IsKeyDown(CAM_MOVE_FORWARD));
    Key(WM_KEYUP, 'W');
    Key(WM_KEYUP, 'W');
    Key(WM_KEYUP, VK_RIGHT);  // released without having been seen going down
    EXPECT_EQ(camera.KeysDown(), 1);
    Key(WM_KEYUP, VK_LEFT);
    EXPECT_EQ(camera.KeysDown(), 0);
}

TEST_F(LoadedCamera, HomeKeyUnturnsAndUnzoomsButKeepsPanAndTheViewOfTheScene) {
    Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, 320, 240, 420, 300);
    Drag(WM_RBUTTONDOWN, WM_RBUTTONUP, 0, 0, 32, 0);
    Wheel(240);
    Move();
    ASSERT_FALSE(IsIdentity(*camera.GetWorldMatrix()));
    ASSERT_EQ(camera.GetRadius(), 320.0f);

    Key(WM_KEYDOWN, VK_HOME);
    Move();
    Key(WM_KEYUP, VK_HOME);
    Move();
    EXPECT_TRUE(IsIdentity(*camera.GetWorldMatrix()));
    EXPECT_EQ(camera.GetRadius(), 400.0f);
    EXPECT_FLOAT_EQ(camera.GetViewMatrix()->_41, 40.0f);
    EXPECT_FLOAT_EQ(camera.GetViewMatrix()->_43, 400.0f);  // the scene stays in front of the eye
    EXPECT_EQ(camera.GetViewMatrix()->_11, -1.0f);
}

TEST(ModelViewerCamera, SetViewSeedsTheViewArcballAndTheRadiusAndResetClearsThem) {
    CModelViewerCamera camera;
    EXPECT_EQ(camera.GetRadius(), 5.0f);
    EXPECT_EQ(camera.GetMinRadius(), 1.0f);
    EXPECT_EQ(camera.GetMaxRadius(), FLT_MAX);
    camera.SetWindow(640, 480, 0.9f);
    const D3DXVECTOR3 eye(0, 0, 400), at(0, 0, 0), up(0, 1, 0);
    camera.SetViewParams(&eye, &at);
    EXPECT_EQ(camera.GetRadius(), 400.0f);
    EXPECT_EQ(camera.GetDefaultRadius(), 400.0f);
    EXPECT_TRUE(camera.DragSinceLastUpdate());

    D3DXMATRIX lookAt;
    D3DXMatrixLookAtLH(&lookAt, &eye, &at, &up);
    D3DXQUATERNION seeded;
    D3DXQuaternionRotationMatrix(&seeded, &lookAt);
    const D3DXQUATERNION& q = camera.ViewArcBall().GetQuatNow();
    EXPECT_NEAR(std::fabs(q.x * seeded.x + q.y * seeded.y + q.z * seeded.z + q.w * seeded.w), 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(q.y), 1.0f, 1e-6f);  // a half turn about y

    camera.Reset();
    const D3DXQUATERNION& r = camera.ViewArcBall().GetQuatNow();
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.z, 0.0f);
    EXPECT_EQ(r.w, 1.0f);
    EXPECT_EQ(camera.WorldArcBall().Radius(), 1.0f);
    EXPECT_EQ(camera.GetRadius(), 400.0f);
    ExpectMatrixEq(*camera.GetViewMatrix(), lookAt);
}

TEST(ArcBall, SpherePointsOfClientPoints) {
    CD3DArcBall ball;
    ball.SetWindow(641, 481, 0.9f);  // integer halves 320 and 240, outline 288.45 x 216.45
    EXPECT_EQ(ball.Center().x, 320.5f);
    struct Case {
        float x, y;
        float sx, sy, sz;
    };
    const Case cases[] = {
        {320, 240, 0, 0, 1},
        {0, 240, 1, 0, 0},            // outside the outline: its rim
        {640, 240, -1, 0, 0},
        {320, 0, 0, -1, 0},
        {320 - 144.225f, 240, 0.5f, 0, 0.8660254f},
        {320, 240 + 108.225f, 0, 0.5f, 0.8660254f},
        {0, 0, 0.7072906f, -0.7069229f, 0},  // the corner: (1.109378, -1.108801) scaled to unit length
    };
    for (const Case& c : cases) {
        const D3DXVECTOR3 p = ball.ScreenToVector(c.x, c.y);
        EXPECT_NEAR(p.x, c.sx, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.sy, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(p.z, c.sz, 1e-5f) << c.x << "," << c.y;
    }
}

TEST(ArcBall, DragComposesTheRotationAtDragStartWithTheBallPointsQuaternion) {
    CD3DArcBall ball;
    ball.SetWindow(640, 480, 0.9f);
    ball.OnBegin(320, 240);
    ball.OnMove(400, 240);
    ball.OnEnd();
    const D3DXVECTOR3 from = ball.ScreenToVector(320, 240), to = ball.ScreenToVector(400, 240);
    const D3DXQUATERNION first = CD3DArcBall::QuatFromBallPoints(from, to);
    EXPECT_NEAR(first.w, to.z, 1e-6f);          // the dot product of (0, 0, 1) and to
    EXPECT_NEAR(first.y, to.x, 1e-6f);          // the cross product (0, 0, 1) x to
    EXPECT_FLOAT_EQ(ball.GetQuatNow().y, first.y);

    ball.OnMove(10, 10);  // not dragging: nothing
    EXPECT_FLOAT_EQ(ball.GetQuatNow().y, first.y);

    ball.OnBegin(320, 240);
    ball.OnMove(320, 300);
    const D3DXQUATERNION second = CD3DArcBall::QuatFromBallPoints(from, ball.ScreenToVector(320, 300));
    D3DXQUATERNION expected;
    D3DXQuaternionMultiply(&expected, &first, &second);
    EXPECT_FLOAT_EQ(ball.GetQuatNow().x, expected.x);
    EXPECT_FLOAT_EQ(ball.GetQuatNow().y, expected.y);
    EXPECT_FLOAT_EQ(ball.GetQuatNow().z, expected.z);
    EXPECT_FLOAT_EQ(ball.GetQuatNow().w, expected.w);
}

}  // namespace
