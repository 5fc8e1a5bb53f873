// HierarchicalBitset: a set of positions with the nearest set position after or before any position
// found in a few word operations: every level keeps one bit per non-zero word of the level below.
#pragma once
#include <cstddef>
#include <cstdint>

#include "nodes/WorkBuffer.h"

class HierarchicalBitset {
public:
    static constexpr size_t npos = ~size_t(0);

    // bits positions, all clear.
    HRESULT Allocate(size_t bits) {
        levelCount_ = 0;
        size_t words = (bits + 63) / 64;
        if (words == 0) words = 1;
        for (;;) {
            if (levelCount_ == kMaxLevels) return E_OUTOFMEMORY;
            HRESULT hr = levels_[levelCount_].Allocate(words, 0);
            if (FAILED(hr)) return hr;
            ++levelCount_;
            if (words == 1) return S_OK;
            words = (words + 63) / 64;
        }
    }

    void Set(size_t i) {
        for (int level = 0; level < levelCount_; ++level) {
            std::uint64_t& word = levels_[level][i >> 6];
            bool wasEmpty = word == 0;
            word |= std::uint64_t(1) << (i & 63);
            if (!wasEmpty) return;
            i >>= 6;
        }
    }
    bool Test(size_t i) const { return (levels_[0][i >> 6] >> (i & 63)) & 1; }

    // The first set position at or after i, or npos.
    size_t Next(size_t i) const { return NextAt(0, i); }
    // The last set position at or before i, or npos.
    size_t Prev(size_t i) const { return PrevAt(0, i); }

private:
    static constexpr int kMaxLevels = 12;

    size_t NextAt(int level, size_t i) const {
        const WorkBuffer<std::uint64_t>& bits = levels_[level];
        size_t w = i >> 6;
        if (w >= bits.Size()) return npos;
        std::uint64_t m = bits[w] & (~std::uint64_t(0) << (i & 63));
        if (m != 0) return (w << 6) + static_cast<size_t>(__builtin_ctzll(m));
        if (level + 1 == levelCount_) return npos;
        size_t word = NextAt(level + 1, w + 1);
        if (word == npos) return npos;
        return (word << 6) + static_cast<size_t>(__builtin_ctzll(bits[word]));
    }

    size_t PrevAt(int level, size_t i) const {
        const WorkBuffer<std::uint64_t>& bits = levels_[level];
        size_t w = i >> 6;
        if (w >= bits.Size()) return npos;
        std::uint64_t m = bits[w] & (~std::uint64_t(0) >> (63 - (i & 63)));
        if (m != 0) return (w << 6) + 63 - static_cast<size_t>(__builtin_clzll(m));
        if (w == 0 || level + 1 == levelCount_) return npos;
        size_t word = PrevAt(level + 1, w - 1);
        if (word == npos) return npos;
        return (word << 6) + 63 - static_cast<size_t>(__builtin_clzll(bits[word]));
    }

    WorkBuffer<std::uint64_t> levels_[kMaxLevels];
    int levelCount_ = 0;
};
