// Curves for the intersection and distance tests, kept in the test's own storage: typed
// wrappers of lines, arcs, ellipses and B-spline curves, and checks by meaning (a point lies
// on a curve, a parameter gives back its point).
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "curve_distance_oracle.h"
#include "planar_test_support.h"

namespace planekit_test {

// A B-spline curve in vectors, clamped; uniform interior knots unless given.
struct Spline {
    std::vector<tagGPosition2d> poles;
    std::vector<double> knots, weights;
    GBspCurve2d rec{};

    Spline(std::vector<tagGPosition2d> p, int order, std::vector<double> k = {}, std::vector<double> w = {})
        : poles(std::move(p)), knots(std::move(k)), weights(std::move(w))
    {
        const int n = static_cast<int>(poles.size());
        if (knots.empty()) {
            for (int i = 0; i < order; ++i)
                knots.push_back(0.0);
            for (int i = 1; i <= n - order; ++i)
                knots.push_back(static_cast<double>(i) / (n - order + 1));
            for (int i = 0; i < order; ++i)
                knots.push_back(1.0);
        }
        rec.pPoles = poles.data();
        rec.pKnots = knots.data();
        rec.pWeights = weights.empty() ? nullptr : weights.data();
        rec.rational = weights.empty() ? 0 : 1;
        rec.numPoles = static_cast<std::uint32_t>(n);
        rec.numKnots = static_cast<std::uint32_t>(knots.size());
        rec.order = static_cast<unsigned char>(order);
        rec.length = -1.0;
        rec.form = FORM_UNKNOWN;
        rec.scope = PLANAR;
    }
};

// One typed curve with the record it wraps.
struct Curve {
    GLine2d line{};
    GArc2d arc{};
    GEllipse2d ellipse{};
    std::shared_ptr<Spline> spline;
    GTypedCurve2d tc{nullptr, 0};

    static Curve Line(tagGPosition2d a, tagGPosition2d b)
    {
        Curve c;
        const double l = Dist(a, b);
        c.line = GLine2d{a, U((b.x - a.x) / l, (b.y - a.y) / l), 0.0, l};
        c.tc = GTypedCurve2d{nullptr, GEOM_LINE2D};
        return c;
    }
    static Curve Arc(tagGPosition2d centre, tagGVector2d major, double ratio, unsigned char ccw, double start,
                     double end)
    {
        Curve c;
        c.arc = GArc2d{centre, major, ratio, ccw, start, end};
        c.tc = GTypedCurve2d{nullptr, GEOM_ARC2D};
        return c;
    }
    static Curve Ellipse(tagGPosition2d centre, tagGVector2d major, double ratio, unsigned char ccw = 1)
    {
        Curve c;
        c.ellipse = GEllipse2d{centre, major, ratio, ccw};
        c.tc = GTypedCurve2d{nullptr, GEOM_ELLIPSE2D};
        return c;
    }
    static Curve Bsp(std::vector<tagGPosition2d> poles, int order, std::vector<double> knots = {},
                     std::vector<double> weights = {})
    {
        Curve c;
        c.spline = std::make_shared<Spline>(std::move(poles), order, std::move(knots), std::move(weights));
        c.tc = GTypedCurve2d{nullptr, GEOM_BSPCURVE2D};
        return c;
    }
    // The wrapper, pointing at this object's record (call after the object has its place).
    const GTypedCurve2d* Typed()
    {
        switch (tc.type) {
        case GEOM_LINE2D:
            tc.pRecord = &line;
            break;
        case GEOM_ARC2D:
            tc.pRecord = &arc;
            break;
        case GEOM_ELLIPSE2D:
            tc.pRecord = &ellipse;
            break;
        default:
            tc.pRecord = &spline->rec;
            break;
        }
        return &tc;
    }
};

// A cubic of 10 poles (x = 4i/9, y = sin 1.1i), uniform knots, weights alternating w and 1/w
// (w = 1: not rational): a small w pulls it into near-corners at its heavy poles.
inline Curve WeightedWave(double w)
{
    std::vector<tagGPosition2d> poles;
    std::vector<double> weights;
    for (int i = 0; i < 10; ++i) {
        poles.push_back(P(4.0 * i / 9.0, std::sin(1.1 * i)));
        weights.push_back(i % 2 == 0 ? w : 1.0 / w);
    }
    return Curve::Bsp(poles, 4, {}, w == 1.0 ? std::vector<double>{} : weights);
}

// The independent distance oracle of a planar B-spline, through its library record.
class SplineOracle {
public:
    explicit SplineOracle(const GBspCurve2d& b)
    {
        long status = kDirty;
        ZKGBspCurve2dToZDLbsp_curve(&b, &rec_, &status);
        EXPECT_EQ(status, ZK_OK);
        if (status == ZK_OK)
            oracle_ = std::make_unique<testsupport::CurveDistanceOracle>(testsupport::OracleOf(rec_));
    }
    ~SplineOracle()
    {
        long rc = 0;
        if (rec_ != nullptr)
            BSfreecv(&rc, rec_);
    }
    SplineOracle(const SplineOracle&) = delete;
    SplineOracle& operator=(const SplineOracle&) = delete;
    double Distance(const tagGPosition2d& p) const { return oracle_ ? oracle_->distance(p.x, p.y) : -1.0; }

private:
    ZDLbsp_curve* rec_ = nullptr;
    std::unique_ptr<testsupport::CurveDistanceOracle> oracle_;
};

// Distance of a point from a typed curve, through the model's own projection.
inline double Off(Curve& c, const tagGPosition2d& p)
{
    double d = -1.0;
    long status = kDirty;
    ZKMinDistPtTCv2d(c.Typed(), &p, &d, &status);
    EXPECT_EQ(status, ZK_OK);
    return d;
}

inline tagGPosition2d At(Curve& c, double t)
{
    tagGPosition2d p{};
    long status = kDirty;
    ZKGTypedCurveGetPositionFromParameter2d(c.Typed(), t, &p, &status);
    EXPECT_EQ(status, ZK_OK);
    return p;
}

// Dense samples of a typed curve over its parameter range: n + 1 points, ends included.
inline std::vector<tagGPosition2d> SampleCurve(Curve& c, int n)
{
    double lo = 0.0, hi = 0.0;
    long status = kDirty;
    ZKTypedCurveGetParameterRange2d(c.Typed(), &lo, &hi, &status);
    EXPECT_EQ(status, ZK_OK);
    std::vector<tagGPosition2d> pts;
    for (int i = 0; i <= n; ++i)
        pts.push_back(At(c, lo + (hi - lo) * i / n));
    return pts;
}

// Frees whatever a result array pointer holds.
struct Results {
    int numInt = -1, numOverlaps = -1;
    tagGPosition2d* points = reinterpret_cast<tagGPosition2d*>(1);  // garbage: must be cleared
    double* params1 = reinterpret_cast<double*>(1);
    double* params2 = reinterpret_cast<double*>(1);
    long status = kDirty;
    Results() = default;
    Results(const Results&) = delete;
    ~Results()
    {
        for (void* p : {static_cast<void*>(points), static_cast<void*>(params1), static_cast<void*>(params2)})
            if (p != nullptr && p != reinterpret_cast<void*>(1))
                ZKFree(p);
    }
    int Total() const { return numInt + 2 * numOverlaps; }
};

}  // namespace planekit_test
