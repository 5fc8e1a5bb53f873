// Tests of the frame name index: on random trees with repeated names it answers what the plain
// search from the root answers, and the trees it builds equal those that D3DXFrameAppendChild builds.
#include "skeleton/FrameNameIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "skeleton/TestFrames.h"
#include "system/TextConversion.h"

namespace {

const std::u16string kNames[] = {u"a", u"b", u"c", u"d", u" < Root Frame > "};

// Shape of a random tree: how the parent of each new frame is chosen.
enum class Shape { kUniform, kDeep, kWide, kRecent };

int PickParent(Shape shape, std::mt19937& random, int count) {
    switch (shape) {
        case Shape::kUniform: return std::uniform_int_distribution<int>(0, count - 1)(random);
        case Shape::kDeep: return random() % 4 == 0 ? std::uniform_int_distribution<int>(0, count - 1)(random) : count - 1;
        case Shape::kWide: return random() % 8 == 0 ? std::uniform_int_distribution<int>(0, count - 1)(random) : 0;
        case Shape::kRecent: return std::max(0, count - 1 - static_cast<int>(random() % 5));
    }
    return 0;
}

bool SameShape(const std::vector<SceneFrame*>& as, const std::vector<SceneFrame*>& bs) {
    // Frame i of one tree must link to the counterparts of what frame i of the other links to.
    auto place = [](const std::vector<SceneFrame*>& list, const SceneFrame* f) {
        if (f == nullptr) return -1;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i] == f) return static_cast<int>(i);
        }
        return -2;
    };
    for (size_t i = 0; i < as.size(); ++i) {
        if (place(as, as[i]->Sibling()) != place(bs, bs[i]->Sibling())) return false;
        if (place(as, as[i]->FirstChild()) != place(bs, bs[i]->FirstChild())) return false;
    }
    return true;
}

class RandomTrees : public ::testing::TestWithParam<Shape> {};

TEST_P(RandomTrees, FindAgreesWithTheWalkAndAppendsMatch) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        SceneFrame* root = MakeRoot();
        SceneFrame* plainRoot = MakeRoot();
        FrameNameIndex index;
        index.Reset(root);
        std::vector<SceneFrame*> frames{root}, plainFrames{plainRoot};
        constexpr int kFrames = 1500;
        for (int i = 1; i <= kFrames; ++i) {
            int parent = PickParent(GetParam(), random, static_cast<int>(frames.size()));
            const std::u16string& name = kNames[random() % 5];
            SceneFrame* frame = MakeFrame(name.c_str());
            ASSERT_EQ(index.Append(frames[parent], frame), S_OK);
            frames.push_back(frame);
            plainFrames.push_back(AddChild(plainFrames[parent], MakeFrame(name.c_str())));
            if (i % 20 == 0 || i < 40) {
                for (const std::u16string& n : kNames) {
                    ASSERT_EQ(index.Find(WideToBytes(n)), FindFrame(root, n)) << "seed " << seed << ", frame " << i;
                }
            }
        }
        EXPECT_TRUE(SameShape(frames, plainFrames)) << "seed " << seed;
        EXPECT_EQ(index.Find("missing"), nullptr);
        DestroyFrameTree(root);
        DestroyFrameTree(plainRoot);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RandomTrees,
                         ::testing::Values(Shape::kUniform, Shape::kDeep, Shape::kWide, Shape::kRecent));

TEST(FrameNameIndex, RefusesWhatItCannotIndex) {
    SceneFrame* root = MakeRoot();
    SceneFrame* stranger = MakeFrame(u"s");
    FrameNameIndex index;
    index.Reset(root);
    SceneFrame* a = MakeFrame(u"a");
    ASSERT_EQ(index.Append(root, a), S_OK);
    EXPECT_EQ(index.Append(root, a), E_INVALIDARG);               // already in the tree
    SceneFrame* x = MakeFrame(u"x");
    EXPECT_EQ(index.Append(stranger, x), E_INVALIDARG) << "parent from another tree";
    SceneFrame* pair = MakeFrame(u"p");
    AddChild(pair, MakeFrame(u"q"));
    EXPECT_EQ(index.Append(root, pair), E_INVALIDARG);            // not a single frame
    EXPECT_EQ(index.Append(root, nullptr), E_INVALIDARG);
    EXPECT_EQ(root->FirstChild(), a);
    EXPECT_EQ(a->Sibling(), nullptr);
    EXPECT_EQ(index.Find(" < Root Frame > "), root);
    EXPECT_EQ(index.Find("\xc5\xa1"), nullptr);  // no frame bears these bytes
    DestroyFrameTree(root);
    DestroyFrameTree(stranger);
    DestroyFrameTree(pair);
    DestroyFrameTree(x);
}

TEST(FrameNameIndex, DeepChainOfEqualNames) {
    // Every frame bears the same name: the shallowest stays the answer, and every comparison climbs
    // a chain of 100000 ancestors in logarithmic steps.
    SceneFrame* root = MakeRoot();
    FrameNameIndex index;
    index.Reset(root);
    SceneFrame* first = MakeFrame(u"j");
    ASSERT_EQ(index.Append(root, first), S_OK);
    SceneFrame* last = first;
    for (int i = 0; i < 100000; ++i) {
        SceneFrame* frame = MakeFrame(u"j");
        ASSERT_EQ(index.Append(last, frame), S_OK);
        last = frame;
    }
    EXPECT_EQ(index.Find("j"), first);
    SceneFrame* late = MakeFrame(u"j");
    ASSERT_EQ(index.Append(root, late), S_OK);  // on the first chain, after first
    EXPECT_EQ(index.Find("j"), first);
    EXPECT_EQ(FindFrame(root, u"j"), first);
    DestroyFrameTree(root);
}

TEST(FrameNameIndex, TwoDeepChainsOfEqualNames) {
    // Two chains of 100000 frames below two frames of the root's chain, grown in turns, all below the
    // top named alike: every comparison climbs both chains to the root to tell them apart. The frame
    // below the later top frame comes first.
    SceneFrame* root = MakeRoot();
    FrameNameIndex index;
    index.Reset(root);
    SceneFrame* tops[2] = {MakeFrame(u"top"), MakeFrame(u"top")};
    ASSERT_EQ(index.Append(root, tops[0]), S_OK);
    ASSERT_EQ(index.Append(root, tops[1]), S_OK);
    SceneFrame* ends[2] = {tops[0], tops[1]};
    SceneFrame* firstBelowLater = nullptr;
    for (int i = 0; i < 100000; ++i) {
        for (int side = 0; side < 2; ++side) {
            SceneFrame* frame = MakeFrame(u"x");
            ASSERT_EQ(index.Append(ends[side], frame), S_OK);
            if (side == 1 && firstBelowLater == nullptr) firstBelowLater = frame;
            ends[side] = frame;
        }
    }
    EXPECT_EQ(index.Find("top"), tops[0]);
    EXPECT_EQ(index.Find("x"), firstBelowLater);
    EXPECT_EQ(FindFrame(root, u"x"), firstBelowLater);
    DestroyFrameTree(root);
}

}  // namespace
