// Hard cases of the general curve/curve intersector and self-intersection, each checked by
// meaning: every point lies on both curves at its parameters, no point is given twice, and a
// dense sampling finds no contact that the answer misses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "splinecore.h"

namespace {

struct Curve {
    std::vector<double> poles, knots, weights;
    ZDLbsp_curve rec{};
    Curve(std::vector<double> p, int order, std::vector<double> k, std::vector<double> w = {})
        : poles(std::move(p)), knots(std::move(k)), weights(std::move(w))
    {
        rec.order = static_cast<int16_t>(order);
        rec.numPoles = static_cast<int32_t>(poles.size() / 3);
        rec.poles = poles.data();
        rec.numKnots = static_cast<int32_t>(knots.size());
        rec.knots = knots.data();
        rec.rational = weights.empty() ? 0 : 1;
        rec.weights = weights.empty() ? nullptr : weights.data();
        rec.nonUniform = 1;
    }
    Curve(const Curve& o) : Curve(o.poles, o.rec.order, o.knots, o.weights) {}
    double lo() const { return knots[rec.order - 1]; }
    double hi() const { return knots[rec.numPoles]; }
    void At(double u, double* out) const
    {
        double r[3];
        long rc = 0;
        BSCurveEvalDerivs(&rec, u, 0, r, &rc);
        out[0] = r[0];
        out[1] = r[1];
    }
    double DistTo(double x, double y) const
    {
        const double p[3] = {x, y, 0};
        double u = 0, foot[3], d = 1e300;
        long rc = 0;
        BSProjectPointOnCurve(&rec, p, &u, foot, &d, &rc);
        return d;
    }
};

// A cubic Bezier curve (four points in the plane) cut at the given parameters into pieces
// joined at triple knots; the curve is unchanged, its knots are where the cuts are.
Curve CutBezier(const double (&b)[4][2], std::vector<double> cuts)
{
    std::vector<double> poles, knots = {0, 0, 0, 0};
    double cur[4][2];
    std::copy(&b[0][0], &b[0][0] + 8, &cur[0][0]);
    double done = 0.0;
    cuts.push_back(1.0);
    for (double c : cuts) {
        const double u = (c - done) / (1.0 - done);
        double l[4][2], r[4][2], w[4][2];
        std::copy(&cur[0][0], &cur[0][0] + 8, &w[0][0]);
        for (int k = 0; k < 2; ++k) {
            l[0][k] = w[0][k];
            r[3][k] = w[3][k];
        }
        for (int lvl = 1; lvl < 4; ++lvl) {
            for (int i = 0; i < 4 - lvl; ++i)
                for (int k = 0; k < 2; ++k)
                    w[i][k] = (1 - u) * w[i][k] + u * w[i + 1][k];
            for (int k = 0; k < 2; ++k) {
                l[lvl][k] = w[0][k];
                r[3 - lvl][k] = w[3 - lvl][k];
            }
        }
        for (int i = poles.empty() ? 0 : 1; i < 4; ++i)
            poles.insert(poles.end(), {l[i][0], l[i][1], 0.0});
        if (c < 1.0)
            knots.insert(knots.end(), {c, c, c});
        std::copy(&r[0][0], &r[0][0] + 8, &cur[0][0]);
        done = c;
    }
    knots.insert(knots.end(), {1, 1, 1, 1});
    return Curve(poles, 4, knots);
}

// The graph x = u, y = c0 + c1 u + c2 u^2 + c3 u^3 on [0, 1] as a cubic Bezier.
void Graph(double c0, double c1, double c2, double c3, double (&b)[4][2])
{
    const double y[4] = {c0, c0 + c1 / 3, c0 + 2 * c1 / 3 + c2 / 3, c0 + c1 + c2 + c3};
    for (int i = 0; i < 4; ++i) {
        b[i][0] = i / 3.0;
        b[i][1] = y[i];
    }
}

// An ellipse with semi-axes a, b about (cx, cy), as four rational quarters.
Curve Ellipse(double cx, double cy, double a, double b)
{
    const double w = std::sqrt(0.5);
    std::vector<double> p, wt;
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    for (int i = 0; i < 9; ++i) {
        const double wi = i % 2 ? w : 1.0;
        p.insert(p.end(), {(cx + a * xy[i][0]) * wi, (cy + b * xy[i][1]) * wi, 0.0});
        wt.push_back(wi);
    }
    return Curve(p, 3, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, wt);
}

// Half k (0 the first, 1 the second) of a cubic Bezier, as a curve of its own on [0, 1].
Curve Half(const double (&b)[4][2], int k)
{
    const Curve cut = CutBezier(b, {0.5});
    std::vector<double> p(cut.poles.begin() + 9 * k, cut.poles.begin() + 9 * k + 12);
    return Curve(p, 4, {0, 0, 0, 0, 1, 1, 1, 1});
}

// The same curve run the other way.
Curve Reversed(const Curve& c)
{
    std::vector<double> p, k;
    for (std::size_t i = c.poles.size(); i >= 3; i -= 3)
        p.insert(p.end(), {c.poles[i - 3], c.poles[i - 2], c.poles[i - 1]});
    for (std::size_t i = c.knots.size(); i-- > 0;)
        k.push_back(c.knots.front() + c.knots.back() - c.knots[i]);
    return Curve(p, c.rec.order, k);
}

Curve Segment(double x0, double y0, double x1, double y1)
{
    return Curve({x0, y0, 0, x1, y1, 0}, 2, {0, 0, 1, 1});
}

struct Found {
    long numPoints = -1, numOverlaps = -1, rc = -5;
    int16_t flagPoints = -1, flagOverlaps = -1;
    double *points = nullptr, *params1 = nullptr, *params2 = nullptr, *overlaps = nullptr, *op1 = nullptr,
           *op2 = nullptr;
    Found() = default;
    Found(const Found&) = delete;
    ~Found()
    {
        for (double* p : {points, params1, params2, overlaps, op1, op2})
            BSFreeMemory(p);
    }
    void Run(const Curve& a, const Curve& b)
    {
        BSCurveCurveIntersect(&a.rec, &b.rec, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &numPoints,
                              &numOverlaps, &flagPoints, &flagOverlaps, &points, &params1, &params2, &overlaps, &op1,
                              &op2, &rc);
    }
};

bool InOverlap(const Found& f, double s)
{
    for (long k = 0; k < f.numOverlaps; ++k) {
        const double lo = std::min(f.op1[2 * k], f.op1[2 * k + 1]), hi = std::max(f.op1[2 * k], f.op1[2 * k + 1]);
        if (s >= lo - 1e-6 && s <= hi + 1e-6)
            return true;
    }
    return false;
}

// Checks the answer by meaning and against a dense sampling of a.
void CheckByMeaning(const Curve& a, const Curve& b, const Found& f, int n = 8000)
{
    const double tol = BSTolerances[1];
    ASSERT_EQ(f.rc, BSSUCC);
    for (long i = 0; i < f.numPoints; ++i) {
        SCOPED_TRACE(i);
        const double x = f.points[3 * i], y = f.points[3 * i + 1];
        double q[2];
        a.At(f.params1[i], q);
        EXPECT_LT(std::hypot(q[0] - x, q[1] - y), tol) << "the parameter on the first curve";
        b.At(f.params2[i], q);
        EXPECT_LT(std::hypot(q[0] - x, q[1] - y), tol) << "the parameter on the second curve";
        EXPECT_LT(a.DistTo(x, y), tol);
        EXPECT_LT(b.DistTo(x, y), tol);
        for (long j = 0; j < i; ++j)
            EXPECT_GE(std::hypot(f.points[3 * j] - x, f.points[3 * j + 1] - y), tol) << "given twice";
    }
    for (long k = 0; k < f.numOverlaps; ++k) {
        for (int e = 0; e < 2; ++e) {
            double q[2];
            a.At(f.op1[2 * k + e], q);
            EXPECT_LT(b.DistTo(q[0], q[1]), tol) << "overlap end on both";
        }
    }
    // Dense sampling: every local minimum of the distance from a to b below the tolerance
    // lies near a point or inside an overlap.
    std::vector<double> d(n + 1);
    for (int k = 0; k <= n; ++k) {
        double p[2];
        a.At(a.lo() + (a.hi() - a.lo()) * k / n, p);
        d[k] = b.DistTo(p[0], p[1]);
    }
    for (int k = 0; k <= n; ++k) {
        const bool minimum = (k == 0 || d[k] <= d[k - 1]) && (k == n || d[k] <= d[k + 1]);
        const double h = (a.hi() - a.lo()) / n;
        double lo = std::max(a.lo(), a.lo() + h * (k - 1)), hi = std::min(a.hi(), a.lo() + h * (k + 1));
        double pl[2], ph[2];
        a.At(lo, pl);
        a.At(hi, ph);
        if (!minimum || d[k] > std::hypot(ph[0] - pl[0], ph[1] - pl[1]) + tol || InOverlap(f, a.lo() + h * k))
            continue;
        // The sampled minimum polished between its neighbours (the distance is unimodal there).
        auto distAt = [&](double u) {
            double p[2];
            a.At(u, p);
            return b.DistTo(p[0], p[1]);
        };
        for (int it = 0; it < 80; ++it) {
            const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            if (distAt(m1) < distAt(m2))
                hi = m2;
            else
                lo = m1;
        }
        const double s = 0.5 * (lo + hi);
        if (distAt(s) >= 0.5 * tol)
            continue;
        if (InOverlap(f, s))
            continue;
        double p[2];
        a.At(s, p);
        bool near = false;
        for (long i = 0; i < f.numPoints; ++i)
            near = near || std::hypot(f.points[3 * i] - p[0], f.points[3 * i + 1] - p[1]) < 1e-3;
        EXPECT_TRUE(near) << "contact near (" << p[0] << ", " << p[1] << ") missed";
    }
}

// A pair of curves with the points and overlaps they must give.
struct IntersectRow {
    Curve a, b;
    long points, overlaps;
    const char* why;
};

}  // namespace

TEST(CurveCurveIntersectHard, TableByMeaning)
{
    double up[4][2], down[4][2], upLift[4][2], upDrop[4][2], cross[4][2], steep[4][2];
    Graph(0.1369, -0.74, 1, 0, up);                                    // (u - 0.37)^2
    Graph(-0.1369, 0.74, -1, 0, down);                                 // -(u - 0.37)^2
    Graph(-0.1369 + 1e-9, 0.74, -1, 0, upLift);                        // 1e-9 above down: two crossings 6e-5 apart
    Graph(-0.1369 - 1e-9, 0.74, -1, 0, upDrop);                        // 1e-9 below: a near miss within the tolerance
    Graph(-0.37, 1, 0, 0, cross);                                      // u - 0.37
    Graph(0.37 * 0.37 * 0.37, -3 * 0.37 * 0.37, 3 * 0.37, -1, steep);  // -(u - 0.37)^3
    const double arch[4][2] = {{0, 0}, {1, 3}, {3, 3}, {4, 0}};
    const double shift = 1e6;
    const IntersectRow rows[] = {
        {CutBezier(up, {0.2, 0.5}), CutBezier(down, {0.3, 0.8}), 1, 0, "B-splines touching inside spans"},
        {CutBezier(up, {0.37}), CutBezier(down, {0.37}), 1, 0, "B-splines touching at both knots"},
        {CutBezier(up, {0.2, 0.5}), CutBezier(upLift, {0.3, 0.8}), 1, 0,
         "two crossings 6e-5 apart, the curves within the tolerance between them: one contact"},
        {CutBezier(up, {0.2, 0.5}), CutBezier(upDrop, {0.3, 0.8}), 1, 0, "near miss of a tangency"},
        {CutBezier(cross, {0.37}), CutBezier(steep, {0.37}), 1, 0, "crossing at both curves' knots"},
        {CutBezier(cross, {0.1, 0.37, 0.6}), CutBezier(up, {0.37}), 1, 0, "crossing at one knot"},
        {Ellipse(0, 0, 2, 1), Ellipse(4 + 1e-9, 0, 2, 1), 1, 0, "ellipses 1e-9 apart"},
        {Ellipse(0, 0, 2, 1), Ellipse(4 - 1e-9, 0, 2, 1), 1, 0, "ellipses 1e-9 into each other: one contact"},
        {Ellipse(0, 0, 2, 1), Ellipse(0, 2, 1, 1), 1, 0, "ellipse and circle touching at a pole"},
        {Ellipse(shift, shift, 2, 1), Ellipse(shift + 1, shift + 0.5, 1, 2), 4, 0, "at 1e6, four crossings"},
        {Segment(shift - 3, shift + 1, shift + 3, shift + 1), Ellipse(shift, shift, 2, 1), 1, 0,
         "at 1e6, a tangent line"},
        {Segment(0.5, 0.5, 0.5, 0.5), Ellipse(0, 0, std::sqrt(0.5), std::sqrt(0.5)), 1, 0,
         "a zero-length line on a circle"},
        {Segment(0.5, 0.6, 0.5, 0.6), Ellipse(0, 0, std::sqrt(0.5), std::sqrt(0.5)), 0, 0,
         "a zero-length line off a circle"},
        {CutBezier(arch, {0.6}), CutBezier(arch, {0.3}), 0, 1, "one curve cut at other knots: all shared"},
        {Segment(1, -1, 1, 1), Ellipse(0, 0, 1, 1), 1, 0, "a line tangent to a circle at its seam"},
        {Segment(-1, 1, 1, 1), Ellipse(0, 0, 1, 1), 1, 0, "a line tangent to a circle at a knot"},
        {Ellipse(0, 0, 1, 1), Ellipse(0, 0, 2, 1), 2, 0, "a circle touching an ellipse inside at both poles"},
        {Ellipse(0, 0, 1, 1), Ellipse(-0.001, 0, 1.001, 1.001), 1, 0, "circles touching inside, radii 1e-3 apart"},
        {Ellipse(0, 0, 1, 1), Ellipse(0, 0, 1 + 1e-9, 1 + 1e-9), 0, 1, "circles 1e-9 apart all round: one"},
        {Ellipse(0, 0, 2, 1), Ellipse(1e-9, 0, 2, 1), 0, 1, "an ellipse moved by 1e-9: one"},
        {Half(arch, 0), Half(arch, 1), 1, 0, "the two halves of one cubic meeting end to end"},
        {Half(arch, 0), Reversed(CutBezier(arch, {0.25, 0.75})), 0, 1, "a half against the whole run backwards"},
    };
    for (const IntersectRow& r : rows) {
        SCOPED_TRACE(r.why);
        Found f;
        f.Run(r.a, r.b);
        ASSERT_EQ(f.rc, BSSUCC);
        EXPECT_EQ(f.numPoints, r.points);
        EXPECT_EQ(f.numOverlaps, r.overlaps);
        CheckByMeaning(r.a, r.b, f);
    }
}

TEST(CurveCurveIntersectHard, OverlapsOfPartOfASpan)
{
    // One cubic; a takes [0, 0.6] of it, b [0.4, 1]: they share [0.4, 0.6], inside a's only
    // span and b's only span.
    const double bz[4][2] = {{0, 0}, {1, 3}, {3, 3}, {4, 0}};
    Curve whole = CutBezier(bz, {0.4, 0.6});
    auto sub = [&](int from, int to) {  // pieces from..to-1 of whole, knots kept
        std::vector<double> p(whole.poles.begin() + 9 * from, whole.poles.begin() + 9 * to + 3);
        std::vector<double> k(4, whole.knots[3 * from + 3]);
        for (int b = from + 1; b < to; ++b)
            k.insert(k.end(), 3, whole.knots[3 * b + 3]);
        k.insert(k.end(), 4, whole.knots[3 * to + 3]);
        return Curve(p, 4, k);
    };
    const Curve a = sub(0, 2), b = sub(1, 3);
    Found f;
    f.Run(a, b);
    ASSERT_EQ(f.rc, BSSUCC);
    EXPECT_EQ(f.numPoints, 0);
    ASSERT_EQ(f.numOverlaps, 1);
    EXPECT_NEAR(std::min(f.op1[0], f.op1[1]), 0.4, 1e-9);
    EXPECT_NEAR(std::max(f.op1[0], f.op1[1]), 0.6, 1e-9);
    CheckByMeaning(a, b, f);

    // Neither curve ends on the other: each runs on past the shared stretch in a way of its
    // own, so the stretch begins and ends at a joint of one of them.
    std::vector<double> pa = a.poles, ka = a.knots;  // whole[0, 0.6], then a straight piece up
    ka.erase(ka.end() - 4, ka.end());
    ka.insert(ka.end(), {0.6, 0.6, 0.6, 1, 1, 1, 1});
    const double ex = pa[pa.size() - 3], ey = pa[pa.size() - 2];
    pa.insert(pa.end(), {ex, ey + 1, 0, ex, ey + 2, 0, ex, ey + 3, 0});
    const Curve a2(pa, 4, ka);
    std::vector<double> pb = {b.poles[0], b.poles[1] - 3, 0, b.poles[0], b.poles[1] - 2, 0,
                              b.poles[0], b.poles[1] - 1, 0};
    pb.insert(pb.end(), b.poles.begin(), b.poles.end());
    std::vector<double> kb = {0, 0, 0, 0, 0.4, 0.4, 0.4};
    kb.insert(kb.end(), b.knots.begin() + 4, b.knots.end());
    const Curve b2(pb, 4, kb);
    Found g;
    g.Run(a2, b2);
    ASSERT_EQ(g.rc, BSSUCC);
    EXPECT_EQ(g.numPoints, 0);
    ASSERT_EQ(g.numOverlaps, 1);
    EXPECT_NEAR(std::min(g.op1[0], g.op1[1]), 0.4, 1e-9);
    EXPECT_NEAR(std::max(g.op1[0], g.op1[1]), 0.6, 1e-9);
    CheckByMeaning(a2, b2, g);
}

TEST(CurveSelfIntersectHard, TouchingItselfTangentially)
{
    struct Row {
        double lift;
        const char* why;
    };
    const Row rows[] = {
        {0.0, "touching exactly"},
        {-1e-9, "1e-9 apart"},
        {1e-9, "1e-9 into itself: two crossings 6e-5 apart, within the tolerance between them"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        double up[4][2], down[4][2];
        Graph(0.1369, -0.74, 1, 0, up);
        Graph(-0.1369 + r.lift, 0.74, -1, 0, down);
        std::vector<double> p;
        for (int i = 0; i < 4; ++i)
            p.insert(p.end(), {up[i][0], up[i][1], 0});
        const double y1 = up[3][1], y2 = down[3][1];
        p.insert(p.end(), {1, y1 + (y2 - y1) / 3, 0, 1, y1 + 2 * (y2 - y1) / 3, 0, 1, y2, 0});
        for (int i = 2; i >= 0; --i)
            p.insert(p.end(), {down[i][0], down[i][1], 0});
        const Curve c(p, 4, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3});
        long rc = -5, np = -1, no = -1;
        double *a = nullptr, *b = nullptr, *oa = nullptr, *ob = nullptr, *oc = nullptr, *od = nullptr;
        BSCurveSelfIntersect(&rc, &c.rec, &np, &a, &b, &no, &oa, &ob, &oc, &od);
        ASSERT_EQ(rc, BSSUCC);
        EXPECT_EQ(np, 1);
        EXPECT_EQ(no, 0);
        for (long i = 0; i < np; ++i) {
            double p1[2], p2[2];
            c.At(a[i], p1);
            c.At(b[i], p2);
            EXPECT_LT(a[i], b[i]);
            EXPECT_NEAR(p1[0], 0.37, 1e-3);
            EXPECT_LT(std::hypot(p1[0] - p2[0], p1[1] - p2[1]), BSTolerances[1]);
        }
        for (double* q : {a, b, oa, ob, oc, od})
            BSFreeMemory(q);
    }
}

TEST(CurveSelfIntersectHard, TouchingItselfTangentiallyAtItsKnots)
{
    // The graph of (u - 0.37)^2 followed by its mirror image -(u - 0.37)^2 run back: an
    // order-4 curve that comes back and touches itself at (0.37, 0) with a common tangent.
    double up[4][2], down[4][2];
    Graph(0.1369, -0.74, 1, 0, up);
    Graph(-0.1369, 0.74, -1, 0, down);
    // Shift the second half down and let the two halves join through a vertical piece at x = 1.
    std::vector<double> p;
    for (int i = 0; i < 4; ++i)
        p.insert(p.end(), {up[i][0], up[i][1], 0});
    const double y1 = up[3][1], y2 = down[3][1];
    p.insert(p.end(), {1, y1 + (y2 - y1) / 3, 0, 1, y1 + 2 * (y2 - y1) / 3, 0, 1, y2, 0});
    for (int i = 2; i >= 0; --i)
        p.insert(p.end(), {down[i][0], down[i][1], 0});
    const Curve c(p, 4, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3});
    long rc = -5, np = -1, no = -1;
    double *a = nullptr, *b = nullptr, *oa = nullptr, *ob = nullptr, *oc = nullptr, *od = nullptr;
    BSCurveSelfIntersect(&rc, &c.rec, &np, &a, &b, &no, &oa, &ob, &oc, &od);
    ASSERT_EQ(rc, BSSUCC);
    ASSERT_EQ(np, 1);
    EXPECT_EQ(no, 0);
    double p1[2], p2[2];
    c.At(a[0], p1);
    c.At(b[0], p2);
    EXPECT_LT(a[0], b[0]);
    EXPECT_NEAR(p1[0], 0.37, 1e-5);
    EXPECT_NEAR(p1[1], 0.0, 1e-6);
    EXPECT_LT(std::hypot(p1[0] - p2[0], p1[1] - p2[1]), BSTolerances[1]);
    for (double* q : {a, b, oa, ob, oc, od})
        BSFreeMemory(q);
}

TEST(CurveCurveIntersectHard, SeededRandomSplinesByMeaning)
{
    // Random cubic B-splines of 7 poles in one box, crossing each other many times.
    unsigned state = 12345u;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return static_cast<double>((state >> 8) & 0xffff) / 65535.0;
    };
    for (int k = 0; k < 24; ++k) {
        SCOPED_TRACE(k);
        std::vector<double> pa, pb;
        for (int i = 0; i < 7; ++i) {
            pa.insert(pa.end(), {4.0 * next(), 4.0 * next(), 0.0});
            pb.insert(pb.end(), {4.0 * next(), 4.0 * next(), 0.0});
        }
        const std::vector<double> knots = {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1};
        const Curve a(pa, 4, knots), b(pb, 4, knots);
        Found f;
        f.Run(a, b);
        ASSERT_EQ(f.rc, BSSUCC);
        EXPECT_EQ(f.numOverlaps, 0);
        CheckByMeaning(a, b, f, 3000);
    }
}

namespace {

// A cubic of n poles at (x(i), y(i)) on uniform knots over [0, 1].
template <typename X, typename Y>
Curve UniformCubic(int n, X x, Y y)
{
    std::vector<double> p, k;
    for (int i = 0; i < n; ++i)
        p.insert(p.end(), {x(i), y(i), 0.0});
    for (int i = 0; i < n + 4; ++i)
        k.push_back(i < 4 ? 0.0 : (i >= n ? 1.0 : static_cast<double>(i - 3) / (n - 3)));
    return Curve(p, 4, k);
}

// Poles zigzagging along x: every span crosses the other curve's.
Curve LargeZigzag(int n, double phase, double amplitude)
{
    return UniformCubic(
        n, [](int i) { return 0.5 * i; }, [&](int i) { return amplitude * std::sin(1.3 * i + phase); });
}

// Eight periods of a wave drawn with n poles: the crossings stay at 16 however many poles.
Curve LargeWave(int n, double phase, double amplitude)
{
    const double step = 16.0 * std::acos(-1.0) / (n - 1);
    return UniformCubic(
        n, [&](int i) { return i * step; }, [&](int i) { return amplitude * std::sin(i * step + phase); });
}

// The parameter in [lo, hi] of a curve whose x grows (or falls) with it, where x = x0.
double ParamAtX(const Curve& c, double lo, double hi, double x0)
{
    double p[2], q[2];
    c.At(lo, p);
    c.At(hi, q);
    const bool rising = q[0] > p[0];
    for (int it = 0; it < 60; ++it) {
        const double m = 0.5 * (lo + hi);
        c.At(m, p);
        ((p[0] < x0) == rising ? lo : hi) = m;
    }
    return 0.5 * (lo + hi);
}

// The crossings of two x-monotone stretches of curves between x0 and x1 (neither crossing at
// those ends), counted apart from the library as the sign changes of their difference in y,
// sampled finely enough that no two crossings share a sample interval.
long GraphCrossings(const Curve& a, double a0, double a1, const Curve& b, double b0, double b1, double x0, double x1,
                    int samples)
{
    long count = 0;
    double last = 0.0;
    for (int k = 0; k <= samples; ++k) {
        const double x = x0 + (x1 - x0) * k / samples;
        double p[2], q[2];
        a.At(ParamAtX(a, a0, a1, x), p);
        b.At(ParamAtX(b, b0, b1, x), q);
        const double d = p[1] - q[1];
        if (k > 0 && (d > 0.0) != (last > 0.0))
            ++count;
        last = d;
    }
    return count;
}

}  // namespace

TEST(CurveCurveIntersectHard, LargeCurvesLoseNoCrossing)
{
    struct Row {
        Curve a, b;
        double x1;  // both curves span x in [0, x1]
        const char* why;
    };
    const double waves = 16.0 * std::acos(-1.0);
    const Row rows[] = {
        {LargeZigzag(1000, 0.0, 2.0), LargeZigzag(1000, 1.7, 2.5), 499.5, "zigzags of 1000 poles"},
        {LargeZigzag(2000, 0.0, 2.0), LargeZigzag(2000, 1.7, 2.5), 999.5, "zigzags of 2000 poles"},
        {LargeWave(1000, 0.0, 1.0), LargeWave(1000, 1.1, 0.6), waves, "waves of 1000 poles"},
        {LargeWave(2000, 0.0, 1.0), LargeWave(2000, 1.1, 0.6), waves, "waves of 2000 poles"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        const long expected = GraphCrossings(r.a, 0, 1, r.b, 0, 1, 1e-9, r.x1 - 1e-9, 40 * r.a.rec.numPoles);
        Found f;
        f.Run(r.a, r.b);
        ASSERT_EQ(f.rc, BSSUCC);
        EXPECT_EQ(f.numPoints, expected);
        EXPECT_EQ(f.numOverlaps, 0);
        // Each point on both curves at its parameters, and no two the same (the graphs cross
        // at distinct x, so sorting by x finds any repeat).
        std::vector<double> xs;
        for (long i = 0; i < f.numPoints; ++i) {
            double p[2], q[2];
            r.a.At(f.params1[i], p);
            r.b.At(f.params2[i], q);
            EXPECT_LT(std::hypot(p[0] - f.points[3 * i], p[1] - f.points[3 * i + 1]), BSTolerances[1]);
            EXPECT_LT(std::hypot(q[0] - f.points[3 * i], q[1] - f.points[3 * i + 1]), BSTolerances[1]);
            xs.push_back(f.points[3 * i]);
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 1; i < xs.size(); ++i)
            EXPECT_GT(xs[i] - xs[i - 1], BSTolerances[1]) << "given twice";
    }
}

namespace {

// A wave of n poles that turns by about two radians a span, and the same wave with its
// heights scaled by 1 + 1e-7: the two stay within 4e-7 of each other all along, far longer
// than any contact of their curvatures explains, so they coincide within the tolerance.
// Followed out of one curve onto itself (as a self-intersection), every pair of pieces along
// it is one the search must refine to the end, far more work than the bound allows.
Curve TightWave(int n, double scale)
{
    return UniformCubic(
        n, [](int i) { return 0.5 * i; }, [&](int i) { return 4.0 * std::sin(2.5 * i) * scale; });
}

// The same wave with a parabola of height bend at x = 0.5 (n - 1) / 2 added to its heights:
// the two touch once there and stay within the tolerance of each other over dozens of
// strongly bent spans about it, a contact the search must refine to the end, far more work
// than the bound allows.
Curve BentWave(int n, double bend)
{
    const double mid = 0.25 * (n - 1);
    return UniformCubic(
        n, [](int i) { return 0.5 * i; },
        [&](int i) { return 4.0 * std::sin(2.5 * i) + bend * (0.5 * i - mid) * (0.5 * i - mid); });
}

}  // namespace

TEST(CurveCurveIntersectHard, WorkBoundGivesItsStatusAndNothingElse)
{
    const Curve a = TightWave(120, 1.0), b = BentWave(120, 3e-9);
    int within = 0;
    for (int k = 0; k <= 200; ++k) {
        double p[2];
        a.At(k / 200.0, p);
        within += b.DistTo(p[0], p[1]) < 0.5 * BSTolerances[1];
    }
    ASSERT_GT(within, 100) << "the pair must stay within the tolerance over most of its length";
    // Caller buffers with room enough, and result pointers that must come back null.
    const double mark = 7.25;
    std::vector<double> pts(3 * 8, mark), p1(8, mark), p2(8, mark), ov(6 * 4, mark), o1(8, mark), o2(8, mark);
    double* junk = &pts[0];
    double *points = junk, *params1 = junk, *params2 = junk, *overlaps = junk, *op1 = junk, *op2 = junk;
    long numPoints = -1, numOverlaps = -1, rc = -5;
    int16_t flagPoints = -1, flagOverlaps = -1;
    BSCurveCurveIntersect(&a.rec, &b.rec, 1, 8, 4, pts.data(), p1.data(), p2.data(), ov.data(), o1.data(), o2.data(),
                          &numPoints, &numOverlaps, &flagPoints, &flagOverlaps, &points, &params1, &params2, &overlaps,
                          &op1, &op2, &rc);
    EXPECT_EQ(rc, BSWORKLIMIT);
    EXPECT_EQ(numPoints, 0);
    EXPECT_EQ(numOverlaps, 0);
    for (double* q : {points, params1, params2, overlaps, op1, op2})
        EXPECT_EQ(q, nullptr) << "nothing is handed back";
    for (const std::vector<double>* buf : {&pts, &p1, &p2, &ov, &o1, &o2})
        for (double v : *buf)
            EXPECT_EQ(v, mark) << "the caller's buffers stay untouched";
}

TEST(CurveCurveIntersectHard, CurvesWithinTheToleranceAllAlongAreOneOverlap)
{
    const Curve a = TightWave(120, 1.0), b = TightWave(120, 1.0 + 1e-7);
    for (int k = 0; k <= 200; ++k) {
        double p[2];
        a.At(k / 200.0, p);
        ASSERT_LT(b.DistTo(p[0], p[1]), 0.5 * BSTolerances[1]) << "the pair must stay within the tolerance";
    }
    // Into the caller's buffers: one overlap from end to end, no point.
    std::vector<double> pts(3 * 8), p1(8), p2(8), ov(6 * 4), o1(8), o2(8);
    double *points = nullptr, *params1 = nullptr, *params2 = nullptr, *overlaps = nullptr, *op1 = nullptr,
           *op2 = nullptr;
    long numPoints = -1, numOverlaps = -1, rc = -5;
    int16_t flagPoints = -1, flagOverlaps = -1;
    BSCurveCurveIntersect(&a.rec, &b.rec, 1, 8, 4, pts.data(), p1.data(), p2.data(), ov.data(), o1.data(), o2.data(),
                          &numPoints, &numOverlaps, &flagPoints, &flagOverlaps, &points, &params1, &params2, &overlaps,
                          &op1, &op2, &rc);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(numPoints, 0);
    ASSERT_EQ(numOverlaps, 1);
    EXPECT_EQ(flagOverlaps, 0);
    EXPECT_NEAR(std::min(o1[0], o1[1]), 0.0, 1e-9);
    EXPECT_NEAR(std::max(o1[0], o1[1]), 1.0, 1e-9);
    EXPECT_NEAR(std::min(o2[0], o2[1]), 0.0, 1e-9);
    EXPECT_NEAR(std::max(o2[0], o2[1]), 1.0, 1e-9);

    // Closed: a cubic circle of radius 10 through 400 poles and the same scaled by 1 + 5e-8,
    // 5e-7 apart all round, their curvatures too unlike for one shape and too alike for one
    // contact to explain them: one overlap all round.
    auto circle = [](double scale) {
        const double step = 2.0 * std::acos(-1.0) / 399;
        return UniformCubic(
            400, [=](int i) { return 10.0 * std::cos(i * step) * scale; },
            [=](int i) { return 10.0 * std::sin(i * step) * scale; });
    };
    const Curve c = circle(1.0), d = circle(1.0 + 5e-8);
    Found f;
    f.Run(c, d);
    ASSERT_EQ(f.rc, BSSUCC);
    EXPECT_EQ(f.numPoints, 0);
    ASSERT_EQ(f.numOverlaps, 1);
    for (int i = 0; i <= 400; ++i) {
        double p[2];
        c.At(f.op1[0] + (f.op1[1] - f.op1[0]) * i / 400, p);
        ASSERT_LT(d.DistTo(p[0], p[1]), BSTolerances[1]);
    }
    EXPECT_GT(std::fabs(f.op1[1] - f.op1[0]), 1.0 - 1e-9) << "all round";
    EXPECT_GT(std::fabs(f.op2[1] - f.op2[0]), 1.0 - 1e-9) << "all round the second curve";
}

TEST(CurveSelfIntersectHard, WorkBoundGivesItsStatusAndNothingElse)
{
    // The wave out along x and back along its scaled copy: the curve runs back within the
    // tolerance of itself all the way.
    const int n = 120;
    const Curve out = TightWave(n, 1.0), back = TightWave(n, 1.0 + 1e-7);
    std::vector<double> p = out.poles;
    for (int i = n - 1; i >= 0; --i)
        p.insert(p.end(), back.poles.begin() + 3 * i, back.poles.begin() + 3 * i + 3);
    const Curve c = UniformCubic(
        2 * n, [&](int i) { return p[3 * i]; }, [&](int i) { return p[3 * i + 1]; });
    long rc = -5, np = -1, no = -1;
    double* junk = &p[0];
    double *a = junk, *b = junk, *oa = junk, *ob = junk, *oc = junk, *od = junk;
    BSCurveSelfIntersect(&rc, &c.rec, &np, &a, &b, &no, &oa, &ob, &oc, &od);
    EXPECT_EQ(rc, BSWORKLIMIT);
    EXPECT_EQ(np, 0);
    EXPECT_EQ(no, 0);
    for (double* q : {a, b, oa, ob, oc, od})
        EXPECT_EQ(q, nullptr) << "nothing is handed back";
}

TEST(CurveSelfIntersectHard, LargeCurveLosesNoCrossing)
{
    // A zigzag of 1000 poles out along x and another one back: the curve crosses itself where
    // the two runs cross, and turns smoothly at the far end (two poles there at one x).
    const int n = 1000;
    std::vector<double> p;
    for (int i = 0; i < n; ++i)
        p.insert(p.end(), {0.5 * i, 2.0 * std::sin(1.3 * i), 0.0});
    for (int i = n - 1; i >= 0; --i)
        p.insert(p.end(), {0.5 * i, 2.5 * std::sin(1.3 * i + 1.7) + 6.0 * std::exp(-(n - 1 - i)), 0.0});
    std::vector<double> k;
    const int m = 2 * n;
    for (int i = 0; i < m + 4; ++i)
        k.push_back(i < 4 ? 0.0 : (i >= m ? 1.0 : static_cast<double>(i - 3) / (m - 3)));
    const Curve c(p, 4, k);
    // Symmetric x poles: the turn is at the middle parameter.
    const long expected = GraphCrossings(c, 0, 0.5, c, 1, 0.5, 1e-9, 0.5 * (n - 1) - 0.3, 40 * n);
    long rc = -5, np = -1, no = -1;
    double *a = nullptr, *b = nullptr, *oa = nullptr, *ob = nullptr, *oc = nullptr, *od = nullptr;
    BSCurveSelfIntersect(&rc, &c.rec, &np, &a, &b, &no, &oa, &ob, &oc, &od);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(np, expected);
    EXPECT_EQ(no, 0);
    for (long i = 0; i < np; ++i) {
        double p1[2], p2[2];
        c.At(a[i], p1);
        c.At(b[i], p2);
        EXPECT_LT(a[i], 0.5);
        EXPECT_GT(b[i], 0.5);
        EXPECT_LT(std::hypot(p1[0] - p2[0], p1[1] - p2[1]), BSTolerances[1]);
    }
    for (double* q : {a, b, oa, ob, oc, od})
        BSFreeMemory(q);
}

namespace {

// The upper half of an ellipse (from (cx + a, cy) counter-clockwise), as two rational quarters.
Curve UpperHalf(double cx, double cy, double a, double b)
{
    const Curve whole = Ellipse(cx, cy, a, b);
    std::vector<double> p(whole.poles.begin(), whole.poles.begin() + 15),
        w(whole.weights.begin(), whole.weights.begin() + 5);
    return Curve(p, 3, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, w);
}

}  // namespace

TEST(CurveCurveIntersectHard, ConicsAgainstCurvesByMeaning)
{
    // A line or an ellipse against a curve goes through the conic's equation: the same
    // answers as the general search gives, tangencies and near misses included.
    double up[4][2];
    Graph(0.1369, -0.74, 1, 0, up);  // (u - 0.37)^2, touching y = 0 at u = 0.37
    const double shift = 1e6;
    const IntersectRow rows[] = {
        {Ellipse(10, 0, 6, 6), LargeZigzag(40, 0.4, 3.0), 2, 0, "a circle across a zigzag"},
        {Ellipse(10, -6, 9, 6.3), LargeZigzag(40, 0.4, 3.0), -1, 0, "an ellipse across a zigzag"},
        {UpperHalf(10, -6, 9, 9), LargeZigzag(40, 0.4, 3.0), -1, 0, "a half circle: crossings off the arc dropped"},
        {LargeZigzag(40, 0.4, 3.0), UpperHalf(10, -6, 9, 6.3), -1, 0, "the conic second"},
        {Segment(-1, 0.5, 21, 0.5), LargeZigzag(40, 0.4, 3.0), -1, 0, "a segment across a zigzag"},
        {Segment(-1, 0, 2, 0), CutBezier(up, {0.2, 0.5}), 1, 0, "a segment tangent to a cubic"},
        {Segment(-1, -1e-9, 2, -1e-9), CutBezier(up, {0.2, 0.5}), 1, 0, "a near miss within the tolerance"},
        {Segment(-1, -1e-5, 2, -1e-5), CutBezier(up, {0.2, 0.5}), 0, 0, "a near miss beyond the tolerance"},
        {Ellipse(0.37, 1, 1, 1), CutBezier(up, {0.2, 0.5}), 1, 0, "a circle touching a cubic from outside it"},
        {Ellipse(shift + 10, shift, 6, 3), Segment(shift, shift + 3, shift + 20, shift + 3), 1, 0,
         "at 1e6, a line tangent to an ellipse"},
        {Segment(0, 0, 1, 0), Ellipse(0, 0, 1, 1), 1, 0, "a segment ending on a circle at its seam"},
        {UpperHalf(0, 0, 1, 1), Ellipse(0, 0, 1, 1), 0, 1, "a half of the same circle: one overlap"},
    };
    for (const IntersectRow& r : rows) {
        SCOPED_TRACE(r.why);
        Found f;
        f.Run(r.a, r.b);
        ASSERT_EQ(f.rc, BSSUCC);
        if (r.points >= 0) {
            EXPECT_EQ(f.numPoints, r.points);
        }
        EXPECT_EQ(f.numOverlaps, r.overlaps);
        CheckByMeaning(r.a, r.b, f, 3000);
        if (r.overlaps > 0)
            continue;  // sampled along the closed circle, its seam would read as outside the overlap
        // The other way round, sampled along the other curve.
        Found g;
        g.Run(r.b, r.a);
        ASSERT_EQ(g.rc, BSSUCC);
        EXPECT_EQ(g.numPoints, f.numPoints);
        EXPECT_EQ(g.numOverlaps, f.numOverlaps);
        CheckByMeaning(r.b, r.a, g, 3000);
    }
}

TEST(CurveSelfIntersectHard, LargePolygonLosesNoCrossing)
{
    // A polygon of 5000 vertices out along x and 5000 back over the same x: two sides over one
    // x interval cross exactly when the runs' difference changes sign across it.
    const int n = 5000;
    auto out = [](int i) { return 2.0 * std::sin(1.3 * i); };
    auto back = [](int i) { return 2.5 * std::sin(1.3 * i + 1.7); };
    std::vector<double> p, k = {0.0};
    for (int i = 0; i < n; ++i)
        p.insert(p.end(), {0.5 * i, out(i), 0.0});
    for (int i = n - 1; i >= 0; --i)
        p.insert(p.end(), {0.5 * i, back(i), 0.0});
    for (int i = 0; i < 2 * n; ++i)
        k.push_back(i);
    k.push_back(2 * n - 1);
    const Curve c(p, 2, k);
    long expected = 0;
    for (int i = 1; i < n; ++i)
        expected += (out(i) > back(i)) != (out(i - 1) > back(i - 1)) ? 1 : 0;
    long rc = -5, np = -1, no = -1;
    double *a = nullptr, *b = nullptr, *oa = nullptr, *ob = nullptr, *oc = nullptr, *od = nullptr;
    BSCurveSelfIntersect(&rc, &c.rec, &np, &a, &b, &no, &oa, &ob, &oc, &od);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(np, expected);
    EXPECT_EQ(no, 0);
    for (long i = 0; i < np; ++i) {
        double p1[2], p2[2];
        c.At(a[i], p1);
        c.At(b[i], p2);
        EXPECT_LT(a[i], b[i]);
        EXPECT_LT(std::hypot(p1[0] - p2[0], p1[1] - p2[1]), BSTolerances[1]);
    }
    for (double* q : {a, b, oa, ob, oc, od})
        BSFreeMemory(q);
}

namespace {

// A B-spline of the given order through n poles along a zigzag (x = i / 2, y = amplitude
// sin(1.3 i)), uniform knots; weights, when given, repeat along the poles.
Curve OrderZigzag(int n, int order, double amplitude, std::vector<double> weights = {})
{
    std::vector<double> p, k, w;
    for (int i = 0; i < n; ++i) {
        const double wi = weights.empty() ? 1.0 : weights[static_cast<std::size_t>(i) % weights.size()];
        p.insert(p.end(), {0.5 * i * wi, amplitude * std::sin(1.3 * i) * wi, 0.0});
        if (!weights.empty())
            w.push_back(wi);
    }
    for (int i = 0; i < n + order; ++i)
        k.push_back(i < order ? 0.0 : (i >= n ? 1.0 : static_cast<double>(i - order + 1) / (n - order + 1)));
    return Curve(p, order, k, w);
}

}  // namespace

TEST(CurveCurveIntersectHard, ConicEquationIsolatesEveryRoot)
{
    // The conic's equation along a span is cut where its roots are not yet apart: crossings
    // packed closer than the halvings reach, several in one span, at the other curve's knots,
    // on rational and high-order curves.
    double packed[4][2], bowl[4][2], dip[4][2];
    // y = 1e4 (u - 0.5)(u - 0.501)(u - 0.502): three crossings of y = 0 a thousandth apart,
    // the curve leaving the line by about 4e-6 between them.
    const double r0 = 0.5, r1 = 0.501, r2 = 0.502, k = 1e4;
    Graph(-k * r0 * r1 * r2, k * (r0 * r1 + r0 * r2 + r1 * r2), -k * (r0 + r1 + r2), k, packed);
    Graph(2 * 0.25 - 0.32, -2 * 1.0, 2, 0, bowl);  // y = 2 (u - 0.5)^2 - 0.32
    Graph(0.0, -0.74, 1, 0, dip);                  // y = (u - 0.37)^2 - 0.1369: roots 0 and 0.74
    // y = (u - 0.3777)^2: touching y = -5e-7 within the tolerance, far from where halving cuts.
    double touch[4][2];
    Graph(0.3777 * 0.3777, -2 * 0.3777, 1, 0, touch);
    const IntersectRow rows[] = {
        {Segment(-1, 0, 2, 0), CutBezier(packed, {}), 3, 0, "three crossings a thousandth apart in one span"},
        {Ellipse(0.501, -1e3, 1e3, 1e3), CutBezier(packed, {}), 3, 0, "the same against a large circle"},
        {Ellipse(0.5, 0, 0.315, 0.315), CutBezier(bowl, {}), 4, 0, "a bowl crossing a circle four times in a span"},
        {Ellipse(0.5, 0, 0.42, 0.315), CutBezier(bowl, {}), -1, 0, "the bowl against an ellipse"},
        {Segment(-1, 0, 2, 0), CutBezier(dip, {0.74}), 2, 0, "a crossing at a knot of the other curve"},
        {Segment(-1, -5e-7, 2, -5e-7), CutBezier(touch, {}), 1, 0, "a near miss inside a span"},
        {Ellipse(0.3777, 0.25 + 5e-7, 0.25, 0.25), CutBezier(touch, {}), 1, 0,
         "a circle missing by less than the tolerance"},
        {Ellipse(0.37, 0.2, 0.2, 0.2), CutBezier(dip, {0.37, 0.5}), -1, 0, "a circle through knots"},
        {Ellipse(5, 0, 3, 1.5), OrderZigzag(30, 4, 2.0, {1e-2, 1e2}), -1, 0, "weights 1e-2 and 1e2"},
        {Ellipse(5, 0, 4, 1), OrderZigzag(30, 8, 2.0), -1, 0, "order 8 against an ellipse"},
        {Segment(0, 0.3, 14, 0.3), OrderZigzag(30, 8, 2.0, {0.5, 2.0, 1.0}), -1, 0, "order 8, rational, a segment"},
    };
    for (const IntersectRow& r : rows) {
        SCOPED_TRACE(r.why);
        for (int swap = 0; swap < 2; ++swap) {
            const Curve& a = swap ? r.b : r.a;
            const Curve& b = swap ? r.a : r.b;
            Found f;
            f.Run(a, b);
            ASSERT_EQ(f.rc, BSSUCC);
            if (r.points >= 0) {
                EXPECT_EQ(f.numPoints, r.points);
            }
            EXPECT_EQ(f.numOverlaps, r.overlaps);
            CheckByMeaning(a, b, f, 6000);
        }
    }
}

namespace {

// The wave of 160 poles (0.5 i, 2 sin(1.3 i)), with the poles that pick chooses moved by
// (dx, dy) and all of them by (0, lift): only the spans those poles control change.
Curve SharedWave(bool (*pick)(int), double dx, double dy, double lift = 0.0)
{
    return UniformCubic(
        160, [&](int i) { return 0.5 * i + (pick(i) ? dx : 0.0); },
        [&](int i) { return 2.0 * std::sin(1.3 * i) + (pick(i) ? dy : 0.0) + lift; });
}

// The curve raised to the given degree, unchanged in shape.
Curve Raised(const Curve& c, int degree)
{
    const int spans = c.rec.numPoles - c.rec.order + 1, extra = (degree - c.rec.order + 1) * spans;
    Curve r(c);
    r.poles.resize(r.poles.size() + 3 * extra);
    r.knots.resize(r.knots.size() + extra + degree - c.rec.order + 1);
    r.rec.poles = r.poles.data();
    r.rec.knots = r.knots.data();
    long rc = -1;
    int16_t d = static_cast<int16_t>(degree), reserved = 0;
    BSRaiseDegree(&rc, &r.rec, &d, &reserved);
    EXPECT_EQ(rc, BSSUCC);
    r.poles.resize(3 * static_cast<std::size_t>(r.rec.numPoles));
    r.knots.resize(static_cast<std::size_t>(r.rec.numPoles + r.rec.order));
    return Curve(r.poles, r.rec.order, r.knots);
}

}  // namespace

TEST(CurveCurveIntersectHard, StretchesSharedInsideBothCurves)
{
    // Neither curve has an end on the other: the common stretches are found inside them. The
    // wave's span k (of 157) is controlled by poles k..k+3, so moving poles 0..3 and 156..159
    // leaves spans 4..152 shared, and moving 78..81 as well parts them over spans 75..81.
    const Curve wave = SharedWave([](int) { return false; }, 0, 0);
    auto ends = [](int i) { return i < 4 || i > 155; };
    auto endsAndMiddle = [](int i) { return i < 4 || i > 155 || (i >= 78 && i <= 81); };
    auto head = [](int i) { return i < 30 || i > 155; };
    const double span = 1.0 / 157;
    struct Row {
        Curve b;
        std::vector<std::pair<int, int>> shared;  // spans of the wave shared, first..last
        const char* why;
    };
    const Row rows[] = {
        {SharedWave(ends, 0.3, 1.5), {{4, 152}}, "the middle shared exactly"},
        {SharedWave(ends, 0.3, 1.5, 5e-8), {{4, 152}}, "shifted by a twentieth of the tolerance"},
        {Raised(SharedWave(ends, 0.3, 1.5), 5), {{4, 152}}, "a degree-5 copy"},
        {Reversed(SharedWave(ends, 0.3, 1.5)), {{4, 152}}, "run backwards"},
        {SharedWave(endsAndMiddle, -0.2, 1.1), {{4, 74}, {82, 152}}, "two shared stretches"},
        {UniformCubic(
             160, [](int i) { return 0.5 * i; },
             [&](int i) { return head(i) ? 2.5 * std::sin(1.3 * i + 1.7) : 2.0 * std::sin(1.3 * i); }),
         {{30, 152}},
         "a shared stretch and crossings before it"},
    };
    const double tol = BSTolerances[1];
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        Found f;
        f.Run(wave, r.b);
        ASSERT_EQ(f.rc, BSSUCC);
        ASSERT_EQ(f.numOverlaps, static_cast<long>(r.shared.size()));
        CheckByMeaning(wave, r.b, f);
        for (long k = 0; k < f.numOverlaps; ++k) {
            SCOPED_TRACE(k);
            const double s0 = std::min(f.op1[2 * k], f.op1[2 * k + 1]), s1 = std::max(f.op1[2 * k], f.op1[2 * k + 1]);
            const double t0 = f.op2[2 * k], t1 = f.op2[2 * k + 1];
            // It covers the shared spans, and the curves have parted half a span beyond it.
            EXPECT_LE(s0, r.shared[k].first * span + 1e-12);
            EXPECT_GE(s1, (r.shared[k].second + 1) * span - 1e-12);
            double p[2], q[2];
            wave.At(s0 - 0.5 * span, p);
            EXPECT_GT(r.b.DistTo(p[0], p[1]), tol) << "parted before it";
            wave.At(s1 + 0.5 * span, p);
            EXPECT_GT(r.b.DistTo(p[0], p[1]), tol) << "parted after it";
            // Its ends on both curves at their parameters, its inside within the tolerance.
            for (int e = 0; e < 2; ++e) {
                wave.At(f.op1[2 * k + e], p);
                r.b.At(f.op2[2 * k + e], q);
                EXPECT_LT(std::hypot(p[0] - f.overlaps[6 * k + 3 * e], p[1] - f.overlaps[6 * k + 3 * e + 1]), tol);
                EXPECT_LT(std::hypot(q[0] - p[0], q[1] - p[1]), tol) << "its end on both curves";
            }
            for (int i = 0; i <= 400; ++i) {
                wave.At(s0 + (s1 - s0) * i / 400, p);
                r.b.At(t0 + (t1 - t0) * i / 400, q);
                ASSERT_LT(r.b.DistTo(p[0], p[1]), tol) << "inside on the second curve";
                ASSERT_LT(wave.DistTo(q[0], q[1]), tol) << "inside on the first curve";
            }
        }
        // No point inside a stretch.
        for (long i = 0; i < f.numPoints; ++i)
            for (long k = 0; k < f.numOverlaps; ++k)
                EXPECT_FALSE(f.params1[i] > std::min(f.op1[2 * k], f.op1[2 * k + 1]) + 1e-9 &&
                             f.params1[i] < std::max(f.op1[2 * k], f.op1[2 * k + 1]) - 1e-9);
    }
}

// Known faults, kept as reproducers until they are mended.
namespace {

// The graph y = sum c[j] x^j on [x0, x1] as one Bezier curve of degree n.
Curve PolyGraph(std::vector<double> c, double x0, double x1, int n)
{
    c.resize(n + 1, 0.0);
    const double h = x1 - x0;
    std::vector<double> p(n + 1, 0.0);  // y(x0 + h t) in powers of t, by Horner
    for (int j = n; j >= 0; --j) {
        for (int i = n; i >= 1; --i)
            p[i] = p[i] * x0 + p[i - 1] * h;
        p[0] = p[0] * x0 + c[j];
    }
    auto binom = [](int a, int b) {
        double r = 1;
        for (int k = 1; k <= b; ++k)
            r = r * (a - b + k) / k;
        return r;
    };
    std::vector<double> poles, knots(n + 1, 0.0);
    knots.resize(2 * n + 2, 1.0);
    for (int i = 0; i <= n; ++i) {
        double y = 0;
        for (int j = 0; j <= i; ++j)
            y += binom(i, j) / binom(n, j) * p[j];
        poles.insert(poles.end(), {x0 + h * i / n, y, 0.0});
    }
    return Curve(poles, n + 1, knots);
}

Curve Merged(const Curve& a, const Curve& b)
{
    const ZDLbsp_curve* cs[2] = {&a.rec, &b.rec};
    ZDLbsp_curve* m = nullptr;
    long rc = 0;
    BSMergeCurves(2, cs, &m, &rc);
    EXPECT_EQ(rc, BSSUCC);
    std::vector<double> p(m->poles, m->poles + 3 * m->numPoles), k(m->knots, m->knots + m->numKnots), w;
    if (m->rational)
        w.assign(m->weights, m->weights + m->numPoles);
    Curve out(p, m->order, k, w);
    BSfreecv(&rc, m);
    return out;
}

}  // namespace

namespace {

// The arch (0,0), (1,3), (3,3), (4,0) cut at the given parameters, against a copy with one
// pole (or, pole -1, all of them) raised by dy: within the tolerance all along, so one overlap
// over the whole arch and no point.
void ExpectCopyIsOneOverlap(std::vector<double> cuts, int pole, double dy)
{
    const double arch[4][2] = {{0, 0}, {1, 3}, {3, 3}, {4, 0}};
    const Curve a = CutBezier(arch, std::move(cuts));
    Curve b(a);
    for (std::size_t i = 1; i < b.poles.size(); i += 3)
        if (pole < 0 || static_cast<int>(i / 3) == pole)
            b.poles[i] += dy;
    const Curve moved(b.poles, 4, b.knots);
    Found f;
    f.Run(a, moved);
    ASSERT_EQ(f.rc, BSSUCC);
    EXPECT_EQ(f.numPoints, 0);
    EXPECT_EQ(f.numOverlaps, 1);
    if (f.numOverlaps == 1) {
        EXPECT_LT(f.op1[0], 1e-6);
        EXPECT_GT(f.op1[1], 1 - 1e-6);
    }
}

}  // namespace

// A copy within a fraction of the tolerance of the original all along is one overlap, though
// the curvature vectors at the feet may differ by more than the bend allowed over the curves'
// size: the curves bend alike where the stretch is sampled at its quarters.
TEST(CurveCurveIntersectHard, CopiesWithinTheToleranceAllAlong)
{
    {
        SCOPED_TRACE("the copy moved up by 3e-7, cut at two triple knots");
        ExpectCopyIsOneOverlap({0.3, 0.7}, -1, 3e-7);
    }
    {
        SCOPED_TRACE("a Bezier copy with its second pole raised 3e-7");
        ExpectCopyIsOneOverlap({}, 1, 3e-7);
    }
}

// The same copy cut at two triple knots with its second pole raised gives one point at the
// start instead of the overlap.
TEST(CurveCurveIntersectHard, DISABLED_CopyCutAtTripleKnotsWithAnInnerPoleRaised)
{
    ExpectCopyIsOneOverlap({0.3, 0.7}, 1, 3e-7);
}

// A copy with its end poles moved coincides with the original wherever it stays within the
// tolerance, not only over the spans the edit left alone: the overlap stops at the knots
// (1 and 2 of [0, 3]) where the curves are still 1e-7 apart.
TEST(CurveCurveIntersectHard, DISABLED_EditedCopyOverlapRunsToWhereTheyPart)
{
    const Curve a({0, 0, 0, 1, 2, 0, 2, 2.5, 0, 3, 2.5, 0, 4, 2, 0, 5, 0, 0}, 4, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3});
    for (double dy : {3e-7, 1e-5}) {
        SCOPED_TRACE(dy);
        Curve b(a);
        b.poles[1] += dy;   // the first pole
        b.poles[16] += dy;  // the last
        const Curve edited(b.poles, 4, b.knots);
        Found f;
        f.Run(a, edited);
        CheckByMeaning(a, edited, f);
        ASSERT_EQ(f.numOverlaps, 1);
        // Where dy (1 - s)^3 and dy (s - 2)^3 fall below half the tolerance (all along for 3e-7).
        EXPECT_LT(f.op1[0], dy < 1e-6 ? 1e-6 : 0.7);
        EXPECT_GT(f.op1[1], dy < 1e-6 ? 3 - 1e-6 : 2.3);
    }
}

// An arc of radius 1 inside a profile (the arc, then its tangent line) against a circle of
// radius 1 + 5e-7 about the same centre: within the tolerance over the whole quarter, one
// overlap; given as points at the profile's knots instead (4, one at each joint but one).
TEST(CurveCurveIntersectHard, DISABLED_ConcentricArcWithinTheTolerance)
{
    const double w = std::sqrt(0.5);
    const Curve arc({1, 0, 0, w, w, 0, 0, 1, 0}, 3, {0, 0, 0, 1, 1, 1}, {1, w, 1});
    const Curve profile = Merged(arc, Segment(0, 1, -2, 1));
    const Curve circle = Ellipse(0, 0, 1 + 5e-7, 1 + 5e-7);
    Found f;
    f.Run(profile, circle);
    CheckByMeaning(profile, circle, f);
    EXPECT_EQ(f.numPoints, 0);
    EXPECT_EQ(f.numOverlaps, 1);
}

// A graph of degree 15 (the conic equation would be of degree 28: the general search) against
// a circle: crossings on one side of the axis only are found, their mirror images missed. The
// same graph against lines (an equation of degree 15, solved by the conic search) loses
// tangencies and places points off the graph: the graph's own evaluation for the search seems
// to lose about 1e-6 at this degree.
TEST(CurveCurveIntersectHard, DISABLED_DegreeFifteenAgainstACircle)
{
    std::vector<double> t0 = {1}, t1 = {0, 1};  // Chebyshev polynomials
    for (int k = 2; k <= 15; ++k) {
        std::vector<double> t2(k + 1, 0.0);
        for (std::size_t j = 0; j < t1.size(); ++j)
            t2[j + 1] += 2 * t1[j];
        for (std::size_t j = 0; j < t0.size(); ++j)
            t2[j] -= t0[j];
        t0 = t1;
        t1 = t2;
    }
    for (double& v : t1)
        v *= 0.5;
    const Curve graph = PolyGraph(t1, -1, 1, 15);
    const Curve circle = Ellipse(0, 0, 0.7, 0.7);
    Found f;
    f.Run(graph, circle);
    CheckByMeaning(graph, circle, f);
    // The line y = 0.5 touches the graph at its eight peaks x = cos(2 pi k / 15), k = 0..7 (one of
    // them its end): six are found; and the crossings with y = 0.3 come back with parameters
    // up to 3e-6 off their points.
    for (double y : {0.5, 0.3}) {
        SCOPED_TRACE(y);
        const Curve line = Segment(-1.2, y, 1.2, y);
        Found g;
        g.Run(graph, line);
        EXPECT_EQ(g.numPoints, y == 0.5 ? 8 : 15);
        CheckByMeaning(graph, line, g);
    }
}
