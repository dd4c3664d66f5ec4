#include "conic_test_support.h"
#include "heap_fixture.h"

#include <functional>

namespace {

using namespace conictest;

struct Recognised {
    int16_t kind = -1;
    double centre[3], r1 = 0, r2 = 0, normal[3], sweep = 0, a[3], c[3], b[3], start = 0;
    long rc = -1;
};

Recognised Recognise(const ZDLbsp_curve* curve)
{
    Recognised r;
    BSCurveIsConic(curve, &r.kind, r.centre, &r.r1, &r.r2, r.normal, &r.sweep, r.a, r.c, r.b, &r.start, &r.rc);
    return r;
}

void BuildConic(const Frame& f, double start, double sweep, ZDLbsp_curve* into)
{
    double major[3], minor[3];
    for (int d = 0; d < 3; ++d) {
        major[d] = f.c[d] + f.a[d];
        minor[d] = f.c[d] + f.b[d];
    }
    long rc = -1;
    int16_t kind = 0;
    BSConicToCurve(f.c, major, minor, start, sweep, 0, 0, 0, nullptr, nullptr, nullptr, &kind, into, &rc);
    ASSERT_EQ(rc, BSSUCC);
}

double Len(const double v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

struct RecogniseCase {
    Frame f;
    double start, sweep;
    int16_t kind;
    const char* why;
};
void PrintTo(const RecogniseCase& c, std::ostream* os)
{
    *os << c.why;
}

class ConicRecognition : public HeapCheckedTest, public ::testing::WithParamInterface<RecogniseCase> {};

TEST_P(ConicRecognition, FindsTheEllipseThatBuiltTheCurve)
{
    const RecogniseCase& k = GetParam();
    Owned curve(3, 9, 1);
    BuildConic(k.f, k.start, k.sweep, curve.get());
    Recognised r = Recognise(curve.get());
    ASSERT_EQ(r.rc, BSSUCC);
    ASSERT_EQ(r.kind, k.kind);
    for (int d = 0; d < 3; ++d)
        EXPECT_NEAR(r.centre[d], k.f.c[d], 1e-9);
    double la = Len(k.f.a), lb = Len(k.f.b);
    EXPECT_NEAR(r.r1, std::max(la, lb), 1e-9);
    EXPECT_NEAR(r.r2, std::min(la, lb), 1e-9);
    EXPECT_NEAR(r.sweep, k.sweep, 1e-9);
    // A, B and C lie on the ellipse and turn with the curve: the normal is the curve's sense.
    EXPECT_LT(OffEllipse(k.f, r.a), 1e-9);
    EXPECT_LT(OffEllipse(k.f, r.b), 1e-9);
    EXPECT_LT(OffEllipse(k.f, r.c), 1e-9);
    double s[6];
    Eval(curve.get(), 0.0, s);
    double ps[3] = {s[0] - r.centre[0], s[1] - r.centre[1], s[2] - r.centre[2]};
    double turn = r.normal[0] * (ps[1] * s[5] - ps[2] * s[4]) + r.normal[1] * (ps[2] * s[3] - ps[0] * s[5]) +
                  r.normal[2] * (ps[0] * s[4] - ps[1] * s[3]);
    EXPECT_GT(turn, 0.0) << "the curve runs counter-clockwise about the normal";
    double ab[3], ac[3];
    for (int d = 0; d < 3; ++d) {
        ab[d] = r.a[d] - r.centre[d];
        ac[d] = r.b[d] - r.centre[d];
    }
    double senseABC = r.normal[0] * (ab[1] * ac[2] - ab[2] * ac[1]) + r.normal[1] * (ab[2] * ac[0] - ab[0] * ac[2]) +
                      r.normal[2] * (ab[0] * ac[1] - ab[1] * ac[0]);
    EXPECT_GT(senseABC, 0.0) << "B is a quarter turn ahead of A in the curve's sense";
    // The start is at startAngle from A.
    double expectStart[3];
    double u[3], v[3];
    for (int d = 0; d < 3; ++d) {
        u[d] = ab[d] / r.r1;
        v[d] = ac[d] / r.r2;
    }
    for (int d = 0; d < 3; ++d)
        expectStart[d] = r.centre[d] + r.r1 * std::cos(r.start) * u[d] + r.r2 * std::sin(r.start) * v[d];
    for (int d = 0; d < 3; ++d)
        EXPECT_NEAR(expectStart[d], s[d], 1e-9);
    if (k.sweep < 2 * kPi) {
        EXPECT_LT(r.sweep, 2 * kPi - 1e-6) << "an open arc is never a whole ellipse";
    }
}

const Frame kEllipse{{1, 2, 0}, {3, 0, 0}, {0, 1.5, 0}};
const Frame kTall{{0, 0, 0}, {1, 0, 0}, {0, 4, 0}};
const Frame kTilted{{-4, 1, 7}, {2, 2, 1}, {-1.5, 1.5, 0}};
const Frame kCircle{{5, 5, 0}, {0, 2, 0}, {-2, 0, 0}};
const Frame kClockwise{{0, 0, 0}, {2, 0, 0}, {0, -1, 0}};
INSTANTIATE_TEST_SUITE_P(
    Builds, ConicRecognition,
    ::testing::Values(RecogniseCase{kEllipse, 0.0, 2 * kPi, BS_CONIC_ELLIPSE, "whole ellipse"},
                      RecogniseCase{kEllipse, 0.0, 1.0, BS_CONIC_ELLIPSE, "arc starting on the major axis"},
                      RecogniseCase{kEllipse, 2.0, 3.9, BS_CONIC_ELLIPSE, "arc across the seam"},
                      RecogniseCase{kTall, 0.5, 2.0, BS_CONIC_ELLIPSE, "major axis along the second semi-axis"},
                      RecogniseCase{kTilted, 1.0, 2 * kPi, BS_CONIC_ELLIPSE, "tilted in space"},
                      RecogniseCase{kCircle, 0.7, 2.2, BS_CONIC_CIRCLE, "circular arc"},
                      RecogniseCase{kCircle, 0.0, 2 * kPi, BS_CONIC_CIRCLE, "whole circle"},
                      RecogniseCase{kClockwise, 1.0, 4.0, BS_CONIC_ELLIPSE, "clockwise in the x-y plane"}));

TEST_F(HeapCheckedTest, RecognisesTheSevenPoleCircleAndPartsOfConics)
{
    Owned circle(3, 7, 1);
    const double c[3] = {1, 1, 0};
    long rc = -1;
    BSCircleCenterRadius(&rc, 2.5, c, circle.get());
    Recognised r = Recognise(circle.get());
    ASSERT_EQ(r.kind, BS_CONIC_CIRCLE);
    EXPECT_NEAR(r.r1, 2.5, 1e-12);
    EXPECT_NEAR(r.sweep, 2 * kPi, 1e-12);
    EXPECT_NEAR(r.a[0], 3.5, 1e-12) << "a circle's A is its start";

    Owned ellipse(3, 9, 1), part(3, 17, 1);
    BuildConic(kTilted, 0.0, 2 * kPi, ellipse.get());
    double u1 = 0.1, u2 = 0.63;
    int16_t flag = 0;
    BSCurvePartBetweenParams(&rc, ellipse.get(), &u1, &u2, part.get(), &flag);
    ASSERT_EQ(rc, BSSUCC);
    r = Recognise(part.get());
    EXPECT_EQ(r.kind, BS_CONIC_ELLIPSE) << "a part cut out of an ellipse is still its arc";
    EXPECT_LT(r.sweep, 2 * kPi);

    for (int i = 0; i < ellipse->numPoles; ++i) {  // homogeneous scaling leaves the shape
        ellipse->weights[i] *= 3.0;
        for (int d = 0; d < 3; ++d)
            ellipse->poles[3 * i + d] *= 3.0;
    }
    EXPECT_EQ(Recognise(ellipse.get()).kind, BS_CONIC_ELLIPSE);
}

struct NearMiss {
    std::function<void(ZDLbsp_curve*)> spoil;
    const char* why;
};

TEST_F(HeapCheckedTest, RefusesNearMisses)
{
    const NearMiss cases[] = {
        {[](ZDLbsp_curve* c) { c->poles[3 * 3 + 1] += 1e-4 * c->weights[3]; }, "a middle pole moved by 1e-4"},
        {[](ZDLbsp_curve* c) { c->poles[3 * 4] += 1e-4; }, "a joint pole moved off the ellipse"},
        {[](ZDLbsp_curve* c) {
             c->weights[5] *= 1.0001;
             for (int d = 0; d < 3; ++d)
                 c->poles[15 + d] *= 1.0001;
         },
         "a middle weight off by 1e-4"},
        {[](ZDLbsp_curve* c) { c->poles[3 * 6 + 2] += 1e-3; }, "one pole out of the plane"},
        {[](ZDLbsp_curve* c) { c->rational = 0; }, "the same poles without weights"},
        {[](ZDLbsp_curve* c) { c->knots[4] = 0.3; }, "an interior knot made single"},
    };
    for (const NearMiss& k : cases) {
        SCOPED_TRACE(k.why);
        Owned curve(3, 9, 1);
        BuildConic(kEllipse, 0.0, 2 * kPi, curve.get());
        k.spoil(curve.get());
        Recognised r = Recognise(curve.get());
        EXPECT_EQ(r.rc, BSSUCC);
        EXPECT_EQ(r.kind, BS_CONIC_NONE);
    }
    Owned line(2, 2, 0);
    const double p[3] = {0, 0, 0}, q[3] = {1, 0, 0};
    long rc = -1;
    BSLineToCurve(&rc, p, q, line.get(), nullptr);
    EXPECT_EQ(Recognise(line.get()).kind, BS_CONIC_NONE);
    EXPECT_EQ(Recognise(nullptr).rc, BSINARG);
}

}  // namespace

namespace {

// What the planar recognisers rely on: a whole ellipse built from its major end starts on A
// within the squared-distance bound, and A, B, C turn the way the curve's first, second and
// last poles do (for every open arc, whichever its sense).
TEST_F(HeapCheckedTest, RecognisedPointsServeThePlanarRecognisers)
{
    const Frame ccw{{3, -2, 0}, {2, 1, 0}, {-0.5, 1, 0}};
    const Frame cw{{3, -2, 0}, {2, 1, 0}, {0.5, -1, 0}};
    Owned whole(3, 9, 1);
    BuildConic(ccw, 0.0, 2 * kPi, whole.get());
    Recognised r = Recognise(whole.get());
    ASSERT_EQ(r.kind, BS_CONIC_ELLIPSE);
    double p[6];
    Eval(whole.get(), whole->knots[2], p);
    long rc = -1;
    EXPECT_LE(BSPointDistanceSquared(&rc, p, r.a), BSTolerances[2]);

    for (const Frame* f : {&ccw, &cw}) {
        for (double sweep : {0.4, 1.9, 3.3, 5.9}) {
            SCOPED_TRACE(::testing::Message() << (f == &ccw ? "counter-clockwise" : "clockwise") << " sweep " << sweep);
            Owned arc(3, 9, 1);
            BuildConic(*f, 0.8, sweep, arc.get());
            r = Recognise(arc.get());
            ASSERT_EQ(r.kind, BS_CONIC_ELLIPSE);
            long i = 0, j = 1;
            int16_t conicSense = -5, curveSense = -5;
            BSThreePointOrientation(&rc, r.a, r.b, r.c, &i, &j, &conicSense);
            double second[3];
            for (int d = 0; d < 3; ++d)
                second[d] = arc->poles[3 + d] / arc->weights[1];
            const double* last = arc->poles + 3 * (arc->numPoles - 1);
            BSThreePointOrientation(&rc, arc->poles, second, last, &i, &j, &curveSense);
            EXPECT_EQ(conicSense, curveSense);
            EXPECT_EQ(curveSense, f == &ccw ? 1 : 0);
        }
    }
}

}  // namespace

namespace {

// A writer other than ours may split an arc into any number of equal pieces: six here (13
// poles), written by hand.  It is read as the same ellipse.
TEST_F(HeapCheckedTest, ArcOfSixEqualPiecesIsItsEllipse)
{
    const Frame f{{1, 2, 0}, {3, 0, 0}, {0, 1.5, 0}};
    const double start = 0.4, sweep = 2.0;
    const int pieces = 6;
    const double h = 0.5 * sweep / pieces, w = std::cos(h);
    Owned curve(3, 2 * pieces + 1, 1);
    ZDLbsp_curve* c = curve.get();
    for (int k = 0; k <= 2 * pieces; ++k) {
        const double t = start + k * h, weight = k % 2 == 0 ? 1.0 : w;
        const double scale = k % 2 == 0 ? 1.0 : 1.0 / w;
        for (int d = 0; d < 3; ++d)
            c->poles[3 * k + d] = weight * (f.c[d] + scale * (std::cos(t) * f.a[d] + std::sin(t) * f.b[d]));
        c->weights[k] = weight;
    }
    int n = 0;
    for (int i = 0; i < 3; ++i)
        c->knots[n++] = 0.0;
    for (int j = 1; j < pieces; ++j) {
        c->knots[n++] = static_cast<double>(j) / pieces;
        c->knots[n++] = static_cast<double>(j) / pieces;
    }
    for (int i = 0; i < 3; ++i)
        c->knots[n++] = 1.0;
    c->numPoles = 2 * pieces + 1;
    c->numKnots = n;
    const Recognised r = Recognise(c);
    ASSERT_EQ(r.rc, BSSUCC);
    ASSERT_EQ(r.kind, BS_CONIC_ELLIPSE);
    EXPECT_NEAR(r.r1, 3.0, 1e-9);
    EXPECT_NEAR(r.r2, 1.5, 1e-9);
    for (int d = 0; d < 3; ++d)
        EXPECT_NEAR(r.centre[d], f.c[d], 1e-9);
    EXPECT_NEAR(r.sweep, sweep, 1e-9);
}

// Short arcs as the builder makes them, in four equal pieces. A record keeps a short arc's
// radius only through 1 - w (w = cos of half the whole sweep) and the offset of the curve's
// middle off its chord, each rounded to a double: a circle's radius is known to about
// 1e-16 / (1 - w) of itself, and no better reading exists. An ellipse is read through the apex
// of the whole arc, which the middle point, scaled by (1 + w) / w, and both ends give: about
// four times that. Within these the arc must come back with its kind, radii, centre, sweep and
// start.
TEST_F(HeapCheckedTest, ShortArcsComeBackWithTheirKindAndSize)
{
    struct Case {
        double r1, r2;  // semi-axes along the frame's first and second directions
        double tilt;    // the frame turned about the x axis (0: the x-y plane)
        double start, sweep;
        int16_t kind;
        const char* why;
    };
    const Case cases[] = {
        {1000, 1000, 0.0, 0.3, 1e-2, BS_CONIC_CIRCLE, "radius 1000, sweep 1e-2"},
        {1000, 1000, 0.0, 0.3, 1e-4, BS_CONIC_CIRCLE, "radius 1000, sweep 1e-4"},
        {1000, 1000, 0.0, 2.5, 1e-5, BS_CONIC_CIRCLE, "radius 1000, sweep 1e-5"},
        {1000, 1000, 0.0, 0.3, 1e-6, BS_CONIC_CIRCLE, "radius 1000, sweep 1e-6 (chord 1e-3)"},
        {1000, 1000, 0.0, 4.0, 1e-6, BS_CONIC_CIRCLE, "radius 1000, sweep 1e-6, started in the third quadrant"},
        {1000, 1000, 0.7, 1.0, 1e-6, BS_CONIC_CIRCLE, "radius 1000, sweep 1e-6, tilted in space"},
        {10, 10, 0.0, 0.0, 2e-5, BS_CONIC_CIRCLE, "radius 10, sweep 2e-5 (chord 2e-4)"},
        {1e5, 1e5, 0.0, 5.0, 1e-6, BS_CONIC_CIRCLE, "radius 1e5, sweep 1e-6"},
        {1000, 500, 0.0, 0.3, 1e-3, BS_CONIC_ELLIPSE, "ellipse 1000 x 500, sweep 1e-3"},
        {1000, 500, 0.0, 0.3, 1e-5, BS_CONIC_ELLIPSE, "ellipse 1000 x 500, sweep 1e-5"},
        {1000, 999, 0.0, 2.0, 1e-3, BS_CONIC_ELLIPSE, "ellipse 1000 x 999, sweep 1e-3"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        const double ct = std::cos(k.tilt), st = std::sin(k.tilt);
        const Frame f{{3, -2, 1}, {k.r1, 0, 0}, {0, k.r2 * ct, k.r2 * st}};
        Owned curve(3, 9, 1);
        BuildConic(f, k.start, k.sweep, curve.get());
        const Recognised r = Recognise(curve.get());
        ASSERT_EQ(r.rc, BSSUCC);
        ASSERT_EQ(r.kind, k.kind);
        const double reading = k.kind == BS_CONIC_CIRCLE ? 1e-16 : 4e-16;
        const double rel = 1e-9 + reading / (1.0 - std::cos(0.5 * k.sweep));
        EXPECT_NEAR(r.r1, k.r1, rel * k.r1);
        EXPECT_NEAR(r.r2, k.r2, rel * k.r1);
        for (int d = 0; d < 3; ++d)
            EXPECT_NEAR(r.centre[d], f.c[d], 2 * rel * k.r1);
        EXPECT_NEAR(r.sweep, k.sweep, 2 * rel * k.sweep);
        if (k.kind == BS_CONIC_CIRCLE) {
            EXPECT_NEAR(r.start, 0.0, 1e-9) << "a circle is read from its start";
        } else {
            // Read from the major end nearer the start, whose direction is known the worse the
            // rounder the ellipse.
            const double want = std::cos(k.start) < 0.0 ? std::fmod(k.start + kPi, 2 * kPi) : k.start;
            EXPECT_NEAR(r.start, want, 10 * rel * k.r1 / (k.r1 - k.r2)) << "the start's angle from the major end";
        }
        // The start lies where the recognised conic says, within the distance tolerance.
        double s0[6], at[3];
        Eval(curve.get(), 0.0, s0);
        PointAt(f, k.start, at);
        const double gap[3] = {s0[0] - at[0], s0[1] - at[1], s0[2] - at[2]};
        EXPECT_LT(Len(gap), 1e-9 * k.r1);
        double toA[3];
        for (int d = 0; d < 3; ++d)
            toA[d] = r.a[d] - r.centre[d];
        EXPECT_NEAR(Len(toA), r.r1, 1e-6);
    }
}

}  // namespace
