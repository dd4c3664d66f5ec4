// Extension of two curves until they meet, checked by meaning: the lengthened curves meet at
// the nearest intersection beyond an end, nothing is shortened, closed curves and curves that
// already meet stay as they are, and the refusals.
#include <cmath>

#include "heap_fixture.h"
#include "intersection_curves.h"

using namespace planekit_test;

namespace {

// Checks that the two extension calls lengthen curves correctly, using geometry the test can
// compute itself. Plain lines go through a parameter table whose rows feed ZKLnLnExtendToInt2d,
// and typed curves of mixed kinds go through ZKTCTCExtendToInt2d in one test per situation. The
// typed tests collect both results in an owner that frees them, then measure end points and
// distances on what came back. The last test repeats such calls under allocation failures and
// compares the heap count.
GLine2d Segment(tagGPosition2d a, tagGPosition2d b)
{
    // The points must differ, because l divides the direction. It is also the end parameter: (3,
    // 1) to (3, 4) gives direction (0, 1) and the range 0 to 3.
    const double l = Dist(a, b);
    return GLine2d{a, U((b.x - a.x) / l, (b.y - a.y) / l), 0.0, l};
}
// Parameters count from rootPoint, not from the first end, so a line grown backwards has a
// negative start: root (5, 0), direction (1, 0) and start -2 give (3, 0).
tagGPosition2d Start(const GLine2d& l)
{
    return P(l.rootPoint.x + l.start * l.direction.x, l.rootPoint.y + l.start * l.direction.y);
}
tagGPosition2d End(const GLine2d& l)
{
    return P(l.rootPoint.x + l.end * l.direction.x, l.rootPoint.y + l.end * l.direction.y);
}

struct LineCase {
    GLine2d a, b;
    long status;
    // When false with ZK_OK, both ranges must come back unchanged; for any other status neither
    // this nor `at` is read.
    bool meetAt;  // the results end at `at`
    tagGPosition2d at;
    const char* why;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.why;
}

class LineExtensionTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineExtensionTable, LengthenedToTheCrossing)
{
    const LineCase& c = GetParam();
    GLine2d ra{}, rb{};
    long st = kDirty;
    ZKLnLnExtendToInt2d(&c.a, &c.b, &ra, &rb, &st);
    ASSERT_EQ(st, c.status);
    if (st != ZK_OK)
        return;
    // Comparing start and end with the input's values only means something while both lines count
    // from the same root point, hence the third check.
    for (const auto& pair : {std::make_pair(&c.a, &ra), std::make_pair(&c.b, &rb)}) {
        EXPECT_LE(pair.second->start, pair.first->start) << "never shortened";
        EXPECT_GE(pair.second->end, pair.first->end) << "never shortened";
        EXPECT_TRUE(Near(pair.second->rootPoint, pair.first->rootPoint));
    }
    if (c.meetAt) {
        // Either end may be the one that moved. In the first row line a reaches (3, 0) with its
        // end at 3, while line b gets there with its start at -1.
        EXPECT_TRUE(Near(Start(ra), c.at) || Near(End(ra), c.at));
        EXPECT_TRUE(Near(Start(rb), c.at) || Near(End(rb), c.at));
    } else {
        // Compared exactly, since an untouched range has no rounding to allow for.
        EXPECT_EQ(ra.start, c.a.start);
        EXPECT_EQ(ra.end, c.a.end);
        EXPECT_EQ(rb.start, c.b.start);
        EXPECT_EQ(rb.end, c.b.end);
    }
}

const LineCase kLineCases[] = {
    {Segment(P(0, 0), P(1, 0)), Segment(P(3, 1), P(3, 4)), ZK_OK, true, P(3, 0), "ends short of the crossing"},
    {Segment(P(2, 0), P(1, 0)), Segment(P(3, 4), P(3, 1)), ZK_OK, true, P(3, 0), "reversed directions"},
    {Segment(P(5, 0), P(6, 0)), Segment(P(3, 1), P(3, 4)), ZK_OK, true, P(3, 0), "crossing behind the start"},
    {Segment(P(0, 0), P(4, 0)), Segment(P(3, -1), P(3, 4)), ZK_OK, false, {}, "already crossing"},
    {Segment(P(0, 0), P(1, 0)), Segment(P(0, 1), P(1, 1)), ZK_PARALLEL, false, {}, "parallel apart"},
};

INSTANTIATE_TEST_SUITE_P(Lines, LineExtensionTable, ::testing::ValuesIn(kLineCases), Why<LineCase>);

struct Outs {
    GTypedCurve2d a{nullptr, 0}, b{nullptr, 0};
    // Runs also when a fatal check leaves the test early, so records already handed out are still
    // released.
    ~Outs()
    {
        long st = 0;
        if (a.pRecord != nullptr)
            ZKGTypedCurveFreeMem2d(&a, &st);
        if (b.pRecord != nullptr)
            ZKGTypedCurveFreeMem2d(&b, &st);
    }
};

double OffCurve(const GTypedCurve2d* c, tagGPosition2d p)
{
    // If the call writes no distance, -1 comes back and would pass the callers' upper bounds, so
    // the status check below is what reports the failure.
    double d = -1.0;
    long st = kDirty;
    ZKMinDistPtTCv2d(c, &p, &d, &st);
    EXPECT_EQ(st, ZK_OK);
    return d;
}
void EndsOf(const GTypedCurve2d* c, tagGPosition2d& s, tagGPosition2d& e)
{
    long st = kDirty;
    ZKGetGTypedCurve2dEndPts(c, &s, &e, &st);
    EXPECT_EQ(st, ZK_OK);
}

class ExtendToIntersection : public HeapCheckedTest {};

TEST_F(ExtendToIntersection, ClosedCurveStaysTheOpenOneReachesTheNearestCrossing)
{
    Curve circle = Curve::Ellipse(P(0, 0), V(2, 0), 1.0);
    // The carrier crosses the circle at x = -1.936 and x = 1.936, both beyond the end at -5, so
    // choosing the wrong one shows in the end point.
    Curve line = Curve::Line(P(-8, 0.5), P(-5, 0.5));
    Outs out;
    long st = kDirty;
    ZKTCTCExtendToInt2d(line.Typed(), circle.Typed(), &out.a, &out.b, &st);
    ASSERT_EQ(st, ZK_OK);
    // The type has to be settled before the record is cast, here and in the other tests.
    ASSERT_EQ(out.b.type, GEOM_ELLIPSE2D);
    const auto* e = static_cast<const GEllipse2d*>(out.b.pRecord);
    EXPECT_TRUE(Near(e->center, P(0, 0)));
    ASSERT_EQ(out.a.type, GEOM_LINE2D);
    tagGPosition2d s{}, t{};
    EndsOf(&out.a, s, t);
    EXPECT_TRUE(Near(s, P(-8, 0.5)));
    // The nearer of the two crossings of y = 0.5 with the circle.
    EXPECT_TRUE(Near(t, P(-std::sqrt(4.0 - 0.25), 0.5), 1e-9));
}

TEST_F(ExtendToIntersection, CurvesThatMeetStay)
{
    Curve circle = Curve::Ellipse(P(0, 0), V(2, 0), 1.0);
    // Crosses the circle at x = -1.936 and ends inside it, so the result must be neither cut back
    // to that crossing nor run on to the one at 1.936.
    Curve line = Curve::Line(P(-8, 0.5), P(0, 0.5));
    Outs out;
    long st = kDirty;
    ZKTCTCExtendToInt2d(line.Typed(), circle.Typed(), &out.a, &out.b, &st);
    ASSERT_EQ(st, ZK_OK);
    tagGPosition2d s{}, t{};
    EndsOf(&out.a, s, t);
    EXPECT_TRUE(Near(s, P(-8, 0.5)));
    EXPECT_TRUE(Near(t, P(0, 0.5)));
}

TEST_F(ExtendToIntersection, TwoArcsOfOneCircleWithAGap)
{
    Curve first = Curve::Arc(P(0, 0), V(2, 0), 1.0, 1, 0.0, 1.0);
    // Both arcs lie on one circle, so no isolated crossing exists to aim for. The sample at 1.5
    // falls in the gap and the one at 2.5 in this arc, so the first result has to span 0 to 3.
    Curve second = Curve::Arc(P(0, 0), V(2, 0), 1.0, 1, 2.0, 3.0);
    Outs out;
    long st = kDirty;
    ZKTCTCExtendToInt2d(first.Typed(), second.Typed(), &out.a, &out.b, &st);
    ASSERT_EQ(st, ZK_OK);
    // The first covers the second, the second is as it was.
    for (double t : {0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0})
        EXPECT_LT(OffCurve(&out.a, OnEllipse(first.arc, t)), 1e-9) << t;
    ASSERT_EQ(out.b.type, GEOM_ARC2D);
    const auto* b = static_cast<const GArc2d*>(out.b.pRecord);
    EXPECT_DOUBLE_EQ(b->startAngle, 2.0);
    EXPECT_DOUBLE_EQ(b->endAngle, 3.0);
}

TEST_F(ExtendToIntersection, LineAndBsplineMeetBeyondTheLine)
{
    Curve wave = Curve::Bsp({P(0, 0), P(1, 2), P(3, -1), P(4, 1), P(6, 0)}, 4);
    Curve line = Curve::Line(P(3, 5), P(3, 4));  // heading down towards the curve
    Outs out;
    long st = kDirty;
    ZKTCTCExtendToInt2d(line.Typed(), wave.Typed(), &out.a, &out.b, &st);
    ASSERT_EQ(st, ZK_OK);
    tagGPosition2d s{}, e{};
    EndsOf(&out.a, s, e);
    EXPECT_TRUE(Near(s, P(3, 5)));
    // The crossing has no simple closed form here, so the end is measured against the returned
    // curve, and x must stay 3 because the line is vertical.
    EXPECT_LT(OffCurve(&out.b, e), 1e-6) << "the lengthened line ends on the curve";
    EXPECT_NEAR(e.x, 3.0, 1e-9);
}

TEST_F(ExtendToIntersection, ArcToALine)
{
    Curve arc = Curve::Arc(P(0, 0), V(2, 0), 1.0, 1, 0.2, 1.2);
    Curve line = Curve::Line(P(-5, -1), P(5, -1));
    Outs out;
    long st = kDirty;
    ZKTCTCExtendToInt2d(arc.Typed(), line.Typed(), &out.a, &out.b, &st);
    ASSERT_EQ(st, ZK_OK);
    // The crossings of y = -1 with the circle lie beyond both ends; the arc reaches them.
    tagGPosition2d s{}, e{};
    EndsOf(&out.a, s, e);
    // The crossings sit at angles of about 3.67 and 5.76, so the start may run back by 0.72 or the
    // end on by 2.47. A whole ellipse is accepted too, as it holds both points.
    const bool reaches = std::fabs(s.y + 1.0) < 1e-9 || std::fabs(e.y + 1.0) < 1e-9 || out.a.type == GEOM_ELLIPSE2D;
    EXPECT_TRUE(reaches);
    EXPECT_LT(OffCurve(&out.a, OnEllipse(arc.arc, 0.7)), 1e-9) << "the arc itself stays";
}

TEST_F(ExtendToIntersection, NoMeetingReachesTowardsTheNearestPoint)
{
    Curve circle = Curve::Ellipse(P(0, 0), V(1, 0), 1.0);
    Curve line = Curve::Line(P(-5, 3), P(-4, 3));  // its carrier misses the circle
    Outs out;
    long st = kDirty;
    ZKTCTCExtendToInt2d(line.Typed(), circle.Typed(), &out.a, &out.b, &st);
    ASSERT_EQ(st, ZK_OK);
    tagGPosition2d s{}, e{};
    EndsOf(&out.a, s, e);
    // The line y = 3 comes closest to the unit circle straight above its centre, still 2 away, so
    // the end moves from x = -4 to 0 and the status is ZK_OK without a meeting.
    EXPECT_TRUE(Near(e, P(0, 3), 1e-6)) << "the foot nearest the circle";
}

TEST_F(ExtendToIntersection, CurvesThatCanNeverMeetOrAlreadyTouch)
{
    struct Case {
        Curve a, b;
        long status;
        unsigned char typeA, typeB;  // 0: no output
        const char* why;
    };
    // In the last row the arc ends at angle pi/2, which is (0, 2), the line's own end, so a shared
    // end point has to count as meeting.
    Case cases[] = {
        {Curve::Line(P(0, 0), P(1, 0)), Curve::Line(P(0, 1), P(1, 1)), ZK_PARALLEL, 0, 0,
         "parallel lines never meet: refused, no outputs"},
        {Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 0.0, 1.0), Curve::Arc(P(0, 0), V(2, 0), 1.0, 1, 2.0, 3.0), ZK_OK,
         GEOM_ELLIPSE2D, GEOM_ELLIPSE2D, "concentric arcs never meet: each becomes its whole circle"},
        {Curve::Arc(P(0, 0), V(2, 0), 1.0, 1, 0.0, 0.5 * kPi), Curve::Line(P(-5, 2), P(0, 2)), ZK_OK, GEOM_ARC2D,
         GEOM_LINE2D, "an arc ending on a line: both stay"},
    };
    for (Case& c : cases) {
        // All rows share one test, so the trace names the failing one; a fatal check ends the loop
        // and the later rows do not run.
        SCOPED_TRACE(c.why);
        Outs out;
        long st = kDirty;
        ZKTCTCExtendToInt2d(c.a.Typed(), c.b.Typed(), &out.a, &out.b, &st);
        ASSERT_EQ(st, c.status);
        // A refused row has no records, so it must leave before the end point and distance calls;
        // such rows set both types to 0.
        if (c.typeA == 0) {
            EXPECT_EQ(out.a.pRecord, nullptr);
            EXPECT_EQ(out.b.pRecord, nullptr);
            continue;
        }
        ASSERT_EQ(out.a.type, c.typeA);
        ASSERT_EQ(out.b.type, c.typeB);
        // What was there stays there.
        tagGPosition2d s{}, e{};
        // The input's ends must lie on the output, which holds for an unchanged curve as well as
        // for an arc grown into its circle.
        EndsOf(c.a.Typed(), s, e);
        EXPECT_LT(OffCurve(&out.a, s), 1e-9);
        EXPECT_LT(OffCurve(&out.a, e), 1e-9);
        EndsOf(c.b.Typed(), s, e);
        EXPECT_LT(OffCurve(&out.b, s), 1e-9);
        EXPECT_LT(OffCurve(&out.b, e), 1e-9);
        if (c.typeA == GEOM_ARC2D) {
            const auto* a = static_cast<const GArc2d*>(out.a.pRecord);
            EXPECT_DOUBLE_EQ(a->startAngle, c.a.arc.startAngle);
            EXPECT_DOUBLE_EQ(a->endAngle, c.a.arc.endAngle);
        }
    }
}

TEST_F(ExtendToIntersection, AllocationFailureLeavesNothing)
{
    Curve circle = Curve::Ellipse(P(0, 0), V(2, 0), 1.0);
    Curve line = Curve::Line(P(-8, 0.5), P(-5, 0.5));
    Curve first = Curve::Arc(P(0, 0), V(2, 0), 1.0, 1, 0.0, 1.0);
    Curve second = Curve::Arc(P(0, 0), V(2, 0), 1.0, 1, 2.0, 3.0);
    for (auto pair : {std::make_pair(&line, &circle), std::make_pair(&first, &second)}) {
        // Declared outside both lambdas so that the second can inspect the status the run left
        // behind.
        long st = kDirty;
        ForEachAllocationFailure(
            [&] {
                // Must live inside the run: its destructor frees any records before the heap count
                // is compared with `before`.
                Outs out;
                ZKTCTCExtendToInt2d(pair.first->Typed(), pair.second->Typed(), &out.a, &out.b, &st);
                // A failed call may not hand out one finished curve without the other; both
                // outputs have to be null.
                if (st != ZK_OK) {
                    EXPECT_EQ(out.a.pRecord, nullptr);
                    EXPECT_EQ(out.b.pRecord, nullptr);
                }
            },
            [&](long, long before) {
                EXPECT_TRUE(st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR) << st;
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
    }
}

}  // namespace
