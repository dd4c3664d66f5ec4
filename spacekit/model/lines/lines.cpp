// Spatial lines: rootPoint + t * direction, bounded by start and end, or unbounded when start
// is -1e30 and end 1e30.
#include "model_support.h"

using spacekit::Add;
using spacekit::Diff;
using spacekit::Dot;
using spacekit::kHuge;
using spacekit::Status;
using spacekit::Vec;

// Builds bounded lines from two points and evaluates, measures, tests and projects on lines. The
// direction is a unit vector, so a parameter is a signed distance from rootPoint, and finding it
// for a position takes a single dot product. Evaluation, parameter and projection treat the line
// as endless; the point-on-line test is what applies start and end, so a caller projecting onto a
// segment must run it on the foot afterwards.
void ZKGLineBy2Pts(const tagGPosition* p1, const tagGPosition* p2, GLine* out, long* status)
{
    Status st(status);
    if (p1 == nullptr || p2 == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    out->rootPoint = *p1;
    // Equal points have no direction between them, so the line gets the z axis and both bounds at
    // 0, which keeps the direction a unit vector and the line a point.
    if (p1->IsEqual(*p2)) {
        out->direction = BuildUnitVector(0.0, 0.0, 1.0);
        out->start = 0.0;
        out->end = 0.0;
        return;
    }
    out->direction = BuildUnitVector(*p1, *p2);
    out->start = 0.0;
    // From (0,0) to (3,4) the direction is (0.6,0.8) and end becomes 1.8 + 3.2 = 5, the distance
    // between the points.
    out->end = Dot(Diff(*p2, *p1), Vec(out->direction));
}

// The parameter is not held to start and end, so values outside them give points on the extension.
void ZKGPositionOnGLine(const GLine* line, double t, tagGPosition* out, long* status)
{
    Status st(status);
    if (line == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = Add(line->rootPoint, t, Vec(line->direction));
}

void ZKGLinePtTan(const GLine* line, double t, tagGPosition* point, tagGUnitVector* tangent, long* status)
{
    Status st(status);
    if (line == nullptr || point == nullptr || tangent == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *point = Add(line->rootPoint, t, Vec(line->direction));
    *tangent = line->direction;
}

void ZKGetGLineEndPts(const GLine* line, tagGPosition* start, tagGPosition* end, long* status)
{
    Status st(status);
    if (line == nullptr || start == nullptr || end == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *start = Add(line->rootPoint, line->start, Vec(line->direction));
    *end = Add(line->rootPoint, line->end, Vec(line->direction));
}

// Taken as the distance between the two end points, so it is not negative even if start lies
// beyond end.
void ZKGetGLineLength(const GLine* line, double* length, long* status)
{
    Status st(status);
    if (line == nullptr || length == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGPosition s = Add(line->rootPoint, line->start, Vec(line->direction));
    const tagGPosition e = Add(line->rootPoint, line->end, Vec(line->direction));
    *length = GDistance(s, e);
}

// For a position off the line this is the parameter of its perpendicular foot, and it may fall
// outside the bounds.
void ZKGetGLineParFromGPosition(const GLine* line, const tagGPosition* p, double* t, long* status)
{
    Status st(status);
    if (line == nullptr || p == nullptr || t == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *t = Dot(Diff(*p, line->rootPoint), Vec(line->direction));
}

void ZKIsGPositionOnGLine(const tagGPosition* p, const GLine* line, int* on, long* status)
{
    Status st(status);
    if (p == nullptr || line == nullptr || on == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector dir = Vec(line->direction);
    // A line counts as unbounded only when both bounds have exactly the huge values; one with a
    // single huge bound takes the bounded test. The unbounded test at the end accepts either side
    // of rootPoint.
    if (line->start != -kHuge || line->end != kHuge) {
        const tagGPosition s = Add(line->rootPoint, line->start, dir);
        const tagGPosition e = Add(line->rootPoint, line->end, dir);
        // The ends are settled first because no direction can be built from a point to itself.
        if (p->IsEqual(s) || p->IsEqual(e)) {
            *on = 1;
            return;
        }
        // Between the ends: the directions start -> p and p -> end both run along the line.
        const double tol = GetDistanceTolerance();
        const tagGUnitVector u1 = BuildUnitVector(s, *p);
        // The tolerance applies to the cosine, not to a distance. On a line from x = 0 to 5, a
        // point at x = 7 passes this test with 1 but fails the next, where the direction to the
        // end gives -1.
        if (std::fabs(Dot(Vec(u1), dir) - 1.0) > tol) {
            *on = 0;
            return;
        }
        const tagGUnitVector u2 = BuildUnitVector(*p, e);
        *on = std::fabs(Dot(Vec(u2), dir) - 1.0) <= tol ? 1 : 0;
        return;
    }
    *on = (p->IsEqual(line->rootPoint) || line->direction.IsColinear(Diff(*p, line->rootPoint))) ? 1 : 0;
}

void ZKProjGPosGLine(const tagGPosition* p, const GLine* line, tagGPosition* foot, double* t, long* status)
{
    Status st(status);
    if (p == nullptr || line == nullptr || foot == nullptr || t == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGPosition a = line->rootPoint;
    // The library takes the line as two points, so a second one is set one unit along the
    // direction.
    const tagGPosition b = Add(a, Vec(line->direction));
    // The foot goes to a local first, leaving the outputs untouched when the library fails.
    tagGPosition f{};
    long rc = BSSUCC;
    BSProjectPointOnLine(&rc, &p->x, &a.x, &b.x, &f.x);
    if (!st.Library(rc))
        return;
    *foot = f;
    *t = Dot(Diff(f, a), Vec(line->direction));
}
