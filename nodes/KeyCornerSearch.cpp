// KeyCornerSearch: finds the key corner of every corner from the corners' link slots.
// Paired links form paths and cycles; a walk along one is a run to its end, answered by a bitset search.
#include "nodes/KeyCornerSearch.h"

#include <cstdint>

#include "nodes/HierarchicalBitset.h"
#include "nodes/WorkBuffer.h"

namespace {

int Count(int value, int a, int b) { return (a == value) + (b == value); }

}  // namespace

bool LinkSlotsArePaired(const LinkSlots* slots, int n) {
    for (int x = 0; x < n; ++x) {
        const int a = slots[x].a, b = slots[x].b;
        if (a < -1 || a >= n || b < -1 || b >= n) return false;
        if (a == -1 && b != -1) return false;
        if ((a == x || b == x) && (a != x || b != x)) return false;  // a link to itself takes both slots
        if (a != -1 && Count(x, slots[a].a, slots[a].b) != Count(a, a, b)) return false;
        if (b != -1 && Count(x, slots[b].a, slots[b].b) != Count(b, a, b)) return false;
    }
    return true;
}

HRESULT FindKeyCornersByWalks(const LinkSlots* slots, int n, int* keys) {
    if (n <= 0) return S_OK;
    WorkBuffer<std::uint32_t> visit;
    WorkBuffer<std::uint8_t> marked;
    HRESULT hr = visit.Allocate(n, 0);
    if (SUCCEEDED(hr)) hr = marked.Allocate(n, 0);
    if (FAILED(hr)) return hr;
    auto valid = [n](int s) { return s >= 0 && s < n ? s : -1; };
    std::uint32_t stamp = 0;
    for (int c = 0; c < n; ++c) {
        int key = -1;
        if (marked[c]) {
            key = c;
        } else {
            ++stamp;  // a new stamp clears every visited flag at once
            // Moves w on to slot A, else slot B, when set and not visited; -1 when neither.
            auto step = [&](int w) {
                const int a = valid(slots[w].a), b = valid(slots[w].b);
                if (a != -1 && visit[a] != stamp) return a;
                if (b != -1 && visit[b] != stamp) return b;
                return -1;
            };
            for (int w = valid(slots[c].a); w != -1; w = step(w)) {
                if (marked[w]) {
                    key = w;
                    break;
                }
                visit[w] = stamp;
            }
            if (key == -1) {
                int w = valid(slots[c].b);
                if (w == -1) key = c;
                while (key == -1) {
                    if (marked[w]) {
                        key = w;
                        break;
                    }
                    visit[w] = stamp;
                    int next = step(w);
                    if (next == -1) key = w;
                    w = next;
                }
            }
        }
        marked[key] = 1;
        keys[c] = key;
    }
    return S_OK;
}

HRESULT FindKeyCorners(const LinkSlots* slots, int n, int* keys) {
    if (n <= 0) return S_OK;
    if (!LinkSlotsArePaired(slots, n)) return FindKeyCornersByWalks(slots, n, keys);

    // Lay every path out in `order`, each between two sentinel places (-1) that are always set in
    // `marks`, so that a search along a path stops at its end. Until a path corner is reached in
    // corner order, keys[] holds the complement of its place (-2 or less); -1: not yet known.
    // A path is counted from its lower-numbered end.
    auto isEnd = [&](int x) { return slots[x].a != -1 && slots[x].b == -1; };
    auto pathLength = [&](int x, int* last) {
        size_t length = 0;
        for (int previous = -1, w = x; w != -1 && length <= static_cast<size_t>(n);) {
            ++length;
            *last = w;
            const int next = slots[w].a != previous ? slots[w].a : slots[w].b;
            previous = w;
            w = next;
        }
        return length;
    };
    size_t places = 1;
    for (int x = 0; x < n; ++x) {
        keys[x] = -1;
        int last = x;
        if (isEnd(x)) {
            const size_t length = pathLength(x, &last);
            if (last > x) places += length + 1;
        }
    }
    WorkBuffer<int> order;
    HierarchicalBitset marks;
    HRESULT hr = order.Allocate(places);
    if (SUCCEEDED(hr)) hr = marks.Allocate(places);
    if (FAILED(hr)) return hr;
    size_t m = 0;
    order[m] = -1;
    marks.Set(m++);
    for (int x = 0; x < n; ++x) {
        if (!isEnd(x) || keys[x] != -1) continue;
        for (int previous = -1, w = x; w != -1 && keys[w] == -1 && m + 1 < places;) {
            keys[w] = ~static_cast<int>(m);
            order[m++] = w;
            const int next = slots[w].a != previous ? slots[w].a : slots[w].b;
            previous = w;
            w = next;
        }
        order[m] = -1;
        marks.Set(m++);
    }

    // Corners in order. A corner without links is its own key. The corners of a cycle all meet the
    // first key marked on it, which is slot B of its first corner: that corner's walk 1 goes all the
    // way round without a mark, and its walk 2 stops at once. A walk along a path goes on in one
    // direction to the path's end, so the first marked corner on it is the nearest set place that
    // way. Places are signed here: a walk moves by d = +1 or -1.
    auto firstMarked = [&](long long from, int direction) {
        const size_t at = static_cast<size_t>(from);
        return static_cast<long long>(direction > 0 ? marks.Next(at) : marks.Prev(at));
    };
    auto isMarked = [&](long long at) { return marks.Test(static_cast<size_t>(at)); };
    for (int c = 0; c < n; ++c) {
        if (keys[c] >= 0) continue;  // on a cycle met before
        if (keys[c] == -1 && slots[c].a == -1) {
            keys[c] = c;
            continue;
        }
        if (keys[c] == -1) {
            const int key = slots[c].b != -1 ? slots[c].b : c;
            for (int w = c; w != -1;) {
                keys[w] = key;
                const int a = slots[w].a, b = slots[w].b;
                w = a != -1 && keys[a] == -1 ? a : (b != -1 && keys[b] == -1 ? b : -1);
            }
            continue;
        }
        const long long j = ~keys[c];
        int key;
        long long keyPlace;
        const int s = slots[c].a;
        const long long js = order[j + 1] == s ? j + 1 : j - 1;
        const int d = js > j ? 1 : -1;  // towards s
        const int t = slots[c].b;         // on the other side of c, or -1
        if (isMarked(j)) {
            key = c, keyPlace = j;
        } else if (slots[s].a == c) {
            // Walk 1 goes s, back through c, then away from s to the end.
            if (isMarked(js)) {
                key = s, keyPlace = js;
            } else {
                keyPlace = firstMarked(j - d, -d);
                key = order[keyPlace];
                if (key == -1 && t != -1) {
                    key = t, keyPlace = j - d;  // walk 2 starts at t, already visited, and stops there
                } else if (key == -1) {
                    key = c, keyPlace = j;
                }
            }
        } else {
            // Walk 1 goes from s away from c to the end.
            keyPlace = firstMarked(js, d);
            key = order[keyPlace];
            if (key != -1) {
                // found on walk 1
            } else if (t == -1) {
                key = c, keyPlace = j;
            } else if (isMarked(j - d)) {
                key = t, keyPlace = j - d;
            } else if (slots[t].a == c) {
                key = c, keyPlace = j;  // walk 2 goes t, c and stops
            } else {
                // Walk 2 goes from t away from c to the first mark, or to the end.
                keyPlace = firstMarked(j - 2 * d, -d);
                if (order[keyPlace] == -1) keyPlace += d;
                key = order[keyPlace];
            }
        }
        marks.Set(static_cast<size_t>(keyPlace));
        keys[c] = key;
    }
    return S_OK;
}
