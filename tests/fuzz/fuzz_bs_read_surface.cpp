// BSReadSurface on any bytes: the spline library's text form of a surface record.
//
// Every surface the reader accepts must be a well-formed record that prints and reads back bit
// for bit; a refused text leaves no record and no block behind; and a heap that fails at any
// allocation of an accepted read gives a failure with nothing allocated.  The reader is called
// until it refuses, as records follow one another inside the keyed sections above.
#include "fuzz_support.h"
#include "splinecore.h"

#include <cmath>
#include <cstring>

namespace {

const int kMaxRecords = 4;
const long kMaxFailureWalk = 8;

bool Flag(int16_t v)
{
    return v == 0 || v == 1;
}

bool KnotsOk(const double* k, long count, long order, long numPoles)
{
    for (long i = 0; i < count; ++i)
        if (!std::isfinite(k[i]) || (i > 0 && k[i - 1] > k[i]))
            return false;
    // The surface lives on [k[order - 1], k[numPoles]] in each direction: an empty range is none.
    return k[order - 1] < k[numPoles];
}

void CheckWellFormed(const ZDLbsp_surface* s)
{
    FUZZ_CHECK(s != nullptr);
    FUZZ_CHECK(s->uOrder >= 2 && s->uOrder <= BS_MAX_ORDER && s->vOrder >= 2 && s->vOrder <= BS_MAX_ORDER);
    FUZZ_CHECK(s->uNumPoles >= s->uOrder && s->vNumPoles >= s->vOrder);
    FUZZ_CHECK(static_cast<long>(s->uNumPoles) * s->vNumPoles <= BS_MAX_POLES);
    FUZZ_CHECK(s->uNumKnots == s->uNumPoles + s->uOrder && s->vNumKnots == s->vNumPoles + s->vOrder);
    FUZZ_CHECK(Flag(s->uPeriodic) && Flag(s->vPeriodic) && Flag(s->uNonUniform) && Flag(s->vNonUniform));
    FUZZ_CHECK(Flag(s->rational) && Flag(s->planar) && Flag(s->uClosed) && Flag(s->vClosed) && Flag(s->posOrient));
    FUZZ_CHECK(s->poles != nullptr && s->uKnots != nullptr && s->vKnots != nullptr);
    FUZZ_CHECK(s->rational ? s->weights != nullptr : s->weights == nullptr);
    FUZZ_CHECK(s->numBoundaries == 0 && s->boundaries == nullptr);
    const long n = static_cast<long>(s->uNumPoles) * s->vNumPoles;
    for (long i = 0; i < 3 * n; ++i)
        FUZZ_CHECK(std::isfinite(s->poles[i]));
    FUZZ_CHECK(KnotsOk(s->uKnots, s->uNumKnots, s->uOrder, s->uNumPoles));
    FUZZ_CHECK(KnotsOk(s->vKnots, s->vNumKnots, s->vOrder, s->vNumPoles));
    if (s->rational) {
        for (long i = 0; i < n; ++i)
            FUZZ_CHECK(std::isfinite(s->weights[i]) && s->weights[i] > 0.0);
    }
}

bool SameDoubles(const double* a, const double* b, long count)
{
    return std::memcmp(a, b, sizeof(double) * static_cast<std::size_t>(count)) == 0;
}

void CheckSame(const ZDLbsp_surface* a, const ZDLbsp_surface* b)
{
    FUZZ_CHECK(a->uOrder == b->uOrder && a->vOrder == b->vOrder && a->rational == b->rational);
    FUZZ_CHECK(a->uPeriodic == b->uPeriodic && a->vPeriodic == b->vPeriodic);
    FUZZ_CHECK(a->uNonUniform == b->uNonUniform && a->vNonUniform == b->vNonUniform);
    FUZZ_CHECK(a->uNumPoles == b->uNumPoles && a->vNumPoles == b->vNumPoles);
    FUZZ_CHECK(a->uNumKnots == b->uNumKnots && a->vNumKnots == b->vNumKnots);
    FUZZ_CHECK(a->planar == b->planar && a->uClosed == b->uClosed && a->vClosed == b->vClosed);
    FUZZ_CHECK(a->posOrient == b->posOrient);
    const long n = static_cast<long>(a->uNumPoles) * a->vNumPoles;
    FUZZ_CHECK(SameDoubles(a->poles, b->poles, 3 * n));
    FUZZ_CHECK(SameDoubles(a->uKnots, b->uKnots, a->uNumKnots));
    FUZZ_CHECK(SameDoubles(a->vKnots, b->vKnots, a->vNumKnots));
    if (a->rational)
        FUZZ_CHECK(SameDoubles(a->weights, b->weights, n));
}

// The printed record reads back as the same record, and the reader stops right after it.
void CheckRoundTrip(const ZDLbsp_surface* c)
{
    fuzz::OutputStream out;
    FUZZ_CHECK(BSPrintSurface(out.get(), nullptr, c, 0) == 1);
    const std::string text = out.text();
    fuzz::InputStream in(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    ZDLbsp_surface* back = nullptr;
    long rc = -1;
    BSReadSurface(in.get(), &back, &rc);
    FUZZ_CHECK(rc == BSSUCC);
    CheckWellFormed(back);
    CheckSame(c, back);
    long ignored = 0;
    BSFreeSurface(&ignored, back);
}

void Release(ZDLbsp_surface* c)
{
    long rc = -1;
    BSFreeSurface(&rc, c);
    FUZZ_CHECK(rc == BSSUCC);
}

// Reads the first record again with the k-th allocation failing, for every k the read reaches.
void CheckHeapFailures(const uint8_t* data, std::size_t size, long start)
{
    for (long k = 1; k <= kMaxFailureWalk; ++k) {
        fuzz::InputStream in(data, size);
        ZDLbsp_surface* c = nullptr;
        long rc = -1;
        BSHeapFailAt(k);
        BSReadSurface(in.get(), &c, &rc);
        if (BSHeapFailPending()) {
            // The read needs fewer than k allocations: it reads as it did without the failure.
            BSHeapFailAt(0);
            FUZZ_CHECK(rc == BSSUCC);
            Release(c);
            FUZZ_CHECK(BSHeapOutstanding() == start);
            return;
        }
        FUZZ_CHECK(rc == BSNOMEMORY);
        FUZZ_CHECK(c == nullptr);
        FUZZ_CHECK(BSHeapOutstanding() == start);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const long start = BSHeapOutstanding();
    bool firstRead = false;
    {
        fuzz::InputStream in(data, size);
        for (int record = 0; record < kMaxRecords; ++record) {
            ZDLbsp_surface* c = reinterpret_cast<ZDLbsp_surface*>(&in);  // a value the reader must overwrite
            long rc = -1;
            BSReadSurface(in.get(), &c, &rc);
            fuzz::Trace("BSReadSurface", rc);
            if (rc != BSSUCC) {
                FUZZ_CHECK(rc == BSBADFORMAT || rc == BSNOMEMORY);
                FUZZ_CHECK(c == nullptr);
                FUZZ_CHECK(BSHeapOutstanding() == start);
                break;
            }
            if (record == 0)
                firstRead = true;
            CheckWellFormed(c);
            CheckRoundTrip(c);
            Release(c);
            FUZZ_CHECK(BSHeapOutstanding() == start);
        }
    }
    if (firstRead)
        CheckHeapFailures(data, size, start);
    FUZZ_CHECK(BSHeapOutstanding() == start);
    return 0;
}
