// Intersections of typed curves: dispatch by the pair of types between the exact line
// solutions, the circle solvers and the general intersector; the extended (infinite) variant;
// and the self-intersections of one curve.
#include "intersection_support.h"

using namespace planekit;

namespace {

bool IsLine(const GTypedCurve2d& c)
{
    return c.type == GEOM_LINE2D;
}

// An array of count doubles (or positions) from ZKAlloc; false with status 6.
template <typename T>
bool AllocArray(T** out, long count, Status& st)
{
    *out = static_cast<T*>(ZKAlloc(static_cast<long>(sizeof(T)) * count));
    if (*out == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return false;
    }
    return true;
}

// Line against a circle or circular arc by the circle solver, with the end points of the line
// tried when the solver finds nothing.
void LineCircle(const GTypedCurve2d& a, const GTypedCurve2d& b, int* numInt, tagGPosition2d** points, double** params1,
                double** params2, Status& st)
{
    // The line may come as either argument. It is sorted out here for the solver, while the
    // results must still go out in the order of a and b.
    const bool lineFirst = IsLine(a);
    const GTypedCurve2d& lineCurve = lineFirst ? a : b;
    const GTypedCurve2d& conic = lineFirst ? b : a;
    const GLine2d& line = *static_cast<const GLine2d*>(lineCurve.pRecord);
    // The line's parameters are distances along its direction from the root point, so start and
    // end give the two end points directly.
    const tagGPosition2d s = Add(line.rootPoint, line.start, line.direction);
    const tagGPosition2d e = Add(line.rootPoint, line.end, line.direction);
    CircleData c;
    const bool arcMode = conic.type == GEOM_ARC2D;
    // An arc has ends that limit the solver, and reading its data can fail. A full circle has
    // neither, and the flag passed below tells the solver which one it gets.
    if (arcMode) {
        if (!ArcCircleData(*static_cast<const GArc2d*>(conic.pRecord), c, st))
            return;
    } else {
        FullCircleData(*static_cast<const GEllipse2d*>(conic.pRecord), c);
    }
    const Point3 s3 = Lift(s), e3 = Lift(e);
    // Room for two points of three coordinates. Point i starts at 3 * i, so the second is read
    // from places 3 and 4, and its z is dropped.
    double found[6];
    long count = 0, rc = 0;
    BSLineConicIntersect(s3.v, e3.v, 0, c.centre.v, c.start.v, c.end.v, c.normal.v, c.radius, arcMode ? 1 : 0,
                         c.startDir.v, c.endDir.v, &count, found, &rc);
    if (!st.Library(rc))
        return;
    long nested = 0;
    if (count > 0) {
        if (!AllocArray(points, 2, st) || !AllocArray(params1, count, st) || !AllocArray(params2, count, st))
            return;
        // The count rises after both parameters of a point are known, so on a failure *numInt
        // covers complete entries only.
        for (long i = 0; i < count && i < 2; ++i) {
            (*points)[i] = Pos(found[3 * i], found[3 * i + 1]);
            // The parameters are computed afresh on the typed curves: params1 belongs to a and
            // params2 to b, whichever of them is the line.
            ZKGTypedCurveGetParameterFromPosition2d(&a, &(*points)[i], &(*params1)[i], &nested);
            if (!st.Take(nested))
                return;
            ZKGTypedCurveGetParameterFromPosition2d(&b, &(*points)[i], &(*params2)[i], &nested);
            if (!st.Take(nested))
                return;
            *numInt = static_cast<int>(i + 1);
        }
        return;
    }
    // The solver found nothing: an end of the line lying on the conic.
    for (int which = 0; which < 2; ++which) {
        // The start is tried before the end, and the first one accepted is the only point
        // reported.
        const tagGPosition2d p = which == 0 ? s : e;
        double t = 0.0;
        tagGPosition2d foot{};
        bool accepted = false;
        if (arcMode) {
            long code = 0;
            ZKArcIsPositionOnArc2d(static_cast<const GArc2d*>(conic.pRecord), &p, &t, &foot, &code, &nested);
            if (!st.Take(nested))
                return;
            // Code 1 means on the arc itself. A point on the circle but beyond the arc's ends gets
            // another code and is refused.
            accepted = code == 1;
        } else {
            const GEllipse2d* el = static_cast<const GEllipse2d*>(conic.pRecord);
            ZKEllipseGetParameterFromPosition2d(el, &p, &t, &nested);
            if (!st.Take(nested))
                return;
            ZKEllipseGetPositionFromParameter2d(el, t, &foot, &nested);
            if (!st.Take(nested))
                return;
            // A full circle has no ends to respect, so it is enough that the point and its foot on
            // the circle are closer than the distance tolerance.
            accepted = Distance(p, foot) < GetDistanceTolerance();
        }
        if (!accepted)
            continue;
        // Memory is taken after a point has been accepted, so a pair without intersections
        // allocates nothing here.
        if (!AllocArray(points, 2, st) || !AllocArray(params1, 1, st) || !AllocArray(params2, 1, st))
            return;
        (*points)[0] = foot;
        // The parameter on the line is known exactly from the end being tried; t is the one on the
        // conic. The two lines below put each into the array of its own curve.
        const double lineParam = which == 0 ? line.start : line.end;
        (*params1)[0] = lineFirst ? lineParam : t;
        (*params2)[0] = lineFirst ? t : lineParam;
        *numInt = 1;
        return;
    }
}

// Both curves as interchange curves; the circle solver for two circular conics, the general
// intersector otherwise; then the shared result assembly.
void GeneralPair(const GTypedCurve2d& a, const GTypedCurve2d& b, int* numInt, tagGPosition2d** points, double** params1,
                 double** params2, int* numOverlaps, Status& st)
{
    LibraryCurve c1(st), c2(st);
    long nested = 0;
    ZKGTypedCurve2dToZDLbsp_curve(&a, c1.address(), &nested);
    if (!st.Take(nested))
        return;
    ZKGTypedCurve2dToZDLbsp_curve(&b, c2.address(), &nested);
    if (!st.Take(nested))
        return;
    LibraryIntersections r;
    // Circles and circular arcs get the conic solver, which needs descriptors in addition to the
    // converted curves. An arc's descriptor can fail and passes its result on; a circle's cannot,
    // hence the plain true.
    if (IsCircular(a) && IsCircular(b)) {
        BSConicDescriptor d1, d2;
        auto describe = [&](const GTypedCurve2d& c, ZDLbsp_curve* curve, BSConicDescriptor& d) {
            if (c.type == GEOM_ARC2D)
                return ArcDescriptor(*static_cast<const GArc2d*>(c.pRecord), curve, d, st);
            CircleDescriptor(*static_cast<const GEllipse2d*>(c.pRecord), curve, d);
            return true;
        };
        if (!describe(a, c1.get(), d1) || !describe(b, c2.get(), d2) || !r.Conics(d1, d2, st))
            return;
    } else if (!r.Curves(c1.get(), c2.get(), st)) {
        return;
    }
    // Each curve is passed with TypedParam, so that the parameters handed out belong to the typed
    // curves and not to their converted forms.
    AssembleResults(r, TypedParam, &a, TypedParam, &b, numInt, points, params1, params2, numOverlaps, st);
}

// Must be called before the type tests, which read through the curve pointers, and before a record
// is cast.
bool ValidPair(const GTypedCurve2d* a, const GTypedCurve2d* b)
{
    return a != nullptr && b != nullptr && a->pRecord != nullptr && b->pRecord != nullptr;
}

}  // namespace

// Three routes: two lines are solved exactly, a line against a circular conic goes to the circle
// solver, and everything else is converted and intersected in general. Results hold the isolated
// points first and then two entries for each overlap.
void ZKIntersectTCTC2d(const GTypedCurve2d* a, const GTypedCurve2d* b, int* numInt, tagGPosition2d** points,
                       double** params1, double** params2, int* numOverlaps, long* status)
{
    Status st(status);
    ClearResults(numInt, points, params1, params2, numOverlaps);
    if (!ValidPair(a, b) || numInt == nullptr || points == nullptr || params1 == nullptr || params2 == nullptr ||
        numOverlaps == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (IsLine(*a) && IsLine(*b)) {
        // Two places suffice for lines, which share one point or the two ends of a common stretch.
        if (!AllocArray(points, 2, st))
            return;
        int overlap = 0;
        long nested = 0;
        const GLine2d* la = static_cast<const GLine2d*>(a->pRecord);
        const GLine2d* lb = static_cast<const GLine2d*>(b->pRecord);
        ZKIntersectLnLn2d(la, lb, numInt, *points, &overlap, &nested);
        // When the lines do not meet, the call ends successfully here, with the point array
        // allocated but no parameter arrays.
        if (!st.Take(nested) || *numInt == 0)
            return;
        if (!AllocArray(params1, *numInt, st) || !AllocArray(params2, *numInt, st))
            return;
        for (int i = 0; i < *numInt; ++i) {
            ZKLineGetParameterFromPosition2d(la, &(*points)[i], &(*params1)[i], &nested);
            if (!st.Take(nested))
                return;
            ZKLineGetParameterFromPosition2d(lb, &(*points)[i], &(*params2)[i], &nested);
            if (!st.Take(nested))
                return;
        }
        // For an overlap, numInt has so far counted the two ends so that the loop gave them
        // parameters. They now become one overlap: 0 points and 1 overlap still describe two
        // entries.
        if (overlap != 0) {
            *numOverlaps = 1;
            *numInt = 0;
        }
        return;
    }
    // Only circular conics take this route; a line against a true ellipse falls through to the
    // general pair.
    if ((IsLine(*a) && IsCircular(*b)) || (IsLine(*b) && IsCircular(*a)))
        return LineCircle(*a, *b, numInt, points, params1, params2, st);
    GeneralPair(*a, *b, numInt, points, params1, params2, numOverlaps, st);
}

// Lines and conics have solvers that can treat them as unbounded. Other pairs are lengthened by a
// finite reach and intersected as bounded curves, after which parameters on line strings are
// converted back to the original curve.
void ZKIntersectInfTCTC2d(const GTypedCurve2d* a, const GTypedCurve2d* b, int infinite, int* numInt,
                          tagGPosition2d** points, double** params1, double** params2, int* numOverlaps, long* status)
{
    Status st(status);
    ClearResults(numInt, points, params1, params2, numOverlaps);
    if (!ValidPair(a, b) || numInt == nullptr || points == nullptr || params1 == nullptr || params2 == nullptr ||
        numOverlaps == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    long nested = 0;
    const bool lineLine = IsLine(*a) && IsLine(*b);
    const bool lineConic = (IsLine(*a) && IsConic(b->type)) || (IsLine(*b) && IsConic(a->type));
    if (lineLine || lineConic) {
        // A line meets a line or a conic in at most two isolated points, so the arrays can be
        // allocated before solving.
        if (!AllocArray(points, 2, st) || !AllocArray(params1, 2, st) || !AllocArray(params2, 2, st))
            return;
        if (lineConic) {
            ZKIntersectInfLnAr2d(a, b, infinite, numInt, *points, *params1, *params2, &nested);
            st.Take(nested);
            return;
        }
        const GLine2d* la = static_cast<const GLine2d*>(a->pRecord);
        const GLine2d* lb = static_cast<const GLine2d*>(b->pRecord);
        int overlap = 0;
        ZKIntersectInfLnLn2d(la, lb, infinite, numInt, *points, *params1, *params2, &overlap, &nested);
        if (!st.Take(nested) || overlap == 0)
            return;
        // Coincident lines: one overlap whose two entries are its ends, so that the layout
        // (numInt + 2 numOverlaps entries) is exactly what the arrays hold.
        if (*numInt == 1) {
            // Unbounded: the outermost ends of both segments along the first line.
            double lo = la->start, hi = la->end;
            // Measures the second line's ends on the first and widens the range. If the first runs
            // from 0 to 4 and the second covers 3 to 9 on it, the overlap is reported from 0 to 9.
            for (double t : {lb->start, lb->end}) {
                const tagGPosition2d p = Add(lb->rootPoint, t, lb->direction);
                double u = 0.0;
                ZKLineGetParameterFromPosition2d(la, &p, &u, &nested);
                if (!st.Take(nested))
                    return;
                lo = std::min(lo, u);
                hi = std::max(hi, u);
            }
            for (int k = 0; k < 2; ++k) {
                (*points)[k] = Add(la->rootPoint, k == 0 ? lo : hi, la->direction);
                (*params1)[k] = k == 0 ? lo : hi;
                // The parameter on the second line comes from the position, so it runs downwards
                // when the two lines point in opposite directions.
                ZKLineGetParameterFromPosition2d(lb, &(*points)[k], &(*params2)[k], &nested);
                if (!st.Take(nested))
                    return;
            }
        }
        *numInt = 0;
        *numOverlaps = 1;
        return;
    }
    if (IsConic(a->type) && IsConic(b->type)) {
        ZKIntersectInfArEl2d(a, b, infinite, numInt, points, params1, params2, numOverlaps, &nested);
        st.Take(nested);
        return;
    }
    long closedA = 0, closedB = 0;
    ZKTypedCurveIsClosed2d(a, &closedA, &nested);
    if (!st.Take(nested))
        return;
    ZKTypedCurveIsClosed2d(b, &closedB, &nested);
    if (!st.Take(nested))
        return;
    // Without extension, or with two closed curves that have no ends to lengthen, the ordinary
    // intersection gives the answer.
    if (infinite == 0 || (closedA != 0 && closedB != 0)) {
        ZKIntersectTCTC2d(a, b, numInt, points, params1, params2, numOverlaps, &nested);
        st.Take(nested);
        return;
    }
    tagGBox2d boxA{}, boxB{};
    ZKTypedCurveRangeBox2d(a, &boxA, &nested);
    if (!st.Take(nested))
        return;
    ZKTypedCurveRangeBox2d(b, &boxB, &nested);
    if (!st.Take(nested))
        return;
    const tagGPosition2d low = Pos(std::min(boxA.low.x, boxB.low.x), std::min(boxA.low.y, boxB.low.y));
    const tagGPosition2d high = Pos(std::max(boxA.high.x, boxB.high.x), std::max(boxA.high.y, boxB.high.y));
    // The diagonal of the box around both curves. Boxes that together run from (0,0) to (3,4) give
    // a reach of 5, so each extension can span the distance between the curves.
    const double reach = Distance(low, high);
    // The extended copies, released on every path.
    struct Extended {
        GTypedCurve2d curve{nullptr, 0};
        ~Extended()
        {
            // A null record means that nothing was made or that it was already released, which
            // prevents a second release after the explicit one at the end.
            if (curve.pRecord != nullptr) {
                long ignored = 0;
                ZKGTypedCurveFreeMem2d(&curve, &ignored);
            }
        }
    } ea, eb;
    double reached = 0.0;
    ZKTypedCurveExtendByInfOrDist2d(a, reach, &ea.curve, &reached, &nested);
    // An extension that came out shorter than asked is still usable, so this code is accepted;
    // other codes end the call.
    if (nested != 0 && nested != ZK_SHORT_EXTENSION) {
        st.Fail(nested);
        return;
    }
    ZKTypedCurveExtendByInfOrDist2d(b, reach, &eb.curve, &reached, &nested);
    if (nested != 0 && nested != ZK_SHORT_EXTENSION) {
        st.Fail(nested);
        return;
    }
    ZKIntersectTCTC2d(&ea.curve, &eb.curve, numInt, points, params1, params2, numOverlaps, &nested);
    if (!st.Take(nested))
        return;
    // Parameters on a line string as the caller passed it: beyond its first vertex negative,
    // beyond its last above its length.
    const int total = *numInt + 2 * *numOverlaps;
    const double tol = GetDistanceTolerance();
    // Only line strings need this step. Other kinds keep the parameters found on their extended
    // copies.
    for (int side = 0; side < 2; ++side) {
        const GTypedCurve2d* c = side == 0 ? a : b;
        if (c->type != GEOM_LINESTRING2D)
            continue;
        const GLineString2d* ls = static_cast<const GLineString2d*>(c->pRecord);
        double lo = 0.0, hi = 0.0;
        ZKLineStringGetParameterRange2d(ls, &lo, &hi, &nested);
        if (!st.Take(nested))
            return;
        double* params = side == 0 ? *params1 : *params2;
        // The count includes both ends of each overlap: one point and one overlap make three
        // entries to convert.
        for (int i = 0; i < total; ++i) {
            const tagGPosition2d& p = (*points)[i];
            double t = 0.0;
            ZKLineStringGetParameterFromPosition2d(ls, &p, &t, &nested);
            // Points on the added stretch lie off the original line string, so this code is
            // expected here.
            if (nested != 0 && nested != ZK_OUTSIDE) {
                st.Fail(nested);
                return;
            }
            // A parameter at either end of the range may belong to a point on the extension, so
            // the distance from the end vertex is worked in. A point 3 before the first vertex
            // gets -3; on a length of 10, a point 2 past the last gets 12. A point on the vertex
            // itself keeps its value.
            if (std::fabs(t - lo) < tol)
                t = -Distance(p, ls->pPoints[0]);
            else if (std::fabs(t - hi) < tol)
                t = hi + Distance(p, ls->pPoints[ls->numPoints - 1]);
            params[i] = t;
        }
    }
    // The copies are released by hand on the normal path so that a failure reaches the caller's
    // status, which the destructor ignores. Clearing pRecord then leaves the destructor nothing to
    // do.
    long released = 0;
    GTypedCurve2d* copies[2] = {&ea.curve, &eb.curve};
    for (GTypedCurve2d* copy : copies) {
        ZKGTypedCurveFreeMem2d(copy, &released);
        copy->pRecord = nullptr;
        st.Take(released);
    }
}

// Reports parameters only, not positions: a pair for each point where the curve meets itself, and
// four values for each overlap. The arrays handed out are the caller's own copies.
void ZKTypedCurveSelfIntersect2d(const GTypedCurve2d* c, int* numPoints, double** params1, double** params2,
                                 int* numOverlaps, double** overlapA, double** overlapB, double** overlapC,
                                 double** overlapD, long* status)
{
    Status st(status);
    if (numPoints)
        *numPoints = 0;
    if (numOverlaps)
        *numOverlaps = 0;
    // Cleared ahead of the argument check, with each pointer tested, so a refused call still
    // leaves null in the outputs that were given.
    for (double** p : {params1, params2, overlapA, overlapB, overlapC, overlapD})
        if (p)
            *p = nullptr;
    if (c == nullptr || c->pRecord == nullptr || numPoints == nullptr || params1 == nullptr || params2 == nullptr ||
        numOverlaps == nullptr || overlapA == nullptr || overlapB == nullptr || overlapC == nullptr ||
        overlapD == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve curve(st);
    long nested = 0;
    ZKGTypedCurve2dToZDLbsp_curve(c, curve.address(), &nested);
    if (!st.Take(nested))
        return;
    LibraryIntersections lib;  // only its release is used
    long np = 0, no = 0, rc = 0;
    double *a = nullptr, *b = nullptr, *oa = nullptr, *ob = nullptr, *oc = nullptr, *od = nullptr;
    BSCurveSelfIntersect(&rc, curve.get(), &np, &a, &b, &no, &oa, &ob, &oc, &od);
    // The six arrays are given to lib before the return code is looked at, so they are released
    // even when the library fails. The members serve as holders here, and their names do not
    // describe the contents.
    lib.params1 = a, lib.params2 = b, lib.points = oa, lib.overlaps = ob, lib.overlapParams1 = oc;
    lib.overlapParams2 = od;
    if (!st.Library(rc))
        return;
    // The unit of the library's parameters on this kind of curve.
    double scale = 1.0;
    if (c->type == GEOM_LINESTRING2D) {
        ZKLineStringGetLength2d(static_cast<const GLineString2d*>(c->pRecord), &scale, &nested);
        if (!st.Take(nested))
            return;
    } else if (c->type == GEOM_COMPLEXSTRING2D) {
        // A complex string's parameter advances by 1 for each member curve, so four curves give a
        // range from 0 to 4.
        scale = static_cast<double>(static_cast<const GComplexString2d*>(c->pRecord)->numCurves);
    }
    // The interchange curve's parameters run over its knots; line strings and complex strings
    // are read from the share of that range.
    const double k0 = curve.get()->knots[curve.get()->order - 1];
    // A spline is defined between knot order - 1 and knot numPoles; with order 4 and 6 poles these
    // are knots 3 and 6.
    const double k1 = curve.get()->knots[curve.get()->numPoles];
    const bool shared = c->type == GEOM_LINESTRING2D || c->type == GEOM_COMPLEXSTRING2D;
    // Maps the share of the knot range to the curve's own unit: with knots from 2 to 6 and a
    // length of 20, u = 3 is a quarter of the way and becomes 5. Other kinds keep the library's
    // parameter.
    auto convert = [&](double u) { return shared ? (u - k0) / (k1 - k0) * scale : u; };
    // Copies into memory from ZKAlloc, because the library's own arrays are released with lib.
    // With nothing to copy, the output stays null and this counts as success.
    auto hand = [&](const double* from, long n, double** to) {
        if (n <= 0)
            return true;
        if (!AllocArray(to, n, st))
            return false;
        for (long i = 0; i < n; ++i)
            (*to)[i] = convert(from[i]);
        return true;
    };
    // The count is written after both arrays are filled, so a failed allocation leaves it at 0.
    if (!hand(a, np, params1) || !hand(b, np, params2))
        return;
    *numPoints = static_cast<int>(np);
    // The overlaps follow the same order. If one of these allocations fails, the points already
    // handed out and their count stay valid.
    if (!hand(oa, no, overlapA) || !hand(ob, no, overlapB) || !hand(oc, no, overlapC) || !hand(od, no, overlapD))
        return;
    *numOverlaps = static_cast<int>(no);
}
