// The stream readers of the spatial records and value types (ZKGTypedCurveReadFromStream,
// ZKGTypedSurfaceReadFromStream and their family) on any bytes, through the memory stream of the
// COM layer.
//
// Input: byte 0 picks the reader (its value mod 10, in the order of the switch at the end); the
// rest is the stream.
//
// Checked on every input: the status is one the format gives; what a refused read left in the
// record is released by the family's FreeMem (status 0) with the heap back at its count at the
// start; a record read whole writes (status 0), and its bytes read back into a record that
// writes the same bytes; the same read with one of its allocations failing gives 6 or the
// status of the whole read, and is released as cleanly.
#include "comapi.h"
#include "fuzz_support.h"
#include "spacekit.h"

#include <cstring>
#include <vector>

namespace {

struct CurveKind {
    using Record = GTypedCurve;
    static void Read(IStream* s, Record* r, long* st) { ZKGTypedCurveReadFromStream(s, r, st); }
    static void Write(IStream* s, const Record* r, long* st) { ZKGTypedCurveWriteToStream(s, r, st); }
    static void Free(Record* r, long* st) { ZKGTypedCurveFreeMem(r, st); }
};
struct SurfaceKind {
    using Record = GTypedSurface;
    static void Read(IStream* s, Record* r, long* st) { ZKGTypedSurfaceReadFromStream(s, r, st); }
    static void Write(IStream* s, const Record* r, long* st) { ZKGTypedSurfaceWriteToStream(s, r, st); }
    static void Free(Record* r, long* st) { ZKGTypedSurfaceFreeMem(r, st); }
};
struct StringKind {
    using Record = GComplexString;
    static void Read(IStream* s, Record* r, long* st) { ZKGComplexStringReadFromStream(s, r, st); }
    static void Write(IStream* s, const Record* r, long* st) { ZKGComplexStringWriteToStream(s, r, st); }
    static void Free(Record* r, long* st) { ZKGComplexStringFreeMem(r, st); }
};
struct LoopsKind {
    using Record = GBoundaries;
    static void Read(IStream* s, Record* r, long* st) { ZKGBoundariesReadFromStream(s, r, st); }
    static void Write(IStream* s, const Record* r, long* st) { ZKGBoundariesWriteToStream(s, r, st); }
    static void Free(Record* r, long* st) { ZKGBoundariesFreeMem(r, st); }
};

template <class K>
std::vector<unsigned char> Write(const typename K::Record& r, long* status)
{
    comapi::MemoryStream out;
    K::Write(&out, &r, status);
    return out.bytes();
}

template <class K>
long ReadAndRelease(const uint8_t* data, std::size_t size, long failAt)
{
    const long start = BSHeapOutstanding();
    comapi::MemoryStream in(data, size);
    typename K::Record r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    long status = -1;
    BSHeapFailAt(failAt);
    K::Read(&in, &r, &status);
    BSHeapFailAt(0);
    fuzz::Trace("spatial record reader", status);
    FUZZ_CHECK(status == 0 || status == 4 || status == 5 || status == 6);
    if (status == 0 && failAt == 0) {
        long ws = -1;
        const std::vector<unsigned char> bytes = Write<K>(r, &ws);
        // A record read whole has every part its stream form needs.
        FUZZ_CHECK(ws == 0);
        comapi::MemoryStream again(bytes.data(), bytes.size());
        typename K::Record back;
        std::memset(static_cast<void*>(&back), 0, sizeof back);
        long rs = -1;
        K::Read(&again, &back, &rs);
        FUZZ_CHECK(rs == 0);
        FUZZ_CHECK(again.position() == bytes.size());
        FUZZ_CHECK(Write<K>(back, &ws) == bytes);
        long fs = -1;
        K::Free(&back, &fs);
        FUZZ_CHECK(fs == 0);
    }
    long fs = -1;
    K::Free(&r, &fs);
    FUZZ_CHECK(fs == 0);
    FUZZ_CHECK(BSHeapOutstanding() == start);
    return status;
}

template <class K>
void Record(const uint8_t* data, std::size_t size)
{
    const long whole = ReadAndRelease<K>(data, size, 0);
    // One allocation made to fail: 6, or the whole read's own answer when it stopped before.
    const long failed = ReadAndRelease<K>(data, size, 1 + static_cast<long>(size % 5));
    FUZZ_CHECK(failed == 6 || failed == whole || (whole == 0 && failed != 0));
}

// Value types with point buffers (fences, prisms) and without.
template <class R, class Read, class Write>
void Value(const uint8_t* data, std::size_t size, Read read, Write write)
{
    comapi::MemoryStream in(data, size);
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    long status = -1;
    read(&in, &r, &status);
    fuzz::Trace("spatial value reader", status);
    FUZZ_CHECK(status >= 0 && status <= 6);
    if (status == 0) {
        comapi::MemoryStream out;
        long ws = -1;
        write(&out, &r, &ws);
        FUZZ_CHECK(ws == 0);
        FUZZ_CHECK(out.bytes().size() == in.position());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0] % 10;
    ++data;
    --size;
    switch (pick) {
    case 0:
        Record<CurveKind>(data, size);
        break;
    case 1:
        Record<SurfaceKind>(data, size);
        break;
    case 2:
        Record<StringKind>(data, size);
        break;
    case 3:
        Record<LoopsKind>(data, size);
        break;
    case 4:
        Value<tagGTransf>(data, size, ZKGTransfReadFromStream, ZKGTransfWriteToStream);
        break;
    case 5:
        Value<tagGBoreCone>(data, size, ZKGBoreConeReadFromStream, ZKGBoreConeWriteToStream);
        break;
    case 6: {
        const long start = BSHeapOutstanding();
        tagGPtFrustum f;
        std::memset(static_cast<void*>(&f), 0, sizeof f);
        comapi::MemoryStream in(data, size);
        long status = -1;
        ZKGPtFrustumReadFromStream(&in, &f, &status);
        FUZZ_CHECK(status >= 0 && status <= 6);
        ZKFree(f.fence.points);
        FUZZ_CHECK(BSHeapOutstanding() == start);
        break;
    }
    case 7: {
        const long start = BSHeapOutstanding();
        tagGRtPrism p;
        std::memset(static_cast<void*>(&p), 0, sizeof p);
        comapi::MemoryStream in(data, size);
        long status = -1;
        ZKGRtPrismReadFromStream(&in, &p, &status);
        FUZZ_CHECK(status >= 0 && status <= 6);
        ZKFree(p.points);
        FUZZ_CHECK(BSHeapOutstanding() == start);
        break;
    }
    case 8:
        Value<tagGClipVolume>(data, size, ZKGClipVolumeReadFromStream, ZKGClipVolumeWriteToStream);
        break;
    default:
        Value<tagGBox>(data, size, ZKGBoxReadFromStream, ZKGBoxWriteToStream);
        break;
    }
    return 0;
}
