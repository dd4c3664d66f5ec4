// Queries and edits of existing arcs: accessors, end points, sweep, length and midpoint,
// parameter / position / ratio conversions, the in-range and on-arc tests, range box, edits
// and validity.  The angle conventions are those of the arc constructors.
#include "model_support.h"

using namespace planekit;

namespace {

GEllipse2d EllipseOf(const GArc2d& arc)
{
    return GEllipse2d{arc.center, arc.majorAxis, arc.minorMajorRatio, arc.orientation};
}

// Leaves the start and end angles alone. After a change of ellipse they are measured on the new
// one, so the end points move with it unless the caller sets them again.
void StoreEllipse(const GEllipse2d& e, GArc2d* arc)
{
    arc->center = e.center;
    arc->majorAxis = e.majorAxis;
    arc->minorMajorRatio = e.minorMajorRatio;
    arc->orientation = e.orientation;
}

bool IsCircular(const GArc2d& arc)
{
    return std::fabs(arc.minorMajorRatio - 1.0) <= GetRelativeTolerance();
}

double Sweep(const GArc2d& arc)
{
    double sweep = 0.0;
    long nested = 0;
    ZKCalcSweepFromAngle2d(arc.orientation, arc.startAngle, arc.endAngle, &sweep, &nested);
    return sweep;
}

// The tolerance is an angle in radians, not a distance. The nested status can be dropped because
// the range test writes its answer on each of its paths.
bool InRange(const GArc2d& arc, double t, double tolerance)
{
    const double angles[2] = {arc.startAngle, arc.endAngle};
    long inRange = 0;
    long nested = 0;
    ZKArcIsParameterInRange2d(angles, arc.orientation, t, tolerance, &inRange, &nested);
    return inRange != 0;
}

// Applies an ellipse setter to the ellipse part of an arc.
template <typename Setter>
void OnEllipse(GArc2d* arc, long* status, Setter setter)
{
    // The setter works on a copy that is stored back on ZK_OK, so a refused value leaves the arc
    // as it was. The setter has to write the status itself, since it is read right after the call.
    GEllipse2d e = EllipseOf(*arc);
    setter(&e, status);
    if (*status == ZK_OK)
        StoreEllipse(e, arc);
}

}  // namespace

// ---- accessors -------------------------------------------------------------------------------

void ZKArcCopy2d(const GArc2d* from, GArc2d* to, long* status)
{
    CopyPlainRecord(from, to, status);
}

void ZKArcGetCenter2d(const GArc2d* arc, tagGPosition2d* center, long* status)
{
    Status st(status);
    *center = arc->center;
}

// With axis and angles unchanged, this shifts the whole arc, end points included.
void ZKArcSetCenter2d(GArc2d* arc, const tagGPosition2d* center, long* status)
{
    Status st(status);
    arc->center = *center;
}

void ZKArcGetMajorAxis2d(const GArc2d* arc, tagGVector2d* axis, long* status)
{
    Status st(status);
    *axis = arc->majorAxis;
}

void ZKArcGetMinorAxis2d(const GArc2d* arc, tagGVector2d* axis, long* status)
{
    Status st(status);
    *axis = MinorAxis(*arc);
}

void ZKArcGetMajorRadius2d(const GArc2d* arc, double* radius, long* status)
{
    Status st(status);
    *radius = Length(arc->majorAxis);
}

void ZKArcGetMinorRadius2d(const GArc2d* arc, double* radius, long* status)
{
    Status st(status);
    *radius = Length(arc->majorAxis) * arc->minorMajorRatio;
}

void ZKArcGetOrientation2d(const GArc2d* arc, unsigned char* orientation, long* status)
{
    Status st(status);
    *orientation = arc->orientation;
}

void ZKArcSetOrientation2d(GArc2d* arc, unsigned char orientation, long* status)
{
    OnEllipse(arc, status, [&](GEllipse2d* e, long* s) { ZKEllipseSetOrientation2d(e, orientation, s); });
}

void ZKArcSetMajorAxis2d(GArc2d* arc, const tagGVector2d* axis, long* status)
{
    OnEllipse(arc, status, [&](GEllipse2d* e, long* s) { ZKEllipseSetMajorAxis2d(e, axis, s); });
}

void ZKArcSetMajorRadius2d(GArc2d* arc, double radius, long* status)
{
    OnEllipse(arc, status, [&](GEllipse2d* e, long* s) { ZKEllipseSetMajorRadius2d(e, radius, s); });
}

void ZKArcSetMinorRadius2d(GArc2d* arc, double radius, long* status)
{
    OnEllipse(arc, status, [&](GEllipse2d* e, long* s) { ZKEllipseSetMinorRadius2d(e, radius, s); });
}

void ZKArcGetStartAngle2d(const GArc2d* arc, double* angle, long* status)
{
    Status st(status);
    *angle = arc->startAngle;
}

void ZKArcGetEndAngle2d(const GArc2d* arc, double* angle, long* status)
{
    Status st(status);
    *angle = arc->endAngle;
}

void ZKArcGetAngles2d(const GArc2d* arc, double* start, double* end, long* status)
{
    Status st(status);
    *start = arc->startAngle;
    *end = arc->endAngle;
}

void ZKArcIsCircular2d(const GArc2d* arc, long* yes, long* status)
{
    Status st(status);
    *yes = IsCircular(*arc) ? 1 : 0;
}

// ---- queries ---------------------------------------------------------------------------------

void ZKArcGetEndPoints2d(const GArc2d* arc, tagGPosition2d* first, tagGPosition2d* last, long* status)
{
    Status st(status);
    *first = EllipsePoint(*arc, arc->startAngle);
    *last = EllipsePoint(*arc, arc->endAngle);
}

// Zero selects the start point, any other value the end point.
void ZKArcGetEndPoint2d(const GArc2d* arc, long which, tagGPosition2d* p, long* status)
{
    Status st(status);
    *p = EllipsePoint(*arc, which != 0 ? arc->endAngle : arc->startAngle);
}

void ZKArcGetSweepAngle2d(const GArc2d* arc, double* sweep, long* status)
{
    ZKCalcSweepFromAngle2d(arc->orientation, arc->startAngle, arc->endAngle, sweep, status);
}

void ZKArcGetPositionFromParameter2d(const GArc2d* arc, double t, tagGPosition2d* p, long* status)
{
    Status st(status);
    *p = EllipsePoint(*arc, t);
}

void ZKArcGetParameterFromPosition2d(const GArc2d* arc, const tagGPosition2d* p, double* t, long* status)
{
    Status st(status);
    const tagGPosition2d e0 = EllipsePoint(*arc, arc->startAngle);
    const tagGPosition2d e1 = EllipsePoint(*arc, arc->endAngle);
    const double tol = GetDistanceTolerance();
    // A point at an end gets the stored angle itself, so an arc ending at 2 pi reports 2 pi there
    // and not 0. The start is tested first: on a closed arc, where both ends coincide, the answer
    // is the start angle.
    if (Distance(*p, e0) < tol) {
        *t = arc->startAngle;
        return;
    }
    if (Distance(*p, e1) < tol) {
        *t = arc->endAngle;
        return;
    }
    const GEllipse2d e = EllipseOf(*arc);
    double param = 0.0;
    long nested = 0;
    ZKEllipseGetParameterFromPosition2d(&e, p, &param, &nested);
    if (!st.Take(nested))
        return;
    // The point may lie off the curve, so the ends are tested again with the curve point at its
    // parameter. The result is not checked against the arc's range; a point beyond the ends yields
    // its parameter on the full ellipse.
    const tagGPosition2d at = EllipsePoint(*arc, param);
    if (Distance(at, e0) < tol)
        *t = arc->startAngle;
    else if (Distance(at, e1) < tol)
        *t = arc->endAngle;
    else
        *t = param;
}

void ZKArcGetParameterFromRatio2d(const GArc2d* arc, double ratio, double* t, long* status)
{
    Status st(status);
    const double rel = GetRelativeTolerance();
    // The slack is one-sided: any negative ratio is refused, while a ratio up to the relative
    // tolerance above 1 is accepted and becomes the end angle below.
    if (ratio < 0.0 || ratio > 1.0 + rel) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (ratio <= rel) {
        *t = arc->startAngle;
        return;
    }
    if (ratio >= 1.0 - rel) {
        *t = arc->endAngle;
        return;
    }
    // The ratio is a share of the sweep angle, not of the length. Counterclockwise from 0 to pi, a
    // ratio of 0.25 advances by pi/4. On an ellipse that is in general not a quarter of the arc
    // length.
    long nested = 0;
    ZKCalcAngleFromSweep2d(arc->orientation, arc->startAngle, ratio * Sweep(*arc), t, &nested);
    st.Take(nested);
}

void ZKArcGetRatioFromParameter2d(const GArc2d* arc, double t, double* ratio, long* status)
{
    Status st(status);
    const double rel = GetRelativeTolerance();
    // Equal angles leave no sweep to divide by, so they fail before either end is matched, even
    // when the parameter equals both.
    if (std::fabs(arc->endAngle - arc->startAngle) <= rel) {
        st.Fail(ZK_LIBRARY_ERROR);
        return;
    }
    // The start and end angles are matched directly, so a full turn from 0 to 2 pi gives 0 for
    // parameter 0 and 1 for 2 pi, although both name the same point. If both tests match, the
    // later one wins and the ratio is 1.
    bool settled = false;
    if (std::fabs(t - arc->startAngle) <= rel) {
        *ratio = 0.0;
        settled = true;
    }
    if (std::fabs(t - arc->endAngle) <= rel) {
        *ratio = 1.0;
        settled = true;
    }
    if (settled)
        return;
    // The parameter is not limited to the arc. Counterclockwise from 0 to pi/2, a parameter of pi
    // has a partial sweep of pi and gives the ratio 2.
    double part = 0.0;
    long nested = 0;
    ZKCalcSweepFromAngle2d(arc->orientation, arc->startAngle, t, &part, &nested);
    const double whole = Sweep(*arc);
    if (whole <= 0.0) {
        st.Fail(ZK_LIBRARY_ERROR);
        return;
    }
    *ratio = part / whole;
}

void ZKArcGetPositionFromRatio2d(const GArc2d* arc, double ratio, tagGPosition2d* p, long* status)
{
    Status st(status);
    double t = 0.0;
    long nested = 0;
    ZKArcGetParameterFromRatio2d(arc, ratio, &t, &nested);
    if (!st.Take(nested))
        return;
    *p = EllipsePoint(*arc, t);
}

void ZKArcGetRatioFromPosition2d(const GArc2d* arc, const tagGPosition2d* p, double* ratio, long* status)
{
    Status st(status);
    // Goes through the parameter, so the snapping to the ends applies here too: the common end
    // point of a closed arc gives the start angle and hence the ratio 0.
    double t = 0.0;
    long nested = 0;
    ZKArcGetParameterFromPosition2d(arc, p, &t, &nested);
    if (!st.Take(nested))
        return;
    ZKArcGetRatioFromParameter2d(arc, t, ratio, &nested);
    st.Take(nested);
}

// Expects the two angles and t within one turn, from 0 to 2 pi, since nothing is reduced here;
// ZKArcRangeBox2d calls ReduceAngle before asking.
void ZKArcIsParameterInRange2d(const double angles[2], unsigned char orientation, double t, double tolerance,
                               long* inRange, long* status)
{
    Status st(status);
    *inRange = 1;
    double s = angles[0];
    double e = angles[1];
    // Must be taken before the angles are rewritten below. It records that an end lies exactly on
    // the seam, where 0 and 2 pi are the same point.
    const bool seam = s == 0.0 || s == kTwoPi || e == 0.0 || e == kTwoPi;
    const bool ccw = orientation != 0;
    // An end on the seam is given the value that keeps the interval in one piece for its
    // direction. Counterclockwise from 3pi/2 to 0 becomes 3pi/2 to 2 pi; clockwise from 0 to 3pi/2
    // becomes 2 pi to 3pi/2.
    if (ccw) {
        if (s == kTwoPi)
            s = 0.0;
        if (e == 0.0)
            e = kTwoPi;
    } else {
        if (s == 0.0)
            s = kTwoPi;
        if (e == kTwoPi)
            e = 0.0;
    }
    // With an end on the seam, both names of that point are in range. The comparison is strict, so
    // a tolerance of 0 does not pass here; that is why the range box asks again with 2 pi when its
    // parameter is 0.
    if (seam && (std::fabs(t) < tolerance || std::fabs(t - kTwoPi) < tolerance))
        return;
    // An arc that crosses the seam inside consists of two pieces, and t needs to lie in one of
    // them. Counterclockwise from 3pi/2 to pi/2, t = 0.1 fails t >= 3pi/2 but passes t <= pi/2.
    const bool wraps = !seam && (ccw ? e < s : e > s);
    bool in = false;
    if (ccw)
        in = wraps ? (t >= s - tolerance || t <= e + tolerance) : (s - tolerance <= t && t <= e + tolerance);
    else
        in = wraps ? (t <= s + tolerance || t >= e - tolerance) : (e - tolerance <= t && t <= s + tolerance);
    *inRange = in ? 1 : 0;
}

// The sign of the code tells whether the point lies on the ellipse within the distance tolerance,
// the magnitude whether its parameter is in the arc's range: 1 on and inside, -1 off and inside, 2
// on and outside, -2 off and outside. Parameter and foot are written in all four cases.
void ZKArcIsPositionOnArc2d(const GArc2d* arc, const tagGPosition2d* p, double* t, tagGPosition2d* foot, long* code,
                            long* status)
{
    Status st(status);
    const GEllipse2d e = EllipseOf(*arc);
    double param = 0.0;
    long nested = 0;
    ZKEllipseGetParameterFromPosition2d(&e, p, &param, &nested);
    if (!st.Take(nested))
        return;
    *t = param;
    // This is the curve point at the parameter of p. On a circle it is the radial foot; on a true
    // ellipse it need not be the nearest point, which ZKProjectPointOntoEllipEllipse2d solves for.
    const tagGPosition2d f = EllipsePoint(*arc, param);
    *foot = f;
    const double tol = GetDistanceTolerance();
    const double d = Distance(*p, f);
    const bool onEllipse = d < tol;
    const double a = Length(arc->majorAxis);
    const double b = a * arc->minorMajorRatio;
    // Mean radius times sweep approximates the arc length. With both radii 10 and a quarter turn
    // it is about 15.7, so the angular slack is tol / 15.7. Arcs shorter than 1 are capped at tol,
    // and a zero sweep takes tol instead of dividing by zero.
    const double span = 0.5 * (a + b) * Sweep(*arc);
    const double h = span > 0.0 ? std::min(tol / span, tol) : tol;
    if (InRange(*arc, param, h))
        *code = onEllipse ? 1 : -1;
    else
        *code = onEllipse ? 2 : -2;
}

void ZKArcRangeBox2d(const GArc2d* arc, tagGBox2d* box, long* status)
{
    Status st(status);
    tagGPosition2d ends[2] = {EllipsePoint(*arc, arc->startAngle), EllipsePoint(*arc, arc->endAngle)};
    // Starts with the box of the two ends and grows by each extreme point of the full curve that
    // the arc reaches. The box is built locally, so a failed ellipse query leaves the caller's box
    // untouched.
    tagGBox2d result = BuildBox2d(2UL, ends);
    const auto include = [&](const tagGPosition2d& q) {
        result.low.x = std::min(result.low.x, q.x);
        result.low.y = std::min(result.low.y, q.y);
        result.high.x = std::max(result.high.x, q.x);
        result.high.y = std::max(result.high.y, q.y);
    };
    if (IsCircular(*arc)) {
        // The axis-extreme points of the circle sit at parameter k * pi/2 - (angle of the major
        // axis), whichever way the major axis points.
        const double r = Length(arc->majorAxis);
        const double axisAngle = std::atan2(arc->majorAxis.y, arc->majorAxis.x);
        const tagGVector2d offsets[4] = {Vec(r, 0.0), Vec(0.0, r), Vec(-r, 0.0), Vec(0.0, -r)};
        for (int k = 0; k < 4; ++k) {
            // Parameters count from the major axis, so its direction is subtracted. With the axis
            // along +y, the rightmost point (k = 0) is at -pi/2, reduced to 3pi/2.
            const double t = ReduceAngle(0.5 * kPi * k - axisAngle);
            if (InRange(*arc, t, 0.0) || (t == 0.0 && InRange(*arc, kTwoPi, 0.0)))
                include(Add(arc->center, offsets[k]));
        }
    } else {
        const GEllipse2d e = EllipseOf(*arc);
        tagGPosition2d points[4];
        double params[4];
        const tagGVector2d d = Vec(1.0, 0.0);
        long nested = 0;
        ZKEllipseVecPtPar2d(&e, &d, points, params, &nested);
        if (!st.Take(nested))
            return;
        // The same membership test as for the circle: an extreme point the arc does not reach must
        // not widen the box.
        for (int i = 0; i < 4; ++i) {
            const double t = ReduceAngle(params[i]);
            if (InRange(*arc, t, 0.0) || (t == 0.0 && InRange(*arc, kTwoPi, 0.0)))
                include(points[i]);
        }
    }
    *box = result;
}

void ZKArcValid2d(const GArc2d* arc, long* valid, long* status)
{
    Status st(status);
    *valid = 1;
    const tagGPosition2d e0 = EllipsePoint(*arc, arc->startAngle);
    const tagGPosition2d e1 = EllipsePoint(*arc, arc->endAngle);
    const double tol = GetDistanceTolerance();
    // Coinciding ends are accepted for a full turn alone. Angles 0 and 2 pi pass, while 1 and 1,
    // or two angles closer than the distance tolerance can tell apart, make the arc invalid.
    const tagGVector2d gap = Diff(e1, e0);
    if (Dot(gap, gap) < tol * tol &&
        std::fabs(std::fabs(arc->endAngle - arc->startAngle) - kTwoPi) > GetRelativeTolerance())
        *valid = 0;
    const GEllipse2d e = EllipseOf(*arc);
    long ellipseValid = 0;
    long nested = 0;
    ZKEllipseValid2d(&e, &ellipseValid, &nested);
    if (!st.Take(nested))
        return;
    *valid = *valid != 0 && ellipseValid != 0 ? 1 : 0;
}

// ---- edits -----------------------------------------------------------------------------------

void ZKArcSetEndPoints2d(GArc2d* arc, const tagGPosition2d* start, const tagGPosition2d* end, long* status)
{
    Status st(status);
    const GEllipse2d e = EllipseOf(*arc);
    const tagGPosition2d s = *start;
    const tagGPosition2d f = *end;
    double a0 = 0.0;
    double a1 = 0.0;
    long nested = 0;
    ZKEllipseGetParameterFromPosition2d(&e, &s, &a0, &nested);
    if (!st.Take(nested))
        return;
    ZKEllipseGetParameterFromPosition2d(&e, &f, &a1, &nested);
    if (!st.Take(nested))
        return;
    // A point on the seam may come back as 0 or 2 pi, and the direction decides which one fits.
    // Clockwise arcs start at 2 pi and end at 0, counterclockwise ones the reverse, so two equal
    // points on the seam give a full turn. Equal points elsewhere give equal angles.
    if (arc->orientation == 0) {
        if (a0 < kTiny)
            a0 = kTwoPi;
        if (std::fabs(a1 - kTwoPi) < kTiny)
            a1 = 0.0;
    } else {
        if (std::fabs(a0 - kTwoPi) < kTiny)
            a0 = 0.0;
        if (a1 < kTiny)
            a1 = kTwoPi;
    }
    // Stored after both conversions have succeeded, so a failure leaves the old pair intact. The
    // points are not required to lie on the ellipse; the arc then ends at the points of their
    // parameters.
    arc->startAngle = a0;
    arc->endAngle = a1;
}

namespace {

// Written as a positive test, so a NaN fails it and is refused. An accepted angle is stored as
// given, without being clamped.
bool AngleAccepted(double a)
{
    const double rel = GetRelativeTolerance();
    return a >= -rel && a <= kTwoPi + rel;
}

}  // namespace

void ZKArcSetStartAngle2d(GArc2d* arc, double angle, long* status)
{
    Status st(status);
    if (!AngleAccepted(angle)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    arc->startAngle = angle;
}

void ZKArcSetEndAngle2d(GArc2d* arc, double angle, long* status)
{
    Status st(status);
    if (!AngleAccepted(angle)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    arc->endAngle = angle;
}

void ZKArcSetAngles2d(GArc2d* arc, double start, double end, long* status)
{
    Status st(status);
    // Both angles are checked before either is stored, so a bad end cannot leave a new start
    // behind.
    if (!AngleAccepted(start) || !AngleAccepted(end)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    arc->startAngle = start;
    arc->endAngle = end;
}

void ZKArcSetSweepAngle2d(GArc2d* arc, double sweep, long* status)
{
    Status st(status);
    double end = 0.0;
    long nested = 0;
    // The start stays fixed and the end moves. Counterclockwise from pi/2, a sweep of pi puts the
    // end at 3pi/2. It is stored through the checking setter.
    ZKCalcAngleFromSweep2d(arc->orientation, arc->startAngle, sweep, &end, &nested);
    if (!st.Take(nested))
        return;
    ZKArcSetEndAngle2d(arc, end, &nested);
    st.Take(nested);
}

void ZKArcExtendToPoint2d(GArc2d* arc, long atStart, const tagGPosition2d* p, long* status)
{
    Status st(status);
    // Both ends go back in as positions, so the angle of the end that stays is computed anew too,
    // with its seam value chosen again. A point inside the arc shortens it.
    tagGPosition2d s = EllipsePoint(*arc, arc->startAngle);
    tagGPosition2d e = EllipsePoint(*arc, arc->endAngle);
    if (atStart != 0)
        s = *p;
    else
        e = *p;
    long nested = 0;
    ZKArcSetEndPoints2d(arc, &s, &e, &nested);
    st.Take(nested);
}

void ZKArcReverse2d(const GArc2d* from, GArc2d* to, long* status)
{
    Status st(status);
    // The copy lets source and target be the same arc. The end points are taken from it before the
    // ellipse changes, because the old angles need not mean the same positions afterwards.
    const GArc2d source = *from;
    const tagGPosition2d s = EllipsePoint(source, source.startAngle);
    const tagGPosition2d e = EllipsePoint(source, source.endAngle);
    GEllipse2d ellipse = EllipseOf(source);
    long nested = 0;
    ZKEllipseReverse2d(&ellipse, &ellipse, &nested);
    *to = source;
    // The new ellipse has to be in place first: ZKArcSetEndPoints2d measures the swapped points on
    // it and picks 0 or 2 pi by its orientation.
    StoreEllipse(ellipse, to);
    ZKArcSetEndPoints2d(to, &e, &s, &nested);
    st.Take(nested);
}

void ZKArcTransform2d(const GArc2d* from, const tagGTransf2d* t, GArc2d* to, long* status)
{
    Status st(status);
    const GArc2d source = *from;
    // The ends are carried over as points and turned back into angles on the moved ellipse, so the
    // result does not depend on the transform keeping the parameters.
    const tagGPosition2d s = EllipsePoint(source, source.startAngle) * *t;
    const tagGPosition2d e = EllipsePoint(source, source.endAngle) * *t;
    const GEllipse2d ellipse = EllipseOf(source);
    GEllipse2d moved{};
    long nested = 0;
    ZKEllipseTransform2d(&ellipse, t, &moved, &nested);
    if (!st.Take(nested))
        return;
    *to = source;
    StoreEllipse(moved, to);
    ZKArcSetEndPoints2d(to, &s, &e, &nested);
    st.Take(nested);
}
