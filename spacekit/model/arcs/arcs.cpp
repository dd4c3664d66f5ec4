// Spatial elliptic arcs: construction from two points and a radius, angle ranges, positions,
// tangents, extremes, range boxes, transforms, validity and reversal.  Every re-expression that
// keeps the arc's points (half turn, exchanged axes) leaves its angles in [0, 2pi].
#include "conic_support.h"

using namespace spacekit;

namespace {

// Builds, queries and re-expresses elliptic arcs, each held as an ellipse plus a start and an end
// angle. Most public calls check their pointers, work on local copies and report through a Status
// wrapped around the caller's status pointer. Work on the whole ellipse is handed to the ellipse
// routines through a GEllipse copy, and ParValid then decides which of the resulting angles belong
// to the arc. Transforming and reversing keep the end points rather than the angles, and FitAngles
// derives fresh angles from those points.
GEllipse EllipseOf(const GArc& a)
{
    GEllipse e{};
    e.center = a.center;
    e.normal = a.normal;
    e.majorAxis = a.majorAxis;
    e.minorMajorRatio = a.minorMajorRatio;
    return e;
}

void SetEllipse(GArc& a, const GEllipse& e)
{
    a.center = e.center;
    a.normal = e.normal;
    a.majorAxis = e.majorAxis;
    a.minorMajorRatio = e.minorMajorRatio;
}

bool ParValid(const GArc& a, double t)
{
    // With end above start the range is the closed interval between them. Otherwise the arc runs
    // through angle 0 and only the open gap from end to start is excluded: for start 5 and end 1,
    // angles 6 and 0.5 pass while 3 fails. Outside the gap there is no outer limit, so callers
    // should pass angles within [0, 2pi]. Equal angles leave no gap, and every t passes.
    const double s = a.startAngle;
    const double e = a.endAngle;
    if (e > s)
        return s <= t && t <= e;
    return !(s > t && t > e);
}

// Gives the arc angles that start at S and end at E on its ellipse, re-expressing the ellipse
// (half turn, then exchanged axes) until endAngle >= startAngle; every angle ends in [0, 2pi].
bool FitAngles(GArc& a, const tagGPosition& S, const tagGPosition& E, Status& st)
{
    auto angles = [&]() {
        if (!EllipseAngle(a, S, a.startAngle) || !EllipseAngle(a, E, a.endAngle))
            return st.Fail(ZK_INVALID_ARG);
        // Angle 0 and 2pi are the same point, so a start beside 2pi becomes 0 and an end beside 0
        // becomes 2pi. Without this, an arc from pi to the zero point would come out as pi to 0
        // and look reversed.
        const double r = GetRelativeTolerance();
        if (std::fabs(a.startAngle - kTwoPi) <= r)
            a.startAngle = 0.0;
        if (std::fabs(a.endAngle) <= r)
            a.endAngle = kTwoPi;
        return true;
    };
    if (!angles())
        return false;
    if (a.endAngle >= a.startAngle)
        return true;
    // A half turn moves both angles by pi, which is enough when just one of them wraps: 3pi/2 to
    // pi/2 becomes pi/2 to 3pi/2.
    HalfTurn(a, kTiny);
    if (a.startAngle <= a.endAngle)
        return true;
    // Needed when the half turn moves the zero angle to another spot still inside the arc: 7pi/4
    // to 5pi/4 turns into 3pi/4 to pi/4. Exchanging the axes shifts the zero by a quarter turn, so
    // the angles are measured again from S and E, and one more half turn may follow.
    ExchangeAxes(a);
    if (!angles())
        return false;
    if (a.endAngle < a.startAngle)
        HalfTurn(a, kTiny);
    return true;
}

}  // namespace

void ZKGetGArcEndPts(const GArc* arc, tagGPosition* start, tagGPosition* end, long* status)
{
    Status st(status);
    if (arc == nullptr || start == nullptr || end == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *start = EllipsePoint(*arc, arc->startAngle);
    *end = EllipsePoint(*arc, arc->endAngle);
}

void ZKArcIsParValid(const GArc* arc, double t, int* valid, long* status)
{
    Status st(status);
    if (arc == nullptr || valid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *valid = ParValid(*arc, t) ? 1 : 0;
}

void ZKArcGetPositionFromParameter(const GArc* arc, double t, tagGPosition* out, long* status)
{
    Status st(status);
    // A parameter off the arc is an error here; it is not clamped to the nearer end.
    if (arc == nullptr || out == nullptr || !ParValid(*arc, t)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = EllipsePoint(*arc, t);
}

void ZKGArcPtTan(const GArc* arc, double t, tagGPosition* point, tagGUnitVector* tangent, long* status)
{
    Status st(status);
    if (arc == nullptr || point == nullptr || tangent == nullptr || !ParValid(*arc, t)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GEllipse e = EllipseOf(*arc);
    long nested = ZK_OK;
    ZKGEllipsePtTan(&e, t, point, tangent, &nested);
    st.Take(nested);
}

void ZKGetGArcParFromGPosition(const GArc* arc, const tagGPosition* p, double* t, long* status)
{
    Status st(status);
    if (arc == nullptr || p == nullptr || t == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The ends are tested first so that a point on one of them gets the stored angle exactly,
    // without rounding or a jump between 0 and 2pi. On a full turn both ends coincide and the
    // start angle wins.
    const double tol = GetDistanceTolerance();
    const tagGPosition S = EllipsePoint(*arc, arc->startAngle);
    const tagGPosition E = EllipsePoint(*arc, arc->endAngle);
    if (GDistance(S, *p) < tol) {
        *t = arc->startAngle;
        return;
    }
    if (GDistance(E, *p) < tol) {
        *t = arc->endAngle;
        return;
    }
    double u = 0.0;
    if (!EllipseAngle(*arc, *p, u)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The given point may lie off the ellipse, so the ends are compared again with the ellipse
    // point at its angle. In the numbering step below, an arc from 3pi/2 to 5pi/2 turns u = pi/4
    // into 9pi/4. An angle that fits nowhere on the arc is still returned without failure.
    const tagGPosition F = EllipsePoint(*arc, u);
    if (GDistance(S, F) < tol)
        u = arc->startAngle;
    else if (GDistance(E, F) < tol)
        u = arc->endAngle;
    else if (arc->endAngle > arc->startAngle) {
        // An arc numbered past 2pi (or below 0) through angle 0: the ellipse's angle in [0, 2pi)
        // is moved a turn when that lands it inside the arc's own numbering.
        if (u < arc->startAngle && u + 2.0 * kPi <= arc->endAngle)
            u += 2.0 * kPi;
        else if (u > arc->endAngle && u - 2.0 * kPi >= arc->startAngle)
            u -= 2.0 * kPi;
    }
    *t = u;
}

void ZKArcExtrema(const GArc* arc, tagGPosition origin, tagGUnitVector dir, unsigned char* kind, double* min,
                  double* max, long* status)
{
    Status st(status);
    if (arc == nullptr || kind == nullptr || min == nullptr || max == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GEllipse e = EllipseOf(*arc);
    const tagGVector d = Vec(dir);
    tagGPosition pts[4];
    double pars[4];
    long nested = ZK_OK;
    ZKEllipseVecPtPar(&e, &d, pts, pars, &nested);
    if (!st.Take(nested))
        return;
    // The measured value is the signed distance from origin along dir. Its extremes lie either at
    // an arc end or at one of the ellipse's candidate points, so lo and hi start from the start
    // point and widen from there.
    auto value = [&](const tagGPosition& p) { return Dot(Diff(p, origin), d); };
    double lo = value(EllipsePoint(*arc, arc->startAngle));
    double hi = lo;
    auto add = [&](double v) {
        if (v < lo)
            lo = v;
        else if (v > hi)
            hi = v;
    };
    add(value(EllipsePoint(*arc, arc->endAngle)));
    // Candidates on the part of the ellipse that the arc leaves out must not count. For a unit
    // quarter circle from 0 to pi/2 measured along its major axis from the centre, the ends give 1
    // and 0, and a candidate of -1 at angle pi is rejected.
    for (int i = 0; i < 4; ++i)
        if (ParValid(*arc, pars[i]))
            add(value(pts[i]));
    *min = lo;
    *max = hi;
    *kind = hi == lo ? 1 : 2;
}

void ZKArcRangeBox(const GArc* arc, tagGBox* out, long* status)
{
    Status st(status);
    if (arc == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GEllipse e = EllipseOf(*arc);
    tagGBox box = BuildBox(EllipsePoint(*arc, arc->startAngle));
    box |= BuildBox(EllipsePoint(*arc, arc->endAngle));
    const tagGVector axes[3] = {Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1)};
    const double normal[3] = {e.normal.x, e.normal.y, e.normal.z};
    for (int i = 0; i < 3; ++i) {
        // A normal exactly along this axis means the coordinate is constant over the ellipse, so
        // the end points already cover it and there is no extreme to search for.
        if (std::fabs(normal[i]) == 1.0)
            continue;
        tagGPosition pts[4];
        double pars[4];
        long nested = ZK_OK;
        ZKEllipseVecPtPar(&e, &axes[i], pts, pars, &nested);
        if (!st.Take(nested))
            return;
        // The candidates' angles already lie in [0, 2pi), where the range test is exact; shifting
        // them by periods towards an arc through angle 0 (whose start exceeds its end) would
        // carry them outside [0, 2pi], where every angle passes that test.
        for (int k = 0; k < 4; ++k)
            if (ParValid(*arc, WrapAngle(pars[k])))
                box |= BuildBox(pts[k]);
    }
    *out = box;
}

void ZKArcTransform(const GArc* in, const tagGTransf* T, GArc* out, long* status)
{
    Status st(status);
    if (in == nullptr || T == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The ends are taken as points before the transform, because the moved ellipse may have
    // different axes, on which the old angles would name other points.
    tagGPosition S = EllipsePoint(*in, in->startAngle);
    tagGPosition E = EllipsePoint(*in, in->endAngle);
    GEllipse moved{};
    if (!TransformEllipseFields(EllipseOf(*in), *T, moved, st))
        return;
    S *= *T;
    E *= *T;
    GArc a = *in;
    SetEllipse(a, moved);
    // A full turn keeps its full sweep: its two ends are one point.
    const bool full = std::fabs((in->endAngle - in->startAngle) - kTwoPi) <= GetRelativeTolerance();
    if (full) {
        if (!EllipseAngle(a, S, a.startAngle)) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        // Measuring both ends would give equal angles and lose the sweep, so the end is set a turn
        // after the start. A start of pi/2 gives 5pi/2, which is past 2pi, and the pair then
        // becomes 0 and 2pi.
        a.endAngle = a.startAngle + kTwoPi;
        if (a.endAngle > kTwoPi) {
            // Re-expressed from the start point's angle: the seam moves with it.
            a.startAngle = 0.0;
            a.endAngle = kTwoPi;
        }
        *out = a;
        return;
    }
    if (FitAngles(a, S, E, st))
        *out = a;
}

void ZKArcValid(const GArc* arc, int* valid, long* status)
{
    Status st(status);
    if (valid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *valid = 0;
    // A null arc is answered as not valid, without an error status.
    if (arc == nullptr)
        return;
    const double r = GetRelativeTolerance();
    const double sweep = arc->endAngle - arc->startAngle;
    int ok = 1;
    if (sweep > kTwoPi + r)
        ok = 0;
    const tagGPosition S = EllipsePoint(*arc, arc->startAngle);
    const tagGPosition E = EllipsePoint(*arc, arc->endAngle);
    // Coincident ends are accepted only for a full turn in either direction, which rules out an
    // arc of zero sweep.
    if (S.IsEqual(E) && std::fabs(std::fabs(sweep) - kTwoPi) > r)
        ok = 0;
    const GEllipse e = EllipseOf(*arc);
    int ellipseOk = 0;
    long nested = ZK_OK;
    ZKEllipseValid(&e, &ellipseOk, &nested);
    if (ellipseOk == 0)
        ok = 0;
    *valid = ok;
}

void ZKGArcReverse(const GArc* in, GArc* out, long* status)
{
    Status st(status);
    if (in == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGPosition S = EllipsePoint(*in, in->startAngle);
    const tagGPosition E = EllipsePoint(*in, in->endAngle);
    const bool full = std::fabs((in->endAngle - in->startAngle) - kTwoPi) <= GetRelativeTolerance();
    GArc a = *in;
    // Flipping the normal reverses the sense in which angles grow, so running from the old end to
    // the old start covers the same points. That is why FitAngles below receives E before S.
    a.normal = BuildUnitVector(-in->normal.x, -in->normal.y, -in->normal.z);
    if (full) {
        a.startAngle = 0.0;
        a.endAngle = kTwoPi;
        *out = a;
        return;
    }
    if (FitAngles(a, E, S, st))
        *out = a;
}

void ZKGArcByStEndRadNorACen(const tagGPosition* start, const tagGPosition* end, double radius, tagGUnitVector normal,
                             const tagGPosition* centreHint, GArc* out, long* status)
{
    Status st(status);
    if (start == nullptr || end == nullptr || centreHint == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double tol = GetDistanceTolerance();
    // Written as a negated comparison so that a NaN radius is refused too.
    if (!(radius >= tol)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double chord = GDistance(*start, *end);
    const double D = 2.0 * radius;
    if (chord > D + tol) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition centre{};
    // With the chord within tolerance of the diameter, the two circles below would barely touch
    // and their intersection would be ill-conditioned, so the midpoint serves as centre. For
    // radius 5 and tolerance 0.001 this covers chords from just above 9.999 up to 10.001.
    if (D - tol < chord) {
        centre = Mid(*start, *end);
    } else {
        std::int16_t count = 0;
        long rc = BSSUCC;
        double pts[2][3] = {};
        // Any centre lies at the radius from both points, so the candidates are where circles
        // around start and end meet in the plane of the normal.
        BSCircleCircleIntersect(Raw(*start), radius, Raw(normal), Raw(*end), radius, Raw(normal), &count, pts, &rc);
        if (!st.Library(rc))
            return;
        if (count <= 0) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        const tagGPosition c0 = Pos(pts[0][0], pts[0][1], pts[0][2]);
        centre = c0;
        if (count > 1) {
            const tagGPosition c1 = Pos(pts[1][0], pts[1][1], pts[1][2]);
            long rc2 = BSSUCC;
            const double d0 = BSPointDistanceSquared(&rc2, Raw(c0), Raw(*centreHint));
            const double d1 = BSPointDistanceSquared(&rc2, Raw(c1), Raw(*centreHint));
            // The hint picks the centre and with it the short or long arc; on a tie the second is
            // taken. From (1,0,0) to (0,1,0) with radius 1 and normal +z, centre (0,0,0) sweeps
            // pi/2 and centre (1,1,0) sweeps 3pi/2.
            centre = d1 > d0 ? c0 : c1;
        }
    }
    GArc a{};
    a.center = centre;
    a.normal = normal;
    a.minorMajorRatio = 1.0;
    // Pointing the major axis at the start point puts the start at angle 0, so the end angle is
    // the sweep itself.
    a.majorAxis = Scale(radius, Vec(BuildUnitVector(centre, *start)));
    if (!EllipseAngle(a, *start, a.startAngle) || !EllipseAngle(a, *end, a.endAngle)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = a;
}
