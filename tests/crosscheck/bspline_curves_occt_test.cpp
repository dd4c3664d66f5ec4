// Spatial B-spline curves of spacekit against OpenCASCADE's Geom_BSplineCurve on seeded random
// curves: the extreme values along a direction (and the library's stationary points, where
// OpenCASCADE's derivative must be level), the radius and centre of curvature, and the nearest
// point of a position.
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomLProp_CLProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "heap_fixture.h"
#include "spacekit.h"

namespace {

// RandomCurve fills a Curve with one random spline in both libraries' forms, and since the knots
// are the same on 0 to 1, the tests can evaluate both at the same parameter. The extrema test
// checks our range against OcctMax, which only finds maxima, so the minimum comes from the
// reversed direction; it then checks each stationary point by OpenCASCADE's derivative. The second
// test compares curvature at one parameter and the nearest point to a random position. Curve frees
// its own record, while the converted curve in the extrema test is freed by hand in each
// repetition.
class BspCurvesOcct : public HeapCheckedTest {};

// The destructor frees b on every way out of the scope, a failed ASSERT included. Pass it by
// reference, as a copy would free the same contents a second time.
struct Curve {
    GBspCurve b{};
    Handle(Geom_BSplineCurve) occt;
    ~Curve()
    {
        long st = ZK_OK;
        ZKGBspCurveFreeMem(&b, &st);
    }
};

// A clamped random curve of spacekit, and the same curve in OpenCASCADE's terms (distinct knots
// with their multiplicities).
void RandomCurve(std::mt19937& gen, int order, int numPoles, bool rational, Curve& c)
{
    // Weights stay positive, so the rational denominator cannot vanish. Interior knots stay off 0
    // and 1, so the end knots keep a multiplicity of exactly order.
    std::uniform_real_distribution<double> coord(-10.0, 10.0), weight(0.4, 2.5), unit(0.05, 0.95);
    std::vector<tagGPosition> poles;
    std::vector<double> weights;
    for (int i = 0; i < numPoles; ++i) {
        poles.push_back(BuildPosition(coord(gen), coord(gen), coord(gen)));
        weights.push_back(rational ? weight(gen) : 1.0);
    }
    std::vector<double> interior;
    // With order knots at each end this makes numPoles + order in all: order 4 with 14 poles takes
    // 10 interior knots and has 18.
    for (int i = 0; i < numPoles - order; ++i)
        interior.push_back(unit(gen));
    std::sort(interior.begin(), interior.end());
    std::vector<double> knots(static_cast<std::size_t>(order), 0.0);
    knots.insert(knots.end(), interior.begin(), interior.end());
    knots.insert(knots.end(), static_cast<std::size_t>(order), 1.0);
    long st = -1;
    ZKCreateGBspCurve(poles.data(), rational ? weights.data() : nullptr, knots.data(), poles.size(), nullptr,
                      static_cast<unsigned char>(order), 0, &c.b, &st);
    ASSERT_EQ(st, ZK_OK);
    std::vector<double> values;
    std::vector<int> mults;
    // Exact comparison is right here because repeated knots are copies of one value. For order 4,
    // the knots 0 0 0 0 0.3 1 1 1 1 become the values 0, 0.3, 1 with multiplicities 4, 1, 4.
    for (double k : knots) {
        if (!values.empty() && values.back() == k) {
            ++mults.back();
        } else {
            values.push_back(k);
            mults.push_back(1);
        }
    }
    TColgp_Array1OfPnt P(1, numPoles);
    TColStd_Array1OfReal W(1, numPoles);
    for (int i = 0; i < numPoles; ++i) {
        P.SetValue(i + 1, gp_Pnt(poles[i].x, poles[i].y, poles[i].z));
        W.SetValue(i + 1, weights[i]);
    }
    TColStd_Array1OfReal K(1, static_cast<int>(values.size()));
    TColStd_Array1OfInteger M(1, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        K.SetValue(static_cast<int>(i) + 1, values[i]);
        M.SetValue(static_cast<int>(i) + 1, mults[i]);
    }
    // OpenCASCADE wants the degree, one less than the order, and raises an exception if the
    // multiplicities do not add up to poles + degree + 1.
    c.occt = rational ? new Geom_BSplineCurve(P, W, K, M, order - 1) : new Geom_BSplineCurve(P, K, M, order - 1);
}

double Height(const gp_Pnt& p, const tagGUnitVector& d)
{
    return p.X() * d.x + p.Y() * d.y + p.Z() * d.z;
}

// OpenCASCADE's greatest height: the best of a dense sampling, refined by golden sections.
double OcctMax(const Handle(Geom_BSplineCurve) & c, const tagGUnitVector& d)
{
    const int samples = 4000;
    int best = 0;
    double bestH = -1e300;
    for (int i = 0; i <= samples; ++i) {
        const double h = Height(c->Value(static_cast<double>(i) / samples), d);
        if (h > bestH) {
            bestH = h;
            best = i;
        }
    }
    // The true peak lies beside the best sample if the sampling is dense enough, so the bracket is
    // its two neighbours, cut off at the ends of the curve: best = 0 gives 0 to 1/4000.
    double a = std::max(0.0, (best - 1.0) / samples), b = std::min(1.0, (best + 1.0) / samples);
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    // Each pass keeps about 0.618 of the bracket, so 80 passes shrink it by about 2e-17 and
    // rounding sets the limit.
    for (int it = 0; it < 80; ++it) {
        const double x1 = b - g * (b - a), x2 = a + g * (b - a);
        if (Height(c->Value(x1), d) < Height(c->Value(x2), d))
            a = x1;
        else
            b = x2;
    }
    // The best sample is kept in case the refinement ends lower.
    return std::max(bestH, Height(c->Value(0.5 * (a + b)), d));
}

TEST_F(BspCurvesOcct, ExtremaAlongADirection)
{
    std::mt19937 gen(41320);
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    struct Case {
        int order, poles;
        bool rational;
        const char* why;
    } cases[] = {
        {3, 9, false, "quadratic"},        {4, 14, false, "cubic"},   {4, 10, true, "rational cubic"},
        {5, 11, true, "rational quartic"}, {8, 12, false, "order 8"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        for (int r = 0; r < 6; ++r) {
            Curve c;
            RandomCurve(gen, k.order, k.poles, k.rational, c);
            const tagGUnitVector d = BuildUnitVector(coord(gen), coord(gen), coord(gen));
            const tagGUnitVector minus = BuildUnitVector(-d.x, -d.y, -d.z);
            unsigned char kind = 0;
            double lo = 0, hi = 0;
            long st = -1;
            // Heights are taken from the origin, because Height measures from there too.
            ZKBspCurveExtrema(&c.b, BuildPosition(0, 0, 0), d, &kind, &lo, &hi, &st);
            ASSERT_EQ(st, ZK_OK);
            EXPECT_EQ(kind, 2);
            const double tol = 1e-9 * (1.0 + std::fabs(hi) + std::fabs(lo));
            EXPECT_NEAR(hi, OcctMax(c.occt, d), tol);
            // The least height along d is minus the greatest along -d.
            EXPECT_NEAR(-lo, OcctMax(c.occt, minus), tol);
            // The library's stationary points are OpenCASCADE's points with a level height.
            ZDLbsp_curve* lib = nullptr;
            ZKGBspCurveToZDLbsp_curve(&c.b, &lib, &st);
            ASSERT_EQ(st, ZK_OK);
            // Room for order results on each of at most poles - order + 1 spans: 11 * 4 = 44 for
            // the cubic with 14 poles, with three coordinates to a point.
            const long room = (k.poles - k.order + 1) * k.order;
            std::vector<double> params(static_cast<std::size_t>(room)), points(3 * static_cast<std::size_t>(room));
            long count = 0, rc = -1;
            BSCurveExtrema(lib, &d.x, &count, nullptr, nullptr, params.data(), points.data(), &rc);
            ASSERT_EQ(rc, BSSUCC);
            for (long i = 0; i < count; ++i) {
                gp_Pnt p;
                gp_Vec v;
                c.occt->D1(params[i], p, v);
                EXPECT_NEAR(p.Distance(gp_Pnt(points[3 * i], points[3 * i + 1], points[3 * i + 2])), 0.0, 1e-9);
                // Dividing by 1 + speed keeps the bound meaningful on fast curves, where the
                // quotient is close to the cosine between tangent and direction.
                EXPECT_NEAR((v.X() * d.x + v.Y() * d.y + v.Z() * d.z) / (1.0 + v.Magnitude()), 0.0, 1e-8);
            }
            BSfreecv(&rc, lib);
        }
    }
}

TEST_F(BspCurvesOcct, CurvatureAndNearestPoint)
{
    std::mt19937 gen(4132);
    std::uniform_real_distribution<double> unit(0.02, 0.98), coord(-12.0, 12.0);
    for (int r = 0; r < 20; ++r) {
        Curve c;
        RandomCurve(gen, 4, 8, r % 2 == 1, c);
        const double u = unit(gen);
        double radius = 0.0;
        tagGPosition centre{};
        long st = -1;
        ZKGBspCurveRadCenCrv(&c.b, u, &radius, &centre, &st);
        ASSERT_EQ(st, ZK_OK);
        GeomLProp_CLProps props(c.occt, u, 2, 1e-12);
        ASSERT_TRUE(props.IsTangentDefined());
        const double k = props.Curvature();
        // A straight spot has no finite radius, so the reciprocal needs this first. The tolerances
        // grow with it: k = 0.001 gives a radius of 1000 and allows about 1e-4.
        ASSERT_GT(k, 1e-9);
        EXPECT_NEAR(radius, 1.0 / k, 1e-7 * (1.0 + 1.0 / k));
        gp_Pnt oc;
        props.CentreOfCurvature(oc);
        EXPECT_NEAR(oc.Distance(gp_Pnt(centre.x, centre.y, centre.z)), 0.0, 1e-7 * (1.0 + 1.0 / k));

        const tagGPosition p = BuildPosition(coord(gen), coord(gen), coord(gen));
        double t = -1.0;
        ZKGetGBspCurveParFromGPosition(&c.b, &p, &t, &st);
        ASSERT_EQ(st, ZK_OK);
        GeomAPI_ProjectPointOnCurve proj(gp_Pnt(p.x, p.y, p.z), c.occt);
        const gp_Pnt pp(p.x, p.y, p.z);
        // The projection reports only feet where the connecting line is square to the curve, and
        // it may have none, in which case LowerDistance would raise an exception. The nearest
        // point can also be an end, so both ends compete.
        const double nearest = std::min({proj.NbPoints() > 0 ? proj.LowerDistance() : 1e300,
                                         pp.Distance(c.occt->Value(0.0)), pp.Distance(c.occt->Value(1.0))});
        // Distances are compared rather than parameters, since two places on the curve may be
        // equally near.
        EXPECT_NEAR(pp.Distance(c.occt->Value(t)), nearest, 1e-8);
    }
}

}  // namespace
