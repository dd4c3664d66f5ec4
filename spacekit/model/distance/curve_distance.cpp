// Closest points between spatial curves and from a position to a curve: the minimum distance of
// two typed curves with every closest pair, the exact case of two bounded lines, the distance
// of a position to a typed curve, and the projection of a position onto a line or a curve.
#include "model_support.h"

using namespace spacekit;

namespace {

tagGPosition LinePoint(const GLine& l, double t)
{
    return Add(l.rootPoint, t, Vec(l.direction));
}

bool OnLine(const tagGPosition& p, const GLine& line, bool& on, Status& st)
{
    int answer = 0;
    if (!Run(st, [&](long* s) { ZKIsGPositionOnGLine(&p, &line, &answer, s); }))
        return false;
    on = answer != 0;
    return true;
}

// A candidate pair of the bounded line/line search: the first point on line 1.
struct Pair {
    tagGPosition p1;
    tagGPosition p2;
};

// The pairs an end point of one line forms with the other line: its foot when that lies on the
// segment, else the two pairs with the other line's ends.  `endOfFirst` says which line the end
// point belongs to, so that every pair keeps its first point on line 1.
bool EndPairs(const tagGPosition& end, const GLine& other, bool endOfFirst, Pair* pairs, int& count, Status& st)
{
    tagGPosition foot{};
    double t = 0.0;
    if (!Run(st, [&](long* s) { ZKProjGPosGLine(&end, &other, &foot, &t, s); }))
        return false;
    bool on = false;
    if (!OnLine(foot, other, on, st))
        return false;
    auto add = [&](const tagGPosition& q) { pairs[count++] = endOfFirst ? Pair{end, q} : Pair{q, end}; };
    if (on) {
        add(foot);
        return true;
    }
    add(LinePoint(other, other.start));
    add(LinePoint(other, other.end));
    return true;
}

// The nearer of the two ends of a bounded carrier: the end when both are equally near.
void NearerEnd(const tagGPosition& p, const tagGPosition& s, double ts, const tagGPosition& e, double te,
               tagGPosition& nearest, double& par)
{
    if (GDistance(p, s) < GDistance(p, e)) {
        nearest = s;
        par = ts;
    } else {
        nearest = e;
        par = te;
    }
}

// The curve point nearest to p through the library, on the curve's interchange form.
template <typename R, typename ToLibrary>
bool LibraryNearest(const R* record, ToLibrary toLibrary, const tagGPosition& p, tagGPosition& foot, Status& st)
{
    LibraryCurve curve(st);
    if (!Run(st, [&](long* s) { toLibrary(record, curve.address(), s); }))
        return false;
    double u = 0.0, distance = 0.0;
    long rc = BSSUCC;
    BSProjectPointOnCurve(curve.get(), Raw(p), &u, Raw(foot), &distance, &rc);
    return st.Library(rc);
}

}  // namespace

void ZKMinDistLineLine(const GLine* line1, const GLine* line2, double* minDist, tagGPosition* point1,
                       tagGPosition* point2, double* par1, double* par2, long* status)
{
    Status st(status);
    if (line1 == nullptr || line2 == nullptr || minDist == nullptr || point1 == nullptr || point2 == nullptr ||
        par1 == nullptr || par2 == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GLine& a = *line1;
    const GLine& b = *line2;
    tagGPosition c1{}, c2{};
    std::int16_t parallel = 0;
    double distance = 0.0;
    long rc = BSSUCC;
    BSLineLineClosestPoints(&rc, Raw(a.rootPoint), Raw(b.rootPoint), Raw(a.direction), Raw(b.direction), &parallel,
                            &distance, Raw(c1), Raw(c2));
    if (!st.Library(rc))
        return;
    bool on1 = false, on2 = false;
    if (!OnLine(c1, a, on1, st) || !OnLine(c2, b, on2, st))
        return;
    Pair best{c1, c2};
    double bestDistance = distance;
    if (!on1 || !on2) {
        // Up to eight candidates, in the order start 1, end 1, start 2, end 2; the first of the
        // nearest wins.
        Pair pairs[8];
        int count = 0;
        if (!EndPairs(LinePoint(a, a.start), b, true, pairs, count, st) ||
            !EndPairs(LinePoint(a, a.end), b, true, pairs, count, st) ||
            !EndPairs(LinePoint(b, b.start), a, false, pairs, count, st) ||
            !EndPairs(LinePoint(b, b.end), a, false, pairs, count, st))
            return;
        best = pairs[0];
        bestDistance = GDistance(pairs[0].p1, pairs[0].p2);
        for (int i = 1; i < count; ++i) {
            const double d = GDistance(pairs[i].p1, pairs[i].p2);
            if (d < bestDistance) {
                bestDistance = d;
                best = pairs[i];
            }
        }
    }
    double t1 = 0.0, t2 = 0.0;
    if (!Run(st, [&](long* s) { ZKGetGLineParFromGPosition(&a, &best.p1, &t1, s); }) ||
        !Run(st, [&](long* s) { ZKGetGLineParFromGPosition(&b, &best.p2, &t2, s); }))
        return;
    *minDist = bestDistance;
    *point1 = best.p1;
    *point2 = best.p2;
    *par1 = t1;
    *par2 = t2;
}

void ZKMinDistBet2TypedCurves(const GTypedCurve* curve1, const GTypedCurve* curve2, int* count, double** pars1,
                              double** pars2, tagGPosition** points1, tagGPosition** points2, double* minDist,
                              long* status)
{
    Status st(status);
    if (count == nullptr || pars1 == nullptr || pars2 == nullptr || points1 == nullptr || points2 == nullptr ||
        minDist == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Set before anything can fail, so that a caller may always free what it gets back.
    *count = 0;
    *pars1 = *pars2 = nullptr;
    *points1 = *points2 = nullptr;
    if (curve1 == nullptr || curve2 == nullptr || curve1->pRecord == nullptr || curve2->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Library arrays, released on every path.
    struct LibraryArrays {
        double* params1 = nullptr;
        double* params2 = nullptr;
        double* pts1 = nullptr;
        double* pts2 = nullptr;
        ~LibraryArrays()
        {
            BSFreeMemory(params1);
            BSFreeMemory(params2);
            BSFreeMemory(pts1);
            BSFreeMemory(pts2);
        }
    } lib;
    long n = 0;
    double distance = 0.0;
    Pair lineLine{};
    double lineT1 = 0.0, lineT2 = 0.0;
    const bool lines = curve1->type == GEOM_LINE && curve2->type == GEOM_LINE;
    if (lines) {
        if (!Run(st, [&](long* s) {
                ZKMinDistLineLine(static_cast<const GLine*>(curve1->pRecord),
                                  static_cast<const GLine*>(curve2->pRecord), &distance, &lineLine.p1, &lineLine.p2,
                                  &lineT1, &lineT2, s);
            }))
            return;
        n = 1;
    } else {
        LibraryCurve c1(st), c2(st);
        if (!Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(curve1, c1.address(), s); }) ||
            !Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(curve2, c2.address(), s); }))
            return;
        long rc = BSSUCC;
        BSCurveCurveMinDist(c1.get(), c2.get(), &n, &lib.params1, &lib.params2, &lib.pts1, &lib.pts2, &distance, &rc);
        if (!st.Library(rc))
            return;
    }
    if (n <= 0)
        return;
    auto* p1 = AllocArray<tagGPosition>(n);
    auto* p2 = AllocArray<tagGPosition>(n);
    auto* t1 = AllocArray<double>(n);
    auto* t2 = AllocArray<double>(n);
    if (p1 == nullptr || p2 == nullptr || t1 == nullptr || t2 == nullptr) {
        ZKFree(p1);
        ZKFree(p2);
        ZKFree(t1);
        ZKFree(t2);
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    auto release = [&]() {
        ZKFree(p1);
        ZKFree(p2);
        ZKFree(t1);
        ZKFree(t2);
    };
    if (lines) {
        p1[0] = lineLine.p1;
        p2[0] = lineLine.p2;
        t1[0] = lineT1;
        t2[0] = lineT2;
    } else {
        for (long i = 0; i < n; ++i) {
            p1[i] = Pos(lib.pts1[3 * i], lib.pts1[3 * i + 1], lib.pts1[3 * i + 2]);
            p2[i] = Pos(lib.pts2[3 * i], lib.pts2[3 * i + 1], lib.pts2[3 * i + 2]);
            // The interchange curve runs on its own parameters: only a B-spline shares them.
            t1[i] = lib.params1[i];
            t2[i] = lib.params2[i];
            if (curve1->type != GEOM_BSPCURVE &&
                !Run(st, [&](long* s) { ZKGetGTypedCurveParFromGPosition(curve1, &p1[i], &t1[i], s); })) {
                release();
                return;
            }
            if (curve2->type != GEOM_BSPCURVE &&
                !Run(st, [&](long* s) { ZKGetGTypedCurveParFromGPosition(curve2, &p2[i], &t2[i], s); })) {
                release();
                return;
            }
        }
    }
    *count = static_cast<int>(n);
    *points1 = p1;
    *points2 = p2;
    *pars1 = t1;
    *pars2 = t2;
    *minDist = distance;
}

void ZKMinDistPtTCv(const GTypedCurve* curve, const tagGPosition* position, double* minDist, long* status)
{
    Status st(status);
    if (curve == nullptr || position == nullptr || minDist == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve c(st);
    if (!Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(curve, c.address(), s); }))
        return;
    double u = 0.0, distance = 0.0;
    tagGPosition foot{};
    long rc = BSSUCC;
    BSProjectPointOnCurve(c.get(), Raw(*position), &u, Raw(foot), &distance, &rc);
    if (!st.Library(rc))
        return;
    *minDist = distance;
}

void ZKProjGPosGCurve(const tagGPosition* position, const GTypedCurve* curve, tagGPosition* nearest, double* par,
                      long* status)
{
    Status st(status);
    if (position == nullptr || curve == nullptr || curve->pRecord == nullptr || nearest == nullptr || par == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGPosition& p = *position;
    switch (curve->type) {
    case GEOM_LINE: {
        const GLine& line = *static_cast<const GLine*>(curve->pRecord);
        tagGPosition foot{};
        double t = 0.0;
        if (!Run(st, [&](long* s) { ZKProjGPosGLine(&p, &line, &foot, &t, s); }))
            return;
        if (t < line.start || t > line.end) {
            NearerEnd(p, LinePoint(line, line.start), line.start, LinePoint(line, line.end), line.end, foot, t);
        }
        *nearest = foot;
        *par = t;
        return;
    }
    case GEOM_LINESTRING: {
        const GLineString* ls = static_cast<const GLineString*>(curve->pRecord);
        int segment = 0;
        tagGPosition foot{};
        double distance = 0.0, t = 0.0;
        if (!Run(st, [&](long* s) { ZKGLineStringMinDistToGPos(ls, &p, &segment, &foot, &distance, s); }) ||
            !Run(st, [&](long* s) { ZKGetGLineStringParFromGPosition(ls, &foot, &t, s); }))
            return;
        *nearest = foot;
        *par = t;
        return;
    }
    case GEOM_ELLIPSE: {
        // The nearest point of the ellipse, not the point in the position's angular direction
        // (which only a circle makes the same).
        const GEllipse* e = static_cast<const GEllipse*>(curve->pRecord);
        tagGPosition foot{};
        double t = 0.0;
        if (!LibraryNearest(e, ZKGEllipseToZDLbsp_curve, p, foot, st) ||
            !Run(st, [&](long* s) { ZKGetGEllipseParFromGPosition(e, &foot, &t, s); }))
            return;
        *nearest = EllipsePoint(*e, t);
        *par = t;
        return;
    }
    case GEOM_ARC: {
        const GArc* arc = static_cast<const GArc*>(curve->pRecord);
        // The nearest point of the whole ellipse, kept when its angle lies within the arc (the
        // arc may run over angle 0), else the nearer end.
        GEllipse e{arc->center, arc->normal, arc->majorAxis, arc->minorMajorRatio};
        tagGPosition foot{};
        double t = 0.0;
        if (!LibraryNearest(&e, ZKGEllipseToZDLbsp_curve, p, foot, st) ||
            !Run(st, [&](long* s) { ZKGetGEllipseParFromGPosition(&e, &foot, &t, s); }))
            return;
        const double s0 = arc->startAngle, s1 = arc->endAngle;
        const bool inside = s1 > s0 ? (t >= s0 && t <= s1) : (t >= s0 || t <= s1);
        if (inside) {
            *nearest = EllipsePoint(*arc, t);
            *par = t;
            return;
        }
        tagGPosition a{}, b{};
        if (!Run(st, [&](long* s) { ZKGetGArcEndPts(arc, &a, &b, s); }))
            return;
        NearerEnd(p, a, s0, b, s1, *nearest, *par);
        return;
    }
    case GEOM_BSPCURVE: {
        const GBspCurve* bsp = static_cast<const GBspCurve*>(curve->pRecord);
        LibraryCurve c(st);
        if (!Run(st, [&](long* s) { ZKGBspCurveToZDLbsp_curve(bsp, c.address(), s); }))
            return;
        double u = 0.0, distance = 0.0;
        tagGPosition foot{};
        long rc = BSSUCC;
        BSProjectPointOnCurve(c.get(), Raw(p), &u, Raw(foot), &distance, &rc);
        if (!st.Library(rc))
            return;
        *nearest = foot;
        *par = u;
        return;
    }
    default:
        st.Fail(ZK_INVALID_ARG);
        return;
    }
}
