// The file's linear and angular units: distances (translations, pivots, translation keys, primitive
// sizes, mesh points and point tweaks) arrive in the file's linear unit and angles (rotations,
// joint orients, rotate axes, rotation keys) in its angular unit, while matrices are always
// centimetres; the loader keeps centimetres and radians. Rotation curves' tangents are written in
// radians whatever the file's angular unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "scene/CSceneLoader.h"
#include "scene/SceneUnits.h"
#include "skeleton/FrameTree.h"
#include "skeleton/SceneFrame.h"
#include "system/TextConversion.h"
#include "tests/support/RealData.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

class SceneUnitsTest : public ::testing::Test {
protected:
    void TearDown() override { loader.Clear(); }
    void Load(const std::string& text) {
        const fs::path path = temp.File("scene.ma");
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_EQ(loader.Load(&device, BytesToWide(path.string()).c_str()), S_OK);
    }
    SceneFrame* Frame(const char* name) const { return FindFrame(loader.rootFrame, BytesToWide(name)); }
    TempFolder temp{"quorlin-units"};
    IDirect3DDevice9 device;
    CSceneLoader loader;
};

TEST(SceneUnitNames, LinearAndAngularUnitsByTheirShortAndLongNames) {
    struct Case {
        const char* shortName;
        const char* longName;
        double centimetres;
    } linear[] = {
        {"mm", "millimeter", 0.1}, {"cm", "centimeter", 1.0}, {"m", "meter", 100.0},   {"km", "kilometer", 100000.0},
        {"in", "inch", 2.54},      {"ft", "foot", 30.48},     {"yd", "yard", 91.44},   {"mi", "mile", 160934.4},
    };
    for (const Case& c : linear) {
        EXPECT_DOUBLE_EQ(LinearUnitCentimetres(c.shortName), c.centimetres) << c.shortName;
        EXPECT_DOUBLE_EQ(LinearUnitCentimetres(c.longName), c.centimetres) << c.longName;
    }
    for (const char* unknown : {"", "feet", "Foot", "centimetre", "degree", "ft;"}) {
        EXPECT_EQ(LinearUnitCentimetres(unknown), 0.0) << unknown;
    }
    EXPECT_EQ(AngularUnitDegrees("deg"), 1.0);
    EXPECT_EQ(AngularUnitDegrees("degree"), 1.0);
    EXPECT_DOUBLE_EQ(AngularUnitDegrees("rad"), 180.0 / kPi);
    EXPECT_DOUBLE_EQ(AngularUnitDegrees("radian"), 180.0 / kPi);
    for (const char* unknown : {"", "radians", "grad", "cm"}) EXPECT_EQ(AngularUnitDegrees(unknown), 0.0) << unknown;
}

// A transform "t" with a translation, a rotate pivot and a scale pivot (1, 2, 3 each), and a
// translation curve on x with one key of value 4 at frame 0, in the unit the statement states.
std::string LinearScene(const std::string& statement) {
    return "requires maya \"2018\";\n" + statement +
           "createNode transform -n \"t\";\n"
           "\tsetAttr \".t\" -type \"double3\" 1 2 3 ;\n"
           "\tsetAttr \".rp\" -type \"double3\" 1 2 3 ;\n"
           "\tsetAttr \".sp\" -type \"double3\" 1 2 3 ;\n"
           "\tsetAttr \".rpt\" -type \"double3\" 1 2 3 ;\n"
           "\tsetAttr \".spt\" -type \"double3\" 1 2 3 ;\n"
           "\tsetAttr \".s\" -type \"double3\" 2 2 2 ;\n"
           "createNode animCurveTL -n \"t_translateY\";\n"
           "\tsetAttr -s 2 \".ktv[0:1]\"  0 4 10 5;\n"
           "createNode animCurveTU -n \"t_scaleZ\";\n"
           "\tsetAttr -s 2 \".ktv[0:1]\"  0 4 10 5;\n"
           "connectAttr \"t_translateY.o\" \"t.ty\";\n"
           "connectAttr \"t_scaleZ.o\" \"t.sz\";\n";
}

TEST_F(SceneUnitsTest, DistancesArriveInTheFilesLinearUnitAndAreKeptInCentimetres) {
    struct Case {
        const char* statement;
        double centimetres;
    } cases[] = {
        {"", 1.0},  // Maya's default, centimetre
        {"currentUnit -l centimeter -a degree -t film;\n", 1.0},
        {"currentUnit -l foot -a degree -t ntsc;\n", 30.48},
        {"currentUnit -linear inch;\n", 2.54},
        {"currentUnit -l m;\n", 100.0},
        {"currentUnit -l millimeter;\n", 0.1},
        {"currentUnit -l \"yard\";\n", 91.44},
        {"currentUnit -l mi;\n", 160934.4},
        {"currentUnit -l furlong;\n", 1.0},  // no Maya unit: the default stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        Load(LinearScene(c.statement));
        const SceneFrame* t = Frame("t");
        ASSERT_NE(t, nullptr);
        const float expected[3] = {static_cast<float>(c.centimetres), static_cast<float>(2 * c.centimetres),
                                   static_cast<float>(3 * c.centimetres)};
        for (const D3DXVECTOR3& v : {t->translation, t->pivots.rotatePivot, t->pivots.scalePivot,
                                     t->pivots.rotatePivotTranslate, t->pivots.scalePivotTranslate}) {
            EXPECT_FLOAT_EQ(v.x, expected[0]);
            EXPECT_FLOAT_EQ(v.y, expected[1]);
            EXPECT_FLOAT_EQ(v.z, expected[2]);
        }
        EXPECT_FLOAT_EQ(t->restScale.x, 2.0f);  // scale has no unit
        ASSERT_EQ(t->keys[kChannelTY].GetSize(), 2);
        EXPECT_FLOAT_EQ(t->keys[kChannelTY][0].value, static_cast<float>(4 * c.centimetres));
        EXPECT_FLOAT_EQ(t->keys[kChannelTY][1].value, static_cast<float>(5 * c.centimetres));
        ASSERT_EQ(t->keys[kChannelSZ].GetSize(), 2);
        EXPECT_FLOAT_EQ(t->keys[kChannelSZ][0].value, 4.0f);  // an animCurveTU's values have none
        loader.animationTime = 0.0f;
        loader.UpdateAnimation(0.0f);
        EXPECT_FLOAT_EQ(t->translation.y, static_cast<float>(4 * c.centimetres));
    }
}

TEST_F(SceneUnitsTest, AFileInDefaultUnitsKeepsItsNumbersExactly) {
    // Values that no multiplication may touch: a file that states centimetres and degrees is read
    // bit for bit as one that states nothing.
    const std::string body =
        "createNode joint -n \"j\";\n"
        "\tsetAttr \".t\" -type \"double3\" 0.1 3.3333333333 -7e-05 ;\n"
        "\tsetAttr \".r\" -type \"double3\" 12.345678 -0.001 359.9 ;\n"
        "\tsetAttr \".jo\" -type \"double3\" 0.3 0.7 91.1 ;\n";
    Load(body);
    const SceneFrame copy = *Frame("j");
    const D3DXVECTOR3 translation = copy.translation, rotation = copy.restRotation;
    const D3DXMATRIX orient = copy.jointOrientation;
    Load("currentUnit -l centimeter -a degree -t film;\n" + body);
    EXPECT_EQ(std::memcmp(&translation, &Frame("j")->translation, sizeof translation), 0);
    EXPECT_EQ(std::memcmp(&rotation, &Frame("j")->restRotation, sizeof rotation), 0);
    EXPECT_EQ(std::memcmp(&orient, &Frame("j")->jointOrientation, sizeof orient), 0);
}

TEST_F(SceneUnitsTest, AnglesArriveInTheFilesAngularUnitAndAreKeptInRadians) {
    // ".r", ".jo" and ".ra" of a quarter turn each, and a rotation key of a quarter turn, written in
    // degrees or radians.
    struct Case {
        const char* statement;
        const char* quarter;  // a quarter turn in the file's angular unit
    } cases[] = {
        {"", "90"},
        {"currentUnit -a degree;\n", "90"},
        {"currentUnit -a deg;\n", "90"},
        {"currentUnit -l centimeter -a radian -t film;\n", "1.5707963267948966"},
        {"currentUnit -angle rad;\n", "1.5707963267948966"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const std::string q = c.quarter;
        Load(std::string(c.statement) + "createNode joint -n \"j\";\n" +
             "\tsetAttr \".r\" -type \"double3\" " + q + " 0 0 ;\n" +
             "\tsetAttr \".jo\" -type \"double3\" 0 " + q + " 0 ;\n" +
             "\tsetAttr \".ra\" -type \"double3\" 0 0 " + q + " ;\n" +
             "createNode joint -n \"k\";\n" +
             "createNode animCurveTA -n \"k_rotateZ\";\n" +
             "\tsetAttr -s 2 \".ktv[0:1]\"  0 " + q + " 10 0;\n" +
             "connectAttr \"k_rotateZ.o\" \"k.rz\";\n");
        const SceneFrame* j = Frame("j");
        ASSERT_NE(j, nullptr);
        EXPECT_NEAR(j->restRotation.x, kPi / 2, 1e-6);
        EXPECT_NEAR(j->pivots.rotateAxis.z, kPi / 2, 1e-6);
        // The joint orientation is the quarter turn about y: x goes to -z.
        EXPECT_NEAR(j->jointOrientation._13, -1.0, 1e-6);
        const SceneFrame* k = Frame("k");
        ASSERT_EQ(k->keys[kChannelRZ].GetSize(), 2);
        EXPECT_NEAR(k->keys[kChannelRZ][0].value, 90.0, 1e-4);  // keys are kept in degrees
        loader.animationTime = 0.0f;
        loader.UpdateAnimation(0.0f);
        // The key's quarter turn about z: x goes to y.
        EXPECT_NEAR(k->TransformationMatrix._12, 1.0, 1e-5);
    }
}

TEST_F(SceneUnitsTest, RotationCurveTangentsAreWrittenInRadiansPerSecond) {
    // Keys (0, 0) and (24, 0) at film rate with fixed tangents leaving the first key at 1 radian
    // per second (57.3 degrees per second, 2.39 degrees per frame) and arriving flat, in a file
    // whose angular unit is degrees and in one whose unit is radians: the Hermite segment at frame
    // 12 is h = 0.125 * 24 frames * slope.
    const double slopeDegreesPerFrame = 180.0 / kPi / 24.0;
    const double expected = 0.125 * 24 * slopeDegreesPerFrame;
    for (const char* angular : {"degree", "radian"}) {
        SCOPED_TRACE(angular);
        Load(std::string("currentUnit -l centimeter -a ") + angular + " -t film;\n" +
             "createNode transform -n \"t\";\n"
             "createNode animCurveTA -n \"t_rotateX\";\n"
             "\tsetAttr \".tan\" 1;\n"
             "\tsetAttr -s 2 \".ktv[0:1]\"  0 0 24 0;\n"
             "\tsetAttr -s 2 \".kox[0:1]\" 1 1;\n"
             "\tsetAttr -s 2 \".koy[0:1]\" 1 0;\n"
             "\tsetAttr -s 2 \".kix[0:1]\" 1 1;\n"
             "\tsetAttr -s 2 \".kiy[0:1]\" 0 0;\n"
             "connectAttr \"t_rotateX.o\" \"t.rx\";\n");
        loader.animationTime = 0.0f;
        loader.UpdateAnimation(0.5f);  // frame 12
        const SceneFrame* t = Frame("t");
        const double radians = std::atan2(t->TransformationMatrix._23, t->TransformationMatrix._22);
        EXPECT_NEAR(radians * 180.0 / kPi, expected, 1e-3);
    }
    // A translation curve's tangents are centimetres per second, as its keys are kept.
    Load("currentUnit -l foot -t film;\n"
         "createNode transform -n \"t\";\n"
         "createNode animCurveTL -n \"t_translateX\";\n"
         "\tsetAttr \".tan\" 1;\n"
         "\tsetAttr -s 2 \".ktv[0:1]\"  0 0 24 0;\n"
         "\tsetAttr -s 2 \".kox[0:1]\" 1 1;\n"
         "\tsetAttr -s 2 \".koy[0:1]\" 24 0;\n"
         "\tsetAttr -s 2 \".kix[0:1]\" 1 1;\n"
         "\tsetAttr -s 2 \".kiy[0:1]\" 0 0;\n"
         "connectAttr \"t_translateX.o\" \"t.tx\";\n");
    loader.animationTime = 0.0f;
    loader.UpdateAnimation(0.5f);
    EXPECT_NEAR(Frame("t")->TransformationMatrix._41, 0.125 * 24 * 1.0, 1e-4);  // 1 cm per frame
}

TEST_F(SceneUnitsTest, AJointInFeetStandsOnItsBindPoseInCentimetres) {
    // A joint chain written as Maya writes a scene in feet: translations in feet, the bind pose
    // matrices in centimetres. At rest every joint stands where its bind pose says, and the mesh's
    // points, in feet like the translations, are one foot apart in centimetres.
    Load("currentUnit -l foot -a degree -t ntsc;\n"
         "createNode joint -n \"root\";\n"
         "\tsetAttr \".t\" -type \"double3\" 0 3 0 ;\n"
         "\tsetAttr \".bps\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 91.44 0 1;\n"
         "createNode joint -n \"tip\" -p \"root\";\n"
         "\tsetAttr \".t\" -type \"double3\" 0.5 0 0 ;\n"
         "\tsetAttr \".r\" -type \"double3\" 0 0 90 ;\n"
         "\tsetAttr \".bps\" -type \"matrix\" 0 1 0 0 -1 0 0 0 0 0 1 0 15.24 91.44 0 1;\n"
         "createNode transform -n \"box\";\n"
         "createNode mesh -n \"boxShape\" -p \"box\";\n"
         "\tsetAttr -s 3 \".vt[0:2]\"  0 0 0 1 0 0 0 1 0;\n"
         "\tsetAttr -s 3 \".ed[0:2]\"  0 1 0 1 2 0 2 0 0;\n"
         "\tsetAttr -ch 3 \".fc[0]\" -type \"polyFaces\" f 3 0 1 2;\n");
    loader.UpdateAnimation(0.0f);
    for (const char* name : {"root", "tip"}) {
        SCOPED_TRACE(name);
        const SceneFrame* j = Frame(name);
        ASSERT_NE(j, nullptr);
        D3DXMATRIX bind;
        ASSERT_NE(D3DXMatrixInverse(&bind, nullptr, &j->inverseBind), nullptr);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(j->combined.m[r][c], bind.m[r][c], 1e-4) << r << " " << c;
        }
    }
    ASSERT_EQ(loader.GetScene().meshes.size(), 1u);
    const D3DXVECTOR3 high = loader.GetScene().meshes[0].boundsMax;
    EXPECT_FLOAT_EQ(high.x, 30.48f);
    EXPECT_FLOAT_EQ(high.y, 30.48f);
}

TEST_F(SceneUnitsTest, PrimitiveCreatorsSizesAreInTheFilesLinearUnit) {
    // A polyCube of width 2, height 1 and depth 0.5 feet: its mesh spans 60.96 x 30.48 x 15.24 cm.
    Load("currentUnit -l foot;\n"
         "createNode transform -n \"cube\";\n"
         "createNode mesh -n \"cubeShape\" -p \"cube\";\n"
         "createNode polyCube -n \"polyCube1\";\n"
         "\tsetAttr \".w\" 2;\n\tsetAttr \".h\" 1;\n\tsetAttr \".d\" 0.5;\n"
         "connectAttr \"polyCube1.out\" \"cubeShape.i\";\n");
    ASSERT_EQ(loader.GetScene().meshes.size(), 1u);
    const D3DXVECTOR3 low = loader.GetScene().meshes[0].boundsMin, high = loader.GetScene().meshes[0].boundsMax;
    EXPECT_NEAR(high.x - low.x, 60.96, 1e-4);
    EXPECT_NEAR(high.y - low.y, 30.48, 1e-4);
    EXPECT_NEAR(high.z - low.z, 15.24, 1e-4);

    // The same cube with point 1 (x = 1 foot, z = 0.25 foot) moved a foot along x by a polyTweak on
    // the way and a foot along z by the shape's own ".pt": the offsets are feet too.
    Load("currentUnit -l foot;\n"
         "createNode transform -n \"cube\";\n"
         "createNode mesh -n \"cubeShape\" -p \"cube\";\n"
         "\tsetAttr \".pt[1]\" -type \"float3\" 0 0 1;\n"
         "createNode polyCube -n \"polyCube1\";\n"
         "\tsetAttr \".w\" 2;\n\tsetAttr \".h\" 1;\n\tsetAttr \".d\" 0.5;\n"
         "createNode polyTweak -n \"polyTweak1\";\n\tsetAttr \".tk[1]\" -type \"float3\" 1 0 0;\n"
         "connectAttr \"polyCube1.out\" \"polyTweak1.ip\";\nconnectAttr \"polyTweak1.out\" \"cubeShape.i\";\n");
    ASSERT_EQ(loader.GetScene().meshes.size(), 1u);
    const D3DXVECTOR3 tweakedLow = loader.GetScene().meshes[0].boundsMin;
    const D3DXVECTOR3 tweakedHigh = loader.GetScene().meshes[0].boundsMax;
    EXPECT_NEAR(tweakedLow.x, -30.48, 1e-4);
    EXPECT_NEAR(tweakedHigh.x, 60.96, 1e-4);
    EXPECT_NEAR(tweakedHigh.z, 7.62 + 30.48, 1e-4);
}

// The scenes saved in feet (joints in feet, bind poses in centimetres) stand on their bind pose:
// itguymft's joints, whose translations only its curves hold, at frame 0 of the curves; guard2b's
// at rest, with held keys before its first key (frame 1, a pose of its walk), all but the two toes
// and the two thumb ends, which the file translates by curves alone (no ".t") and which so stand
// on their parents at rest.
TEST(RealSceneUnits, ScenesInFeetStandOnTheirBindPose) {
    struct Case {
        const char* scene;
        bool heldKeys;
        std::vector<std::string> unset;  // joints the file gives no translation of their own
        int joints;                      // joints checked
    } cases[] = {
        {"cyberciege/itguymft.ma", false, {}, 45},
        {"cyberciege/guard2b.ma", true, {"toe_left", "toe_right", "thumb_end"}, 31},
    };
    for (const Case& c : cases) {
        const fs::path file = realdata::Dir() / c.scene;
        if (!fs::exists(file)) GTEST_SKIP() << "real scenes absent";
        SCOPED_TRACE(c.scene);
        IDirect3DDevice9 device;
        CSceneLoader loader;
        ASSERT_EQ(loader.Load(&device, file), S_OK);
        loader.steppedKeys = c.heldKeys;
        loader.UpdateAnimation(0.0f);
        int checked = 0;
        double worst = 0.0;
        std::vector<SceneFrame*> open{loader.rootFrame};
        while (!open.empty()) {
            SceneFrame* f = open.back();
            open.pop_back();
            for (SceneFrame* child = f->FirstChild(); child != nullptr; child = child->Sibling()) open.push_back(child);
            const std::string name = f->Name ? f->Name : "";
            if (!f->joint || std::find(c.unset.begin(), c.unset.end(), name) != c.unset.end()) continue;
            D3DXMATRIX bind;
            ASSERT_NE(D3DXMatrixInverse(&bind, nullptr, &f->inverseBind), nullptr);
            for (int r = 0; r < 4; ++r) {
                for (int col = 0; col < 4; ++col) worst = std::max(worst, std::fabs(double(f->combined.m[r][col]) - bind.m[r][col]));
            }
            ++checked;
        }
        EXPECT_EQ(checked, c.joints);
        EXPECT_LT(worst, 1e-3);  // centimetres; the joints stood at 1/30.48 of their place before
    }
}

}  // namespace
