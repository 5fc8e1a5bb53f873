// Tests of the frame tree: frame creation, lookup order, the matrix passes and walks over trees far
// deeper and wider than a call stack would allow.
#include "skeleton/FrameTree.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "skeleton/TestFrames.h"

namespace {

TEST(CreateSceneFrame, NamesAndZeroFields) {
    struct Case {
        const char16_t* name;
        std::string expected;
    } cases[] = {
        {u"joint1", "joint1"},
        {nullptr, "<no_name>"},
        {u"", ""},
        {u"caf\u00e9", "caf\xe9"},   // one byte per code unit
        {u"\u0100x", "?x"},          // a unit beyond one byte has no byte of its own
    };
    for (const Case& c : cases) {
        SceneFrame* frame = CreateSceneFrame(c.name);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(std::string(frame->Name), c.expected);
        EXPECT_TRUE(MatrixNear(frame->TransformationMatrix, D3DXMATRIX(), 0));
        EXPECT_TRUE(MatrixNear(frame->combined, D3DXMATRIX(), 0));
        EXPECT_TRUE(MatrixNear(frame->inverseBind, D3DXMATRIX(), 0));
        EXPECT_EQ(frame->pFrameSibling, nullptr);
        EXPECT_EQ(frame->pFrameFirstChild, nullptr);
        EXPECT_EQ(frame->pMeshContainer, nullptr);
        EXPECT_FALSE(frame->joint);
        for (const auto& keys : frame->keys) EXPECT_EQ(keys.GetSize(), 0);
        DestroyFrameTree(frame);
    }
}

TEST(FindFrame, SiblingsSubtreesBeforeChildrenFirstMatchWins) {
    // root -> a1 (child n, grandchild deep), a2 (child n), a3 (named n itself, later on the chain)
    SceneFrame* root = MakeRoot();
    SceneFrame* a1 = AddChild(root, MakeFrame(u"a1"));
    SceneFrame* a2 = AddChild(root, MakeFrame(u"a2"));
    SceneFrame* a3 = AddChild(root, MakeFrame(u"n"));
    SceneFrame* n1 = AddChild(a1, MakeFrame(u"n"));
    SceneFrame* n2 = AddChild(a2, MakeFrame(u"n"));
    SceneFrame* deep = AddChild(n1, MakeFrame(u"deep"));
    AddChild(a3, MakeFrame(u"a1"));

    EXPECT_EQ(FindFrame(root, u" < Root Frame > "), root);
    EXPECT_EQ(FindFrame(root, u"n"), a3);    // a frame of the chain before anything below it
    EXPECT_EQ(FindFrame(a1, u"n"), a3);      // a walk started at a1 covers its later siblings too
    EXPECT_EQ(FindFrame(n1, u"n"), n1);
    EXPECT_EQ(FindFrame(a1, u"a1"), a1);     // an ancestor before its descendants
    EXPECT_EQ(FindFrame(root, u"deep"), deep);
    EXPECT_EQ(FindFrame(a2, u"deep"), nullptr);  // a1's subtree is not below a2's chain
    EXPECT_EQ(FindFrame(root, u"N"), nullptr);   // letter case counts
    EXPECT_EQ(FindFrame(root, u"a"), nullptr);   // whole names only
    EXPECT_EQ(FindFrame(root, std::u16string(u"n\0", 2)), nullptr);
    EXPECT_EQ(FindFrame(nullptr, u"n"), nullptr);

    // Without a3, a later sibling's subtree comes before an earlier sibling's.
    a3->Name[0] = 'm';
    EXPECT_EQ(FindFrame(root, u"n"), n2);
    DestroyFrameTree(root);
}

TEST(FrameMatrices, CombinedFromParentsAndInverseBind) {
    SceneFrame* root = MakeRoot();
    SceneFrame* a = AddChild(root, MakeFrame(u"a", 1, 0, 0));
    SceneFrame* b = AddChild(a, MakeFrame(u"b", 0, 2, 0));
    SceneFrame* c = AddChild(root, MakeFrame(u"c", 0, 0, 3));
    SceneFrame* d = AddChild(b, MakeFrame(u"d"));
    D3DXMatrixScaling(&d->TransformationMatrix, 2, 2, 2);

    const D3DXMATRIX parent = Translation(10, 0, 0);
    UpdateFrameMatrices(a, &parent);
    EXPECT_TRUE(MatrixNear(a->combined, Translation(11, 0, 0)));
    EXPECT_TRUE(MatrixNear(b->combined, Translation(11, 2, 0)));
    EXPECT_TRUE(MatrixNear(c->combined, Translation(10, 0, 3)));  // a sibling takes the same parent matrix
    D3DXMATRIX expected;
    D3DXMatrixScaling(&expected, 2, 2, 2);
    expected._41 = 11;
    expected._42 = 2;
    EXPECT_TRUE(MatrixNear(d->combined, expected));
    EXPECT_TRUE(MatrixNear(root->combined, Identity()));  // the start's parent is not touched

    d->combined = D3DXMATRIX();  // singular: no inverse
    ComputeInverseBind(a);
    EXPECT_TRUE(MatrixNear(a->inverseBind, Translation(-11, 0, 0)));
    EXPECT_TRUE(MatrixNear(c->inverseBind, Translation(-10, 0, -3)));
    EXPECT_TRUE(MatrixNear(d->inverseBind, Identity(), 0));
    EXPECT_TRUE(MatrixNear(root->inverseBind, D3DXMATRIX(), 0));

    // The parent matrix may be one the pass itself rewrites.
    UpdateFrameMatrices(b, &a->combined);
    EXPECT_TRUE(MatrixNear(b->combined, Translation(11, 2, 0)));
    DestroyFrameTree(root);
}

TEST(ComposeLocalMatrix, ScaleThenRotationsThenJointOrientation) {
    D3DXMATRIX orient;
    D3DXMatrixRotationZ(&orient, 1.5707964f);
    D3DXMATRIX local;
    ComposeLocalMatrix(&local, D3DXVECTOR3(2, 1, 1), D3DXVECTOR3(0, 1.5707964f, 0), orient);
    // (1, 0, 0) scaled to (2, 0, 0), turned about Y to (0, 0, -2), then about Z (unchanged).
    D3DXVECTOR3 p(1, 0, 0), out;
    D3DXVec3TransformCoord(&out, &p, &local);
    EXPECT_NEAR(out.x, 0, 1e-5);
    EXPECT_NEAR(out.y, 0, 1e-5);
    EXPECT_NEAR(out.z, -2, 1e-5);
    // (0, 1, 0): Y turn leaves it, Z turn carries it to (-1, 0, 0).
    p = D3DXVECTOR3(0, 1, 0);
    D3DXVec3TransformCoord(&out, &p, &local);
    EXPECT_NEAR(out.x, -1, 1e-5);
    EXPECT_NEAR(out.y, 0, 1e-5);
    EXPECT_EQ(local._41, 0);
}

// Trees of 200000 frames in one chain, both as a line of descendants and as a line of siblings,
// go through every pass without recursion (the sanitizer build has a small stack budget per frame).
class LongChain : public ::testing::TestWithParam<bool> {};

TEST_P(LongChain, EveryPassWalksIt) {
    const bool deep = GetParam();
    constexpr int kCount = 200000;
    SceneFrame* root = MakeRoot();
    SceneFrame* last = root;
    SceneFrame* previous = nullptr;
    for (int i = 0; i < kCount; ++i) {
        SceneFrame* frame = MakeFrame(i + 1 == kCount ? u"last" : u"f", 1, 0, 0, true);
        if (deep) {
            last->pFrameFirstChild = frame;
        } else if (previous == nullptr) {
            root->pFrameFirstChild = frame;
        } else {
            previous->pFrameSibling = frame;
        }
        previous = last = frame;
    }
    EXPECT_EQ(FindFrame(root, u"last"), last);
    EXPECT_EQ(FindFrame(root, u"missing"), nullptr);
    UpdateFrameMatrices(root->FirstChild(), &root->TransformationMatrix);
    EXPECT_FLOAT_EQ(last->combined._41, deep ? float(kCount) : 1.0f);
    ComputeInverseBind(root->FirstChild());
    EXPECT_FLOAT_EQ(last->inverseBind._41, deep ? -float(kCount) : -1.0f);
    DestroyFrameTree(root);  // the sanitizer build reports any frame left behind
}

INSTANTIATE_TEST_SUITE_P(DeepAndWide, LongChain, ::testing::Bool());

TEST(DestroyFrameTree, NullAndBushyTrees) {
    DestroyFrameTree(nullptr);
    SceneFrame* root = MakeRoot();
    std::vector<SceneFrame*> frames{root};
    for (int i = 0; i < 1000; ++i) {
        SceneFrame* frame = MakeFrame(u"x");
        frame->keys[kChannelTX].Add(AnimKey{1, 2.0f});
        AddChild(frames[(i * 7919) % frames.size()], frame);
        frames.push_back(frame);
    }
    DestroyFrameTree(root);
}

// EulerAnglesOf undoes ComposeLocalMatrix's rotations in every rotate order, also where the middle
// rotation is at a right angle (the matrices agree; the angles need not).
TEST(EulerAngles, GiveBackTheRotationInEveryRotateOrder) {
    constexpr float kDegree = 3.14159265358979f / 180.0f;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const D3DXVECTOR3 cases[] = {
        {0, 0, 0}, {30, 0, 0}, {0, -45, 0}, {0, 0, 120}, {10, 20, 30}, {-170, 60, 95},
        {45, 90, 30},   // the middle axis at a right angle: only the sum of the others counts
        {-20, -90, 70},
    };
    for (int order = 0; order < 6; ++order) {
        for (const D3DXVECTOR3& degrees : cases) {
            const D3DXVECTOR3 angles(degrees.x * kDegree, degrees.y * kDegree, degrees.z * kDegree);
            // The middle axis of the order takes the case's y angle, so that the right-angle cases
            // are the locked ones whatever the order.
            static constexpr int kMiddle[6] = {1, 2, 0, 2, 0, 1};
            D3DXVECTOR3 rotation = angles;
            float* axes[3] = {&rotation.x, &rotation.y, &rotation.z};
            std::swap(*axes[1], *axes[kMiddle[order]]);
            D3DXMATRIX m, back;
            ComposeLocalMatrix(&m, D3DXVECTOR3(1, 1, 1), rotation, identity, order);
            const D3DXVECTOR3 found = EulerAnglesOf(m, order);
            ComposeLocalMatrix(&back, D3DXVECTOR3(1, 1, 1), found, identity, order);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(back.m[r][c], m.m[r][c], 2e-5f)
                        << "order " << order << " angles " << degrees.x << " " << degrees.y << " " << degrees.z;
        }
    }
}

}  // namespace
