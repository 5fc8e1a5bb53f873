// Playback of scenes in Maya's syntax: the scene's time unit sets the clock's rate, curves are
// evaluated between their keys by their tangent types, transforms take their pivots, and scale and
// visibility keys play; with held keys the viewer plays as it first did.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "gfx/Device.h"
#include "skeleton/AnimKey.h"
#include "scene/CSceneLoader.h"
#include "scene/SceneFileTest.h"
#include "skeleton/CurveEvaluation.h"
#include "skeleton/FrameTree.h"
#include "skeleton/SceneFrame.h"
#include "system/TextConversion.h"
#include "tests/support/RealData.h"

namespace fs = std::filesystem;

namespace {

class CurvePlayback : public SceneFileTest {
protected:
    void Load(const std::string& text) { ASSERT_EQ(LoadText(text), S_OK); }
    SceneFrame* Frame(const char* name) const { return FindFrame(loader.rootFrame, BytesToWide(name)); }
    // The translation x of frame "t" once the clock stands at frame (from a clock of 0).
    float TranslateXAt(double frame) {
        loader.animationTime = 0.0f;
        loader.UpdateAnimation(static_cast<float>(frame / loader.framesPerSecond));
        return Frame("t")->TransformationMatrix._41;
    }
};

// A transform "t" whose x translation a curve drives; curve holds the curve's own statements.
std::string Driven(const std::string& unit, const std::string& curve) {
    return "requires maya \"2018\";\n" + unit +
           "createNode transform -n \"t\";\n"
           "createNode animCurveTL -n \"t_translateX\";\n" +
           curve + "connectAttr \"t_translateX.o\" \"t.tx\";\n";
}

TEST_F(CurvePlayback, TheClockRunsAtTheScenesTimeUnit) {
    struct Case {
        const char* statement;
        double rate;
    } cases[] = {
        {"currentUnit -l centimeter -a degree -t film;\n", 24},
        {"currentUnit -l centimeter -a degree -t ntsc;\n", 30},
        {"currentUnit -linear centimeter -angle degree -time pal;\n", 25},
        {"currentUnit -t game;\n", 15},
        {"currentUnit -t show;\n", 48},
        {"currentUnit -t palf;\n", 50},
        {"currentUnit -t ntscf;\n", 60},
        {"currentUnit -t 23.976fps;\n", 23.976},
        {"currentUnit -t 29.97df;\n", 29.97},
        {"currentUnit -t 120fps;\n", 120},
        {"currentUnit -t sec;\n", 1},
        {"currentUnit -t millisec;\n", 1000},
        {"currentUnit -l centimeter -a degree;\n", 48},  // no time unit: the design's 48
        {"", 48},
        {"currentUnit -t weekly;\n", 48},                 // not a unit
    };
    for (const Case& c : cases) {
        Load(Driven(c.statement, "\tsetAttr -s 2 \".ktv[0:1]\"  0 0 100000 100000;\n\tsetAttr \".tan\" 2;\n"));
        EXPECT_NEAR(loader.framesPerSecond, c.rate, 1e-4) << c.statement;
        loader.animationTime = 0.0f;
        loader.UpdateAnimation(0.5f);
        EXPECT_NEAR(loader.animationTime, c.rate * 0.5, 1e-3) << c.statement;
        EXPECT_NEAR(Frame("t")->TransformationMatrix._41, c.rate * 0.5, 1e-2) << c.statement;  // a linear curve
    }
}

TEST_F(CurvePlayback, KeysBetweenKeysFollowTheirTangents) {
    // Keys (0, 0), (10, 10), (20, 0) unless the case writes its own; values at frames 5 and 15.
    const std::string keys = "\tsetAttr -s 3 \".ktv[0:2]\"  0 0 10 10 20 0;\n";
    struct Case {
        const char* name;
        std::string curve;
        double at5, at15;
    } cases[] = {
        {"linear", keys + "\tsetAttr \".tan\" 2;\n", 5, 5},
        {"flat", keys + "\tsetAttr \".tan\" 3;\n", 5, 5},
        // Spline: the middle key's slope is that of its neighbours (0); the ends take their
        // segment's slope (1 and -1): h(0.5) = 0.5 * (0 + 10) + 0.125 * 10 * 1 - 0.125 * 10 * 0.
        {"spline", keys + "\tsetAttr \".tan\" 9;\n", 6.25, 6.25},
        {"stepped", keys + "\tsetAttr \".tan\" 5;\n", 0, 10},
        {"step next", keys + "\tsetAttr \".kot[0:2]\" 17 17 17;\n", 10, 0},
        // Auto and plateau: flat at the ends and at the peak.
        {"auto", keys + "\tsetAttr \".tan\" 18;\n", 5, 5},
        {"key types over the curve's", keys + "\tsetAttr \".tan\" 18;\n\tsetAttr -s 3 \".kot[0:1]\" 5 2;\n"
                                                 "\tsetAttr -s 3 \".kit[2]\" 2;\n", 0, 5},
        // Fixed: the first key leaves with slope 2 (tangent (1/24 s, 2) at film rate), the middle
        // key is flat, the last arrives with slope -1.
        {"fixed", keys + "\tsetAttr \".tan\" 1;\n"
                          "\tsetAttr -s 3 \".kox[0:2]\" 0.041666666666666664 1 1;\n"
                          "\tsetAttr -s 3 \".koy[0:2]\" 2 0 0;\n"
                          "\tsetAttr -s 3 \".kix[0:2]\" 1 1 0.041666666666666664;\n"
                          "\tsetAttr -s 3 \".kiy[0:2]\" 0 0 -1;\n",
         0.5 * 10 + 0.125 * 10 * 2, 0.5 * 10 + 0.125 * 10 * 1},
        // Weighted fixed tangents with handles of the segment's length (tangent x = 3 * 10
        // frames, flat): the Bezier curve with both handles at the far ends, at half time, is
        // 0.5 by symmetry; the unweighted curve of the same tangents is the same at half time.
        {"weighted", "\tsetAttr \".wgt\" yes;\n\tsetAttr -s 2 \".ktv[0:1]\"  0 0 10 10;\n\tsetAttr \".tan\" 1;\n"
                     "\tsetAttr -s 2 \".kox[0:1]\" 1.25 1.25;\n\tsetAttr -s 2 \".koy[0:1]\" 0 0;\n"
                     "\tsetAttr -s 2 \".kix[0:1]\" 1.25 1.25;\n\tsetAttr -s 2 \".kiy[0:1]\" 0 0;\n",
         5, 10},
    };
    for (const Case& c : cases) {
        Load(Driven("currentUnit -t film;\n", c.curve));
        EXPECT_NEAR(TranslateXAt(5), c.at5, 1e-3) << c.name;
        EXPECT_NEAR(TranslateXAt(15), c.at15, 1e-3) << c.name;
        EXPECT_NEAR(TranslateXAt(10), c.name == std::string("weighted") ? 10 : 10, 1e-4) << c.name;
    }
}

TEST_F(CurvePlayback, BeyondItsKeysACurveGoesOnByItsInfinityTypes) {
    // A linear curve from (10, 0) to (20, 10); a second transform's key at frame 100 keeps the
    // clock from looping before frame 45.
    auto scene = [](const std::string& infinity) {
        return "requires maya \"2018\";\ncurrentUnit -t film;\n"
               "createNode transform -n \"t\";\n"
               "createNode transform -n \"clock\";\n"
               "createNode animCurveTL -n \"t_translateX\";\n"
               "\tsetAttr \".tan\" 2;\n"
               "\tsetAttr -s 2 \".ktv[0:1]\"  10 0 20 10;\n" +
               infinity +
               "createNode animCurveTL -n \"clock_translateX\";\n"
               "\tsetAttr -s 2 \".ktv[0:1]\"  0 0 100 0;\n"
               "connectAttr \"t_translateX.o\" \"t.tx\";\n"
               "connectAttr \"clock_translateX.o\" \"clock.tx\";\n";
    };
    struct Case {
        const char* name;
        std::string infinity;
        double at5, at25, at37, at45;
    } cases[] = {
        {"none written", "", 0, 10, 10, 10},
        {"constant", "\tsetAttr \".pre\" 0;\n\tsetAttr \".pst\" 0;\n", 0, 10, 10, 10},
        {"linear", "\tsetAttr \".pre\" 1;\n\tsetAttr \".pst\" 1;\n", -5, 15, 27, 35},
        {"cycle", "\tsetAttr \".pre\" 3;\n\tsetAttr \".pst\" 3;\n", 5, 5, 7, 5},
        {"cycle with offset", "\tsetAttr \".pre\" 4;\n\tsetAttr \".pst\" 4;\n", -5, 15, 27, 35},
        // Backwards over 20..30 and 40..50 (and 0..10 before the keys), forwards over 30..40.
        {"oscillate", "\tsetAttr \".pre\" 5;\n\tsetAttr \".pst\" 5;\n", 5, 5, 7, 5},
        {"each side its own", "\tsetAttr \".preInfinity\" 1;\n\tsetAttr \".postInfinity\" 3;\n", -5, 5, 7, 5},
        {"numbers that are no type", "\tsetAttr \".pre\" 2;\n\tsetAttr \".pst\" 7;\n", 0, 10, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(scene(c.infinity));
        EXPECT_NEAR(TranslateXAt(5), c.at5, 1e-4);
        EXPECT_NEAR(TranslateXAt(25), c.at25, 1e-4);
        EXPECT_NEAR(TranslateXAt(37), c.at37, 1e-4);
        EXPECT_NEAR(TranslateXAt(45), c.at45, 1e-4);
        // The keys themselves and the curve between them are the curve's, whatever goes on beyond.
        EXPECT_NEAR(TranslateXAt(10), 0, 1e-4);
        EXPECT_NEAR(TranslateXAt(15), 5, 1e-4);
        EXPECT_NEAR(TranslateXAt(20), 10, 1e-4);
        // Held keys play as the viewer first did: the latest key reached, nothing beyond the keys.
        loader.steppedKeys = true;
        EXPECT_EQ(TranslateXAt(25), 10.0f);
        EXPECT_EQ(TranslateXAt(45), 10.0f);
        loader.steppedKeys = false;
    }
}

TEST(CurveEvaluation, InfinityOfCurvesThatCannotRepeat) {
    GrowableArray<AnimKey> keys;
    const CurveInfinity cycle{kInfinityCycle, kInfinityCycleOffset};
    EXPECT_EQ(EvaluateCurve(keys, 5.0, cycle), 0.0f);  // no keys
    keys.Add(AnimKey{10, 3.0f});
    EXPECT_EQ(EvaluateCurve(keys, 5.0, cycle), 3.0f);  // one key spans no time: it holds
    EXPECT_EQ(EvaluateCurve(keys, 50.0, cycle), 3.0f);
    keys.Add(AnimKey{20, 5.0f});
    EXPECT_EQ(EvaluateCurve(keys, std::nan(""), cycle), 3.0f);  // a clock that is no number
    EXPECT_TRUE(std::isfinite(EvaluateCurve(keys, 1e300, cycle)));
    EXPECT_TRUE(std::isfinite(EvaluateCurve(keys, -1e300, CurveInfinity{kInfinityLinear, kInfinityLinear})));
}

TEST(CurveEvaluation, WeightedHandlesShapeTheCurve) {
    GrowableArray<AnimKey> keys;
    AnimKey a{0, 0.0f}, b{10, 10.0f};
    // Long flat handles (the whole segment) make the curve an S that lingers at both ends.
    a.outHandle = 10.0f;
    b.inHandle = 10.0f;
    keys.Add(a);
    keys.Add(b);
    const float early = EvaluateCurve(keys, 2.0);
    EXPECT_LT(early, 1.0f);  // the unweighted flat curve is 1.04 at frame 2
    EXPECT_NEAR(EvaluateCurve(keys, 5.0), 5.0f, 1e-4);
    EXPECT_NEAR(EvaluateCurve(keys, 8.0), 10.0f - early, 1e-3);
    EXPECT_EQ(EvaluateCurve(keys, -3.0), 0.0f);
    EXPECT_EQ(EvaluateCurve(keys, 30.0), 10.0f);
}

TEST_F(CurvePlayback, HeldKeysPlayAsTheViewerFirstDid) {
    Load(Driven("currentUnit -t film;\n", "\tsetAttr -s 3 \".ktv[0:2]\"  0 0 10 10 20 0;\n\tsetAttr \".tan\" 2;\n"));
    loader.steppedKeys = true;
    EXPECT_EQ(TranslateXAt(5), 0.0f);
    EXPECT_EQ(TranslateXAt(15), 10.0f);
}

TEST_F(CurvePlayback, PivotsShearAndRotateAxisMakeTheMatrixInMayasOrder) {
    // A quarter turn about y around the rotate pivot (1, 0, 0) and a doubled scale about the scale
    // pivot (0, 1, 0), plus both pivot translations: the point (1, 1, 0) goes to
    // scale: (1, 1, 0) (on the pivot's level) -> + spt (0, 0, 1) -> (1, 1, 1);
    // rotation about (1, 0, 0): (1 + 1, 1, 0) -> (2, 1, 0) ... computed below from the matrices.
    Load("createNode transform -n \"p\";\n"
         "\tsetAttr \".t\" -type \"double3\" 10 0 0;\n"
         "\tsetAttr \".r\" -type \"double3\" 0 90 0;\n"
         "\tsetAttr \".s\" -type \"double3\" 2 2 2;\n"
         "\tsetAttr \".rp\" -type \"double3\" 1 0 0;\n"
         "\tsetAttr \".sp\" -type \"double3\" 0 1 0;\n"
         "\tsetAttr \".spt\" -type \"double3\" 0 0 1;\n"
         "\tsetAttr \".rpt\" -type \"double3\" 0 3 0;\n"
         "\tsetAttr \".sh\" -type \"double3\" 0.5 0 0;\n"
         "\tsetAttr \".ra\" -type \"double3\" 90 0 0;\n");
    loader.UpdateAnimation(0.0f);
    const D3DXMATRIX& m = Frame("p")->TransformationMatrix;
    // The row-vector product -sp * S * sh * sp * spt * -rp * ra * R * rp * rpt * T, written out.
    auto apply = [](D3DXVECTOR3 v) {
        v = D3DXVECTOR3(v.x, v.y - 1, v.z);               // -sp
        v = D3DXVECTOR3(2 * v.x, 2 * v.y, 2 * v.z);       // S
        v = D3DXVECTOR3(v.x + 0.5f * v.y, v.y, v.z);      // shear xy
        v = D3DXVECTOR3(v.x, v.y + 1, v.z + 1);           // sp, spt
        v = D3DXVECTOR3(v.x - 1, v.y, v.z);               // -rp
        v = D3DXVECTOR3(v.x, -v.z, v.y);                  // ra: 90 about x
        v = D3DXVECTOR3(v.z, v.y, -v.x);                  // R: 90 about y
        return D3DXVECTOR3(v.x + 1 + 10, v.y + 3, v.z);   // rp, rpt, T
    };
    for (D3DXVECTOR3 p : {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 0), D3DXVECTOR3(0.5f, -2, 3)}) {
        D3DXVECTOR3 expected = apply(p);
        D3DXVECTOR3 got(p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
                        p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43);
        EXPECT_NEAR(got.x, expected.x, 1e-4);
        EXPECT_NEAR(got.y, expected.y, 1e-4);
        EXPECT_NEAR(got.z, expected.z, 1e-4);
    }
}

TEST_F(CurvePlayback, ScaleAndVisibilityKeysPlay) {
    Load("currentUnit -t film;\n"
         "createNode transform -n \"t\";\n"
         "createNode joint -n \"j\" -p \"t\";\n"
         "createNode animCurveTU -n \"t_scaleX\";\n"
         "\tsetAttr -s 2 \".ktv[0:1]\"  0 1 10 3;\n\tsetAttr \".tan\" 2;\n"
         "createNode animCurveTU -n \"t_visibility\";\n"
         "\tsetAttr -s 2 \".ktv[0:1]\"  0 1 10 0;\n\tsetAttr \".tan\" 5;\n"
         "connectAttr \"t_scaleX.o\" \"t.sx\";\n"
         "connectAttr \"t_visibility.o\" \"t.v\";\n");
    loader.animationTime = 0.0f;
    loader.UpdateAnimation(5.0f / 24.0f);
    EXPECT_NEAR(Frame("t")->TransformationMatrix._11, 2.0f, 1e-4);
    EXPECT_TRUE(Frame("t")->visible);
    EXPECT_TRUE(Frame("j")->visible);
    loader.UpdateAnimation(5.0f / 24.0f);  // frame 10: hidden, and the loop starts again
    EXPECT_FALSE(Frame("t")->visible);
    EXPECT_FALSE(Frame("j")->visible);  // hidden with its parent
}

TEST(RealCurves, BlendedSkinningAnimBendsJoint1AboutY) {
    const fs::path file = realdata::Dir() / "maya2gltf/BlendedSkinningAnim.ma";
    if (!fs::exists(file)) GTEST_SKIP() << "real scenes absent";
    IDirect3DDevice9 device;
    CSceneLoader loader;
    ASSERT_EQ(loader.Load(&device, BytesToWide(file.string()).c_str()), S_OK);
    EXPECT_EQ(loader.framesPerSecond, 24.0);
    SceneFrame* joint1 = FindFrame(loader.rootFrame, u"joint1");
    SceneFrame* joint2 = FindFrame(loader.rootFrame, u"joint2");
    ASSERT_NE(joint1, nullptr);
    ASSERT_NE(joint2, nullptr);
    // Keys 1 -> 0, 20 -> 36, 40 -> 0; joint2's ry follows joint1's.
    EXPECT_EQ(joint1->keys[kChannelRY].GetSize(), 3);
    EXPECT_EQ(joint2->keys[kChannelRY].GetSize(), 3);
    loader.animationTime = 0.0f;
    loader.UpdateAnimation(20.0f / 24.0f);  // frame 20
    const float expected = 36 * 0.017453292f;
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, expected);
    EXPECT_NEAR(joint1->TransformationMatrix._11, turn._11, 1e-3);
    EXPECT_NEAR(joint1->TransformationMatrix._13, turn._13, 1e-3);
}

}  // namespace
