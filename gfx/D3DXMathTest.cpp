// Tests of the D3DX-style math: hand-computed tables for each operation, product order,
// inverse and quaternion round trips, and the w division of TransformCoord.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <functional>
#include <vector>

#include "gfx/D3DXMath.h"
#include "gfx/MatrixRows.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kH = 0.70710678f;  // sqrt(1/2)

D3DXMATRIX Rows(std::initializer_list<float> v) {
    D3DXMATRIX m;
    int i = 0;
    for (float f : v) m.m[i / 4][i % 4] = f, ++i;
    return m;
}

void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tol, const char* what) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], tol * std::max(1.0f, std::fabs(b.m[i][j]))) << what << " element _" << i + 1 << j + 1;
}

D3DXMATRIX Identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

TEST(D3DXMathTest, ConstructorsAgreeWithTheirTables) {
    const float c30 = 0.8660254f, s30 = 0.5f;
    struct Case {
        const char* name;
        std::function<void(D3DXMATRIX*)> make;
        D3DXMATRIX expected;
    };
    const std::vector<Case> cases = {
        {"identity", [](D3DXMATRIX* m) { D3DXMatrixIdentity(m); },
         Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"rotX 90", [](D3DXMATRIX* m) { D3DXMatrixRotationX(m, kPi / 2); },
         Rows({1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1})},
        {"rotY 90", [](D3DXMATRIX* m) { D3DXMatrixRotationY(m, kPi / 2); },
         Rows({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1})},
        {"rotZ 90", [](D3DXMATRIX* m) { D3DXMatrixRotationZ(m, kPi / 2); },
         Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"rotX 30", [](D3DXMATRIX* m) { D3DXMatrixRotationX(m, kPi / 6); },
         Rows({1, 0, 0, 0, 0, c30, s30, 0, 0, -s30, c30, 0, 0, 0, 0, 1})},
        {"rotY -30", [](D3DXMATRIX* m) { D3DXMatrixRotationY(m, -kPi / 6); },
         Rows({c30, 0, s30, 0, 0, 1, 0, 0, -s30, 0, c30, 0, 0, 0, 0, 1})},
        {"rotZ 30", [](D3DXMATRIX* m) { D3DXMatrixRotationZ(m, kPi / 6); },
         Rows({c30, s30, 0, 0, -s30, c30, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"scaling", [](D3DXMATRIX* m) { D3DXMatrixScaling(m, 2, -3, 0.5f); },
         Rows({2, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1})},
        {"translation", [](D3DXMATRIX* m) { D3DXMatrixTranslation(m, 1, 2, 3); },
         Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1})},
        {"transpose", [](D3DXMATRIX* m) {
             D3DXMATRIX a = Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
             D3DXMatrixTranspose(m, &a);
         },
         Rows({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16})},
        // Looking from +z at the origin is a half turn about y; the eye goes to the origin.
        {"lookAt from +z", [](D3DXMATRIX* m) {
             D3DXVECTOR3 eye(0, 0, 400), at(0, 0, 0), up(0, 1, 0);
             D3DXMatrixLookAtLH(m, &eye, &at, &up);
         },
         Rows({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 400, 1})},
        {"lookAt from (400,200,0)", [](D3DXMATRIX* m) {
             D3DXVECTOR3 eye(400, 200, 0), at(0, 0, 0), up(0, 1, 0);
             D3DXMatrixLookAtLH(m, &eye, &at, &up);
         },
         Rows({0, -0.4472136f, -0.8944272f, 0, 0, 0.8944272f, -0.4472136f, 0, 1, 0, 0, 0, 0, 0, 447.21359f, 1})},
        {"perspective 45 deg", [](D3DXMATRIX* m) { D3DXMatrixPerspectiveFovLH(m, kPi / 4, 4.0f / 3.0f, 0.1f, 10000); },
         Rows({1.8106602f, 0, 0, 0, 0, 2.4142136f, 0, 0, 0, 0, 1.00001f, 1, 0, 0, -0.100001f, 0})},
        {"perspective 90 deg", [](D3DXMATRIX* m) { D3DXMatrixPerspectiveFovLH(m, kPi / 2, 2, 1, 3); },
         Rows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.5f, 1, 0, 0, -1.5f, 0})},
        // Rotation by q = (sin(a/2) * axis, cos(a/2)) equals the axis rotation.
        {"quat x 90", [](D3DXMATRIX* m) { D3DXQUATERNION q(kH, 0, 0, kH); D3DXMatrixRotationQuaternion(m, &q); },
         Rows({1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1})},
        {"quat y 90", [](D3DXMATRIX* m) { D3DXQUATERNION q(0, kH, 0, kH); D3DXMatrixRotationQuaternion(m, &q); },
         Rows({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1})},
        {"quat z 30", [](D3DXMATRIX* m) {
             D3DXQUATERNION q(0, 0, std::sin(kPi / 12), std::cos(kPi / 12));
             D3DXMatrixRotationQuaternion(m, &q);
         },
         Rows({c30, s30, 0, 0, -s30, c30, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"quat y 180", [](D3DXMATRIX* m) { D3DXQUATERNION q(0, 1, 0, 0); D3DXMatrixRotationQuaternion(m, &q); },
         Rows({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1})},
    };
    for (const Case& c : cases) {
        D3DXMATRIX m = Rows({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        c.make(&m);
        ExpectMatrixNear(m, c.expected, 1e-6f, c.name);
    }
}

TEST(D3DXMathTest, MultiplyAppliesTheLeftFactorFirst) {
    D3DXMATRIX t, r, scale;
    D3DXMatrixTranslation(&t, 1, 0, 0);
    D3DXMatrixRotationZ(&r, kPi / 2);
    D3DXMatrixScaling(&scale, 2, 3, 4);
    struct Case {
        const char* name;
        D3DXMATRIX a, b, expected;
    };
    const std::vector<Case> cases = {
        {"general", Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
         Rows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}),
         Rows({6, 14, 24, 4, 18, 34, 52, 8, 30, 54, 80, 12, 42, 74, 108, 16})},
        // Translate to (1,0,0), then turn a quarter about z: the origin ends at (0,1,0).
        {"translate then rotate", t, r, Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1})},
        // Turn first: the origin stays, then moves to (1,0,0).
        {"rotate then translate", r, t, Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1})},
        {"scale then translate", scale, t, Rows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 0, 0, 1})},
        {"translate then scale", t, scale, Rows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 0, 0, 1})},
    };
    for (const Case& c : cases) {
        D3DXMATRIX out;
        EXPECT_EQ(D3DXMatrixMultiply(&out, &c.a, &c.b), &out);
        ExpectMatrixNear(out, c.expected, 1e-6f, c.name);
        // The result may overwrite either input.
        D3DXMATRIX a = c.a, b = c.b;
        D3DXMatrixMultiply(&a, &a, &c.b);
        ExpectMatrixNear(a, c.expected, 1e-6f, c.name);
        D3DXMatrixMultiply(&b, &c.a, &b);
        ExpectMatrixNear(b, c.expected, 1e-6f, c.name);
    }
}

// Every element of a product is ((a0 b0 + a1 b1) + a2 b2) + a3 b3 in float, to the bit: signed
// zeros, infinities and rounding included, whatever way the product is computed.
TEST(D3DXMathTest, MultiplyIsTheElementSumToTheBit) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 1e-30f, 3e38f, -7.25f, inf, 1.0f / 3.0f};
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        D3DXMATRIX a, b;
        for (int e = 0; e < 16; ++e) {
            a.m[e / 4][e % 4] = values[random() % values.size()];
            b.m[e / 4][e % 4] = values[random() % values.size()];
        }
        D3DXMATRIX out, chained;
        D3DXMatrixMultiply(&out, &a, &b);
        StoreRows(MultiplyRows(LoadRows(a), LoadRows(b)), &chained);
        ASSERT_EQ(std::memcmp(&out, &chained, sizeof(out)), 0) << "round " << round;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                volatile float sum = a.m[i][0] * b.m[0][j];
                sum = sum + a.m[i][1] * b.m[1][j];
                sum = sum + a.m[i][2] * b.m[2][j];
                sum = sum + a.m[i][3] * b.m[3][j];
                const float expected = sum;
                ASSERT_EQ(std::memcmp(&out.m[i][j], &expected, sizeof(float)), 0)
                    << "round " << round << " element " << i << j << ": " << out.m[i][j] << " vs " << expected;
            }
        }
    }
}

// The rotations that products in registers start from are D3DXMatrixRotationX, Y and Z to the bit,
// a zero angle of either sign included.
TEST(D3DXMathTest, RotationRowsAreTheRotationMatrices) {
    for (float angle : {0.0f, -0.0f, 0.5f, -1.25f, kPi, 100.0f}) {
        D3DXMATRIX expected[3], built;
        D3DXMatrixRotationX(&expected[0], angle);
        D3DXMatrixRotationY(&expected[1], angle);
        D3DXMatrixRotationZ(&expected[2], angle);
        for (int axis = 0; axis < 3; ++axis) {
            StoreRows(RotationRows(axis, angle), &built);
            EXPECT_EQ(std::memcmp(&built, &expected[axis], sizeof(built)), 0) << "axis " << axis << " angle " << angle;
        }
    }
}

TEST(D3DXMathTest, InverseByHandAndRoundTrip) {
    // (S(2,4,8) T(1,2,3))^-1 = T(-1,-2,-3) S(1/2,1/4,1/8).
    D3DXMATRIX m = Rows({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1});
    D3DXMATRIX inv;
    float det = 0;
    ASSERT_EQ(D3DXMatrixInverse(&inv, &det, &m), &inv);
    EXPECT_FLOAT_EQ(det, 64);
    ExpectMatrixNear(inv, Rows({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1}), 1e-7f,
                     "hand inverse");

    // A rotation's inverse is its transpose.
    D3DXMATRIX rx, rxInv, rxT;
    D3DXMatrixRotationX(&rx, 0.3f);
    ASSERT_NE(D3DXMatrixInverse(&rxInv, nullptr, &rx), nullptr);
    D3DXMatrixTranspose(&rxT, &rx);
    ExpectMatrixNear(rxInv, rxT, 1e-6f, "rotation inverse");

    // Round trips: M * M^-1 = M^-1 * M = I for an affine and a projective matrix.
    D3DXMATRIX a, b, c, affine, proj;
    D3DXMatrixScaling(&a, 1.5f, 0.25f, 3);
    D3DXMatrixRotationY(&b, 1.1f);
    D3DXMatrixMultiply(&affine, &a, &b);
    D3DXMatrixRotationZ(&c, -0.7f);
    D3DXMatrixMultiply(&affine, &affine, &c);
    affine._41 = 12, affine._42 = -5, affine._43 = 40;
    D3DXMatrixPerspectiveFovLH(&proj, 0.9f, 1.7f, 0.5f, 100);
    for (const D3DXMATRIX* src : {&affine, &proj}) {
        D3DXMATRIX i1, p1, p2;
        ASSERT_NE(D3DXMatrixInverse(&i1, nullptr, src), nullptr);
        D3DXMatrixMultiply(&p1, src, &i1);
        D3DXMatrixMultiply(&p2, &i1, src);
        ExpectMatrixNear(p1, Identity(), 1e-5f, "M * M^-1");
        ExpectMatrixNear(p2, Identity(), 1e-5f, "M^-1 * M");
    }

    // Inverting in place.
    D3DXMATRIX inPlace = m;
    ASSERT_NE(D3DXMatrixInverse(&inPlace, nullptr, &inPlace), nullptr);
    ExpectMatrixNear(inPlace, inv, 1e-7f, "in place");
}

TEST(D3DXMathTest, InverseOfSingularMatrixFailsAndLeavesOutAlone) {
    const std::vector<D3DXMATRIX> singular = {
        D3DXMATRIX(),                                                           // zero
        Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),          // rank 2
        Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 4, 5, 6, 1}),                 // flattened z
        Rows({1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),                 // equal rows up to scale
    };
    for (const D3DXMATRIX& m : singular) {
        D3DXMATRIX out = Rows({7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
        float det = 99;
        EXPECT_EQ(D3DXMatrixInverse(&out, &det, &m), nullptr);
        EXPECT_EQ(det, 0);
        ExpectMatrixNear(out, Rows({7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}), 0, "untouched");
    }
}

TEST(D3DXMathTest, QuaternionMultiplyIsFirstThenSecond) {
    const D3DXQUATERNION z90(0, 0, kH, kH), x90(kH, 0, 0, kH), id;
    struct Case {
        D3DXQUATERNION q1, q2, expected;
    };
    const std::vector<Case> cases = {
        {z90, x90, {0.5f, -0.5f, 0.5f, 0.5f}},   // z then x
        {x90, z90, {0.5f, 0.5f, 0.5f, 0.5f}},    // x then z
        {id, z90, z90},
        {x90, id, x90},
        {z90, z90, {0, 0, 1, 0}},               // a half turn
    };
    for (const Case& c : cases) {
        D3DXQUATERNION out;
        EXPECT_EQ(D3DXQuaternionMultiply(&out, &c.q1, &c.q2), &out);
        EXPECT_NEAR(out.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-6f);
        EXPECT_NEAR(out.w, c.expected.w, 1e-6f);
        // Same rotation as the matrix product, left factor first.
        D3DXMATRIX m1, m2, prod, fromQ;
        D3DXMatrixRotationQuaternion(&m1, &c.q1);
        D3DXMatrixRotationQuaternion(&m2, &c.q2);
        D3DXMatrixMultiply(&prod, &m1, &m2);
        D3DXMatrixRotationQuaternion(&fromQ, &out);
        ExpectMatrixNear(fromQ, prod, 1e-6f, "matrix of product");
    }
}

TEST(D3DXMathTest, QuaternionMatrixRoundTrips) {
    // Rotations that exercise every branch of the matrix-to-quaternion conversion (trace positive,
    // and half turns about x, y, z where one diagonal element dominates).
    struct Case {
        const char* name;
        D3DXMATRIX m;
        D3DXQUATERNION expected;
    };
    D3DXMATRIX rx, ry, rz, generic, tmp;
    D3DXMatrixRotationX(&rx, kPi);
    D3DXMatrixRotationY(&ry, kPi);
    D3DXMatrixRotationZ(&rz, kPi);
    D3DXMatrixRotationX(&generic, 0.4f);
    D3DXMatrixRotationY(&tmp, -1.3f);
    D3DXMatrixMultiply(&generic, &generic, &tmp);
    D3DXMatrixRotationZ(&tmp, 2.5f);
    D3DXMatrixMultiply(&generic, &generic, &tmp);
    D3DXVECTOR3 eye(0, 0, 400), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX look;
    D3DXMatrixLookAtLH(&look, &eye, &at, &up);
    look._41 = look._42 = look._43 = 0;  // the rotation part only
    D3DXMATRIX z90;
    D3DXMatrixRotationZ(&z90, kPi / 2);
    const std::vector<Case> cases = {
        {"identity", Identity(), {0, 0, 0, 1}},
        {"z 90", z90, {0, 0, kH, kH}},
        {"x 180", rx, {1, 0, 0, 0}},
        {"y 180", ry, {0, 1, 0, 0}},
        {"z 180", rz, {0, 0, 1, 0}},
        {"look from +z", look, {0, 1, 0, 0}},
        {"generic", generic, {0, 0, 0, 0}},  // checked by round trip only
    };
    for (const Case& c : cases) {
        D3DXQUATERNION q;
        EXPECT_EQ(D3DXQuaternionRotationMatrix(&q, &c.m), &q);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, 1e-5f) << c.name;
        if (c.expected.x != 0 || c.expected.y != 0 || c.expected.z != 0 || c.expected.w != 0) {
            // q and -q are the same rotation.
            const float sign = (q.x * c.expected.x + q.y * c.expected.y + q.z * c.expected.z + q.w * c.expected.w) < 0 ? -1.f : 1.f;
            EXPECT_NEAR(sign * q.x, c.expected.x, 1e-6f) << c.name;
            EXPECT_NEAR(sign * q.y, c.expected.y, 1e-6f) << c.name;
            EXPECT_NEAR(sign * q.z, c.expected.z, 1e-6f) << c.name;
            EXPECT_NEAR(sign * q.w, c.expected.w, 1e-6f) << c.name;
        }
        D3DXMATRIX back;
        D3DXMatrixRotationQuaternion(&back, &q);
        ExpectMatrixNear(back, c.m, 1e-5f, c.name);
    }
    // Quaternion -> matrix -> quaternion keeps the rotation (up to sign).
    D3DXQUATERNION raw(0.3f, -0.5f, 0.7f, 0.2f), unit, again;
    D3DXQuaternionNormalize(&unit, &raw);
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &unit);
    D3DXQuaternionRotationMatrix(&again, &m);
    const float sign = again.w * unit.w < 0 ? -1.f : 1.f;
    EXPECT_NEAR(sign * again.x, unit.x, 1e-6f);
    EXPECT_NEAR(sign * again.y, unit.y, 1e-6f);
    EXPECT_NEAR(sign * again.z, unit.z, 1e-6f);
    EXPECT_NEAR(sign * again.w, unit.w, 1e-6f);
}

TEST(D3DXMathTest, QuaternionHelpers) {
    D3DXQUATERNION q(1, 2, 3, 4);
    EXPECT_EQ(D3DXQuaternionIdentity(&q), &q);
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.w, 1);
    D3DXQUATERNION raw(0, 3, 0, 4), n;
    D3DXQuaternionNormalize(&n, &raw);
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    EXPECT_FLOAT_EQ(n.w, 0.8f);
    D3DXQUATERNION zero(0, 0, 0, 0);
    D3DXQuaternionNormalize(&n, &zero);
    EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.w));
}

TEST(D3DXMathTest, VectorTransforms) {
    D3DXMATRIX proj, trs, rz;
    D3DXMatrixPerspectiveFovLH(&proj, kPi / 2, 1, 1, 3);
    D3DXMatrixRotationZ(&rz, kPi / 2);
    D3DXMatrixTranslation(&trs, 10, 20, 30);
    D3DXMatrixMultiply(&trs, &rz, &trs);
    struct Case {
        const char* name;
        D3DXVECTOR3 v;
        const D3DXMATRIX* m;
        D3DXVECTOR4 transform;  // (v, 1) * m
        D3DXVECTOR3 coord;      // divided by w
        D3DXVECTOR3 normal;     // (v, 0) * m
    };
    const std::vector<Case> cases = {
        // (x, y, z, 1) * P = (x, y, 1.5 z - 1.5, z).
        {"perspective", {1, 2, 3}, &proj, {1, 2, 3, 3}, {1.f / 3, 2.f / 3, 1}, {1, 2, 4.5f}},
        {"near plane", {0.5f, -1, 1}, &proj, {0.5f, -1, 0, 1}, {0.5f, -1, 0}, {0.5f, -1, 1.5f}},
        {"rotate then translate", {1, 2, 3}, &trs, {8, 21, 33, 1}, {8, 21, 33}, {-2, 1, 3}},
    };
    for (const Case& c : cases) {
        D3DXVECTOR4 t;
        D3DXVECTOR3 coord, normal;
        D3DXVec3Transform(&t, &c.v, c.m);
        D3DXVec3TransformCoord(&coord, &c.v, c.m);
        D3DXVec3TransformNormal(&normal, &c.v, c.m);
        EXPECT_NEAR(t.x, c.transform.x, 1e-5f) << c.name;
        EXPECT_NEAR(t.y, c.transform.y, 1e-5f) << c.name;
        EXPECT_NEAR(t.z, c.transform.z, 1e-5f) << c.name;
        EXPECT_NEAR(t.w, c.transform.w, 1e-5f) << c.name;
        EXPECT_NEAR(coord.x, c.coord.x, 1e-5f) << c.name;
        EXPECT_NEAR(coord.y, c.coord.y, 1e-5f) << c.name;
        EXPECT_NEAR(coord.z, c.coord.z, 1e-5f) << c.name;
        EXPECT_NEAR(normal.x, c.normal.x, 1e-5f) << c.name;
        EXPECT_NEAR(normal.y, c.normal.y, 1e-5f) << c.name;
        EXPECT_NEAR(normal.z, c.normal.z, 1e-5f) << c.name;
    }
    // The eye of a look-at view lands on the origin; in place works.
    D3DXVECTOR3 eye(400, 200, 0), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXVECTOR3 p = eye;
    D3DXVec3TransformCoord(&p, &p, &view);
    EXPECT_NEAR(p.x, 0, 1e-4f);
    EXPECT_NEAR(p.y, 0, 1e-4f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
}

TEST(D3DXMathTest, VectorHelpers) {
    const D3DXVECTOR3 a(1, 2, 3), b(4, 5, 6);
    D3DXVECTOR3 r;
    D3DXVec3Cross(&r, &a, &b);
    EXPECT_EQ(r.x, -3);
    EXPECT_EQ(r.y, 6);
    EXPECT_EQ(r.z, -3);
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
    D3DXVec3Cross(&r, &x, &y);
    EXPECT_EQ(r.z, 1);  // x cross y = z
    EXPECT_EQ(D3DXVec3Dot(&a, &b), 32);
    const D3DXVECTOR3 v(3, 0, 4);
    EXPECT_EQ(D3DXVec3Length(&v), 5);
    D3DXVec3Normalize(&r, &v);
    EXPECT_FLOAT_EQ(r.x, 0.6f);
    EXPECT_FLOAT_EQ(r.z, 0.8f);
    const D3DXVECTOR3 zero(0, 0, 0);
    D3DXVec3Normalize(&r, &zero);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.z, 0);
    D3DXVec3Subtract(&r, &b, &a);
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.y, 3);
    EXPECT_EQ(r.z, 3);
}

}  // namespace
