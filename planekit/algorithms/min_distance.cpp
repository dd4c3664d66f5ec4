// Minimum distance between planar elements: result-line answers from the spline library's
// nearest-pair solver, the line-to-element family with its exact circle construction, and the
// nearest-pair family that takes the elements bounded or extended and meets intersections
// first.
#include <cfloat>

#include "intersection_support.h"

using namespace planekit;

namespace {

// The result line from p towards q.
void ResultLine(const tagGPosition2d& p, const tagGPosition2d& q, GLine2d* result)
{
    // The range starts at 0 at p, so end is the distance and evaluating the line at end gives q.
    // From (1,1) to (4,5) the vector is (3,4), the length 5 and the direction (0.6,0.8).
    const tagGVector2d v = Diff(q, p);
    const double len = Length(v);
    result->rootPoint = p;
    result->start = 0.0;
    result->end = len;
    // Coincident points have no direction and would divide by zero. The x axis stands in, so the
    // direction is still a unit vector.
    if (len > DBL_EPSILON)
        result->direction = tagGUnitVector2d{v.x / len, v.y / len};
    else
        result->direction = tagGUnitVector2d{1.0, 0.0};
}

// The four arrays of the nearest-pair solver, released on every path.
struct NearestPairs {
    long count = 0;
    double distance = 0.0;
    double *params1 = nullptr, *params2 = nullptr, *points1 = nullptr, *points2 = nullptr;
    NearestPairs() = default;
    // Copying is disabled because two copies would free the same four arrays.
    NearestPairs(const NearestPairs&) = delete;
    NearestPairs& operator=(const NearestPairs&) = delete;
    ~NearestPairs()
    {
        for (double* p : {params1, params2, points1, points2})
            BSFreeMemory(p);
    }
    // false with status 1 (library) or 4 (no pair).
    bool Solve(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, Status& st)
    {
        long rc = 0;
        // The first curve fills points1 and the second points2, so the order of the arguments
        // decides which point belongs to which element.
        BSCurveCurveMinDist(c1, c2, &count, &params1, &params2, &points1, &points2, &distance, &rc);
        if (!st.Library(rc))
            return false;
        // A count of 0 leaves no first pair to read, so it becomes an error here instead of a null
        // access in the accessors.
        if (count <= 0) {
            st.Fail(ZK_NO_SOLUTION);
            return false;
        }
        return true;
    }
    // The solver may return several pairs; the callers here use the first one, with both accessors
    // reading index 0 so that the two points belong together.
    tagGPosition2d First1() const { return Pos(points1[0], points1[1]); }
    tagGPosition2d First2() const { return Pos(points2[0], points2[1]); }
};

// Shape shared by the conversion functions: element in, new library curve and status out. It lets
// one template serve the different element types.
template <typename A>
using ToLibrary = void (*)(const A*, ZDLbsp_curve**, long*);

// Result-line answer of two elements through their interchange curves.
template <typename A, typename B>
void PairLine(const A* a, ToLibrary<A> convertA, const B* b, ToLibrary<B> convertB, GLine2d* result, long* status)
{
    Status st(status);
    if (a == nullptr || b == nullptr || result == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Below this distance the elements count as touching. It comes from the spline library's own
    // tolerances, in line with the solver that delivers the distance.
    const double tol = BSTolerances[1];
    LibraryCurve c1(st), c2(st);
    // The second conversion is skipped when the first fails, so the first error is the one
    // reported.
    if (!Run(st, [&](long* s) { convertA(a, c1.address(), s); }) ||
        !Run(st, [&](long* s) { convertB(b, c2.address(), s); }))
        return;
    NearestPairs n;
    if (!n.Solve(c1.get(), c2.get(), st))
        return;
    // p lies on a and q on b, so the result runs from the first element to the second, and
    // exchanging the arguments reverses it.
    const tagGPosition2d p = n.First1(), q = n.First2();
    // Touching elements give a line of zero length at p, with the x axis as direction. Returning
    // here also keeps the division below away from a length near 0.
    if (n.distance < tol) {
        *result = GLine2d{p, tagGUnitVector2d{1.0, 0.0}, 0.0, 0.0};
        return;
    }
    const tagGVector2d v = Diff(q, p);
    const double len = Length(v);
    *result = GLine2d{p, tagGUnitVector2d{v.x / len, v.y / len}, 0.0, len};
}

// Result-line answer from a point to a curve.
template <typename A>
void PointLine(const A* a, ToLibrary<A> convert, const tagGPosition2d* point, GLine2d* result, long* status)
{
    Status st(status);
    if (a == nullptr || point == nullptr || result == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double tol = BSTolerances[1];
    LibraryCurve c(st);
    if (!Run(st, [&](long* s) { convert(a, c.address(), s); }))
        return;
    // The projection works in space, so the planar point is lifted first, and just x and y of the
    // foot are used afterwards.
    const Point3 p = Lift(*point);
    double u = 0.0, distance = 0.0, foot[3] = {0, 0, 0};
    long rc = 0;
    BSProjectPointOnCurve(c.get(), p.v, &u, foot, &distance, &rc);
    if (!st.Library(rc))
        return;
    // A point on the curve gives a zero-length line at the point itself. The test uses the
    // solver's distance, before the vector is formed.
    if (distance < tol) {
        *result = GLine2d{*point, tagGUnitVector2d{1.0, 0.0}, 0.0, 0.0};
        return;
    }
    // The result starts at the given point and ends at its foot on the curve, although the point
    // is the later argument of the public functions.
    const tagGVector2d v = Diff(Pos(foot[0], foot[1]), *point);
    const double len = Length(v);
    *result = GLine2d{*point, tagGUnitVector2d{v.x / len, v.y / len}, 0.0, len};
}

// The nearest point of a line's segment (or carrier, infinite) to p, with its parameter.
tagGPosition2d FootOnLine(const GLine2d& line, const tagGPosition2d& p, bool infinite, double* t, long* code,
                          Status& st)
{
    tagGPosition2d foot{};
    // The projection is onto the unbounded carrier. On failure the foot is returned as it stands,
    // so the caller has to check st before using it.
    if (!Run(st, [&](long* s) { ZKLineIsPositionOnLine2d(&line, &p, t, &foot, code, s); }))
        return foot;
    // A code beyond 1 in magnitude marks a foot outside the segment, and t is then limited to the
    // range: for a line from 0 to 5, t = 7 becomes 5. This relies on start not being above end.
    // *code keeps the value from before the limiting.
    if (!infinite && std::abs(*code) > 1) {
        *t = *t <= line.end ? (*t < line.start ? line.start : *t) : line.end;
        // The foot has to be evaluated again after t has moved, or position and parameter would no
        // longer match.
        Run(st, [&](long* s) { ZKLineGetPositionFromParameter2d(&line, *t, &foot, s); });
    }
    return foot;
}

}  // namespace

// ---- the result-line family ----------------------------------------------------------------------

void ZKMinDistLnArAr2d(const GArc2d* a, const GArc2d* b, GLine2d* result, long* status)
{
    // Argument order is kept throughout these wrappers: the result starts on the first element and
    // ends on the second.
    PairLine(a, ZKGArc2dToZDLbsp_curve, b, ZKGArc2dToZDLbsp_curve, result, status);
}
void ZKMinDistLnArCv2d(const GArc2d* a, const GBspCurve2d* b, GLine2d* result, long* status)
{
    PairLine(a, ZKGArc2dToZDLbsp_curve, b, ZKGBspCurve2dToZDLbsp_curve, result, status);
}
void ZKMinDistLnArEl2d(const GArc2d* a, const GEllipse2d* b, GLine2d* result, long* status)
{
    PairLine(a, ZKGArc2dToZDLbsp_curve, b, ZKGEllipse2dToZDLbsp_curve, result, status);
}
void ZKMinDistLnArPt2d(const GArc2d* a, const tagGPosition2d* b, GLine2d* result, long* status)
{
    // The point variants go through the projection instead of the pair solver, and their result
    // starts at the point and ends on the element.
    PointLine(a, ZKGArc2dToZDLbsp_curve, b, result, status);
}
void ZKMinDistLnCvCv2d(const GBspCurve2d* a, const GBspCurve2d* b, GLine2d* result, long* status)
{
    PairLine(a, ZKGBspCurve2dToZDLbsp_curve, b, ZKGBspCurve2dToZDLbsp_curve, result, status);
}
void ZKMinDistLnElCv2d(const GEllipse2d* a, const GBspCurve2d* b, GLine2d* result, long* status)
{
    PairLine(a, ZKGEllipse2dToZDLbsp_curve, b, ZKGBspCurve2dToZDLbsp_curve, result, status);
}
void ZKMinDistLnElEl2d(const GEllipse2d* a, const GEllipse2d* b, GLine2d* result, long* status)
{
    PairLine(a, ZKGEllipse2dToZDLbsp_curve, b, ZKGEllipse2dToZDLbsp_curve, result, status);
}
void ZKMinDistLnElPt2d(const GEllipse2d* a, const tagGPosition2d* b, GLine2d* result, long* status)
{
    PointLine(a, ZKGEllipse2dToZDLbsp_curve, b, result, status);
}
void ZKMinDistLnLnAr2d(const GLine2d* a, const GArc2d* b, GLine2d* result, long* status)
{
    PairLine(a, ZKGLine2dToZDLbsp_curve, b, ZKGArc2dToZDLbsp_curve, result, status);
}
void ZKMinDistLnLnCv2d(const GLine2d* a, const GBspCurve2d* b, GLine2d* result, long* status)
{
    PairLine(a, ZKGLine2dToZDLbsp_curve, b, ZKGBspCurve2dToZDLbsp_curve, result, status);
}
void ZKMinDistLnLnEl2d(const GLine2d* a, const GEllipse2d* b, GLine2d* result, long* status)
{
    PairLine(a, ZKGLine2dToZDLbsp_curve, b, ZKGEllipse2dToZDLbsp_curve, result, status);
}
void ZKMinDistLnLnLn2d(const GLine2d* a, const GLine2d* b, GLine2d* result, long* status)
{
    PairLine(a, ZKGLine2dToZDLbsp_curve, b, ZKGLine2dToZDLbsp_curve, result, status);
}
void ZKMinDistLnLnPt2d(const GLine2d* a, const tagGPosition2d* b, GLine2d* result, long* status)
{
    PointLine(a, ZKGLine2dToZDLbsp_curve, b, result, status);
}
void ZKMinDistLnPtTCv2d(const GTypedCurve2d* a, const tagGPosition2d* b, GLine2d* result, long* status)
{
    // Takes the element as a typed curve, so the conversion picks the curve kind at run time.
    PointLine(a, ZKGTypedCurve2dToZDLbsp_curve, b, result, status);
}

// ---- a line against an arc, an ellipse or a point ---------------------------------------------------

void ZKMinDistLnILnAr2d(const GLine2d* line, const GArc2d* arc, int infinite, GLine2d* result, long* status)
{
    Status st(status);
    if (line == nullptr || arc == nullptr || result == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The typed curve holds a non-const pointer, hence the casts. The wrappers serve as const
    // input to the intersection below.
    const GTypedCurve2d tl{const_cast<GLine2d*>(line), GEOM_LINE2D}, ta{const_cast<GArc2d*>(arc), GEOM_ARC2D};
    int numInt = 0;
    tagGPosition2d pts[2];
    double p1[2], p2[2];
    // Crossings come first because the constructions below assume the elements are apart. With
    // infinite set, the test covers the extended line and the full ellipse.
    if (!Run(st, [&](long* s) { ZKIntersectInfLnAr2d(&tl, &ta, infinite, &numInt, pts, p1, p2, s); }))
        return;
    // Any crossing has distance 0, so the first of at most two is as good as the other.
    if (numInt > 0) {
        *result = GLine2d{pts[0], tagGUnitVector2d{1.0, 0.0}, 0.0, 0.0};
        return;
    }
    if (arc->minorMajorRatio != 1.0) {
        // The carrier's part that can hold the nearest point: the projection of the ellipse
        // onto it lies within its major radius of the centre's foot, wherever the line is.
        GLine2d reach = *line;
        if (infinite != 0) {
            double tc = 0.0;
            if (!Run(st, [&](long* s) { ZKLineGetParameterFromPosition2d(line, &arc->center, &tc, s); }))
                return;
            // The range goes twice the major radius to each side of the centre's foot, which
            // leaves a margin, and the line's own extent is kept. With radius 3, foot at 10 and a
            // line from 0 to 5, it runs from min(0, 4) = 0 to max(5, 16) = 16.
            const double a = Length(arc->majorAxis);
            reach.start = std::min(line->start, tc - 2.0 * a);
            reach.end = std::max(line->end, tc + 2.0 * a);
        }
        LibraryCurve c1(st), c2(st);
        if (!Run(st, [&](long* s) { ZKGLine2dToZDLbsp_curve(&reach, c1.address(), s); }))
            return;
        // With infinite set the whole ellipse stands in for the arc, matching the lengthened line;
        // otherwise both elements keep their bounds.
        const GEllipse2d whole = EllipseOf(*arc);
        if (infinite != 0) {
            if (!Run(st, [&](long* s) { ZKGEllipse2dToZDLbsp_curve(&whole, c2.address(), s); }))
                return;
        } else if (!Run(st, [&](long* s) { ZKGArc2dToZDLbsp_curve(arc, c2.address(), s); })) {
            return;
        }
        NearestPairs n;
        if (!n.Solve(c1.get(), c2.get(), st))
            return;
        // The line was passed as the first curve, so the result starts on the line. The callers
        // rely on that order.
        ResultLine(n.First1(), n.First2(), result);
        return;
    }
    // Circular: along the perpendicular from the centre when both feet fall on the elements
    // and the line passes outside the circle.
    double tL = 0.0, tA = 0.0;
    long cL = 0, cA = 0;
    tagGPosition2d footL{}, footA{};
    // The centre is projected onto the line, then that foot onto the arc. The order matters, since
    // the second call takes footL as its input.
    if (!Run(st, [&](long* s) { ZKLineIsPositionOnLine2d(line, &arc->center, &tL, &footL, &cL, s); }) ||
        !Run(st, [&](long* s) { ZKArcIsPositionOnArc2d(arc, &footL, &tA, &footA, &cA, s); }))
        return;
    // If the carrier passes inside the circle, the perpendicular from the centre does not mark the
    // nearest place of a bounded segment. With radius 5 and a foot 3 from the centre, the test
    // fails and the end points are examined instead.
    const bool outside = Distance(footL, arc->center) >= Length(arc->majorAxis);
    // With infinite set the crossing test has already shown that the line misses the circle, so
    // the perpendicular is the answer without further checks. A bounded pair also needs both feet
    // within the elements, which a code of magnitude 1 indicates.
    if (infinite != 0 || (std::abs(cL) == 1 && std::abs(cA) == 1 && outside)) {
        ResultLine(footL, footA, result);
        return;
    }
    // The nearest of the end-point candidates; a distance of 0 is a candidate like any other.
    bool held = false;
    double best = 0.0;
    // The held flag, not a start value of best, marks the first candidate, so a distance of 0 can
    // be stored and kept. On a tie the earlier candidate stays.
    auto offer = [&](const tagGPosition2d& p, const tagGPosition2d& q) {
        const double d = Distance(p, q);
        if (!held || d < best) {
            held = true;
            best = d;
            ResultLine(p, q, result);
        }
    };
    tagGPosition2d l0{}, l1{}, a0{}, a1{};
    if (!Run(st, [&](long* s) { ZKLineGetEndPoints2d(line, &l0, &l1, s); }) ||
        !Run(st, [&](long* s) { ZKArcGetEndPoints2d(arc, &a0, &a1, s); }))
        return;
    // Line ends against the arc. A projection counts when its foot lies within the arc, so a foot
    // on the rest of the circle is passed over.
    for (const tagGPosition2d& e : {l0, l1}) {
        double t = 0.0;
        long code = 0;
        tagGPosition2d foot{};
        if (!Run(st, [&](long* s) { ZKArcIsPositionOnArc2d(arc, &e, &t, &foot, &code, s); }))
            return;
        if (std::abs(code) == 1)
            offer(e, foot);
    }
    // Arc ends against the line. The foot is offered first because the result has to start on the
    // line here as well.
    for (const tagGPosition2d& e : {a0, a1}) {
        double t = 0.0;
        long code = 0;
        tagGPosition2d foot{};
        if (!Run(st, [&](long* s) { ZKLineIsPositionOnLine2d(line, &e, &t, &foot, &code, s); }))
            return;
        if (std::abs(code) == 1)
            offer(foot, e);
    }
    if (!held) {
        offer(l0, a0);
        offer(l0, a1);
        offer(l1, a0);
        offer(l1, a1);
    }
}

void ZKMinDistLnILnEl2d(const GLine2d* line, const GEllipse2d* ellipse, int infinite, GLine2d* result, long* status)
{
    Status st(status);
    if (line == nullptr || ellipse == nullptr || result == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The ellipse is treated as an arc that covers all of it, so the circular shortcut and the
    // elliptic path above serve both functions. The arc is local, and the result holds positions,
    // not references to it.
    const GArc2d arc = WholeArc(*ellipse);
    Run(st, [&](long* s) { ZKMinDistLnILnAr2d(line, &arc, infinite, result, s); });
}

void ZKMinDistLnILnPt2d(const GLine2d* line, const tagGPosition2d* point, int infinite, GLine2d* result, long* status)
{
    Status st(status);
    if (line == nullptr || point == nullptr || result == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    double t = 0.0;
    long code = 0;
    const tagGPosition2d foot = FootOnLine(*line, *point, infinite != 0, &t, &code, st);
    // The helper returns a foot even when a step failed, so the status has to be checked before
    // the result is written.
    if (!st.ok())
        return;
    // The result starts on the line and ends at the point, the reverse of the PointLine functions.
    ResultLine(foot, *point, result);
    if (result->end < DBL_EPSILON)
        result->direction = tagGUnitVector2d{1.0, 0.0};
}

// ---- nearest pairs --------------------------------------------------------------------------------

void ZKMinDistInfLnLn2d(const GLine2d* a, const GLine2d* b, int infinite, tagGPosition2d* pa, tagGPosition2d* pb,
                        double* ta, double* tb, double* dist, long* status)
{
    Status st(status);
    if (a == nullptr || b == nullptr || pa == nullptr || pb == nullptr || ta == nullptr || tb == nullptr ||
        dist == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    int n = 0, overlap = 0;
    tagGPosition2d pts[2];
    double p1[2], p2[2];
    // An intersection settles the matter, because no pair can be nearer. The bounds are obeyed or
    // ignored according to infinite.
    if (!Run(st, [&](long* s) { ZKIntersectInfLnLn2d(a, b, infinite, &n, pts, p1, p2, &overlap, s); }))
        return;
    // With an overlap, the first entry is taken. Each position is evaluated on its own line, so
    // pa, pb, ta and tb agree with one another, and *dist may hold a small rounding difference
    // instead of an exact 0.
    if (n > 0) {
        *ta = p1[0];
        *tb = p2[0];
        if (!Run(st, [&](long* s) { ZKLineGetPositionFromParameter2d(a, *ta, pa, s); }) ||
            !Run(st, [&](long* s) { ZKLineGetPositionFromParameter2d(b, *tb, pb, s); }))
            return;
        *dist = Distance(*pa, *pb);
        return;
    }
    tagGPosition2d a0{}, a1{}, b0{}, b1{};
    if (!Run(st, [&](long* s) { ZKLineGetEndPoints2d(a, &a0, &a1, s); }) ||
        !Run(st, [&](long* s) { ZKLineGetEndPoints2d(b, &b0, &b1, s); }))
        return;
    bool held = false;
    double best = 0.0;
    // Stores both points and both parameters together, so the outputs describe one and the same
    // pair. The distance stays in best until the search is over.
    auto offer = [&](const tagGPosition2d& p, double tp, const tagGPosition2d& q, double tq) {
        const double d = Distance(p, q);
        if (!held || d < best) {
            held = true;
            best = d;
            *pa = p, *ta = tp, *pb = q, *tb = tq;
        }
    };
    // Projects onto the unbounded carrier; whether the foot lies within the segment has to be read
    // from the code.
    auto foot = [&](const GLine2d* line, const tagGPosition2d& p, double* t, tagGPosition2d* f, long* code) {
        return Run(st, [&](long* s) { ZKLineIsPositionOnLine2d(line, &p, t, f, code, s); });
    };
    // t, f and code are reused by the projections below, so a candidate must be offered before the
    // next projection overwrites them.
    double t = 0.0;
    long code = 0;
    tagGPosition2d f{};
    if (!foot(b, a0, &t, &f, &code))
        return;
    if (infinite != 0) {
        // Parallel lines: any pair across is nearest.
        offer(a0, a->start, f, t);
        *dist = best;
        return;
    }
    // -1 marks a point off the line whose foot lies within the segment. Feet beyond the ends are
    // not on the element and are covered by the end-to-end pairs below.
    if (code == -1)
        offer(a0, a->start, f, t);
    if (!foot(b, a1, &t, &f, &code))
        return;
    if (code == -1)
        offer(a1, a->end, f, t);
    // The roles change here: the foot now lies on a and the end point on b, so the foot goes first
    // to keep pa on a.
    if (!foot(a, b0, &t, &f, &code))
        return;
    if (code == -1)
        offer(f, t, b0, b->start);
    if (!foot(a, b1, &t, &f, &code))
        return;
    if (code == -1)
        offer(f, t, b1, b->end);
    // Offered unconditionally, so a bounded search ends with a pair even if no foot qualified.
    // Collinear segments covering 0 to 1 and 3 to 4 have no foot inside each other, and a1 with b0
    // gives the distance 2.
    offer(a0, a->start, b0, b->start);
    offer(a0, a->start, b1, b->end);
    offer(a1, a->end, b0, b->start);
    offer(a1, a->end, b1, b->end);
    *dist = best;
}

void ZKMinDistInfArAr2d(const GArc2d* a, const GArc2d* b, int infinite, tagGPosition2d* pa, tagGPosition2d* pb,
                        double* ta, double* tb, double* dist, long* status)
{
    Status st(status);
    if (a == nullptr || b == nullptr || pa == nullptr || pb == nullptr || ta == nullptr || tb == nullptr ||
        dist == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GTypedCurve2d ca{const_cast<GArc2d*>(a), GEOM_ARC2D}, cb{const_cast<GArc2d*>(b), GEOM_ARC2D};
    // Frees the intersector's arrays on every return path, including the one after a failure that
    // left some of them allocated.
    struct Arrays {
        tagGPosition2d* points = nullptr;
        double *p1 = nullptr, *p2 = nullptr;
        ~Arrays()
        {
            ZKFree(points);
            ZKFree(p1);
            ZKFree(p2);
        }
    } r;
    int n = 0, no = 0;
    if (!Run(st, [&](long* s) { ZKIntersectInfArEl2d(&ca, &cb, infinite, &n, &r.points, &r.p1, &r.p2, &no, s); }))
        return;
    // An overlap alone is enough. If n is 0, points[0] is the start of the first overlap, because
    // overlaps follow the isolated points.
    if (n + 2 * no > 0) {
        *dist = 0.0;
        *pa = *pb = r.points[0];
        // The parameters are computed again on the arcs passed in, since with infinite set the
        // intersector measured them on the whole ellipses. The second call runs after the first
        // has succeeded.
        Run(st, [&](long* s) { ZKArcGetParameterFromPosition2d(a, pa, ta, s); }) &&
            Run(st, [&](long* s) { ZKArcGetParameterFromPosition2d(b, pb, tb, s); });
        return;
    }
    LibraryCurve c1(st), c2(st);
    const GEllipse2d ea = EllipseOf(*a), eb = EllipseOf(*b);
    // The same choice as for the crossing test: whole ellipses when extended, the arcs themselves
    // when bounded. Mixing them could give a distance for elements that were not the ones tested.
    if (infinite != 0) {
        if (!Run(st, [&](long* s) { ZKGEllipse2dToZDLbsp_curve(&ea, c1.address(), s); }) ||
            !Run(st, [&](long* s) { ZKGEllipse2dToZDLbsp_curve(&eb, c2.address(), s); }))
            return;
    } else if (!Run(st, [&](long* s) { ZKGArc2dToZDLbsp_curve(a, c1.address(), s); }) ||
               !Run(st, [&](long* s) { ZKGArc2dToZDLbsp_curve(b, c2.address(), s); })) {
        return;
    }
    NearestPairs np;
    if (!np.Solve(c1.get(), c2.get(), st))
        return;
    *dist = np.distance;
    *pa = np.First1();
    *pb = np.First2();
    Run(st, [&](long* s) { ZKArcGetParameterFromPosition2d(a, pa, ta, s); }) &&
        Run(st, [&](long* s) { ZKArcGetParameterFromPosition2d(b, pb, tb, s); });
}

void ZKMinDistInfArCv2d(const GArc2d* a, const GBspCurve2d* b, int infinite, tagGPosition2d* pa, tagGPosition2d* pb,
                        double* ta, double* tb, double* dist, long* status)
{
    // This wraps the pointers without reading through them, so it may stand before the null check.
    // A wrapped null would otherwise reach the general function as an empty record.
    const GTypedCurve2d ca{const_cast<GArc2d*>(a), GEOM_ARC2D}, cb{const_cast<GBspCurve2d*>(b), GEOM_BSPCURVE2D};
    if (a == nullptr || b == nullptr) {
        Status st(status);
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The caller's status pointer is handed on directly, so no Status object is needed on this
    // path.
    ZKMinDistInfTCTC2d(&ca, &cb, infinite, pa, pb, ta, tb, dist, status);
}

void ZKMinDistInfLnCv2d(const GLine2d* a, const GBspCurve2d* b, int infinite, tagGPosition2d* pa, tagGPosition2d* pb,
                        double* ta, double* tb, double* dist, long* status)
{
    // Wraps the pointers as for the arc, again without reading through them. The general function
    // then handles the pair as a line and a B-spline.
    const GTypedCurve2d ca{const_cast<GLine2d*>(a), GEOM_LINE2D}, cb{const_cast<GBspCurve2d*>(b), GEOM_BSPCURVE2D};
    if (a == nullptr || b == nullptr) {
        Status st(status);
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ZKMinDistInfTCTC2d(&ca, &cb, infinite, pa, pb, ta, tb, dist, status);
}

void ZKMinDistInfArPt2d(const GArc2d* arc, const tagGPosition2d* point, int infinite, double* t, tagGPosition2d* foot,
                        double* dist, long* status)
{
    Status st(status);
    if (arc == nullptr || point == nullptr || t == nullptr || foot == nullptr || dist == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GEllipse2d e = EllipseOf(*arc);
    // Circles are separated because their foot is exact and comes with a code; an ellipse needs a
    // projection that reports a missing foot through its status.
    long circle = 0;
    if (!Run(st, [&](long* s) { ZKEllipseIsCircle2d(&e, &circle, s); }))
        return;
    bool ends = false;
    if (circle != 0) {
        long code = 0;
        if (!Run(st, [&](long* s) { ZKArcIsPositionOnArc2d(arc, point, t, foot, &code, s); }))
            return;
        *dist = Distance(*foot, *point);
        // A foot outside the sweep is kept when the arc is extended. Otherwise the nearest point
        // of a circular arc is one of its ends, so the search goes on there.
        ends = std::abs(code) > 1 && infinite == 0;
    } else {
        long nested = 0;
        // The status goes to a local variable and not into st, because a nonzero value here leads
        // to the end points and is not passed on as an error.
        ZKProjectPointOnExtArc2d(point, arc, infinite, foot, &nested);
        if (nested != 0) {
            ends = true;  // the foot falls outside the arc
        } else {
            if (!Run(st, [&](long* s) { ZKArcGetParameterFromPosition2d(arc, foot, t, s); }))
                return;
            *dist = Distance(*foot, *point);
        }
    }
    if (!ends)
        return;
    // Replaces whatever foot, parameter and distance were written above. The start is taken first
    // and the end replaces it when strictly nearer, so equal distances give the start angle.
    tagGPosition2d s0{}, e0{};
    if (!Run(st, [&](long* s) { ZKArcGetEndPoints2d(arc, &s0, &e0, s); }))
        return;
    *foot = s0;
    *t = arc->startAngle;
    *dist = Distance(s0, *point);
    if (Distance(e0, *point) < *dist) {
        *foot = e0;
        *t = arc->endAngle;
        *dist = Distance(e0, *point);
    }
}

void ZKMinDistInfTCTC2d(const GTypedCurve2d* a, const GTypedCurve2d* b, int infinite, tagGPosition2d* pa,
                        tagGPosition2d* pb, double* ta, double* tb, double* dist, long* status)
{
    Status st(status);
    if (a == nullptr || b == nullptr || a->pRecord == nullptr || b->pRecord == nullptr || pa == nullptr ||
        pb == nullptr || ta == nullptr || tb == nullptr || dist == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const unsigned char x = a->type, y = b->type;
    // Pairs with their own solution are sent there first; the typed records are cast according to
    // the type tag, which must match what pRecord points to.
    if (x == GEOM_LINE2D && y == GEOM_LINE2D) {
        Run(st, [&](long* s) {
            ZKMinDistInfLnLn2d(static_cast<const GLine2d*>(a->pRecord), static_cast<const GLine2d*>(b->pRecord),
                               infinite, pa, pb, ta, tb, dist, s);
        });
        return;
    }
    if (x == GEOM_ARC2D && y == GEOM_ARC2D) {
        Run(st, [&](long* s) {
            ZKMinDistInfArAr2d(static_cast<const GArc2d*>(a->pRecord), static_cast<const GArc2d*>(b->pRecord), infinite,
                               pa, pb, ta, tb, dist, s);
        });
        return;
    }
    const bool lineFirst = x == GEOM_LINE2D && IsConic(y);
    // A line and a conic in either order. The helper takes the line first, so the roles are sorted
    // out here and undone when the points are stored.
    if (lineFirst || (y == GEOM_LINE2D && IsConic(x))) {
        const GTypedCurve2d& lc = lineFirst ? *a : *b;
        const GTypedCurve2d& cc = lineFirst ? *b : *a;
        const GLine2d* line = static_cast<const GLine2d*>(lc.pRecord);
        GLine2d r{};
        if (cc.type == GEOM_ARC2D) {
            if (!Run(st, [&](long* s) {
                    ZKMinDistLnILnAr2d(line, static_cast<const GArc2d*>(cc.pRecord), infinite, &r, s);
                }))
                return;
        } else if (!Run(st, [&](long* s) {
                       ZKMinDistLnILnEl2d(line, static_cast<const GEllipse2d*>(cc.pRecord), infinite, &r, s);
                   })) {
            return;
        }
        // The result line starts on the line and ends on the conic: r.end is its length, so
        // evaluating it there gives the conic's point. If the line is b, the two are exchanged so
        // that pa lies on a.
        const tagGPosition2d p = r.rootPoint, q = Add(r.rootPoint, r.end, r.direction);
        *pa = lineFirst ? p : q;
        *pb = lineFirst ? q : p;
        *dist = Distance(*pa, *pb);
        // Parameters are taken on the curves passed in, from the final positions, and not from the
        // result line, whose range just measures the distance.
        Run(st, [&](long* s) { ZKGTypedCurveGetParameterFromPosition2d(a, pa, ta, s); }) &&
            Run(st, [&](long* s) { ZKGTypedCurveGetParameterFromPosition2d(b, pb, tb, s); });
        return;
    }
    // Any other pair: the crossings first.
    struct Arrays {
        tagGPosition2d* points = nullptr;
        double *p1 = nullptr, *p2 = nullptr;
        ~Arrays()
        {
            ZKFree(points);
            ZKFree(p1);
            ZKFree(p2);
        }
    } r;
    int n = 0, no = 0;
    // The arrays hold n isolated points followed by two entries per overlap, so the total below
    // covers them with one running index.
    if (!Run(st, [&](long* s) { ZKIntersectInfTCTC2d(a, b, infinite, &n, &r.points, &r.p1, &r.p2, &no, s); }))
        return;
    const int total = n + 2 * no;
    if (total > 0) {
        *dist = 0.0;
        int pick = 0;
        // Bounded curves or a single entry leave nothing to choose, and entry 0 is used. With
        // extended curves several crossings may lie far out, so one on the original curves is
        // preferred.
        if (total > 1 && infinite != 0) {
            double ra[2], rb[2], ka = 0.0, kb = 0.0;
            tagGPosition2d sa{}, ea{}, sb{}, eb{};
            if (!Run(st, [&](long* s) { ZKTypedCurveGetParameterRange2d(a, &ra[0], &ra[1], s); }) ||
                !Run(st, [&](long* s) { ZKTypedCurveGetParameterRange2d(b, &rb[0], &rb[1], s); }) ||
                !Run(st, [&](long* s) { ZKTypedCurveGetKnotTolerance2d(a, &ka, s); }) ||
                !Run(st, [&](long* s) { ZKTypedCurveGetKnotTolerance2d(b, &kb, s); }) ||
                !Run(st, [&](long* s) { ZKGetGTypedCurve2dEndPts(a, &sa, &ea, s); }) ||
                !Run(st, [&](long* s) { ZKGetGTypedCurve2dEndPts(b, &sb, &eb, s); }))
                return;
            // One buffer for two flag arrays: with total = 3 it has 6 entries, inA taking 0 to 2
            // and inB 3 to 5.
            Scratch<int, 40> flags(2 * static_cast<std::size_t>(total));
            if (flags.data() == nullptr) {
                st.Fail(ZK_NO_MEMORY);
                return;
            }
            int* inA = flags.data();
            int* inB = flags.data() + total;
            // -1 means not chosen yet. The loop stops at the first entry within both parameter
            // ranges, taken with each curve's knot tolerance.
            pick = -1;
            for (int i = 0; i < total && pick < 0; ++i) {
                long ia = 0, ib = 0;
                if (!Run(st, [&](long* s) { ZKTypedCurveParInRange2d(a, r.p1[i], ka, ra, &ia, s); }) ||
                    !Run(st, [&](long* s) { ZKTypedCurveParInRange2d(b, r.p2[i], kb, rb, &ib, s); }))
                    return;
                inA[i] = ia != 0;
                inB[i] = ib != 0;
                if (inA[i] && inB[i])
                    pick = i;
            }
            // Here the loop above has run to its end, so the flags of every entry are set. No
            // entry has both set, so equal flags below mean outside both curves.
            if (pick < 0) {
                double best = 0.0;
                bool held = false;
                for (int i = 0; i < total; ++i) {
                    // Second choice: an entry on exactly one curve, rated by its distance to the
                    // nearer end of the other one. An entry on a that lies 2 from sb and 7 from eb
                    // is rated 2.
                    if (inA[i] == inB[i])
                        continue;
                    const tagGPosition2d& p = r.points[i];
                    const double d = inA[i] ? std::min(Distance(p, sb), Distance(p, eb))
                                            : std::min(Distance(p, sa), Distance(p, ea));
                    if (!held || d < best)
                        held = true, best = d, pick = i;
                }
                // Last choice: the entry nearest to any of the four ends. As total is above 1,
                // this sets pick, so it is no longer -1 when it is used as an index.
                if (!held) {
                    for (int i = 0; i < total; ++i) {
                        const tagGPosition2d& p = r.points[i];
                        for (const tagGPosition2d& e : {sa, ea, sb, eb}) {
                            const double d = Distance(p, e);
                            if (!held || d < best)
                                held = true, best = d, pick = i;
                        }
                    }
                }
            }
        }
        *pa = *pb = r.points[pick];
        *ta = r.p1[pick];
        *tb = r.p2[pick];
        return;
    }
    // Holds an extended copy of a curve and frees it on early returns. A null record means there
    // is nothing to free, which covers bounded calls and copies already released.
    struct Extended {
        GTypedCurve2d curve{nullptr, 0};
        ~Extended()
        {
            if (curve.pRecord != nullptr) {
                long ignored = 0;
                ZKGTypedCurveFreeMem2d(&curve, &ignored);
            }
        }
    } xa, xb;
    // The bounded case works on the caller's curves directly; the pointers move to the extended
    // copies when infinite is set.
    const GTypedCurve2d* ua = a;
    const GTypedCurve2d* ub = b;
    if (infinite != 0) {
        tagGBox2d ba{}, bb{};
        if (!Run(st, [&](long* s) { ZKTypedCurveRangeBox2d(a, &ba, s); }) ||
            !Run(st, [&](long* s) { ZKTypedCurveRangeBox2d(b, &bb, s); }))
            return;
        const tagGPosition2d low = Pos(std::min(ba.low.x, bb.low.x), std::min(ba.low.y, bb.low.y));
        const tagGPosition2d high = Pos(std::max(ba.high.x, bb.high.x), std::max(ba.high.y, bb.high.y));
        // Both curves are extended by the diagonal of their common box. Boxes (0,0)-(3,1) and
        // (1,2)-(2,4) join to (0,0)-(3,4), which gives 5.
        const double reach = Distance(low, high);
        double reached = 0.0;
        for (int side = 0; side < 2; ++side) {
            long nested = 0;
            Extended& e = side == 0 ? xa : xb;
            ZKTypedCurveExtendByInfOrDist2d(side == 0 ? a : b, reach, &e.curve, &reached, &nested);
            // An extension that came out shorter than asked is accepted, and the search goes on
            // with what was reached. Other codes end the call, and the destructors release what
            // was built.
            if (nested != 0 && nested != ZK_SHORT_EXTENSION) {
                st.Fail(nested);
                return;
            }
        }
        ua = &xa.curve;
        ub = &xb.curve;
    }
    LibraryCurve c1(st), c2(st);
    if (!Run(st, [&](long* s) { ZKGTypedCurve2dToZDLbsp_curve(ua, c1.address(), s); }) ||
        !Run(st, [&](long* s) { ZKGTypedCurve2dToZDLbsp_curve(ub, c2.address(), s); }))
        return;
    NearestPairs np;
    if (!np.Solve(c1.get(), c2.get(), st))
        return;
    *dist = np.distance;
    *pa = np.First1();
    *pb = np.First2();
    // Measured on the caller's curves and not on the extended copies, so the parameters belong to
    // the curves the caller knows.
    if (!Run(st, [&](long* s) { ZKGTypedCurveGetParameterFromPosition2d(a, pa, ta, s); }) ||
        !Run(st, [&](long* s) { ZKGTypedCurveGetParameterFromPosition2d(b, pb, tb, s); }))
        return;
    // Released by hand on the success path so that an error from freeing reaches the status, which
    // the destructor ignores. Clearing the record afterwards keeps the destructor from freeing it
    // again.
    for (Extended* e : {&xa, &xb}) {
        if (e->curve.pRecord == nullptr)
            continue;
        long released = 0;
        ZKGTypedCurveFreeMem2d(&e->curve, &released);
        e->curve.pRecord = nullptr;
        st.Take(released);
    }
}
