// The growable array of the text model: data, count, capacity and a growth step (0 = automatic;
// a fixed step is the least growth).  Full storage grows by a quarter of its capacity at least,
// so that filling an array of any length moves each element a bounded number of times, and the
// elements are moved bytewise (the storage is reallocated), as every element type of the model
// (runs, format references, strings, paragraphs, lines) is relocatable: none points into itself.
// Allocation failures throw std::bad_alloc and leave the array as it was.
#pragma once

#include "text_heap.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace richtext {

template <typename T>
class GrowableArray {
public:
    explicit GrowableArray(int32_t step = 0) : step_(step) {}
    GrowableArray(const GrowableArray& other) : step_(other.step_) { CopyFrom(other); }
    GrowableArray(GrowableArray&& other) noexcept
        : items_(other.items_), count_(other.count_), capacity_(other.capacity_), step_(other.step_)
    {
        other.items_ = nullptr;
        other.count_ = 0;
        other.capacity_ = 0;
    }
    GrowableArray& operator=(const GrowableArray& other)
    {
        if (this != &other) {
            GrowableArray copy(other);
            Swap(copy);
        }
        return *this;
    }
    GrowableArray& operator=(GrowableArray&& other) noexcept
    {
        if (this != &other) {
            Release();
            items_ = other.items_;
            count_ = other.count_;
            capacity_ = other.capacity_;
            step_ = other.step_;
            other.items_ = nullptr;
            other.count_ = 0;
            other.capacity_ = 0;
        }
        return *this;
    }
    ~GrowableArray() { Release(); }

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    int32_t Step() const { return step_; }
    bool Empty() const { return count_ == 0; }

    T& operator[](int32_t i) { return items_[i]; }
    const T& operator[](int32_t i) const { return items_[i]; }
    T* Data() { return items_; }
    const T* Data() const { return items_; }
    T& Last() { return items_[count_ - 1]; }
    const T& Last() const { return items_[count_ - 1]; }
    T* begin() { return items_; }
    T* end() { return items_ + count_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + count_; }

    // n = 0 frees the storage; new slots are value-initialised (the records' cleared state),
    // slots beyond n are destroyed.  A step other than -1 is stored first.
    void SetSize(int32_t n, int32_t step = -1)
    {
        if (step != -1)
            step_ = step;
        if (n <= 0) {
            Release();
            return;
        }
        if (n < count_) {
            Destroy(n, count_);
            count_ = n;
            return;
        }
        Reserve(n);
        for (; count_ < n; ++count_)
            new (items_ + count_) T();
    }

    // Inserts a copy of `item` at i (appending, with cleared slots between, for i at or past
    // the end).
    void InsertAt(int32_t i, const T& item)
    {
        T copy(item);
        if (i < 0)
            i = 0;
        if (i < count_) {
            InsertMoved(i, std::move(copy));
            return;
        }
        SetSize(i + 1);
        items_[i] = std::move(copy);
    }

    void Append(const T& item) { InsertAt(count_, item); }

    // Moves `item` in whole (its references and tag go with it).
    void AppendMoved(T&& item)
    {
        Reserve(count_ + 1);
        new (items_ + count_) T(std::move(item));
        ++count_;
    }

    // Moves `item` in whole into slot i (i clipped to 0..Count()).
    void InsertMoved(int32_t i, T&& item)
    {
        if (i < 0)
            i = 0;
        if (i > count_)
            i = count_;
        Reserve(count_ + 1);
        std::memmove(static_cast<void*>(items_ + i + 1), static_cast<const void*>(items_ + i),
                     static_cast<std::size_t>(count_ - i) * sizeof(T));
        new (items_ + i) T(std::move(item));
        ++count_;
    }

    // Removes slots first .. first + count - 1 (clipped).
    void RemoveRange(int32_t first, int32_t count)
    {
        if (first < 0)
            first = 0;
        if (count <= 0 || first >= count_)
            return;
        if (count > count_ - first)
            count = count_ - first;
        Destroy(first, first + count);
        std::memmove(static_cast<void*>(items_ + first), static_cast<const void*>(items_ + first + count),
                     static_cast<std::size_t>(count_ - first - count) * sizeof(T));
        count_ -= count;
    }

    void RemoveAt(int32_t i) { RemoveRange(i, 1); }

    void RemoveAll() { SetSize(0); }

private:
    static_assert(std::is_nothrow_move_constructible<T>::value, "elements are relocated");

    void Swap(GrowableArray& other) noexcept
    {
        std::swap(items_, other.items_);
        std::swap(count_, other.count_);
        std::swap(capacity_, other.capacity_);
        std::swap(step_, other.step_);
    }

    void CopyFrom(const GrowableArray& other)
    {
        if (other.count_ == 0)
            return;
        Reserve(other.count_);
        try {
            for (; count_ < other.count_; ++count_)
                new (items_ + count_) T(other.items_[count_]);
        } catch (...) {
            Release();
            throw;
        }
    }

    void Destroy(int32_t from, int32_t to)
    {
        for (int32_t i = from; i < to; ++i)
            items_[i].~T();
    }

    void Release()
    {
        Destroy(0, count_);
        TextHeapFree(items_, static_cast<std::size_t>(capacity_) * sizeof(T));
        items_ = nullptr;
        count_ = 0;
        capacity_ = 0;
    }

    // Room for n elements.  Empty storage takes exactly n; full storage grows by at least a
    // quarter of its capacity (and at least by the fixed step, or 4).
    void Reserve(int32_t n)
    {
        if (n <= capacity_)
            return;
        int64_t grown = n;
        if (capacity_ != 0) {
            int64_t step = capacity_ / 4;
            if (step < 4)
                step = 4;
            if (step_ > step)
                step = step_;
            if (capacity_ + step > grown)
                grown = capacity_ + step;
        }
        if (grown > INT32_MAX / static_cast<int64_t>(sizeof(T)))
            throw std::bad_alloc();
        void* block = TextHeapReallocate(items_, static_cast<std::size_t>(capacity_) * sizeof(T),
                                         static_cast<std::size_t>(grown) * sizeof(T));
        if (block == nullptr)
            throw std::bad_alloc();
        items_ = static_cast<T*>(block);
        capacity_ = static_cast<int32_t>(grown);
    }

    T* items_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t step_;
};

}  // namespace richtext
