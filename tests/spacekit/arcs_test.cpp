// Spatial arcs: angle ranges through angle 0, construction from two points and a radius, the
// parameter of a position, extremes and boxes over the arc only, transforms that keep the arc's
// points (reflections included) with angles in [0, 2pi], and reversal.
#include "spatial_test_support.h"

using namespace spacekit_test;

namespace {

// Counter-clockwise unit quarter from (1,0,0) to (0,1,0). Its end is above its start, so it
// doesn't cross angle 0, and its points keep x and y in 0..1; the extrema, box and reversal tests
// rely on both facts.
GArc Quarter()
{
    return MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 0.0, kPi / 2);
}

::testing::AssertionResult AnglesInRange(const GArc& a)
{
    // Both bounds are closed, so a full circle ending at exactly 2pi passes. The order of the two
    // angles isn't tested, because an end below the start is how an arc through angle 0 is
    // written.
    if (a.startAngle >= 0 && a.startAngle <= 2 * kPi && a.endAngle >= 0 && a.endAngle <= 2 * kPi)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "angles " << a.startAngle << ", " << a.endAngle;
}

// Evaluates on the whole ellipse that carries the arc, so t isn't held to the arc's range; callers
// check that separately with ZKArcIsParValid. The status is dropped, so a caller learns of a bad
// evaluation only by comparing the point.
tagGPosition At(const GArc& a, double t)
{
    tagGPosition p{};
    long st = 0;
    GEllipse e = MakeEllipse(a.center, a.normal, a.majorAxis, a.minorMajorRatio);
    ZKGetGEllipseGPositionFromPar(&e, t, &p, &st);
    return p;
}

TEST(SpatialArcs, ParameterValidityAroundAngleZero)
{
    // With the end below the start, the range runs 5.0 to 2pi and on to 1.0, a sweep of 1.0 - 5.0
    // + 2pi, about 2.28. The gap is what lies between 1.0 and 5.0, which is exactly the inside of
    // the plain arc below.
    const GArc through0 = MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 5.0, 1.0);
    const GArc plain = MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 1.0, 5.0);
    struct Case {
        const GArc* arc;
        double t;
        int valid;
        const char* why;
    } cases[] = {
        {&through0, 0.5, 1, "after the seam"},      {&through0, 6.0, 1, "before the seam"},
        {&through0, 3.0, 0, "in the gap"},          {&through0, 5.0, 1, "the start angle"},
        {&through0, 1.0, 1, "the end angle"},       {&plain, 3.0, 1, "inside an ordinary arc"},
        {&plain, 0.5, 0, "before an ordinary arc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Starting from -1 makes an output left unwritten fail against both expected values, 0 and
        // 1.
        int valid = -1;
        long st = -1;
        ZKArcIsParValid(c.arc, c.t, &valid, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(valid, c.valid);
        tagGPosition p{};
        ZKArcGetPositionFromParameter(c.arc, c.t, &p, &st);
        // A parameter outside the arc is an ordinary answer for ZKArcIsParValid, with status ZK_OK
        // and valid 0, but an argument error for the two evaluators.
        EXPECT_EQ(st, c.valid ? ZK_OK : ZK_INVALID_ARG);
        tagGUnitVector u{};
        ZKGArcPtTan(c.arc, c.t, &p, &u, &st);
        EXPECT_EQ(st, c.valid ? ZK_OK : ZK_INVALID_ARG);
    }
}

TEST(SpatialArcs, ByStartEndRadius)
{
    // The chord is 2 long with its midpoint at the origin, so a radius below 1 can't span it. For
    // radius sqrt(2) the centre lies sqrt(2 - 1) = 1 from the midpoint, at (0,1,0) or (0,-1,0);
    // hintUp is 4 from the first and 6 from the second.
    const tagGPosition s = P(1, 0, 0), e = P(-1, 0, 0), hintUp = P(0, 5, 0), hintDown = P(0, -5, 0);
    struct Case {
        tagGPosition start, end;
        double radius;
        tagGPosition hint;
        long status;
        tagGPosition centre;
        const char* why;
    } cases[] = {
        {s, e, 1.0, hintUp, ZK_OK, P(0, 0, 0), "a diameter apart: the midpoint"},
        {s, e, 0.9, hintUp, ZK_INVALID_ARG, P(0, 0, 0), "chord longer than the diameter"},
        {s, e, 0.0, hintUp, ZK_INVALID_ARG, P(0, 0, 0), "radius below the tolerance"},
        {s, e, std::sqrt(2.0), hintUp, ZK_OK, P(0, 1, 0), "the centre nearer the hint above"},
        {s, e, std::sqrt(2.0), hintDown, ZK_OK, P(0, -1, 0), "the centre nearer the hint below"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GArc a{};
        long st = -1;
        ZKGArcByStEndRadNorACen(&c.start, &c.end, c.radius, U(0, 0, 1), &c.hint, &a, &st);
        ASSERT_EQ(st, c.status);
        // Refused rows stop here, so the centre in their row is only a filler and isn't compared.
        if (st != ZK_OK)
            continue;
        EXPECT_TRUE(Near(a.center, c.centre, 1e-12));
        tagGPosition ps{}, pe{};
        ZKGetGArcEndPts(&a, &ps, &pe, &st);
        EXPECT_TRUE(Near(ps, c.start, 1e-12));
        EXPECT_TRUE(Near(pe, c.end, 1e-12));
        EXPECT_TRUE(AnglesInRange(a));
    }
}

// The third row is off the circle: (0,3,0) has its foot at (0,1,0), so it must give the end
// parameter pi/2 and not a failure.
TEST(SpatialArcs, ParameterOfPositionSnapsToEnds)
{
    const GArc a = Quarter();
    struct Case {
        tagGPosition p;
        double t;
        const char* why;
    } cases[] = {
        {P(1, 0, 0), 0.0, "the start"},
        {P(0, 1, 0), kPi / 2, "the end"},
        {P(0, 3, 0), kPi / 2, "beyond the end on its ray: snapped through the foot"},
        {P(std::sqrt(0.5), std::sqrt(0.5), 0), kPi / 4, "the middle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        double t = -1;
        long st = -1;
        ZKGetGArcParFromGPosition(&a, &c.p, &t, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_NEAR(t, c.t, 1e-12);
    }
}

TEST(SpatialArcs, ParameterOfPositionKeepsTheArcsOwnNumbering)
{
    // The field at is the angle where the point is placed on the unit circle; expected is the same
    // direction in the arc's own numbering. For the range 5.5 to 7.0, 0.3 lies outside, but 0.3 +
    // 2pi, about 6.58, lies inside.
    struct Case {
        double start, end, at, expected;
        const char* why;
    } cases[] = {
        {5.5, 7.0, 0.3, 0.3 + 2 * kPi, "an arc numbered past 2pi: a point beyond angle 0 a turn up"},
        {-1.0, 1.0, 2 * kPi - 0.5, -0.5, "an arc numbered below 0: a point before angle 0 a turn down"},
        {5.5, 0.7, 0.3, 0.3, "an arc whose end is below its start keeps the ellipse's angle"},
        {0.5, 2.0, 1.2, 1.2, "an arc inside one turn is unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const GArc a = MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, c.start, c.end);
        const tagGPosition p = P(std::cos(c.at), std::sin(c.at), 0);
        double t = -100;
        long st = -1;
        ZKGetGArcParFromGPosition(&a, &p, &t, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_NEAR(t, c.expected, 1e-12);
        int valid = 0;
        ZKArcIsParValid(&a, t, &valid, &st);
        EXPECT_EQ(valid, 1) << "the parameter is one the arc accepts";
        EXPECT_TRUE(Near(At(a, t), p, 1e-12)) << "and it gives the point back";
    }
}

TEST(SpatialArcs, ExtremaAndBoxCoverTheArcOnly)
{
    const GArc a = Quarter();
    unsigned char kind = 0;
    double lo = 0, hi = 0;
    long st = -1;
    // Measured along -x from the origin, the quarter's points run from -1 at (1,0,0) to 0 at
    // (0,1,0). The full circle would give +1 as the upper value, so hi shows that the arc's limits
    // are applied.
    ZKArcExtrema(&a, P(0, 0, 0), U(-1, 0, 0), &kind, &lo, &hi, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(lo, -1.0, 1e-12);
    EXPECT_NEAR(hi, 0.0, 1e-12) << "the arc never reaches x < 0";
    EXPECT_EQ(kind, 2);
    tagGBox box{};
    ZKArcRangeBox(&a, &box, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(box.low, P(0, 0, 0), 1e-12));
    EXPECT_TRUE(Near(box.high, P(1, 1, 0), 1e-12));
    // An arc through angle 0 takes the extreme at angle 0.
    const GArc wrap = MakeArc(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0, 3 * kPi / 2, kPi / 2);
    ZKArcRangeBox(&wrap, &box, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(box.low, P(0, -2, 0), 1e-12));
    EXPECT_TRUE(Near(box.high, P(2, 2, 0), 1e-12));
}

TEST(SpatialArcs, TransformKeepsPointsAndAngles)
{
    // In these tests the last three arguments of BuildTransf go with the matrix: 1,0,0 for a
    // rotation, 0,1,0 for a mirror and 0,0,1 for a shear. A new row needs the pattern that fits
    // its matrix.
    const tagGMatrix rot = BuildMatrix(U(0, 1, 0), U(-1, 0, 0), U(0, 0, 1), 0);
    const tagGMatrix mirror = BuildMatrix(U(1, 0, 0), U(0, -1, 0), U(0, 0, 1), 0);
    const tagGMatrix tilt = BuildMatrix(U(1, 0, 0), U(0, 0.6, 0.8), U(0, -0.8, 0.6), 0);
    struct Case {
        GArc arc;
        tagGTransf T;
        const char* why;
    } cases[] = {
        {Quarter(), BuildTransf(rot, V(1, 1, 1), 2.0, 1, 0, 0), "a quarter turned, scaled and moved"},
        {Quarter(), BuildTransf(mirror, V(0, 0, 0), 1.0, 0, 1, 0), "mirrored: the normal turns over"},
        {MakeArc(P(0, 0, 0), U(0, 0, 1), V(3, 0, 0), 0.5, 5.0, 1.0), BuildTransf(tilt, V(0, 0, 2), 1.0, 1, 0, 0),
         "an elliptic arc through angle 0, tilted"},
        {MakeArc(P(0, 0, 0), U(0, 0, 1), V(3, 0, 0), 0.5, 4.0, 6.0), BuildTransf(mirror, V(0, 0, 0), 1.0, 0, 1, 0),
         "an elliptic arc mirrored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GArc out{};
        long st = -1;
        ZKArcTransform(&c.arc, &c.T, &out, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(AnglesInRange(out));
        tagGPosition s0{}, e0{}, s1{}, e1{};
        ZKGetGArcEndPts(&c.arc, &s0, &e0, &st);
        ZKGetGArcEndPts(&out, &s1, &e1, &st);
        // The expected ends are the source ends moved directly by the transform, independent of
        // the arc code. They are compared start to start, so a mirrored arc can't pass by swapping
        // its ends.
        s0 *= c.T;
        e0 *= c.T;
        EXPECT_TRUE(Near(s0, s1, 1e-12));
        EXPECT_TRUE(Near(e0, e1, 1e-12));
        // The middle of the arc maps to a point of the new arc: the sense is kept.
        double sweep0 = c.arc.endAngle - c.arc.startAngle;
        if (sweep0 < 0)
            sweep0 += 2 * kPi;
        tagGPosition m = At(c.arc, c.arc.startAngle + 0.5 * sweep0);
        m *= c.T;
        double t = -1;
        ZKGetGArcParFromGPosition(&out, &m, &t, &st);
        int valid = 0;
        ZKArcIsParValid(&out, t, &valid, &st);
        EXPECT_EQ(valid, 1);
        EXPECT_TRUE(Near(At(out, t), m, 1e-12));
    }
}

TEST(SpatialArcs, ShearedTransformIsRefused)
{
    tagGMatrix shear = BuildMatrix(U(1, 0, 0), U(0, 1, 0), U(0, 0, 1), 0);
    // The off-diagonal term leaves the axes no longer perpendicular, so the images of an ellipse's
    // axes need not be the axes of its image.
    shear.m[0][1] = 0.7;
    const tagGTransf T = BuildTransf(shear, V(0, 0, 0), 1.0, 0, 0, 1);
    const GArc a = Quarter();
    GArc out = a;
    // A marker outside 0..2pi, so a start angle written before the refusal would show.
    out.startAngle = -7;
    long st = ZK_OK;
    ZKArcTransform(&a, &T, &out, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(out.startAngle, -7.0) << "nothing written";
}

// Reversal turns the normal over and swaps the ends. The full circle's ends coincide, so for that
// row only the normal comparison shows the change of direction.
TEST(SpatialArcs, ReverseRunsBackOverTheSamePoints)
{
    struct Case {
        GArc arc;
        const char* why;
    } cases[] = {
        {Quarter(), "a counter-clockwise quarter from 0 to pi/2"},
        {MakeArc(P(1, 2, 3), U(0, 1, 0), V(0, 0, 2), 0.5, 5.5, 0.7), "an elliptic arc through angle 0"},
        {MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 0.0, 2 * kPi), "a full circle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GArc r{};
        long st = -1;
        ZKGArcReverse(&c.arc, &r, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(AnglesInRange(r));
        EXPECT_TRUE(Near(r.normal, U(-c.arc.normal.x, -c.arc.normal.y, -c.arc.normal.z), 1e-15));
        tagGPosition s0{}, e0{}, s1{}, e1{};
        ZKGetGArcEndPts(&c.arc, &s0, &e0, &st);
        ZKGetGArcEndPts(&r, &s1, &e1, &st);
        EXPECT_TRUE(Near(s1, e0, 1e-12));
        EXPECT_TRUE(Near(e1, s0, 1e-12));
        int valid = 0;
        ZKArcValid(&r, &valid, &st);
        EXPECT_EQ(valid, 1);
    }
    GArc r{};
    long st = -1;
    const GArc q = Quarter();
    ZKGArcReverse(&q, &r, &st);
    // Seen about the opposite normal, an angle t becomes -t, so with the major axis kept the
    // quarter would run from 3pi/2 to 2pi. Writing that end as 0 would still pass AnglesInRange
    // but fail here.
    EXPECT_GE(r.endAngle, r.startAngle);
}

// The 5.0 to 1.0 row is valid because its negative difference means a pass through angle 0, while
// 0 to 7.0 exceeds 2pi, about 6.28. In the last row the major axis (1,0,1) isn't perpendicular to
// the normal. An invalid arc is reported through valid, with the status still ZK_OK.
TEST(SpatialArcs, Validity)
{
    struct Case {
        GArc arc;
        int valid;
        const char* why;
    } cases[] = {
        {Quarter(), 1, "a quarter"},
        {MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 5.0, 1.0), 1, "through angle 0"},
        {MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 0.0, 2 * kPi), 1, "a full turn"},
        {MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 0.0, 7.0), 0, "more than a turn"},
        {MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 1), 1.0, 0.0, 1.0), 0, "its ellipse is invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        int valid = -1;
        long st = -1;
        ZKArcValid(&c.arc, &valid, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(valid, c.valid);
    }
}

}  // namespace
