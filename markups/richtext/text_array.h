// The growable array of the text model: count, capacity and a growth step (0 = automatic, an
// eighth of the count clamped to 4..1024; a fixed step is the least growth), so that the arrays
// of paragraphs, runs, lines and undo records grow in blocks rather than one slot at a time.
#pragma once

#include <cstdint>
#include <vector>

namespace richtext {

template <typename T>
class GrowableArray {
public:
    explicit GrowableArray(int32_t step = 0) : step_(step) {}

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    int32_t Capacity() const { return static_cast<int32_t>(items_.capacity()); }
    int32_t Step() const { return step_; }
    bool Empty() const { return items_.empty(); }

    T& operator[](int32_t i) { return items_[static_cast<std::size_t>(i)]; }
    const T& operator[](int32_t i) const { return items_[static_cast<std::size_t>(i)]; }
    T* Data() { return items_.data(); }
    const T* Data() const { return items_.data(); }
    T& Last() { return items_.back(); }
    const T& Last() const { return items_.back(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // n = 0 frees the storage; new slots are value-initialised (the records' cleared state),
    // slots beyond n are destroyed.  A step other than -1 is stored first.
    void SetSize(int32_t n, int32_t step = -1)
    {
        if (step != -1)
            step_ = step;
        if (n <= 0) {
            std::vector<T>().swap(items_);
            return;
        }
        Reserve(n);
        items_.resize(static_cast<std::size_t>(n));
    }

    // Inserts a copy of `item` at i (appending, with cleared slots between, for i at or past
    // the end).
    void InsertAt(int32_t i, const T& item)
    {
        if (i < 0)
            i = 0;
        if (i < Count()) {
            Reserve(Count() + 1);
            items_.insert(items_.begin() + i, T());
        } else {
            SetSize(i + 1);
        }
        items_[static_cast<std::size_t>(i)] = item;
    }

    void Append(const T& item) { InsertAt(Count(), item); }

    // Moves `item` in whole (its references and tag go with it).
    void AppendMoved(T&& item)
    {
        Reserve(Count() + 1);
        items_.push_back(static_cast<T&&>(item));
    }

    // Moves `item` in whole into slot i (i clipped to 0..Count()).
    void InsertMoved(int32_t i, T&& item)
    {
        if (i < 0)
            i = 0;
        if (i > Count())
            i = Count();
        Reserve(Count() + 1);
        items_.insert(items_.begin() + i, static_cast<T&&>(item));
    }

    // Removes slots first .. first + count - 1 (clipped).
    void RemoveRange(int32_t first, int32_t count)
    {
        if (first < 0)
            first = 0;
        if (count <= 0 || first >= Count())
            return;
        if (count > Count() - first)
            count = Count() - first;
        items_.erase(items_.begin() + first, items_.begin() + first + count);
    }

    void RemoveAt(int32_t i)
    {
        if (i >= 0 && i < Count())
            items_.erase(items_.begin() + i);
    }

    void RemoveAll() { SetSize(0); }

private:
    void Reserve(int32_t n)
    {
        int32_t capacity = Capacity();
        if (n <= capacity)
            return;
        int32_t grown = n;
        if (capacity != 0) {
            // A fixed step is the least growth: a large array still grows by an eighth of its
            // count (up to 1024), or filling it would copy it over and over.
            int32_t step = Count() / 8;
            step = step < 4 ? 4 : (step > 1024 ? 1024 : step);
            if (step_ > step)
                step = step_;
            if (capacity + step > grown)
                grown = capacity + step;
        }
        items_.reserve(static_cast<std::size_t>(grown));
    }

    std::vector<T> items_;
    int32_t step_;
};

}  // namespace richtext
