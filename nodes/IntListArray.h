// IntListArray: a list of int lists kept in one flat buffer (the lists' entries back to back, and
// where each list starts), so that a mesh's faces cost no allocation each.
#pragma once
#include "gfx/GrowableArray.h"

class IntListArray {
public:
    // Appends a copy of the list; on exhausted memory nothing is appended.
    HRESULT Add(const GrowableArray<int>& list) { return Append(list.GetData(), list.GetSize()); }
    HRESULT Add(const int* values, int count) { return Append(values, count); }
    // Appends a list of count zeros.
    HRESULT AddZeros(int count) { return Append(nullptr, count); }
    void RemoveAll() {
        starts_.RemoveAll();
        entries_.RemoveAll();
    }

    int GetSize() const { return starts_.GetSize(); }
    int ListSize(int i) const { return ListEnd(i) - starts_[i]; }
    // Where list i starts among all entries.
    int Start(int i) const { return starts_[i]; }
    // Every list's entries, back to back in list order.
    const int* Entries() const { return entries_.GetData(); }
    // The entries of list i (valid until the next Add).
    const int* List(int i) const { return entries_.GetData() + starts_[i]; }
    int TotalEntries() const { return entries_.GetSize(); }

private:
    int ListEnd(int i) const { return i + 1 < starts_.GetSize() ? starts_[i + 1] : entries_.GetSize(); }

    HRESULT Append(const int* values, int count) {
        if (count < 0) count = 0;
        if (count > 0x7fffffff - entries_.GetSize()) return E_OUTOFMEMORY;
        HRESULT hr = entries_.Reserve(entries_.GetSize() + count);
        if (SUCCEEDED(hr)) hr = starts_.Reserve(starts_.GetSize() + 1);
        if (FAILED(hr)) return hr;
        starts_.Add(entries_.GetSize());
        return entries_.AddRange(values, count);  // cannot fail: the room is there
    }

    GrowableArray<int> starts_;
    GrowableArray<int> entries_;
};
