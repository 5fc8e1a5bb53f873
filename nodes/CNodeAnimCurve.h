// CNodeAnimCurve: animation curves: the keys of one curve, in file order.
#pragma once
#include "nodes/CNode.h"

class CNodeAnimCurve : public CNode {
public:
    CNodeAnimCurve();
    ~CNodeAnimCurve() override;

    // Appends one key; a key that cannot be stored is dropped.
    void AddKey(std::uint32_t time, float value) override;
    const GrowableArray<AnimKey>* GetKeys() override;

    // In file order: nothing sorts them or removes duplicates.
    GrowableArray<AnimKey> keys;
};
