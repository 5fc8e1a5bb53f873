// WorkBuffer: a fixed-size heap array of plain values for the work lists of mesh construction,
// whose allocation reports exhausted memory instead of throwing.
#pragma once
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "gfx/D3DTypes.h"

template <typename T>
class WorkBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "WorkBuffer holds plain values");

public:
    WorkBuffer() = default;
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;
    WorkBuffer(WorkBuffer&& other) noexcept : data_(other.data_), size_(other.size_) {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    WorkBuffer& operator=(WorkBuffer&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    ~WorkBuffer() { std::free(data_); }

    // count elements, contents undefined; the old contents are released.
    HRESULT Allocate(size_t count) {
        Release();
        if (count == 0) return S_OK;
        if (count > (~size_t(0)) / sizeof(T)) return E_OUTOFMEMORY;
        data_ = static_cast<T*>(std::malloc(count * sizeof(T)));
        if (data_ == nullptr) return E_OUTOFMEMORY;
        size_ = count;
        return S_OK;
    }
    // count elements, every one equal to fill.
    HRESULT Allocate(size_t count, const T& fill) {
        HRESULT hr = Allocate(count);
        if (FAILED(hr)) return hr;
        for (size_t i = 0; i < count; ++i) data_[i] = fill;
        return S_OK;
    }
    void Release() {
        std::free(data_);
        data_ = nullptr;
        size_ = 0;
    }

    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* Data() { return data_; }
    const T* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
};
