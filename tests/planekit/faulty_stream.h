// A memory stream that breaks at byte k: from then on every transfer either fails outright or
// moves fewer bytes than asked, so each reader and writer can be walked over every byte.
#pragma once

#include "comapi.h"

#include <cstddef>
#include <vector>

namespace planekit_test {

class FaultyStream final : public comapi::StreamBase<FaultyStream> {
public:
    enum class Mode {
        Fail,
        Short
    };

    // Reads deliver `bytes`; the first transfer that would pass byte `breakAt` breaks.
    FaultyStream(std::vector<unsigned char> bytes, std::size_t breakAt, Mode mode)
        : inner_(bytes.data(), bytes.size()), breakAt_(breakAt), mode_(mode)
    {}

    COMAPI_METHOD(HRESULT) Read(void* buffer, ULONG count, ULONG* read) override
    {
        return Move(
            count, read, [&](ULONG n, ULONG* moved) { return inner_.Read(buffer, n, moved); }, STG_E_READFAULT);
    }
    COMAPI_METHOD(HRESULT) Write(const void* buffer, ULONG count, ULONG* written) override
    {
        return Move(
            count, written, [&](ULONG n, ULONG* moved) { return inner_.Write(buffer, n, moved); }, STG_E_WRITEFAULT);
    }
    const comapi::MemoryStream& inner() const { return inner_; }

private:
    template <typename F>
    HRESULT Move(ULONG count, ULONG* moved, F transfer, HRESULT fault)
    {
        if (moved != nullptr)
            *moved = 0;
        if (offset_ + count <= breakAt_) {
            ULONG n = 0;
            const HRESULT hr = transfer(count, &n);
            offset_ += n;
            if (moved != nullptr)
                *moved = n;
            return hr;
        }
        if (mode_ == Mode::Fail)
            return fault;
        // Move what fits before the break and report success: the caller must see the count.
        const ULONG part = static_cast<ULONG>(breakAt_ > offset_ ? breakAt_ - offset_ : 0);
        ULONG n = 0;
        if (part != 0)
            transfer(part, &n);
        offset_ += n;
        if (moved != nullptr)
            *moved = n;
        return S_OK;
    }

    comapi::MemoryStream inner_;
    std::size_t offset_ = 0;
    std::size_t breakAt_;
    Mode mode_;
};

}  // namespace planekit_test
