// Fillets of typed curves: a dispatcher over the fillets of lines, arcs and ellipses, the
// spline library's curve fillet for every other pair, the fillet through a point solved with
// the damped Newton solver, and the candidate centres of two curves.
#include <cfloat>
#include <cstring>

#include "curve_edit_support.h"
#include "fillet_support.h"

namespace planekit {

namespace {

// The general fillet: both curves through the library, guesses at the side point's parameter.
// The curves come first, so that a kind the library cannot take is refused as such.
void GeneralFillet(const GTypedCurve2d* a, const GTypedCurve2d* b, double radius, const tagGPosition2d& side,
                   GArc2d* fillet, Status& st)
{
    // One table of typed calls serves both curves, because these calls take the curve record with
    // its type tag and so need no separate choice per kind.
    const FilletCalls<GTypedCurve2d> typed = {ZKGTypedCurveGetParameterFromPosition2d,
                                              ZKGTypedCurveGetPositionFromParameter2d, ZKGTypedCurve2dToZDLbsp_curve};
    LibraryFillet(a, typed, b, typed, side, radius, FirstStep::kCurves, fillet, st);
}

// The arc record covers the angles from 0 to kPi, half of the ellipse. Callers pass it to the arc
// fillets with extension 1, so the ellipse counts as a whole, and then check the bounded partner
// curve themselves.
GArc2d HalfEllipse(const GEllipse2d& e)
{
    return GArc2d{e.center, e.majorAxis, e.minorMajorRatio, e.orientation, 0.0, kPi};
}

// The fillet end nearer to the carrier of the line (its tangent point there).
tagGPosition2d EndOnLine(const GArc2d& f, const GLine2d& line)
{
    // The direction is a unit vector, so its cross product with the offset from the root point is
    // the distance from the line. With root (0,0), direction (1,0) and ends (3,0) and (5,2), the
    // distances are 0 and 2 and the start end is returned. A tie also goes to the start end.
    const tagGPosition2d s = EllipsePoint(f, f.startAngle), e = EllipsePoint(f, f.endAngle);
    const tagGVector2d d = Vec(line.direction);
    const double ds = std::fabs(Cross(d, Diff(s, line.rootPoint))), de = std::fabs(Cross(d, Diff(e, line.rootPoint)));
    return ds <= de ? s : e;
}

// The fillet end nearer to the arc's conic.
tagGPosition2d EndOnArc(const GArc2d& f, const GArc2d& arc)
{
    // Each fillet end is turned into a parameter on the arc and back into a point. The gap between
    // the end and that point tells how far the end is from the conic, and the end with the smaller
    // gap is the tangent point.
    const tagGPosition2d s = EllipsePoint(f, f.startAngle), e = EllipsePoint(f, f.endAngle);
    double ts = 0.0, te = 0.0;
    long z = 0;
    tagGPosition2d ps{}, pe{};
    ZKArcGetParameterFromPosition2d(&arc, &s, &ts, &z);
    ZKArcGetParameterFromPosition2d(&arc, &e, &te, &z);
    ps = EllipsePoint(arc, ts);
    pe = EllipsePoint(arc, te);
    return Distance(s, ps) <= Distance(e, pe) ? s : e;
}

}  // namespace

}  // namespace planekit

using namespace planekit;

// Converts both splines to library curves, projects the side point onto each spline to get a
// starting guess near the wanted tangent point, and leaves the solution to SplineFillet.
void ZKFilletCvCv2d(const GBspCurve2d* first, const GBspCurve2d* second, double radius, const tagGPosition2d* side,
                    GArc2d* fillet, long* status)
{
    Status st(status);
    if (first == nullptr || second == nullptr || side == nullptr || fillet == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!ValidFilletRadius(radius, st))
        return;
    LibraryCurve c1(st), c2(st);
    tagGPosition2d g1{}, g2{};
    // The chain stops at the first step that fails, and the failing step's status is what the
    // caller sees. SplineFillet therefore starts only when both curves and both guesses are there.
    if (!Run(st, [&](long* z) { ZKGBspCurve2dToZDLbsp_curve(first, c1.address(), z); }) ||
        !Run(st, [&](long* z) { ZKGBspCurve2dToZDLbsp_curve(second, c2.address(), z); }) ||
        !Run(st, [&](long* z) { ZKProjectPointOnCurve2d(side, first, &g1, z); }) ||
        !Run(st, [&](long* z) { ZKProjectPointOnCurve2d(side, second, &g2, z); }))
        return;
    SplineFillet(c1.get(), c2.get(), g1, g2, *side, radius, fillet, st);
}

// Chooses the solver by the two type tags. The extension flag goes unchanged to the line and arc
// solvers; the ellipse pair, the spline pair and the general fillet take no such flag. For a line
// or an arc against an ellipse the flag is honoured here, by testing the tangent point afterwards.
void ZKFilletTCTC2d(const GTypedCurve2d* first, const GTypedCurve2d* second, double radius, const tagGPosition2d* side,
                    int extension, GArc2d* fillet, long* status)
{
    Status st(status);
    if (first == nullptr || second == nullptr || side == nullptr || fillet == nullptr || first->pRecord == nullptr ||
        second->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const unsigned char ta = first->type, tb = second->type;
    // Complex strings are refused ahead of the radius test, so a call with both a complex string
    // and a bad radius reports ZK_INVALID_ARG.
    if (ta == GEOM_COMPLEXSTRING2D || tb == GEOM_COMPLEXSTRING2D) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!ValidFilletRadius(radius, st))
        return;
    const void* ra = first->pRecord;
    const void* rb = second->pRecord;
    // These helpers cast without checking. A record may be passed to one of them only in a branch
    // that has already tested the matching type tag.
    auto line = [](const void* r) { return static_cast<const GLine2d*>(r); };
    auto arc = [](const void* r) { return static_cast<const GArc2d*>(r); };
    auto ellipse = [](const void* r) { return static_cast<const GEllipse2d*>(r); };
    if (ta == GEOM_LINE2D && tb == GEOM_LINE2D) {
        Run(st, [&](long* z) { ZKFilletLnLn2d(line(ra), line(rb), radius, side, extension, fillet, z); });
    } else if (ta == GEOM_LINE2D && tb == GEOM_ARC2D) {
        Run(st, [&](long* z) { ZKFilletLnAr2d(line(ra), arc(rb), radius, side, extension, fillet, z); });
    } else if (ta == GEOM_ARC2D && tb == GEOM_LINE2D) {
        // The solver takes the line first, so the records change places here; the side point fixes
        // the wanted fillet without regard to the order.
        Run(st, [&](long* z) { ZKFilletLnAr2d(line(rb), arc(ra), radius, side, extension, fillet, z); });
    } else if (ta == GEOM_ARC2D && tb == GEOM_ARC2D) {
        Run(st, [&](long* z) { ZKFilletArAr2d(arc(ra), arc(rb), radius, side, extension, fillet, z); });
    } else if (ta == GEOM_ELLIPSE2D && tb == GEOM_ELLIPSE2D) {
        Run(st, [&](long* z) { ZKFilletElEl2d(ellipse(ra), ellipse(rb), radius, side, fillet, z); });
    } else if (ta == GEOM_BSPCURVE2D && tb == GEOM_BSPCURVE2D) {
        Run(st, [&](long* z) {
            ZKFilletCvCv2d(static_cast<const GBspCurve2d*>(ra), static_cast<const GBspCurve2d*>(rb), radius, side,
                           fillet, z);
        });
    } else if ((ta == GEOM_LINE2D && tb == GEOM_ELLIPSE2D) || (ta == GEOM_ELLIPSE2D && tb == GEOM_LINE2D)) {
        // ra and rb are picked by the type of the first curve, so this branch handles both orders
        // and always passes the line first.
        const GLine2d l = *line(ta == GEOM_LINE2D ? ra : rb);
        const GArc2d half = HalfEllipse(*ellipse(ta == GEOM_LINE2D ? rb : ra));
        // Extension 1 is needed to make the half ellipse count as a whole, but it also frees the
        // line from its ends. If the caller allowed extension, that result stands; otherwise the
        // line's own range has to be tested below.
        if (!Run(st, [&](long* z) { ZKFilletLnAr2d(&l, &half, radius, side, 1, fillet, z); }) || extension != 0)
            return;
        // The fillet against the whole ellipse must touch the bounded line.
        const tagGPosition2d p = EndOnLine(*fillet, l);
        double t = 0.0;
        if (!Run(st, [&](long* z) { ZKLineGetParameterFromPosition2d(&l, &p, &t, z); }))
            return;
        // The tolerance shrinks as the line gets longer than 1: a line of length 10 allows a tenth
        // of the distance tolerance, while one of length 0.5 keeps the full value.
        const double tol = GetDistanceTolerance() / std::max(1.0, l.end - l.start);
        // Written as a negated range test, so a parameter that is not a number is refused too. The
        // fillet record has been filled by now, and the status alone tells the caller that it does
        // not count.
        if (!(l.start - tol <= t && t <= l.end + tol))
            st.Fail(ZK_NO_SOLUTION);
    } else if ((ta == GEOM_ARC2D && tb == GEOM_ELLIPSE2D) || (ta == GEOM_ELLIPSE2D && tb == GEOM_ARC2D)) {
        const GArc2d& a = *arc(ta == GEOM_ARC2D ? ra : rb);
        const GEllipse2d& e = *ellipse(ta == GEOM_ARC2D ? rb : ra);
        // With extension allowed, the arc may be replaced by its complete ellipse, which turns the
        // task into an ellipse pair. Both orders are spelled out so that first and second keep
        // their places in the call.
        if (extension != 0) {
            const GEllipse2d whole = EllipseOf(a);
            if (ta == GEOM_ARC2D)
                Run(st, [&](long* z) { ZKFilletElEl2d(&whole, &e, radius, side, fillet, z); });
            else
                Run(st, [&](long* z) { ZKFilletElEl2d(&e, &whole, radius, side, fillet, z); });
            return;
        }
        // Without extension the ellipse must still count as a whole, so the arc solver runs with
        // extension 1 on both curves, and the bounds of the real arc are enforced afterwards.
        const GArc2d half = HalfEllipse(e);
        const bool ok = ta == GEOM_ARC2D
                            ? Run(st, [&](long* z) { ZKFilletArAr2d(&a, &half, radius, side, 1, fillet, z); })
                            : Run(st, [&](long* z) { ZKFilletArAr2d(&half, &a, radius, side, 1, fillet, z); });
        if (!ok)
            return;
        // Only the tangent point on the arc needs a test; the ellipse is complete, so every point
        // of it is allowed.
        const tagGPosition2d p = EndOnArc(*fillet, a);
        double t = 0.0, length = 0.0;
        long in = 0;
        // The range test needs the orientation as well as the two angles, because the same pair of
        // angles bounds two different arcs, depending on the direction of travel. Its tolerance is
        // scaled by the arc length as for the line above.
        const double angles[2] = {a.startAngle, a.endAngle};
        if (!Run(st, [&](long* z) { ZKArcGetParameterFromPosition2d(&a, &p, &t, z); }) ||
            !Run(st, [&](long* z) { ZKArcGetLength2d(&a, &length, z); }) || !Run(st, [&](long* z) {
                ZKArcIsParameterInRange2d(angles, a.orientation, t, GetDistanceTolerance() / std::max(1.0, length), &in,
                                          z);
            }))
            return;
        if (in == 0)
            st.Fail(ZK_NO_SOLUTION);
    } else {
        // Reached by pairs with no branch of their own, such as a spline against a line or a line
        // string against an arc.
        GeneralFillet(first, second, radius, *side, fillet, st);
    }
}

// A centre lies at the distance radius from both curves, so the candidates are the crossings of
// their offsets. Both outputs are cleared first and set only on success. The list comes from
// ZKAlloc and passes to the caller, even when the count is 0.
void ZKNumFilletTCTC2d(const GTypedCurve2d* first, const GTypedCurve2d* second, double radius, long* count,
                       tagGPosition2d** centres, long* status)
{
    Status st(status);
    if (count != nullptr)
        *count = 0;
    if (centres != nullptr)
        *centres = nullptr;
    if (first == nullptr || second == nullptr || count == nullptr || centres == nullptr || first->pRecord == nullptr ||
        second->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!ValidFilletRadius(radius, st))
        return;
    if (first->type == GEOM_LINE2D && second->type == GEOM_LINE2D) {
        // Two crossing lines allow a circle in each of their four angles, so four places are
        // enough. For the x and y axes and radius 1, the centres are (1,1), (1,-1), (-1,1) and
        // (-1,-1).
        auto* list = static_cast<tagGPosition2d*>(ZKAlloc(static_cast<long>(4 * sizeof(tagGPosition2d))));
        if (list == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        long n = 0;
        if (!Run(st, [&](long* z) {
                ZKNumFilletLnLn2d(static_cast<const GLine2d*>(first->pRecord),
                                  static_cast<const GLine2d*>(second->pRecord), radius, &n, list, z);
            })) {
            // The list has not been handed over yet, so it is freed here, and the caller keeps the
            // null pointer and zero count set at the start.
            ZKFree(list);
            return;
        }
        *count = n;
        *centres = list;
        return;
    }
    // The offsets of each curve to both sides of its start, by the radius.  An offset that
    // cannot be made is left out.
    FreshCurve off[2][2] = {{FreshCurve(st), FreshCurve(st)}, {FreshCurve(st), FreshCurve(st)}};
    // Marks which offsets were made, by curve and then by side; the pairing loop below reads
    // nothing from an offset whose flag is false.
    bool have[2][2] = {{false, false}, {false, false}};
    const GTypedCurve2d* curves[2] = {first, second};
    for (int k = 0; k < 2; ++k) {
        double lo = 0.0, hi = 0.0;
        tagGVector2d T{};
        tagGPosition2d S{};
        if (!Run(st, [&](long* z) { ZKTypedCurveGetParameterRange2d(curves[k], &lo, &hi, z); }) ||
            !Run(st, [&](long* z) { ZKTCvTanVec2d(curves[k], lo, &T, z); }) ||
            !Run(st, [&](long* z) { ZKGTypedCurveGetPositionFromParameter2d(curves[k], lo, &S, z); }))
            return;
        const double len = Length(T);
        // A tangent this short gives no usable normal, and the division by len below depends on
        // this test.
        if (len < DBL_EPSILON) {
            st.Fail(ZK_SHORT_VECTOR);
            return;
        }
        // The factor radius / len gives the normal the length of the radius: a tangent of length 4
        // and a radius of 2 give the factor 0.5.
        const tagGVector2d n = Scale(radius / len, Perp(T));
        for (int side = 0; side < 2; ++side) {
            // The side point lies one radius off the curve's start, on one side and then on the
            // other. It tells the offset routine which side is wanted.
            const tagGPosition2d sp = Add(S, side == 0 ? 1.0 : -1.0, n);
            const long mode = 0;
            // The offset reports into its own status, so that a side without an offset does not
            // fail the call. The pairs that would use this side are skipped later.
            long nested = ZK_OK;
            ZKTypedCurveOffset2d(curves[k], &sp, &radius, &mode, &off[k][side].curve, nullptr, &nested);
            if (nested == ZK_OK && off[k][side].curve.pRecord != nullptr)
                have[k][side] = true;
            else
                FreshCurve::Release(off[k][side].curve, st);
        }
    }
    // The centre list grows in steps of 16 positions, keeping those already found.
    std::size_t room = 16, used = 0;
    // From here on, used never exceeds room, and the first used entries are the centres found so
    // far.
    auto* list = static_cast<tagGPosition2d*>(ZKAlloc(static_cast<long>(room * sizeof(tagGPosition2d))));
    if (list == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // Each row names a side of the first curve and a side of the second; the four rows cover the
    // four ways in which a circle can lie beside both curves.
    const int pairs[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (const auto& p : pairs) {
        if (!have[0][p[0]] || !have[1][p[1]])
            continue;
        // Declared inside the loop, so that each pair of offsets gets fresh result arrays.
        IntersectionArrays x;
        if (!Run(st, [&](long* z) {
                ZKIntersectTCTC2d(&off[0][p[0]].curve, &off[1][p[1]].curve, &x.numInt, &x.points, &x.params1,
                                  &x.params2, &x.numOverlaps, z);
            })) {
            // The list is a plain pointer that nothing releases by itself, so each failing exit
            // from this loop has to free it.
            ZKFree(list);
            return;
        }
        // Only isolated points are centres; the ends of an overlap are not.
        const std::size_t add = static_cast<std::size_t>(x.numInt);
        if (used + add > room) {
            // Rounds the need up to a multiple of 16: with 14 used and 5 to add, 19 becomes 32.
            const std::size_t bigger = ((used + add + 15) / 16) * 16;
            auto* grown = static_cast<tagGPosition2d*>(ZKAlloc(static_cast<long>(bigger * sizeof(tagGPosition2d))));
            if (grown == nullptr) {
                ZKFree(list);
                st.Fail(ZK_NO_MEMORY);
                return;
            }
            // The copy must come before the old list is freed, and it takes just the filled part;
            // the rest of the new block stays unset until used.
            std::memcpy(grown, list, used * sizeof(tagGPosition2d));
            ZKFree(list);
            list = grown;
            room = bigger;
        }
        // The point array may be null when nothing was found, and memcpy must not get a null
        // pointer even for a length of zero.
        if (add > 0)
            std::memcpy(list + used, x.points, add * sizeof(tagGPosition2d));
        used += add;
    }
    *centres = list;
    *count = static_cast<long>(used);
}

namespace planekit {

namespace {

// What the through-point objective reads: the two curves, their side signs and the point.  It
// lives on the caller's stack and reaches the objective through the solver record, so calls
// may run side by side.
struct ThroughPointData {
    // Index 0 is the first curve and index 1 the second, here and in sign. The pointers are
    // borrowed from the caller of the fillet and are not released through this record.
    const GTypedCurve2d* curves[2];
    // Either 1 or -1: whether the centre is sought along Perp of the tangent or against it. The
    // signs are fixed before the solver starts, so the radius can stay positive.
    double sign[2];
    tagGPosition2d point;
};

// Point and unit normal (towards the curve's sign) of curve k at t.
bool PointAndNormal(const ThroughPointData& d, int k, double t, tagGPosition2d& p, tagGVector2d& n, long* status)
{
    // The caller's status is tested after each library call, so the tangent is not asked for when
    // the position failed.
    tagGVector2d T{};
    ZKGTypedCurveGetPositionFromParameter2d(d.curves[k], t, &p, status);
    if (*status != ZK_OK)
        return false;
    ZKTCvTanVec2d(d.curves[k], t, &T, status);
    if (*status != ZK_OK)
        return false;
    n = Scale(d.sign[k], Perp(T));
    const double len = Length(n);
    // A vanishing tangent leaves the tiny normal as it is instead of dividing by almost zero, and
    // the function still returns true.
    if (len > DBL_EPSILON)
        n = Scale(1.0 / len, n);
    return true;
}

// x = (t1, t2, r): both offset points meet, and the point lies on the circle.
void ThroughPointObjective(const double* x, double* f, QnwtParams* params, long* status)
{
    *status = ZK_OK;
    // The residuals are set before the first possible return, so the solver does not read unset
    // values when a curve evaluation fails.
    f[0] = f[1] = f[2] = 0.0;
    const auto& d = *static_cast<const ThroughPointData*>(params->userData);
    tagGPosition2d p1{}, p2{};
    tagGVector2d n1{}, n2{};
    if (!PointAndNormal(d, 0, x[0], p1, n1, status) || !PointAndNormal(d, 1, x[1], p2, n2, status))
        return;
    // Moving from each curve point by the radius along its normal gives the centre as seen from
    // that curve. At a solution the two coincide, which the first two residuals measure.
    const tagGPosition2d c1 = Add(p1, x[2], n1), c2 = Add(p2, x[2], n2);
    f[0] = c1.x - c2.x;
    f[1] = c1.y - c2.y;
    // Compares squares, which avoids a root and stays smooth when the centre falls on the point. A
    // centre at distance 3 with radius 2 gives 9 - 4 = 5; at distance 2 the residual is 0.
    const tagGVector2d v = Diff(c1, d.point);
    f[2] = Dot(v, v) - x[2] * x[2];
}

// The solver's bounds of a curve's parameter, and its start moved within them.
bool Bounds(const GTypedCurve2d* c, double& t, double& lo, double& hi, Status& st)
{
    if (!Run(st, [&](long* z) { ZKTypedCurveGetParameterRange2d(c, &lo, &hi, z); }))
        return false;
    if (c->type == GEOM_ELLIPSE2D && lo > hi)
        std::swap(lo, hi);
    if (c->type == GEOM_ARC2D) {
        const auto* a = static_cast<const GArc2d*>(c->pRecord);
        if (lo < hi && a->orientation == 0) {
            // Orientation 0 runs downwards in angle, so a range from 1 to 2 passes through the
            // full turn and becomes about -4.28 to 1. A start of 5 lies above hi and moves to
            // about -1.28, inside the new bounds.
            const double l = hi - kTwoPi, h = lo;
            if (t > hi)
                t -= kTwoPi;
            lo = l, hi = h;
        } else if (lo > hi && a->orientation != 0) {
            // The mirrored case, running upwards through the full turn: a range from 5 to 1
            // becomes about -1.28 to 1, and a start of 6 moves to about -0.28.
            const double l = lo - kTwoPi, h = hi;
            if (t > lo)
                t -= kTwoPi;
            lo = l, hi = h;
        } else if (a->orientation == 0) {
            // A downward range that does not pass through the full turn just needs its ends
            // exchanged.
            std::swap(lo, hi);
        }
    }
    // A start in the gap of an open arc, or beyond the end of another curve, is moved to the
    // nearest bound, so the solver begins inside its limits.
    t = std::max(lo, std::min(hi, t));
    return true;
}

}  // namespace

}  // namespace planekit

// Two lines are solved exactly. For other pairs a starting centre and radius are estimated, the
// damped Newton solver refines both curve parameters and the radius, and the tangent points are
// rebuilt from the result. Both ways then share the arc construction and the final test that the
// arc passes through the point.
void ZKFilletTCTCThrPt2d(const GTypedCurve2d* first, const GTypedCurve2d* second, tagGPosition2d point,
                         int guessesGiven, tagGPosition2d guess1, tagGPosition2d guess2, GArc2d* fillet, long* status)
{
    Status st(status);
    if (first == nullptr || second == nullptr || fillet == nullptr || first->pRecord == nullptr ||
        second->pRecord == nullptr || first->type == GEOM_COMPLEXSTRING2D || second->type == GEOM_COMPLEXSTRING2D) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition2d C{}, T1{}, T2{};
    double r = 0.0;
    if (first->type == GEOM_LINE2D && second->type == GEOM_LINE2D) {
        double p1 = 0.0, p2 = 0.0;
        if (!Run(st, [&](long* z) {
                ZKFilletLineLineThrPt2d(static_cast<const GLine2d*>(first->pRecord),
                                        static_cast<const GLine2d*>(second->pRecord), point, &C, &r, &p1, &p2, &T1, &T2,
                                        z);
            }))
            return;
    } else {
        // The signs are provisional; the loop below sets both before the solver reads them.
        ThroughPointData data{{first, second}, {1.0, 1.0}, point};
        double t[2] = {0.0, 0.0};
        const tagGPosition2d guesses[2] = {guess1, guess2};
        GLine2d tangents[2]{};
        for (int k = 0; k < 2; ++k) {
            // Without guesses, the nearest thing to a tangent point is the foot of the given point
            // on each curve.
            const tagGPosition2d g = guessesGiven != 0 ? guesses[k] : point;
            tagGPosition2d foot{};
            tagGVector2d T{};
            if (!Run(st, [&](long* z) { ZKGTypedCurveGetParameterFromPosition2d(data.curves[k], &g, &t[k], z); }) ||
                !Run(st, [&](long* z) { ZKGTypedCurveGetPositionFromParameter2d(data.curves[k], t[k], &foot, z); }) ||
                !Run(st, [&](long* z) { ZKTCvTanVec2d(data.curves[k], t[k], &T, z); }))
                return;
            const tagGPosition2d from = guessesGiven != 0 ? guesses[k] : foot;
            // The centre is sought on the side of the curve where the given point lies. A positive
            // product means that Perp of the tangent already points there; a product of zero takes
            // -1.
            data.sign[k] = Dot(Diff(point, from), Perp(T)) > 0.0 ? 1.0 : -1.0;
            const double len = Length(T);
            if (len <= DBL_EPSILON) {
                st.Fail(ZK_NO_TANGENT);
                return;
            }
            // The tangent line at the foot, with a unit direction, replaces the curve in the first
            // estimate. It is filled in both cases but read only when no guesses were given.
            tangents[k] = GLine2d{foot, tagGUnitVector2d{T.x / len, T.y / len}, 0.0, 1.0};
        }
        // The exact fillet of the two tangent lines supplies the centre and radius. That centre is
        // then projected onto the real curves for better starting parameters; the tangent points
        // on the lines, e1 and e2, are not used further.
        if (guessesGiven == 0) {
            double p1 = 0.0, p2 = 0.0;
            tagGPosition2d e1{}, e2{};
            if (!Run(st, [&](long* z) {
                    ZKFilletLineLineThrPt2d(&tangents[0], &tangents[1], point, &C, &r, &p1, &p2, &e1, &e2, z);
                }))
                return;
            for (int k = 0; k < 2; ++k)
                if (!Run(st, [&](long* z) { ZKGTypedCurveGetParameterFromPosition2d(data.curves[k], &C, &t[k], z); }))
                    return;
        } else {
            // The centre: where the perpendicular bisectors of G1 P and G2 P cross.
            GLine2d bis[2]{};
            for (int k = 0; k < 2; ++k) {
                // A circle through the point and a guess has its centre on their bisector. For the
                // point (0,0) and guesses (2,0) and (0,2) the bisectors are x = 1 and y = 1, so
                // the centre is (1,1) and the radius about 1.414.
                const tagGVector2d v = Perp(Diff(point, guesses[k]));
                const double len = Length(v);
                // A guess that coincides with the point has no bisector.
                if (len <= DBL_EPSILON) {
                    st.Fail(ZK_NO_SOLUTION);
                    return;
                }
                bis[k] = GLine2d{Mid(point, guesses[k]), tagGUnitVector2d{v.x / len, v.y / len}, 0.0, 1.0};
            }
            int n = 0, overlap = 0;
            tagGPosition2d pts[2]{};
            double q1[2], q2[2];
            // The bisector records are one unit long, so they are crossed as unbounded lines;
            // their crossing may lie far outside that unit.
            if (!Run(st, [&](long* z) { ZKIntersectInfLnLn2d(&bis[0], &bis[1], 1, &n, pts, q1, q2, &overlap, z); }))
                return;
            // Parallel or coincident bisectors mean that the point and both guesses lie on one
            // line, and no circle passes through three such points.
            if (n != 1 || overlap != 0) {
                st.Fail(ZK_NO_SOLUTION);
                return;
            }
            C = pts[0];
            r = Distance(C, point);
        }
        // The unknowns are ordered as the objective reads them: parameter on the first curve,
        // parameter on the second, radius. The radius is bounded below by 0 because the side is
        // carried by the signs.
        double lower[3] = {0.0, 0.0, 0.0}, upper[3] = {0.0, 0.0, kHuge}, start[3] = {t[0], t[1], r},
               solution[3] = {0.0, 0.0, 0.0};
        double kt1 = 0.0, kt2 = 0.0;
        long closed1 = 0, closed2 = 0;
        if (!Bounds(first, start[0], lower[0], upper[0], st) || !Bounds(second, start[1], lower[1], upper[1], st) ||
            !Run(st, [&](long* z) { ZKTypedCurveIsClosed2d(first, &closed1, z); }) ||
            !Run(st, [&](long* z) { ZKTypedCurveIsClosed2d(second, &closed2, z); }) ||
            !Run(st, [&](long* z) { ZKTypedCurveGetKnotTolerance2d(first, &kt1, z); }) ||
            !Run(st, [&](long* z) { ZKTypedCurveGetKnotTolerance2d(second, &kt2, z); }))
            return;
        // On a closed curve the parameter may pass over the seam instead of stopping at a bound.
        // The radius is not periodic.
        std::int16_t periodic[3] = {static_cast<std::int16_t>(closed1 != 0), static_cast<std::int16_t>(closed2 != 0),
                                    0};
        // The record only points to these local arrays and to data, so they must stay alive until
        // the solver returns.
        QnwtParams params{};
        params.lower = lower;
        params.upper = upper;
        params.start = start;
        params.solution = solution;
        params.periodic = periodic;
        params.userData = &data;
        params.numVars = 3;
        params.maxIter = 25;
        params.reserved = 1;
        params.funcTol = 0.1 * GetDistanceTolerance();
        params.stepTol = std::min(kt1, kt2);
        if (!Run(st, [&](long* z) { ZKqnwt2(&params, &ThroughPointObjective, z); }))
            return;
        // Using up the iterations counts as no solution, even if the solver reported success. The
        // number must stay equal to maxIter above.
        if (params.numIter >= 25) {
            st.Fail(ZK_NO_SOLUTION);
            return;
        }
        // The solver returns parameters and a radius, so the tangent points and the normal are
        // evaluated once more at the solution. A failure code is collected in z and handed on.
        tagGVector2d n1{}, n2{};
        long z = ZK_OK;
        if (!PointAndNormal(data, 0, solution[0], T1, n1, &z) || !PointAndNormal(data, 1, solution[1], T2, n2, &z)) {
            st.Fail(z);
            return;
        }
        r = solution[2];
        // The centre is taken from the first curve; the first two residuals have brought the
        // second curve's offset point to the same place within the solver's tolerance.
        C = Add(T1, r, n1);
    }
    if (!ArcByDirection(C, r, T1, T2, fillet, st))
        return;
    double t = 0.0;
    tagGPosition2d foot{};
    long code = 0;
    // A solution puts the point on the full circle, yet it can still lie on the part that the arc
    // from T1 to T2 leaves out. This test tells the two cases apart.
    if (!Run(st, [&](long* z) { ZKArcIsPositionOnArc2d(fillet, &point, &t, &foot, &code, z); }))
        return;
    // On the arc (1); on its circle beyond the arc (2): the arc stays written; any other
    // answer, 0 included, is no fillet through the point.
    if (code == 2)
        st.Fail(ZK_NO_FILLET);
    else if (code != 1)
        st.Fail(ZK_NO_SOLUTION);
}
