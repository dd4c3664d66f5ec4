// The plain numeric readers of the spatial records (ZKReadArc and its family) on any bytes.
//
// Input: byte 0 picks the reader (its value mod 19, in the order of the switch at the end); byte
// 1 gives the flags of the readers that take them: bits 0 and 1 fromInterchange (0 to 3), bit 2
// withBoundaries; the rest is the numbers.
//
// Checked on every input: the status is one the readers give; a refused read leaves the heap as
// it found it and no pointer in the record; a record read whole is one the keyed writer takes,
// and its keyed text reads back (directions normalised); its FreeMem releases it whole; the same read
// with any one of its allocations failing is refused (6, or 1 when the spline library's read or
// a conversion is what failed) and leaves nothing behind.
#include "spatial_text_records.h"

namespace {

template <class R, class Read>
void ReadAndCheck(const uint8_t* data, std::size_t size, Read read, fuzz::KeyedReader<R> keyed,
                  fuzz::KeyedWriter<R> print)
{
    const long start = BSHeapOutstanding();
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    long status = -1;
    {
        fuzz::InputStream in(data + 2, size - 2);
        read(in.get(), &r, &status);
    }
    fuzz::Trace("spatial plain reader", status);
    if (status != ZK_OK) {
        FUZZ_CHECK(status > 0);
        FUZZ_CHECK(fuzz::Empty(r));
        FUZZ_CHECK(BSHeapOutstanding() == start);
        return;
    }
    fuzz::KeyedRoundTrip(r, keyed, print, false, false);
    fuzz::FreeRecord(r);
    FUZZ_CHECK(BSHeapOutstanding() == start);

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
    const int from = data[1] & 3;
    const int bounded = (data[1] >> 2) & 1;
    auto curve = [from](auto reader) { return [reader, from](FILE* f, auto* r, long* st) { reader(f, from, r, st); }; };
    auto surface = [from, bounded](auto reader) {
        return [reader, from, bounded](FILE* f, auto* r, long* st) { reader(f, from, bounded, r, st); };
    };
    switch (data[0] % 19) {
    case 0:
        ReadAndCheck<GLine>(data, size, curve(ZKReadLine), ZKRead_GLine, ZKPrint_GLine);
        break;
    case 1:
        ReadAndCheck<GLineString>(data, size, curve(ZKReadLineString), ZKRead_GLineString, ZKPrint_GLineString);
        break;
    case 2:
        ReadAndCheck<GEllipse>(data, size, curve(ZKReadEllipse), ZKRead_GEllipse, ZKPrint_GEllipse);
        break;
    case 3:
        ReadAndCheck<GArc>(data, size, curve(ZKReadArc), ZKRead_GArc, ZKPrint_GArc);
        break;
    case 4:
        ReadAndCheck<GTypedCurve>(data, size, curve(ZKReadTypedCurve), ZKRead_GTypedCurve, ZKPrint_GTypedCurve);
        break;
    case 5:
        ReadAndCheck<GComplexString>(data, size, ZKReadComplexString, ZKRead_GComplexString, ZKPrint_GComplexString);
        break;
    case 6:
        ReadAndCheck<GBoundaries>(data, size, ZKReadBoundary, ZKRead_GBoundaries, ZKPrint_GBoundaries);
        break;
    case 7:
        ReadAndCheck<GBspCurve>(data, size, ZKReadGBspCurve, ZKRead_GBspCurve, ZKPrint_GBspCurve);
        break;
    case 8:
        ReadAndCheck<GCone>(data, size, surface(ZKReadCone), ZKRead_GCone, ZKPrint_GCone);
        break;
    case 9:
        ReadAndCheck<GPlane>(data, size, surface(ZKReadPlane), ZKRead_GPlane, ZKPrint_GPlane);
        break;
    case 10:
        ReadAndCheck<GSphere>(data, size, surface(ZKReadSphere), ZKRead_GSphere, ZKPrint_GSphere);
        break;
    case 11:
        ReadAndCheck<GTorus>(data, size, surface(ZKReadTorus), ZKRead_GTorus, ZKPrint_GTorus);
        break;
    case 12:
        ReadAndCheck<GProjection>(data, size, curve(ZKReadProjection), ZKRead_GProjection, ZKPrint_GProjection);
        break;
    case 13:
        ReadAndCheck<GRevolution>(data, size, curve(ZKReadRevolution), ZKRead_GRevolution, ZKPrint_GRevolution);
        break;
    case 14:
        ReadAndCheck<GRuled>(data, size, curve(ZKReadRuled), ZKRead_GRuled, ZKPrint_GRuled);
        break;
    case 15:
        ReadAndCheck<GBspSurface>(data, size, ZKReadGBspSurface, ZKRead_GBspSurface, ZKPrint_GBspSurface);
        break;
    case 16:
        ReadAndCheck<GPolyMesh>(data, size, ZKReadPolyMesh, ZKRead_GPolyMesh, ZKPrint_GPolyMesh);
        break;
    case 17:
        ReadAndCheck<GTypedSurface>(data, size, surface(ZKReadTypedSurface), ZKRead_GTypedSurface,
                                    ZKPrint_GTypedSurface);
        break;
    default:
        ReadAndCheck<GTypedGeometry>(data, size, surface(ZKReadTypedGeometry), ZKRead_GTypedGeometry,
                                     ZKPrint_GTypedGeometry);
        break;
    }
    return 0;
}
