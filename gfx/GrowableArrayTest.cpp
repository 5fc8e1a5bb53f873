// Tests of GrowableArray: the growth rule, argument errors, releasing, and the deep copy and
// emptying of nested arrays (leaks show under the sanitizer build).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/GrowableArray.h"

namespace {

TEST(GrowableArrayTest, CapacityGrowsBy16ThenDoublingOrToTheRequest) {
    struct Step {
        int reserve;
        int capacity;  // after the call
    };
    // Each row continues from the previous one on the same array.
    const std::vector<Step> steps = {
        {1, 16}, {16, 16}, {17, 32}, {20, 32}, {33, 64}, {200, 200}, {201, 400}, {10, 400},
    };
    GrowableArray<int> a;
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
    for (const Step& s : steps) {
        EXPECT_EQ(a.Reserve(s.reserve), S_OK);
        EXPECT_EQ(a.GetCapacity(), s.capacity) << "Reserve(" << s.reserve << ")";
        EXPECT_EQ(a.GetSize(), 0);  // Reserve never changes the count
    }
    // A first request larger than 16 is taken as it is.
    GrowableArray<int> b;
    EXPECT_EQ(b.Reserve(100), S_OK);
    EXPECT_EQ(b.GetCapacity(), 100);
}

TEST(GrowableArrayTest, AddGrowsAndKeepsValues) {
    GrowableArray<int> a;
    std::vector<int> capacities;
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(a.Add(i * 3), S_OK);
        capacities.push_back(a.GetCapacity());
    }
    EXPECT_EQ(a.GetSize(), 40);
    EXPECT_EQ(capacities[0], 16);
    EXPECT_EQ(capacities[15], 16);
    EXPECT_EQ(capacities[16], 32);
    EXPECT_EQ(capacities[32], 64);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(a[i], i * 3);
    // Adding an element of the array itself survives the reallocation that the add causes.
    GrowableArray<int> b;
    for (int i = 0; i < 16; ++i) b.Add(i);
    ASSERT_EQ(b.GetCapacity(), 16);
    ASSERT_EQ(b.Add(b[3]), S_OK);
    EXPECT_EQ(b[16], 3);
}

TEST(GrowableArrayTest, InvalidArguments) {
    GrowableArray<int> a;
    a.Add(5);
    a.Add(6);
    EXPECT_EQ(a.Reserve(-1), E_INVALIDARG);
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a.GetCapacity(), 16);
    for (int i : {-1, 2, 3, 1 << 30}) EXPECT_EQ(a.SetAt(i, 9), E_INVALIDARG) << i;
    EXPECT_EQ(a.SetAt(1, 9), S_OK);
    EXPECT_EQ(a[0], 5);
    EXPECT_EQ(a[1], 9);
    GrowableArray<int> empty;
    EXPECT_EQ(empty.SetAt(0, 1), E_INVALIDARG);
}

TEST(GrowableArrayTest, ReserveZeroAndRemoveAllRelease) {
    GrowableArray<float> a;
    for (int i = 0; i < 20; ++i) a.Add(float(i));
    EXPECT_EQ(a.Reserve(0), S_OK);
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    a.Add(1.5f);
    EXPECT_EQ(a.GetCapacity(), 16);
    a.RemoveAll();
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    a.RemoveAll();  // twice is harmless
    EXPECT_EQ(a.GetSize(), 0);

    // Empty keeps the buffer for refilling; nested arrays are emptied all the same.
    for (int i = 0; i < 20; ++i) a.Add(float(i));
    // The buffer's address is kept as a number: had Add moved the buffer, the old pointer would no
    // longer be one to compare or print.
    const std::uintptr_t buffer = reinterpret_cast<std::uintptr_t>(a.GetData());
    a.Empty();
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetCapacity(), 32);
    a.Add(7.0f);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.GetData()), buffer);
    EXPECT_EQ(a[0], 7.0f);
    GrowableArray<GrowableArray<int>> nested;
    GrowableArray<int> inner;
    inner.Add(1);
    nested.Add(inner);
    nested.Empty();
    EXPECT_EQ(nested.GetSize(), 0);
}

TEST(GrowableArrayTest, AssignmentCopiesAndSelfAssignmentKeeps) {
    GrowableArray<int> a, b;
    for (int i = 0; i < 5; ++i) a.Add(i);
    for (int i = 0; i < 30; ++i) b.Add(100 + i);
    b = a;
    ASSERT_EQ(b.GetSize(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b[i], i);
    EXPECT_NE(b.GetData(), a.GetData());
    EXPECT_EQ(b.GetCapacity(), 16);  // rebuilt by Add from empty

    GrowableArray<int>& self = a;
    a = self;
    ASSERT_EQ(a.GetSize(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a[i], i);

    GrowableArray<int> c(a);
    a.SetAt(0, 42);
    EXPECT_EQ(c[0], 0);
}

TEST(GrowableArrayTest, NestedArraysAreCopiedDeeplyAndEmptied) {
    GrowableArray<GrowableArray<int>> outer;
    for (int i = 0; i < 20; ++i) {
        GrowableArray<int> inner;
        for (int k = 0; k <= i; ++k) inner.Add(i * 100 + k);
        ASSERT_EQ(outer.Add(inner), S_OK);
    }
    ASSERT_EQ(outer.GetSize(), 20);
    EXPECT_EQ(outer[19].GetSize(), 20);
    EXPECT_EQ(outer[19][19], 1919);

    GrowableArray<GrowableArray<int>> copy;
    copy.Add(GrowableArray<int>());
    copy[0].Add(7);
    copy = outer;
    ASSERT_EQ(copy.GetSize(), 20);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(copy[i].GetSize(), i + 1);
        EXPECT_NE(copy[i].GetData(), outer[i].GetData());
        EXPECT_EQ(copy[i][i], i * 100 + i);
    }
    // Changing the copy leaves the source alone.
    copy[3].SetAt(0, -1);
    copy[3].Add(5);
    EXPECT_EQ(outer[3][0], 300);
    EXPECT_EQ(outer[3].GetSize(), 4);

    // Self-assignment of a nested array keeps every inner array.
    auto& alias = outer;
    outer = alias;
    ASSERT_EQ(outer.GetSize(), 20);
    EXPECT_EQ(outer[5][5], 505);

    // An element of the array added to the same array is copied before any reallocation.
    GrowableArray<GrowableArray<int>> grow;
    for (int i = 0; i < 16; ++i) {
        grow.Add(GrowableArray<int>());
        grow[i].Add(i);
    }
    ASSERT_EQ(grow.Add(grow[2]), S_OK);
    EXPECT_EQ(grow[16][0], 2);
    EXPECT_NE(grow[16].GetData(), grow[2].GetData());

    // SetAt copies deeply too.
    ASSERT_EQ(grow.SetAt(0, grow[5]), S_OK);
    EXPECT_EQ(grow[0][0], 5);
    EXPECT_NE(grow[0].GetData(), grow[5].GetData());

    // RemoveAll empties the inner arrays (no leak under the sanitizer) and releases the outer buffer.
    outer.RemoveAll();
    EXPECT_EQ(outer.GetSize(), 0);
    EXPECT_EQ(outer.GetData(), nullptr);
    copy.Reserve(0);
    EXPECT_EQ(copy.GetSize(), 0);

    // Three levels deep.
    GrowableArray<GrowableArray<GrowableArray<int>>> deep, deepCopy;
    deep.Add(GrowableArray<GrowableArray<int>>());
    deep[0].Add(GrowableArray<int>());
    deep[0][0].Add(11);
    deepCopy = deep;
    deep[0][0].SetAt(0, 12);
    EXPECT_EQ(deepCopy[0][0][0], 11);
}

TEST(GrowableArrayTest, AddRangeAppendsValuesOrZerosAfterWhatIsThere) {
    GrowableArray<int> a;
    const int values[] = {7, -1, 3};
    ASSERT_EQ(a.Add(5), S_OK);
    EXPECT_EQ(a.AddRange(values, 3), S_OK);
    EXPECT_EQ(a.AddRange(nullptr, 2), S_OK);
    EXPECT_EQ(a.AddRange(values, 0), S_OK);
    EXPECT_EQ(a.AddRange(values, -1), E_INVALIDARG);
    const int expected[] = {5, 7, -1, 3, 0, 0};
    ASSERT_EQ(a.GetSize(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], expected[i]) << i;
    // Past the first capacity, as one growth.
    GrowableArray<int> b;
    std::vector<int> many(40, 9);
    EXPECT_EQ(b.AddRange(many.data(), 40), S_OK);
    EXPECT_EQ(b.GetSize(), 40);
    EXPECT_EQ(b[39], 9);
}

}  // namespace
