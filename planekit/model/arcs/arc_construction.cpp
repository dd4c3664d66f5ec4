// Arc construction and the angle conventions every arc function shares: sweeps, the seam at
// 0 / 2pi written by the orientation, the circle-centre services and the constructors.
#include "model_support.h"

using namespace planekit;

namespace {

// The library's plane angle of a point about the centre in the x-y frame, 0 to 2pi.
long PlaneAngle(const tagGPosition2d& centre, const tagGPosition2d& point, double* angle)
{
    const Point3 origin = Lift(centre);
    const double x[3] = {1.0, 0.0, 0.0};
    const double y[3] = {0.0, 1.0, 0.0};
    const double z[3] = {0.0, 0.0, 1.0};
    const Point3 p = Lift(point);
    std::int16_t offPlane = 0;
    long rc = 0;
    // The points are lifted to 3-D because the library call takes 3-D data. Axis x has angle 0 and
    // y has a quarter turn, so a point straight above the centre gives pi/2.
    BSPlaneAngle(0, origin.v, x, y, z, p.v, &offPlane, angle, &rc);
    return rc;
}

// Intersection of the line through a, b with the line through c, d; the library's code.
long IntersectLines(const tagGPosition2d& a, const tagGPosition2d& b, const tagGPosition2d& c, const tagGPosition2d& d,
                    tagGPosition2d* out)
{
    const Point3 pa = Lift(a), pb = Lift(b), pc = Lift(c), pd = Lift(d);
    Point3 x{{0.0, 0.0, 0.0}};
    long rc = 0;
    BSIntersectTwoLines(&rc, pa.v, pb.v, pc.v, pd.v, x.v);
    if (rc == 0)
        *out = Pos(x.v[0], x.v[1]);
    // On a nonzero code *out keeps its old value, so callers must test the result before reading
    // the point.
    return rc;
}

// The circles of one radius about two points: no, one or two meeting points (the spline
// library's circle solver), the one to the right of a -> b first.  Circles that touch within
// the distance tolerance meet once, at the chord's midpoint.
long CircleCircle(const tagGPosition2d& a, const tagGPosition2d& b, double radius, int* count, tagGPosition2d points[2])
{
    *count = 0;
    // Coincident points, a zero radius and a NaN radius all return 0 with count 0. Success
    // therefore does not imply a point, and callers have to check the count too.
    if (Distance(a, b) < GetDistanceTolerance() || !(std::fabs(radius) > 0.0))
        return 0;
    const Point3 ca = Lift(a), cb = Lift(b);
    const double up[3] = {0.0, 0.0, 1.0};
    double found[2][3];
    std::int16_t n = 0;
    long rc = 0;
    BSCircleCircleIntersect(ca.v, std::fabs(radius), up, cb.v, std::fabs(radius), up, &n, found, &rc);
    if (rc != 0 || n == 0)
        return rc;
    const tagGPosition2d mid = Mid(a, b);
    // Both slots receive the midpoint, so reading either one is valid when the count is 1.
    if (n == 1) {
        points[0] = points[1] = mid;
        *count = 1;
        return 0;
    }
    points[0] = Pos(found[0][0], found[0][1]);
    points[1] = Pos(found[1][0], found[1][1]);
    // A positive cross product puts points[0] left of a -> b, hence the swap. For a = (0,0), b =
    // (2,0) and radius sqrt(2) the result is (1,-1) first, then (1,1).
    if (Cross(Diff(b, a), Diff(points[0], mid)) > 0.0)
        std::swap(points[0], points[1]);
    *count = 2;
    return 0;
}

// Saves the square root where distances are only ranked. A limit compared with this result is
// measured in squared length.
double SquaredDistance(const tagGPosition2d& a, const tagGPosition2d& b)
{
    const tagGVector2d d = Diff(b, a);
    return Dot(d, d);
}

// The whole circle part of an arc about `centre`, angles computed from start and end.
void FinishCircularArc(const tagGPosition2d& centre, unsigned char orientation, const tagGPosition2d& start,
                       const tagGPosition2d& end, GArc2d* arc, Status& st)
{
    arc->center = centre;
    arc->minorMajorRatio = 1.0;
    arc->orientation = orientation;
    // Three zeros ask for the major axis and both angles to be computed. Centre, ratio and
    // orientation are already stored by then, so a failure leaves the arc partly filled and only
    // the status tells.
    const long given[3] = {0, 0, 0};
    long nested = 0;
    ZKStAngEndAngMaj2d(&start, &end, &centre, orientation, given, &arc->majorAxis, &arc->startAngle, &arc->endAngle,
                       &nested);
    st.Take(nested);
}

// Orientation of an arc from start to end that bulges through the direction point.
unsigned char SenseThrough(const tagGPosition2d& start, const tagGPosition2d& end, const tagGPosition2d& through)
{
    // For start (0,0), end (2,0) and through (1,-1) the product is 2, giving 1, counter-clockwise:
    // the arc dips below the chord. A point on the chord's line gives 0 and also counts as
    // counter-clockwise.
    return Cross(Diff(end, through), Diff(start, through)) >= 0.0 ? 1 : 0;
}

}  // namespace

// ---- angle services --------------------------------------------------------------------------

void ZKCalcSweepFromAngle2d(unsigned char orientation, double startAngle, double endAngle, double* sweep, long* status)
{
    Status st(status);
    double s = startAngle;
    double e = endAngle;
    // The seam is rewritten so that a counter-clockwise arc leaves from 0 and arrives at 2pi, and
    // a clockwise one the reverse. Angles 0 and 0 thus give a full turn in either sense, while
    // equal angles elsewhere, such as pi and pi, give 0. The comparisons are exact, so values
    // merely close to the seam are not rewritten.
    if (orientation != 0) {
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
    double d = e - s;
    // This has to precede the wrap below, or a rounding difference of the wrong sign would turn an
    // empty sweep into almost a full turn.
    if (std::fabs(d) < kTiny) {
        *sweep = 0.0;
        return;
    }
    // The sweep comes out as a positive amount in both senses. Counter-clockwise from 3pi/2 to
    // pi/2 gives -pi, plus 2pi is pi; clockwise from pi/2 to 3pi/2 gives pi, minus 2pi is -pi,
    // negated to pi.
    if (orientation != 0) {
        if (d < 0.0)
            d += kTwoPi;
    } else {
        if (d > 0.0)
            d -= kTwoPi;
        d = -d;
    }
    *sweep = d;
}

// Steps from the start angle by the sweep in the arc's sense. At most one turn is added or
// removed, so startAngle has to lie within 0 to 2pi for the end to do so.
void ZKCalcAngleFromSweep2d(unsigned char orientation, double startAngle, double sweep, double* endAngle, long* status)
{
    Status st(status);
    const double rel = GetRelativeTolerance();
    // Empty and full turns are refused, and the negated form also rejects NaN. *endAngle is not
    // written in that case.
    if (!(sweep >= rel && sweep <= kTwoPi - rel)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    double e = 0.0;
    if (orientation != 0) {
        // An end at exactly 2pi is kept, matching the counter-clockwise seam. From pi with a sweep
        // of 3pi/2 the sum 5pi/2 wraps to pi/2.
        e = startAngle + sweep;
        if (e > kTwoPi)
            e -= kTwoPi;
    } else {
        // From pi/2 with a sweep of pi the difference -pi/2 wraps to 3pi/2.
        e = startAngle - sweep;
        if (e < rel)
            e += kTwoPi;
    }
    *endAngle = e;
}

// Fills in whichever of major axis, start angle and end angle the caller has not supplied. With
// centre (0,0), start (1,0) and end (0,1), counter-clockwise yields 0 and pi/2, clockwise 2pi and
// pi/2.
void ZKStAngEndAngMaj2d(const tagGPosition2d* start, const tagGPosition2d* end, const tagGPosition2d* centre,
                        unsigned char orientation, const long given[3], tagGVector2d* majorAxis, double* startAngle,
                        double* endAngle, long* status)
{
    Status st(status);
    // The limit is compared with a squared distance. The test runs even when all three values are
    // given, so coincident ends are refused in every case.
    if (SquaredDistance(*start, *end) < BSTolerances[2]) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The flags stand for major axis, start angle and end angle in that order. A nonzero flag
    // means the caller's value is an input and stays untouched.
    const bool majorGiven = given[0] != 0;
    const bool startGiven = given[1] != 0;
    const bool endGiven = given[2] != 0;
    bool startSettled = startGiven;
    if (!majorGiven || !startGiven) {
        const tagGVector2d v = Diff(*start, *centre);
        const double r = Length(v);
        // A start on the centre has no radius and no angle.
        if (r < GetDistanceTolerance()) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        // Scaling to unit length makes the axis tests below independent of the arc's radius.
        const tagGVector2d u = Scale(1.0 / r, v);
        if (!startGiven) {
            // Starts on an axis get the constant itself rather than a computed angle, which keeps
            // rounding out. On the positive x axis the orientation decides between 0 and 2pi.
            if (std::fabs(u.y) < kTiny) {
                *startAngle = u.x < 0.0 ? kPi : (orientation != 0 ? 0.0 : kTwoPi);
                startSettled = true;
            } else if (std::fabs(u.x) < kTiny) {
                *startAngle = u.y < 0.0 ? 1.5 * kPi : 0.5 * kPi;
                startSettled = true;
            }
        }
        // The axis lies along +x with the radius as its length, so the arc's angles are plain
        // plane angles and need no rotation.
        if (!majorGiven)
            *majorAxis = Vec(r, 0.0);
    }
    if (startGiven && endGiven)
        return;
    if (!startSettled) {
        double a = 0.0;
        if (!st.Library(PlaneAngle(*centre, *start, &a)))
            return;
        // The library may report a start just past the seam as nearly 0; a clockwise arc must
        // begin at 2pi there.
        if (a < kTiny && orientation == 0)
            a = kTwoPi;
        *startAngle = a;
    }
    if (!endGiven) {
        double a = 0.0;
        const long rc = PlaneAngle(*centre, *end, &a);
        *endAngle = a;
        if (!st.Library(rc))
            return;
        // The mirror of the start rule: a counter-clockwise arc reaching the positive x axis ends
        // at 2pi, not 0.
        if (a < kTiny && orientation != 0)
            a = kTwoPi;
        *endAngle = a;
    }
}

// Moves angles within 1e-10 of the wrong side of the seam to the side the orientation calls for.
// ZKCalcSweepFromAngle2d matches the seam exactly, so nearly-seam values need this first to be
// read as intended. Other angles are left alone.
void ZKArcCheckParameter2d(GArc2d* arc, long* status)
{
    Status st(status);
    const double eps = 1e-10;
    if (arc->orientation != 0) {
        if (std::fabs(arc->startAngle - kTwoPi) < eps)
            arc->startAngle = 0.0;
        if (std::fabs(arc->endAngle) < eps)
            arc->endAngle = kTwoPi;
    } else {
        if (std::fabs(arc->startAngle) < eps)
            arc->startAngle = kTwoPi;
        if (std::fabs(arc->endAngle - kTwoPi) < eps)
            arc->endAngle = 0.0;
    }
}

// ---- circle services -------------------------------------------------------------------------

void ZKCircleCenter2d(const tagGPosition2d* p1, const tagGPosition2d* p2, const tagGPosition2d* p3,
                      tagGPosition2d* centre, unsigned char* orientation, long* status)
{
    Status st(status);
    const Point3 a = Lift(*p1), b = Lift(*p2), c = Lift(*p3);
    // The library's flag: 0 not on one line, 1 or 2 on one line (inside or outside p1-p2).
    double where = 0.0;
    long flag = 0;
    long rc = 0;
    // Points on one line have parallel bisectors and no circle, so they are turned away before any
    // direction is built.
    BSPointsCollinear(&rc, a.v, b.v, c.v, &where, &flag);
    if (!st.Library(rc))
        return;
    if (flag != 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // n = (p3 - p2) x (p1 - p2): along +z when p1, p2, p3 run counter-clockwise.
    const double nz = Cross(Diff(*p3, *p2), Diff(*p1, *p2)) >= 0.0 ? 1.0 : -1.0;
    // (v x n) for a planar v and n = (0, 0, nz) is nz * (v.y, -v.x).
    const tagGVector2d v1 = Diff(*p1, *p2);
    const tagGVector2d v2 = Diff(*p3, *p2);
    // These are the directions of the perpendicular bisectors of p1-p2 and p3-p2. The sign nz
    // reverses both but leaves the lines themselves unchanged; it matters only for the
    // orientation.
    double d1[3] = {nz * v1.y, -nz * v1.x, 0.0};
    double d2[3] = {nz * v2.y, -nz * v2.x, 0.0};
    BSNormalizeVector(&rc, d1);
    if (!st.Library(rc))
        return;
    BSNormalizeVector(&rc, d2);
    if (!st.Library(rc))
        return;
    const Point3 m1 = Lift(Mid(*p1, *p2));
    const Point3 m2 = Lift(Mid(*p3, *p2));
    std::int16_t parallel = 0;
    double gap = 0.0;
    double c1[3] = {0.0, 0.0, 0.0};
    double c2[3] = {0.0, 0.0, 0.0};
    // The bisectors lie in one plane and cross at the centre, so the two closest points agree up
    // to rounding and their average is taken. For (1,0), (0,1), (-1,0) the bisectors y = x and y =
    // -x give (0,0), with nz = 1 and orientation 1.
    BSLineLineClosestPoints(&rc, m1.v, m2.v, d1, d2, &parallel, &gap, c1, c2);
    if (!st.Library(rc))
        return;
    *centre = Pos(0.5 * (c1[0] + c2[0]), 0.5 * (c1[1] + c2[1]));
    *orientation = nz >= 0.0 ? 1 : 0;
}

namespace {

// The chord data shared by the two-point circle services: half chord, midpoint and the unit
// normal of the chord.
struct Chord {
    double half;
    tagGPosition2d mid;
    tagGUnitVector2d normal;
};

// Returns false with the status already set, so callers simply return. Points too close together
// are refused because their chord has no usable direction.
bool ChordOf(const tagGPosition2d& p1, const tagGPosition2d& p2, Chord* chord, Status& st)
{
    chord->half = 0.5 * Distance(p1, p2);
    if (chord->half < GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return false;
    }
    chord->mid = Mid(p1, p2);
    const tagGUnitVector2d u = BuildUnitVector2d(p1, p2);
    const tagGVector2d n = GetPerpVector2d(u);
    if (Length(n) < DBL_EPSILON) {
        st.Fail(ZK_SHORT_VECTOR);
        return false;
    }
    chord->normal = BuildUnitVector2d(n.x, n.y);
    return true;
}

}  // namespace

// Returns both possible centres and the index of the one on the same side of the chord as `side`.
// On failure the index is 0 and the centres are not written.
void ZKCentersCircleBy2PtsRad2d(const tagGPosition2d* p1, const tagGPosition2d* p2, double radius,
                                const tagGPosition2d* side, tagGPosition2d centres[2], long* sideIndex, long* status)
{
    Status st(status);
    *sideIndex = 0;
    Chord chord{};
    if (!ChordOf(*p1, *p2, &chord, st))
        return;
    // Squared distance from chord to centre, by Pythagoras. Radius 5 and a chord of 6 give 25 - 9
    // = 16, so the centres lie 4 either side of the midpoint. At q = 0 both fall on the midpoint.
    const double q = radius * radius - chord.half * chord.half;
    // No circle of this radius passes through both points.
    if (q < 0.0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double m = std::sqrt(q);
    GLine2d line{};
    long nested = 0;
    // The line runs along the chord's normal with parameter 0 at the midpoint, so the sign of a
    // point's parameter tells its side. A point level with the chord gives 0 and selects index 0.
    ZKLineByPtDirStEnd2d(&line, &chord.mid, &chord.normal, -m, m, &nested);
    centres[0] = Add(chord.mid, -m, chord.normal);
    centres[1] = Add(chord.mid, m, chord.normal);
    double ts = 0.0;
    ZKLineGetParameterFromPosition2d(&line, side, &ts, &nested);
    *sideIndex = ts > 0.0 ? 1 : 0;
}

// Finds the same two centres but returns one, chosen by where nearPoint falls along the line
// joining them.
void ZKCenterArcBy2PtsRad2d(const tagGPosition2d* p1, const tagGPosition2d* p2, double radius,
                            const tagGPosition2d* nearPoint, tagGPosition2d* centre, long* status)
{
    Status st(status);
    Chord chord{};
    if (!ChordOf(*p1, *p2, &chord, st))
        return;
    const double q = radius * radius - chord.half * chord.half;
    if (q < 0.0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double m = std::sqrt(q);
    const tagGPosition2d c1 = Add(chord.mid, -m, chord.normal);
    const tagGPosition2d c2 = Add(chord.mid, m, chord.normal);
    // Parameterised from c1 (0) through the midpoint (m) to c2 (2m).
    GLine2d line{c1, chord.normal, 0.0, 2.0 * m};
    long nested = 0;
    double t = 0.0;
    ZKLineGetParameterFromPosition2d(&line, nearPoint, &t, &nested);
    // With radius 5 and m = 4 the centres sit at 0 and 8, and their circles overlap from 3 to 5
    // along the line. Up to 3 the point can only be in the first circle and gives c1; from 5 on it
    // gives c2. Inside the overlap the nearer rim decides: 4 to 5 is closer to the first circle's
    // rim at 5 and gives c1, 3 to 4 gives c2.
    const double r = radius;
    *centre = (t <= 2.0 * m - r || (m <= t && t < r)) ? c1 : c2;
}

// ---- constructors ----------------------------------------------------------------------------

void ZKArcByCtrStEnd2d(const tagGPosition2d* centre, const tagGPosition2d* start, const tagGPosition2d* end,
                       GArc2d* arc, long* status)
{
    Status st(status);
    if (start->IsEqual(*end)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The sense is fixed as counter-clockwise. The radius is taken from start; end contributes
    // only its direction from the centre.
    FinishCircularArc(*centre, 1, *start, *end, arc, st);
}

void ZKArcByStEndPtOn2d(const tagGPosition2d* start, const tagGPosition2d* end, const tagGPosition2d* on, GArc2d* arc,
                        long* status)
{
    Status st(status);
    if (start->IsEqual(*end)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition2d centre{};
    unsigned char orientation = 1;
    long nested = 0;
    // `on` goes in as the middle point, so the returned orientation is that of start -> on -> end
    // and the finished arc passes through it. Three points on one line fail here.
    ZKCircleCenter2d(start, on, end, &centre, &orientation, &nested);
    if (!st.Take(nested))
        return;
    FinishCircularArc(centre, orientation, *start, *end, arc, st);
}

void ZKArcByStEndRadDir2d(const tagGPosition2d* start, double radius, const tagGPosition2d* end,
                          const tagGPosition2d* direction, GArc2d* arc, long* status)
{
    Status st(status);
    const double e = BSTolerances[1];
    if (radius < e) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double c = Distance(*start, *end);
    // A chord longer than the diameter cannot fit on the circle, apart from an excess of up to e.
    if (c > 2.0 * radius + e) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition2d centre{};
    // Near a half circle the midpoint serves as centre, including chords slightly too long for the
    // two circles to meet. The stored radius is then half the chord rather than the radius passed
    // in.
    if (2.0 * radius - e < c) {
        centre = Mid(*start, *end);
    } else {
        int count = 0;
        tagGPosition2d pts[2];
        if (!st.Library(CircleCircle(*start, *end, radius, &count, pts)))
            return;
        if (count < 1) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        centre = pts[0];
        // The two centres mirror each other across the chord, so the farther one is on the side
        // away from the direction point. That choice makes the arc bulging toward the point the
        // shorter one. With ends (0,0), (2,0), radius sqrt(2) and direction (1,-1) it picks (1,1),
        // a quarter turn.
        if (count >= 2)
            centre = SquaredDistance(pts[0], *direction) > SquaredDistance(pts[1], *direction) ? pts[0] : pts[1];
    }
    FinishCircularArc(centre, SenseThrough(*start, *end, *direction), *start, *end, arc, st);
}

namespace {

// The centre of a circle through start and end whose start lies at the given angle: on the
// line through start along (cos a, sin a) and on the perpendicular bisector of the chord.
bool CentreByStartAngle(const tagGPosition2d& start, const tagGPosition2d& end, double a, tagGPosition2d* centre,
                        Status& st)
{
    double u[3] = {end.x - start.x, end.y - start.y, 0.0};
    long rc = 0;
    BSNormalizeVector(&rc, u);
    if (!st.Library(rc))
        return false;
    const tagGPosition2d mid = Mid(start, end);
    const tagGPosition2d along = Add(start, Vec(std::cos(a), std::sin(a)));
    const tagGPosition2d across = Add(mid, Vec(u[1], -u[0]));
    // For start (1,0), end (0,1) and angle 0 the radius line y = 0 meets the bisector y = x at
    // (0,0). An angle perpendicular to the chord makes the lines parallel, with no finite centre.
    return st.Library(IntersectLines(start, along, mid, across, centre));
}

// Completes a counter-clockwise arc whose start angle is dictated by the caller. The angle is
// stored as passed, without wrapping.
void FinishGivenStart(const tagGPosition2d& centre, double radius, double startAngle, const tagGPosition2d& start,
                      const tagGPosition2d& end, GArc2d* arc, Status& st)
{
    arc->center = centre;
    arc->majorAxis = Vec(radius, 0.0);
    arc->minorMajorRatio = 1.0;
    arc->orientation = 1;
    arc->startAngle = startAngle;
    // Axis and start angle are marked as given, so they must be set before the call; only the end
    // angle is computed.
    const long given[3] = {1, 1, 0};
    long nested = 0;
    ZKStAngEndAngMaj2d(&start, &end, &centre, 1, given, &arc->majorAxis, &arc->startAngle, &arc->endAngle, &nested);
    st.Take(nested);
}

}  // namespace

void ZKArcByStEndStAng2d(const tagGPosition2d* start, const tagGPosition2d* end, double startAngle, GArc2d* arc,
                         long* status)
{
    Status st(status);
    if (start->IsEqual(*end)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition2d centre{};
    if (!CentreByStartAngle(*start, *end, startAngle, &centre, st))
        return;
    // No radius is passed in, so it is measured from the centre just found.
    FinishGivenStart(centre, Distance(centre, *start), startAngle, *start, *end, arc, st);
}

void ZKArcByStEndRadStAng2d(const tagGPosition2d* start, const tagGPosition2d* end, double radius, double startAngle,
                            GArc2d* arc, long* status)
{
    Status st(status);
    if (start->IsEqual(*end)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition2d centre{};
    if (!CentreByStartAngle(*start, *end, startAngle, &centre, st))
        return;
    FinishGivenStart(centre, radius, startAngle, *start, *end, arc, st);
}

// The start and end angles are both known here, so they are stored directly and ZKStAngEndAngMaj2d
// is not needed.
void ZKArcByStEndStAngSwAng2d(const tagGPosition2d* start, const tagGPosition2d* end, double startAngle, double sweep,
                              GArc2d* arc, long* status)
{
    Status st(status);
    // A full turn would bring the end back onto the start, which contradicts two distinct points.
    if (start->IsEqual(*end) || std::fabs(sweep - kTwoPi) < kTiny) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double s = startAngle;
    double e = s + sweep;
    if (e > kTwoPi)
        e -= kTwoPi;
    tagGPosition2d centre{};
    // The centre lies on the radius through each end at that end's own angle. With start (1,0),
    // end (0,1), angle 0 and sweep pi/2, the lines y = 0 and x = 0 meet at (0,0).
    const long rc = IntersectLines(*start, Add(*start, Vec(std::cos(s), std::sin(s))), *end,
                                   Add(*end, Vec(std::cos(e), std::sin(e))), &centre);
    // Handled as the half turn, where both radii lie along the chord and have no single crossing,
    // but the centre is the chord's midpoint. Other nonzero codes are failures.
    if (rc == 46) {
        centre = Mid(*start, *end);
    } else if (!st.Library(rc)) {
        return;
    }
    arc->center = centre;
    arc->majorAxis = Vec(Distance(centre, *start), 0.0);
    arc->minorMajorRatio = 1.0;
    arc->orientation = 1;
    arc->startAngle = s;
    arc->endAngle = e;
}

// Unlike ZKArcByStEndRadDir2d, this can produce arcs longer than a half turn, since the sweep
// picks the centre and the direction point only sets the orientation.
void ZKArcByStEndSwAngDir2d(const tagGPosition2d* start, const tagGPosition2d* end, double sweep,
                            const tagGPosition2d* direction, GArc2d* arc, long* status)
{
    Status st(status);
    if (start->IsEqual(*end)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double s2 = std::sin(0.5 * sweep);
    if (std::fabs(s2) < DBL_EPSILON) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double chord = Distance(*start, *end);
    // Follows from chord = 2 r sin(sweep / 2): a chord of 2 and a sweep of pi/2 give r = 1.414.
    // The test above keeps the divisor away from zero for empty and full turns.
    const double r = chord / (2.0 * s2);
    const double e = BSTolerances[1];
    // A sine of at most 1 makes 2r no shorter than the chord, so this catches negative radii, for
    // example from a sweep of -pi/2.
    if (chord > 2.0 * r + e) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const unsigned char orientation = SenseThrough(*start, *end, *direction);
    tagGPosition2d centre{};
    if (std::fabs(chord - 2.0 * r) <= e) {
        centre = Mid(*start, *end);
    } else {
        int count = 0;
        tagGPosition2d pts[2];
        if (!st.Library(CircleCircle(*start, *end, r, &count, pts)))
            return;
        if (count < 1) {
            st.Fail(ZK_NO_SOLUTION);
            return;
        }
        centre = pts[0];
        if (count >= 2) {
            double gap[2] = {0.0, 0.0};
            // Seen in the arc's sense, one centre turns through the sweep and the other through
            // 2pi minus the sweep, so both are measured and the closer match wins.
            for (int i = 0; i < 2; ++i) {
                tagGVector2d a = Diff(*start, pts[i]);
                tagGVector2d b = Diff(*end, pts[i]);
                // Clockwise from start to end is the same turn as counter-clockwise from end to
                // start, hence the exchange.
                if (orientation == 0)
                    std::swap(a, b);
                double angle = 0.0;
                long nested = 0;
                ZKAng2Vec2d(&a, &b, &angle, &nested);
                if (!st.Take(nested))
                    return;
                gap[i] = std::fabs(angle - sweep);
            }
            centre = gap[0] < gap[1] ? pts[0] : pts[1];
        }
    }
    FinishCircularArc(centre, orientation, *start, *end, arc, st);
}

namespace {

// The centre of the circle tangent to the line at touch and passing through end: on the normal
// at touch and on the perpendicular bisector of touch and end.
bool CentreByTangent(const GLine2d& tangent, const tagGPosition2d& touch, const tagGPosition2d& end,
                     tagGPosition2d* centre, Status& st)
{
    const tagGVector2d d = Vec(tangent.direction);
    const tagGUnitVector2d u = BuildUnitVector2d(touch, end);
    const tagGPosition2d mid = Mid(touch, end);
    // For touch (0,0), direction (1,0) and end (1,1) the normal x = 0 meets the bisector x + y = 1
    // at (0,1). An end on the tangent line makes the two parallel, and no circle exists.
    return st.Library(IntersectLines(touch, Add(touch, Perp(d)), mid, Add(mid, Vec(u.y, -u.x)), centre));
}

}  // namespace

void ZKArcByTanLnTanPtEnd2d(const GLine2d* tangent, const tagGPosition2d* touch, const tagGPosition2d* end, GArc2d* arc,
                            long* status)
{
    Status st(status);
    if (touch->IsEqual(*end)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition2d centre{};
    if (!CentreByTangent(*tangent, *touch, *end, &centre, st))
        return;
    const tagGUnitVector2d toCentre = BuildUnitVector2d(*touch, centre);
    // A centre left of the tangent direction means counter-clockwise, so the arc leaves touch
    // along that direction. Reversing the tangent selects the rest of the same circle.
    const unsigned char orientation = Cross(Vec(tangent->direction), Vec(toCentre)) >= 0.0 ? 1 : 0;
    FinishCircularArc(centre, orientation, *touch, *end, arc, st);
}

// Builds a cubic with the arc's end points and end tangents instead of the arc itself. The caller
// supplies room for 4 poles and 8 knots; nothing is allocated here.
void ZKCurveByTanLnTanPtEnd2d(const GLine2d* tangent, const tagGPosition2d* touch, const tagGPosition2d* end,
                              GBspCurve2d* curve, long* status)
{
    Status st(status);
    if (touch->IsEqual(*end)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (curve->pPoles == nullptr || curve->pKnots == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition2d centre{};
    if (!CentreByTangent(*tangent, *touch, *end, &centre, st))
        return;
    const double k = 0.4 * Distance(*touch, *end);
    const tagGVector2d d = Vec(tangent->direction);
    const tagGVector2d v = Vec(BuildUnitVector2d(centre, *end));
    // First guess for the tangent at the end: the radius direction turned a quarter
    // counter-clockwise.
    tagGVector2d w = Vec(-v.y, v.x);
    const tagGVector2d fromTouch = Vec(BuildUnitVector2d(*touch, centre));
    // w must point back along the arc, since the third pole lies before the end. For touch (0,0),
    // direction (1,0), end (1,1) and centre (0,1) the product is -1, so w becomes (0,-1). With k =
    // 0.566 the poles are (0,0), (0.566,0), (1,0.434), (1,1).
    if (Cross(fromTouch, d) * Cross(v, w) < 0.0)
        w = Vec(v.y, -v.x);
    curve->pPoles[0] = *touch;
    curve->pPoles[1] = Add(*touch, k, d);
    curve->pPoles[2] = Add(*end, k, w);
    curve->pPoles[3] = *end;
    // Fourfold knots at 0 and 1 make this a single cubic Bezier span that begins at the first pole
    // and ends at the last. The counts must agree: 4 poles plus order 4 is 8 knots.
    const double knots[8] = {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0};
    for (int i = 0; i < 8; ++i)
        curve->pKnots[i] = knots[i];
    curve->pWeights = nullptr;
    curve->rational = 0;
    curve->numPoles = 4;
    curve->numKnots = 8;
    curve->order = 4;
    curve->length = -1.0;
    curve->form = FORM_OPEN;
    curve->scope = PLANAR;
    curve->properties = 0;
    curve->pCurve = nullptr;
}
