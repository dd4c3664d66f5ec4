// The library's text form of a surface record, the twin of the curve's.
//
//   splinecore-surface 1
//   uOrder vOrder uPeriodic vPeriodic uNonUniform vNonUniform rational planar uClosed vClosed posOrient
//   uNumPoles vNumPoles uNumKnots vNumKnots
//   x y z                (uNumPoles * vNumPoles lines, u fastest, weighted when rational)
//   knot                 (uNumKnots lines of u knots, then vNumKnots lines of v knots)
//   weight               (uNumPoles * vNumPoles lines, rational only)
//   splinecore-end
//
// The same rules as the curve's: "%.17g" with '.' whatever the locale, no token a field name or
// a brace, bounded tokens, counts checked before they size anything, numbers gathered into
// growing scratch before the record is allocated, and nothing left behind by a failed read.
#include "surface_core.h"
#include "text_form.h"

#include <cstring>

using namespace splinecore;
using namespace splinecore::textform;
using splinecore::surf::CheckSurface;

namespace {

const char kOpening[] = "splinecore-surface";
const char kClosing[] = "splinecore-end";
const long kVersion = 1;

}  // namespace

extern "C" {

long BSPrintSurface(FILE* stream, char* /*scratch*/, const ZDLbsp_surface* surface, long /*reserved*/)
{
    // Every refusal comes before the first byte, so a refused record leaves nothing in the stream.
    if (!stream || CheckSurface(surface) != BSSUCC)
        return 0;
    const ZDLbsp_surface& s = *surface;
    if (!Flag(s.uPeriodic) || !Flag(s.vPeriodic) || !Flag(s.uNonUniform) || !Flag(s.vNonUniform) || !Flag(s.rational) ||
        !Flag(s.planar) || !Flag(s.uClosed) || !Flag(s.vClosed) || !Flag(s.posOrient))
        return 0;
    if (std::fprintf(stream, "%s %ld\n%d %d %d %d %d %d %d %d %d %d %d\n%ld %ld %ld %ld\n", kOpening, kVersion,
                     s.uOrder, s.vOrder, s.uPeriodic, s.vPeriodic, s.uNonUniform, s.vNonUniform, s.rational, s.planar,
                     s.uClosed, s.vClosed, s.posOrient, static_cast<long>(s.uNumPoles), static_cast<long>(s.vNumPoles),
                     static_cast<long>(s.uNumKnots), static_cast<long>(s.vNumKnots)) <= 0)
        return 0;
    const long n = static_cast<long>(s.uNumPoles) * s.vNumPoles;
    for (long i = 0; i < n; ++i)
        if (!WriteDoubles(stream, s.poles + 3 * i, 3))
            return 0;
    for (long i = 0; i < s.uNumKnots; ++i)
        if (!WriteDoubles(stream, s.uKnots + i, 1))
            return 0;
    for (long i = 0; i < s.vNumKnots; ++i)
        if (!WriteDoubles(stream, s.vKnots + i, 1))
            return 0;
    if (s.rational) {
        for (long i = 0; i < n; ++i)
            if (!WriteDoubles(stream, s.weights + i, 1))
                return 0;
    }
    if (std::fprintf(stream, "%s\n", kClosing) <= 0)
        return 0;
    return std::ferror(stream) ? 0 : 1;
}

void BSReadSurface(FILE* stream, ZDLbsp_surface** surface, long* rc)
{
    if (!rc)
        return;
    if (!stream || !surface) {
        *rc = BSINARG;
        return;
    }
    *surface = nullptr;
    Reader in(stream);
    long version = 0, uOrder = 0, vOrder = 0;
    long flags[9] = {};  // uPeriodic vPeriodic uNonUniform vNonUniform rational planar uClosed vClosed posOrient
    long nu = 0, nv = 0, uKnots = 0, vKnots = 0;
    bool header = in.Word(kOpening) && in.Integer(kVersion, kVersion, version) && in.Integer(2, BS_MAX_ORDER, uOrder) &&
                  in.Integer(2, BS_MAX_ORDER, vOrder);
    for (long& f : flags)
        header = header && in.Integer(0, 1, f);
    // The product of the pole counts is bounded as BSAllocSurface bounds it, before it sizes anything.
    header = header && in.Integer(uOrder, BS_MAX_POLES, nu) && in.Integer(vOrder, BS_MAX_POLES / nu, nv) &&
             in.Integer(0, BS_MAX_POLES + BS_MAX_ORDER, uKnots) && in.Integer(0, BS_MAX_POLES + BS_MAX_ORDER, vKnots);
    if (!header || uKnots != nu + uOrder || vKnots != nv + vOrder) {
        *rc = BSBADFORMAT;
        return;
    }
    const long rational = flags[4];

    const long n = nu * nv;
    const long total = 3 * n + uKnots + vKnots + (rational ? n : 0);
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
    ZDLbsp_surface* s = nullptr;
    long r = BSSUCC;
    BSAllocSurface(uOrder, vOrder, nu, nv, rational, 0, &s, &r);
    if (r != BSSUCC) {
        *rc = r;
        return;
    }
    const double* v = numbers.data();
    std::memcpy(s->poles, v, static_cast<std::size_t>(3 * n) * sizeof(double));
    std::memcpy(s->uKnots, v + 3 * n, static_cast<std::size_t>(uKnots) * sizeof(double));
    std::memcpy(s->vKnots, v + 3 * n + uKnots, static_cast<std::size_t>(vKnots) * sizeof(double));
    if (rational)
        std::memcpy(s->weights, v + 3 * n + uKnots + vKnots, static_cast<std::size_t>(n) * sizeof(double));
    if (CheckSurface(s) != BSSUCC) {
        long ignored = 0;
        BSFreeSurface(&ignored, s);
        *rc = BSBADFORMAT;
        return;
    }
    s->uPeriodic = static_cast<int16_t>(flags[0]);
    s->vPeriodic = static_cast<int16_t>(flags[1]);
    s->uNonUniform = static_cast<int16_t>(flags[2]);
    s->vNonUniform = static_cast<int16_t>(flags[3]);
    s->planar = static_cast<int16_t>(flags[5]);
    s->uClosed = static_cast<int16_t>(flags[6]);
    s->vClosed = static_cast<int16_t>(flags[7]);
    s->posOrient = static_cast<int16_t>(flags[8]);
    *surface = s;
    *rc = BSSUCC;
}

}  // extern "C"
