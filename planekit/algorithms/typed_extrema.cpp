// Least and greatest distance of two arcs, ellipses or B-spline curves at pairs where the
// connecting segment is normal to both curves: exact for two circles, the spline library's
// nearest pair and a checked greatest pair for other conics, sampling and local searches for
// B-spline curves.
//
// A greatest pair is only reported once it is confirmed as a local maximum of the distance:
// with D = A(s) - B(t) and f = |D|^2 / 2, its Hessian [A'.A' + D.A'', -A'.B'; -A'.B',
// B'.B' - D.B''] must be negative definite. The curvature vector that the sign tests read (the
// second derivative by arc length, from BSCurveVectorsAtParam) points to the centre of
// curvature: at a greatest pair each curve bends towards the other.
#include <cfloat>
#include <memory>

#include "intersection_support.h"

using namespace planekit;

namespace {

double HalfTurn(double t)
{
    t += kPi;
    if (t > kTwoPi)
        t -= kTwoPi;
    return t;
}

// The angle halfway between two angles along the shorter way round, in [0, 2pi).
double MeanAngle(double x, double y)
{
    const double m = std::atan2(std::sin(x) + std::sin(y), std::cos(x) + std::cos(y));
    return m < 0.0 ? m + kTwoPi : m;
}

// A conic as an arc record: an arc as it is, an ellipse as the arc 0..2pi.
GArc2d ArcOf(const GTypedCurve2d& c)
{
    if (c.type == GEOM_ARC2D)
        return *static_cast<const GArc2d*>(c.pRecord);
    return WholeArc(*static_cast<const GEllipse2d*>(c.pRecord));
}

// The angle of p on the arc's ellipse and whether it lies within the arc's range.
bool Classify(const GArc2d& arc, const tagGPosition2d& p, double* t, int* inRange, Status& st)
{
    tagGPosition2d foot{};
    long code = 0;
    if (!Run(st, [&](long* s) { ZKArcIsPositionOnArc2d(&arc, &p, t, &foot, &code, s); }))
        return false;
    *inRange = code == 1 || code == -1;
    return true;
}

// True when (s, t) is a strict local maximum of the distance between the two curves.
bool LocalMaximum(const ZDLbsp_curve* c1, double s, const ZDLbsp_curve* c2, double t)
{
    double a[9], b[9];
    long rc1 = 0, rc2 = 0;
    BSCurveEvalDerivs(c1, s, 2, a, &rc1);
    BSCurveEvalDerivs(c2, t, 2, b, &rc2);
    if (rc1 != 0 || rc2 != 0)
        return false;
    const double dx = a[0] - b[0], dy = a[1] - b[1];
    const double h11 = a[3] * a[3] + a[4] * a[4] + dx * a[6] + dy * a[7];
    const double h12 = -(a[3] * b[3] + a[4] * b[4]);
    const double h22 = b[3] * b[3] + b[4] * b[4] - (dx * b[6] + dy * b[7]);
    const double scale = std::max(1e-300, std::fabs(h11 * h22) + h12 * h12);
    return h11 < 0.0 && h11 * h22 - h12 * h12 > 1e-12 * scale;
}

// Samples of a curve in a buffer of the call's own for up to 50 points, the heap beyond.
struct Samples {
    long count = 0;
    Scratch<double, 50> params;
    Scratch<double, 150> points;
    explicit Samples(long n) : params(static_cast<std::size_t>(n)), points(3 * static_cast<std::size_t>(n)) {}
    bool ok() const { return params.data() != nullptr && points.data() != nullptr; }
};

bool TakeSamples(const ZDLbsp_curve* c, std::unique_ptr<Samples>& out, Status& st)
{
    const long n = 2 * static_cast<long>(c->numPoles) - 1;
    out.reset(new Samples(n));
    if (!out->ok()) {
        st.Fail(ZK_NO_MEMORY);
        return false;
    }
    long rc = 0;
    BSCurveSamplePoints(c, 1, &out->count, out->params.data(), out->points.data(), &rc);
    return st.Library(rc);
}

struct Pair {
    double s = 0.0, t = 0.0;
    tagGPosition2d p{}, q{};
    double d = 0.0;
};

// A stationary pair reached from two start points; rc -1 gives false without a status.
bool LocalPair(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, const tagGPosition2d& from1, const tagGPosition2d& from2,
               Pair& out, Status& st)
{
    const Point3 a = Lift(from1), b = Lift(from2);
    double result[6];
    long rc = 0;
    BSCurveCurveLocalMinDist(&rc, c1, c2, a.v, b.v, result, &out.s, &out.t);
    if (rc == BSNOTFOUND)
        return false;
    if (!st.Library(rc))
        return false;
    out.p = Pos(result[0], result[1]);
    out.q = Pos(result[3], result[4]);
    out.d = Distance(out.p, out.q);
    return true;
}

// The greatest of the confirmed local maxima reached from the given starts and from the
// farthest pair of samples of both curves.
bool GreatestPair(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, const tagGPosition2d* starts, int numStarts,
                  Pair& best, Status& st)
{
    std::unique_ptr<Samples> s1, s2;
    if (!TakeSamples(c1, s1, st) || !TakeSamples(c2, s2, st))
        return false;
    long far1 = 0, far2 = 0;
    double farD = -1.0;
    for (long i = 0; i < s1->count; ++i)
        for (long j = 0; j < s2->count; ++j) {
            long rc = 0;
            const double d = BSPointDistanceSquared(&rc, s1->points.data() + 3 * i, s2->points.data() + 3 * j);
            if (d > farD)
                farD = d, far1 = i, far2 = j;
        }
    bool found = false;
    auto tryFrom = [&](const tagGPosition2d& x, const tagGPosition2d& y) {
        Pair p;
        if (!LocalPair(c1, c2, x, y, p, st) || !LocalMaximum(c1, p.s, c2, p.t))
            return;
        if (!found || p.d > best.d)
            best = p, found = true;
    };
    for (int k = 0; k < numStarts && st.ok(); ++k)
        tryFrom(starts[2 * k], starts[2 * k + 1]);
    if (st.ok())
        tryFrom(Pos(s1->points.data()[3 * far1], s1->points.data()[3 * far1 + 1]),
                Pos(s2->points.data()[3 * far2], s2->points.data()[3 * far2 + 1]));
    return found && st.ok();
}

struct Outputs {
    int* foundMin;
    double *tMinA, *tMinB;
    tagGPosition2d *pMinA, *pMinB;
    int* inRangeMin;
    double* distMin;
    int* foundMax;
    double *tMaxA, *tMaxB;
    tagGPosition2d *pMaxA, *pMaxB;
    int* inRangeMax;
    double* distMax;
};

// Two circles, answered on the line of their centres.
void Circles(const GArc2d& a, const GArc2d& b, const Outputs& o, Status& st)
{
    const double ra = Length(a.majorAxis), rb = Length(b.majorAxis);
    const double d = Distance(a.center, b.center);
    const double tol = GetDistanceTolerance();
    // The direction from a's centre to b's; concentric circles take a's major axis.
    tagGVector2d u = d > tol ? Scale(1.0 / d, Diff(b.center, a.center)) : Scale(1.0 / ra, a.majorAxis);
    auto put = [&](const tagGPosition2d& pa, const tagGPosition2d& pb, double* ta, double* tb, tagGPosition2d* oa,
                   tagGPosition2d* ob, int* inRange, double* dist) {
        *oa = pa;
        *ob = pb;
        if (!Classify(a, pa, ta, &inRange[0], st) || !Classify(b, pb, tb, &inRange[1], st))
            return false;
        *dist = Distance(pa, pb);
        return true;
    };
    // Greatest: the far sides along the centre line.
    if (!put(Add(a.center, -ra, u), Add(b.center, rb, u), o.tMaxA, o.tMaxB, o.pMaxA, o.pMaxB, o.inRangeMax, o.distMax))
        return;
    *o.foundMax = 1;
    const bool same = d <= tol && std::fabs(ra - rb) <= tol;
    const bool meet = d <= ra + rb + tol && d >= std::fabs(ra - rb) - tol && d > tol;
    if (same || meet) {
        *o.distMin = 0.0;
        return;
    }
    tagGPosition2d pa{}, pb{};
    if (d > ra + rb) {
        pa = Add(a.center, ra, u);  // apart: the near sides
        pb = Add(b.center, -rb, u);
    } else {
        // One inside the other (or concentric): the sides facing the same way, away from the
        // outer circle's centre.
        const tagGVector2d w = ra >= rb ? u : Neg(u);
        pa = Add(a.center, ra, w);
        pb = Add(b.center, rb, w);
    }
    if (!put(pa, pb, o.tMinA, o.tMinB, o.pMinA, o.pMinB, o.inRangeMin, o.distMin))
        return;
    *o.foundMin = 1;
}

void Conics(const GArc2d& a, const GArc2d& b, const Outputs& o, Status& st)
{
    const GEllipse2d ea = EllipseOf(a), eb = EllipseOf(b);
    LibraryCurve c1(st), c2(st);
    if (!Run(st, [&](long* s) { ZKGEllipse2dToZDLbsp_curve(&ea, c1.address(), s); }) ||
        !Run(st, [&](long* s) { ZKGEllipse2dToZDLbsp_curve(&eb, c2.address(), s); }))
        return;
    long count = 0, rc = 0;
    double distance = 0.0;
    double *p1 = nullptr, *p2 = nullptr, *x1 = nullptr, *x2 = nullptr;
    BSCurveCurveMinDist(c1.get(), c2.get(), &count, &p1, &p2, &x1, &x2, &distance, &rc);
    struct Release {
        double** arrays[4];
        ~Release()
        {
            for (double** p : arrays)
                BSFreeMemory(*p);
        }
    } release{{&p1, &p2, &x1, &x2}};
    if (!st.Library(rc))
        return;
    if (count <= 0) {
        st.Fail(ZK_NO_SOLUTION);
        return;
    }
    const bool apart = distance >= GetDistanceTolerance();
    *o.pMinA = Pos(x1[0], x1[1]);
    *o.pMinB = Pos(x2[0], x2[1]);
    if (!Classify(a, *o.pMinA, o.tMinA, &o.inRangeMin[0], st) || !Classify(b, *o.pMinB, o.tMinB, &o.inRangeMin[1], st))
        return;
    *o.foundMin = apart ? 1 : 0;
    *o.distMin = apart ? Distance(*o.pMinA, *o.pMinB) : 0.0;
    // A first guess of the greatest pair: half a turn from the nearest, or (crossing conics)
    // half a turn from the middle of two meeting points; then refined and checked.
    double ga = HalfTurn(*o.tMinA), gb = HalfTurn(*o.tMinB);
    if (!apart && count >= 2) {
        double sa = 0.0, sb = 0.0;
        int unused = 0;
        if (!Classify(a, Pos(x1[3], x1[4]), &sa, &unused, st) || !Classify(b, Pos(x2[3], x2[4]), &sb, &unused, st))
            return;
        ga = HalfTurn(MeanAngle(*o.tMinA, sa));
        gb = HalfTurn(MeanAngle(*o.tMinB, sb));
    }
    tagGPosition2d starts[2];
    if (!Run(st, [&](long* s) { ZKArcGetPositionFromParameter2d(&a, ga, &starts[0], s); }) ||
        !Run(st, [&](long* s) { ZKArcGetPositionFromParameter2d(&b, gb, &starts[1], s); }))
        return;
    Pair best;
    if (!GreatestPair(c1.get(), c2.get(), starts, 1, best, st))
        return;
    *o.pMaxA = best.p;
    *o.pMaxB = best.q;
    if (!Classify(a, best.p, o.tMaxA, &o.inRangeMax[0], st) || !Classify(b, best.q, o.tMaxB, &o.inRangeMax[1], st))
        return;
    *o.distMax = best.d;
    *o.foundMax = 1;
}

void Sampled(const GTypedCurve2d& a, const GTypedCurve2d& b, const Outputs& o, Status& st)
{
    // Arcs are searched as their ellipses.
    GEllipse2d wa{}, wb{};
    GTypedCurve2d ua = a, ub = b;
    if (a.type == GEOM_ARC2D) {
        wa = EllipseOf(*static_cast<const GArc2d*>(a.pRecord));
        ua = GTypedCurve2d{&wa, GEOM_ELLIPSE2D};
    }
    if (b.type == GEOM_ARC2D) {
        wb = EllipseOf(*static_cast<const GArc2d*>(b.pRecord));
        ub = GTypedCurve2d{&wb, GEOM_ELLIPSE2D};
    }
    LibraryCurve c1(st), c2(st);
    if (!Run(st, [&](long* s) { ZKGTypedCurve2dToZDLbsp_curve(&ua, c1.address(), s); }) ||
        !Run(st, [&](long* s) { ZKGTypedCurve2dToZDLbsp_curve(&ub, c2.address(), s); }))
        return;
    std::unique_ptr<Samples> s1, s2;
    if (!TakeSamples(c1.get(), s1, st) || !TakeSamples(c2.get(), s2, st))
        return;
    long n1 = 0, n2 = 0, f1 = 0, f2 = 0;
    double nearD = 0.0, farD = 0.0;
    for (long i = 0; i < s1->count; ++i)
        for (long j = 0; j < s2->count; ++j) {
            long rc = 0;
            const double d = BSPointDistanceSquared(&rc, s1->points.data() + 3 * i, s2->points.data() + 3 * j);
            if ((i == 0 && j == 0) || d < nearD)
                nearD = d, n1 = i, n2 = j;
            if ((i == 0 && j == 0) || d > farD)
                farD = d, f1 = i, f2 = j;
        }
    auto sample = [](const Samples& s, long i) { return Pos(s.points.data()[3 * i], s.points.data()[3 * i + 1]); };
    // The point of a pair on each curve: its parameter on the caller's curve, and whether an
    // arc holds it (refreshing the arc's angle and point).
    auto finish = [&](const GTypedCurve2d& c, tagGPosition2d* p, double* t, int* inRange) {
        if (!Run(st, [&](long* s) { ZKGTypedCurveGetParameterFromPosition2d(&c, p, t, s); }))
            return false;
        *inRange = 1;
        if (c.type != GEOM_ARC2D)
            return true;
        tagGPosition2d foot{};
        long code = 0;
        if (!Run(st, [&](long* s) {
                ZKArcIsPositionOnArc2d(static_cast<const GArc2d*>(c.pRecord), p, t, &foot, &code, s);
            }))
            return false;
        if (code == 2)
            *inRange = 0;
        *p = foot;
        return true;
    };
    Pair near;
    if (LocalPair(c1.get(), c2.get(), sample(*s1, n1), sample(*s2, n2), near, st)) {
        *o.tMinA = near.s;
        *o.tMinB = near.t;
        *o.distMin = near.d;
        if (near.d <= std::sqrt(nearD) + GetDistanceTolerance()) {
            *o.pMinA = near.p;
            *o.pMinB = near.q;
            if (!finish(a, o.pMinA, o.tMinA, &o.inRangeMin[0]) || !finish(b, o.pMinB, o.tMinB, &o.inRangeMin[1]))
                return;
            *o.foundMin = 1;
        }
    }
    if (!st.ok())
        return;
    Pair far;
    if (!LocalPair(c1.get(), c2.get(), sample(*s1, f1), sample(*s2, f2), far, st))
        return;
    *o.tMaxA = far.s;
    *o.tMaxB = far.t;
    double A1[3], A2[3], B[3];
    std::int16_t flag = 0;
    long rc = 0;
    BSCurveVectorsAtParam(&rc, c1.get(), &far.s, A1, B, &flag);
    if (!st.Library(rc))
        return;
    BSCurveVectorsAtParam(&rc, c2.get(), &far.t, A2, B, &flag);
    if (!st.Library(rc))
        return;
    const double v[3] = {far.q.x - far.p.x, far.q.y - far.p.y, 0.0};
    const double d1 = BSDotProduct(&rc, v, A1), d2 = BSDotProduct(&rc, v, A2);
    if (!(d1 >= 0.0 && d2 < 0.0) || !LocalMaximum(c1.get(), far.s, c2.get(), far.t))
        return;
    *o.distMax = far.d;
    *o.pMaxA = far.p;
    *o.pMaxB = far.q;
    if (!finish(a, o.pMaxA, o.tMaxA, &o.inRangeMax[0]) || !finish(b, o.pMaxB, o.tMaxB, &o.inRangeMax[1]))
        return;
    *o.foundMax = 1;
}

bool Searchable(const GTypedCurve2d* c)
{
    return c != nullptr && c->pRecord != nullptr &&
           (c->type == GEOM_ELLIPSE2D || c->type == GEOM_ARC2D || c->type == GEOM_BSPCURVE2D);
}

}  // namespace

void ZKMinMaxDist2TypedCurvesWithParTangents(const GTypedCurve2d* a, const GTypedCurve2d* b, int* foundMin,
                                             double* tMinA, double* tMinB, tagGPosition2d* pMinA, tagGPosition2d* pMinB,
                                             int inRangeMin[2], double* distMin, int* foundMax, double* tMaxA,
                                             double* tMaxB, tagGPosition2d* pMaxA, tagGPosition2d* pMaxB,
                                             int inRangeMax[2], double* distMax, long* status)
{
    Status st(status);
    if (foundMin)
        *foundMin = 0;
    if (foundMax)
        *foundMax = 0;
    if (!Searchable(a) || !Searchable(b) || !foundMin || !tMinA || !tMinB || !pMinA || !pMinB || !inRangeMin ||
        !distMin || !foundMax || !tMaxA || !tMaxB || !pMaxA || !pMaxB || !inRangeMax || !distMax) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const Outputs o{foundMin, tMinA, tMinB, pMinA, pMinB, inRangeMin, distMin,
                    foundMax, tMaxA, tMaxB, pMaxA, pMaxB, inRangeMax, distMax};
    if (a->type == GEOM_BSPCURVE2D || b->type == GEOM_BSPCURVE2D)
        return Sampled(*a, *b, o, st);
    const GArc2d arcA = ArcOf(*a), arcB = ArcOf(*b);
    if (arcA.minorMajorRatio == 1.0 && arcB.minorMajorRatio == 1.0)
        return Circles(arcA, arcB, o, st);
    Conics(arcA, arcB, o, st);
}
