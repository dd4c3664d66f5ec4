// The keyed text readers of the spatial records (ZKRead_GArc and its family) on any bytes.
//
// Input: byte 0 picks the reader (its value mod 20, in the order of the switch at the end); bit 0
// of byte 1 asks the writer of the round trip for the interchange sections; the rest is the text.
//
// Checked on every input: the status is 0, 1 or 6; a refused read leaves the heap as it found it
// and no pointer in the record; a record read whole prints (status 0) and its text reads back
// into a record that prints the same text; its FreeMem releases it whole; the same read with any
// one of its allocations failing gives 6 and leaves nothing behind.
#include "spatial_text_records.h"

namespace {

template <class R>
void ReadAndCheck(const uint8_t* data, std::size_t size, fuzz::KeyedReader<R> read, fuzz::KeyedWriter<R> print)
{
    const long start = BSHeapOutstanding();
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    long status = -1;
    {
        fuzz::InputStream in(data + 2, size - 2);
        read(in.get(), &r, &status);
    }
    fuzz::Trace("spatial keyed text reader", status);
    FUZZ_CHECK(status == ZK_OK || status == ZK_TEXT_ERROR || status == ZK_NO_MEMORY);
    if (status != ZK_OK) {
        FUZZ_CHECK(fuzz::Empty(r));
        FUZZ_CHECK(BSHeapOutstanding() == start);
        return;
    }
    fuzz::KeyedRoundTrip(r, read, print, (data[1] & 1) != 0);
    fuzz::FreeRecord(r);
    FUZZ_CHECK(BSHeapOutstanding() == start);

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
            fuzz::FreeRecord(partial);
        }
        FUZZ_CHECK(BSHeapOutstanding() == start);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    switch (data[0] % 20) {
    case 0:
        ReadAndCheck<GPoint>(data, size, ZKRead_GPoint, ZKPrint_GPoint);
        break;
    case 1:
        ReadAndCheck<GLine>(data, size, ZKRead_GLine, ZKPrint_GLine);
        break;
    case 2:
        ReadAndCheck<GLineString>(data, size, ZKRead_GLineString, ZKPrint_GLineString);
        break;
    case 3:
        ReadAndCheck<GEllipse>(data, size, ZKRead_GEllipse, ZKPrint_GEllipse);
        break;
    case 4:
        ReadAndCheck<GArc>(data, size, ZKRead_GArc, ZKPrint_GArc);
        break;
    case 5:
        ReadAndCheck<GBspCurve>(data, size, ZKRead_GBspCurve, ZKPrint_GBspCurve);
        break;
    case 6:
        ReadAndCheck<GComplexString>(data, size, ZKRead_GComplexString, ZKPrint_GComplexString);
        break;
    case 7:
        ReadAndCheck<GBoundaries>(data, size, ZKRead_GBoundaries, ZKPrint_GBoundaries);
        break;
    case 8:
        ReadAndCheck<GTypedCurve>(data, size, ZKRead_GTypedCurve, ZKPrint_GTypedCurve);
        break;
    case 9:
        ReadAndCheck<GCone>(data, size, ZKRead_GCone, ZKPrint_GCone);
        break;
    case 10:
        ReadAndCheck<GPlane>(data, size, ZKRead_GPlane, ZKPrint_GPlane);
        break;
    case 11:
        ReadAndCheck<GSphere>(data, size, ZKRead_GSphere, ZKPrint_GSphere);
        break;
    case 12:
        ReadAndCheck<GTorus>(data, size, ZKRead_GTorus, ZKPrint_GTorus);
        break;
    case 13:
        ReadAndCheck<GProjection>(data, size, ZKRead_GProjection, ZKPrint_GProjection);
        break;
    case 14:
        ReadAndCheck<GRevolution>(data, size, ZKRead_GRevolution, ZKPrint_GRevolution);
        break;
    case 15:
        ReadAndCheck<GRuled>(data, size, ZKRead_GRuled, ZKPrint_GRuled);
        break;
    case 16:
        ReadAndCheck<GBspSurface>(data, size, ZKRead_GBspSurface, ZKPrint_GBspSurface);
        break;
    case 17:
        ReadAndCheck<GPolyMesh>(data, size, ZKRead_GPolyMesh, ZKPrint_GPolyMesh);
        break;
    case 18:
        ReadAndCheck<GTypedSurface>(data, size, ZKRead_GTypedSurface, ZKPrint_GTypedSurface);
        break;
    default:
        ReadAndCheck<GTypedGeometry>(data, size, ZKRead_GTypedGeometry, ZKPrint_GTypedGeometry);
        break;
    }
    return 0;
}
