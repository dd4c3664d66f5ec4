// Trimming: two curves cut back (or lengthened) to the ends of a fillet arc between them, and
// a curve cut at its intersections with one or two others, the stretch around a picked point
// deleted.  Both are built on the partial deletion.
#include <algorithm>

#include "curve_edit_support.h"
#include "fillet_support.h"

namespace planekit {

namespace {

void Give(FreshCurve& from, GTypedCurve2d* to)
{
    *to = from.curve;
    from.curve = GTypedCurve2d{nullptr, 0};
}

bool CopyOf(const GTypedCurve2d* c, FreshCurve& out, Status& st)
{
    return out.AllocateLike(c, st) && Run(st, [&](long* z) { ZKTypedCurveCopy2d(c, &out.curve, z); });
}

// Arcs and ellipses run by sweep from their start in their own sense; other curves by their
// parameter.  Sorting and comparing these keys orders the cuts along the curve.
bool KeyOf(const GTypedCurve2d& c, double t, double& key, Status& st)
{
    if (c.type == GEOM_ARC2D || c.type == GEOM_ELLIPSE2D) {
        unsigned char orientation = 1;
        double start = 0.0;
        if (c.type == GEOM_ARC2D) {
            const auto* a = static_cast<const GArc2d*>(c.pRecord);
            orientation = a->orientation;
            start = a->startAngle;
        } else {
            orientation = static_cast<const GEllipse2d*>(c.pRecord)->orientation;
            start = orientation != 0 ? 0.0 : kTwoPi;
        }
        return Run(st, [&](long* z) { ZKCalcSweepFromAngle2d(orientation, start, t, &key, z); });
    }
    key = t;
    return true;
}

struct Cut {
    double t, key;
};

// The fillet side of a curve: its parameter at the fillet end it belongs to.
struct FilletEnd {
    double t = 0.0, distance = 0.0;
    tagGPosition2d foot{};
};

bool Foot(const GTypedCurve2d& c, const tagGPosition2d& p, FilletEnd& f, Status& st)
{
    if (!Run(st, [&](long* z) { ZKGTypedCurveGetParameterFromPosition2d(&c, &p, &f.t, z); }) ||
        !Run(st, [&](long* z) { ZKGTypedCurveGetPositionFromParameter2d(&c, f.t, &f.foot, z); }))
        return false;
    f.distance = Distance(p, f.foot);
    return true;
}

// Trims or lengthens one open curve to the fillet end P (atStart: P is the fillet's start,
// with the fillet's direction there ts; else its end, with the arriving direction te).
bool TrimOne(const GTypedCurve2d* c, const tagGPosition2d& P, bool atStart, const tagGVector2d& ts,
             const tagGVector2d& te, FreshCurve& kept, FreshCurve& removed, Status& st)
{
    const double tol = GetDistanceTolerance();
    double kt = 0.0, lo = 0.0, hi = 0.0;
    if (!Run(st, [&](long* z) { ZKTypedCurveGetKnotTolerance2d(c, &kt, z); }) ||
        !Run(st, [&](long* z) { ZKTypedCurveGetParameterRange2d(c, &lo, &hi, z); }))
        return false;
    FilletEnd f;
    if (!Foot(*c, P, f, st))
        return false;
    const double range[2] = {lo, hi};
    long in = 0;
    if (!Run(st, [&](long* z) { ZKTypedCurveParInRange2d(c, f.t, kt, range, &in, z); }))
        return false;
    if (in != 0 && f.distance <= tol) {
        tagGVector2d T{};
        if (!Run(st, [&](long* z) { ZKTCvTanVec2d(c, f.t, &T, z); }))
            return false;
        // Keep the side that runs into the fillet.
        const bool keepLow = atStart ? Dot(T, ts) > 0.0 : Dot(T, te) <= 0.0;
        const double deleteTo = keepLow ? hi : lo;
        if ((keepLow && std::fabs(f.t - lo) < kt) || (!keepLow && std::fabs(f.t - hi) < kt))
            return CopyOf(c, removed, st);  // nothing is left on the fillet's side
        if (std::fabs(f.t - deleteTo) < kt)
            return CopyOf(c, kept, st);  // already ends at the fillet
        long pieces = 0;
        GTypedCurve2d second{nullptr, 0};
        if (!Run(st, [&](long* z) {
                ZKTypedCurvePartialDelete2d(c, f.t, 0.0, deleteTo, &pieces, &kept.curve, &second, &removed.curve, z);
            })) {
            FreshCurve::Release(second, st);
            return false;
        }
        if (pieces == 2) {
            FreshCurve::Release(second, st);
            st.Fail(ZK_NO_SOLUTION);
            return false;
        }
        return true;
    }
    // The curve stops short of the fillet: lengthened at its end nearer to the fillet end when
    // it runs on into the fillet, otherwise it is all removed.
    tagGPosition2d c0{}, c1{};
    if (!Run(st, [&](long* z) { ZKGetGTypedCurve2dEndPts(c, &c0, &c1, z); }))
        return false;
    const bool fromStart = Distance(c0, P) < Distance(c1, P);
    double endParam = fromStart ? lo : hi;
    tagGVector2d T{};
    if (!Run(st, [&](long* z) { ZKTCvTanVec2d(c, endParam, &T, z); }))
        return false;
    const tagGVector2d v = Diff(P, fromStart ? c0 : c1);
    if (Dot(v, T) < 0.0)
        T = Neg(T);
    const tagGVector2d filletDir = atStart ? ts : Neg(te);
    if (Dot(filletDir, T) < 0.0)
        return false;  // runs away from the fillet: the caller removes it whole
    return Run(st, [&](long* z) { ZKTypedCurveExtendToPoint2d(c, fromStart ? 1 : 0, &P, &kept.curve, z); });
}

}  // namespace

}  // namespace planekit

using namespace planekit;

void ZKTrimTypedCurveWithTypedCurves2d(const GTypedCurve2d* curve, const GTypedCurve2d* cutter1,
                                       const GTypedCurve2d* cutter2, const tagGPosition2d* pick, long* numPieces,
                                       GTypedCurve2d* piece1, GTypedCurve2d* piece2, GTypedCurve2d* removed,
                                       long* status)
{
    Status st(status);
    if (curve == nullptr || cutter1 == nullptr || pick == nullptr || numPieces == nullptr || piece1 == nullptr ||
        piece2 == nullptr || removed == nullptr || curve->pRecord == nullptr || cutter1->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const bool two = cutter2 != nullptr && cutter2->type != 0;
    if (curve->type == GEOM_COMPLEXSTRING2D || cutter1->type == GEOM_COMPLEXSTRING2D ||
        (two && (cutter2->pRecord == nullptr || cutter2->type == GEOM_COMPLEXSTRING2D))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *numPieces = 0;
    const double tol = GetDistanceTolerance();
    IntersectionArrays x1, x2;
    if (!Run(st, [&](long* z) {
            ZKIntersectTCTC2d(curve, cutter1, &x1.numInt, &x1.points, &x1.params1, &x1.params2, &x1.numOverlaps, z);
        }))
        return;
    if (two && !Run(st, [&](long* z) {
            ZKIntersectTCTC2d(curve, cutter2, &x2.numInt, &x2.points, &x2.params1, &x2.params2, &x2.numOverlaps, z);
        }))
        return;
    if (x1.numOverlaps > 0 || x2.numOverlaps > 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (x1.numInt == 0 && x2.numInt == 0)
        return;
    long closed = 0;
    double lo = 0.0, hi = 0.0, tp = 0.0;
    tagGPosition2d c0{}, c1{}, pp{};
    if (!Run(st, [&](long* z) { ZKTypedCurveIsClosed2d(curve, &closed, z); }) ||
        !Run(st, [&](long* z) { ZKTypedCurveGetParameterRange2d(curve, &lo, &hi, z); }) ||
        !Run(st, [&](long* z) { ZKGetGTypedCurve2dEndPts(curve, &c0, &c1, z); }) ||
        !Run(st, [&](long* z) { ZKGTypedCurveGetParameterFromPosition2d(curve, pick, &tp, z); }))
        return;
    double loKey = 0.0, hiKey = 0.0, tpKey = 0.0;
    if (!KeyOf(*curve, lo, loKey, st) || !KeyOf(*curve, hi, hiKey, st))
        return;
    if (curve->type == GEOM_ARC2D || curve->type == GEOM_ELLIPSE2D)
        hiKey = hiKey > 0.0 ? hiKey : kTwoPi;  // the end of a full sweep
    if (!KeyOf(*curve, tp, tpKey, st))
        return;
    if (closed == 0 && curve->type == GEOM_ARC2D && tpKey > hiKey) {
        // Beyond the arc's end: taken at the nearer end by sweep.
        const bool nearEnd = tpKey - hiKey <= kTwoPi - tpKey;
        tp = nearEnd ? hi : lo;
        tpKey = nearEnd ? hiKey : 0.0;
        pp = nearEnd ? c1 : c0;
    } else if (closed == 0 && (tp < lo || tp > hi) && curve->type != GEOM_ARC2D) {
        const bool nearHi = std::fabs(tp - hi) <= std::fabs(tp - lo);
        tp = nearHi ? hi : lo;
        tpKey = tp;
        pp = nearHi ? c1 : c0;
    } else if (!Run(st, [&](long* z) { ZKGTypedCurveGetPositionFromParameter2d(curve, tp, &pp, z); })) {
        return;
    }
    // The cut list: on the stack up to 50 entries, from the heap beyond.
    Scratch<Cut, 50> list(static_cast<std::size_t>(x1.numInt + x2.numInt));
    if (!list.ok()) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    Cut* cuts = list.data();
    std::size_t count = 0;
    for (const IntersectionArrays* x : {&x1, &x2})
        for (int i = 0; i < x->numInt; ++i) {
            if (Distance(x->points[i], pp) <= tol) {
                st.Fail(ZK_INVALID_ARG);  // the pick lies on a cut
                return;
            }
            if (closed == 0 && (Distance(x->points[i], c0) <= tol || Distance(x->points[i], c1) <= tol))
                continue;
            Cut cut{x->params1[i], 0.0};
            if (!KeyOf(*curve, cut.t, cut.key, st))
                return;
            cuts[count++] = cut;
        }
    if (count == 0 || (closed != 0 && count == 1))
        return;
    // Every list is put in order along the curve, however many cuts it holds.
    std::sort(cuts, cuts + count, [](const Cut& a, const Cut& b) { return a.key < b.key; });
    const Cut& first = cuts[0];
    const Cut& last = cuts[count - 1];
    double a = 0.0, b = 0.0, mid = 0.0;
    bool found = true;
    if (closed == 0 && tpKey <= first.key) {
        a = lo, b = first.t;
    } else if (closed == 0 && tpKey >= last.key) {
        a = last.t, b = hi;
    } else if (closed != 0 && (tpKey < first.key || tpKey > last.key)) {
        a = last.t, b = first.t, mid = tp;  // the stretch over the seam
    } else {
        found = false;
        for (std::size_t i = 0; i + 1 < count; ++i)
            if (cuts[i].key <= tpKey && tpKey <= cuts[i + 1].key) {
                a = cuts[i].t, b = cuts[i + 1].t, mid = tp;
                found = true;
                break;
            }
    }
    if (!found)
        return;
    Run(st, [&](long* z) { ZKTypedCurvePartialDelete2d(curve, a, mid, b, numPieces, piece1, piece2, removed, z); });
}

void ZKTrimTCTCFill2d(const GTypedCurve2d* first, const GTypedCurve2d* second, const GArc2d* fillet,
                      GTypedCurve2d* kept1, GTypedCurve2d* kept2, GTypedCurve2d* removed1, GTypedCurve2d* removed2,
                      long* status)
{
    Status st(status);
    for (GTypedCurve2d* o : {kept1, kept2, removed1, removed2})
        if (o != nullptr)
            *o = GTypedCurve2d{nullptr, 0};
    if (first == nullptr || second == nullptr || fillet == nullptr || kept1 == nullptr || kept2 == nullptr ||
        removed1 == nullptr || removed2 == nullptr || first->pRecord == nullptr || second->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    auto trimmable = [](unsigned char t) {
        return t == GEOM_LINE2D || t == GEOM_ARC2D || t == GEOM_LINESTRING2D || t == GEOM_BSPCURVE2D;
    };
    if ((!trimmable(first->type) && !trimmable(second->type)) || first->type == GEOM_COMPLEXSTRING2D) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    long closed1 = 0, closed2 = 0;
    if (!Run(st, [&](long* z) { ZKTypedCurveIsClosed2d(first, &closed1, z); }) ||
        !Run(st, [&](long* z) { ZKTypedCurveIsClosed2d(second, &closed2, z); }))
        return;
    if (closed1 != 0 && closed2 != 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    GArc2d arc = *fillet;
    const GTypedCurve2d wrapped{&arc, GEOM_ARC2D};
    tagGPosition2d S{}, E{};
    tagGVector2d ts{}, te{};
    if (!Run(st, [&](long* z) { ZKArcGetEndPoints2d(&arc, &S, &E, z); }) ||
        !Run(st, [&](long* z) { ZKTCvTanVec2d(&wrapped, arc.startAngle, &ts, z); }) ||
        !Run(st, [&](long* z) { ZKTCvTanVec2d(&wrapped, arc.endAngle, &te, z); }))
        return;
    // Which fillet end belongs to which curve: the first takes the nearer one (S on a tie).
    bool firstAtStart = true;
    const GTypedCurve2d* decider = closed1 == 0 ? first : second;
    FilletEnd fs, fe;
    if (!Foot(*decider, S, fs, st) || !Foot(*decider, E, fe, st))
        return;
    firstAtStart = fs.distance <= fe.distance;
    if (decider == second)
        firstAtStart = !firstAtStart;
    FreshCurve k1(st), k2(st), r1(st), r2(st);
    const GTypedCurve2d* curves[2] = {first, second};
    const long closed[2] = {closed1, closed2};
    FreshCurve* kept[2] = {&k1, &k2};
    FreshCurve* gone[2] = {&r1, &r2};
    for (int k = 0; k < 2; ++k) {
        if (closed[k] != 0)
            continue;  // a closed curve gets no outputs
        const bool atStart = (k == 0) == firstAtStart;
        const long before = st.code();
        if (!TrimOne(curves[k], atStart ? S : E, atStart, ts, te, *kept[k], *gone[k], st)) {
            if (st.code() != before)
                return;
            // Runs away from the fillet: all of it is removed.
            if (!CopyOf(curves[k], *gone[k], st))
                return;
        }
    }
    Give(k1, kept1);
    Give(k2, kept2);
    Give(r1, removed1);
    Give(r2, removed2);
}
