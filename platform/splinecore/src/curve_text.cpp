// The library's text form of a curve record.
//
//   splinecore-curve 1
//   order periodic nonUniform rational planar closed
//   numPoles numKnots
//   x y z                (numPoles lines, the poles as stored: weighted when rational)
//   knot                 (numKnots lines)
//   weight               (numPoles lines, rational only)
//   splinecore-end
//
// Doubles are "%.17g" with '.' as the decimal mark whatever the locale, so every value reads back
// bit for bit.  The text sits inside the keyed sections of the libraries above, whose readers skip
// tokens until the key they wait for: no token here is a field name, none holds a brace, and the
// two words are ours alone.  The reader faces outside input: every token is bounded, every count
// is checked before it sizes an allocation, and a failed read leaves nothing allocated.
#include "text_form.h"

#include <cstring>

using namespace splinecore;
using namespace splinecore::textform;

namespace {

const char kOpening[] = "splinecore-curve";
const char kClosing[] = "splinecore-end";
const long kVersion = 1;

}  // namespace

extern "C" {

long BSprintbspc(FILE* stream, char* /*scratch*/, const ZDLbsp_curve* curve, long /*reserved*/)
{
    // Every refusal comes before the first byte, so a refused record leaves nothing in the stream.
    if (!stream || CheckCurve(curve) != BSSUCC)
        return 0;
    const ZDLbsp_curve& c = *curve;
    if (!Flag(c.periodic) || !Flag(c.nonUniform) || !Flag(c.rational) || !Flag(c.planar) || !Flag(c.closed))
        return 0;
    if (std::fprintf(stream, "%s %ld\n%d %d %d %d %d %d\n%ld %ld\n", kOpening, kVersion, c.order, c.periodic,
                     c.nonUniform, c.rational, c.planar, c.closed, static_cast<long>(c.numPoles),
                     static_cast<long>(c.numKnots)) <= 0)
        return 0;
    for (long i = 0; i < c.numPoles; ++i)
        if (!WriteDoubles(stream, c.poles + 3 * i, 3))
            return 0;
    for (long i = 0; i < c.numKnots; ++i)
        if (!WriteDoubles(stream, c.knots + i, 1))
            return 0;
    if (c.rational) {
        for (long i = 0; i < c.numPoles; ++i)
            if (!WriteDoubles(stream, c.weights + i, 1))
                return 0;
    }
    if (std::fprintf(stream, "%s\n", kClosing) <= 0)
        return 0;
    return std::ferror(stream) ? 0 : 1;
}

void BSReadCurve(FILE* stream, ZDLbsp_curve** curve, long* rc)
{
    if (!rc)
        return;
    if (!stream || !curve) {
        *rc = BSINARG;
        return;
    }
    *curve = nullptr;
    Reader in(stream);
    long version = 0, order = 0, periodic = 0, nonUniform = 0, rational = 0, planar = 0, closed = 0;
    long numPoles = 0, numKnots = 0;
    bool header = in.Word(kOpening) && in.Integer(kVersion, kVersion, version) && in.Integer(2, BS_MAX_ORDER, order) &&
                  in.Integer(0, 1, periodic) && in.Integer(0, 1, nonUniform) && in.Integer(0, 1, rational) &&
                  in.Integer(0, 1, planar) && in.Integer(0, 1, closed) && in.Integer(order, BS_MAX_POLES, numPoles) &&
                  in.Integer(0, BS_MAX_POLES + BS_MAX_ORDER, numKnots);
    if (!header || numKnots != numPoles + order) {
        *rc = BSBADFORMAT;
        return;
    }

    // Every number is read before the record is allocated: the record then costs only what the
    // input held.
    const long total = 3 * numPoles + numKnots + (rational ? numPoles : 0);
    Numbers numbers(total);
    bool ok = true;
    for (long i = 0; ok && i < total; ++i) {
        double v = 0.0;
        ok = in.Double(v);
        if (ok && !numbers.Push(v)) {
            *rc = BSNOMEMORY;
            return;
        }
    }
    if (!ok || !in.Word(kClosing)) {
        *rc = BSBADFORMAT;
        return;
    }
    ZDLbsp_curve* c = nullptr;
    long r = BSSUCC;
    BSAllocCurve(order, numPoles, rational, 0, &c, &r);
    if (r != BSSUCC) {
        *rc = r;
        return;
    }
    const double* v = numbers.data();
    std::memcpy(c->poles, v, static_cast<std::size_t>(3 * numPoles) * sizeof(double));
    std::memcpy(c->knots, v + 3 * numPoles, static_cast<std::size_t>(numKnots) * sizeof(double));
    if (rational)
        std::memcpy(c->weights, v + 3 * numPoles + numKnots, static_cast<std::size_t>(numPoles) * sizeof(double));
    if (CheckCurve(c) != BSSUCC) {
        long ignored = 0;
        BSfreecv(&ignored, c);
        *rc = BSBADFORMAT;
        return;
    }
    c->periodic = static_cast<int16_t>(periodic);
    c->nonUniform = static_cast<int16_t>(nonUniform);
    c->planar = static_cast<int16_t>(planar);
    c->closed = static_cast<int16_t>(closed);
    *curve = c;
    *rc = BSSUCC;
}

}  // extern "C"
