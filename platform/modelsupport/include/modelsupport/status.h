// The status rule of the curve libraries' flat functions and the guards that keep it on every
// path: a trailing status that keeps the first failure, nested calls folded into it, and owners
// of the temporary library curves and heap blocks a function takes.
//
// Every template here is bound to a flat interface `Flat`: a type with the status codes
// `kOk`, `kLibraryError`, `kStreamError`, `kTextError` and `kNoMemory` (static constexpr long;
// `kInvalidArg` too where CopyValueRecord is used)
// and the interface's heap, `static void* Allocate(std::size_t bytes)` (null when it refuses)
// and `static void Release(void* block)` (a null block is a no-op).
#pragma once

#include "splinecore.h"

#include <cstddef>

namespace modelsupport {

// The trailing status of a flat function: kOk on entry, then the first failure's code.
template <typename Flat>
class Status {
public:
    using Interface = Flat;

    explicit Status(long* where) : where_(where) { *where_ = Flat::kOk; }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    bool ok() const { return *where_ == Flat::kOk; }
    long code() const { return *where_; }
    // Records a failure; the first one stays.  Always false, so that a step that fails can end
    // with `return st.Fail(code);`.
    bool Fail(long code)
    {
        if (*where_ == Flat::kOk)
            *where_ = code;
        return false;
    }
    // Takes the status of a nested call; true when it succeeded.
    bool Take(long nested)
    {
        if (nested != Flat::kOk)
            Fail(nested);
        return nested == Flat::kOk;
    }
    // A result code of the spline library: anything but BSSUCC is kLibraryError.
    bool Library(long rc)
    {
        if (rc != BSSUCC)
            Fail(Flat::kLibraryError);
        return rc == BSSUCC;
    }

private:
    long* where_;
};

// Runs a nested flat call, `call(long* status)`, with a status of its own and takes its code
// into `st`: true when the call succeeded.  Lets an edge function read as its steps:
// if (!Run(st, [&](long* s) {...}))
template <typename Flat, typename F>
bool Run(Status<Flat>& st, F call)
{
    long nested = Flat::kOk;
    call(&nested);
    return st.Take(nested);
}

// Owns a temporary interchange curve: released through the library on every path unless handed
// on with release(), a failed release giving kLibraryError only when nothing failed before.
template <typename Flat>
class LibraryCurve {
public:
    explicit LibraryCurve(Status<Flat>& status) : status_(status) {}
    LibraryCurve(const LibraryCurve&) = delete;
    LibraryCurve& operator=(const LibraryCurve&) = delete;
    ~LibraryCurve() { Release(); }

    ZDLbsp_curve** address() { return &curve_; }
    ZDLbsp_curve* get() const { return curve_; }
    ZDLbsp_curve* release()
    {
        ZDLbsp_curve* c = curve_;
        curve_ = nullptr;
        return c;
    }
    void Release()
    {
        if (curve_ == nullptr)
            return;
        long rc = BSSUCC;
        BSfreecv(&rc, curve_);
        curve_ = nullptr;
        status_.Library(rc);
    }

private:
    Status<Flat>& status_;
    ZDLbsp_curve* curve_ = nullptr;
};

// A block of the interface's heap, released on every path.
template <typename Flat>
class HeapBlock {
public:
    HeapBlock() = default;
    explicit HeapBlock(std::size_t bytes) : block_(Flat::Allocate(bytes)) {}
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;
    ~HeapBlock() { Free(); }
    void* get() const { return block_; }
    // A fresh block of `bytes` in place of the one held; get() is null when the heap refuses.
    void Reset(std::size_t bytes)
    {
        Free();
        block_ = Flat::Allocate(bytes);
    }

private:
    void Free()
    {
        if (block_ != nullptr)
            Flat::Release(block_);
        block_ = nullptr;
    }

    void* block_ = nullptr;
};

// The copy of a record whose fields are all values: field for field; a null record on either
// side is kInvalidArg and nothing is written.
template <typename Flat, typename R>
void CopyValueRecord(const R* from, R* to, long* status)
{
    Status<Flat> st(status);
    if (from == nullptr || to == nullptr) {
        st.Fail(Flat::kInvalidArg);
        return;
    }
    *to = *from;
}

}  // namespace modelsupport
