// Spatial line strings: polylines parameterised by arc length from their first point.
#include "model_support.h"

using spacekit::Add;
using spacekit::Diff;
using spacekit::Dot;
using spacekit::kTiny;
using spacekit::Length;
using spacekit::Scale;
using spacekit::Status;
using spacekit::Vec;

namespace {

// Answers questions about a polyline by arc length: the point or tangent at a length, the point
// nearest to a position, and the length belonging to a position. Going from length to point,
// WalkTo adds up segment lengths until it reaches the one that holds t. Going back, the
// nearest-point search picks a segment and the parameter query adds the lengths before it to a
// projection on it. Both ways share the distance tolerance, so a length close to a vertex snaps to
// that vertex.
bool Usable(const GLineString* ls)
{
    return ls != nullptr && ls->numPoints >= 1 && ls->pPoints != nullptr;
}

// The unit direction of segment i, or false when it is too short to have one.
bool SegmentDirection(const GLineString& ls, std::uint32_t i, tagGUnitVector& out)
{
    // Needs i + 1 to be a valid index. The limit is kTiny rather than the distance tolerance, so a
    // very short segment can still yield a tangent.
    const tagGVector d = Diff(ls.pPoints[i + 1], ls.pPoints[i]);
    if (Length(d) < kTiny)
        return false;
    out = BuildUnitVector(ls.pPoints[i], ls.pPoints[i + 1]);
    return true;
}

// Where arc length t falls: on segment `segment` at `point`, or at its end vertex (`atVertex`).
struct Walk {
    std::uint32_t segment = 0;
    bool atVertex = false;
    tagGPosition point{};
};

// The walk of the position and tangent queries; false when t lies beyond the string.
bool WalkTo(const GLineString& ls, double t, double tol, Walk& w)
{
    // With vertices at x = 0, 3, 7 and t = 5, the first segment brings running to 3 and is passed;
    // the second brings it to 7, and the point lies 2 back from its end, at x = 5. With t = 3 the
    // walk stops on segment 0 at its end vertex.
    double running = 0.0;
    for (std::uint32_t i = 0; i + 1 < ls.numPoints; ++i) {
        const tagGPosition& a = ls.pPoints[i];
        const tagGPosition& b = ls.pPoints[i + 1];
        running += GDistance(a, b);
        if (t < running - tol) {
            // The direction exists here: t is already more than tol past the segment's start, as
            // callers treat t up to tol themselves, and more than tol before its end.
            const tagGUnitVector u = BuildUnitVector(a, b);
            w.segment = i;
            w.atVertex = false;
            w.point = Add(b, -(running - t), Vec(u));
            return true;
        }
        if (std::fabs(t - running) <= tol) {
            w.segment = i;
            w.atVertex = true;
            w.point = b;
            return true;
        }
    }
    return false;
}

}  // namespace

void ZKGetGLineStringEndPts(const GLineString* ls, tagGPosition* first, tagGPosition* last, long* status)
{
    Status st(status);
    if (!Usable(ls) || first == nullptr || last == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *first = ls->pPoints[0];
    *last = ls->pPoints[ls->numPoints - 1];
}

void ZKGetGLineStringGPositionFromPar(const GLineString* ls, double t, tagGPosition* out, long* status)
{
    Status st(status);
    // Written as a negation so that NaN is refused along with negative lengths.
    if (!Usable(ls) || out == nullptr || !(t >= 0.0)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double tol = GetDistanceTolerance();
    if (ls->numPoints == 1 || t <= tol) {
        *out = ls->pPoints[0];
        // A single point has no arc length to walk along.
        if (ls->numPoints == 1)
            st.Fail(ZK_INVALID_ARG);
        return;
    }
    Walk w;
    // A length up to tol beyond the total still lands on the last vertex; anything longer fails.
    if (!WalkTo(*ls, t, tol, w)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = w.point;
}

// At an inner vertex the tangent is that of the segment arriving there, and at the start that of
// segment 0. If that segment has no direction the call fails with ZK_NO_TANGENT, though point has
// been written.
void ZKGLineStringPtTan(const GLineString* ls, double t, tagGPosition* point, tagGUnitVector* tangent, long* status)
{
    Status st(status);
    if (!Usable(ls) || ls->numPoints < 2 || point == nullptr || tangent == nullptr || !(t >= 0.0)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double tol = GetDistanceTolerance();
    Walk w;
    if (t <= tol) {
        w.point = ls->pPoints[0];
        w.segment = 0;
    } else if (!WalkTo(*ls, t, tol, w)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *point = w.point;
    tagGUnitVector u{};
    if (!SegmentDirection(*ls, w.segment, u)) {
        st.Fail(ZK_NO_TANGENT);
        return;
    }
    *tangent = u;
}

void ZKGLineStringMinDistToGPos(const GLineString* ls, const tagGPosition* p, int* segment, tagGPosition* nearest,
                                double* dist, long* status)
{
    Status st(status);
    if (!Usable(ls) || p == nullptr || segment == nullptr || nearest == nullptr || dist == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The vertices are tried first, which gives an answer even where the foot of the perpendicular
    // misses every segment. On equal distances the earlier vertex stays. A single point reports
    // segment 0.
    double best = GDistance(*p, ls->pPoints[0]);
    tagGPosition at = ls->pPoints[0];
    int seg = 0;
    for (std::uint32_t i = 1; i < ls->numPoints; ++i) {
        const double d = GDistance(*p, ls->pPoints[i]);
        if (d < best) {
            best = d;
            at = ls->pPoints[i];
            seg = static_cast<int>(i - 1);
        }
    }
    // A vertex repeated in the string ends a segment of no length: the vertex is credited to the
    // nearest segment around it that has one, so that its parameter can be had.
    const double tol = GetDistanceTolerance();
    auto degenerate = [&](int k) { return GDistance(ls->pPoints[k], ls->pPoints[k + 1]) < tol; };
    if (ls->numPoints >= 2 && degenerate(seg)) {
        // Searches backwards first, then forwards from the same place. For points A, A, B with A
        // nearest, segment 0 has no length and none lies before it, so the vertex goes to segment
        // 1.
        int k = seg;
        while (k > 0 && degenerate(k))
            --k;
        if (degenerate(k)) {
            k = seg;
            while (k + 2 < static_cast<int>(ls->numPoints) && degenerate(k))
                ++k;
        }
        seg = k;
    }
    for (std::uint32_t i = 0; i + 1 < ls->numPoints; ++i) {
        long nested = ZK_OK;
        GLine line{};
        ZKGLineBy2Pts(&ls->pPoints[i], &ls->pPoints[i + 1], &line, &nested);
        if (!st.Take(nested))
            return;
        tagGPosition foot{};
        double t = 0.0;
        ZKProjGPosGLine(p, &line, &foot, &t, &nested);
        if (!st.Take(nested))
            return;
        int on = 0;
        // The projection is onto the unbounded line, so its foot may lie outside the segment. For
        // a segment from x = 0 to 3 and the position (5,1), the foot (5,0) would give a false
        // distance of 1.
        ZKIsGPositionOnGLine(&foot, &line, &on, &nested);
        if (!st.Take(nested))
            return;
        if (on == 0)
            continue;
        const double d = GDistance(*p, foot);
        if (d < best) {
            best = d;
            at = foot;
            seg = static_cast<int>(i);
        }
    }
    *segment = seg;
    *nearest = at;
    *dist = best;
}

// The position need not lie on the string: the result is the length at its nearest point. A
// single-point string gives 0 for any position.
void ZKGetGLineStringParFromGPosition(const GLineString* ls, const tagGPosition* p, double* t, long* status)
{
    Status st(status);
    if (!Usable(ls) || p == nullptr || t == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (ls->numPoints == 1) {
        *t = 0.0;
        return;
    }
    const double tol = GetDistanceTolerance();
    int k = 0;
    tagGPosition nearest{};
    double dist = 0.0;
    long nested = ZK_OK;
    ZKGLineStringMinDistToGPos(ls, p, &k, &nearest, &dist, &nested);
    if (!st.Take(nested))
        return;
    // The full length of the segments before k. Index k + 1 is valid below, since the search
    // returns at most numPoints - 2 here.
    double c = 0.0;
    for (int i = 0; i < k; ++i)
        c += GDistance(ls->pPoints[i], ls->pPoints[i + 1]);
    const tagGVector s = Diff(ls->pPoints[k + 1], ls->pPoints[k]);
    const double L = Length(s);
    // Only a string whose points all coincide leaves a nearest segment of no length.
    if (L < tol) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double d = Dot(Diff(*p, ls->pPoints[k]), Scale(1.0 / L, s));
    // Clamps the projection to the segment and snaps to its ends within tol. For vertices at x =
    // 0, 3, 7, the position (5,1) gives c = 3, d = 2 and the length 5; (9,0) gives d = 6, past L =
    // 4, and so the length 7.
    if (d <= tol)
        *t = c;
    else if (d < L - tol)
        *t = c + d;
    else
        *t = c + L;
}
