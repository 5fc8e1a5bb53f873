// MatrixRows: a D3DXMATRIX held as four rows of four floats in vector registers, for chains of
// products that need not go through memory between steps. Every product is element by element the
// same float sum as D3DXMatrixMultiply's, ((a0 b0 + a1 b1) + a2 b2) + a3 b3, so the results agree to
// the bit.
#pragma once
#include <cmath>
#include <cstring>

#include "gfx/D3DXMath.h"

typedef float MatrixRow __attribute__((vector_size(16)));

struct MatrixRows {
    MatrixRow row[4];
};

inline MatrixRows LoadRows(const D3DXMATRIX& m) {
    MatrixRows r;
    std::memcpy(r.row, m.m, sizeof(r.row));
    return r;
}

inline void StoreRows(const MatrixRows& r, D3DXMATRIX* out) { std::memcpy(out->m, r.row, sizeof(r.row)); }

// A row times b: x[0] * b's row 0 + x[1] * b's row 1 + x[2] * b's row 2 + x[3] * b's row 3.
// Each x[k] is spread over a whole row with __builtin_shufflevector, which GCC (from 12) and clang
// both know.
inline MatrixRow RowTimes(MatrixRow x, const MatrixRows& b) {
    const MatrixRow x0 = __builtin_shufflevector(x, x, 0, 0, 0, 0);
    const MatrixRow x1 = __builtin_shufflevector(x, x, 1, 1, 1, 1);
    const MatrixRow x2 = __builtin_shufflevector(x, x, 2, 2, 2, 2);
    const MatrixRow x3 = __builtin_shufflevector(x, x, 3, 3, 3, 3);
    return x0 * b.row[0] + x1 * b.row[1] + x2 * b.row[2] + x3 * b.row[3];
}

// a * b: row i is a's row i times b.
inline MatrixRows MultiplyRows(const MatrixRows& a, const MatrixRows& b) {
    return MatrixRows{{RowTimes(a.row[0], b), RowTimes(a.row[1], b), RowTimes(a.row[2], b), RowTimes(a.row[3], b)}};
}

// The rotation about axis 0 (x), 1 (y) or 2 (z) by angle radians, as D3DXMatrixRotationX, Y and Z
// build it. A zero angle needs no sine and cosine: they are 1 and the angle itself (its sign kept).
inline MatrixRows RotationRows(int axis, float angle) {
    const float c = angle == 0.0f ? 1.0f : std::cos(angle);
    const float s = angle == 0.0f ? angle : std::sin(angle);
    MatrixRows r;
    switch (axis) {
        case 0:
            r.row[0] = MatrixRow{1, 0, 0, 0};
            r.row[1] = MatrixRow{0, c, s, 0};
            r.row[2] = MatrixRow{0, -s, c, 0};
            break;
        case 1:
            r.row[0] = MatrixRow{c, 0, -s, 0};
            r.row[1] = MatrixRow{0, 1, 0, 0};
            r.row[2] = MatrixRow{s, 0, c, 0};
            break;
        default:
            r.row[0] = MatrixRow{c, s, 0, 0};
            r.row[1] = MatrixRow{-s, c, 0, 0};
            r.row[2] = MatrixRow{0, 0, 1, 0};
            break;
    }
    r.row[3] = MatrixRow{0, 0, 0, 1};
    return r;
}
