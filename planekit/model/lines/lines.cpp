// Bounded planar lines: construction, accessors, parameters and ratios, tests, edits and the
// point-to-line services of locates and minimum distances.
#include "model_support.h"

#include <algorithm>

using namespace planekit;

namespace {

// The direction is a unit vector, so t is a signed distance from rootPoint, not from the start of
// the segment. Root (1, 0), direction (0, 1) and t = 3 give (1, 3).
tagGPosition2d At(const GLine2d& line, double t)
{
    return Add(line.rootPoint, t, line.direction);
}

bool IsColinear(const tagGVector2d& a, const tagGVector2d& b)
{
    return a.IsColinear(b);
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------

void ZKLineSetEndPoints2d(GLine2d* line, const tagGPosition2d* p1, const tagGPosition2d* p2, long* status)
{
    // The root goes to p1 and the range starts at 0. Points (1, 1) and (4, 5) give d = (3, 4),
    // direction (0.6, 0.8) and end = 5.
    Status st(status);
    const tagGVector2d d = Diff(*p2, *p1);
    line->rootPoint = *p1;
    line->start = 0.0;
    // Points closer than the tolerance give no usable direction. The line then becomes a
    // zero-length one along x at p1, and no failure is raised, so callers may pass coincident
    // points.
    if (Length(d) < GetDistanceTolerance()) {
        line->direction = BuildUnitVector2d(1.0, 0.0);
        line->end = 0.0;
        return;
    }
    line->direction = BuildUnitVector2d(d.x, d.y);
    // The direction is d made unit, so this product is the length of d.
    line->end = Dot(d, Vec(line->direction));
}

void ZKLineByPtPt2d(GLine2d* line, const tagGPosition2d* p1, const tagGPosition2d* p2, long* status)
{
    ZKLineSetEndPoints2d(line, p1, p2, status);
}

// The root need not be an end of the segment: start and end are signed distances from it and may
// both lie on one side. The direction is stored as given, so it must already be a unit vector.
void ZKLineByPtDirStEnd2d(GLine2d* line, const tagGPosition2d* root, const tagGUnitVector2d* direction, double start,
                          double end, long* status)
{
    Status st(status);
    // Equal bounds pass and make a zero-length line. A refused range leaves the line untouched.
    if (end < start) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    line->rootPoint = *root;
    line->direction = *direction;
    line->start = start;
    line->end = end;
}

// The angle is in radians from the x axis. A negative length turns the line round: from (0, 0)
// with angle 0 and length -2 the far end is (-2, 0), stored as direction (-1, 0) with end = 2.
void ZKLineByPtAngLen2d(GLine2d* line, const tagGPosition2d* p, double angle, double length, long* status)
{
    const tagGPosition2d q = Add(*p, length, Vec(std::cos(angle), std::sin(angle)));
    ZKLineSetEndPoints2d(line, p, &q, status);
}

// Here p2 supplies only the length, and the angle is absolute rather than measured from p1-p2.
// Points (0, 0) and (3, 4) with angle 0 give a line ending at (5, 0).
void ZKLineByPtPtAng2d(GLine2d* line, const tagGPosition2d* p1, const tagGPosition2d* p2, double angle, long* status)
{
    ZKLineByPtAngLen2d(line, p1, angle, Distance(*p1, *p2), status);
}

void ZKLineByPtPtLen2d(GLine2d* line, const tagGPosition2d* p1, const tagGPosition2d* p2, double length, long* status)
{
    // A length of exactly zero means that the line runs to p2 itself. With another length, p2
    // gives only the direction.
    if (length == 0.0) {
        ZKLineSetEndPoints2d(line, p1, p2, status);
        return;
    }
    const double a = std::atan2(p2->y - p1->y, p2->x - p1->x);
    ZKLineByPtAngLen2d(line, p1, a, length, status);
}

// ---- accessors -------------------------------------------------------------------------------

void ZKLineGetRootPoint2d(const GLine2d* line, tagGPosition2d* root, long* status)
{
    Status st(status);
    *root = line->rootPoint;
}

// Start and end are relative to the root, so this shifts the whole segment.
void ZKLineSetRootPoint2d(GLine2d* line, const tagGPosition2d* root, long* status)
{
    Status st(status);
    line->rootPoint = *root;
}

void ZKLineGetDirectionVector2d(const GLine2d* line, tagGUnitVector2d* direction, long* status)
{
    Status st(status);
    *direction = line->direction;
}

// The bounds are kept, so the segment swings about the root point, which may not be one of its
// ends.
void ZKLineSetDirectionVector2d(GLine2d* line, const tagGUnitVector2d* direction, long* status)
{
    Status st(status);
    line->direction = *direction;
}

void ZKLineGetStartParameter2d(const GLine2d* line, double* start, long* status)
{
    Status st(status);
    *start = line->start;
}

void ZKLineGetEndParameter2d(const GLine2d* line, double* end, long* status)
{
    Status st(status);
    *end = line->end;
}

void ZKLineGetParameterRange2d(const GLine2d* line, double* start, double* end, long* status)
{
    Status st(status);
    *start = line->start;
    *end = line->end;
}

// Each bound is checked against the other one as currently stored, so the order of calls matters
// when both move. To go from [0, 5] to [10, 12], set the end first; setting the start to 10 first
// is refused.
void ZKLineSetStartParameter2d(GLine2d* line, double start, long* status)
{
    Status st(status);
    if (start > line->end) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    line->start = start;
}

// The mirror case of the start setter: to go from [0, 5] to [-10, -5], the start has to be moved
// first.
void ZKLineSetEndParameter2d(GLine2d* line, double end, long* status)
{
    Status st(status);
    if (end < line->start) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    line->end = end;
}

void ZKLineCopy2d(const GLine2d* from, GLine2d* to, long* status)
{
    CopyPlainRecord(from, to, status);
}

// ---- queries ---------------------------------------------------------------------------------

void ZKLineGetEndPoints2d(const GLine2d* line, tagGPosition2d* first, tagGPosition2d* second, long* status)
{
    Status st(status);
    *first = At(*line, line->start);
    *second = At(*line, line->end);
}

void ZKLineGetEndPoint2d(const GLine2d* line, long which, tagGPosition2d* point, long* status)
{
    // Zero picks the start and any other value picks the end.
    Status st(status);
    *point = At(*line, which == 0 ? line->start : line->end);
}

void ZKLineGetLength2d(const GLine2d* line, double* length, long* status)
{
    // The length is measured between the two end positions, so it cannot be negative.
    Status st(status);
    *length = Distance(At(*line, line->start), At(*line, line->end));
}

void ZKLineGetAngle2d(const GLine2d* line, double* angle, long* status)
{
    Status st(status);
    // The angle comes from the end positions, not from the stored direction, so a zero-length line
    // gives 0 whatever its direction.
    const tagGVector2d d = Diff(At(*line, line->end), At(*line, line->start));
    *angle = std::atan2(d.y, d.x);
}

// The result is the signed distance from the root to the projection of p. It is not limited to the
// range, and p need not be on the line.
void ZKLineGetParameterFromPosition2d(const GLine2d* line, const tagGPosition2d* p, double* t, long* status)
{
    Status st(status);
    *t = Dot(Diff(*p, line->rootPoint), Vec(line->direction));
}

void ZKLineGetPositionFromParameter2d(const GLine2d* line, double t, tagGPosition2d* p, long* status)
{
    Status st(status);
    *p = At(*line, t);
}

void ZKLineGetPositionFromRatio2d(const GLine2d* line, double ratio, tagGPosition2d* p, long* status)
{
    Status st(status);
    // Ratios are held to 0..1, so the result stays on the segment. On the range [2, 10] a ratio of
    // 0.25 gives parameter 4.
    if (ratio < 0.0)
        ratio = 0.0;
    if (ratio > 1.0)
        ratio = 1.0;
    *p = At(*line, line->start + ratio * (line->end - line->start));
}

void ZKLineGetApproxMidPoint2d(const GLine2d* line, tagGPosition2d* p, long* status)
{
    ZKLineGetPositionFromRatio2d(line, 0.5, p, status);
}

void ZKLineGetRatioFromPosition2d(const GLine2d* line, const tagGPosition2d* p, double* ratio, long* status)
{
    Status st(status);
    const double tol = GetDistanceTolerance();
    *ratio = -1.0;
    const double t = Dot(Diff(*p, line->rootPoint), Vec(line->direction));
    // A projection beyond an end raises the outside status, but the work goes on and a ratio is
    // still delivered. With range [0, 10] and t = 12 the caller gets ZK_OUTSIDE together with
    // ratio 1.
    if (t > line->end + tol || t < line->start - tol) {
        *ratio = 0.0;
        st.Fail(ZK_OUTSIDE);
    }
    const double span = std::fabs(line->end - line->start);
    // A span within the tolerance cannot serve as a divisor, so the ratio is 0.
    if (span <= tol) {
        *ratio = 0.0;
        return;
    }
    double r = (t - line->start) / span;
    if (r < 0.0)
        r = 0.0;
    else if (r > 1.0 + GetRelativeTolerance())
        r = 1.0;
    *ratio = r;
}

void ZKLineRangeBox2d(const GLine2d* line, tagGBox2d* box, long* status)
{
    Status st(status);
    tagGPosition2d ends[2] = {At(*line, line->start), At(*line, line->end)};
    *box = BuildBox2d(2UL, ends);
}

// Only the direction is tested, so a zero-length line built from coincident points counts as
// horizontal: it stores (1, 0).
void ZKLineHorizontal2d(const GLine2d* line, long* yes, long* status)
{
    Status st(status);
    *yes = IsColinear(Vec(line->direction), Vec(1.0, 0.0)) ? 1 : 0;
}

void ZKLineVertical2d(const GLine2d* line, long* yes, long* status)
{
    Status st(status);
    *yes = IsColinear(Vec(line->direction), Vec(0.0, 1.0)) ? 1 : 0;
}

void ZKLnTwoPtsHorizontal2d(const tagGPosition2d* p1, const tagGPosition2d* p2, long* yes, long* status)
{
    Status st(status);
    *yes = IsColinear(Diff(*p2, *p1), Vec(1.0, 0.0)) ? 1 : 0;
}

void ZKLnTwoPtsVertical2d(const tagGPosition2d* p1, const tagGPosition2d* p2, long* yes, long* status)
{
    Status st(status);
    *yes = IsColinear(Diff(*p2, *p1), Vec(0.0, 1.0)) ? 1 : 0;
}

// The test is against the infinite carrier, as start and end are not read. For a line along x from
// (0, 0) with range [0, 1], the point (5, 0) is on it.
void ZKLineIsPointOn2d(const GLine2d* line, const tagGPosition2d* p, long* on, long* status)
{
    Status st(status);
    const tagGVector2d v = Diff(*p, line->rootPoint);
    // A point at the root gives a vector too short to have a direction, so it is accepted before
    // the colinearity test.
    if (Length(v) < GetDistanceTolerance()) {
        *on = 1;
        return;
    }
    *on = IsColinear(v, Vec(line->direction)) ? 1 : 0;
}

// The sign of the code tells whether p is on the carrier, and its size whether the foot is within
// the segment (1) or beyond it (2). For a line from (0, 0) to (10, 0), (4, 0) gives 1, (12, 0)
// gives 2, (4, 3) gives -1 and (12, 3) gives -2. The parameter and foot are written in each case.
void ZKLineIsPositionOnLine2d(const GLine2d* line, const tagGPosition2d* p, double* t, tagGPosition2d* foot, long* code,
                              long* status)
{
    Status st(status);
    const double tol = GetDistanceTolerance();
    const double param = Dot(Diff(*p, line->rootPoint), Vec(line->direction));
    *t = param;
    const tagGPosition2d f = At(*line, param);
    *foot = f;
    const double d = Distance(f, *p);
    const double span = line->end - line->start;
    // The slack at the ends is tol / span for spans above 1 and tol for shorter ones: a span of 10
    // gives tol / 10, a span of 0.5 gives tol. A zero span takes tol directly, which avoids the
    // division.
    const double h = span > 0.0 ? std::min(tol / span, tol) : tol;
    const bool within = line->start - h < param && param < line->end + h;
    if (d < tol)
        *code = within ? 1 : 2;
    else
        *code = within ? -1 : -2;
}

// Codes 1 and 2 both count, so a point beyond the ends is still colinear. The test is by distance
// from the carrier, whereas ZKLineIsPointOn2d compares directions.
void ZKLnPtColinear2d(const GLine2d* line, const tagGPosition2d* p, long* yes, long* status)
{
    Status st(status);
    double t = 0.0;
    tagGPosition2d foot{};
    long code = 0;
    long nested = 0;
    ZKLineIsPositionOnLine2d(line, p, &t, &foot, &code, &nested);
    *yes = code > 0 ? 1 : 0;
}

// The distance is to the infinite carrier, so the foot may lie outside the segment: for a line
// from (0, 0) to (10, 0), the point (12, 3) gives foot (12, 0) and distance 3. ZKMinDistInfLnPt2d
// can stop at the ends.
void ZKLineGetDistancePtToLine2d(const GLine2d* line, const tagGPosition2d* p, tagGPosition2d* foot, double* distance,
                                 long* status)
{
    Status st(status);
    long on = 0;
    long nested = 0;
    ZKLineIsPointOn2d(line, p, &on, &nested);
    // A point accepted as on the line is returned as its own foot, with a distance of exactly 0.
    if (on != 0) {
        *foot = *p;
        *distance = 0.0;
        return;
    }
    const tagGPosition2d f = At(*line, Dot(Diff(*p, line->rootPoint), Vec(line->direction)));
    *foot = f;
    *distance = Distance(*p, f);
}

void ZKLineValid2d(const GLine2d* line, long* valid, long* status)
{
    Status st(status);
    const double tol = GetDistanceTolerance();
    // The other routines here read parameters as lengths, which holds only for a unit direction. A
    // zero-length line is still valid.
    const bool unit = std::fabs(Length(Vec(line->direction)) - 1.0) <= tol;
    *valid = unit && line->end >= line->start ? 1 : 0;
}

// ---- edits -----------------------------------------------------------------------------------

void ZKLineExtendDistance2d(GLine2d* line, long atStart, double distance, long* status)
{
    // A positive distance lengthens the line at the chosen end and a negative one shortens it. At
    // the start of [2, 5], distance 1 gives [1, 5], while -10 is cut to -3 and gives [5, 5].
    Status st(status);
    double change = distance;
    // Shortening stops at zero length.
    if (change < 0.0 && -change > line->end - line->start)
        change = -(line->end - line->start);
    if (atStart != 0)
        line->start -= change;
    else
        line->end += change;
}

// The chosen end moves to the projection of p, which can also shorten the line. It stops at the
// other end, so start never passes end: on [0, 5], moving the start to a point at -2 gives [-2,
// 5], and to one at 8 gives [5, 5].
void ZKLineExtendToPoint2d(GLine2d* line, long atStart, const tagGPosition2d* p, long* status)
{
    Status st(status);
    const double t = Dot(Diff(*p, line->rootPoint), Vec(line->direction));
    if (atStart != 0)
        line->start = t < line->end ? t : line->end;
    else
        line->end = t >= line->start ? t : line->start;
}

void ZKGLineReverse2d(const GLine2d* from, GLine2d* to, long* status)
{
    Status st(status);
    // Working from a copy lets from and to be the same record.
    const GLine2d source = *from;
    to->rootPoint = source.rootPoint;
    to->direction = tagGUnitVector2d{-source.direction.x, -source.direction.y};
    // The root stays while the direction flips, so the bounds must be negated and swapped to cover
    // the same points: [2, 5] becomes [-5, -2], and the new start is the old end.
    to->start = -source.end;
    to->end = -source.start;
}

void ZKLineTransform2d(const GLine2d* from, const tagGTransf2d* transform, GLine2d* to, long* status)
{
    Status st(status);
    const GLine2d source = *from;
    to->direction = source.direction * *transform;
    to->rootPoint = source.rootPoint * *transform;
    // The bounds are lengths along the direction, so they follow the scaling: a factor of 2 turns
    // [1, 4] into [2, 8].
    to->start = source.start * transform->scaling;
    to->end = source.end * transform->scaling;
}

void ZKLineGetOffset2d(const GLine2d* line, const tagGPosition2d* side, double distance, GLine2d* result, long* status)
{
    Status st(status);
    long on = 0;
    long nested = 0;
    ZKLineIsPointOn2d(line, side, &on, &nested);
    // A point on the carrier does not tell which side is meant, so the call fails before result is
    // written.
    if (on != 0) {
        st.Fail(ZK_LIBRARY_ERROR);
        return;
    }
    const GLine2d source = *line;
    *result = source;
    const tagGUnitVector2d n = BuildUnitVector2d(-source.direction.y, source.direction.x);
    // The normal n points to the left of the direction, and the sign turns the offset toward the
    // side point. For direction (1, 0) at root (0, 0), side (3, -2) and distance 4 move the root
    // to (0, -4). A negative distance moves away from the side point.
    const double sign = Dot(Diff(*side, source.rootPoint), Vec(n)) > 0.0 ? 1.0 : -1.0;
    result->rootPoint = Add(source.rootPoint, sign * distance, n);
}

void ZKLineGetPerp2d(const GLine2d* line, const tagGPosition2d* p, GLine2d* result, long* status)
{
    Status st(status);
    // The new line starts at p, which need not be on the old line, and runs one unit to its left.
    // The normal is taken before any write, so result may be the same record as line.
    const tagGUnitVector2d n = BuildUnitVector2d(-line->direction.y, line->direction.x);
    result->rootPoint = *p;
    result->direction = n;
    result->start = 0.0;
    result->end = 1.0;
}

// ---- point services --------------------------------------------------------------------------

void ZKProjectPointOnLine2d(const tagGPosition2d* p, const GLine2d* line, long noSegmentTest, long* onSegment,
                            tagGPosition2d* foot, long* status)
{
    Status st(status);
    *onSegment = 1;
    const Point3 a = Lift(At(*line, line->start));
    const Point3 b = Lift(At(*line, line->end));
    const Point3 q = Lift(*p);
    Point3 f{{0.0, 0.0, 0.0}};
    long rc = 0;
    BSProjectPointOnLine(&rc, q.v, a.v, b.v, f.v);
    if (!st.Library(rc))
        return;
    *foot = Pos(f.v[0], f.v[1]);
    // Without the segment test, onSegment keeps the 1 set at the top, wherever the foot lies.
    if (noSegmentTest != 0)
        return;
    // The library's flag: 1 when the foot lies on the closed segment, 2 when beyond it (the foot
    // is always on the carrier, so 0 does not occur).
    double where = 0.0;
    long flag = 0;
    BSPointsCollinear(&rc, a.v, b.v, f.v, &where, &flag);
    if (!st.Library(rc))
        return;
    *onSegment = flag == 1 ? 1 : 0;
}

void ZKPointAlongLine2d(const GLine2d* line, const tagGPosition2d* from, const tagGPosition2d* toward, double distance,
                        tagGPosition2d* result, long* status)
{
    Status st(status);
    // The sense of travel is judged from the root point and toward, not from the point where the
    // travel begins. If the two directions are perpendicular, the line's own direction is kept.
    const tagGUnitVector2d u = BuildUnitVector2d(line->rootPoint, *toward);
    tagGUnitVector2d d = line->direction;
    if (Dot(Vec(d), Vec(u)) < 0.0)
        d = BuildUnitVector2d(-d.x, -d.y);
    *result = Add(*from, distance, d);
}

// With infinite set, the foot on the carrier is the answer; otherwise a foot beyond an end is
// replaced by that end. For a line from (0, 0) to (10, 0) and the point (12, 3), the infinite case
// gives t = 12 and distance 3, the bounded one t = 10 and distance about 3.61.
void ZKMinDistInfLnPt2d(const GLine2d* line, const tagGPosition2d* p, long infinite, double* t, tagGPosition2d* nearest,
                        double* distance, long* status)
{
    Status st(status);
    long code = 0;
    tagGPosition2d foot{};
    long nested = 0;
    ZKLineIsPositionOnLine2d(line, p, t, &foot, &code, &nested);
    *distance = 0.0;
    if ((code == 2 || code == -2) && infinite == 0) {
        // The code already says that the foot is outside the range, so comparing with the start
        // alone tells which end is nearer.
        if (*t >= line->start) {
            *t = line->end;
        } else {
            *t = line->start;
        }
        *nearest = At(*line, *t);
        *distance = Distance(*nearest, *p);
        return;
    }
    *nearest = foot;
    *distance = Distance(*p, foot);
}
