// Spatial curve records into the spline library's interchange curve: the one road by which
// every spline computation of spacekit reaches the library.  The new record goes to *out as
// soon as the library allocates it, so a failure after that leaves it for the caller's BSfreecv.
#include "conic_support.h"

#include <algorithm>

using namespace spacekit;

namespace {

// The end of the minor semi-axis, given its unit direction.
tagGPosition MinorEnd(const tagGPosition& c, const double* dir, double radius)
{
    return Pos(c.x + dir[0] * radius, c.y + dir[1] * radius, c.z + dir[2] * radius);
}

// The curve is allocated straight into the caller's pointer, and the library's return code goes
// into st. Callers stop on false, since there is then no record to fill.
bool AllocInto(Status& st, long order, long numPoles, long rational, ZDLbsp_curve** out)
{
    long rc = BSSUCC;
    BSAllocCurve(order, numPoles, rational, 0, out, &rc);
    return st.Library(rc);
}

// Fills *out with the conic arc from startAngle over sweep; null end points for a whole ellipse.
void ConicInto(Status& st, const GEllipse& e, const double* minorDir, double startAngle, double sweep,
               const tagGPosition* startPoint, const tagGPosition* endPoint, ZDLbsp_curve** out)
{
    // The ratio scales the length of the major axis: length 10 with ratio 0.5 gives a minor radius
    // of 5.
    const double minorRadius = e.majorAxis.GetLength() * e.minorMajorRatio;
    const tagGPosition majorEnd = Add(e.center, e.majorAxis);
    const tagGPosition minorEnd = MinorEnd(e.center, minorDir, minorRadius);
    // A full turn in four quadratic rational pieces that share their ends takes 2 x 4 + 1 = 9
    // poles of order 3. Room for that is allocated whatever the sweep.
    if (!AllocInto(st, 3, 9, 1, out))
        return;
    std::int16_t kind = 0;
    long rc = BSSUCC;
    BSConicToCurve(Raw(e.center), Raw(majorEnd), Raw(minorEnd), startAngle, sweep, 0, 0, 0, Raw(e.normal),
                   startPoint != nullptr ? Raw(*startPoint) : nullptr, endPoint != nullptr ? Raw(*endPoint) : nullptr,
                   &kind, *out, &rc);
    st.Library(rc);
}

}  // namespace

void ZKGArcToZDLbsp_curve(const GArc* arc, ZDLbsp_curve** out, long* status)
{
    Status st(status);
    if (out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = nullptr;
    if (arc == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The minor axis runs along normal x majorAxis, normalised by the library.
    double dir[3] = {0, 0, 0};
    long rc = BSSUCC;
    // With normal (0, 0, 1) and major axis (2, 0, 0) the product is (0, 2, 0), which normalises to
    // (0, 1, 0). The order of the operands matters: swapped, the minor axis would point the other
    // way and the arc would turn clockwise about its normal.
    BSCrossProduct(&rc, Raw(arc->normal), Raw(arc->majorAxis), dir);
    if (!st.Library(rc))
        return;
    BSNormalizeVector(&rc, dir);
    if (!st.Library(rc))
        return;
    const GEllipse e{arc->center, arc->normal, arc->majorAxis, arc->minorMajorRatio};
    const double minorRadius = e.majorAxis.GetLength() * e.minorMajorRatio;
    const tagGPosition majorEnd = Add(e.center, e.majorAxis);
    const tagGPosition minorEnd = MinorEnd(e.center, dir, minorRadius);
    if (!AllocInto(st, 3, 9, 1, out))
        return;
    tagGPosition S{}, E{};
    long nested = ZK_OK;
    // The end points are worked out apart and handed over together with the angles. If this fails,
    // the curve is already in *out and stays there for the caller to free.
    ZKGetGArcEndPts(arc, &S, &E, &nested);
    if (!st.Take(nested))
        return;
    // Equal angles make no sweep, not a full turn.
    double sweep = arc->endAngle - arc->startAngle;
    if (sweep < 0.0)
        sweep += kTwoPi;
    std::int16_t kind = 0;
    BSConicToCurve(Raw(e.center), Raw(majorEnd), Raw(minorEnd), arc->startAngle, sweep, 0, 0, 0, Raw(e.normal), Raw(S),
                   Raw(E), &kind, *out, &rc);
    st.Library(rc);
}

void ZKGEllipseToZDLbsp_curve(const GEllipse* ellipse, ZDLbsp_curve** out, long* status)
{
    Status st(status);
    if (out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = nullptr;
    if (ellipse == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The minor direction: the major end turned a quarter about the normal through the centre.
    const tagGPosition majorEnd = Add(ellipse->center, ellipse->majorAxis);
    // The rotation axis is given by two points, so the normal is laid off from the centre to get
    // the second one.
    const tagGPosition axisTip = Add(ellipse->center, Vec(ellipse->normal));
    const std::int16_t sense = 1;
    const double angle = kPi / 2;
    double turned[3] = {0, 0, 0};
    long rc = BSSUCC;
    // For a centre at the origin, normal (0, 0, 1) and major end (2, 0, 0), the quarter turn gives
    // (0, 2, 0).
    BSRotatePoint(&rc, Raw(ellipse->center), Raw(axisTip), &sense, &angle, Raw(majorEnd), turned);
    if (!st.Library(rc))
        return;
    // The rotation returns a point, not a direction, so the centre is subtracted before
    // normalising. ConicInto then scales the unit vector by the minor radius.
    double dir[3] = {turned[0] - ellipse->center.x, turned[1] - ellipse->center.y, turned[2] - ellipse->center.z};
    BSNormalizeVector(&rc, dir);
    if (!st.Library(rc))
        return;
    // A whole ellipse starts at angle 0, the major end, and sweeps 2 pi. No end points are passed.
    ConicInto(st, *ellipse, dir, 0.0, kTwoPi, nullptr, nullptr, out);
}

void ZKGLineToZDLbsp_curve(const GLine* line, ZDLbsp_curve** out, long* status)
{
    Status st(status);
    if (out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = nullptr;
    if (line == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!AllocInto(st, 2, 2, 0, out))
        return;
    // Start and end are parameters along the direction from the root point: root (1, 0, 0),
    // direction (1, 0, 0), start 2 and end 5 give (3, 0, 0) and (6, 0, 0).
    const tagGPosition p1 = Add(line->rootPoint, line->start, Vec(line->direction));
    const tagGPosition p2 = Add(line->rootPoint, line->end, Vec(line->direction));
    long rc = BSSUCC;
    // The library's degenerate flag is received but is no error here.
    // ZKGComplexStringToZDLbsp_curve makes its own test when it drops degenerate pieces.
    std::int16_t degenerate = 0;
    BSLineToCurve(&rc, Raw(p1), Raw(p2), *out, &degenerate);
    st.Library(rc);
}

void ZKGPointToZDLbsp_curve(const GPoint* point, ZDLbsp_curve** out, long* status)
{
    Status st(status);
    if (out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = nullptr;
    if (point == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A point becomes an order 2 curve with two poles, so that it can travel through the same
    // interchange type as the other curves.
    if (!AllocInto(st, 2, 2, 0, out))
        return;
    long rc = BSSUCC;
    BSPointToCurve(Raw(point->position), 2, 0, *out, &rc);
    st.Library(rc);
}

void ZKGLineStringToZDLbsp_curve(const GLineString* ls, ZDLbsp_curve** out, long* status)
{
    Status st(status);
    if (out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = nullptr;
    if (ls == nullptr || ls->numPoints == 0 || ls->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::uint32_t n = ls->numPoints;
    // Two arrays of n points: a copy and the points without consecutive duplicates.  Up to 100
    // points they share a local buffer; beyond, one scratch block of the library.
    tagGPosition local[200];
    tagGPosition* scratch = nullptr;
    tagGPosition* copy = local;
    if (n > 100) {
        // The size is computed in 64 bits and checked before the cast, because long may have 32
        // bits and the product could overflow it. A string too large for that is reported as out
        // of memory.
        const std::uint64_t bytes = 2ull * n * sizeof(tagGPosition);
        scratch = bytes <= 0x7fffffffu ? static_cast<tagGPosition*>(BSAllocTemp(static_cast<long>(bytes))) : nullptr;
        if (scratch == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        copy = scratch;
    }
    // The second array starts at point 100 of the local buffer, or at point n of the scratch
    // block, so the two never overlap.
    tagGPosition* distinct = copy + (n > 100 ? n : 100);
    std::copy(ls->pPoints, ls->pPoints + n, copy);
    long found = 0;
    long count = 0;
    long nested = ZK_OK;
    ZKDuplicatePoints(n, Raw(copy[0]), 3, 1, &found, &count, Raw(distinct[0]), &nested);
    if (st.Take(nested)) {
        // When the points all coincide there is no segment to build, and the string is converted
        // as a single point.
        if (count <= 1) {
            if (AllocInto(st, 2, 2, 0, out)) {
                long rc = BSSUCC;
                BSPointToCurve(Raw(distinct[0]), 2, 0, *out, &rc);
                st.Library(rc);
            }
        } else if (AllocInto(st, 2, count, 0, out)) {
            long rc = BSSUCC;
            std::int16_t closed = 0;
            BSPolylineToCurve(&rc, &count, Raw(distinct[0]), *out, &closed);
            st.Library(rc);
        }
    }
    // Success and failure of the conversion both end here, so the scratch block is given back
    // either way. A return added above this line would have to free it as well.
    BSFreeTemp(scratch);
}

void ZKGBspCurveToZDLbsp_curve(const GBspCurve* bsp, ZDLbsp_curve** out, long* status)
{
    Status st(status);
    if (out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = nullptr;
    // Only 1 counts as rational; a record that promises weights must have them.
    const bool rational = bsp != nullptr && bsp->rational == 1;
    if (bsp == nullptr || bsp->pPoles == nullptr || bsp->pKnots == nullptr || bsp->numPoles == 0 ||
        (rational && bsp->pWeights == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!AllocInto(st, bsp->order, static_cast<long>(bsp->numPoles), rational ? 1 : 0, out))
        return;
    ZDLbsp_curve* c = *out;
    // Periodic and closed are separate flags: FORM_CLOSED_PERIODIC sets both, the remaining closed
    // forms set only closed, and an open or unknown form sets neither.
    c->periodic = bsp->form == FORM_CLOSED_PERIODIC ? 1 : 0;
    c->nonUniform = 1;
    c->rational = rational ? 1 : 0;
    c->planar = bsp->scope == PLANAR ? 1 : 0;
    c->closed = (bsp->form == FORM_UNKNOWN || bsp->form == FORM_OPEN) ? 0 : 1;
    c->numBoundaries = 0;
    c->boundaries = nullptr;
    for (std::uint32_t i = 0; i < bsp->numPoles; ++i) {
        // The library expects each pole multiplied by its weight: pole (2, 1, 0) with weight 2 is
        // stored as (4, 2, 0). UnweightedPole in the reverse conversion divides it out again.
        const double w = rational ? bsp->pWeights[i] : 1.0;
        c->poles[3 * i] = bsp->pPoles[i].x * w;
        c->poles[3 * i + 1] = bsp->pPoles[i].y * w;
        c->poles[3 * i + 2] = bsp->pPoles[i].z * w;
        if (rational)
            c->weights[i] = w;
    }
    // The library made room for numPoles + order knots; no more are read from the record.
    const std::uint32_t knots = std::min<std::uint32_t>(bsp->numKnots, static_cast<std::uint32_t>(c->numKnots));
    std::copy(bsp->pKnots, bsp->pKnots + knots, c->knots);
}

void ZKGComplexStringToZDLbsp_curve(const GComplexString* cs, ZDLbsp_curve** out, long* status)
{
    Status st(status);
    if (out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = nullptr;
    if (cs == nullptr || cs->numCurves == 0 || cs->pCurves == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Each piece goes through the typed-curve conversion, which calls back here for a complex
    // string, so nested strings are converted by recursion.
    auto convert = [&](std::uint32_t i, ZDLbsp_curve** into) {
        long nested = ZK_OK;
        ZKGTypedCurveToZDLbsp_curve(&cs->pCurves[i], into, &nested);
        return st.Take(nested);
    };
    auto normalise = [&](ZDLbsp_curve* c) {
        long rc = BSSUCC;
        BSNormalizeKnots(&rc, &c->order, &c->numPoles, c->knots);
        return st.Library(rc);
    };
    // A single piece needs neither merging nor a copy and is converted straight into *out. It is
    // not tested for being degenerate.
    if (cs->numCurves == 1) {
        if (convert(0, out))
            normalise(*out);
        return;
    }
    const std::uint32_t n = cs->numCurves;
    Scratch<ZDLbsp_curve*, 100> pieces(n);
    if (pieces.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    ZDLbsp_curve** kept = pieces.data();
    // The slots must be null from the start, because the clean-up loop runs over all n of them and
    // frees whatever is not null.
    std::fill(kept, kept + n, nullptr);
    long count = 0;
    bool complete = true;
    for (std::uint32_t i = 0; i < n; ++i) {
        // The slot is count, not i, so the kept curves stay contiguous as the merge needs. A piece
        // that fails half-way may leave a curve in its slot; the clean-up loop finds it there.
        if (!convert(i, &kept[count])) {
            complete = false;
            break;
        }
        std::int16_t degenerate = 0;
        long rc = BSSUCC;
        BSCurveIsDegenerate(kept[count], &degenerate, &rc);
        if (!st.Library(rc)) {
            complete = false;
            break;
        }
        // A piece without extent is freed and its slot used again. For a line, a zero-length line
        // and an arc, the line ends up in slot 0, the arc in slot 1, and count is 2.
        if (degenerate != 0) {
            BSfreecv(&rc, kept[count]);
            // Cleared before the return code is checked; otherwise a failed release would be tried
            // again in the clean-up loop.
            kept[count] = nullptr;
            if (!st.Library(rc)) {
                complete = false;
                break;
            }
            continue;
        }
        if (!normalise(kept[count])) {
            ++count;
            complete = false;
            break;
        }
        ++count;
    }
    if (complete) {
        long rc = BSSUCC;
        if (count >= 2) {
            BSMergeCurves(count, kept, out, &rc);
            st.Library(rc);
        } else if (count == 1) {
            const ZDLbsp_curve* one = kept[0];
            // The one surviving piece is copied, not handed over, because its slot is freed below
            // and *out must own a curve of its own.
            if (AllocInto(st, one->order, one->numPoles, one->rational, out)) {
                BSCopyCurve(&rc, one, *out);
                st.Library(rc);
            }
        } else if (convert(0, out)) {
            normalise(*out);
        }
    }
    // Runs after failures as well as successes, since the merged or copied result lives in *out
    // and the pieces are no longer needed.
    for (std::uint32_t i = 0; i < n; ++i) {
        if (kept[i] == nullptr)
            continue;
        long rc = BSSUCC;
        BSfreecv(&rc, kept[i]);
        if (rc != BSSUCC)
            st.Fail(ZK_LIBRARY_ERROR);
    }
}

void ZKGTypedCurveToZDLbsp_curve(const GTypedCurve* tc, ZDLbsp_curve** out, long* status)
{
    Status st(status);
    if (out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = nullptr;
    // The record is cast below by tc->type alone, so the caller must keep the type and the record
    // in step.
    if (tc == nullptr || tc->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const void* r = tc->pRecord;
    long nested = ZK_OK;
    switch (tc->type) {
    case GEOM_LINE:
        ZKGLineToZDLbsp_curve(static_cast<const GLine*>(r), out, &nested);
        break;
    case GEOM_LINESTRING:
        ZKGLineStringToZDLbsp_curve(static_cast<const GLineString*>(r), out, &nested);
        break;
    case GEOM_COMPLEXSTRING:
        ZKGComplexStringToZDLbsp_curve(static_cast<const GComplexString*>(r), out, &nested);
        break;
    case GEOM_ELLIPSE:
        ZKGEllipseToZDLbsp_curve(static_cast<const GEllipse*>(r), out, &nested);
        break;
    case GEOM_ARC:
        ZKGArcToZDLbsp_curve(static_cast<const GArc*>(r), out, &nested);
        break;
    case GEOM_BSPCURVE:
        ZKGBspCurveToZDLbsp_curve(static_cast<const GBspCurve*>(r), out, &nested);
        break;
    default:
        // An unlisted type is an error here, unlike in ZKZDLbsp_curveToGTypedCurve, which falls
        // back to a B-spline: a source record of unknown layout cannot be read.
        nested = ZK_INVALID_ARG;
        break;
    }
    st.Take(nested);
}
