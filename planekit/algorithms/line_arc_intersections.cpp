// Intersections of lines, arcs, ellipses and B-spline curves: the exact line solutions, the
// circle solvers of the spline library for circular elements, its general intersector for the
// rest, and the assembly of the allocated results shared with the typed-curve functions.
#include <cfloat>

#include "intersection_support.h"

namespace planekit {

namespace {

// A line is stored as a root point, a unit direction and a parameter range, so its start need not
// be the root. Root (1,2), direction (1,0) and start 3 give (4,2).
tagGPosition2d LineStart(const GLine2d& l)
{
    return Add(l.rootPoint, l.start, l.direction);
}
// Same evaluation at the upper parameter. With root (1,2), direction (1,0) and end 5 the result is
// (6,2).
tagGPosition2d LineEnd(const GLine2d& l)
{
    return Add(l.rootPoint, l.end, l.direction);
}

// The tolerance below which a line is taken as its root point: the distance tolerance scaled
// down for long pairs (the second span halved; a sum below 1 counts as 1).
double PointLikeTolerance(const GLine2d& a, const GLine2d& b)
{
    // Spans of 6 and 8 give 6 + 4 = 10, so a tenth of the distance tolerance. The floor of 1.0
    // stops short lines from raising the tolerance above the distance tolerance itself.
    return GetDistanceTolerance() / std::max(1.0, (a.end - a.start) + 0.5 * (b.end - b.start));
}

// Point-like cases shared by both line/line functions. true when one applied (the results are
// then written); acceptOutside takes the carrier beyond the segment as well.
bool PointLikeLines(const GLine2d& a, const GLine2d& b, bool acceptOutside, int* numInt, tagGPosition2d points[2],
                    double* params1, double* params2, Status& st)
{
    // Callers must have set *numInt to 0 and checked the pointers before this runs. The parameter
    // arrays may be null, as the bounded line/line function passes them.
    const double tol = PointLikeTolerance(a, b);
    const bool pa = std::fabs(a.start - a.end) < tol, pb = std::fabs(b.start - b.end) < tol;
    if (!pa && !pb)
        return false;
    // Two points meet when their roots are within tol of one another. The midpoint treats both
    // inputs alike, and each parameter is that line's own start.
    if (pa && pb) {
        if (Distance(a.rootPoint, b.rootPoint) < tol) {
            points[0] = Mid(a.rootPoint, b.rootPoint);
            if (params1)
                params1[0] = a.start;
            if (params2)
                params2[0] = b.start;
            *numInt = 1;
        }
        // The answer is true even when the two points are apart. The case is settled, and the
        // caller returns with the count of 0 it set beforehand.
        return true;
    }
    // Exactly one input is point-like from here on. Naming them line and dot lets one projection
    // serve both argument orders.
    const GLine2d& line = pa ? b : a;
    const GLine2d& dot = pa ? a : b;
    double t = 0.0;
    tagGPosition2d foot{};
    long code = 0, nested = 0;
    // The code tells where the dot lies. As read here, 1 is a hit within the segment and 2 a hit
    // on the carrier beyond its ends, which counts when acceptOutside is set.
    ZKLineIsPositionOnLine2d(&line, &dot.rootPoint, &t, &foot, &code, &nested);
    // A failed projection also returns true, so the caller stops instead of going on to the
    // general solution. The error is already held in st.
    if (!st.Take(nested))
        return true;
    if (code == 1 || (acceptOutside && code == 2)) {
        points[0] = foot;
        // The parameters go back in argument order, not in line/dot order. If a is the point,
        // params1 gets a.start and params2 gets the projection parameter t on b.
        if (params1)
            params1[0] = pa ? dot.start : t;
        if (params2)
            params2[0] = pa ? t : dot.start;
        *numInt = 1;
    }
    return true;
}

}  // namespace

// ---- circle data and descriptors -------------------------------------------------------------

bool ArcCircleData(const GArc2d& arc, CircleData& d, Status& st)
{
    // Nothing but the major axis is read for the size, so callers must first have established that
    // the arc is circular. The axis must also have a length, because the direction below divides
    // by it.
    d.radius = Length(arc.majorAxis);
    d.centre = Lift(arc.center);
    // A nonzero orientation means counter-clockwise and gives a normal along +z; 0 means clockwise
    // and gives -z.
    d.normal = Point3{{0.0, 0.0, arc.orientation != 0 ? 1.0 : -1.0}};
    // Directions at the angles from the major axis (the minor axis of a circle is the major
    // turned a quarter counter-clockwise, whatever the orientation).
    const double ux = arc.majorAxis.x / d.radius, uy = arc.majorAxis.y / d.radius;
    // Rotates the unit major axis by the angle. For an axis pointing up, u = (0,1), a quarter turn
    // has c = 0 and s = 1 and gives (-1,0), which points left.
    auto direction = [&](double angle, Point3& dir) {
        const double c = std::cos(angle), s = std::sin(angle);
        dir = Point3{{c * ux - s * uy, c * uy + s * ux, 0.0}};
        long rc = 0;
        // The rotated vector is of unit length but for rounding. Normalising it removes that error
        // before the direction is scaled by the radius and handed to the solvers.
        BSNormalizeVector(&rc, dir.v);
        return st.Library(rc);
    };
    if (!direction(arc.startAngle, d.startDir) || !direction(arc.endAngle, d.endDir))
        return false;
    // End points are derived from the same directions that go to the solver, so points and
    // directions agree with each other.
    for (int k = 0; k < 3; ++k) {
        d.start.v[k] = d.centre.v[k] + d.radius * d.startDir.v[k];
        d.end.v[k] = d.centre.v[k] + d.radius * d.endDir.v[k];
    }
    return true;
}

// Describes a closed circle whose start and end coincide at the centre's +x side, whatever way the
// major axis points. Centre (2,3) with radius 5 starts at (7,3). The callers here take curve
// parameters from positions on the typed curve, so this choice of start does not show in their
// results.
void FullCircleData(const GEllipse2d& e, CircleData& d)
{
    d.radius = Length(e.majorAxis);
    d.centre = Lift(e.center);
    d.normal = Point3{{0.0, 0.0, e.orientation != 0 ? 1.0 : -1.0}};
    d.start = Point3{{e.center.x + d.radius, e.center.y, 0.0}};
    d.end = d.start;
    // Unlike the arc data, this direction is left at the length of the radius. Code that needs a
    // unit vector has to normalise it first.
    d.startDir = Point3{{d.radius, 0.0, 0.0}};
    d.endDir = d.startDir;
}

// Fills the solver's record for a circular arc. The record keeps the curve pointer without taking
// it over, so the library curve has to stay alive until the solver has run. False means st holds
// the error and d is incomplete.
bool ArcDescriptor(const GArc2d& arc, ZDLbsp_curve* curve, BSConicDescriptor& d, Status& st)
{
    // Resetting first gives the fields that are not assigned below a defined value, also when the
    // caller reuses a descriptor.
    d = BSConicDescriptor{};
    CircleData c;
    if (!ArcCircleData(arc, c, st))
        return false;
    double sweep = 0.0;
    long nested = 0;
    // The sweep comes from the arc's own function, not from subtracting the two angles here, so
    // its rule for angle pairs stays in one place.
    ZKArcGetSweepAngle2d(&arc, &sweep, &nested);
    if (!st.Take(nested))
        return false;
    d.reserved0 = 1;
    d.reserved1 = 1;
    d.kind = BS_CONIC_KIND_ARC;
    for (int k = 0; k < 3; ++k) {
        d.centre[k] = c.centre.v[k];
        d.start[k] = c.start.v[k];
        d.end[k] = c.end.v[k];
        d.normal[k] = c.normal.v[k];
        d.startDir[k] = c.startDir.v[k];
        d.endDir[k] = c.endDir.v[k];
    }
    d.radius = c.radius;
    d.sweep = sweep;
    d.curve = curve;
    return true;
}

// Closed counterpart of the arc descriptor. It has no status because nothing it calls reports one.
// End point, end direction and sweep stay at their initial values, and the kind field tells the
// solver it has a full circle.
void CircleDescriptor(const GEllipse2d& e, ZDLbsp_curve* curve, BSConicDescriptor& d)
{
    d = BSConicDescriptor{};
    CircleData c;
    FullCircleData(e, c);
    d.reserved0 = 1;
    d.reserved1 = 1;
    d.kind = BS_CONIC_KIND_CIRCLE;
    for (int k = 0; k < 3; ++k) {
        d.centre[k] = c.centre.v[k];
        d.start[k] = c.start.v[k];
        d.normal[k] = c.normal.v[k];
        d.startDir[k] = c.startDir.v[k];
    }
    d.radius = c.radius;
    d.curve = curve;
}

// ---- result assembly ---------------------------------------------------------------------------

long TypedParam(const void* typedCurve, const tagGPosition2d& p, double, double* t)
{
    // Ignores the solver's parameter and recomputes it from the position, in the typed curve's own
    // terms. The context must therefore point to a GTypedCurve2d, and that curve must be the one
    // the results are to refer to.
    long nested = 0;
    ZKGTypedCurveGetParameterFromPosition2d(static_cast<const GTypedCurve2d*>(typedCurve), &p, t, &nested);
    return nested;
}

// Passes the solver's parameter straight through, which suits B-splines. The context is not read,
// so callers may pass null, and the call cannot fail.
long LibraryParam(const void*, const tagGPosition2d&, double libraryParam, double* t)
{
    *t = libraryParam;
    return 0;
}

// Output layout: the isolated points come first, then two entries per overlap, its start and its
// end. *numInt counts just the isolated points, so overlap k begins at index *numInt + 2 * k. The
// three arrays run in parallel and pass to the caller, who frees them, including those already
// allocated when a later step fails.
void AssembleResults(const LibraryIntersections& r, ParamFunction param1, const void* context1, ParamFunction param2,
                     const void* context2, int* numInt, tagGPosition2d** points, double** params1, double** params2,
                     int* numOverlaps, Status& st)
{
    const long overlaps = r.OverlapCount();
    // An upper bound: 3 points and 2 overlaps reserve 3 + 4 = 7 entries. Points dropped below
    // leave the tail of the arrays unused.
    const long total = r.numPoints + 2 * overlaps;
    // With nothing to report no memory is allocated, and the outputs keep the state the caller
    // gave them.
    if (total <= 0)
        return;
    *points = static_cast<tagGPosition2d*>(ZKAlloc(static_cast<long>(sizeof(tagGPosition2d)) * total));
    if (*points == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    *params1 = static_cast<double*>(ZKAlloc(static_cast<long>(sizeof(double)) * total));
    if (*params1 == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    *params2 = static_cast<double*>(ZKAlloc(static_cast<long>(sizeof(double)) * total));
    if (*params2 == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    const double tol = GetDistanceTolerance();
    // The solver's distance helper returns squares, so the tolerance is squared once to match.
    const double tol2 = tol * tol;
    int n = 0;
    // Adds one entry to the three arrays. The index moves on after both parameters have succeeded,
    // so an entry whose parameter failed is not counted and the next write would replace it.
    auto append = [&](const double* xyz, double lib1, double lib2) {
        const tagGPosition2d p = Pos(xyz[0], xyz[1]);
        (*points)[n] = p;
        double t1 = 0.0, t2 = 0.0;
        if (!st.Take(param1(context1, p, lib1, &t1)) || !st.Take(param2(context2, p, lib2, &t2)))
            return false;
        (*params1)[n] = t1;
        (*params2)[n] = t2;
        ++n;
        return true;
    };
    for (long i = 0; i < r.numPoints; ++i) {
        const double* p = r.points + 3 * i;
        // A crossing that coincides with the end of an overlap is dropped, since the overlap
        // already reports that position. Each overlap takes six numbers, start xyz then end xyz,
        // so for k = 1 the two ends sit at offsets 6 and 9.
        bool atEnd = false;
        for (long k = 0; k < overlaps && !atEnd; ++k) {
            long rc = 0;
            atEnd = BSPointDistanceSquared(&rc, p, r.overlaps + 6 * k) < tol2 ||
                    BSPointDistanceSquared(&rc, p, r.overlaps + 6 * k + 3) < tol2;
        }
        if (atEnd)
            continue;
        // Missing parameter arrays are replaced by 0.0. That has no effect with TypedParam, which
        // does not look at the value.
        if (!append(p, r.params1 ? r.params1[i] : 0.0, r.params2 ? r.params2[i] : 0.0))
            return;
        *numInt = n;
    }
    // Overlaps are appended after the last isolated point, which is what the index rule of the
    // callers relies on. The count rises once both ends are stored, so a half-written overlap is
    // not announced.
    for (long k = 0; k < overlaps; ++k) {
        for (int end = 0; end < 2; ++end) {
            const double lib1 = r.overlapParams1 ? r.overlapParams1[2 * k + end] : 0.0;
            const double lib2 = r.overlapParams2 ? r.overlapParams2[2 * k + end] : 0.0;
            if (!append(r.overlaps + 6 * k + 3 * end, lib1, lib2))
                return;
        }
        *numOverlaps = static_cast<int>(k + 1);
    }
}

}  // namespace planekit

using namespace planekit;

// ---- lines ---------------------------------------------------------------------------------------

void ZKIntersectLnLn2d(const GLine2d* a, const GLine2d* b, int* numInt, tagGPosition2d points[2], int* overlap,
                       long* status)
{
    Status st(status);
    // The counts are cleared before the arguments are checked, so a call rejected for another null
    // argument still reports no intersections.
    if (numInt)
        *numInt = 0;
    if (overlap)
        *overlap = 0;
    if (a == nullptr || b == nullptr || numInt == nullptr || points == nullptr || overlap == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Segments are bounded here, so a point on the carrier beyond the ends does not count. This
    // has to come first, because the segment solver needs two distinct end points to define a
    // line.
    if (PointLikeLines(*a, *b, false, numInt, points, nullptr, nullptr, st))
        return;
    const tagGPosition2d a0 = LineStart(*a), a1 = LineEnd(*a), b0 = LineStart(*b), b1 = LineEnd(*b);
    const double s1[4] = {a0.x, a0.y, a1.x, a1.y}, s2[4] = {b0.x, b0.y, b1.x, b1.y};
    long count = 0, rc = 0;
    double hit[2][2];
    double aux1[2], aux2[2];
    BSSegmentIntersect(s1, s2, &count, hit, aux1, aux2, &rc);
    // No hit is a normal outcome: the counts stay 0 and the status stays as it is.
    if (!st.Library(rc) || count == 0)
        return;
    points[0] = Pos(hit[0][0], hit[0][1]);
    *numInt = 1;
    // Two hits are the ends of the stretch shared by collinear segments, since two straight
    // segments cannot cross at two separate points. With x ranges 0 to 5 and 3 to 8 on one axis,
    // the ends are 3 and 5.
    if (count == 2) {
        points[1] = Pos(hit[1][0], hit[1][1]);
        *numInt = 2;
        *overlap = 1;
    }
}

void ZKIntersectInfLnLn2d(const GLine2d* a, const GLine2d* b, int infinite, int* numInt, tagGPosition2d points[2],
                          double params1[2], double params2[2], int* overlap, long* status)
{
    Status st(status);
    if (numInt)
        *numInt = 0;
    if (overlap)
        *overlap = 0;
    if (a == nullptr || b == nullptr || numInt == nullptr || points == nullptr || params1 == nullptr ||
        params2 == nullptr || overlap == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The infinite flag doubles as acceptOutside, so a point on the extended carrier counts
    // exactly when lines are treated as unbounded.
    if (PointLikeLines(*a, *b, infinite != 0, numInt, points, params1, params2, st))
        return;
    long nested = 0;
    if (infinite == 0) {
        // The bounded case reuses the segment function for the positions; the parameters are added
        // by the loop at the end, which serves both branches.
        ZKIntersectLnLn2d(a, b, numInt, points, overlap, &nested);
        if (!st.Take(nested))
            return;
    } else {
        const Point3 p1 = Lift(a->rootPoint), p2 = Lift(b->rootPoint);
        const Point3 d1 = Lift(Vec(a->direction)), d2 = Lift(Vec(b->direction));
        std::int16_t parallel = 0;
        double distance = 0.0;
        Point3 c1{}, c2{};
        long rc = 0;
        BSLineLineClosestPoints(&rc, p1.v, p2.v, d1.v, d2.v, &parallel, &distance, c1.v, c2.v);
        if (!st.Library(rc))
            return;
        // Lines that are not parallel always cross: their closest points differ by round-off
        // only, which grows with the lines' reach, so no tolerance may reject them. Parallel
        // lines coincide when they lie within the distance tolerance.
        if (parallel == 0 || distance < GetDistanceTolerance()) {
            // This midpoint stands for coincident lines, and for crossing lines whose denominator
            // below turns out to be 0.
            points[0] = Pos(0.5 * (c1.v[0] + c2.v[0]), 0.5 * (c1.v[1] + c2.v[1]));
            // Near-parallel lines place their closest points poorly along the lines; the
            // crossing itself comes exactly from the two roots and directions.
            const double den = Cross(Vec(a->direction), Vec(b->direction));
            if (parallel == 0 && den != 0.0) {
                // Solves a.root + u * a.direction for the point on b. With a at (0,0) along (1,0)
                // and b at (3,-2) along (0,1), den is 1 and u is 3 * 1 - (-2) * 0 = 3, so the
                // crossing is (3,0).
                const double u = Cross(Diff(b->rootPoint, a->rootPoint), Vec(b->direction)) / den;
                points[0] = Add(a->rootPoint, u, a->direction);
            }
            *numInt = 1;
            // Coincident infinite lines have no ends to report, so they give one point with
            // overlap set, whereas overlapping segments give two.
            if (parallel != 0)
                *overlap = 1;
        }
    }
    // Parameters are derived from the final positions, one on each line. With infinite set they
    // may lie outside the line's start and end.
    for (int i = 0; i < *numInt; ++i) {
        ZKLineGetParameterFromPosition2d(a, &points[i], &params1[i], &nested);
        if (!st.Take(nested))
            return;
        ZKLineGetParameterFromPosition2d(b, &points[i], &params2[i], &nested);
        if (!st.Take(nested))
            return;
    }
}

// ---- line and arc ----------------------------------------------------------------------------------

void ZKIntersectLnAr2d(const GLine2d* line, const GArc2d* arc, const tagGPosition2d* nearPoint, int* numInt,
                       tagGPosition2d* point, long* status)
{
    Status st(status);
    if (numInt)
        *numInt = 0;
    if (line == nullptr || arc == nullptr || nearPoint == nullptr || numInt == nullptr || point == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Room for two crossings of three coordinates each, the most a line and a conic can have. Both
    // branches below fill it, so the choice of the nearest is shared.
    double found[6] = {0, 0, 0, 0, 0, 0};
    long count = 0;
    // Exact comparison: anything but a ratio of exactly 1.0 goes through library curves and the
    // general intersector, because the circle solver takes a single radius.
    if (arc->minorMajorRatio != 1.0) {
        LibraryCurve c1(st), c2(st);
        long nested = 0;
        ZKGLine2dToZDLbsp_curve(line, c1.address(), &nested);
        if (!st.Take(nested))
            return;
        ZKGArc2dToZDLbsp_curve(arc, c2.address(), &nested);
        if (!st.Take(nested))
            return;
        LibraryIntersections r;
        double p1[2], p2[2], ov[12], o1[4], o2[4];
        long rc = 0;
        BSCurveCurveIntersect(c1.get(), c2.get(), 1, 2, 0, found, p1, p2, ov, o1, o2, &r.numPoints, &r.numOverlaps,
                              &r.flagPoints, &r.flagOverlaps, &r.points, &r.params1, &r.params2, &r.overlaps,
                              &r.overlapParams1, &r.overlapParams2, &rc);
        // This path reads crossings from found alone. A raised flag is treated as a failure, and
        // so is an overlap, since a line cannot share a stretch with an ellipse.
        if (rc != 0 || r.flagPoints != 0 || r.flagOverlaps != 0 || r.numOverlaps != 0) {
            st.Fail(ZK_LIBRARY_ERROR);
            return;
        }
        count = r.numPoints;
    } else {
        CircleData c;
        if (!ArcCircleData(*arc, c, st))
            return;
        const Point3 s = Lift(LineStart(*line)), e = Lift(LineEnd(*line));
        long rc = 0;
        // The 0 keeps the line bounded by s and e, and the 1 asks for arc mode, in which the start
        // and end directions limit the circle.
        BSLineConicIntersect(s.v, e.v, 0, c.centre.v, c.start.v, c.end.v, c.normal.v, c.radius, 1, c.startDir.v,
                             c.endDir.v, &count, found, &rc);
        if (!st.Library(rc))
            return;
    }
    // Without a crossing *numInt stays 0 and *point is not written, so callers must test the count
    // before using the point.
    if (count <= 0)
        return;
    // One point is written, the crossing nearest to nearPoint, while *numInt reports how many were
    // found. The strict comparison keeps the first on a tie. With pick 1 the coordinates come from
    // found[3] and found[4].
    const Point3 nearest = Lift(*nearPoint);
    int pick = 0;
    long rc = 0;
    if (count >= 2 && BSPointDistanceSquared(&rc, found + 3, nearest.v) < BSPointDistanceSquared(&rc, found, nearest.v))
        pick = 1;
    *point = Pos(found[3 * pick], found[3 * pick + 1]);
    *numInt = static_cast<int>(count);
}

void ZKIntersectInfLnAr2d(const GTypedCurve2d* a, const GTypedCurve2d* b, int infinite, int* numInt,
                          tagGPosition2d points[2], double params1[2], double params2[2], long* status)
{
    Status st(status);
    if (numInt)
        *numInt = 0;
    if (a == nullptr || b == nullptr || a->pRecord == nullptr || b->pRecord == nullptr || numInt == nullptr ||
        points == nullptr || params1 == nullptr || params2 == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The two curves may come in either order. The outputs keep that order: params1 belongs to a
    // and params2 to b, whichever of them is the line.
    const bool lineFirst = a->type == GEOM_LINE2D && IsConic(b->type);
    const bool lineSecond = b->type == GEOM_LINE2D && IsConic(a->type);
    if (!lineFirst && !lineSecond) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Working copies: the references below may redirect one of them to a whole ellipse or to a
    // longer line without changing the caller's curves.
    GTypedCurve2d ta = *a, tb = *b;
    GTypedCurve2d& lineCurve = lineFirst ? ta : tb;
    GTypedCurve2d& conic = lineFirst ? tb : ta;
    // Declared at function level because conic may point to it until the last parameter has been
    // computed.
    GEllipse2d whole{};
    if (infinite != 0 && conic.type == GEOM_ARC2D) {
        // Extending an arc means using the full ellipse that carries it. Parameters are then
        // measured on that ellipse, because writeParams reads the replaced curve.
        whole = EllipseOf(*static_cast<const GArc2d*>(conic.pRecord));
        conic = GTypedCurve2d{&whole, GEOM_ELLIPSE2D};
    }
    // Bound to the caller's record before lineCurve can be redirected, so it keeps giving the
    // original extent.
    const GLine2d& line = *static_cast<const GLine2d*>(lineCurve.pRecord);
    // Fills both parameters of one point. The position must already be in points[i], and the
    // callers raise *numInt only after this succeeds.
    auto writeParams = [&](int i) {
        long nested = 0;
        ZKGTypedCurveGetParameterFromPosition2d(&ta, &points[i], &params1[i], &nested);
        if (!st.Take(nested))
            return false;
        ZKGTypedCurveGetParameterFromPosition2d(&tb, &points[i], &params2[i], &nested);
        return st.Take(nested);
    };
    if (IsCircular(conic)) {
        CircleData c;
        const bool arcMode = conic.type == GEOM_ARC2D;
        // Arc mode limits the hits to the sweep; a full circle has no limits, and the start data
        // just completes the argument list.
        if (arcMode) {
            if (!ArcCircleData(*static_cast<const GArc2d*>(conic.pRecord), c, st))
                return;
        } else {
            FullCircleData(*static_cast<const GEllipse2d*>(conic.pRecord), c);
        }
        const Point3 s = Lift(LineStart(line)), e = Lift(LineEnd(line));
        double found[6];
        long count = 0, rc = 0;
        BSLineConicIntersect(s.v, e.v, infinite, c.centre.v, c.start.v, c.end.v, c.normal.v, c.radius, arcMode ? 1 : 0,
                             c.startDir.v, c.endDir.v, &count, found, &rc);
        if (!st.Library(rc))
            return;
        // The output arrays hold two entries, which the loop bound enforces whatever count comes
        // back.
        for (long i = 0; i < count && i < 2; ++i) {
            points[i] = Pos(found[3 * i], found[3 * i + 1]);
            if (!writeParams(static_cast<int>(i)))
                return;
            *numInt = static_cast<int>(i + 1);
        }
        return;
    }
    // Elliptic: the general intersector, the line lengthened to cross the whole box first.
    GLine2d longer = line;
    if (infinite != 0) {
        tagGPosition2d low{}, high{};
        long nested = 0;
        ZKTCTCRangeBox2d(&ta, &tb, &low, &high, &nested);
        if (!st.Take(nested))
            return;
        // The diagonal of the common box is at least as long as any way across it, so adding it at
        // both ends is enough. For a box from (0,0) to (6,8) it is 10, and a line running from 1
        // to 4 becomes -9 to 14. Root and direction do not change, so parameters on the longer
        // line equal those on the original.
        const double reach = Distance(low, high);
        longer.start -= reach;
        longer.end += reach;
        lineCurve = GTypedCurve2d{&longer, GEOM_LINE2D};
    }
    LibraryCurve c1(st), c2(st);
    long nested = 0;
    ZKGTypedCurve2dToZDLbsp_curve(&ta, c1.address(), &nested);
    if (!st.Take(nested))
        return;
    ZKGTypedCurve2dToZDLbsp_curve(&tb, c2.address(), &nested);
    if (!st.Take(nested))
        return;
    LibraryIntersections r;
    if (!r.Curves(c1.get(), c2.get(), st))
        return;
    // A straight line and an ellipse have no common stretch, so a reported overlap is treated as
    // an unusable result.
    if (r.numOverlaps > 0) {
        st.Fail(ZK_NO_SOLUTION);
        return;
    }
    for (long i = 0; i < r.numPoints; ++i) {
        if (i >= 2) {  // the fixed buffers hold two
            st.Fail(ZK_NO_SOLUTION);
            return;
        }
        points[i] = Pos(r.points[3 * i], r.points[3 * i + 1]);
        if (!writeParams(static_cast<int>(i)))
            return;
        *numInt = static_cast<int>(i + 1);
    }
}

// ---- arcs and ellipses ------------------------------------------------------------------------------

void ZKIntersectArAr2d(const GArc2d* a, const GArc2d* b, const tagGPosition2d* nearPoint, int* numInt,
                       tagGPosition2d* point, long* status)
{
    Status st(status);
    if (numInt)
        *numInt = 0;
    if (a == nullptr || b == nullptr || nearPoint == nullptr || numInt == nullptr || point == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Library curves are built even for circular arcs, because the conic descriptors carry them
    // along.
    LibraryCurve c1(st), c2(st);
    long nested = 0;
    ZKGArc2dToZDLbsp_curve(a, c1.address(), &nested);
    if (!st.Take(nested))
        return;
    ZKGArc2dToZDLbsp_curve(b, c2.address(), &nested);
    if (!st.Take(nested))
        return;
    double pts[6], p1[2], p2[2], ov[12], o1[4], o2[4];
    LibraryIntersections r;
    long rc = 0;
    // The conic solver is used when both arcs are circular; one elliptic arc is enough to send the
    // pair to the general intersector. Both branches fill the same fixed arrays, pts and ov.
    if (a->minorMajorRatio == 1.0 && b->minorMajorRatio == 1.0) {
        BSConicDescriptor d1, d2;
        if (!ArcDescriptor(*a, c1.get(), d1, st) || !ArcDescriptor(*b, c2.get(), d2, st))
            return;
        BSConicConicIntersect(&d1, &d2, 2, 2, pts, p1, p2, ov, o1, o2, &r.numPoints, &r.numOverlaps, &r.flagPoints,
                              &r.flagOverlaps, &r.points, &r.params1, &r.params2, &r.overlaps, &r.overlapParams1,
                              &r.overlapParams2, &rc);
        if (!st.Library(rc))
            return;
    } else {
        BSCurveCurveIntersect(c1.get(), c2.get(), 1, 2, 2, pts, p1, p2, ov, o1, o2, &r.numPoints, &r.numOverlaps,
                              &r.flagPoints, &r.flagOverlaps, &r.points, &r.params1, &r.params2, &r.overlaps,
                              &r.overlapParams1, &r.overlapParams2, &rc);
        if (!st.Library(rc))
            return;
    }
    // The fixed arrays hold two points and two overlaps, so larger counts have to be refused
    // before the loops below index into them.
    if (r.numPoints > 2 || r.numOverlaps > 2) {
        st.Fail(ZK_NO_SOLUTION);
        return;
    }
    const Point3 nearest = Lift(*nearPoint);
    double best = DBL_MAX;
    // Keeps the candidate nearest to nearPoint, so the function returns at most one point and
    // *numInt is 0 or 1. On equal distances the earlier candidate stays.
    auto offer = [&](const double* p) {
        long e = 0;
        const double d = BSPointDistanceSquared(&e, p, nearest.v);
        if (d < best) {
            best = d;
            *point = Pos(p[0], p[1]);
            *numInt = 1;
        }
    };
    for (long i = 0; i < r.numPoints; ++i)
        offer(pts + 3 * i);
    // Overlap ends compete with the isolated crossings on equal terms. Overlap k = 1 offers the
    // positions at ov + 6 and ov + 9.
    for (long k = 0; k < r.numOverlaps; ++k) {
        offer(ov + 6 * k);
        offer(ov + 6 * k + 3);
    }
}

void ZKIntersectInfArEl2d(const GTypedCurve2d* a, const GTypedCurve2d* b, int infinite, int* numInt,
                          tagGPosition2d** points, double** params1, double** params2, int* numOverlaps, long* status)
{
    Status st(status);
    ClearResults(numInt, points, params1, params2, numOverlaps);
    if (a == nullptr || b == nullptr || a->pRecord == nullptr || b->pRecord == nullptr || numInt == nullptr ||
        points == nullptr || params1 == nullptr || params2 == nullptr || numOverlaps == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Copies again, so that an arc can be replaced by its ellipse. wa and wb have to outlive them,
    // because the copies then point to these records.
    GTypedCurve2d ta = *a, tb = *b;
    GEllipse2d wa{}, wb{};
    if (infinite != 0) {
        if (ta.type == GEOM_ARC2D) {
            wa = EllipseOf(*static_cast<const GArc2d*>(ta.pRecord));
            ta = GTypedCurve2d{&wa, GEOM_ELLIPSE2D};
        }
        if (tb.type == GEOM_ARC2D) {
            wb = EllipseOf(*static_cast<const GArc2d*>(tb.pRecord));
            tb = GTypedCurve2d{&wb, GEOM_ELLIPSE2D};
        }
    }
    // Checked after the replacement, which yields an ellipse and so still passes. Lines and
    // B-splines are turned away here.
    if (!IsConic(ta.type) || !IsConic(tb.type)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve c1(st), c2(st);
    long nested = 0;
    ZKGTypedCurve2dToZDLbsp_curve(&ta, c1.address(), &nested);
    if (!st.Take(nested))
        return;
    ZKGTypedCurve2dToZDLbsp_curve(&tb, c2.address(), &nested);
    if (!st.Take(nested))
        return;
    LibraryIntersections r;
    // The circle solver needs both curves circular. The flag is kept because the two solvers order
    // the ends of an overlap differently, which matters further down.
    const bool circles = IsCircular(ta) && IsCircular(tb);
    if (circles) {
        BSConicDescriptor d1, d2;
        auto describe = [&](const GTypedCurve2d& c, ZDLbsp_curve* curve, BSConicDescriptor& d) {
            if (c.type == GEOM_ARC2D)
                return ArcDescriptor(*static_cast<const GArc2d*>(c.pRecord), curve, d, st);
            CircleDescriptor(*static_cast<const GEllipse2d*>(c.pRecord), curve, d);
            return true;
        };
        if (!describe(ta, c1.get(), d1) || !describe(tb, c2.get(), d2))
            return;
        if (!r.Conics(d1, d2, st))
            return;
    } else if (!r.Curves(c1.get(), c2.get(), st)) {
        return;
    }
    // The contexts are the replaced copies, so with infinite set the parameters refer to the whole
    // ellipses and not to the arcs passed in.
    AssembleResults(r, TypedParam, &ta, TypedParam, &tb, numInt, points, params1, params2, numOverlaps, st);
    if (!st.ok())
        return;
    // The circle solver gives each overlap counter-clockwise; a clockwise first curve reads it
    // the other way. (The general intersector already follows the first curve.)
    const unsigned char orientation = ta.type == GEOM_ARC2D ? static_cast<const GArc2d*>(ta.pRecord)->orientation
                                                            : static_cast<const GEllipse2d*>(ta.pRecord)->orientation;
    const double relTol = GetRelativeTolerance();
    for (int k = 0; k < *numOverlaps; ++k) {
        // Overlap entries follow the isolated points: with *numInt = 1, overlap k = 1 occupies
        // entries 3 and 4.
        const int i0 = *numInt + 2 * k, i1 = i0 + 1;
        if (circles && orientation == 0) {
            // Position and both parameters have to be swapped together, or the parallel arrays
            // would no longer describe the same point.
            std::swap((*points)[i0], (*points)[i1]);
            std::swap((*params1)[i0], (*params1)[i1]);
            std::swap((*params2)[i0], (*params2)[i1]);
        }
        // 0 and 2 pi are the same point on a closed curve. A start found at 2 pi is written as 0
        // and an end found at 0 as 2 pi, so a pair given as 2 pi to 1.5 reads 0 to 1.5. This must
        // follow the swap, which decides which entry is the start.
        for (double* p : {*params1, *params2}) {
            if (std::fabs(p[i0] - kTwoPi) < relTol)
                p[i0] = 0.0;
            if (std::fabs(p[i1]) < relTol)
                p[i1] = kTwoPi;
        }
    }
}

// ---- B-spline curves --------------------------------------------------------------------------------

void ZKIntersectCvCv2d(const GBspCurve2d* a, const GBspCurve2d* b, int* numInt, tagGPosition2d** points,
                       double** params1, double** params2, int* numOverlaps, long* status)
{
    Status st(status);
    ClearResults(numInt, points, params1, params2, numOverlaps);
    if (a == nullptr || b == nullptr || numInt == nullptr || points == nullptr || params1 == nullptr ||
        params2 == nullptr || numOverlaps == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve c1(st), c2(st);
    long nested = 0;
    ZKGBspCurve2dToZDLbsp_curve(a, c1.address(), &nested);
    if (!st.Take(nested))
        return;
    ZKGBspCurve2dToZDLbsp_curve(b, c2.address(), &nested);
    if (!st.Take(nested))
        return;
    LibraryIntersections r;
    if (!r.Curves(c1.get(), c2.get(), st))
        return;
    // The solver's parameters are returned unchanged, so no search from position to parameter is
    // needed. That search could also be ambiguous where a curve passes through the same point
    // twice.
    AssembleResults(r, LibraryParam, nullptr, LibraryParam, nullptr, numInt, points, params1, params2, numOverlaps, st);
}
