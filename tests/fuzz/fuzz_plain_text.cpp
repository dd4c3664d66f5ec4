// The plain numeric readers of the planar records (ZKReadLine2d and its family) on any bytes.
//
// Input: byte 0 picks the reader (its value mod 13, in the order of the switch at the end);
// bit 0 of byte 1 is the fromInterchange argument of the readers that take one; the rest is
// the text.
//
// Checked on every input: a failed read leaves the heap as it found it and the record's arrays
// null; a record read whole is well-formed and is one the keyed text writer takes (status 0);
// the same read with any one of its allocations failing is refused and leaves nothing behind.
// The heap returns to its count at the start once the record is released.
#include "planar_records.h"

namespace {

template <class R>
using Printer = void (*)(FILE*, const R*, long, long*);

// `read(file, record, status)` has run or runs here; the checks of what it left.
template <class R, class ReadFn>
void ReadAndCheck(const uint8_t* data, std::size_t size, ReadFn read, Printer<R> print)
{
    const long start = BSHeapOutstanding();
    fuzz::InputStream in(data + 2, size - 2);
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    long status = -1;
    read(in.get(), &r, &status);
    fuzz::Trace("plain reader", status);
    FUZZ_CHECK(status >= 0);
    if (status != ZK_OK) {
        FUZZ_CHECK(fuzz::Empty(r));
        FUZZ_CHECK(BSHeapOutstanding() == start);
        return;
    }
    fuzz::Check(r);
    fuzz::OutputStream out;
    long printed = -1;
    print(out.get(), &r, 0, &printed);
    FUZZ_CHECK(printed == 0);
    fuzz::FreeWithFreeMem(r);
    FUZZ_CHECK(BSHeapOutstanding() == start);

    // Every allocation of the read may fail (6, or 1 when it is the spline library's read or
    // conversion that fails): a refusal with nothing leaked and the arrays null.
    fuzz::WalkHeapFailures([&](auto reachedFailure) {
        fuzz::InputStream retry(data + 2, size - 2);
        R partial;
        std::memset(static_cast<void*>(&partial), 0, sizeof partial);
        long st = -1;
        read(retry.get(), &partial, &st);
        if (reachedFailure()) {
            FUZZ_CHECK(st != ZK_OK);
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
    const long fromInterchange = data[1] & 1;
    auto with = [fromInterchange](auto reader) {
        return [reader, fromInterchange](FILE* f, auto* r, long* st) { reader(f, fromInterchange, r, st); };
    };
    switch (data[0] % 13) {
    case 0:
        ReadAndCheck<GLine2d>(data, size, with(ZKReadLine2d), ZKPrint_GLine2d);
        break;
    case 1:
        ReadAndCheck<GLineString2d>(data, size, with(ZKReadLineString2d), ZKPrint_GLineString2d);
        break;
    case 2:
        ReadAndCheck<GRectangle2d>(data, size, with(ZKReadRectangle2d), ZKPrint_GRectangle2d);
        break;
    case 3:
        ReadAndCheck<GEllipse2d>(data, size, with(ZKReadEllipse2d), ZKPrint_GEllipse2d);
        break;
    case 4:
        ReadAndCheck<GArc2d>(data, size, with(ZKReadArcOpt2d), ZKPrint_GArc2d);
        break;
    case 5:
        ReadAndCheck<GArc2d>(data, size, ZKReadArc2d, ZKPrint_GArc2d);
        break;
    case 6:
        ReadAndCheck<GBspCurve2d>(data, size, ZKReadGBspCurve2d, ZKPrint_GBspCurve2d);
        break;
    case 7:
        ReadAndCheck<GFitCurve2d>(data, size, ZKReadFitCurve2d, ZKPrint_GFitCurve2d);
        break;
    case 8:
        ReadAndCheck<GComplexString2d>(data, size, ZKReadComplexString2d, ZKPrint_GComplexString2d);
        break;
    case 9:
        ReadAndCheck<GBoundaries2d>(data, size, ZKReadBoundary2d, ZKPrint_GBoundaries2d);
        break;
    case 10:
        ReadAndCheck<GTypedCurve2d>(data, size, with(ZKReadTypedCurveOpt2d), ZKPrint_GTypedCurve2d);
        break;
    case 11:
        ReadAndCheck<GTypedGeometry2d>(data, size, with(ZKReadTypedGeometry2d), ZKPrint_GTypedGeometry2d);
        break;
    default:
        ReadAndCheck<GTypedCurve2d>(data, size, ZKReadGTypedCurve2d, ZKPrint_GTypedCurve2d);
        break;
    }
    return 0;
}
