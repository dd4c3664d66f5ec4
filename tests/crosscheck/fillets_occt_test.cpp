// Fillets of lines and circles against OpenCASCADE's Geom2dGcc_Circ2d2TanRad (circles of a
// radius touching two curves) and GccAna_Circ2d3Tan (circles touching two lines through a
// point), on seeded random pairs: every fillet we report is one of theirs, and when one of
// theirs lies on the picked side of both elements we report one, the one nearest the side
// point.
#include <GccAna_Circ2d3Tan.hxx>
#include <GccEnt.hxx>
#include <GccEnt_QualifiedLin.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dGcc_Circ2d2TanRad.hxx>
#include <Geom2dGcc_QualifiedCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <gp_Ax2d.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Lin2d.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "planekit.h"

namespace {

// Each pass draws two elements and a point, skips arrangements too close to call, and solves the
// same problem with both libraries. An Element carries a curve in both forms, and its Side gives
// the sign that decides which of OpenCASCADE's circles lie where the point lies. Our single answer
// must be among all of theirs and be the right choice among those on the picked side: the nearest
// to the point for a given radius, the largest for a circle through the point. The counts at the
// end make sure that the skipping has not emptied the test.
constexpr double kPi = 3.14159265358979323846;

struct Element {
    bool isLine = true;
    GLine2d line{};
    GArc2d circle{};  // a whole circle as an arc of (almost) a full turn
    Handle(Geom2d_Curve) occ;

    // Signed side: a line's cross product, a circle's outside (+) or inside (-).
    double Side(double x, double y) const
    {
        // The direction is a unit vector, so this is a signed distance, positive to the left:
        // direction (1, 0) through the origin gives +2 for the point (0, 2).
        if (isLine)
            return line.direction.x * (y - line.rootPoint.y) - line.direction.y * (x - line.rootPoint.x);
        // majorAxis.x serves as the radius, which holds because RandomElement lays that axis along
        // x.
        return std::hypot(x - circle.center.x, y - circle.center.y) - circle.majorAxis.x;
    }
};

Element RandomElement(bool isLine, std::mt19937& gen)
{
    std::uniform_real_distribution<double> coord(-3.0, 3.0), angle(0.0, 2.0 * kPi), radius(0.5, 3.0);
    Element e;
    e.isLine = isLine;
    if (isLine) {
        const double a = angle(gen);
        // Braced lists are evaluated left to right, so the coordinates are drawn in a fixed order
        // after the angle. Both forms reuse the same angle.
        e.line = GLine2d{{coord(gen), coord(gen)}, {std::cos(a), std::sin(a)}, -20.0, 20.0};
        e.occ = new Geom2d_Line(gp_Pnt2d(e.line.rootPoint.x, e.line.rootPoint.y), gp_Dir2d(std::cos(a), std::sin(a)));
    } else {
        const double r = radius(gen);
        e.circle = GArc2d{{coord(gen), coord(gen)}, {r, 0.0}, 1.0, 1, 0.0, 2.0 * kPi - 1e-6};
        e.occ = new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(e.circle.center.x, e.circle.center.y), gp_Dir2d(1, 0)), r);
    }
    return e;
}

struct Candidate {
    double x, y, r;
};

TEST(FilletsBesideOpenCascade, RadiusFilletsOfLinesAndCircles)
{
    std::mt19937 gen(20261226);
    std::uniform_real_distribution<double> coord(-3.0, 3.0), rad(0.2, 1.5);
    int compared = 0, found = 0;
    for (int i = 0; i < 300; ++i) {
        const int kind = i % 3;  // line/line, line/circle, circle/circle
        // In the mixed case a is the line and b the circle, the order ZKFilletLnAr2d takes them
        // in.
        const Element a = RandomElement(kind < 2, gen), b = RandomElement(kind == 0, gen);
        const double r = rad(gen);
        const tagGPosition2d side{coord(gen), coord(gen)};
        // A point almost on an element has no dependable side, and the two libraries could differ
        // by rounding alone.
        if (std::fabs(a.Side(side.x, side.y)) < 1e-3 || std::fabs(b.Side(side.x, side.y)) < 1e-3)
            continue;
        Geom2dAdaptor_Curve ca(a.occ), cb(b.occ);
        // Unqualified arguments make the solver return circles on every side; the sorting by side
        // is done below.
        Geom2dGcc_Circ2d2TanRad solver(Geom2dGcc_QualifiedCurve(ca, GccEnt_unqualified),
                                       Geom2dGcc_QualifiedCurve(cb, GccEnt_unqualified), r, 1e-9);
        if (!solver.IsDone())
            continue;
        std::vector<Candidate> theirs, picked;
        for (int k = 1; k <= solver.NbSolutions(); ++k) {
            const gp_Circ2d c = solver.ThisSolution(k);
            const Candidate cand{c.Location().X(), c.Location().Y(), c.Radius()};
            theirs.push_back(cand);
            // A positive product means the centre and the side point share a side: -0.8 and 1.2
            // give -0.96 and are rejected. Both elements must agree.
            if (a.Side(cand.x, cand.y) * a.Side(side.x, side.y) > 0.0 &&
                b.Side(cand.x, cand.y) * b.Side(side.x, side.y) > 0.0)
                picked.push_back(cand);
        }
        GArc2d f{};
        long st = -1;
        if (kind == 0)
            ZKFilletLnLn2d(&a.line, &b.line, r, &side, 1, &f, &st);
        else if (kind == 1)
            ZKFilletLnAr2d(&a.line, &b.circle, r, &side, 1, &f, &st);
        else
            ZKFilletArAr2d(&a.circle, &b.circle, r, &side, 1, &f, &st);
        // Refused pairs count as compared too, but only accepted fillets count as found.
        ++compared;
        SCOPED_TRACE(::testing::Message() << "pair " << i << " kind " << kind);
        if (st != ZK_OK) {
            // Refusals are no fillet on the picked side (or an inward offset past a radius).
            EXPECT_TRUE(picked.empty() || st == ZK_INVALID_ARG) << "status " << st << " with " << picked.size();
            continue;
        }
        ++found;
        bool among = false;
        // The centre is matched against all of theirs, not just the picked ones, so a wrong circle
        // and a right circle on the wrong side fail at different checks.
        for (const Candidate& c : theirs)
            among = among || (std::hypot(c.x - f.center.x, c.y - f.center.y) < 1e-7 && std::fabs(c.r - r) < 1e-7);
        EXPECT_TRUE(among) << "our fillet is one of theirs";
        ASSERT_FALSE(picked.empty()) << "ours lies on the picked side, so one of theirs does";
        // Several circles can qualify, for instance two that mirror each other across the line
        // through the centres of two circles.
        double nearest = 1e300;
        for (const Candidate& c : picked)
            nearest = std::min(nearest, std::hypot(c.x - side.x, c.y - side.y));
        EXPECT_NEAR(std::hypot(f.center.x - side.x, f.center.y - side.y), nearest, 1e-7)
            << "the candidate nearest the side point";
    }
    EXPECT_GT(compared, 200);
    EXPECT_GT(found, 100);
}

TEST(FilletsBesideOpenCascade, ThroughPointFilletsOfTwoLines)
{
    std::mt19937 gen(4711);
    std::uniform_real_distribution<double> coord(-3.0, 3.0);
    int compared = 0;
    for (int i = 0; i < 200; ++i) {
        const Element a = RandomElement(true, gen), b = RandomElement(true, gen);
        const tagGPosition2d p{coord(gen), coord(gen)};
        if (std::fabs(a.Side(p.x, p.y)) < 1e-3 || std::fabs(b.Side(p.x, p.y)) < 1e-3)
            continue;
        // For unit directions the cross product is the sine of the angle between the lines. Below
        // 0.01, about 0.57 degrees, the meeting point runs far off and the circles grow very
        // large.
        if (std::fabs(a.line.direction.x * b.line.direction.y - a.line.direction.y * b.line.direction.x) < 1e-2)
            continue;
        const gp_Lin2d la(gp_Pnt2d(a.line.rootPoint.x, a.line.rootPoint.y),
                          gp_Dir2d(a.line.direction.x, a.line.direction.y));
        const gp_Lin2d lb(gp_Pnt2d(b.line.rootPoint.x, b.line.rootPoint.y),
                          gp_Dir2d(b.line.direction.x, b.line.direction.y));
        GccAna_Circ2d3Tan solver(GccEnt::Unqualified(la), GccEnt::Unqualified(lb), gp_Pnt2d(p.x, p.y), 1e-9);
        ASSERT_TRUE(solver.IsDone());
        tagGPosition2d c{}, t1{}, t2{};
        double r = 0.0, p1 = 0.0, p2 = 0.0;
        long st = -1;
        ZKFilletLineLineThrPt2d(&a.line, &b.line, p, &c, &r, &p1, &p2, &t1, &t2, &st);
        // No refusal is accepted here: when the lines cross and the point lies on neither, there
        // is always a circle through it touching both.
        ASSERT_EQ(st, ZK_OK) << i;
        ++compared;
        bool among = false;
        // Two circles in the point's angle pass through it. For the two axes and the point (1, 1),
        // 2 (1 - r)^2 = r^2 gives r = 2 - sqrt(2), about 0.586, and 2 + sqrt(2), about 3.414; ours
        // must be the second.
        double largest = 0.0;
        for (int k = 1; k <= solver.NbSolutions(); ++k) {
            const gp_Circ2d s = solver.ThisSolution(k);
            // The tolerance is absolute up to radius 1 and relative above it, so a circle of
            // radius 50 may be off by 5e-5.
            among = among || (std::hypot(s.Location().X() - c.x, s.Location().Y() - c.y) < 1e-6 * std::max(1.0, r) &&
                              std::fabs(s.Radius() - r) < 1e-6 * std::max(1.0, r));
            // Theirs in the angle of the lines that holds the point.
            if (a.Side(s.Location().X(), s.Location().Y()) * a.Side(p.x, p.y) > 0.0 &&
                b.Side(s.Location().X(), s.Location().Y()) * b.Side(p.x, p.y) > 0.0)
                largest = std::max(largest, s.Radius());
        }
        EXPECT_TRUE(among) << "pair " << i << ": our circle is one of theirs";
        EXPECT_NEAR(r, largest, 1e-6 * std::max(1.0, r)) << "pair " << i << ": the larger circle of the angle";
    }
    // At least 151 of the 200 draws must get past the two skips.
    EXPECT_GT(compared, 150);
}

}  // namespace
