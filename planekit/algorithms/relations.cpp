// Relations between two planar elements: concentric conics, parallel and colinear lines, and
// typed curves perpendicular or tangent at a given point or at any of their intersections.
#include "fillet_support.h"

namespace planekit {

namespace {

// Picks the test in Holds, and in TypedRelation decides whether an overlap alone settles the
// answer.
enum class Relation {
    Perpendicular,
    Tangent
};

// Works for any two records that have a center. Only the distance between centers counts, so
// radii, axes and sweep play no part. The flag is zeroed before the curves are checked, so a
// failed call with a valid flag leaves 0.
template <typename A, typename B>
void Concentric(const A* a, const B* b, long* flag, long* status)
{
    Status st(status);
    if (flag == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *flag = 0;
    if (a == nullptr || b == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *flag = Distance(a->center, b->center) < GetDistanceTolerance() ? 1 : 0;
}

// The unit tangent of a curve at its point nearest p (a line's direction).
bool TangentAt(const GTypedCurve2d& c, const tagGPosition2d& p, tagGVector2d& t, Status& st)
{
    if (c.type == GEOM_LINE2D) {
        t = Vec(static_cast<const GLine2d*>(c.pRecord)->direction);
    } else {
        double u = 0.0;
        if (!Run(st, [&](long* z) { ZKGTypedCurveGetParameterFromPosition2d(&c, &p, &u, z); }) ||
            !Run(st, [&](long* z) { ZKTCvTanVec2d(&c, u, &t, z); }))
            return false;
    }
    // Holds reads the cross product as the sine of an angle, which is true only for unit vectors.
    // A near-zero tangent has no usable direction and fails here, before the division.
    const double len = Length(t);
    if (len < kTiny) {
        st.Fail(ZK_NO_TANGENT);
        return false;
    }
    t = Scale(1.0 / len, t);
    return true;
}

// Tangent accepts opposite directions too, because the sign of the cross product is dropped. With
// a tolerance of 1e-6, for instance, the sine may reach 0.001, about 0.06 degrees.
bool Holds(Relation r, const tagGVector2d& t1, const tagGVector2d& t2)
{
    if (r == Relation::Perpendicular)
        return t1.IsOrthogonal(t2) != 0;
    return std::fabs(Cross(t1, t2)) < 1000.0 * GetDistanceTolerance();
}

// The return value tells whether both tangents could be found; the answer itself is in yes, which
// is set only when true is returned.
bool HoldsAt(Relation r, const GTypedCurve2d& a, const GTypedCurve2d& b, const tagGPosition2d& p, bool& yes, Status& st)
{
    tagGVector2d t1{}, t2{};
    if (!TangentAt(a, p, t1, st) || !TangentAt(b, p, t2, st))
        return false;
    yes = Holds(r, t1, t2);
    return true;
}

// A point with a value restricts the test to that place. A point for which IsNull is true asks for
// a search: two lines are compared by direction, other pairs at their intersections until one
// satisfies r. The pointer itself must not be null in either case.
void TypedRelation(Relation r, const GTypedCurve2d* a, const GTypedCurve2d* b, const tagGPosition2d* point, long* flag,
                   long* status)
{
    Status st(status);
    if (flag == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *flag = 0;
    if (a == nullptr || b == nullptr || a->pRecord == nullptr || b->pRecord == nullptr || point == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double tol = GetDistanceTolerance();
    bool yes = false;
    if (point->IsNull() == 0) {
        double da = 0.0, db = 0.0;
        if (!Run(st, [&](long* z) { ZKMinDistPtTCv2d(a, point, &da, z); }) ||
            !Run(st, [&](long* z) { ZKMinDistPtTCv2d(b, point, &db, z); }))
            return;
        // The given point must lie on both curves, closer than the tolerance; otherwise the call
        // fails instead of answering 0.
        if (da >= tol || db >= tol) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        if (HoldsAt(r, *a, *b, *point, yes, st))
            *flag = yes ? 1 : 0;
        return;
    }
    // Directions settle this case without an intersection, so parallel lines with a gap between
    // them count as tangent, and perpendicular segments need not touch.
    if (a->type == GEOM_LINE2D && b->type == GEOM_LINE2D) {
        const tagGVector2d d1 = Vec(static_cast<const GLine2d*>(a->pRecord)->direction);
        const tagGVector2d d2 = Vec(static_cast<const GLine2d*>(b->pRecord)->direction);
        *flag = (r == Relation::Perpendicular ? d1.IsOrthogonal(d2) : d1.IsColinear(d2)) != 0 ? 1 : 0;
        return;
    }
    // A line meets the other curve also beyond its ends: it is lengthened past both boxes.
    GLine2d longer{};
    // These copies share the caller's records. Only the copy's pRecord is redirected to longer,
    // which is declared out here so that it outlives the intersection call.
    GTypedCurve2d ca = *a, cb = *b;
    if (a->type == GEOM_LINE2D || b->type == GEOM_LINE2D) {
        tagGBox2d boxA{}, boxB{};
        if (!Run(st, [&](long* z) { ZKTypedCurveRangeBox2d(a, &boxA, z); }) ||
            !Run(st, [&](long* z) { ZKTypedCurveRangeBox2d(b, &boxB, z); }))
            return;
        boxA |= boxB;
        // The diagonal of the joint box is at least the distance between any two points in it. A
        // unit-direction line from (0,0) to (2,0) and a curve boxed by x 5..9, y -2..2 give about
        // 9.85, so the line's end moves to 11.85, past the curve.
        const double d = Distance(boxA.low, boxA.high);
        GTypedCurve2d& lineCurve = a->type == GEOM_LINE2D ? ca : cb;
        longer = *static_cast<const GLine2d*>(lineCurve.pRecord);
        longer.start -= d;
        longer.end += d;
        lineCurve.pRecord = &longer;
    }
    IntersectionArrays x;
    if (!Run(st, [&](long* z) {
            ZKIntersectTCTC2d(&ca, &cb, &x.numInt, &x.points, &x.params1, &x.params2, &x.numOverlaps, z);
        }))
        return;
    // Curves that share a stretch are tangent along it. For Perpendicular an overlap proves
    // nothing, so its points go through the loop below.
    if (r == Relation::Tangent && x.numOverlaps > 0) {
        *flag = 1;
        return;
    }
    // Curves that never meet are reported as an error, not as a plain 0.
    if (x.numInt == 0 && x.numOverlaps == 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Each overlap adds two entries to points: 3 intersections and 1 overlap give 5 to test.
    for (int i = 0; i < x.numInt + 2 * x.numOverlaps; ++i) {
        if (!HoldsAt(r, ca, cb, x.points[i], yes, st))
            return;
        if (yes) {
            *flag = 1;
            return;
        }
    }
}

}  // namespace

}  // namespace planekit

using namespace planekit;

void ZKTwoArcsConcentric2d(const GArc2d* a, const GArc2d* b, long* flag, long* status)
{
    Concentric(a, b, flag, status);
}

void ZKTwoEllipsesConcentric2d(const GEllipse2d* a, const GEllipse2d* b, long* flag, long* status)
{
    Concentric(a, b, flag, status);
}

void ZKArcEllipseConcentric2d(const GArc2d* a, const GEllipse2d* b, long* flag, long* status)
{
    Concentric(a, b, flag, status);
}

void ZKTwoLnsParallel2d(const GLine2d* a, const GLine2d* b, long* flag, long* status)
{
    Status st(status);
    if (flag == nullptr || a == nullptr || b == nullptr) {
        if (flag != nullptr)
            *flag = 0;
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *flag = Vec(a->direction).IsColinear(Vec(b->direction)) != 0 ? 1 : 0;
}

// Once the directions agree, a single shared point is enough, so only a's root point is tested
// against b.
void ZKTwoLnsColinear2d(const GLine2d* a, const GLine2d* b, long* flag, long* status)
{
    Status st(status);
    if (flag == nullptr || a == nullptr || b == nullptr) {
        if (flag != nullptr)
            *flag = 0;
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *flag = 0;
    double t = 0.0;
    tagGPosition2d foot{};
    long code = 0;
    if (!Run(st, [&](long* z) { ZKLineIsPositionOnLine2d(b, &a->rootPoint, &t, &foot, &code, z); }))
        return;
    *flag = Vec(a->direction).IsColinear(Vec(b->direction)) != 0 && code > 0 ? 1 : 0;
}

void ZKTwoGTypedCurvesPerpendicular2d(const GTypedCurve2d* a, const GTypedCurve2d* b, const tagGPosition2d* point,
                                      long* flag, long* status)
{
    TypedRelation(Relation::Perpendicular, a, b, point, flag, status);
}

void ZKTwoGTypedCurvesTangent2d(const GTypedCurve2d* a, const GTypedCurve2d* b, const tagGPosition2d* point, long* flag,
                                long* status)
{
    TypedRelation(Relation::Tangent, a, b, point, flag, status);
}
