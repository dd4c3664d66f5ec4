// Fillets of lines, arcs and ellipses: the arc of a given radius touching two elements on the
// side of a side point, found where the two elements offset by the radius meet; circular
// elements in closed form, elliptic ones through the spline library's curve fillet, one conic
// fillet serving arcs and ellipses alike.
#include <cfloat>

#include "fillet_support.h"

namespace planekit {

namespace {

// The unit normal of a line towards the reference vector's side; 13 for a short direction or
// a short reference vector.
bool SideNormal(const GLine2d& line, const tagGVector2d& ref, tagGVector2d& n, Status& st)
{
    // The length is checked before the division below, since a zero direction has no normal. The
    // reference vector may start at whichever point of the line is handy: its component along the
    // normal is the signed distance of its tip from the line.
    const tagGVector2d d = Vec(line.direction);
    const double len = Length(d), refLen = Length(ref);
    if (len < DBL_EPSILON || refLen < DBL_EPSILON) {
        st.Fail(ZK_SHORT_VECTOR);
        return false;
    }
    n = Scale(1.0 / len, Perp(d));
    // Only the sign of the product counts. A side point exactly on the line gives 0 and keeps
    // Perp(d) as it is, so the result is defined there but does not depend on the side point.
    if (Dot(Scale(1.0 / refLen, ref), n) < 0.0)
        n = Neg(n);
    return true;
}

// Moves the root point and leaves the direction and the start and end parameters alone, so
// parameter t on the offset line lies opposite parameter t on the original. n has to be a unit
// vector for the shift to equal the radius; a negative radius shifts the other way.
GLine2d Offset(const GLine2d& line, double radius, const tagGVector2d& n)
{
    GLine2d o = line;
    o.rootPoint = Add(line.rootPoint, radius, n);
    return o;
}

// The centre among the found points: the second only when strictly nearer the side point.
tagGPosition2d ChooseCentre(const tagGPosition2d* points, int count, const tagGPosition2d& side)
{
    // The count must be at least 1, as points[0] is read without a test; callers reject an empty
    // result first. Points past the second are not looked at. Squared distances suffice for the
    // comparison, and a tie keeps the first point.
    if (count >= 2) {
        const tagGVector2d a = Diff(points[0], side), b = Diff(points[1], side);
        if (Dot(b, b) < Dot(a, a))
            return points[1];
    }
    return points[0];
}

// A typed curve held in a block of its own, released on every path (its status taken only
// when nothing failed before).
class OwnedTypedCurve {
public:
    // Keeps a reference to the status, which therefore has to be declared before this object and
    // outlive it: the destructor still reports through it.
    explicit OwnedTypedCurve(Status& st) : st_(st) {}
    // Two copies would hold the same record and free it twice.
    OwnedTypedCurve(const OwnedTypedCurve&) = delete;
    OwnedTypedCurve& operator=(const OwnedTypedCurve&) = delete;
    ~OwnedTypedCurve()
    {
        // The record stays null until a call fills the curve in, so leaving early before that has
        // nothing to release.
        if (curve.pRecord == nullptr)
            return;
        // The release writes to a status of its own, so it cannot overwrite the caller's directly;
        // the outcome is then handed to Fail.
        long nested = ZK_OK;
        ZKGTypedCurveFreeMem2d(&curve, &nested);
        st_.Fail(nested);
    }
    GTypedCurve2d curve{nullptr, 0};

private:
    Status& st_;
};

const FilletCalls<GLine2d> kLineCalls = {ZKLineGetParameterFromPosition2d, ZKLineGetPositionFromParameter2d,
                                         ZKGLine2dToZDLbsp_curve};

// A family of conics for the conic fillet: its fillet calls, its circle test and offset, its
// typed-curve code and the whole ellipse of an element.
template <typename R>
struct ConicCalls {
    // The calls used by Foot and LibraryFillet, which see the element as it is, without an
    // extension.
    FilletCalls<R> calls;
    void (*isCircle)(const R*, long*, long*);
    void (*offset)(const R*, double, const tagGPosition2d*, R*, long*);
    // Has to match R: a typed curve carries its record as an untyped pointer and this code alone
    // tells the reader how to cast it.
    unsigned char type;
    // For an arc this drops the start and end angles; for an ellipse it is the element itself.
    GEllipse2d (*whole)(const R&);
};

const ConicCalls<GArc2d> kArcs = {
    {ZKArcGetParameterFromPosition2d, ZKArcGetPositionFromParameter2d, ZKGArc2dToZDLbsp_curve},
    ZKArcIsCircular2d,
    ZKArcGetOffsetArc2d,
    GEOM_ARC2D,
    [](const GArc2d& a) { return EllipseOf(a); }};
const ConicCalls<GEllipse2d> kEllipses = {
    {ZKEllipseGetParameterFromPosition2d, ZKEllipseGetPositionFromParameter2d, ZKGEllipse2dToZDLbsp_curve},
    ZKEllipseIsCircle2d,
    ZKEllipseOffset2d,
    GEOM_ELLIPSE2D,
    [](const GEllipse2d& e) { return e; }};

// The fillet of two conics of one family.  Two circles in closed form: the centre is where
// their offsets by the radius meet (the whole circles with an extension), the tangent points
// the centre's feet.  Anything elliptic through the spline library, from the side point's feet
// on the elements (on their whole ellipses with an extension).
template <typename R>
void ConicFillet(const R* first, const R* second, const ConicCalls<R>& family, double radius,
                 const tagGPosition2d& side, int extension, GArc2d* fillet, Status& st)
{
    // Both elements are tested before a path is chosen, because the closed form needs two circles.
    // A circle paired with an ellipse takes the library path.
    long circ1 = 0, circ2 = 0;
    if (!Run(st, [&](long* s) { family.isCircle(first, &circ1, s); }) ||
        !Run(st, [&](long* s) { family.isCircle(second, &circ2, s); }))
        return;
    if (circ1 != 0 && circ2 != 0) {
        // A circle of the fillet radius touching an element has its centre one radius away from
        // it, so the centre lies on both offsets. The side point is passed along to settle which
        // way each offset goes.
        R o1{}, o2{};
        if (!Run(st, [&](long* s) { family.offset(first, radius, &side, &o1, s); }) ||
            !Run(st, [&](long* s) { family.offset(second, radius, &side, &o2, s); }))
            return;
        // The typed curves below only point at o1, o2, e1 and e2, so these locals must stay alive
        // until the intersection has returned.
        GEllipse2d e1 = family.whole(o1), e2 = family.whole(o2);
        const GTypedCurve2d a = extension == 0 ? GTypedCurve2d{&o1, family.type} : GTypedCurve2d{&e1, GEOM_ELLIPSE2D};
        const GTypedCurve2d b = extension == 0 ? GTypedCurve2d{&o2, family.type} : GTypedCurve2d{&e2, GEOM_ELLIPSE2D};
        IntersectionArrays r;
        if (!Run(st, [&](long* s) {
                ZKIntersectTCTC2d(&a, &b, &r.numInt, &r.points, &r.params1, &r.params2, &r.numOverlaps, s);
            }))
            return;
        // Coinciding offsets would allow a whole stretch of centres, so an overlap counts as no
        // solution, just like offsets that do not meet.
        if (r.numOverlaps != 0 || r.numInt == 0) {
            st.Fail(ZK_NO_SOLUTION);
            return;
        }
        const tagGPosition2d c = ChooseCentre(r.points, r.numInt, side);
        // The centre's foot on the original element is the tangent point. For example, on a circle
        // of radius 5 offset inwards by 1, a centre 4 from the middle has its foot at 5, exactly
        // one radius away.
        tagGPosition2d t1{}, t2{};
        if (Foot(first, family.calls, c, t1, st) && Foot(second, family.calls, c, t2, st))
            ArcByCentre(c, t1, t2, fillet, st);
        return;
    }
    if (extension == 0) {
        LibraryFillet(first, family.calls, second, family.calls, side, radius, FirstStep::kGuesses, fillet, st);
        return;
    }
    // Replaces both elements by their whole ellipses, so a tangent point may fall outside an arc's
    // own sweep. The guesses still come from the family's calls on the original elements.
    const auto wholeCurves = [&](LibraryCurve& c1, LibraryCurve& c2) {
        const GEllipse2d w1 = family.whole(*first), w2 = family.whole(*second);
        return Run(st, [&](long* s) { ZKGEllipse2dToZDLbsp_curve(&w1, c1.address(), s); }) &&
               Run(st, [&](long* s) { ZKGEllipse2dToZDLbsp_curve(&w2, c2.address(), s); });
    };
    LibraryFillet(first, family.calls, second, family.calls, side, radius, wholeCurves, FirstStep::kGuesses, fillet,
                  st);
}

}  // namespace

// The comparison is written negated so that NaN, which fails every comparison, is refused too.
// Infinity would pass it, hence the separate finiteness test.
bool ValidFilletRadius(double radius, Status& st)
{
    // A radius of 0 would make the crossing point of the elements a "fillet".
    if (!(radius > GetDistanceTolerance()) || !std::isfinite(radius)) {
        st.Fail(ZK_INVALID_ARG);
        return false;
    }
    return true;
}

// The tangent points are taken by value because they may be swapped here without touching the
// caller's.
bool ArcByCentre(const tagGPosition2d& c, tagGPosition2d t1, tagGPosition2d t2, GArc2d* fillet, Status& st)
{
    const tagGVector2d v1 = Diff(t1, c), v2 = Diff(t2, c);
    double angle = 0.0;
    if (!Run(st, [&](long* s) { ZKAng2Vec2d(&v1, &v2, &angle, s); }))
        return false;
    // The arc runs counter-clockwise from its start, so a turn of more than half a circle from t1
    // to t2 means the shorter arc starts at t2. With t1 at 0 and t2 at 270 degrees the swap gives
    // the 90 degree arc from 270 to 360.
    if (angle > kPi)
        std::swap(t1, t2);
    return Run(st, [&](long* s) { ZKArcByCtrStEnd2d(&c, &t1, &t2, fillet, s); });
}

bool ArcByDirection(const tagGPosition2d& c, double radius, const tagGPosition2d& t1, const tagGPosition2d& t2,
                    GArc2d* fillet, Status& st)
{
    // The vector from the centre to the chord's midpoint points towards the shorter arc. It
    // vanishes when the tangent points are diametrically opposite; then neither half is the
    // shorter one and the call fails.
    const tagGPosition2d m = Mid(t1, t2);
    const tagGVector2d w = Diff(m, c);
    const double len = Length(w);
    if (len < DBL_EPSILON) {
        st.Fail(ZK_SHORT_VECTOR);
        return false;
    }
    // A direction point a tenth of the radius beyond the chord. With centre (1,1), radius 1 and
    // tangent points (1,0) and (0,1), the midpoint is (0.5,0.5) and d is about (0.43,0.43), on the
    // side facing away from the centre.
    const tagGPosition2d d = Add(m, 0.1 * radius / len, w);
    return Run(st, [&](long* s) { ZKArcByStEndRadDir2d(&t1, radius, &t2, &d, fillet, s); });
}

bool SplineFillet(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, const tagGPosition2d& g1, const tagGPosition2d& g2,
                  const tagGPosition2d& side, double radius, GArc2d* fillet, Status& st)
{
    // Room for the result on the stack: 7 poles of 3 coordinates make 21 values, and 7 poles plus
    // order 3 make 10 knots. The sizes set in out below must agree with these arrays.
    double poles[21], knots[10], weights[7];
    ZDLbsp_curve out{};
    out.poles = poles;
    out.knots = knots;
    out.weights = weights;
    out.numPoles = 7;
    out.numKnots = 10;
    out.order = 3;
    out.rational = 1;
    const Point3 p1 = Lift(g1), p2 = Lift(g2), ps = Lift(side);
    // The library also returns the centre and the parameters; they are received here and dropped,
    // as the arc is built from the curve alone.
    double centre[3], params[2];
    long rc = 0;
    BSFilletCurveCurve(&rc, c1, c2, p1.v, p2.v, ps.v, &radius, &out, centre, params);
    if (!st.Library(rc))
        return false;
    // The conversion has to happen before returning, since out points into the local arrays.
    return Run(st, [&](long* s) { ZKZDLbsp_curveToGArc2d(&out, fillet, s); });
}

}  // namespace planekit

using namespace planekit;

void ZKFilletLnLn2d(const GLine2d* first, const GLine2d* second, double radius, const tagGPosition2d* side,
                    int extension, GArc2d* fillet, long* status)
{
    Status st(status);
    if (first == nullptr || second == nullptr || side == nullptr || fillet == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!ValidFilletRadius(radius, st))
        return;
    // The side point at the first line's root point gives no direction to judge the side by and
    // ends as no solution. At the second line's root point it is SideNormal that refuses, with the
    // short vector status.
    const tagGVector2d v = Diff(*side, first->rootPoint);
    if (Length(v) < GetDistanceTolerance()) {
        st.Fail(ZK_NO_SOLUTION);
        return;
    }
    tagGVector2d n1{}, n2{};
    if (!SideNormal(*first, v, n1, st) || !SideNormal(*second, Diff(*side, second->rootPoint), n2, st))
        return;
    // The fillet centre is where the two offset lines cross. For the x and y axes, radius 1 and
    // side point (3,3), the offsets y = 1 and x = 1 cross at (1,1).
    const GLine2d o1 = Offset(*first, radius, n1), o2 = Offset(*second, radius, n2);
    int count = 0, overlap = 0;
    tagGPosition2d points[2]{};
    // Without an extension the offsets keep the original parameter ranges, so the centre must lie
    // opposite points within both lines. Otherwise the extension is handed to the infinite-line
    // intersector, whose parameters are not needed.
    if (extension == 0) {
        if (!Run(st, [&](long* s) { ZKIntersectLnLn2d(&o1, &o2, &count, points, &overlap, s); }))
            return;
    } else {
        double p1[2], p2[2];
        if (!Run(st, [&](long* s) { ZKIntersectInfLnLn2d(&o1, &o2, extension, &count, points, p1, p2, &overlap, s); }))
            return;
    }
    // Parallel lines end here, whether their offsets coincide or never meet.
    if (overlap != 0 || count == 0) {
        st.Fail(ZK_NO_SOLUTION);
        return;
    }
    const tagGPosition2d c = points[0];
    // Stepping back from the centre by the radius along the same normals lands on the original
    // lines; in the example above, at (1,0) and (0,1).
    const tagGPosition2d t1 = Add(c, -radius, n1), t2 = Add(c, -radius, n2);
    ArcByDirection(c, radius, t1, t2, fillet, st);
}

void ZKFilletLnAr2d(const GLine2d* line, const GArc2d* arc, double radius, const tagGPosition2d* side, int extension,
                    GArc2d* fillet, long* status)
{
    Status st(status);
    if (line == nullptr || arc == nullptr || side == nullptr || fillet == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!ValidFilletRadius(radius, st))
        return;
    long circular = 0;
    if (!Run(st, [&](long* s) { ZKArcIsCircular2d(arc, &circular, s); }))
        return;
    if (circular != 0) {
        // The line is offset along its normal and the circular arc by the offset call; the centre
        // is a common point of the two results.
        tagGVector2d n{};
        if (!SideNormal(*line, Diff(*side, line->rootPoint), n, st))
            return;
        // Must outlive the intersection below, as offsetLine holds its address.
        GLine2d o = Offset(*line, radius, n);
        const GTypedCurve2d offsetLine{&o, GEOM_LINE2D};
        // Declared before the offset call so that the record it creates is released on every
        // return from this block.
        OwnedTypedCurve offsetArc(st);
        if (!Run(st, [&](long* s) { ZKArcCEOffset2d(arc, radius, side, &offsetArc.curve, s); }))
            return;
        IntersectionArrays r;
        if (!Run(st, [&](long* s) {
                ZKIntersectInfTCTC2d(&offsetLine, &offsetArc.curve, extension, &r.numInt, &r.points, &r.params1,
                                     &r.params2, &r.numOverlaps, s);
            }))
            return;
        if (r.numOverlaps != 0 || r.numInt == 0) {
            st.Fail(ZK_NO_SOLUTION);
            return;
        }
        // A line can cross a circle twice, so unlike the fillet of two lines this one needs the
        // side point to pick the centre.
        const tagGPosition2d c = ChooseCentre(r.points, r.numInt, *side);
        // The line's tangent point follows directly from its unit normal; the arc's needs a foot.
        const tagGPosition2d t1 = Add(c, -radius, n);
        tagGPosition2d t2{};
        if (Foot(arc, kArcs.calls, c, t2, st))
            ArcByCentre(c, t1, t2, fillet, st);
        return;
    }
    // Elliptic arc: the spline library's fillet from the side point's feet.
    if (extension == 0) {
        LibraryFillet(line, kLineCalls, arc, kArcs.calls, *side, radius, FirstStep::kGuesses, fillet, st);
        return;
    }
    // The whole ellipse, and the line reaching past it whichever way the fillet lies.
    const auto reaching = [&](LibraryCurve& c1, LibraryCurve& c2) {
        const GEllipse2d whole = EllipseOf(*arc);
        tagGBox2d box{};
        if (!Run(st, [&](long* s) { ZKGEllipse2dToZDLbsp_curve(&whole, c2.address(), s); }) ||
            !Run(st, [&](long* s) { ZKArcRangeBox2d(arc, &box, s); }))
            return false;
        // The diagonal of the arc's box, the distance between the line's root point and the arc's
        // centre, and the radius. A 6 by 8 box, a distance of 20 and a radius of 2 give 10 + 20 +
        // 2 = 32, added at both ends of the line.
        const double reach = Distance(Pos(box.low.x, box.low.y), Pos(box.high.x, box.high.y)) +
                             Distance(line->rootPoint, arc->center) + radius;
        // Works on a copy, so the caller's line keeps its range.
        GLine2d longer = *line;
        longer.start -= reach;
        longer.end += reach;
        return Run(st, [&](long* s) { ZKGLine2dToZDLbsp_curve(&longer, c1.address(), s); });
    };
    LibraryFillet(line, kLineCalls, arc, kArcs.calls, *side, radius, reaching, FirstStep::kGuesses, fillet, st);
}

void ZKFilletArAr2d(const GArc2d* first, const GArc2d* second, double radius, const tagGPosition2d* side, int extension,
                    GArc2d* fillet, long* status)
{
    Status st(status);
    if (first == nullptr || second == nullptr || side == nullptr || fillet == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!ValidFilletRadius(radius, st))
        return;
    ConicFillet(first, second, kArcs, radius, *side, extension, fillet, st);
}

void ZKFilletElEl2d(const GEllipse2d* first, const GEllipse2d* second, double radius, const tagGPosition2d* side,
                    GArc2d* fillet, long* status)
{
    Status st(status);
    if (first == nullptr || second == nullptr || side == nullptr || fillet == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!ValidFilletRadius(radius, st))
        return;
    // The extension is fixed at 0 because an ellipse is already whole: nothing is left to extend.
    ConicFillet(first, second, kEllipses, radius, *side, 0, fillet, st);
}

void ZKFilletLineLineThrPt2d(const GLine2d* first, const GLine2d* second, tagGPosition2d point, tagGPosition2d* centre,
                             double* radius, double* param1, double* param2, tagGPosition2d* tangent1,
                             tagGPosition2d* tangent2, long* status)
{
    Status st(status);
    if (first == nullptr || second == nullptr || centre == nullptr || radius == nullptr || param1 == nullptr ||
        param2 == nullptr || tangent1 == nullptr || tangent2 == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGPosition2d& P = point;
    // The feet of the point on both lines; the vectors from them to the point tell on which side
    // of each line it lies.
    double f1t = 0.0, f2t = 0.0;
    tagGPosition2d f1{}, f2{};
    if (!Run(st, [&](long* s) { ZKLineGetParameterFromPosition2d(first, &P, &f1t, s); }) ||
        !Run(st, [&](long* s) { ZKLineGetPositionFromParameter2d(first, f1t, &f1, s); }) ||
        !Run(st, [&](long* s) { ZKLineGetParameterFromPosition2d(second, &P, &f2t, s); }) ||
        !Run(st, [&](long* s) { ZKLineGetPositionFromParameter2d(second, f2t, &f2, s); }))
        return;
    // The directions are used without scaling: the projections below and the bisector n1 + n2 rely
    // on unit vectors.
    const tagGVector2d d1 = Vec(first->direction), d2 = Vec(second->direction);
    tagGVector2d n1 = Perp(d1), n2 = Perp(d2);
    if (Dot(n1, Diff(P, f1)) < 0.0)
        n1 = Neg(n1);
    if (Dot(n2, Diff(P, f2)) < 0.0)
        n2 = Neg(n2);
    int count = 0, overlap = 0;
    tagGPosition2d points[2]{};
    double p1[2], p2[2];
    // The lines are crossed as infinite ones, because the corner may lie beyond their ends.
    // Parallel or coinciding lines have no corner and are refused as an invalid argument.
    if (!Run(st, [&](long* s) { ZKIntersectInfLnLn2d(first, second, 1, &count, points, p1, p2, &overlap, s); }))
        return;
    if (overlap != 0 || count == 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGPosition2d X = points[0];
    // With both normals turned towards the point, their sum bisects the sector that holds it. A
    // centre on this bisector is equally far from both lines, which leaves the distance s from the
    // corner as the one unknown.
    tagGVector2d b = Sum(n1, n2);
    const double bl = Length(b);
    if (bl < DBL_EPSILON) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    b = Scale(1.0 / bl, b);
    // For a centre X + s*b, q + s*m is the vector from the centre to its foot on the first line. q
    // is the part of the root point's offset from X across the line, near zero because X lies on
    // it.
    const tagGVector2d r1 = Diff(first->rootPoint, X);
    const tagGVector2d q = Sum(r1, Scale(-Dot(r1, d1), d1));
    const tagGVector2d m = Sum(Scale(Dot(b, d1), d1), Neg(b));
    const tagGVector2d px = Diff(P, X);
    // Coefficients from constant to square term, from setting the distance to the line equal to
    // the distance to the point: |q + s*m|^2 = |s*b - px|^2, with b of length 1. For the x and y
    // axes and the point (2,1) they are -5, about 4.243 and -0.5.
    const double coefs[3] = {Dot(q, q) - Dot(px, px), 2.0 * (Dot(q, m) + Dot(b, px)), Dot(m, m) - 1.0};
    // The quadratic in closed form (the stable pair of roots): the library's polynomial root
    // finder scales its zero test with the search interval and, over +-1e30, takes every value
    // for zero and hands back the vertex as a double root.
    long roots = 0;
    double values[2] = {0.0, 0.0};
    const double qa = coefs[2], qb = coefs[1], qc = coefs[0];
    // Without a square term the equation is linear; dividing by qa would fail.
    if (qa == 0.0) {
        if (qb != 0.0)
            values[roots++] = -qc / qb;
    } else {
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc >= 0.0) {
            // Adding the root with the sign of qb avoids cancellation between nearly equal
            // numbers; the other solution then comes from the product of the roots, qc / qa. This
            // q is a number and hides the vector q above. It is 0 only for a double root at 0,
            // which is stored once.
            const double q = -0.5 * (qb + std::copysign(std::sqrt(disc), qb));
            values[roots++] = q / qa;
            if (q != 0.0)
                values[roots++] = qc / q;
        }
    }
    if (roots == 0) {
        st.Fail(ZK_NO_SOLUTION);
        return;
    }
    // Two circles can touch both lines and pass through the point; the larger s takes the one
    // farther from the corner. In the example s is about 7.07 or 1.41, so the centre is (5,5) with
    // radius 5, not (1,1) with radius 1.
    const double s = roots == 1 ? values[0] : std::max(values[0], values[1]);
    const tagGPosition2d C = Add(X, s, b);
    // The tangent points are the feet of the centre. They go into locals first, so the caller's
    // outputs are written only once all calls have succeeded.
    double t1 = 0.0, t2 = 0.0;
    tagGPosition2d e1{}, e2{};
    if (!Run(st, [&](long* z) { ZKLineGetParameterFromPosition2d(first, &C, &t1, z); }) ||
        !Run(st, [&](long* z) { ZKLineGetPositionFromParameter2d(first, t1, &e1, z); }) ||
        !Run(st, [&](long* z) { ZKLineGetParameterFromPosition2d(second, &C, &t2, z); }) ||
        !Run(st, [&](long* z) { ZKLineGetPositionFromParameter2d(second, t2, &e2, z); }))
        return;
    *centre = C;
    *radius = Distance(C, P);
    *param1 = t1;
    *param2 = t2;
    *tangent1 = e1;
    *tangent2 = e2;
}

void ZKNumFilletLnLn2d(const GLine2d* first, const GLine2d* second, double radius, long* count, tagGPosition2d* centres,
                       long* status)
{
    // The count is cleared before the arguments are checked, so it reads 0 after a refusal too.
    Status st(status);
    if (count != nullptr)
        *count = 0;
    if (first == nullptr || second == nullptr || count == nullptr || centres == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!ValidFilletRadius(radius, st))
        return;
    const tagGVector2d d1 = Vec(first->direction), d2 = Vec(second->direction);
    const double l1 = Length(d1), l2 = Length(d2);
    if (l1 < DBL_EPSILON || l2 < DBL_EPSILON) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    // Unit normals make the offsets exactly one radius wide; which way they point is irrelevant,
    // as both sides are tried.
    const tagGVector2d n1 = Scale(1.0 / l1, Perp(d1)), n2 = Scale(1.0 / l2, Perp(d2));
    const GLine2d lp = Offset(*first, radius, n1), lm = Offset(*first, -radius, n1);
    const GLine2d rp = Offset(*second, radius, n2), rm = Offset(*second, -radius, n2);
    // The four sign combinations, one for each sector around the crossing; their order is the
    // order of the centres. The caller's array needs room for four.
    const GLine2d* pairs[4][2] = {{&lp, &rp}, {&lp, &rm}, {&lm, &rm}, {&lm, &rp}};
    for (const auto& pair : pairs) {
        // The offsets keep the lines' ranges, so a sector the lines do not reach yields nothing.
        // Axes running from 0 to 10 with radius 1 give just the centre (1,1).
        int n = 0, overlap = 0;
        tagGPosition2d points[2]{};
        if (!Run(st, [&](long* s) { ZKIntersectLnLn2d(pair[0], pair[1], &n, points, &overlap, s); }))
            return;
        // Offsets that share a stretch touch everywhere along it: no single centre, and the
        // ends of the stretch are no fillet centres.
        if (overlap != 0 || n == 0)
            continue;
        // The count grows as centres are stored, so if a later intersection fails, those already
        // found stay in the array and are counted.
        centres[(*count)++] = points[0];
    }
}
