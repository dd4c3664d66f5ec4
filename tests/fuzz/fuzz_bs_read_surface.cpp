// BSReadSurface on any bytes: the spline library's text form of a surface record.
//
// Every surface the reader accepts must be a well-formed record that prints and reads back bit
// for bit; a refused text leaves no record and no block behind; and a heap that fails at any
// allocation of an accepted read gives a failure with nothing allocated.  The reader is called
// until it refuses, as records follow one another inside the keyed sections above.
#include "spline_text_fuzz.h"

#include <cmath>
#include <cstring>

namespace {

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

struct SurfaceText {
    using Record = ZDLbsp_surface;
    static constexpr const char* kReader = "BSReadSurface";
    static long Print(std::FILE* stream, const Record* r) { return BSPrintSurface(stream, nullptr, r, 0); }
    static void Read(std::FILE* stream, Record** r, long* rc) { BSReadSurface(stream, r, rc); }
    static void Free(long* rc, Record* r) { BSFreeSurface(rc, r); }
    static void CheckWellFormed(const Record* r) { ::CheckWellFormed(r); }
    static void CheckSame(const Record* a, const Record* b) { ::CheckSame(a, b); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    return fuzz::SplineTextFuzz<SurfaceText>::Run(data, size);
}
