// Spatial closest points against OpenCASCADE on seeded random curves of every kind: curve/curve
// minimum distance (GeomAPI_ExtremaCurveCurve, end points included) and point projection
// (GeomAPI_ProjectPointOnCurve with the curve's ends); and the least-squares line and plane fits
// and the symmetric eigen decomposition against a direct Jacobi decomposition (math_Jacobi).
#include <GC_MakeSegment.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Elips.hxx>
#include <math_Jacobi.hxx>
#include <math_Matrix.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "heap_fixture.h"
#include "numeric/constants.h"
#include "spacekit.h"

namespace {

using numeric::kTwoPi;

// Fixture for the three comparisons below. It adds nothing of its own to the heap-checked base.
class SpatialDistanceCrosscheck : public HeapCheckedTest {};

// One random curve of a kind, held both as our typed curve (over storage of its own) and as
// OpenCASCADE's bounded curve.
struct Curve {
    unsigned char kind = 0;
    GLine line{};
    GEllipse ellipse{};
    GArc arc{};
    GLineString lineString{};
    GBspCurve bsp{};
    GComplexString chain{};
    std::vector<tagGPosition> points;
    // Filled for each B-spline, but the record refers to the weights only when the curve is
    // rational.
    std::vector<double> weights, knots;
    // Entries of a chain. They point at the arc and line held above, so those two records must
    // outlive the chain.
    std::vector<GTypedCurve> members;
    // A line string likewise gives one segment per edge. Distances to the whole curve are taken as
    // the minimum over this list.
    std::vector<Handle(Geom_Curve)> occt;  // one per member for a chain
    // Points at one of the records above, and some of those point into the vectors. A Curve must
    // therefore stay where it was built: a plain copy would still refer to the first object's
    // storage. RandomCurve hands it out by unique_ptr for that reason.
    GTypedCurve typed{};
};

gp_Pnt Gp(const tagGPosition& p)
{
    return gp_Pnt(p.x, p.y, p.z);
}

// All draws advance one generator, so adding, removing or reordering a draw changes the curves
// that follow it for the same seed.
struct Random {
    std::mt19937 gen;
    explicit Random(unsigned seed) : gen(seed) {}
    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); }
    tagGPosition Point() { return BuildPosition(Uniform(-5, 5), Uniform(-5, 5), Uniform(-5, 5)); }
    tagGUnitVector Direction()
    {
        // Draws again until the squared length exceeds 0.05, so a vector too short to give a
        // reliable direction is never normalised. For example (0.1, 0.1, 0.1) has squared length
        // 0.03 and is rejected.
        for (;;) {
            const double x = Uniform(-1, 1), y = Uniform(-1, 1), z = Uniform(-1, 1);
            if (x * x + y * y + z * z > 0.05)
                return BuildUnitVector(x, y, z);
        }
    }
};

// The bounds are read only when trimmed is true. An untrimmed result is the whole closed ellipse,
// which OcctDistance and OcctPointDistance treat as having no ends.
Handle(Geom_Curve) OcctEllipse(const GEllipse& e, double from, double to, bool trimmed)
{
    const double major = e.majorAxis.GetLength();
    // gp_Ax2 takes the main direction first and the X direction second. With the major axis as X,
    // parameter 0 falls on the end of the major axis and grows about the normal, so the record's
    // angles can be used directly as trimming bounds.
    const gp_Ax2 frame(Gp(e.center), gp_Dir(e.normal.x, e.normal.y, e.normal.z),
                       gp_Dir(e.majorAxis.x, e.majorAxis.y, e.majorAxis.z));
    Handle(Geom_Ellipse) whole = new Geom_Ellipse(gp_Elips(frame, major, major * e.minorMajorRatio));
    if (!trimmed)
        return whole;
    return new Geom_TrimmedCurve(whole, from, to);
}

GEllipse RandomEllipse(Random& r)
{
    GEllipse e{};
    e.center = r.Point();
    e.normal = r.Direction();
    tagGUnitVector any = r.Direction();
    // Removes from the second direction its part along the normal, so the major axis lies in the
    // ellipse's plane. With normal (0, 0, 1) and direction (0.6, 0, 0.8), d is 0.8 and (0.6, 0, 0)
    // is left to be normalised.
    const double d = any.x * e.normal.x + any.y * e.normal.y + any.z * e.normal.z;
    const tagGUnitVector x = BuildUnitVector(any.x - d * e.normal.x, any.y - d * e.normal.y, any.z - d * e.normal.z);
    const double len = r.Uniform(1.0, 4.0);
    e.majorAxis = BuildVector(len * x.x, len * x.y, len * x.z);
    // Staying at or below 1 keeps the minor radius no larger than the major one, which gp_Elips
    // requires.
    e.minorMajorRatio = r.Uniform(0.3, 1.0);
    return e;
}

// OpenCASCADE's B-spline of our record: distinct knots with multiplicities, unweighted poles.
Handle(Geom_Curve) OcctBsp(const GBspCurve& b)
{
    // OpenCASCADE arrays are created here with bounds starting at 1, hence the + 1 on each index
    // below.
    TColgp_Array1OfPnt poles(1, static_cast<int>(b.numPoles));
    TColStd_Array1OfReal weights(1, static_cast<int>(b.numPoles));
    for (std::uint32_t i = 0; i < b.numPoles; ++i) {
        poles(static_cast<int>(i) + 1) = Gp(b.pPoles[i]);
        weights(static_cast<int>(i) + 1) = b.rational != 0 ? b.pWeights[i] : 1.0;
    }
    std::vector<double> values;
    std::vector<int> mults;
    // Collapses runs of equal knots: 0, 0, 0, 0.5, 1, 1, 1 becomes values 0, 0.5, 1 with
    // multiplicities 3, 1, 3. Exact comparison is enough because RandomCurve writes its repeated
    // end knots as the same constants.
    for (std::uint32_t k = 0; k < b.numKnots; ++k) {
        if (!values.empty() && b.pKnots[k] == values.back())
            ++mults.back();
        else {
            values.push_back(b.pKnots[k]);
            mults.push_back(1);
        }
    }
    TColStd_Array1OfReal knots(1, static_cast<int>(values.size()));
    TColStd_Array1OfInteger m(1, static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        knots(static_cast<int>(i) + 1) = values[i];
        m(static_cast<int>(i) + 1) = mults[i];
    }
    // OpenCASCADE wants the degree, which is one less than the order. The weights array is passed
    // only for a rational curve.
    if (b.rational != 0)
        return new Geom_BSplineCurve(poles, weights, knots, m, b.order - 1);
    return new Geom_BSplineCurve(poles, knots, m, b.order - 1);
}

// Builds both forms from the same random numbers, so a difference in distance comes from the
// computation and not from the input. The typed curve is set to the record of the requested kind,
// and the OpenCASCADE list holds its pieces in order.
std::unique_ptr<Curve> RandomCurve(Random& r, unsigned char kind)
{
    auto c = std::make_unique<Curve>();
    c->kind = kind;
    switch (kind) {
    case GEOM_LINE: {
        const tagGPosition a = r.Point(), b = r.Point();
        long st = 0;
        ZKGLineBy2Pts(&a, &b, &c->line, &st);
        c->typed = {&c->line, GEOM_LINE};
        c->occt.push_back(GC_MakeSegment(Gp(a), Gp(b)).Value());
        break;
    }
    case GEOM_LINESTRING: {
        // Truncating a draw from [0, 4) gives 0 to 3, so the string has 3 to 6 vertices and at
        // least one inner corner.
        const int n = 3 + static_cast<int>(r.Uniform(0, 4));
        for (int i = 0; i < n; ++i)
            c->points.push_back(r.Point());
        // The data pointer is taken only after the last push_back, since a growing vector may move
        // its elements.
        c->lineString = {c->points.data(), static_cast<std::uint32_t>(n), FORM_OPEN, UNKNOWN};
        c->typed = {&c->lineString, GEOM_LINESTRING};
        for (int i = 0; i + 1 < n; ++i)
            c->occt.push_back(GC_MakeSegment(Gp(c->points[i]), Gp(c->points[i + 1])).Value());
        break;
    }
    case GEOM_ELLIPSE:
        c->ellipse = RandomEllipse(r);
        c->typed = {&c->ellipse, GEOM_ELLIPSE};
        // The two zero bounds are ignored because the ellipse is not trimmed.
        c->occt.push_back(OcctEllipse(c->ellipse, 0, 0, false));
        break;
    case GEOM_ARC: {
        const GEllipse e = RandomEllipse(r);
        c->arc = {e.center, e.normal, e.majorAxis, e.minorMajorRatio, r.Uniform(0, kTwoPi), r.Uniform(0, kTwoPi)};
        double end = c->arc.endAngle;
        // The angles are drawn independently, so the end may come before the start, meaning the
        // arc runs through angle zero. Start 5 and end 1 become 5 to about 7.283 for OpenCASCADE,
        // while our record keeps the angles as drawn.
        if (end <= c->arc.startAngle)
            end += kTwoPi;
        c->typed = {&c->arc, GEOM_ARC};
        c->occt.push_back(OcctEllipse(e, c->arc.startAngle, end, true));
        break;
    }
    case GEOM_BSPCURVE: {
        // The order is 2 to 4 and the number of poles runs from the order to the order plus 3. The
        // smallest case is a single span without interior knots.
        const unsigned char order = static_cast<unsigned char>(2 + static_cast<int>(r.Uniform(0, 3)));
        const std::uint32_t n = order + static_cast<std::uint32_t>(r.Uniform(0, 4));
        const bool rational = r.Uniform(0, 1) < 0.5;
        for (std::uint32_t i = 0; i < n; ++i) {
            c->points.push_back(r.Point());
            c->weights.push_back(rational ? r.Uniform(0.5, 2.0) : 1.0);
        }
        // Clamped uniform knots on [0, 1]: the first and last order knots are 0 and 1, the rest
        // evenly spaced. With order 3 and 5 poles there are 3 spans and the knots are 0, 0, 0,
        // 1/3, 2/3, 1, 1, 1.
        const std::uint32_t spans = n - order + 1;
        for (std::uint32_t k = 0; k < n + order; ++k)
            c->knots.push_back(k < order ? 0.0 : (k >= n ? 1.0 : static_cast<double>(k - order + 1) / spans));
        c->bsp.pPoles = c->points.data();
        c->bsp.pWeights = rational ? c->weights.data() : nullptr;
        c->bsp.pKnots = c->knots.data();
        c->bsp.length = -1;
        c->bsp.numPoles = n;
        c->bsp.numKnots = n + order;
        c->bsp.rational = rational ? 1 : 0;
        c->bsp.order = order;
        c->bsp.form = FORM_OPEN;
        c->bsp.scope = NON_PLANAR;
        c->typed = {&c->bsp, GEOM_BSPCURVE};
        c->occt.push_back(OcctBsp(c->bsp));
        break;
    }
    default: {
        // A chain: a quarter of a circle, then a segment from its end.
        const GEllipse e = RandomEllipse(r);
        // A ratio of 1 makes the arc circular, so the ratio drawn by RandomEllipse is not used
        // here, though its draw still advances the generator.
        c->arc = {e.center, e.normal, e.majorAxis, 1.0, 0.0, kTwoPi / 4};
        tagGPosition s{}, t{};
        long st = 0;
        // The segment starts at the end point computed from the arc record, so the two members
        // join. The same point also starts OpenCASCADE's segment.
        ZKGetGArcEndPts(&c->arc, &s, &t, &st);
        const tagGPosition far = r.Point();
        ZKGLineBy2Pts(&t, &far, &c->line, &st);
        // The members must be in place before the chain record takes their address on the next
        // statement.
        c->members = {{&c->arc, GEOM_ARC}, {&c->line, GEOM_LINE}};
        c->chain = {c->members.data(), 2, FORM_OPEN, UNKNOWN};
        c->typed = {&c->chain, GEOM_COMPLEXSTRING};
        GEllipse circle{e.center, e.normal, e.majorAxis, 1.0};
        c->occt.push_back(OcctEllipse(circle, 0.0, kTwoPi / 4, true));
        c->occt.push_back(GC_MakeSegment(Gp(t), Gp(far)).Value());
        break;
    }
    }
    return c;
}

const unsigned char kKinds[] = {GEOM_LINE, GEOM_LINESTRING, GEOM_ELLIPSE, GEOM_ARC, GEOM_BSPCURVE, GEOM_COMPLEXSTRING};

double OcctPointDistance(const Curve& c, const tagGPosition& p);

// OpenCASCADE's least distance between two curves: its extrema of every member pair, end points
// included, and each end of either curve projected onto the other.
double OcctDistance(const Curve& a, const Curve& b)
{
    // Starts above any distance these curves can have, so the first candidate replaces it.
    double best = 1e300;
    for (const auto& ca : a.occt)
        for (const auto& cb : b.occt) {
            GeomAPI_ExtremaCurveCurve ext(ca, cb);
            best = std::min(best, ext.TotalLowerDistance());
        }
    auto ends = [&](const Curve& from, const Curve& onto) {
        for (const auto& curve : from.occt) {
            // The start of a closed curve is just a point on it, not a boundary, so the extrema
            // already account for it and there is no end to project.
            if (curve->IsClosed())
                continue;
            // The inner joints of line strings and chains are covered too, since each member's
            // ends are visited. A corner can be the nearest point without any common perpendicular
            // there, so leaving joints out could give too large a distance.
            for (double u : {curve->FirstParameter(), curve->LastParameter()}) {
                const gp_Pnt e = curve->Value(u);
                best = std::min(best, OcctPointDistance(onto, BuildPosition(e.X(), e.Y(), e.Z())));
            }
        }
    };
    ends(a, b);
    ends(b, a);
    return best;
}

double OcctPointDistance(const Curve& c, const tagGPosition& p)
{
    double best = 1e300;
    for (const auto& curve : c.occt) {
        GeomAPI_ProjectPointOnCurve proj(Gp(p), curve);
        // A bounded curve may have no perpendicular foot, and LowerDistance must not be asked for
        // then. For the segment from (0, 0, 0) to (1, 0, 0) and the point (3, 0, 0), the end
        // distances below supply the answer, 2.
        if (proj.NbPoints() > 0)
            best = std::min(best, proj.LowerDistance());
        if (!curve->IsClosed()) {
            best = std::min(best, Gp(p).Distance(curve->Value(curve->FirstParameter())));
            best = std::min(best, Gp(p).Distance(curve->Value(curve->LastParameter())));
        }
    }
    return best;
}

TEST_F(SpatialDistanceCrosscheck, CurveCurveMinimumDistance)
{
    Random r(20261226);
    for (int trial = 0; trial < 4; ++trial) {
        for (unsigned char k1 : kKinds) {
            // Both orders of each pair of kinds are tried, 36 combinations per trial, so the
            // handling of swapped arguments is exercised as well.
            for (unsigned char k2 : kKinds) {
                SCOPED_TRACE(::testing::Message() << "trial " << trial << " kinds " << int(k1) << " " << int(k2));
                auto a = RandomCurve(r, k1);
                auto b = RandomCurve(r, k2);
                int count = 0;
                // The distance and status start at -1, values a successful call cannot leave, so
                // an output that was not written fails the checks.
                double *t1 = nullptr, *t2 = nullptr, d = -1;
                tagGPosition *p1 = nullptr, *p2 = nullptr;
                long st = -1;
                ZKMinDistBet2TypedCurves(&a->typed, &b->typed, &count, &t1, &t2, &p1, &p2, &d, &st);
                ASSERT_EQ(st, ZK_OK);
                ASSERT_GE(count, 1);
                const double want = OcctDistance(*a, *b);
                // The tolerance is absolute near zero and relative for large distances: 1e-6 when
                // the curves touch, 5e-6 at a distance of 4.
                EXPECT_NEAR(d, want, 1e-6 * (1 + want));
                // The call may report several closest pairs, and all of them must attain the same
                // minimum distance.
                for (int i = 0; i < count; ++i) {
                    EXPECT_NEAR(GDistance(p1[i], p2[i]), d, 1e-6 * (1 + d)) << "pair " << i;
                    // Each point lies on its curve.
                    EXPECT_LT(OcctPointDistance(*a, p1[i]), 1e-6);
                    EXPECT_LT(OcctPointDistance(*b, p2[i]), 1e-6);
                    // Each parameter is the record's own: it gives its point back.
                    tagGPosition q1{}, q2{};
                    ZKTypedCurveGetPositionFromParameter(&a->typed, t1[i], &q1, &st);
                    ASSERT_EQ(st, ZK_OK);
                    ZKTypedCurveGetPositionFromParameter(&b->typed, t2[i], &q2, &st);
                    ASSERT_EQ(st, ZK_OK);
                    EXPECT_LT(GDistance(q1, p1[i]), 1e-6) << "parameter " << t1[i] << " of pair " << i;
                    EXPECT_LT(GDistance(q2, p2[i]), 1e-6) << "parameter " << t2[i] << " of pair " << i;
                }
                // The call hands over four separate arrays, each to be released with ZKFree.
                ZKFree(t1);
                ZKFree(t2);
                ZKFree(p1);
                ZKFree(p2);
            }
        }
    }
}

TEST_F(SpatialDistanceCrosscheck, PointProjectionAndDistance)
{
    Random r(7);
    for (int trial = 0; trial < 40; ++trial) {
        for (unsigned char kind : kKinds) {
            SCOPED_TRACE(::testing::Message() << "trial " << trial << " kind " << int(kind));
            auto c = RandomCurve(r, kind);
            const tagGPosition p = r.Point();
            const double want = OcctPointDistance(*c, p);
            double d = -1;
            long st = -1;
            ZKMinDistPtTCv(&c->typed, &p, &d, &st);
            ASSERT_EQ(st, ZK_OK);
            EXPECT_NEAR(d, want, 1e-7 * (1 + want));
            // For chains only the distance is compared. The projection and tangent calls below are
            // made for the other five kinds.
            if (kind == GEOM_COMPLEXSTRING)
                continue;
            tagGPosition q{};
            double t = 0;
            ZKProjGPosGCurve(&p, &c->typed, &q, &t, &st);
            ASSERT_EQ(st, ZK_OK);
            // Compares distances and not positions, because a point can have two equally near feet
            // and either would be a correct answer.
            EXPECT_NEAR(GDistance(p, q), want, 1e-7 * (1 + want)) << "the projection is the nearest point";
            tagGPosition atT{};
            tagGUnitVector tan{};
            ZKGTypedCurvePtTan(&c->typed, t, &atT, &tan, &st);
            // The parameter is checked only where the evaluation succeeds. Another status from the
            // tangent call is accepted here.
            if (st == ZK_OK) {
                EXPECT_LT(GDistance(atT, q), 1e-7) << "par names the point";
            }
        }
    }
}

// The covariance of the points about their centroid and its Jacobi decomposition.
void Covariance(const std::vector<tagGPosition>& pts, tagGPosition& centroid, math_Matrix& m)
{
    double c[3] = {0, 0, 0};
    for (const auto& p : pts) {
        c[0] += p.x;
        c[1] += p.y;
        c[2] += p.z;
    }
    for (double& v : c)
        v /= static_cast<double>(pts.size());
    centroid = BuildPosition(c[0], c[1], c[2]);
    // The caller passes the same matrix for the plane and the line, so the old sums must be
    // cleared first.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            m(i, j) = 0.0;
    // The sums are not divided by the number of points. That scales the eigenvalues by the count
    // but leaves the eigenvectors unchanged, and both decompositions are given the same matrix.
    for (const auto& p : pts) {
        const double d[3] = {p.x - c[0], p.y - c[1], p.z - c[2]};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m(i + 1, j + 1) += d[i] * d[j];
    }
}

// The unit eigenvector of the smallest (which 1) or largest (3) eigenvalue.
tagGVector Eigenvector(const math_Matrix& m, int which)
{
    math_Jacobi jac(m);
    // Finds the wanted eigenvalue by comparison, without relying on the order in which math_Jacobi
    // returns them.
    int pick = 1;
    for (int k = 2; k <= 3; ++k)
        if ((which == 1 && jac.Value(k) < jac.Value(pick)) || (which == 3 && jac.Value(k) > jac.Value(pick)))
            pick = k;
    const math_Matrix& v = jac.Vectors();
    // Eigenvectors are the columns of the matrix, so the row index runs over x, y and z.
    return BuildVector(v(1, pick), v(2, pick), v(3, pick));
}

TEST_F(SpatialDistanceCrosscheck, LeastSquaresFitsAgainstAJacobiDecomposition)
{
    Random r(99);
    for (int trial = 0; trial < 50; ++trial) {
        SCOPED_TRACE(trial);
        const tagGPosition o = r.Point();
        const tagGUnitVector u = r.Direction(), w = r.Direction();
        // A plane: noisy points around it (not within the distance tolerance: kind 4, the plane's
        // fit); a line: exact points on it (kind 2).
        const tagGVector n = BuildVector(u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x);
        std::vector<tagGPosition> plane, line;
        for (int i = 0; i < 30; ++i) {
            const double a = r.Uniform(-3, 3), b = r.Uniform(-3, 3), e = r.Uniform(-0.01, 0.01);
            // The offset along n is at most 0.01 times the length of n, which is the sine of the
            // angle between u and w. The line's points omit both b and e, so they are collinear up
            // to rounding.
            plane.push_back(BuildPosition(o.x + a * u.x + b * w.x + e * n.x, o.y + a * u.y + b * w.y + e * n.y,
                                          o.z + a * u.z + b * w.z + e * n.z));
            line.push_back(BuildPosition(o.x + a * u.x, o.y + a * u.y, o.z + a * u.z));
        }
        math_Matrix m(1, 3, 1, 3);
        tagGPosition centroid{};
        int kind = 0;
        tagGPosition point{};
        tagGVector dir{};
        long st = -1;

        Covariance(plane, centroid, m);
        // Points near a plane spread least across it, so the smallest eigenvalue belongs to the
        // plane's normal.
        const tagGVector normal = Eigenvector(m, 1);
        ZKLsqPtLnPl(static_cast<int>(plane.size()), plane.data(), &kind, &point, &dir, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(kind, 4) << "noisy points: no plane within the tolerance";
        // An eigenvector's sign is arbitrary, so the absolute value of the dot product is compared
        // with 1.
        EXPECT_NEAR(std::fabs(dir.x * normal.x + dir.y * normal.y + dir.z * normal.z), 1.0, 1e-9);
        // The least-squares plane passes through the centroid, which makes it a fixed point to
        // compare with.
        EXPECT_LT(GDistance(point, centroid), 1e-9);

        Covariance(line, centroid, m);
        // Here the direction of greatest spread is the line itself, hence the largest eigenvalue.
        const tagGVector along = Eigenvector(m, 3);
        ZKLsqPtLnPl(static_cast<int>(line.size()), line.data(), &kind, &point, &dir, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(kind, 2);
        EXPECT_NEAR(std::fabs(dir.x * along.x + dir.y * along.y + dir.z * along.z), 1.0, 1e-9);
        // The fitted point lies on the line.
        const tagGVector off = BuildVector(point.x - o.x, point.y - o.y, point.z - o.z);
        // Takes the part of the offset along u. What remains after subtracting it is perpendicular
        // to the line, and its length is the point's distance from the line.
        const double t = off.x * u.x + off.y * u.y + off.z * u.z;
        EXPECT_LT(std::hypot(off.x - t * u.x, off.y - t * u.y, off.z - t * u.z), 1e-9);

        // The eigen decomposition of the covariance itself.
        double mm[3][3];
        // At this point m holds the line's covariance, as the plane's was overwritten. The copy
        // shifts the indices from 1-based to 0-based.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                mm[i][j] = m(i + 1, j + 1);
        int count = 0;
        double values[3];
        tagGVector vectors[3];
        ZKMatrixEigValVec(mm, &count, values, vectors, &st);
        ASSERT_EQ(st, ZK_OK);
        ASSERT_EQ(count, 3);
        math_Jacobi jac(m);
        std::vector<double> theirs = {jac.Value(1), jac.Value(2), jac.Value(3)};
        // Sorted ascending to match the order expected of our values, where index 2 is the
        // largest.
        std::sort(theirs.begin(), theirs.end());
        const double scale = 1 + std::fabs(theirs[2]);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(values[k], theirs[k], 1e-10 * scale);
        // Only the largest eigenvalue's vector is compared. For collinear points the other two
        // eigenvalues are both about zero, so any perpendicular pair would serve as their vectors.
        const tagGVector& big = vectors[2];
        EXPECT_NEAR(std::fabs(big.x * along.x + big.y * along.y + big.z * along.z), 1.0, 1e-9);
    }
}

}  // namespace
