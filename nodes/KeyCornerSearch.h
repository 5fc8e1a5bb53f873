// KeyCornerSearch: finds the key corner of every corner of a mesh from the corners' link slots,
// in corner order, marking each key found; corners that share a key share a first-mesh vertex.
#pragma once
#include "gfx/D3DTypes.h"

// The corners that one corner is linked to across smooth edges, -1 when empty; slot A is filled first.
struct LinkSlots {
    int a;
    int b;
};

// slots[c]: the link slots of corner c. keys[c] receives corner c's key corner. For each corner c in order: a marked c is its own key;
// otherwise walk 1 starts at slot A and walk 2 at slot B, each walk flagging the corners it passes
// (c itself is not flagged beforehand, and walk 2 keeps walk 1's flags), moving on to slot A when
// that is set and unflagged, else to slot B likewise; the first marked corner met is the key; when
// walk 1 ends without one, walk 2 runs, and when it ends too the key is where it stopped (c when
// slot B is empty). The key is then marked.
//
// When every link is paired (y in a slot of x exactly as often as x in a slot of y, slot B used
// only after slot A, a link to itself in both slots), as linking the two uses of each smooth edge always gives, the links form
// paths and cycles, and the walks are answered from the corners' places along them in near-linear
// time. Other slots are walked corner by corner.
HRESULT FindKeyCorners(const LinkSlots* slots, int cornerCount, int* keys);

// The same keys by walking from every corner, a visit stamp per corner standing in for the cleared
// flags. Each walk is as long as the linked run it follows.
HRESULT FindKeyCornersByWalks(const LinkSlots* slots, int cornerCount, int* keys);

// True when every slot is -1 or a corner, slot B is used only after slot A, a corner linked to
// itself is so in both slots, and every link is paired.
bool LinkSlotsArePaired(const LinkSlots* slots, int cornerCount);
