// BSReadCurve on any bytes: the spline library's text form of a curve record.
//
// Every curve the reader accepts must be a well-formed record that prints and reads back bit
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

// The printed record reads back as the same record, and the reader stops right after it.
void CheckRoundTrip(const ZDLbsp_curve* c)
{
    fuzz::OutputStream out;
    FUZZ_CHECK(BSprintbspc(out.get(), nullptr, c, 0) == 1);
    const std::string text = out.text();
    fuzz::InputStream in(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    ZDLbsp_curve* back = nullptr;
    long rc = -1;
    BSReadCurve(in.get(), &back, &rc);
    FUZZ_CHECK(rc == BSSUCC);
    CheckWellFormed(back);
    CheckSame(c, back);
    long ignored = 0;
    BSfreecv(&ignored, back);
}

void Release(ZDLbsp_curve* c)
{
    long rc = -1;
    BSfreecv(&rc, c);
    FUZZ_CHECK(rc == BSSUCC);
}

// Reads the first record again with the k-th allocation failing, for every k the read reaches.
void CheckHeapFailures(const uint8_t* data, std::size_t size, long start)
{
    for (long k = 1; k <= kMaxFailureWalk; ++k) {
        fuzz::InputStream in(data, size);
        ZDLbsp_curve* c = nullptr;
        long rc = -1;
        BSHeapFailAt(k);
        BSReadCurve(in.get(), &c, &rc);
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
            ZDLbsp_curve* c = reinterpret_cast<ZDLbsp_curve*>(&in);  // a value the reader must overwrite
            long rc = -1;
            BSReadCurve(in.get(), &c, &rc);
            fuzz::Trace("BSReadCurve", rc);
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
