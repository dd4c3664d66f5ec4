// BSReadCurve on any bytes: the spline library's text form of a curve record.
//
// Every curve the reader accepts must be a well-formed record that prints and reads back bit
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

void CheckWellFormed(const ZDLbsp_curve* c)
{
    FUZZ_CHECK(c != nullptr);
    FUZZ_CHECK(c->order >= 2 && c->order <= BS_MAX_ORDER);
    FUZZ_CHECK(c->numPoles >= c->order && c->numPoles <= BS_MAX_POLES);
    FUZZ_CHECK(c->numKnots == c->numPoles + c->order);
    FUZZ_CHECK(Flag(c->periodic) && Flag(c->nonUniform) && Flag(c->rational) && Flag(c->planar) && Flag(c->closed));
    FUZZ_CHECK(c->poles != nullptr && c->knots != nullptr);
    FUZZ_CHECK(c->rational ? c->weights != nullptr : c->weights == nullptr);
    FUZZ_CHECK(c->numBoundaries == 0 && c->boundaries == nullptr);
    for (long i = 0; i < 3L * c->numPoles; ++i)
        FUZZ_CHECK(std::isfinite(c->poles[i]));
    for (long i = 0; i < c->numKnots; ++i)
        FUZZ_CHECK(std::isfinite(c->knots[i]));
    for (long i = 1; i < c->numKnots; ++i)
        FUZZ_CHECK(c->knots[i - 1] <= c->knots[i]);
    // The curve lives on [knots[order - 1], knots[numPoles]]: an empty range is no curve.
    FUZZ_CHECK(c->knots[c->order - 1] < c->knots[c->numPoles]);
    if (c->rational) {
        for (long i = 0; i < c->numPoles; ++i)
            FUZZ_CHECK(std::isfinite(c->weights[i]) && c->weights[i] > 0.0);
    }
}

bool SameDoubles(const double* a, const double* b, long count)
{
    return std::memcmp(a, b, sizeof(double) * static_cast<std::size_t>(count)) == 0;
}

void CheckSame(const ZDLbsp_curve* a, const ZDLbsp_curve* b)
{
    FUZZ_CHECK(a->order == b->order && a->periodic == b->periodic && a->nonUniform == b->nonUniform);
    FUZZ_CHECK(a->numPoles == b->numPoles && a->numKnots == b->numKnots && a->rational == b->rational);
    FUZZ_CHECK(a->planar == b->planar && a->closed == b->closed);
    FUZZ_CHECK(SameDoubles(a->poles, b->poles, 3L * a->numPoles));
    FUZZ_CHECK(SameDoubles(a->knots, b->knots, a->numKnots));
    if (a->rational)
        FUZZ_CHECK(SameDoubles(a->weights, b->weights, a->numPoles));
}

struct CurveText {
    using Record = ZDLbsp_curve;
    static constexpr const char* kReader = "BSReadCurve";
    static long Print(std::FILE* stream, const Record* r) { return BSprintbspc(stream, nullptr, r, 0); }
    static void Read(std::FILE* stream, Record** r, long* rc) { BSReadCurve(stream, r, rc); }
    static void Free(long* rc, Record* r) { BSfreecv(rc, r); }
    static void CheckWellFormed(const Record* r) { ::CheckWellFormed(r); }
    static void CheckSame(const Record* a, const Record* b) { ::CheckSame(a, b); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    return fuzz::SplineTextFuzz<CurveText>::Run(data, size);
}
