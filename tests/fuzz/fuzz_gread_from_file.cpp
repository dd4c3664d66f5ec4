// GRead_from_File on any bytes: the value types read from bare numbers.
//
// Input: byte 0 picks the record (its value mod 12, in the order of the switch below); byte 1 is the
// number of positions of the caller's point buffer for fences, frustums and prisms (255: a
// null buffer); the rest is the stream.
//
// Checked on every input: the status is 0, 1 (point readers only) or 2; a refused read changes
// neither the record (but for a refused point count, which it keeps) nor the caller's point buffer; an accepted one keeps the record's buffer,
// reads no more points than the buffer holds (nor more than 100) and leaves the positions past
// them as they were.  The buffer is allocated to its exact size, so a write past it is caught.
#include "fuzz_support.h"
#include "vectorbase.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

const unsigned char kPattern = 0xA5;
const unsigned long kMaxPoints = 100;

// The caller's point buffer: `capacity` positions filled with a pattern, or none at all.
class PointBuffer {
public:
    PointBuffer(unsigned capacity, bool null) : capacity_(null ? 0 : capacity)
    {
        if (!null) {
            // At least one position, so that an empty buffer is still a buffer.
            bytes_ = capacity_ ? capacity_ * sizeof(tagGPosition) : sizeof(tagGPosition);
            storage_.reset(new unsigned char[bytes_]);
            std::memset(storage_.get(), kPattern, bytes_);
        }
    }
    tagGPosition* points() { return storage_ ? reinterpret_cast<tagGPosition*>(storage_.get()) : nullptr; }
    unsigned long capacity() const { return capacity_; }

    // True when no byte from position `from` on was written.
    bool UntouchedFrom(unsigned long from) const
    {
        for (std::size_t i = from * sizeof(tagGPosition); i < bytes_; ++i)
            if (storage_[i] != kPattern)
                return false;
        return true;
    }

private:
    unsigned long capacity_;
    std::size_t bytes_ = 0;
    std::unique_ptr<unsigned char[]> storage_;
};

// A record in patterned storage, and a snapshot of its bytes to compare with after the read.
template <class T>
struct Record {
    alignas(T) unsigned char storage[sizeof(T)];
    unsigned char before[sizeof(T)];
    T& value;

    Record() : value(*reinterpret_cast<T*>(storage)) { std::memset(storage, kPattern, sizeof storage); }
    void Snapshot() { std::memcpy(before, storage, sizeof storage); }
    bool Unchanged() const { return std::memcmp(before, storage, sizeof storage) == 0; }
};

template <class T>
void ReadPlain(std::FILE* stream)
{
    Record<T> r;
    r.Snapshot();
    long status = -1;
    GRead_from_File(stream, r.value, &status);
    fuzz::Trace("GRead_from_File", status);
    FUZZ_CHECK(status == 0 || status == 2);
    if (status != 0)
        FUZZ_CHECK(r.Unchanged());
}

// Fences, frustums and prisms: `fence` finds the pointer and count inside the record.
template <class T, class Access>
void ReadWithPoints(std::FILE* stream, PointBuffer& buffer, Access fence)
{
    Record<T> r;
    tagGPosition*& points = fence.Points(r.value);
    unsigned long& count = fence.Count(r.value);
    points = buffer.points();
    count = buffer.capacity();
    r.Snapshot();
    long status = -1;
    GRead_from_File(stream, r.value, &status);
    fuzz::Trace("GRead_from_File", status);
    FUZZ_CHECK(status == 0 || status == 1 || status == 2);
    if (buffer.points() == nullptr)
        FUZZ_CHECK(status == 2);
    if (status != 0) {
        if (status == 1) {
            // A refused count stays in the record; nothing else may change.
            FUZZ_CHECK(count > buffer.capacity() || count > kMaxPoints);
            count = buffer.capacity();
        }
        FUZZ_CHECK(r.Unchanged());
        FUZZ_CHECK(buffer.UntouchedFrom(0));
        return;
    }
    FUZZ_CHECK(points == buffer.points());
    FUZZ_CHECK(count <= buffer.capacity() && count <= kMaxPoints);
    FUZZ_CHECK(buffer.UntouchedFrom(count));
}

struct FenceAccess {
    tagGPosition*& Points(tagGPtFence& f) const { return f.points; }
    unsigned long& Count(tagGPtFence& f) const { return f.pointCount; }
};
struct FrustumAccess {
    tagGPosition*& Points(tagGPtFrustum& f) const { return f.fence.points; }
    unsigned long& Count(tagGPtFrustum& f) const { return f.fence.pointCount; }
};
struct PrismAccess {
    tagGPosition*& Points(tagGRtPrism& p) const { return p.points; }
    unsigned long& Count(tagGRtPrism& p) const { return p.pointCount; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const unsigned which = data[0] % 12;
    PointBuffer buffer(data[1], data[1] == 255);
    fuzz::InputStream in(data + 2, size - 2);
    std::FILE* f = in.get();
    switch (which) {
    case 0:
        ReadPlain<tagGMatrix>(f);
        break;
    case 1:
        ReadPlain<tagGMatrix2d>(f);
        break;
    case 2:
        ReadPlain<tagGTransf>(f);
        break;
    case 3:
        ReadPlain<tagGTransf2d>(f);
        break;
    case 4:
        ReadPlain<tagG4x4>(f);
        break;
    case 5:
        ReadPlain<tagGBox>(f);
        break;
    case 6:
        ReadPlain<tagGBox2d>(f);
        break;
    case 7:
        ReadPlain<tagGBoreLine>(f);
        break;
    case 8:
        ReadPlain<tagGBoreCone>(f);
        break;
    case 9:
        ReadWithPoints<tagGPtFence>(f, buffer, FenceAccess{});
        break;
    case 10:
        ReadWithPoints<tagGPtFrustum>(f, buffer, FrustumAccess{});
        break;
    default:
        ReadWithPoints<tagGRtPrism>(f, buffer, PrismAccess{});
        break;
    }
    return 0;
}
