// CNodeAnimCurve: the key list of one animation curve, which the joints connected to it take.
#include "nodes/CNodeAnimCurve.h"

CNodeAnimCurve::CNodeAnimCurve() = default;

CNodeAnimCurve::~CNodeAnimCurve() { keys.RemoveAll(); }

void CNodeAnimCurve::AddKey(std::uint32_t time, float value) {
    // An allocation failure drops the key; the list keeps what it had.
    (void)keys.Add(AnimKey{time, value});
}

const GrowableArray<AnimKey>* CNodeAnimCurve::GetKeys() { return &keys; }
