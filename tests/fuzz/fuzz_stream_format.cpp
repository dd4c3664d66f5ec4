// The stream readers of the planar records and value types (ZKGTypedCurveReadFromStream2d and
// its family) on any bytes, through the memory stream of the COM layer.
//
// Input: byte 0 picks the reader (its value mod 9, in the order of the switch at the end); the
// rest is the stream.
//
// Checked on every input: the status is one the format gives (0, 4, 5 or 6); what a refused
// read left in the record is released by the family's FreeMem (status 0), a whole one by the
// ownership rules, either way with the heap back at its count at the start; a value type read whole writes back as the very bytes it was read
// from; a record read whole is well-formed, writes (status 0), and its bytes read back into a
// record that writes the same bytes; the same read with any one of its allocations failing
// gives 6.
#include "comapi.h"
#include "planar_records.h"

#include <vector>

namespace {

template <class R>
using StreamReader = void (*)(IStream*, R*, long*);
template <class R>
using StreamWriter = void (*)(IStream*, const R*, long*);

template <class R>
std::vector<unsigned char> Write(StreamWriter<R> write, const R& r)
{
    comapi::MemoryStream out;
    long status = -1;
    write(&out, &r, &status);
    FUZZ_CHECK(status == ZK_OK);
    return out.bytes();
}

// Value types own nothing: a whole read is the bytes themselves.
template <class R>
void ValueType(const uint8_t* data, std::size_t size, StreamReader<R> read, StreamWriter<R> write)
{
    comapi::MemoryStream in(data, size);
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    long status = -1;
    read(&in, &r, &status);
    fuzz::Trace("value type reader", status);
    FUZZ_CHECK(status == ZK_OK || status == ZK_NO_SOLUTION);
    if (status != ZK_OK)
        return;
    const std::vector<unsigned char> bytes = Write(write, r);
    FUZZ_CHECK(bytes.size() == in.position());
    FUZZ_CHECK(std::memcmp(bytes.data(), data, bytes.size()) == 0);
}

template <class R>
void Record(const uint8_t* data, std::size_t size, StreamReader<R> read, StreamWriter<R> write)
{
    const long start = BSHeapOutstanding();
    comapi::MemoryStream in(data, size);
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    long status = -1;
    read(&in, &r, &status);
    fuzz::Trace("record reader", status);
    FUZZ_CHECK(status == ZK_OK || status == ZK_NO_SOLUTION || status == ZK_INVALID_ARG || status == ZK_NO_MEMORY);
    if (status == ZK_OK) {
        fuzz::Check(r);
        const std::vector<unsigned char> bytes = Write(write, r);
        comapi::MemoryStream again(bytes.data(), bytes.size());
        R back;
        std::memset(static_cast<void*>(&back), 0, sizeof back);
        read(&again, &back, &status);
        FUZZ_CHECK(status == ZK_OK);
        FUZZ_CHECK(again.position() == bytes.size());
        fuzz::Check(back);
        FUZZ_CHECK(Write(write, back) == bytes);
        fuzz::Free(back);
    }
    // Complete or not, the record is the caller's to release: by the ownership rules here
    // after a whole read, with the family's FreeMem after a refused one.
    if (status == ZK_OK)
        fuzz::Free(r);
    else
        fuzz::FreeWithFreeMem(r);
    FUZZ_CHECK(BSHeapOutstanding() == start);
    if (status != ZK_OK)
        return;

    // Every allocation of the read may fail: status 6, and what the read kept in the record
    // is released by the same rules.
    fuzz::WalkHeapFailures([&](auto reachedFailure) {
        comapi::MemoryStream retry(data, size);
        R partial;
        std::memset(static_cast<void*>(&partial), 0, sizeof partial);
        long st = -1;
        read(&retry, &partial, &st);
        FUZZ_CHECK(reachedFailure() ? st == ZK_NO_MEMORY : st == ZK_OK);
        fuzz::FreeWithFreeMem(partial);
        FUZZ_CHECK(BSHeapOutstanding() == start);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t* body = data + 1;
    const std::size_t n = size - 1;
    switch (data[0] % 9) {
    case 0:
        ValueType<tagGPosition2d>(body, n, ZKGPositionReadFromStream2d, ZKGPositionWriteToStream2d);
        break;
    case 1:
        ValueType<tagGVector2d>(body, n, ZKGVectorReadFromStream2d, ZKGVectorWriteToStream2d);
        break;
    case 2:
        ValueType<tagGUnitVector2d>(body, n, ZKGUnitVectorReadFromStream2d, ZKGUnitVectorWriteToStream2d);
        break;
    case 3:
        ValueType<tagGMatrix2d>(body, n, ZKGMatrixReadFromStream2d, ZKGMatrixWriteToStream2d);
        break;
    case 4:
        ValueType<tagGBox2d>(body, n, ZKGBoxReadFromStream2d, ZKGBoxWriteToStream2d);
        break;
    case 5:
        ValueType<tagGTransf2d>(body, n, ZKGTransfReadFromStream2d, ZKGTransfWriteToStream2d);
        break;
    case 6:
        Record<GTypedCurve2d>(body, n, ZKGTypedCurveReadFromStream2d, ZKGTypedCurveWriteToStream2d);
        break;
    case 7:
        Record<GComplexString2d>(body, n, ZKGComplexStringReadFromStream2d, ZKGComplexStringWriteToStream2d);
        break;
    default:
        Record<GBoundaries2d>(body, n, ZKGBoundariesReadFromStream2d, ZKGBoundariesWriteToStream2d);
        break;
    }
    return 0;
}
