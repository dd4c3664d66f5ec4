// The keyed text readers of the planar records (ZKRead_GLine2d and its family) on any bytes.
//
// Input: byte 0 picks the reader (its value mod 12, in the order of the switch at the end); bit 0 of byte 1
// asks the writer of the round trip for the interchange sections; the rest is the text.
//
// Checked on every input: the status is 0, 1 or 6; a failed read leaves the heap as it found it
// and the record's arrays null; a record read whole is well-formed, prints (status 0), and its
// text reads back into a record that prints the same text, numbers up to their 16 digits; the
// same read with any one of its allocations failing gives 6 and leaves nothing behind.  The
// heap returns to its count at the start once the records are released.
#include "planar_records.h"

namespace {

template <class R>
using Reader = void (*)(FILE*, R*, long*);
template <class R>
using Printer = void (*)(FILE*, const R*, long, long*);

// Reads one record from `f`; on failure checks what it left and answers false.
template <class R>
bool Read(Reader<R> read, FILE* f, R& r, long start)
{
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    long status = -1;
    read(f, &r, &status);
    fuzz::Trace("keyed text reader", status);
    FUZZ_CHECK(status == ZK_OK || status == ZK_LIBRARY_ERROR || status == ZK_NO_MEMORY);
    if (status != ZK_OK) {
        FUZZ_CHECK(fuzz::Empty(r));
        FUZZ_CHECK(BSHeapOutstanding() == start);
        return false;
    }
    fuzz::Check(r);
    return true;
}

template <class R>
std::string Print(Printer<R> print, const R& r, long withInterchange, long& status)
{
    fuzz::OutputStream out;
    status = -1;
    print(out.get(), &r, withInterchange, &status);
    return out.text();
}

template <class R>
void RoundTrip(const uint8_t* data, std::size_t size, Reader<R> read, Printer<R> print)
{
    const long start = BSHeapOutstanding();
    const bool withInterchange = (data[1] & 1) != 0;
    fuzz::InputStream in(data + 2, size - 2);
    R r;
    if (!Read(read, in.get(), r, start))
        return;

    // A record that was read is one the writer takes.
    long status = -1;
    const std::string plain = Print(print, r, 0, status);
    FUZZ_CHECK(status == ZK_OK);

    // The interchange sections need the record's conversion, which may refuse what it cannot
    // convert; whatever they hold, the reader passes over them.
    std::string text = plain;
    if (withInterchange) {
        const std::string full = Print(print, r, 1, status);
        if (status == ZK_OK)
            text = full;
    }
    fuzz::InputStream again(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    R back;
    FUZZ_CHECK(Read(read, again.get(), back, BSHeapOutstanding()));
    const std::string reprinted = Print(print, back, 0, status);
    FUZZ_CHECK(status == ZK_OK);
    if (!fuzz::TextsAgree(plain, reprinted)) {
        std::fprintf(stderr, "first text:\n%s\nread back and printed:\n%s\n", plain.c_str(), reprinted.c_str());
        FUZZ_CHECK(!"the text reads back as the record it was printed from");
    }
    // One record goes by the ownership rules, the other by the family's FreeMem: both must
    // account for every block.
    fuzz::FreeWithFreeMem(back);
    fuzz::Free(r);
    FUZZ_CHECK(BSHeapOutstanding() == start);

    // Every allocation of the read may fail: status 6, nothing leaked, the arrays null.
    fuzz::WalkHeapFailures([&](auto reachedFailure) {
        fuzz::InputStream retry(data + 2, size - 2);
        R partial;
        std::memset(static_cast<void*>(&partial), 0, sizeof partial);
        long st = -1;
        read(retry.get(), &partial, &st);
        if (reachedFailure()) {
            FUZZ_CHECK(st == ZK_NO_MEMORY);
            FUZZ_CHECK(fuzz::Empty(partial));
        } else {
            FUZZ_CHECK(st == ZK_OK);
            fuzz::Free(partial);
        }
        FUZZ_CHECK(BSHeapOutstanding() == start);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    switch (data[0] % 12) {
    case 0:
        RoundTrip<GPoint2d>(data, size, ZKRead_GPoint2d, ZKPrint_GPoint2d);
        break;
    case 1:
        RoundTrip<GLine2d>(data, size, ZKRead_GLine2d, ZKPrint_GLine2d);
        break;
    case 2:
        RoundTrip<GLineString2d>(data, size, ZKRead_GLineString2d, ZKPrint_GLineString2d);
        break;
    case 3:
        RoundTrip<GRectangle2d>(data, size, ZKRead_GRectangle2d, ZKPrint_GRectangle2d);
        break;
    case 4:
        RoundTrip<GEllipse2d>(data, size, ZKRead_GEllipse2d, ZKPrint_GEllipse2d);
        break;
    case 5:
        RoundTrip<GArc2d>(data, size, ZKRead_GArc2d, ZKPrint_GArc2d);
        break;
    case 6:
        RoundTrip<GBspCurve2d>(data, size, ZKRead_GBspCurve2d, ZKPrint_GBspCurve2d);
        break;
    case 7:
        RoundTrip<GFitCurve2d>(data, size, ZKRead_GFitCurve2d, ZKPrint_GFitCurve2d);
        break;
    case 8:
        RoundTrip<GComplexString2d>(data, size, ZKRead_GComplexString2d, ZKPrint_GComplexString2d);
        break;
    case 9:
        RoundTrip<GBoundaries2d>(data, size, ZKRead_GBoundaries2d, ZKPrint_GBoundaries2d);
        break;
    case 10:
        RoundTrip<GTypedCurve2d>(data, size, ZKRead_GTypedCurve2d, ZKPrint_GTypedCurve2d);
        break;
    default:
        RoundTrip<GTypedGeometry2d>(data, size, ZKRead_GTypedGeometry2d, ZKPrint_GTypedGeometry2d);
        break;
    }
    return 0;
}
