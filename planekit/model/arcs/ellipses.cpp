// Planar ellipses: constructors, accessors and guarded setters, parameters by angle and by
// ratio, extreme points and range box, reversal, transform and validity.
#include "model_support.h"

using namespace planekit;

namespace {

double MajorRadius(const GEllipse2d& e)
{
    // The major radius is not stored. It is the length of the axis vector, so a change to the axis
    // changes the radius too.
    return Length(e.majorAxis);
}
// The minor radius is derived from the axis length and the ratio. A setter that replaces the axis
// and means to keep this radius must therefore read it first and then rewrite the ratio.
double MinorRadius(const GEllipse2d& e)
{
    return Length(e.majorAxis) * e.minorMajorRatio;
}
// The ratio is compared within the relative tolerance, so an ellipse whose ratio is off by
// rounding still counts as a circle in the range box and the transform.
bool IsCircle(const GEllipse2d& e)
{
    return std::fabs(e.minorMajorRatio - 1.0) <= GetRelativeTolerance();
}

}  // namespace

// ---- constructors ----------------------------------------------------------------------------

void ZKArcByEllStEnd2d(const GEllipse2d* ellipse, const tagGPosition2d* start, const tagGPosition2d* end, GArc2d* arc,
                       long* status)
{
    Status st(status);
    // The ellipse is read through a local copy, so writing the arc fields below cannot disturb the
    // values that the two parameter calls work from.
    const GEllipse2d e = *ellipse;
    arc->center = e.center;
    arc->majorAxis = e.majorAxis;
    arc->minorMajorRatio = e.minorMajorRatio;
    arc->orientation = e.orientation;
    long nested = 0;
    // The arc stores ellipse parameters, not geometric angles. The points need not lie on the
    // curve, because just their direction in the ellipse's own frame counts.
    ZKEllipseGetParameterFromPosition2d(&e, start, &arc->startAngle, &nested);
    // When the start point fails, the end angle is left as it was, although the shape fields of
    // the arc have already been written.
    if (!st.Take(nested))
        return;
    ZKEllipseGetParameterFromPosition2d(&e, end, &arc->endAngle, &nested);
    st.Take(nested);
}

// The three points determine a circle, stored as an ellipse of ratio 1. Its major axis is laid
// along positive x and not towards p1, so parameter 0 lies at centre.x plus the radius. The record
// stays untouched when no centre is found.
void ZKEllipseBy3Pt2d(const tagGPosition2d* p1, const tagGPosition2d* p2, const tagGPosition2d* p3, GEllipse2d* e,
                      long* status)
{
    Status st(status);
    tagGPosition2d centre{};
    unsigned char orientation = 1;
    long nested = 0;
    ZKCircleCenter2d(p1, p2, p3, &centre, &orientation, &nested);
    if (!st.Take(nested))
        return;
    e->center = centre;
    e->orientation = orientation;
    e->majorAxis = Vec(Distance(*p1, centre), 0.0);
    e->minorMajorRatio = 1.0;
}

void ZKEllipseByCtrMajMin2d(const tagGPosition2d* centre, const tagGPosition2d* majorEnd,
                            const tagGPosition2d* minorPoint, GEllipse2d* e, long* status)
{
    Status st(status);
    const tagGVector2d a = Diff(*majorEnd, *centre);
    const tagGVector2d m = Diff(*minorPoint, *centre);
    // A major axis of no length has no ratio; the record is left as it was.
    if (Length(a) < GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    e->center = *centre;
    e->majorAxis = a;
    // The ratio uses the full distance of the minor point from the centre, not its component
    // square to the major axis. Centre (0,0), major end (4,0) and minor point (0,2) give 2 / 4 =
    // 0.5.
    e->minorMajorRatio = Length(m) / Length(a);
    // The side of the major axis on which the minor point lies sets the sense. In the example
    // above the cross product is 8, so the orientation is 1; a point on the axis line gives 0.
    e->orientation = Cross(a, m) > 0.0 ? 1 : 0;
}

// The centre is the midpoint of a1 and a2, and the longer of the two half axes becomes the major
// one, so the ratio stays at or below 1. With a1 (1,0), a2 (-1,0) and m (0,3) the major axis
// becomes (0,3), the ratio 1/3 and the orientation 0.
void ZKEllipseByMajMin2d(const tagGPosition2d* a1, const tagGPosition2d* a2, const tagGPosition2d* m, GEllipse2d* e,
                         long* status)
{
    Status st(status);
    const tagGPosition2d c = Mid(*a1, *a2);
    const tagGVector2d va = Diff(*a1, c);
    const tagGVector2d vm = Diff(*m, c);
    const double da = Length(va);
    const double dm = Length(vm);
    // Testing the larger length is enough, because that is the one used as divisor in either
    // branch below.
    if (std::max(da, dm) < GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    e->center = c;
    if (dm <= da) {
        e->majorAxis = va;
        e->minorMajorRatio = dm / da;
        e->orientation = Cross(va, vm) > 0.0 ? 1 : 0;
    } else {
        e->majorAxis = vm;
        e->minorMajorRatio = da / dm;
        // The operands of the cross product swap along with the roles, so the sense is again
        // measured from the major axis towards the minor one.
        e->orientation = Cross(vm, va) > 0.0 ? 1 : 0;
    }
}

void ZKEllipseByCtrMajMinRot2d(const tagGPosition2d* centre, double major, double minor, double rotation, GEllipse2d* e,
                               long* status)
{
    Status st(status);
    const double tol = GetDistanceTolerance();
    if (major < tol || minor < tol) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const Point3 axis0 = Lift(*centre);
    // The two axis points share x and y and differ in z, which makes the rotation axis stand
    // square to the plane at the centre.
    const Point3 axis1{{centre->x, centre->y, 1.0}};
    // The library takes the direction of turn as a flag and the amount as a non-negative angle, so
    // the sign of the rotation is split off here.
    std::int16_t sense = rotation >= 0.0 ? 1 : 0;
    double angle = std::fabs(rotation);
    // The lengths passed in are full axis lengths, hence the half. A major of 10 and a minor of 4
    // give an axis vector of length 5 and a ratio of 0.4, since halving both leaves the ratio
    // alone.
    const Point3 point{{centre->x + 0.5 * major, centre->y, 0.0}};
    double out[3] = {0.0, 0.0, 0.0};
    long rc = 0;
    BSRotatePoint(&rc, axis0.v, axis1.v, &sense, &angle, point.v, out);
    if (!st.Library(rc))
        return;
    e->center = *centre;
    // The rotated point is an absolute position. The centre is subtracted because the record keeps
    // the axis as a vector from the centre.
    e->majorAxis = Vec(out[0] - centre->x, out[1] - centre->y);
    e->minorMajorRatio = minor / major;
    e->orientation = rotation > 0.0 ? 1 : 0;
}

void ZKEllipseByCtrMajRatOr2d(GEllipse2d* e, tagGPosition2d centre, const tagGVector2d* majorAxis, double ratio,
                              unsigned char orientation, long* status)
{
    Status st(status);
    if (Length(*majorAxis) < GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    e->center = centre;
    e->majorAxis = *majorAxis;
    long nested = 0;
    // The major axis must already be in the record at this point, because the ratio setter reads
    // its length to keep the minor radius from falling below the distance tolerance.
    ZKEllipseSetMinorMajorRatio2d(e, ratio, &nested);
    if (!st.Take(nested))
        return;
    ZKEllipseSetOrientation2d(e, orientation, &nested);
}

void ZKEllipseCopy2d(const GEllipse2d* from, GEllipse2d* to, long* status)
{
    CopyPlainRecord(from, to, status);
}

// ---- accessors -------------------------------------------------------------------------------

void ZKEllipseGetCenter2d(const GEllipse2d* e, tagGPosition2d* center, long* status)
{
    Status st(status);
    *center = e->center;
}

void ZKEllipseGetMajorAxis2d(const GEllipse2d* e, tagGVector2d* axis, long* status)
{
    Status st(status);
    *axis = e->majorAxis;
}

void ZKEllipseGetMinorAxis2d(const GEllipse2d* e, tagGVector2d* axis, long* status)
{
    Status st(status);
    *axis = MinorAxis(*e);
}

void ZKEllipseGetMajorRadius2d(const GEllipse2d* e, double* radius, long* status)
{
    Status st(status);
    *radius = MajorRadius(*e);
}

void ZKEllipseGetMinorRadius2d(const GEllipse2d* e, double* radius, long* status)
{
    Status st(status);
    *radius = MinorRadius(*e);
}

void ZKEllipseGetMinorMajorRatio2d(const GEllipse2d* e, double* ratio, long* status)
{
    Status st(status);
    *ratio = e->minorMajorRatio;
}

void ZKEllipseGetOrientation2d(const GEllipse2d* e, unsigned char* orientation, long* status)
{
    Status st(status);
    *orientation = e->orientation;
}

void ZKEllipseIsCircle2d(const GEllipse2d* e, long* yes, long* status)
{
    Status st(status);
    *yes = IsCircle(*e) ? 1 : 0;
}

// ---- setters ---------------------------------------------------------------------------------

void ZKEllipseSetCenter2d(GEllipse2d* e, const tagGPosition2d* c, long* status)
{
    Status st(status);
    e->center = *c;
}

void ZKEllipseSetOrientation2d(GEllipse2d* e, unsigned char orientation, long* status)
{
    Status st(status);
    e->orientation = orientation != 0 ? 1 : 0;
}

void ZKEllipseSetMajorAxis2d(GEllipse2d* e, const tagGVector2d* axis, long* status)
{
    Status st(status);
    const double tol = GetDistanceTolerance();
    const double length = Length(*axis);
    if (length < tol) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The old minor radius has to be taken before the axis is overwritten, since it is computed
    // from the old axis length.
    const double minor = MinorRadius(*e);
    if (minor < tol) {
        st.Fail(ZK_NO_SOLUTION);
        return;
    }
    e->majorAxis = *axis;
    e->minorMajorRatio = minor / length;
}

// The direction of the axis and the minor radius are kept. An axis of length 4 with ratio 0.5 and
// a new radius of 10 is scaled by 2.5, and the ratio drops to 2 / 10 = 0.2. A radius below the
// distance tolerance is raised to it and not refused.
void ZKEllipseSetMajorRadius2d(GEllipse2d* e, double a, long* status)
{
    Status st(status);
    const double tol = GetDistanceTolerance();
    if (a < tol)
        a = tol;
    const double length = Length(e->majorAxis);
    if (length < DBL_EPSILON) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    const double minor = MinorRadius(*e);
    e->majorAxis = Scale(a / length, e->majorAxis);
    e->minorMajorRatio = minor / a;
}

void ZKEllipseSetMinorRadius2d(GEllipse2d* e, double b, long* status)
{
    Status st(status);
    const double tol = GetDistanceTolerance();
    if (b < tol)
        b = tol;
    const double length = Length(e->majorAxis);
    if (length < DBL_EPSILON) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    // Just the ratio changes here: a minor radius of 1 on an axis of length 4 gives 0.25.
    e->minorMajorRatio = b / length;
}

void ZKEllipseSetMinorMajorRatio2d(GEllipse2d* e, double ratio, long* status)
{
    Status st(status);
    const double tol = GetDistanceTolerance();
    const double length = Length(e->majorAxis);
    if (length < DBL_EPSILON) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    // A ratio that would make the minor radius smaller than the tolerance, zero and negative
    // ratios included, is replaced by the one that gives exactly the tolerance as radius.
    e->minorMajorRatio = length * ratio < tol ? tol / length : ratio;
}

// ---- parameters and positions ----------------------------------------------------------------

void ZKEllipseGetPositionFromParameter2d(const GEllipse2d* e, double t, tagGPosition2d* p, long* status)
{
    Status st(status);
    *p = EllipsePoint(*e, t);
}

void ZKEllipseGetParameterFromPosition2d(const GEllipse2d* e, const tagGPosition2d* p, double* t, long* status)
{
    Status st(status);
    const tagGVector2d v = Diff(*p, e->center);
    // A point at the centre has no direction. For a ratio below 1 the end of the minor axis is
    // chosen, which is the part of the curve nearest to the centre; otherwise the parameter is 0.
    if (Length(v) < GetDistanceTolerance()) {
        *t = e->minorMajorRatio < 1.0 ? 0.5 * kPi : 0.0;
        return;
    }
    const tagGVector2d b = MinorAxis(*e);
    const double la = Length(e->majorAxis);
    const double lb = Length(b);
    if (la < DBL_EPSILON || lb < DBL_EPSILON) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    // The first division projects the point onto the axis direction, the second expresses the
    // result in units of that radius. With axes (4,0) and (0,2) the point (4,2) becomes x = 1, y =
    // 1 and so a quarter of pi, while its geometric angle is smaller.
    const double x = (Dot(v, e->majorAxis) / la) / la;
    const double y = (Dot(v, b) / lb) / lb;
    double angle = std::atan2(y, x);
    if (angle < 0.0)
        angle += kTwoPi;
    // Adding a full turn to a tiny negative angle can round to exactly a full turn. This second
    // test turns that into 0, so the result lies from 0 up to but not including a full turn.
    if (angle >= kTwoPi)
        angle = 0.0;
    *t = angle;
}

void ZKEllipseGetParameterFromRatio2d(const GEllipse2d* e, double ratio, double* t, long* status)
{
    (void)e;
    // The ratio is a share of the parameter range and not of the arc length, so 0.25 gives half pi
    // whatever the shape. Values outside 0 to 1 are clamped, and those within the relative
    // tolerance of an end snap to exactly 0 or a full turn.
    Status st(status);
    const double rel = GetRelativeTolerance();
    if (ratio < 0.0)
        ratio = 0.0;
    else if (ratio > 1.0 + rel)
        ratio = 1.0;
    if (rel < ratio && ratio < 1.0 - rel)
        *t = kTwoPi * ratio;
    else if (ratio <= rel)
        *t = 0.0;
    else
        *t = kTwoPi;
}

void ZKEllipseGetPositionFromRatio2d(const GEllipse2d* e, double ratio, tagGPosition2d* p, long* status)
{
    Status st(status);
    double t = 0.0;
    long nested = 0;
    ZKEllipseGetParameterFromRatio2d(e, ratio, &t, &nested);
    *p = EllipsePoint(*e, t);
}

void ZKEllipseGetRatioFromParameter2d(const GEllipse2d* e, double t, double* ratio, long* status)
{
    (void)e;
    Status st(status);
    if (!std::isfinite(t)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A parameter of exactly one full turn is not reduced, so the closing end gives ratio 1 and
    // not 0. A parameter of 3 pi loses a turn and gives 0.5.
    const double rel = GetRelativeTolerance();
    // Whole turns are taken off in one step, so that any magnitude ends.
    if (t < 0.0 || t > kTwoPi + rel)
        t = ReduceAngle(t);
    double r = t / kTwoPi;
    if (r > 1.0 + rel)
        r = 1.0;
    *ratio = r;
}

void ZKEllipseGetRatioFromPosition2d(const GEllipse2d* e, const tagGPosition2d* p, double* ratio, long* status)
{
    Status st(status);
    double t = 0.0;
    long nested = 0;
    ZKEllipseGetParameterFromPosition2d(e, p, &t, &nested);
    if (!st.Take(nested))
        return;
    // The parameter found from a point stays below a full turn, so the point where the ellipse
    // starts and ends gets ratio 0, not 1.
    ZKEllipseGetRatioFromParameter2d(e, t, ratio, &nested);
    st.Take(nested);
}

// ---- extremes and box ------------------------------------------------------------------------

void ZKEllipseVecPtPar2d(const GEllipse2d* e, const tagGVector2d* d, tagGPosition2d points[4], double params[4],
                         long* status)
{
    // Slots 0 and 1 receive the points whose tangent runs parallel to d, slots 2 and 3 the extreme
    // points along d itself. The two early cases and the general one all keep this order, and
    // callers may rely on it.
    Status st(status);
    if (Length(*d) < DBL_EPSILON) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector2d a = e->majorAxis;
    const tagGVector2d b = MinorAxis(*e);
    // When d runs along one of the axes, the extremes are the axis ends and can be given exactly.
    // These returns also protect the general case, where the dot products with the major axis
    // would be zero and are used as divisors.
    if (b.IsOrthogonal(*d)) {
        const double t[4] = {0.5 * kPi, 1.5 * kPi, 0.0, kPi};
        for (int i = 0; i < 4; ++i)
            params[i] = t[i];
        points[0] = Add(e->center, b);
        points[1] = Add(e->center, Neg(b));
        points[2] = Add(e->center, a);
        points[3] = Add(e->center, Neg(a));
        return;
    }
    if (a.IsOrthogonal(*d)) {
        const double t[4] = {0.0, kPi, 0.5 * kPi, 1.5 * kPi};
        for (int i = 0; i < 4; ++i)
            params[i] = t[i];
        points[0] = Add(e->center, a);
        points[1] = Add(e->center, Neg(a));
        points[2] = Add(e->center, b);
        points[3] = Add(e->center, Neg(b));
        return;
    }
    const double len = Length(*d);
    const tagGVector2d u = Scale(1.0 / len, *d);
    const tagGVector2d across = Vec(BuildUnitVector2d(-d->y, d->x));
    // The point at t is centre + a cos t + b sin t, whose reach along dir peaks where tan t =
    // (b.dir) / (a.dir). With a (2,2), b (-1,1) and dir (1,0) this is atan(-0.5), moved up by pi
    // to 2.678, where x is the centre's minus the root of 5.
    const auto extreme = [&](const tagGVector2d& dir) {
        double t = std::atan2(Dot(b, dir) / Dot(a, dir), 1.0);
        if (t < 0.0)
            t += kPi;
        return t;
    };
    params[2] = extreme(u);
    // The opposite extreme lies half a turn on. Since the first result is below pi, the second
    // stays below a full turn.
    params[3] = params[2] + kPi;
    params[0] = extreme(across);
    params[1] = params[0] + kPi;
    for (int i = 0; i < 4; ++i)
        points[i] = EllipsePoint(*e, params[i]);
}

void ZKEllipseRangeBox2d(const GEllipse2d* e, tagGBox2d* box, long* status)
{
    Status st(status);
    if (IsCircle(*e)) {
        // The radius, not the x component of the axis: a rotated circle reaches as far.
        const double r = MajorRadius(*e);
        *box = BuildBox2d(e->center.x - r, e->center.y - r, e->center.x + r, e->center.y + r);
        return;
    }
    tagGPosition2d points[4];
    double params[4];
    // With d along x, slots 2 and 3 hold the x extremes and slots 0 and 1 the y extremes, so a box
    // around the four points encloses the whole ellipse.
    const tagGVector2d d = Vec(1.0, 0.0);
    long nested = 0;
    ZKEllipseVecPtPar2d(e, &d, points, params, &nested);
    if (!st.Take(nested))
        return;
    *box = BuildBox2d(4UL, points);
}

// ---- edits and tests -------------------------------------------------------------------------

void ZKEllipseReverse2d(const GEllipse2d* from, GEllipse2d* to, long* status)
{
    Status st(status);
    *to = *from;
    to->orientation = from->orientation != 0 ? 0 : 1;
}

void ZKEllipseTransform2d(const GEllipse2d* from, const tagGTransf2d* t, GEllipse2d* to, long* status)
{
    Status st(status);
    // The copy allows from and to to be the same record, since the source is still read after the
    // first field of the result is written.
    const GEllipse2d source = *from;
    to->center = source.center * *t;
    if (IsCircle(source))
        to->majorAxis = Scale(t->scaling, source.majorAxis);
    else
        to->majorAxis = source.majorAxis * *t;
    // The ratio is carried over unchanged, which holds for a transform that scales equally in both
    // directions. A reflection shows up in the orientation alone, which is flipped below.
    to->minorMajorRatio = source.minorMajorRatio;
    to->orientation = source.orientation;
    if (t->hasRef != 0)
        to->orientation = source.orientation != 0 ? 0 : 1;
}

void ZKEllipseValid2d(const GEllipse2d* e, long* valid, long* status)
{
    Status st(status);
    // Rejected are an axis of no length, an orientation other than 0 or 1, and a ratio below the
    // relative tolerance, which covers zero and negative ratios.
    const bool bad = e->majorAxis.IsNull() || e->orientation > 1 || e->minorMajorRatio < GetRelativeTolerance();
    *valid = bad ? 0 : 1;
}
