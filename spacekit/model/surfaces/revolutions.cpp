// Surfaces of revolution: a profile curve turned about the axis through center by sweepAngle.
// u is the profile's own parameter, v the angle of the turn (0..sweepAngle).  For the profile
// point P0 = C(u) with foot F on the axis and r = |P0 - F|: e1 = (P0 - F) / r, e2 =
// unit(axis x e1), P(u, v) = F + r (cos v e1 + sin v e2).
#include "surface_support.h"

#include <vector>

using namespace spacekit;

namespace {

bool Usable(const GRevolution* rev)
{
    return rev != nullptr && rev->pCurve != nullptr && rev->pCurve->pRecord != nullptr;
}

// Projects onto the axis, which must be of unit length because it enters twice, in the dot product
// and in the step. Center (0,0,1), axis (0,0,1) and p (3,4,6) give a dot product of 5 and the foot
// (0,0,6).
tagGPosition FootOnAxis(const GRevolution& rev, const tagGPosition& p)
{
    const tagGVector axis = Vec(rev.axis);
    return Add(rev.center, Dot(Diff(p, rev.center), axis), axis);
}

// Never negative: p (3,4,6) with foot (0,0,6) is 5 away, on whichever side it lies.
double AxisDistance(const GRevolution& rev, const tagGPosition& p)
{
    return GDistance(p, FootOnAxis(rev, p));
}

// The profile's points at `count` + 1 even steps of its interchange curve's domain.
bool SampleProfile(const GRevolution& rev, int count, std::vector<tagGPosition>& points, Status& st)
{
    LibraryCurve curve(st);
    if (!Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(rev.pCurve, curve.address(), s); }))
        return false;
    // The reference points into the curve held by the local LibraryCurve, so it is good only
    // inside this function.
    const ZDLbsp_curve& c = *curve.get();
    // A B-spline is defined between these two knots, not over the whole knot vector: order 4 with
    // 6 poles has 10 knots and the domain knots[3] to knots[6].
    const double lo = c.knots[c.order - 1];
    const double hi = c.knots[c.numPoles];
    // Both ends are sampled, hence the extra point: 256 steps give 257. The count must be above 0,
    // since each step divides by it. After a failed evaluation the vector has its full size but is
    // filled only up to that point.
    points.resize(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i <= count; ++i) {
        long rc = BSSUCC;
        BSCurveEvalDerivs(&c, lo + (hi - lo) * i / count, 0, Raw(points[static_cast<std::size_t>(i)]), &rc);
        if (!st.Library(rc))
            return false;
    }
    return true;
}

}  // namespace

void ZKRevolutionParFromPosition(const GRevolution* rev, const tagGPosition* p, double* u, double* v, long* status)
{
    Status st(status);
    if (!Usable(rev) || p == nullptr || u == nullptr || v == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GRevolution& r = *rev;
    const tagGVector axis = Vec(r.axis);
    const tagGPosition F = FootOnAxis(r, *p);
    // On the axis all angles give the same point, so v is fixed at 0. The circle below could not
    // be built here either, as its major axis would have no length.
    if (p->IsEqual(F)) {
        double t = 0.0;
        if (!Run(st, [&](long* s) { ZKGetGTypedCurveParFromGPosition(r.pCurve, p, &t, s); }))
            return;
        *u = IntoCurveRange(*r.pCurve, t);
        *v = 0.0;
        return;
    }
    // The circle about the axis through the position meets the profile where the position's
    // meridian does: the profile point nearest that circle.
    GEllipse circle{F, r.axis, Diff(*p, F), 1.0};
    GTypedCurve turn{};
    turn.type = GEOM_ELLIPSE;
    turn.pRecord = &circle;
    ClosestCurvePairs pairs;
    if (!ClosestPairsOf(turn, *r.pCurve, pairs, st))
        return;
    // The circle is the first curve of the pair, so the second members are the profile's.
    const double t = IntoCurveRange(*r.pCurve, pairs.pars2[0]);
    const tagGPosition nearest = pairs.points2[0];
    // The profile point gets its own foot: for a position off the surface it may lie at another
    // height than F, and e1 must be purely radial.
    const tagGPosition Fb = FootOnAxis(r, nearest);
    const tagGVector x = Diff(nearest, Fb);
    double angle = 0.0;
    // A profile point on the axis has no radial direction to measure from, so the angle stays 0.
    if (Length(x) >= GetDistanceTolerance()) {
        const tagGVector ex = Scale(1.0 / Length(x), x);
        // Same frame as e1 and e2 in ZKRevolutionPointOutwardNorm, so v means the same in both.
        // About the z axis, with nearest (5,0,0) and the position (0,5,0), ex is (1,0,0), the
        // second direction (0,1,0) and the angle a quarter turn.
        if (!PlaneAngle(F, ex, Cross(axis, ex), axis, *p, angle, st))
            return;
        // The start of the turn stays at 0 through round-off.
        if (kTwoPi - angle < kTiny * kTwoPi)
            angle = 0.0;
    }
    *u = t;
    *v = angle;
}

void ZKRevolutionPointOutwardNorm(const GRevolution* rev, double u, double v, int /*wantNormal*/, tagGPosition* point,
                                  tagGUnitVector* normal, long* status)
{
    Status st(status);
    if (!Usable(rev) || point == nullptr || normal == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GRevolution& r = *rev;
    const double tol = GetDistanceTolerance();
    double lo = 0.0, hi = 0.0;
    if (!CurveRange(*r.pCurve, lo, hi, st))
        return;
    // u may overshoot by tol, but v has no slack: with a half turn, v equal to sweepAngle passes
    // and the smallest negative v is refused. ZKRevolutionParFromPosition sets near-full angles to
    // 0 for this reason.
    if (u < lo - tol || u > hi + tol || v < 0.0 || v > r.sweepAngle) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector axis = Vec(r.axis);
    tagGPosition P0{};
    tagGUnitVector T0{};
    if (!Run(st, [&](long* s) { ZKGTypedCurvePtTan(r.pCurve, u, &P0, &T0, s); }))
        return;
    // The axis is made long enough in both directions for the foot of a profile point to fall on
    // it wherever the profile lies.
    GLine axisLine{r.center, r.axis, -kHuge, kHuge};
    tagGPosition F{};
    double along = 0.0;
    if (!Run(st, [&](long* s) { ZKProjGPosGLine(&P0, &axisLine, &F, &along, s); }))
        return;
    const double radius = GDistance(P0, F);
    tagGVector e1{}, e2{};
    tagGPosition at = P0;
    // Builds e1 and e2 for a point and its foot. It divides by their distance without a test, so
    // both calls come after a check of that distance against tol.
    const auto frame = [&](const tagGPosition& q, const tagGPosition& foot) {
        const double d = GDistance(q, foot);
        e1 = Scale(1.0 / d, Diff(q, foot));
        const tagGVector c = Cross(axis, e1);
        if (Length(c) < kEpsilon)
            return st.Fail(ZK_SHORT_VECTOR);
        e2 = Scale(1.0 / Length(c), c);
        return true;
    };
    if (radius >= tol) {
        if (!frame(P0, F))
            return;
        // At v = 0 this is P0 again; with radius 5 and a quarter turn it is F + 5 e2.
        at = Add(F, radius, Sum(Scale(std::cos(v), e1), Scale(std::sin(v), e2)));
    } else {
        // The profile touches the axis here: the pole itself, with the frame of a profile
        // point a tenth of the way along.
        const double near = u > lo ? u - 0.1 * (u - lo) : u + 0.1 * (hi - u);
        // The step goes back toward lo where it can: on a range 0 to 10, u = 10 looks at 9, while
        // u = 0 has nothing behind it and looks at 1.
        tagGPosition q{};
        tagGPosition qFoot{};
        if (!Run(st, [&](long* s) { ZKTypedCurveGetPositionFromParameter(r.pCurve, near, &q, s); }) ||
            !Run(st, [&](long* s) { ZKProjGPosGLine(&q, &axisLine, &qFoot, &along, s); }))
            return;
        // Still on the axis a tenth farther along: no radial direction can be had, and so no
        // normal.
        if (GDistance(q, qFoot) < tol) {
            st.Fail(ZK_ON_AXIS);
            return;
        }
        if (!frame(q, qFoot))
            return;
    }
    const tagGVector turned = Vec(T0 * RotateTransf(v, r.axis));
    // The derivative of cos v e1 + sin v e2 by v, the direction in which the point moves as the
    // surface turns. Crossed with the turned tangent it gives the normal. For a profile running up
    // z at x = 5 and v = 0, (0,0,1) x (0,1,0) is (-1,0,0), toward the axis; isRevNormal turns it
    // outward.
    const tagGVector W = Sum(Scale(std::cos(v), e2), Scale(-std::sin(v), e1));
    const tagGVector n = Cross(turned, W);
    const double len = Length(n);
    // The product also vanishes where the profile runs along the turning direction. Both outputs
    // are written only after this last test.
    if (Length(turned) < kEpsilon || Length(W) < kEpsilon || len < kEpsilon) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    *normal = Unit(Scale((r.isRevNormal != 0 ? -1.0 : 1.0) / len, n));
    *point = at;
}

void ZKRevolutionRangeBox(const GRevolution* rev, tagGBox* box, long* status)
{
    Status st(status);
    if (!Usable(rev) || box == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GRevolution& r = *rev;
    const tagGVector axis = Vec(r.axis);
    LibraryCurve profile(st);
    if (!Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(r.pCurve, profile.address(), s); }))
        return;
    const ZDLbsp_curve& c = *profile.get();
    tagGPosition M{};
    long rc = BSSUCC;
    // The middle of the profile serves to find the side of the axis it lies on; an end would often
    // be on the axis itself.
    BSCurveEvalDerivs(&c, 0.5 * (c.knots[c.order - 1] + c.knots[c.numPoles]), 0, Raw(M), &rc);
    if (!st.Library(rc))
        return;
    if (M.IsEqual(r.center)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Two cross products strip the part along the axis from M - center. With center at the origin,
    // axis (0,0,1) and M (3,0,4), N becomes (0,1,0) and X (1,0,0). An M on the axis away from
    // center leaves N0 without length and is refused.
    const tagGVector N0 = Cross(axis, Vec(Unit(Diff(M, r.center))));
    if (Length(N0) < kEpsilon) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector N = Scale(1.0 / Length(N0), N0);
    const tagGUnitVector X = Unit(Cross(N, axis));
    unsigned char kind = 0;
    double hLow = 0.0, hHigh = 0.0;
    // Turning does not change heights along the axis, so the profile's own extent, measured from
    // center, holds for the whole surface.
    if (!Run(st, [&](long* s) { ZKTypedCurveExtrema(r.pCurve, r.center, r.axis, &kind, &hLow, &hHigh, s); }))
        return;
    // The nearest and farthest the profile comes to the axis: the box of a partial turn needs
    // both, for the arcs of small radius leave the box of the large ones.
    double rMin = 0.0, rMax = 0.0;
    tagGVector start = Vec(X);
    double sweep = r.sweepAngle;
    // A profile in one plane with the axis has its distance from the axis along X, so its extent
    // in that direction gives both radii. A part reaching across the axis makes rMin negative, and
    // the box then starts at radius 0.
    if (r.isCoplanar != 0) {
        if (!Run(st, [&](long* s) { ZKTypedCurveExtrema(r.pCurve, r.center, X, &kind, &rMin, &rMax, s); }))
            return;
        if (rMin < 0.0)
            rMin = 0.0;
    } else {
        // The profile lies in the hull of its poles, and the distance from the axis is convex:
        // its largest value over the profile is at most that over the poles.
        Scratch<tagGPosition, 100> poles(static_cast<std::size_t>(c.numPoles));
        if (poles.data() == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        // These start crossed, so aMin stays above aMax exactly when no pole off the axis was
        // measured; the test after the loop uses that.
        double aMin = kHuge, aMax = -kHuge;
        tagGVector aMinDir{};
        for (std::int32_t i = 0; i < c.numPoles; ++i) {
            // Rational poles are stored multiplied by their weight: (6,0,2) with weight 2 is the
            // point (3,0,1).
            const double w = c.rational != 0 ? c.weights[i] : 1.0;
            const tagGPosition q = Pos(c.poles[3 * i] / w, c.poles[3 * i + 1] / w, c.poles[3 * i + 2] / w);
            const double d = AxisDistance(r, q);
            if (d > rMax)
                rMax = d;
            // A pole on the axis has no angle. Its distance has already been counted in rMax.
            if (d < GetDistanceTolerance())
                continue;
            double a = 0.0;
            if (!PlaneAngle(r.center, Vec(X), Cross(axis, Vec(X)), axis, q, a, st))
                return;
            // Angles are taken on both sides of X so that a profile straddling it does not appear
            // to go all the way round: poles at 350 and 10 degrees become -10 and 10, a spread of
            // 20 instead of 340.
            if (a > kPi)
                a -= kTwoPi;
            if (a < aMin) {
                aMin = a;
                aMinDir = Diff(q, FootOnAxis(r, q));
            }
            if (a > aMax)
                aMax = a;
        }
        if (aMin > aMax) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        // The arc starts at the rearmost pole and is lengthened by the spread of the poles. For
        // poles from -10 to 20 degrees and a turn of 90, it covers 120 degrees, from -10 to 110,
        // where the foremost pole ends. rMin stays 0 here, which carries the box in to the axis.
        start = aMinDir;
        sweep = r.sweepAngle + (aMax - aMin);
    }
    const tagGVector startUnit = Vec(Unit(start));
    tagGBox result{};
    bool first = true;
    // For a fixed angle a point depends linearly on radius and height, so the four arcs at the
    // extreme values bound all those between. For radii 2 and 5 and a turn of 30 degrees from x,
    // the outer arc alone gives x 4.33..5; the inner one extends it to 1.73.
    for (double radius : {rMin, rMax}) {
        for (double h : {hLow, hHigh}) {
            const tagGPosition centre = Add(r.center, h, axis);
            tagGBox one = BuildBox(centre);
            if (radius > 0.0) {
                GArc arc{};
                arc.center = centre;
                arc.normal = r.axis;
                arc.majorAxis = Scale(radius, startUnit);
                arc.minorMajorRatio = 1.0;
                arc.startAngle = 0.0;
                // The added spread can exceed a full circle, as with a turn of 350 degrees and a
                // spread of 30, so it is capped.
                arc.endAngle = sweep < kTwoPi ? sweep : kTwoPi;
                if (!Run(st, [&](long* s) { ZKArcRangeBox(&arc, &one, s); }))
                    return;
            }
            // The first box replaces the value-initialised result; a union with that would pull
            // the origin in.
            result = first ? one : (result | one);
            first = false;
        }
    }
    *box = result;
}

void ZKRevolutionTransform(const GRevolution* rev, const tagGTransf* T, GRevolution* result, long* status)
{
    Status st(status);
    if (!Usable(rev) || T == nullptr || result == nullptr || result->pCurve == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (IsSingular(*T)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    result->center = rev->center * *T;
    result->axis = rev->axis * *T;
    if (result != rev) {
        // The sweep is an angle, so scaling leaves it alone, unlike the length limits of a plane.
        result->sweepAngle = rev->sweepAngle;
        result->isRevNormal = rev->isRevNormal;
        result->isCoplanar = rev->isCoplanar;
        result->cappedWPlanes = rev->cappedWPlanes;
    }
    Run(st, [&](long* s) { ZKTypedCurveTransform(rev->pCurve, T, result->pCurve, s); });
}

void ZKRevolutionValid(const GRevolution* rev, int* valid, long* status)
{
    Status st(status);
    if (rev == nullptr || valid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *valid = 0;
    if (!Usable(rev))
        return;
    const GRevolution& r = *rev;
    const double tol = GetDistanceTolerance();
    const double rel = GetRelativeTolerance();
    const tagGVector axis = Vec(r.axis);
    // FootOnAxis and the distances below depend on a unit axis, so this is tested first.
    if (std::fabs(Length(axis) - 1.0) > tol || Length(axis) < kEpsilon)
        return;
    int curveValid = 0;
    if (!Run(st, [&](long* s) { ZKTypedCurveValid(r.pCurve, &curveValid, s); }) || curveValid == 0)
        return;

    // The profile may meet the axis only at its ends.
    tagGPosition first{}, last{};
    if (!Run(st, [&](long* s) { ZKGetGTypedCurveEndPts(r.pCurve, &first, &last, s); }))
        return;
    {
        tagGBox box{};
        GLine span{};
        if (!Run(st, [&](long* s) { ZKTypedCurveRangeBox(r.pCurve, &box, s); }) ||
            !Run(st, [&](long* s) { ZKLineThroughRangeBox(&r.center, &r.axis, &box, &span, s); }))
            return;
        GTypedCurve axisLine{};
        axisLine.type = GEOM_LINE;
        axisLine.pRecord = &span;
        ClosestCurvePairs pairs;
        if (!ClosestPairsOf(axisLine, *r.pCurve, pairs, st))
            return;
        // Contacts count only when the closest approach is within tol. More than two cannot all be
        // ends. An arc from pole to pole has two, both ends, and passes; a line crossing the axis
        // halfway is refused.
        if (pairs.distance < tol) {
            if (pairs.count > 2)
                return;
            for (int k = 0; k < pairs.count; ++k)
                if (!pairs.points2[k].IsEqual(first) && !pairs.points2[k].IsEqual(last))
                    return;
        }
    }

    // The largest distance of the profile from the axis, from dense samples of it.
    std::vector<tagGPosition> samples;
    if (!SampleProfile(r, 256, samples, st))
        return;
    double rMax = 0.0;
    for (const tagGPosition& q : samples)
        rMax = std::max(rMax, AxisDistance(r, q));
    // Refuses a profile lying on the axis, a turn whose longest arc is shorter than tol, and more
    // than a full turn. If tol were 0.001, a sweep of 0.001 at radius 0.5 would give an arc of
    // 0.0005 and fail. A negative sweep fails the same test.
    if (rMax < tol || r.sweepAngle * rMax < tol || r.sweepAngle > kTwoPi + rel)
        return;

    CurveShape shape{};
    if (!ShapeOfCurve(*r.pCurve, shape, st))
        return;
    const bool planar = shape.scope == kScopePlanar;
    const bool collinear = shape.scope == kScopeCollinear;
    // A closed profile in a plane square to the axis only slides within that plane as it turns.
    if (planar && shape.closed && shape.direction.IsColinear(axis))
        return;
    if (r.isCoplanar != 0) {
        if (planar) {
            // The axis lies in the profile's plane when two of its points, center and center +
            // axis, have the same offset along n as the profile's end. Testing center alone would
            // let through an axis that pierces the plane there.
            const tagGVector n = Vec(shape.direction);
            const double nE = Dot(n, Vec(last.x, last.y, last.z));
            const double nC = Dot(n, Vec(r.center.x, r.center.y, r.center.z));
            const tagGPosition c1 = Add(r.center, axis);
            if (std::fabs(nE - nC) > tol || std::fabs(nE - Dot(n, Vec(c1.x, c1.y, c1.z))) > tol)
                return;
        } else if (!collinear) {
            return;
        }
    }
    // What can be capped depends on the profile. A closed planar one needs a gap in the turn,
    // since a full ring has no ends. An open planar one needs the full turn, so that its ends
    // trace whole circles. A straight one must not be square to the axis, where it would sweep
    // only a flat face.
    if (r.cappedWPlanes != 0) {
        bool ok = false;
        if (planar && shape.closed)
            ok = (kTwoPi - r.sweepAngle) * rMax > tol;
        else if (planar)
            ok = std::fabs(kTwoPi - r.sweepAngle) * rMax <= tol;
        else
            ok = collinear && !shape.direction.IsOrthogonal(axis);
        if (!ok)
            return;
    }
    *valid = 1;
}
