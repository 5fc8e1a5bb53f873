// Tests of bone display: which lines are drawn, from where to where, in what order, with what
// transform and colour, using a line object that records its calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/Line.h"
#include "scene/CSceneLoader.h"
#include "skeleton/TestFrames.h"

namespace {

class RecordingLine : public ID3DXLine {
public:
    struct Segment {
        D3DXVECTOR3 from, to;
    };
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Begin() override {
        calls += "B";
        return S_OK;
    }
    HRESULT DrawTransform(const D3DXVECTOR3* points, DWORD count, const D3DXMATRIX* transform, D3DCOLOR color) override {
        calls += "L";
        EXPECT_EQ(count, 2u);
        EXPECT_EQ(color, 0xff000000u);
        EXPECT_TRUE(MatrixNear(*transform, expectedTransform, 0));
        segments.push_back({points[0], points[1]});
        return S_OK;
    }
    HRESULT End() override {
        calls += "E";
        return S_OK;
    }
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

    std::string calls;
    std::vector<Segment> segments;
    D3DXMATRIX expectedTransform;
};

void ExpectSegment(const RecordingLine::Segment& s, D3DXVECTOR3 from, D3DXVECTOR3 to) {
    EXPECT_EQ(s.from.x, from.x);
    EXPECT_EQ(s.from.y, from.y);
    EXPECT_EQ(s.from.z, from.z);
    EXPECT_EQ(s.to.x, to.x);
    EXPECT_EQ(s.to.y, to.y);
    EXPECT_EQ(s.to.z, to.z);
}

TEST(DrawBones, LinesBetweenJointsOnly) {
    CSceneLoader loader;
    loader.rootFrame = MakeRoot();
    // root -> j1 (joint) -> j4 (joint) -> j6 (joint, hidden) -> j7; j1 -> c (transform) -> j5;
    // t (transform) -> j3 (joint) -> j8; j2 (joint)
    SceneFrame* j1 = AddChild(loader.rootFrame, MakeFrame(u"j1", 1, 0, 0, true));
    SceneFrame* t = AddChild(loader.rootFrame, MakeFrame(u"t", 0, 5, 0, false));
    AddChild(loader.rootFrame, MakeFrame(u"j2", 0, 0, 3, true));
    SceneFrame* j3 = AddChild(t, MakeFrame(u"j3", 2, 0, 0, true));
    SceneFrame* j4 = AddChild(j1, MakeFrame(u"j4", 0, 1, 0, true));
    SceneFrame* c = AddChild(j1, MakeFrame(u"c", 0, 0, 1, false));
    AddChild(c, MakeFrame(u"j5", 0, 0, 1, true));
    SceneFrame* j6 = AddChild(j4, MakeFrame(u"j6", 0, 1, 0, true));
    j6->restVisible = false;
    AddChild(j6, MakeFrame(u"j7", 0, 1, 0, true));
    AddChild(j3, MakeFrame(u"j8", 0, 1, 0, true));
    loader.UpdateAnimation(0);

    RecordingLine line;
    line.expectedTransform = Translation(7, 8, 9);
    loader.DrawBones(&line, line.expectedTransform);
    // No line from the root, from t to j3 or from c to j5; none to the hidden j6 or below it.
    EXPECT_EQ(line.calls, "BLLE");
    ASSERT_EQ(line.segments.size(), 2u);
    ExpectSegment(line.segments[0], {2, 5, 0}, {2, 6, 0});  // j3 -> j8 under the transform t
    ExpectSegment(line.segments[1], {1, 0, 0}, {1, 1, 0});  // j1 -> j4
}

TEST(DrawBones, NothingToDraw) {
    RecordingLine line;
    CSceneLoader loader;
    loader.DrawBones(&line, Identity());  // nothing loaded
    loader.rootFrame = MakeRoot();
    loader.DrawBones(&line, Identity());  // a root without children
    EXPECT_EQ(line.calls, "");
    SceneFrame* t = AddChild(loader.rootFrame, MakeFrame(u"t", 1, 0, 0, false));
    AddChild(t, MakeFrame(u"mesh parent", 0, 1, 0, false));
    loader.UpdateAnimation(0);
    loader.DrawBones(&line, Identity());  // transforms only
    EXPECT_EQ(line.calls, "BE");
    loader.DrawBones(nullptr, Identity());
}

}  // namespace
