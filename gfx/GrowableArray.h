// GrowableArray: a contiguous array of plain values that doubles its capacity as it grows.
// Elements are copied bytewise; an element that is itself a GrowableArray is copied deeply and emptied on removal.
#pragma once
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "gfx/D3DTypes.h"

template <typename T>
class GrowableArray;

template <typename T>
struct IsGrowableArray : std::false_type {};
template <typename U>
struct IsGrowableArray<GrowableArray<U>> : std::true_type {};

template <typename T>
class GrowableArray {
    static_assert(std::is_trivially_copyable_v<T> || IsGrowableArray<T>::value,
                  "GrowableArray holds plain values or nested GrowableArrays");
    static constexpr bool kNested = IsGrowableArray<T>::value;

public:
    GrowableArray() = default;
    GrowableArray(const GrowableArray& other) { *this = other; }
    GrowableArray(GrowableArray&& other) noexcept
        : data_(other.data_), size_(other.size_), maxSize_(other.maxSize_) {
        other.data_ = nullptr;
        other.size_ = other.maxSize_ = 0;
    }
    ~GrowableArray() { RemoveAll(); }

    GrowableArray& operator=(const GrowableArray& other) {
        if (this == &other) return *this;
        RemoveAll();
        for (int i = 0; i < other.size_; ++i) {
            if (FAILED(Add(other.data_[i]))) break;
        }
        return *this;
    }
    GrowableArray& operator=(GrowableArray&& other) noexcept {
        if (this == &other) return *this;
        RemoveAll();
        data_ = other.data_;
        size_ = other.size_;
        maxSize_ = other.maxSize_;
        other.data_ = nullptr;
        other.size_ = other.maxSize_ = 0;
        return *this;
    }

    // n < 0: E_INVALIDARG. n == 0: releases the buffer. Otherwise grows the capacity to
    // max(2 * capacity (16 from 0), n) when it is below n. The count never changes here.
    HRESULT Reserve(int n) {
        if (n < 0) return E_INVALIDARG;
        if (n == 0) {
            EmptyNested(0);
            std::free(data_);
            data_ = nullptr;
            size_ = maxSize_ = 0;
            return S_OK;
        }
        if (data_ == nullptr || maxSize_ < n) {
            long long grown = maxSize_ == 0 ? 16 : 2LL * maxSize_;
            if (grown < n) grown = n;
            if (grown > 0x7fffffffLL) grown = n;
            if (static_cast<unsigned long long>(grown) > (~size_t(0)) / sizeof(T)) return E_OUTOFMEMORY;
            void* p = std::realloc(static_cast<void*>(data_), static_cast<size_t>(grown) * sizeof(T));
            if (p == nullptr) return E_OUTOFMEMORY;
            data_ = static_cast<T*>(p);
            maxSize_ = static_cast<int>(grown);
        }
        return S_OK;
    }

    HRESULT Add(const T& value) {
        if (size_ == 0x7fffffff) return E_OUTOFMEMORY;
        if constexpr (kNested) {
            // The value may live inside this array's own buffer, which Reserve can move.
            T copy(value);
            HRESULT hr = Reserve(size_ + 1);
            if (FAILED(hr)) return hr;
            new (&data_[size_]) T(std::move(copy));
        } else {
            T copy = value;
            HRESULT hr = Reserve(size_ + 1);
            if (FAILED(hr)) return hr;
            std::memcpy(static_cast<void*>(&data_[size_]), &copy, sizeof(T));
        }
        ++size_;
        return S_OK;
    }

    // Appends count values (zeros when values is null) at once; on exhausted memory nothing.
    HRESULT AddRange(const T* values, int count) requires(!kNested) {
        if (count <= 0) return count == 0 ? S_OK : E_INVALIDARG;
        if (count > 0x7fffffff - size_) return E_OUTOFMEMORY;
        HRESULT hr = Reserve(size_ + count);
        if (FAILED(hr)) return hr;
        if (values != nullptr) std::memcpy(static_cast<void*>(&data_[size_]), values, static_cast<size_t>(count) * sizeof(T));
        else std::memset(static_cast<void*>(&data_[size_]), 0, static_cast<size_t>(count) * sizeof(T));
        size_ += count;
        return S_OK;
    }

    HRESULT SetAt(int i, const T& value) {
        if (i < 0 || i >= size_) return E_INVALIDARG;
        data_[i] = value;
        return S_OK;
    }

    void RemoveAll() { Reserve(0); }
    // Removes every element but keeps the buffer, for a list that is filled again at once.
    void Empty() {
        EmptyNested(0);
        size_ = 0;
    }

    T& operator[](int i) { return data_[i]; }
    const T& operator[](int i) const { return data_[i]; }
    T& GetAt(int i) { return data_[i]; }
    const T& GetAt(int i) const { return data_[i]; }
    int GetSize() const { return size_; }
    int GetCapacity() const { return maxSize_; }
    T* GetData() { return data_; }
    const T* GetData() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

private:
    void EmptyNested(int from) {
        if constexpr (kNested) {
            for (int i = from; i < size_; ++i) data_[i].~T();
        }
        (void)from;
    }

    T* data_ = nullptr;
    int size_ = 0;
    int maxSize_ = 0;
};
