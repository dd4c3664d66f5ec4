// A scratch array for one call: a fixed local buffer when the count fits, a heap block beyond
// it, released on every path.
#pragma once

#include <cstddef>

namespace numeric {

// `count` elements of T: the local buffer of N entries when count <= N, else a block of the
// Heap, a type with `static void* Allocate(std::size_t bytes)` (null when it refuses) and
// `static void Release(void* block)`.  data() is null, and ok() false, when the block could not
// be had; the elements are not initialised.
template <typename T, std::size_t N, typename Heap>
class Scratch {
public:
    explicit Scratch(std::size_t count)
    {
        if (count <= N)
            data_ = local_;
        else if (count <= static_cast<std::size_t>(-1) / sizeof(T))
            data_ = static_cast<T*>(Heap::Allocate(count * sizeof(T)));
        // A count whose byte size does not fit a size_t (32-bit builds) gets no block: ok() is false.
    }
    ~Scratch()
    {
        if (onHeap())
            Heap::Release(data_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    bool ok() const { return data_ != nullptr; }
    T* data() const { return data_; }
    bool onHeap() const { return data_ != nullptr && data_ != local_; }

private:
    T local_[N];
    T* data_ = nullptr;
};

}  // namespace numeric
