// Every minimum-distance variant for its pair of element kinds, over one table: the reported
// pair lies on the two elements, its length is the reported distance, and no densely sampled
// pair of the elements is closer (nor is the answer farther than the sampling's own slack).
#include <cfloat>
#include <cmath>
#include <functional>
#include <vector>

#include "heap_fixture.h"
#include "intersection_curves.h"

using namespace planekit_test;

namespace {

// The answer of a variant, whatever its form: the nearest point of each element and the
// distance.
struct Answer {
    // In rows against a point these follow the result line's direction rather than the table's
    // columns: when the line starts at the point, onA holds the point and onB the foot on the
    // element.
    tagGPosition2d onA{}, onB{};
    // A distance cannot be negative, so a variant that leaves this unwritten fails the comparison
    // with the distance between its two points.
    double dist = -1.0;
    long status = kDirty;
};

// Rebuilds the pair from a result line: the root is one end, and walking `end` along the direction
// gives the other. With root (1, 1), direction (0.6, 0.8) and end 5 the second point is (4, 5).
// Reading `end` as the distance holds only for a start of 0 and a unit direction, so both are
// checked here. They are EXPECTs, so the answer still goes back to the caller.
Answer FromLine(const GLine2d& r, long status)
{
    Answer a;
    a.onA = r.rootPoint;
    a.onB = P(r.rootPoint.x + r.end * r.direction.x, r.rootPoint.y + r.end * r.direction.y);
    a.dist = r.end;
    a.status = status;
    EXPECT_EQ(r.start, 0.0);
    EXPECT_NEAR(std::hypot(r.direction.x, r.direction.y), 1.0, 1e-12) << "direction is a unit vector";
    return a;
}

using Variant = std::function<Answer(Curve& a, Curve& b, const tagGPosition2d& p)>;

// Adapts a variant that writes a GLine2d. The record starts zeroed, so one left untouched has a
// direction of length 0 and fails the unit vector check in FromLine.
template <class Fn>
Variant ResultLine(Fn fn)
{
    return [fn](Curve& a, Curve& b, const tagGPosition2d& p) {
        GLine2d r{};
        long st = kDirty;
        fn(a, b, p, &r, &st);
        return FromLine(r, st);
    };
}

// Adapts a variant that writes two points and a distance. The point p is ignored, so these rows
// need a second element, and the two parameters are received but not checked.
template <class Fn>
Variant Pair(Fn fn)
{
    return [fn](Curve& a, Curve& b, const tagGPosition2d&) {
        Answer ans;
        double ta = 0, tb = 0;
        fn(a, b, &ans.onA, &ans.onB, &ta, &tb, &ans.dist, &ans.status);
        return ans;
    };
}

// Half the widest gap between neighbouring samples, about how far a point of the element can be
// from its nearest sample. Gaps of 1 and 3 give 1.5; fewer than two samples give 0.
double Slack(const std::vector<tagGPosition2d>& v)
{
    double s = 0.0;
    for (std::size_t i = 1; i < v.size(); ++i)
        s = std::max(s, 0.5 * Dist(v[i], v[i - 1]));
    return s;
}

// One table row. The elements are factories, so each row works on curves of its own, which the
// variants receive by non-const reference.
struct Case {
    const char* why;
    std::function<Curve()> a;
    std::function<Curve()> b;  // null: the second element is the point p
    tagGPosition2d p;
    // Reads the member of Curve that matches its kind (arc, line, ellipse, spline), so it must
    // agree with the factories of the same row.
    Variant run;
};

const std::vector<tagGPosition2d> kWave = {P(0, 0), P(1, 2), P(2, -1), P(3, 2), P(4, 0), P(5, 1)};

Curve Wave()
{
    return Curve::Bsp(kWave, 4);
}
Curve CircleArc()
{
    return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 0.5, 2.5);
}
Curve EllipticArc()
{
    return Curve::Arc(P(1, 5), V(2, 0), 0.5, 1, 3.5, 6.0);
}
Curve Ellipse()
{
    return Curve::Ellipse(P(2, 5), V(1.5, 0.5), 0.4);
}
Curve Segment()
{
    return Curve::Line(P(-3, 4), P(5, 3.5));
}

TEST(MinDistVariants, EveryVariantAgreesWithADenseSampling)
{
    const Case cases[] = {
        {"arc-arc result line",
         CircleArc,
         [] { return Curve::Arc(P(3, 1), V(0, 1.5), 1.0, 1, 1.0, 4.0); },
         {},
         ResultLine([](Curve& a, Curve& b, const tagGPosition2d&, GLine2d* r, long* s) {
             ZKMinDistLnArAr2d(&a.arc, &b.arc, r, s);
         })},
        {"arc-curve result line",
         EllipticArc,
         Wave,
         {},
         ResultLine([](Curve& a, Curve& b, const tagGPosition2d&, GLine2d* r, long* s) {
             ZKMinDistLnArCv2d(&a.arc, &b.spline->rec, r, s);
         })},
        {"arc-ellipse result line",
         CircleArc,
         [] { return Curve::Ellipse(P(1, 4), V(0, 1), 0.6); },
         {},
         ResultLine([](Curve& a, Curve& b, const tagGPosition2d&, GLine2d* r, long* s) {
             ZKMinDistLnArEl2d(&a.arc, &b.ellipse, r, s);
         })},
        {"ellipse-curve result line",
         Ellipse,
         Wave,
         {},
         ResultLine([](Curve& a, Curve& b, const tagGPosition2d&, GLine2d* r, long* s) {
             ZKMinDistLnElCv2d(&a.ellipse, &b.spline->rec, r, s);
         })},
        {"ellipse-ellipse result line",
         [] { return Curve::Ellipse(P(0, 0), V(2, 0), 0.5); },
         [] { return Curve::Ellipse(P(4.5, 0.3), V(0, 1), 0.5); },
         {},
         ResultLine([](Curve& a, Curve& b, const tagGPosition2d&, GLine2d* r, long* s) {
             ZKMinDistLnElEl2d(&a.ellipse, &b.ellipse, r, s);
         })},
        {"line-arc result line",
         Segment,
         EllipticArc,
         {},
         ResultLine([](Curve& a, Curve& b, const tagGPosition2d&, GLine2d* r, long* s) {
             ZKMinDistLnLnAr2d(&a.line, &b.arc, r, s);
         })},
        {"line-curve result line",
         [] { return Curve::Line(P(0, 3), P(5, 3.5)); },
         Wave,
         {},
         ResultLine([](Curve& a, Curve& b, const tagGPosition2d&, GLine2d* r, long* s) {
             ZKMinDistLnLnCv2d(&a.line, &b.spline->rec, r, s);
         })},
        {"line-ellipse result line",
         [] { return Curve::Line(P(-2, 1.5), P(2, 1.5)); },
         [] { return Curve::Ellipse(P(0, 0), V(1, 0.2), 0.7); },
         {},
         ResultLine([](Curve& a, Curve& b, const tagGPosition2d&, GLine2d* r, long* s) {
             ZKMinDistLnLnEl2d(&a.line, &b.ellipse, r, s);
         })},
        {"ellipse-point, from the point", Ellipse, nullptr, P(5, 7),
         ResultLine([](Curve& a, Curve&, const tagGPosition2d& p, GLine2d* r, long* s) {
             ZKMinDistLnElPt2d(&a.ellipse, &p, r, s);
         })},
        {"line-point beyond the segment's end, from the point", Segment, nullptr, P(7, 1),
         ResultLine([](Curve& a, Curve&, const tagGPosition2d& p, GLine2d* r, long* s) {
             // The point projects past the segment's end, at about 1.27 of its length, so the
             // nearest point is the end (5, 3.5) and the distance is about 3.2.
             ZKMinDistLnLnPt2d(&a.line, &p, r, s);
         })},
        {"typed curve-point, from the point", Wave, nullptr, P(2.2, 3),
         ResultLine([](Curve& a, Curve&, const tagGPosition2d& p, GLine2d* r, long* s) {
             ZKMinDistLnPtTCv2d(a.Typed(), &p, r, s);
         })},
        {"bounded line-point, from the line", Segment, nullptr, P(-5, 6),
         ResultLine([](Curve& a, Curve&, const tagGPosition2d& p, GLine2d* r, long* s) {
             // The 0 keeps the answer on the segment. This point projects before the start, so
             // (-3, 4) answers, at a distance of about 2.83.
             ZKMinDistLnILnPt2d(&a.line, &p, 0, r, s);
         })},
        {"arc-arc pair",
         CircleArc,
         EllipticArc,
         {},
         Pair([](Curve& a, Curve& b, tagGPosition2d* pa, tagGPosition2d* pb, double* ta, double* tb, double* d,
                 long* s) { ZKMinDistInfArAr2d(&a.arc, &b.arc, 0, pa, pb, ta, tb, d, s); })},
        {"arc-curve pair",
         EllipticArc,
         Wave,
         {},
         Pair([](Curve& a, Curve& b, tagGPosition2d* pa, tagGPosition2d* pb, double* ta, double* tb, double* d,
                 long* s) { ZKMinDistInfArCv2d(&a.arc, &b.spline->rec, 0, pa, pb, ta, tb, d, s); })},
        {"line-curve pair",
         [] { return Curve::Line(P(0, 3), P(5, 3.5)); },
         Wave,
         {},
         Pair([](Curve& a, Curve& b, tagGPosition2d* pa, tagGPosition2d* pb, double* ta, double* tb, double* d,
                 long* s) { ZKMinDistInfLnCv2d(&a.line, &b.spline->rec, 0, pa, pb, ta, tb, d, s); })},
        {"line crossing a wave: distance 0",
         [] { return Curve::Line(P(-1, 0.5), P(6, 0.5)); },
         Wave,
         {},
         Pair([](Curve& a, Curve& b, tagGPosition2d* pa, tagGPosition2d* pb, double* ta, double* tb, double* d,
                 long* s) { ZKMinDistInfLnCv2d(&a.line, &b.spline->rec, 0, pa, pb, ta, tb, d, s); })},
        {"arc crossing an arc: distance 0",
         CircleArc,
         [] { return Curve::Arc(P(0, 1), V(1, 0), 1.0, 1, 3.3, 6.0); },
         {},
         Pair([](Curve& a, Curve& b, tagGPosition2d* pa, tagGPosition2d* pb, double* ta, double* tb, double* d,
                 long* s) { ZKMinDistInfArAr2d(&a.arc, &b.arc, 0, pa, pb, ta, tb, d, s); })},
    };
    const double tol = GetDistanceTolerance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Curve a = c.a();
        // A row against a point still needs a second Curve to pass; this line from p only fills
        // the place, and the point variants do not read it.
        Curve b = c.b ? c.b() : Curve::Line(c.p, P(c.p.x + 1, c.p.y));
        const Answer ans = c.run(a, b, c.p);
        // Fatal, unlike the checks below: a failed status leaves nothing to measure and ends the
        // test, so the rows after it do not run.
        ASSERT_EQ(ans.status, ZK_OK);
        // An independent check for the pair variants. For result lines the second point was itself
        // computed from `end`, so here it mainly catches a negative length.
        EXPECT_NEAR(Dist(ans.onA, ans.onB), ans.dist, 1e-9) << "the pair is the reported distance apart";
        const std::vector<tagGPosition2d> sa = SampleCurve(a, 800);
        // A given point has no sampling error, so in those rows the slack of the first element is
        // the whole allowance.
        double least = DBL_MAX, slack = Slack(sa);
        if (c.b) {
            const std::vector<tagGPosition2d> sb = SampleCurve(b, 800);
            slack = std::max(slack, Slack(sb));
            for (const auto& p : sa)
                for (const auto& q : sb)
                    least = std::min(least, Dist(p, q));
            // The distance bounds alone would accept a pair of the right length lying elsewhere.
            EXPECT_LT(Off(a, ans.onA), tol) << "the first point lies on the first element";
            EXPECT_LT(Off(b, ans.onB), tol) << "the second point lies on the second element";
        } else {
            for (const auto& p : sa)
                least = std::min(least, Dist(p, c.p));
            // The point variants start at the given point; the bounded line's runs from the line.
            const bool fromLine = Near(ans.onB, c.p, 1e-12);
            EXPECT_TRUE(fromLine || Near(ans.onA, c.p, 1e-12)) << "one end is the given point";
            EXPECT_LT(Off(a, fromLine ? ans.onA : ans.onB), tol) << "the other end lies on the element";
        }
        // The samples lie on the elements, so the true minimum cannot exceed the best of them; a
        // larger answer means a nearer pair was missed.
        EXPECT_LE(ans.dist, least + tol) << "a sampled pair is closer";
        // The opposite bound catches an answer that is too small: with a sampled minimum of 2.0
        // and a slack of 0.01, anything below 1.99 less the tolerance fails.
        EXPECT_GE(ans.dist, least - slack - tol) << "farther than the sampling allows";
    }
}

// Unbounded, the line's foot may lie beyond its segment: it stays on the carrier and the result
// is normal to it; bounded, the nearer end answers.
TEST(MinDistVariants, LineToPointOnTheCarrierOrAtTheEnd)
{
    // The segment runs from (1, 1) to (4, 5). The point projects to 11 * 0.6 + 7 * 0.8 = 12.2
    // along it, well past 5, so the two modes must give different answers.
    const GLine2d line{P(1, 1), U(0.6, 0.8), 0.0, 5.0};
    const tagGPosition2d p = P(12, 8);
    GLine2d r{};
    long st = kDirty;
    ZKMinDistLnILnPt2d(&line, &p, 1, &r, &st);
    ASSERT_EQ(st, ZK_OK);
    // The direction is a unit vector, so this dot product is the root's distance along the line
    // from its start.
    const double t = (r.rootPoint.x - 1) * 0.6 + (r.rootPoint.y - 1) * 0.8;
    EXPECT_GT(t, 5.0) << "the foot lies beyond the segment";
    EXPECT_NEAR((r.rootPoint.x - 1) * 0.8 - (r.rootPoint.y - 1) * 0.6, 0.0, 1e-12) << "on the carrier";
    EXPECT_NEAR(r.direction.x * 0.6 + r.direction.y * 0.8, 0.0, 1e-12) << "normal to the line";
    EXPECT_NEAR(r.end, Dist(r.rootPoint, p), 1e-12);
    ZKMinDistLnILnPt2d(&line, &p, 0, &r, &st);
    ASSERT_EQ(st, ZK_OK);
    // The foot at 12.2 is cut back to the end at 5, and the distance grows from 4.6 to about 8.54.
    EXPECT_TRUE(Near(r.rootPoint, P(4, 5)));
    EXPECT_NEAR(r.end, Dist(P(4, 5), p), 1e-12);
    // A point on the line: length 0, direction (1, 0).
    const tagGPosition2d on = P(1 + 0.6 * 2, 1 + 0.8 * 2);
    ZKMinDistLnLnPt2d(&line, &on, &r, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(r.end, 0.0, 1e-12);
    // A zero length leaves no vector to normalise, so a fixed direction is expected, which still
    // meets the unit length FromLine relies on.
    EXPECT_EQ(r.direction.x, 1.0);
    EXPECT_EQ(r.direction.y, 0.0);
}

}  // namespace
