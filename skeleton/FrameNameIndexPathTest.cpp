// Tests of DAG paths in the frame name index: on random trees whose names repeat, but never among
// siblings (as in Maya), a path finds what a plain scan finds: of the frames it fits, the one the
// search from the root meets first.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "skeleton/FrameNameIndex.h"
#include "skeleton/TestFrames.h"
#include "system/TextConversion.h"

namespace {

const char16_t* const kNames[] = {u"a", u"b", u"c", u"d"};

struct Tree {
    explicit Tree(unsigned seed, int count) {
        root = MakeRoot();
        index.Reset(root, count);
        frames.push_back(root);
        parents.push_back(-1);
        std::mt19937 random(seed);
        std::vector<int> used(1, 0);  // per frame, a bit per name its children bear
        while (static_cast<int>(frames.size()) <= count) {
            // Halfway, a path lookup: the path tables are made then and kept up to date after.
            if (static_cast<int>(frames.size()) == count / 2) index.Find("|a|b");
            const int parent = static_cast<int>(random() % frames.size());
            const int name = static_cast<int>(random() % 4);
            if (used[parent] & (1 << name)) continue;
            used[parent] |= 1 << name;
            used.push_back(0);
            SceneFrame* frame = MakeFrame(kNames[name]);
            EXPECT_EQ(index.Append(frames[parent], frame), S_OK);
            frames.push_back(frame);
            parents.push_back(parent);
        }
    }
    ~Tree() { DestroyFrameTree(root); }

    // The frames in the order of the search from the root: this frame, the next sibling's subtree,
    // then the first child's subtree.
    std::vector<SceneFrame*> SearchOrder() const {
        std::vector<SceneFrame*> order;
        std::function<void(SceneFrame*)> visit = [&](SceneFrame* f) {
            if (f == nullptr) return;
            order.push_back(f);
            visit(f->Sibling());
            visit(f->FirstChild());
        };
        visit(root);
        return order;
    }

    // Whether frame f's own name and chain of parents bear the components, up to the root's
    // children when anchored.
    bool Fits(int f, const std::vector<std::u16string>& components, bool anchored) const {
        for (int k = static_cast<int>(components.size()) - 1; k >= 0; --k) {
            if (f <= 0 || !FrameNameEquals(frames[f]->Name, WideToBytes(components[k]))) return false;
            f = parents[f];
        }
        return !anchored || f == 0;
    }

    SceneFrame* root;
    FrameNameIndex index;
    std::vector<SceneFrame*> frames;
    std::vector<int> parents;
};

TEST(FrameNameIndexPaths, PathsFindWhatAScanFinds) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        Tree tree(seed, 150);
        const std::vector<SceneFrame*> order = tree.SearchOrder();
        std::mt19937 random(seed * 7919);
        for (int query = 0; query < 200; ++query) {
            const bool anchored = random() % 2 == 0;
            const int length = 1 + static_cast<int>(random() % 3);
            if (!anchored && length == 1) continue;  // a whole name, not a path
            std::vector<std::u16string> components;
            std::u16string path = anchored ? u"|" : u"";
            for (int k = 0; k < length; ++k) {
                components.push_back(kNames[random() % 4]);
                path += (k > 0 ? u"|" : u"") + components.back();
            }
            SceneFrame* expected = nullptr;
            for (SceneFrame* f : order) {
                int at = 0;
                while (tree.frames[at] != f) ++at;
                if (tree.Fits(at, components, anchored)) {
                    expected = f;
                    break;
                }
            }
            ASSERT_EQ(tree.index.Find(WideToBytes(path)), expected) << "seed " << seed << " path " << WideToBytes(path);
        }
    }
}

TEST(FrameNameIndexPaths, MalformedPathsAndWholeNames) {
    Tree tree(3, 40);
    for (const char16_t* path : {u"|", u"a|", u"|a|", u"a||b", u"||a", u"|zz", u"zz|a"}) {
        EXPECT_EQ(tree.index.Find(WideToBytes(path)), nullptr) << WideToBytes(path);
    }
    // A whole name still answers the first frame the search meets, paths aside.
    EXPECT_EQ(tree.index.Find("a"), FindFrame(tree.root, u"a"));
}

TEST(FrameNameIndexPaths, SiblingsOfOneNameFollowTheFirst) {
    // Two top frames "c" (Maya never writes that): a path goes on from the first of them.
    SceneFrame* root = MakeRoot();
    FrameNameIndex index;
    index.Reset(root);
    SceneFrame* c1 = MakeFrame(u"c");
    SceneFrame* c2 = MakeFrame(u"c");
    SceneFrame* a2 = MakeFrame(u"a");
    ASSERT_EQ(index.Append(root, c1), S_OK);
    ASSERT_EQ(index.Append(root, c2), S_OK);
    ASSERT_EQ(index.Append(c2, a2), S_OK);
    EXPECT_EQ(index.Find("|c"), c1);
    EXPECT_EQ(index.Find("|c|a"), nullptr);
    EXPECT_EQ(index.Find("c|a"), a2);  // a path not anchored starts at every frame "c"
    DestroyFrameTree(root);
}

}  // namespace
