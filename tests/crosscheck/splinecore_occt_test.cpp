// splinecore against OpenCASCADE on seeded random curves, rational and not: evaluation with
// derivatives, point projection, arc length, knot insertion and degree elevation.
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "eval_curves.h"

using namespace evaltest;

namespace {

// The same curve as an OpenCASCADE B-spline: unweighted poles, distinct knots with their
// multiplicities.
Handle(Geom_BSplineCurve) toOcct(const ZDLbsp_curve* c)
{
    const int n = c->numPoles, m = n + c->order;
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; ++i) {
        // Our record stores poles multiplied by their weights, so they are divided here. A stored
        // (2, 4, 6) with weight 2 is the point (1, 2, 3).
        const double w = c->rational ? c->weights[i] : 1.0;
        poles.SetValue(i + 1, gp_Pnt(c->poles[3 * i] / w, c->poles[3 * i + 1] / w, c->poles[3 * i + 2] / w));
        weights.SetValue(i + 1, w);
    }
    std::vector<double> vals;
    std::vector<int> mults;
    for (int i = 0; i < m; ++i) {
        // Knots are merged only when exactly equal. The degree elevation cases with knots 1e-12
        // apart depend on this, because a tolerance here would turn them into one double knot.
        if (i == 0 || c->knots[i] != c->knots[i - 1]) {
            vals.push_back(c->knots[i]);
            mults.push_back(1);
        } else
            ++mults.back();
    }
    TColStd_Array1OfReal knots(1, static_cast<int>(vals.size()));
    TColStd_Array1OfInteger mul(1, static_cast<int>(vals.size()));
    for (size_t i = 0; i < vals.size(); ++i) {
        knots.SetValue(static_cast<int>(i) + 1, vals[i]);
        mul.SetValue(static_cast<int>(i) + 1, mults[i]);
    }
    if (c->rational)
        return new Geom_BSplineCurve(poles, weights, knots, mul, c->order - 1);
    return new Geom_BSplineCurve(poles, knots, mul, c->order - 1);
}

// Random curves with interior knots kept apart (OpenCASCADE merges knots closer than its
// own tolerance).
std::vector<Curve> curves(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    std::vector<Curve> out;
    // A rejected curve does not advance the size, so its slot is tried again with the same order
    // and rationality but fresh random numbers. The result always has the requested count.
    while (static_cast<int>(out.size()) < count) {
        // Orders cycle through 2 to 6 and every second curve is rational, so ten successive curves
        // cover each combination once.
        const int order = 2 + static_cast<int>(out.size()) % 5;
        const int poles = order + 1 + static_cast<int>(rng() % 12);
        Curve c = randomCurve(rng, order, poles, out.size() % 2 == 1);
        bool apart = true;
        for (int i = 1; i < c->numKnots; ++i) {
            const double d = c->knots[i] - c->knots[i - 1];
            // A difference of exactly zero is a repeated knot and is allowed. Only distinct knots
            // that lie too close reject the curve.
            apart &= d == 0.0 || d > 1e-4;
        }
        if (apart)
            out.push_back(std::move(c));
    }
    return out;
}

TEST(CrossCheck, EvaluationWithDerivatives)
{
    // Parameters come from a generator separate from the curves' own, so changing the number of
    // samples leaves the curves as they are.
    std::mt19937 rng(100);
    std::uniform_real_distribution<double> param(0.0, 1.0);
    for (Curve& c : curves(1, 300)) {
        Handle(Geom_BSplineCurve) o = toOcct(c.get());
        const double sc = scale(c.get());
        for (int k = 0; k < 20; ++k) {
            const double u = param(rng);
            // Holds the point, the first and the second derivative, three coordinates each, in the
            // same order as the reference array below.
            double d[9];
            long rc = -7;
            BSCurveEvalDerivs(c.get(), u, 2, d, &rc);
            ASSERT_EQ(rc, 0);
            gp_Pnt p;
            gp_Vec v1, v2;
            o->D2(u, p, v1, v2);
            const double ref[9] = {p.X(), p.Y(), p.Z(), v1.X(), v1.Y(), v1.Z(), v2.X(), v2.Y(), v2.Z()};
            for (int j = 0; j < 9; ++j) {
                // Derivatives grow with their order, so the allowance grows tenfold with each.
                // With a scale of 10 and a reference of 0, a point coordinate may differ by 1e-10
                // and a second derivative by 1e-8.
                const double mag = std::fabs(ref[j]) + sc * (j < 3 ? 1.0 : (j < 6 ? 10.0 : 100.0));
                EXPECT_NEAR(d[j], ref[j], 1e-11 * mag) << "order " << c->order << " value " << j << " at " << u;
            }
        }
    }
}

TEST(CrossCheck, ProjectionIsNeverFartherThanOpenCascades)
{
    std::mt19937 rng(200);
    std::uniform_real_distribution<double> coord(-12.0, 12.0);
    int agreed = 0, total = 0;
    for (Curve& c : curves(2, 300)) {
        Handle(Geom_BSplineCurve) o = toOcct(c.get());
        for (int k = 0; k < 5; ++k) {
            const double p[3] = {coord(rng), coord(rng), coord(rng)};
            double u, foot[3], d;
            long rc = -7;
            BSProjectPointOnCurve(c.get(), p, &u, foot, &d, &rc);
            ASSERT_EQ(rc, 0);
            GeomAPI_ProjectPointOnCurve proj(gp_Pnt(p[0], p[1], p[2]), o);
            // OpenCASCADE answers only with interior extrema; the ends compete as well.
            double ref = std::fmin(o->Value(0.0).Distance(gp_Pnt(p[0], p[1], p[2])),
                                   o->Value(1.0).Distance(gp_Pnt(p[0], p[1], p[2])));
            if (proj.NbPoints() > 0)
                ref = std::fmin(ref, proj.LowerDistance());
            // The check is one-sided: our distance may be smaller, since OpenCASCADE can miss an
            // extremum, but it may not be larger. The agreement count below keeps that allowance
            // from hiding frequent differences.
            EXPECT_LE(d, ref + 1e-9) << "OpenCASCADE found a nearer point";
            agreed += std::fabs(d - ref) < 1e-9;
            ++total;
        }
    }
    // 300 curves with 5 points each make 1500 trials, so more than 1425 must agree.
    EXPECT_GT(agreed, total * 95 / 100) << "the two should agree nearly always";
}

TEST(CrossCheck, ArcLength)
{
    std::mt19937 rng(300);
    std::uniform_real_distribution<double> param(0.0, 1.0);
    for (Curve& c : curves(3, 200)) {
        Handle(Geom_BSplineCurve) o = toOcct(c.get());
        GeomAdaptor_Curve a(o);
        double u0 = param(rng), u1 = param(rng);
        // The interval is put in ascending order so that both libraries measure the same positive
        // length.
        if (u0 > u1)
            std::swap(u0, u1);
        double len = -1;
        long rc = -7;
        BSArcLength(&rc, nullptr, c.get(), &u0, &u1, nullptr, &len);
        ASSERT_EQ(rc, 0);
        const double ref = GCPnts_AbscissaPoint::Length(a, u0, u1, 1e-12);
        // The small addend gives very short intervals an absolute allowance of about 1e-11, where
        // a purely relative one would shrink to nothing.
        EXPECT_NEAR(len, ref, 1e-8 * (ref + 1e-3)) << "order " << c->order;
    }
}

TEST(CrossCheck, KnotInsertionGivesTheSamePoles)
{
    std::mt19937 rng(400);
    std::uniform_real_distribution<double> param(0.02, 0.98);
    for (Curve& c : curves(4, 200)) {
        Handle(Geom_BSplineCurve) o = toOcct(c.get());
        const double u = param(rng);
        bool clear = true;
        // A parameter close to an existing knot is skipped, so the insertion creates a new knot in
        // both libraries and does not raise the multiplicity of an old one.
        for (int i = 0; i < c->numKnots; ++i)
            clear &= std::fabs(c->knots[i] - u) > 1e-4;
        if (!clear)
            continue;
        // Between one and degree insertions, so the new knot never exceeds the multiplicity at
        // which the curve still stays continuous. For order 2 it is always 1.
        const long times = 1 + static_cast<long>(rng() % (c->order - 1));
        // The record is created with room for the added poles, then its counts are set to the
        // source's before the copy. The insertion grows them again.
        Curve e(c->order, c->numPoles + static_cast<int>(times), c->rational != 0);
        e->numPoles = c->numPoles;
        e->numKnots = c->numKnots;
        long rc = -7;
        BSCopyCurve(&rc, c.get(), e.get());
        ASSERT_EQ(rc, 0);
        const int16_t asTimes = 1;
        BSInsertKnot(&rc, e.get(), &u, &times, &asTimes);
        ASSERT_EQ(rc, 0);
        // Changes OpenCASCADE's curve in place, with no tolerance for matching existing knots.
        o->InsertKnot(u, static_cast<int>(times), 0.0, Standard_True);
        // Must hold before the loop, which uses one index for the poles of both curves.
        ASSERT_EQ(o->NbPoles(), e->numPoles);
        const double sc = scale(c.get());
        for (int i = 0; i < e->numPoles; ++i) {
            const double w = e->rational ? e->weights[i] : 1.0;
            const gp_Pnt q = o->Pole(i + 1);
            EXPECT_NEAR(e->poles[3 * i] / w, q.X(), 1e-11 * sc);
            EXPECT_NEAR(e->poles[3 * i + 1] / w, q.Y(), 1e-11 * sc);
            EXPECT_NEAR(e->poles[3 * i + 2] / w, q.Z(), 1e-11 * sc);
            if (e->rational) {
                EXPECT_NEAR(w, o->Weight(i + 1), 1e-11 * w);
            }
        }
    }
}

// The curve raised by `by` in a record with the room callers make.
Curve raised(const ZDLbsp_curve* c, int by)
{
    long rc = -7, spans = 0;
    const int16_t newOrder = static_cast<int16_t>(c->order + by);
    const int32_t np = c->numPoles;
    std::vector<double> vals(c->numPoles + 1);
    std::vector<int32_t> mul(c->numPoles + 1);
    BSCountKnotSpans(&rc, &newOrder, &np, c->knots, &spans, vals.data(), mul.data());
    // Raising the degree by one adds a pole per nonempty span. A cubic with 6 poles and 3 spans
    // needs 9 poles as a quartic, and the formula gives 1 * 3 + 6.
    Curve e(newOrder, by * spans + c->numPoles, c->rational != 0);
    e->numPoles = c->numPoles;
    e->numKnots = c->numKnots;
    BSCopyCurve(&rc, c, e.get());
    // The EXPECT form is needed because ASSERT returns without a value, which does not compile in
    // a function returning a Curve.
    EXPECT_EQ(rc, 0);
    const int16_t newDegree = static_cast<int16_t>(newOrder - 1), one = 1;
    BSRaiseDegree(&rc, e.get(), &newDegree, &one);
    EXPECT_EQ(rc, BSSUCC);
    return e;
}

// Poles, weights and points of our raised curve against OpenCASCADE's.
void expectSameRaise(const ZDLbsp_curve* c, int by, double tol)
{
    Curve e = raised(c, by);
    Handle(Geom_BSplineCurve) o = toOcct(c);
    // IncreaseDegree takes the final degree and not the number of steps, hence the current degree
    // plus by.
    o->IncreaseDegree(c->order - 1 + by);
    ASSERT_EQ(o->NbPoles(), e->numPoles);
    const double sc = scale(c);
    for (int i = 0; i < e->numPoles; ++i) {
        const double w = e->rational ? e->weights[i] : 1.0;
        const gp_Pnt q = o->Pole(i + 1);
        EXPECT_NEAR(e->poles[3 * i] / w, q.X(), tol * sc) << "pole " << i;
        EXPECT_NEAR(e->poles[3 * i + 1] / w, q.Y(), tol * sc) << "pole " << i;
        EXPECT_NEAR(e->poles[3 * i + 2] / w, q.Z(), tol * sc) << "pole " << i;
        if (e->rational) {
            EXPECT_NEAR(w, o->Weight(i + 1), tol * w) << "weight " << i;
        }
    }
    // Compares points at 201 parameters, both ends included, so the knots are checked along with
    // the poles and weights.
    for (int k = 0; k <= 200; ++k) {
        const double u = k / 200.0;
        double p[3];
        ASSERT_TRUE(point(e.get(), u, p));
        const gp_Pnt q = o->Value(u);
        EXPECT_NEAR(p[0], q.X(), tol * sc);
        EXPECT_NEAR(p[1], q.Y(), tol * sc);
        EXPECT_NEAR(p[2], q.Z(), tol * sc);
    }
}

TEST(CrossCheck, DegreeElevationOfHardKnotVectors)
{
    struct Case {
        int degree;
        // Only the knots strictly inside (0, 1). The test adds the repeated end knots itself.
        std::vector<double> interior;
        int by;
        bool rational;
        const char* why;
    };
    const Case cases[] = {
        {3, {0.5, 0.5 + 1e-12}, 1, false, "cubic, knots 1e-12 apart"},
        {9, {0.5, 0.5 + 1e-12}, 1, false, "degree 9, knots 1e-12 apart"},
        {9, {0.5, 0.51}, 1, false, "degree 9, g = 0.01"},
        {7, {0.5, 0.503}, 1, false, "degree 7, g = 0.003"},
        {5, {0.5, 0.5001}, 1, false, "degree 5, g = 1e-4"},
        {3, {0.5, 0.5 + 1e-9}, 1, false, "degree 3, g = 1e-9"},
        {13, {0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875}, 1, false, "uniform 8 spans, degree 13"},
        {4, {0.3, 0.3, 0.6}, 3, true, "rational quartic with a double knot, raised by 3"},
    };
    std::mt19937 rng(500);
    std::uniform_real_distribution<double> coord(-10.0, 10.0), weight(0.3, 3.0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        // One pole is needed per interior knot beyond the order. For the quartic with three
        // interior knots that is order 5 and 8 poles, with 13 knots: five zeros, the three, and
        // five ones.
        const int order = k.degree + 1, n = order + static_cast<int>(k.interior.size());
        Curve c(order, n, k.rational);
        for (int i = 0; i < order; ++i) {
            c->knots[i] = 0.0;
            c->knots[n + i] = 1.0;
        }
        for (size_t i = 0; i < k.interior.size(); ++i)
            c->knots[order + i] = k.interior[i];
        for (int i = 0; i < n; ++i)
            setPole(c.get(), i, coord(rng), coord(rng), coord(rng), k.rational ? weight(rng) : 1.0);
        expectSameRaise(c.get(), k.by, 1e-9);
    }
}

TEST(CrossCheck, DegreeElevationOfRandomCurves)
{
    int count = 0;
    for (Curve& c : curves(5, 150)) {
        SCOPED_TRACE(count);
        // The raise cycles through 1, 2 and 3. Combined with the cycles of order and rationality
        // in curves, 30 successive curves meet each combination once.
        const int by = 1 + count++ % 3;
        if (c->order + by > 16)
            continue;
        expectSameRaise(c.get(), by, 1e-10);
    }
}

}  // namespace
