// Extension of two curves until they meet: two lines to their crossing, typed curves to the
// nearest intersection of their extensions beyond their ends, or, when even the extensions do
// not meet, towards their nearest points.
#include "curve_edit_support.h"
#include "fillet_support.h"

namespace planekit {

namespace {

// A typed curve handed out in a new block (no earlier block to release).
void Give(FreshCurve& from, GTypedCurve2d* to)
{
    *to = from.curve;
    // Empties the holder, or its destructor would free the curve just handed out.
    from.curve = GTypedCurve2d{nullptr, 0};
}

bool CopyOf(const GTypedCurve2d* c, FreshCurve& out, Status& st)
{
    // The allocation gives the block arrays of the model's shape, which the copy then fills. If
    // the copy fails, the block stays in out and is released with it.
    return out.AllocateLike(c, st) && Run(st, [&](long* z) { ZKTypedCurveCopy2d(c, &out.curve, z); });
}

bool WholeEllipse(const GArc2d& arc, FreshCurve& out, Status& st)
{
    if (!out.Allocate(GEOM_ELLIPSE2D, 0, 0, 0, st))
        return false;
    // Drops the arc's limits and keeps its full conic, so the result has the type GEOM_ELLIPSE2D
    // and no longer that of the input.
    const GEllipse2d e = EllipseOf(arc);
    return Run(st, [&](long* z) { ZKEllipseCopy2d(&e, static_cast<GEllipse2d*>(out.curve.pRecord), z); });
}

// Extends c at one end to p into out (which may hold c itself from an earlier step).
bool ExtendTo(const GTypedCurve2d* c, long atStart, const tagGPosition2d& p, FreshCurve& out, Status& st)
{
    // The longer curve is built in a holder of its own because c may point at out.curve; releasing
    // out first would free the source while it is still needed.
    FreshCurve next(st);
    if (!Run(st, [&](long* z) { ZKTypedCurveExtendToPoint2d(c, atStart, &p, &next.curve, z); }))
        return false;
    FreshCurve::Release(out.curve, st);
    Give(next, &out.curve);
    return true;
}

// Whether an arc's parameter lies outside its range.
bool OutsideArc(const GTypedCurve2d* c, double t, bool& outside, Status& st)
{
    const auto* arc = static_cast<const GArc2d*>(c->pRecord);
    double kt = 0.0;
    long in = 0;
    const double range[2] = {arc->startAngle, arc->endAngle};
    if (!Run(st, [&](long* z) { ZKTypedCurveGetKnotTolerance2d(c, &kt, z); }) ||
        !Run(st, [&](long* z) { ZKArcIsParameterInRange2d(range, arc->orientation, t, kt, &in, z); }))
        return false;
    // The test allows the knot tolerance, so a crossing right at an end of the arc counts as
    // inside and asks for no extension.
    outside = in == 0;
    return true;
}

// The nearest intersection beyond the start and beyond the end of a curve; index -1 for none.
bool NearestBeyond(const GTypedCurve2d* c, const tagGPosition2d* points, const double* params, int count,
                   int& beforeStart, int& afterEnd, Status& st)
{
    beforeStart = afterEnd = -1;
    if (c->type == GEOM_ARC2D) {
        const auto* arc = static_cast<const GArc2d*>(c->pRecord);
        // A full turn is the upper bound of a sweep, so the first crossing with a smaller one is
        // taken.
        double bestS = kTwoPi, bestE = kTwoPi;
        for (int i = 0; i < count; ++i) {
            bool outside = false;
            if (!OutsideArc(c, params[i], outside, st))
                return false;
            if (!outside)
                continue;
            double sweepS = 0.0, sweepE = 0.0;
            // The start is measured against the arc's direction and the end along it, so both
            // sweeps run into the gap. For an arc from 0 to 90 degrees and a crossing at 300, the
            // start is 60 degrees away and the end 210, so the crossing belongs to the start.
            const unsigned char back = arc->orientation != 0 ? 0 : 1;
            if (!Run(st, [&](long* z) { ZKCalcSweepFromAngle2d(back, arc->startAngle, params[i], &sweepS, z); }) ||
                !Run(st,
                     [&](long* z) { ZKCalcSweepFromAngle2d(arc->orientation, arc->endAngle, params[i], &sweepE, z); }))
                return false;
            // Each point extends the end it is nearer to in sweep.
            if (sweepS <= sweepE) {
                if (sweepS < bestS) {
                    bestS = sweepS;
                    beforeStart = i;
                }
            } else if (sweepE < bestE) {
                bestE = sweepE;
                afterEnd = i;
            }
        }
        (void)points;
        return true;
    }
    double lo = 0.0, hi = 0.0;
    if (!Run(st, [&](long* z) { ZKTypedCurveGetParameterRange2d(c, &lo, &hi, z); }))
        return false;
    double below = -kHuge, above = kHuge;
    for (int i = 0; i < count; ++i) {
        // Keeps the largest parameter below the range and the smallest above it. With a range of 0
        // to 1 and parameters -3, -0.5 and 2, beforeStart becomes 1 and afterEnd 2. A parameter
        // equal to a limit counts for neither side.
        if (params[i] < lo && params[i] > below) {
            below = params[i];
            beforeStart = i;
        }
        if (params[i] > hi && params[i] < above) {
            above = params[i];
            afterEnd = i;
        }
    }
    return true;
}

}  // namespace

}  // namespace planekit

using namespace planekit;

// Works only on the start and end parameters: root points and directions are handed out as they
// came in. The outputs are written after the last read of a and b, so they may be the input lines
// themselves.
void ZKLnLnExtendToInt2d(const GLine2d* a, const GLine2d* b, GLine2d* outA, GLine2d* outB, long* status)
{
    Status st(status);
    if (a == nullptr || b == nullptr || outA == nullptr || outB == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    int count = 0, overlap = 0;
    tagGPosition2d points[2]{};
    double ta[2] = {0.0, 0.0}, tb[2] = {0.0, 0.0};
    // The 1 asks for the crossing of the unbounded lines; the later call with 0 tests the segments
    // as they are.
    if (!Run(st, [&](long* z) { ZKIntersectInfLnLn2d(a, b, 1, &count, points, ta, tb, &overlap, z); }))
        return;
    // Neither a crossing nor a shared carrier means distinct parallel lines, which no extension
    // can bring together.
    if (count == 0 && overlap == 0) {
        st.Fail(ZK_PARALLEL);
        return;
    }
    GLine2d ra = *a, rb = *b;
    if (overlap != 0) {
        // One carrier: segments that meet already stay; otherwise the first is carried over
        // the gap to the nearer end of the second.
        int n = 0, ov = 0;
        tagGPosition2d pts[2]{};
        double p1[2], p2[2];
        // This test has a status of its own because its failure is not reported: it leaves both
        // lines unchanged, just as a real meeting does.
        long nested = ZK_OK;
        ZKIntersectInfLnLn2d(a, b, 0, &n, pts, p1, p2, &ov, &nested);
        if (nested != ZK_OK || n > 0 || ov != 0) {
            *outA = ra;
            *outB = rb;
            return;
        }
        double t0 = 0.0, t1 = 0.0;
        const tagGPosition2d b0 = Add(b->rootPoint, b->start, b->direction);
        const tagGPosition2d b1 = Add(b->rootPoint, b->end, b->direction);
        if (!Run(st, [&](long* z) { ZKLineGetParameterFromPosition2d(a, &b0, &t0, z); }) ||
            !Run(st, [&](long* z) { ZKLineGetParameterFromPosition2d(a, &b1, &t1, z); }))
            return;
        // Both ends of b lie on the same side of a here, so t0 alone tells the side. If a runs
        // from 0 to 2 and b's ends fall at 8 and 5, the target is 5 and a grows to 0 to 5; ends at
        // -6 and -3 give -3 as the new start. The direction of b does not matter.
        const double target = t0 > a->end ? std::min(t0, t1) : std::max(t0, t1);
        if (target < ra.start)
            ra.start = target;
        else if (target > ra.end)
            ra.end = target;
        *outA = ra;
        *outB = rb;
        return;
    }
    // A range is only ever widened: from 0 to 2, a crossing at 5 gives 0 to 5, while one at 1
    // changes nothing. This relies on start not being greater than end.
    if (ra.start > ta[0])
        ra.start = ta[0];
    else if (ta[0] > ra.end)
        ra.end = ta[0];
    if (rb.start > tb[0])
        rb.start = tb[0];
    else if (tb[0] > rb.end)
        rb.end = tb[0];
    *outA = ra;
    *outB = rb;
}

// Takes the cases in a fixed order: two lines, closed curves, curves that already meet, extensions
// that share a carrier or cross, and last the nearest points. The results grow in two fresh curves
// and are handed out together, so a failure leaves both outputs null. What the outputs held before
// is overwritten without being released.
void ZKTCTCExtendToInt2d(const GTypedCurve2d* a, const GTypedCurve2d* b, GTypedCurve2d* outA, GTypedCurve2d* outB,
                         long* status)
{
    Status st(status);
    // Cleared before the inputs are checked, so every failure shows null records. An output must
    // therefore not be the same record as an input, which would be emptied here.
    if (outA != nullptr)
        *outA = GTypedCurve2d{nullptr, 0};
    if (outB != nullptr)
        *outB = GTypedCurve2d{nullptr, 0};
    if (a == nullptr || b == nullptr || outA == nullptr || outB == nullptr || a->pRecord == nullptr ||
        b->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    FreshCurve ra(st), rb(st);
    bool doneA = false, doneB = false;
    auto finish = [&] {
        if (!st.ok())
            return;  // the fresh curves release themselves
        Give(ra, outA);
        Give(rb, outB);
    };
    // Two lines go to the line routine whatever their position, so parallel ones end in
    // ZK_PARALLEL instead of reaching towards their nearest points.
    if (a->type == GEOM_LINE2D && b->type == GEOM_LINE2D) {
        if (!ra.Allocate(GEOM_LINE2D, 0, 0, 0, st) || !rb.Allocate(GEOM_LINE2D, 0, 0, 0, st))
            return;
        if (!Run(st, [&](long* z) {
                ZKLnLnExtendToInt2d(static_cast<const GLine2d*>(a->pRecord), static_cast<const GLine2d*>(b->pRecord),
                                    static_cast<GLine2d*>(ra.curve.pRecord), static_cast<GLine2d*>(rb.curve.pRecord),
                                    z);
            }))
            return;
        finish();
        return;
    }
    long closedA = 0, closedB = 0;
    if (!Run(st, [&](long* z) { ZKTypedCurveIsClosed2d(a, &closedA, z); }) ||
        !Run(st, [&](long* z) { ZKTypedCurveIsClosed2d(b, &closedB, z); }))
        return;
    // A closed curve has no end to extend, so it is copied now and its flag keeps the later steps
    // from changing it. The other curve may still be extended to it.
    if (closedA != 0) {
        if (!CopyOf(a, ra, st))
            return;
        doneA = true;
    }
    if (closedB != 0) {
        if (!CopyOf(b, rb, st))
            return;
        doneB = true;
    }
    if (doneA && doneB) {
        finish();
        return;
    }
    // Skips a curve that is already finished, since copying it again would only replace its block.
    auto copyRest = [&] { return (doneA || CopyOf(a, ra, st)) && (doneB || CopyOf(b, rb, st)); };
    {
        IntersectionArrays x;
        if (!Run(st, [&](long* z) {
                ZKIntersectTCTC2d(a, b, &x.numInt, &x.points, &x.params1, &x.params2, &x.numOverlaps, z);
            }))
            return;
        // Curves that touch or overlap within their own ranges are handed back as plain copies.
        if (x.numInt > 0 || x.numOverlaps > 0) {
            if (copyRest())
                finish();
            return;
        }
    }
    IntersectionArrays x;
    if (!Run(st, [&](long* z) {
            ZKIntersectInfTCTC2d(a, b, 1, &x.numInt, &x.points, &x.params1, &x.params2, &x.numOverlaps, z);
        }))
        return;
    if (x.numOverlaps > 0) {
        // The curves do not overlap but their extensions do, so both lie on one carrier. Only a
        // pair of arcs is joined in this case.
        if (a->type != GEOM_ARC2D || b->type != GEOM_ARC2D) {
            st.Fail(ZK_NO_SOLUTION);
            return;
        }
        // Two arcs of one conic: the first is carried over the second, its end nearest the
        // second taken to the second's near end and on, the same way round, to its far end
        // (lengthening the other end of the first instead would run round the other way and
        // miss the second).
        tagGPosition2d s1{}, e1{}, s2{}, e2{};
        if (!Run(st, [&](long* z) { ZKGetGTypedCurve2dEndPts(a, &s1, &e1, z); }) ||
            !Run(st, [&](long* z) { ZKGetGTypedCurve2dEndPts(b, &s2, &e2, z); }))
            return;
        // Lists the four ways to join an end of a to an end of b: near is the end of b reached
        // first, far the one where the extension stops.
        struct Pair {
            bool aStart;
            tagGPosition2d near, far;
        } pairs[4] = {{true, s2, e2}, {true, e2, s2}, {false, e2, s2}, {false, s2, e2}};
        const tagGPosition2d aEnds[2] = {s1, e1};
        int best = 0;
        // A later pair wins only when it is strictly nearer. If the gaps in table order are 10, 7,
        // 6 and 2, the last pair wins and the end of a goes to s2 and then on to e2.
        for (int i = 1; i < 4; ++i)
            if (Distance(aEnds[pairs[i].aStart ? 0 : 1], pairs[i].near) <
                Distance(aEnds[pairs[best].aStart ? 0 : 1], pairs[best].near))
                best = i;
        if (!doneA) {
            // The second call reads ra.curve and replaces it, which works because ExtendTo builds
            // its result aside before releasing the old one.
            if (!ExtendTo(a, pairs[best].aStart ? 1 : 0, pairs[best].near, ra, st) ||
                !ExtendTo(&ra.curve, pairs[best].aStart ? 1 : 0, pairs[best].far, ra, st))
                return;
        }
        if (!doneB && !CopyOf(b, rb, st))
            return;
        finish();
        return;
    }
    // Lets the loops below treat both curves alike; index 0 goes with params1 and index 1 with
    // params2.
    const GTypedCurve2d* curves[2] = {a, b};
    FreshCurve* outs[2] = {&ra, &rb};
    bool* done[2] = {&doneA, &doneB};
    if (x.numInt > 0) {
        // Settles the arcs with fewer than two crossings outside their range before any end is
        // moved. Arcs with two or more are left for the next loop.
        for (int k = 0; k < 2; ++k) {
            if (*done[k] || curves[k]->type != GEOM_ARC2D)
                continue;
            const double* params = k == 0 ? x.params1 : x.params2;
            int m = 0;
            for (int i = 0; i < x.numInt; ++i) {
                bool outside = false;
                if (!OutsideArc(curves[k], params[i], outside, st))
                    return;
                m += outside ? 1 : 0;
            }
            // A single outside crossing turns the arc into its whole ellipse. With two, say at 100
            // and 300 degrees for an arc from 0 to 90, the next loop takes the end on to 100 and
            // the start back to 300.
            if (m == 1) {
                if (!WholeEllipse(*static_cast<const GArc2d*>(curves[k]->pRecord), *outs[k], st))
                    return;
                *done[k] = true;
            } else if (m == 0) {
                if (!CopyOf(curves[k], *outs[k], st))
                    return;
                *done[k] = true;
            }
        }
        for (int k = 0; k < 2; ++k) {
            if (*done[k])
                continue;
            const double* params = k == 0 ? x.params1 : x.params2;
            int before = -1, after = -1;
            if (!NearestBeyond(curves[k], x.points, params, x.numInt, before, after, st))
                return;
            // No crossing lies beyond either end, so this curve needs no change and only the other
            // one may have to grow.
            if (before < 0 && after < 0) {
                if (!CopyOf(curves[k], *outs[k], st))
                    return;
                continue;
            }
            const GTypedCurve2d* base = curves[k];
            if (before >= 0) {
                if (!ExtendTo(base, 1, x.points[before], *outs[k], st))
                    return;
                // When both ends grow, the second step has to start from the first step's result;
                // starting from the input again would lose the new start.
                base = &outs[k]->curve;
            }
            if (after >= 0 && !ExtendTo(base, 0, x.points[after], *outs[k], st))
                return;
        }
        finish();
        return;
    }
    // The extensions do not meet either: each open curve reaches towards its nearest point.
    tagGPosition2d pa{}, pb{};
    double tA = 0.0, tB = 0.0, dist = 0.0;
    // The two points are the nearest ones on the unbounded curves, so they may lie beyond the ends
    // of the given ones.
    if (!Run(st, [&](long* z) { ZKMinDistInfTCTC2d(a, b, 1, &pa, &pb, &tA, &tB, &dist, z); }))
        return;
    const tagGPosition2d nearest[2] = {pa, pb};
    for (int k = 0; k < 2; ++k) {
        if (*done[k])
            continue;
        // An arc is again replaced by its whole ellipse, so no end has to be chosen for it.
        if (curves[k]->type == GEOM_ARC2D) {
            if (!WholeEllipse(*static_cast<const GArc2d*>(curves[k]->pRecord), *outs[k], st))
                return;
            continue;
        }
        tagGPosition2d s{}, e{};
        if (!Run(st, [&](long* z) { ZKGetGTypedCurve2dEndPts(curves[k], &s, &e, z); }))
            return;
        // The end closer to the point is the one that moves: with the start 2 away and the end 5
        // away, the start is extended. Equal distances move the end.
        const long atStart = Distance(e, nearest[k]) > Distance(s, nearest[k]) ? 1 : 0;
        if (!ExtendTo(curves[k], atStart, nearest[k], *outs[k], st))
            return;
    }
    finish();
}
