// The typed-curve dispatch table: every planar kind (and a code that names none) asked every
// common question, with the status the table gives and an output written whenever the status
// says success.
#include "planar_test_support.h"

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "heap_fixture.h"

using namespace planekit_test;

namespace {

// Must differ from all GEOM codes in kKinds: Make and Release use it to pick plain heap calls in
// place of the typed ones.
constexpr unsigned char kUnknown = 99;
// The order here fixes the columns of every want row in Questions. A new kind needs an entry here,
// a case in Make, a larger array size and a status in the same place of each row.
const std::array<unsigned char, 9> kKinds{GEOM_LINE2D,          GEOM_LINESTRING2D, GEOM_RECTANGLE2D,
                                          GEOM_COMPLEXSTRING2D, GEOM_ELLIPSE2D,    GEOM_ARC2D,
                                          GEOM_BSPCURVE2D,      GEOM_FITCURVE2D,   kUnknown};

// Allocates a line record in tc and fills it from a to b. It also makes the members of the complex
// string, so tc may be an element of an array.
void MakeLine(GTypedCurve2d* tc, tagGPosition2d a, tagGPosition2d b)
{
    long st = 0;
    ZKGTypedCurve2dAllocMem(GEOM_LINE2D, 0, 0, 0, tc, &st);
    ASSERT_EQ(st, ZK_OK);
    ZKLineByPtPt2d(static_cast<GLine2d*>(tc->pRecord), &a, &b, &st);
}

// One sound record of the kind, in a block of its own.
GTypedCurve2d Make(unsigned char kind)
{
    GTypedCurve2d tc{nullptr, 0};
    long st = 0;
    switch (kind) {
    case GEOM_LINE2D:
        MakeLine(&tc, P(0, 0), P(2, 0));
        break;
    case GEOM_LINESTRING2D: {
        ZKGTypedCurve2dAllocMem(kind, 3, 0, 0, &tc, &st);
        // The points go in first, because the properties set at the end of this case are worked
        // out from them.
        auto* ls = static_cast<GLineString2d*>(tc.pRecord);
        ls->pPoints[0] = P(0, 0);
        ls->pPoints[1] = P(1, 0);
        ls->pPoints[2] = P(1, 1);
        ZKLineStringSetProperties2d(ls, &st);
        break;
    }
    case GEOM_RECTANGLE2D: {
        ZKGTypedCurve2dAllocMem(kind, 0, 0, 0, &tc, &st);
        *static_cast<GRectangle2d*>(tc.pRecord) = GRectangle2d{P(0, 0), V(2, 0), 0.5};
        // The axis is 2 long and the ratio 0.5, so the height is 1 and the perimeter 2 (2 + 1) =
        // 6, as KindMeasuresByMeaning expects.
        break;
    }
    case GEOM_COMPLEXSTRING2D: {
        ZKGTypedCurve2dAllocMem(kind, 0, 0, 0, &tc, &st);
        auto* cs = static_cast<GComplexString2d*>(tc.pRecord);
        // The member array comes from the library's own heap, since the complex string owns it and
        // Release frees it through the library together with the rest.
        cs->pCurves = static_cast<GTypedCurve2d*>(ZKAlloc(2 * sizeof(GTypedCurve2d)));
        cs->numCurves = 2;
        MakeLine(&cs->pCurves[0], P(0, 0), P(1, 0));
        MakeLine(&cs->pCurves[1], P(1, 0), P(1, 1));
        // Scope and form are derived from the members, so both lines must be in place by now. They
        // meet at (1, 0) and end at (1, 1), which makes the string open.
        ZKGComplexString2dSetScope(cs, &st);
        ZKGComplexString2dSetForm(cs, &st);
        break;
    }
    case GEOM_ELLIPSE2D:
        ZKGTypedCurve2dAllocMem(kind, 0, 0, 0, &tc, &st);
        *static_cast<GEllipse2d*>(tc.pRecord) = GEllipse2d{P(0, 0), V(2, 0), 0.5, 1};
        break;
    case GEOM_ARC2D:
        ZKGTypedCurve2dAllocMem(kind, 0, 0, 0, &tc, &st);
        *static_cast<GArc2d*>(tc.pRecord) = GArc2d{P(0, 0), V(1, 0), 1.0, 1, 0.0, kPi / 2};
        break;
    case GEOM_BSPCURVE2D: {
        ZKGTypedCurve2dAllocMem(kind, 0, 0, 0, &tc, &st);
        tagGPosition2d pts[4] = {P(0, 0), P(1, 2), P(3, 2), P(4, 0)};
        // The build call takes the address of a pointer to the poles; the address of the array
        // itself has a different type.
        tagGPosition2d* pp = pts;
        // Whatever the allocation put into the record is released before the next call builds the
        // curve in the same record.
        ZKGBspCurveFreeMem2d(static_cast<GBspCurve2d*>(tc.pRecord), &st);
        ZKGBspCurveByOrPoKnWeMem2d(static_cast<GBspCurve2d*>(tc.pRecord), 3, 4, &pp, 0, nullptr, nullptr, 0, &st);
        break;
    }
    case GEOM_FITCURVE2D: {
        ZKGTypedCurve2dAllocMem(kind, 0, 0, 0, &tc, &st);
        auto* f = static_cast<GFitCurve2d*>(tc.pRecord);
        // The first allocation gives the record alone; this one gives it room for three points, so
        // it must come before they are written.
        ZKFitCurveAlloc2d(3, 0, 0, f, &st);
        f->pPoints[0] = P(0, 0);
        f->pPoints[1] = P(1, 1);
        f->pPoints[2] = P(2, 0);
        f->fitType = 1;
        f->order = 3;
        break;
    }
    default:
        // No typed allocation exists for a code without a kind, so a raw block of full curve size
        // is used. Zeroing it means that a call which read the record in spite of its type would
        // find defined bytes. The early return skips the status check, as no library status was
        // set.
        tc.pRecord = ZKAlloc(static_cast<long>(ZK_CURVE2D_BLOCK_SIZE));
        std::memset(tc.pRecord, 0, ZK_CURVE2D_BLOCK_SIZE);
        tc.type = kind;
        return tc;
    }
    EXPECT_EQ(st, ZK_OK) << "building kind " << int(kind);
    tc.type = kind;
    return tc;
}

// Undoes Make. The typed free call chooses its work by kind, so the raw block of the unknown code
// goes back to the heap directly. The curve must not be used afterwards.
void Release(GTypedCurve2d& tc)
{
    long st = 0;
    if (tc.type == kUnknown) {
        ZKFree(tc.pRecord);
        tc.pRecord = nullptr;
        return;
    }
    ZKGTypedCurveFreeMem2d(&tc, &st);
    EXPECT_EQ(st, ZK_OK);
}

// A parameter inside the curve's range (0 where it has none).
double Inside(const GTypedCurve2d& tc)
{
    // The point is off the middle on purpose of the shapes: the line string has two equal
    // segments, so the middle of its range is the corner at (1, 0), where the tangent jumps. On a
    // reversed range it works too: 2 pi to 0 gives 0.8 pi.
    double a = 0.0, b = 0.0;
    long st = 0;
    ZKTypedCurveGetParameterRange2d(&tc, &a, &b, &st);
    return st == ZK_OK ? 0.4 * a + 0.6 * b : 0.0;
}

// Marks outputs before a call. It is far outside all the test shapes and is stored, not computed,
// so comparing with it exactly is sound.
constexpr double kUnset = -12345.0;

// One question: its status and whether the output it promises was written.
struct Answer {
    long status;
    // Counts just when the status is a success; after a refusal the dispatch test ignores it.
    bool written;
};

// One row of the dispatch table. ask makes the call on the curve it is given and frees whatever it
// allocates itself; the curve stays with the caller.
struct Question {
    const char* name;
    std::function<Answer(GTypedCurve2d&)> ask;
    // Expected status by kind, in the order of kKinds.
    std::array<long, 9> want;
};

// Builds the table. Each entry presets its outputs, makes the call under test and reports its
// status; the helper calls around it write to a separate status so that they cannot hide the
// answer.
std::vector<Question> Questions()
{
    auto point = [](const tagGPosition2d& p) { return p.x != kUnset; };
    return {
        {"end points",
         [&](GTypedCurve2d& c) {
             tagGPosition2d a{kUnset, kUnset}, b{kUnset, kUnset};
             long st = kDirty;
             ZKGetGTypedCurve2dEndPts(&c, &a, &b, &st);
             return Answer{st, point(a) && point(b)};
         },
         {ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_NOT_AVAILABLE, ZK_NOT_AVAILABLE}},
        {"valid",
         [](GTypedCurve2d& c) {
             long v = -1, st = kDirty;
             ZKGTypedCurveValid2d(&c, &v, &st);
             // An unknown kind is a successful question with the answer no, so all statuses in
             // this row are ZK_OK and the flag carries the verdict.
             EXPECT_EQ(v, c.type == kUnknown ? 0 : 1) << "valid flag";
             return Answer{st, v != -1};
         },
         {ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK}},
        {"is closed",
         [](GTypedCurve2d& c) {
             long v = -1, st = kDirty;
             ZKTypedCurveIsClosed2d(&c, &v, &st);
             if (st == ZK_OK) {
                 // Of the shapes Make builds, just the rectangle and the ellipse come back to
                 // their start.
                 EXPECT_EQ(v, (c.type == GEOM_RECTANGLE2D || c.type == GEOM_ELLIPSE2D) ? 1 : 0);
             }
             return Answer{st, v != -1};
         },
         {ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_NOT_AVAILABLE, ZK_NOT_AVAILABLE}},
        {"copy into a block",
         [](GTypedCurve2d& c) {
             GTypedCurve2d dst{nullptr, 0};
             long st = kDirty, ignored = 0;
             // This entry asks about the copy, so the allocation's own status is set aside. The
             // fit curve is refused by this copy but accepted by the allocating one in the next
             // entry.
             ZKTypedCurve2dAllocWithCurve(&c, &dst, &ignored);
             ZKTypedCurveCopy2d(&c, &dst, &st);
             bool written = st == ZK_OK && dst.type == c.type;
             // The destination is freed the same way as in Release, by kind where there is one and
             // as a plain block otherwise.
             if (dst.pRecord != nullptr && c.type != kUnknown)
                 ZKGTypedCurveFreeMem2d(&dst, &ignored);
             else
                 ZKFree(dst.pRecord);
             return Answer{st, written};
         },
         {ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_INVALID_ARG, ZK_NOT_AVAILABLE}},
        {"copy with allocation",
         [](GTypedCurve2d& c) {
             GTypedCurve2d dst{nullptr, 0};
             long st = kDirty, ignored = 0;
             ZKGTypedCurveCopyWithAlloc2d(&c, &dst, &st);
             bool written = dst.pRecord != nullptr;
             // The copy is asked about its validity just after a success; on failure there may be
             // no record to look at.
             if (st == ZK_OK) {
                 long v = 0;
                 ZKGTypedCurveValid2d(&dst, &v, &ignored);
                 EXPECT_EQ(v, 1) << "the copy is sound";
             }
             ZKGTypedCurveFreeMem2d(&dst, &ignored);
             return Answer{st, written};
         },
         {ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_NOT_AVAILABLE}},
        {"reverse",
         [](GTypedCurve2d& c) {
             GTypedCurve2d dst{nullptr, 0};
             long st = kDirty, ignored = 0;
             ZKTypedCurve2dAllocWithCurve(&c, &dst, &ignored);
             ZKTypedCurveReverse2d(&c, &dst, &st);
             bool written = false;
             if (st == ZK_OK) {
                 tagGPosition2d a{}, b{}, ra{}, rb{};
                 ZKGetGTypedCurve2dEndPts(&c, &a, &b, &ignored);
                 ZKGetGTypedCurve2dEndPts(&dst, &ra, &rb, &ignored);
                 // Written here means reversed: the start of the result is the old end and the
                 // other way round. An ellipse starts and ends at (2, 0), so for it this shows a
                 // sound result but not the change of direction.
                 written = Near(ra, b, 1e-9) && Near(rb, a, 1e-9);
             }
             if (c.type == kUnknown)
                 ZKFree(dst.pRecord);
             else
                 ZKGTypedCurveFreeMem2d(&dst, &ignored);
             return Answer{st, written};
         },
         {ZK_OK, ZK_OK, ZK_NOT_AVAILABLE, ZK_INVALID_ARG, ZK_OK, ZK_OK, ZK_OK, ZK_INVALID_ARG, ZK_NOT_AVAILABLE}},
        {"transform",
         [](GTypedCurve2d& c) {
             tagGTransf2d t{};
             // The matrix is the identity and the scale 1, so what remains is a shift by (3, 4)
             // that can be read straight off the points.
             t.matrix.m[0][0] = t.matrix.m[1][1] = 1.0;
             t.translation = V(3, 4);
             t.scaling = 1.0;
             GTypedCurve2d dst{nullptr, 0};
             long st = kDirty, ignored = 0;
             ZKTypedCurveTransform2d(&c, &t, &dst, &st);
             bool written = false;
             // A fit curve has no end points to ask for, so its middle point is read from the
             // record instead: x goes from 1 to 1 + 3 = 4, which is exact in floating point.
             if (st == ZK_OK && c.type != GEOM_FITCURVE2D) {
                 tagGPosition2d a{}, b{}, ta{}, tb{};
                 ZKGetGTypedCurve2dEndPts(&c, &a, &b, &ignored);
                 ZKGetGTypedCurve2dEndPts(&dst, &ta, &tb, &ignored);
                 written = Near(ta, P(a.x + 3, a.y + 4));
             } else if (st == ZK_OK) {
                 written = static_cast<GFitCurve2d*>(dst.pRecord)->pPoints[1].x == 4.0;
             }
             if (dst.pRecord != nullptr)
                 ZKGTypedCurveFreeMem2d(&dst, &ignored);
             return Answer{st, written};
         },
         {ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_NOT_AVAILABLE}},
        {"range box",
         [](GTypedCurve2d& c) {
             tagGBox2d box{{kUnset, kUnset}, {kUnset, kUnset}};
             long st = kDirty;
             ZKTypedCurveRangeBox2d(&c, &box, &st);
             // Comparing the corners also catches an upper corner left unset, as -12345 would lie
             // below any lower corner of these shapes.
             return Answer{st, box.low.x != kUnset && box.high.x >= box.low.x};
         },
         {ZK_OK, ZK_OK, ZK_OK, ZK_INVALID_ARG, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_NOT_AVAILABLE}},
        {"parameter range",
         [](GTypedCurve2d& c) {
             double a = kUnset, b = kUnset;
             long st = kDirty;
             ZKTypedCurveGetParameterRange2d(&c, &a, &b, &st);
             return Answer{st, a != kUnset && b != kUnset};
         },
         {ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_INVALID_ARG, ZK_NOT_AVAILABLE}},
        {"position and parameter round trip",
         [](GTypedCurve2d& c) {
             // For kinds without a range this is 0, and the position call is then expected to
             // refuse.
             const double u = Inside(c);
             tagGPosition2d p{kUnset, kUnset};
             long st = kDirty;
             ZKGTypedCurveGetPositionFromParameter2d(&c, u, &p, &st);
             // Without a position there is nothing to convert back, so the first call's status is
             // the answer. After a success the answer is the status of the second call.
             if (st != ZK_OK)
                 return Answer{st, p.x != kUnset};
             double back = kUnset;
             ZKGTypedCurveGetParameterFromPosition2d(&c, &p, &back, &st);
             // This needs a parameter inside the range: at the seam of a closed curve the start
             // and the end are the same point, and either parameter would be right.
             EXPECT_NEAR(back, u, 1e-7) << "round trip";
             return Answer{st, back != kUnset};
         },
         {ZK_OK, ZK_OK, ZK_OK, ZK_NO_SOLUTION, ZK_OK, ZK_OK, ZK_OK, ZK_NO_SOLUTION, ZK_NOT_AVAILABLE}},
        {"parameter from position",
         [](GTypedCurve2d& c) {
             // The point lies on the line and the line string but not on the arc or the ellipse,
             // so the entry checks that a parameter was written, not its value. The complex string
             // answers this question although it refuses the opposite one, position from
             // parameter.
             const tagGPosition2d p = P(0.5, 0.0);
             double t = kUnset;
             long st = kDirty;
             ZKGTypedCurveGetParameterFromPosition2d(&c, &p, &t, &st);
             return Answer{st, t != kUnset};
         },
         {ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_NO_SOLUTION, ZK_NOT_AVAILABLE}},
        {"parameter from ratio",
         [](GTypedCurve2d& c) {
             double a = 0.0, b = 1.0, t = kUnset;
             long st = kDirty, ignored = 0;
             ZKTypedCurveGetParameterRange2d(&c, &a, &b, &ignored);
             // Asks for the parameter halfway by ratio between the ends of the curve's own range.
             ZKTypedCurveGetParameterFromRatio2d(&c, a, b, 0.5, &t, &st);
             return Answer{st, t != kUnset};
         },
         {ZK_OK, ZK_OK, ZK_OK, ZK_INVALID_ARG, ZK_OK, ZK_OK, ZK_OK, ZK_INVALID_ARG, ZK_NOT_AVAILABLE}},
        {"length",
         [](GTypedCurve2d& c) {
             double l = kUnset;
             long st = kDirty;
             ZKTypedCurveLength2d(&c, &l, &st);
             // A positive length also proves that the output was written, since the preset is
             // negative.
             return Answer{st, l > 0.0};
         },
         {ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_NOT_AVAILABLE, ZK_NOT_AVAILABLE}},
        {"approximate length",
         [](GTypedCurve2d& c) {
             // The fit curve answers this one though it has no exact length.
             double l = kUnset;
             long st = kDirty;
             ZKTypedCurveApproxLength2d(&c, &l, &st);
             return Answer{st, l > 0.0};
         },
         {ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_NOT_AVAILABLE}},
        {"knot tolerance",
         [](GTypedCurve2d& c) {
             double t = kUnset;
             long st = kDirty;
             ZKTypedCurveGetKnotTolerance2d(&c, &t, &st);
             // Bounds the answer on both sides: it must be positive, which rules out the preset,
             // and no coarser than the distance tolerance.
             return Answer{st, t > 0.0 && t <= GetDistanceTolerance()};
         },
         {ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_OK, ZK_NOT_AVAILABLE}},
        {"tangent",
         [](GTypedCurve2d& c) {
             tagGVector2d v{kUnset, kUnset};
             long st = kDirty;
             ZKTCvTanVec2d(&c, Inside(c), &v, &st);
             // The unit length doubles as the check for writing, because the preset vector is
             // thousands of units long.
             return Answer{st, std::fabs(std::hypot(v.x, v.y) - 1.0) < 1e-12};
         },
         {ZK_OK, ZK_OK, ZK_OK, ZK_INVALID_ARG, ZK_OK, ZK_OK, ZK_OK, ZK_INVALID_ARG, ZK_NOT_AVAILABLE}},
        {"normal",
         [](GTypedCurve2d& c) {
             tagGVector2d v{kUnset, kUnset};
             long st = kDirty;
             ZKTCvNorVec2d(&c, Inside(c), &v, &st);
             // Tested like the tangent, but the rectangle, which has a tangent, offers no normal.
             return Answer{st, std::fabs(std::hypot(v.x, v.y) - 1.0) < 1e-12};
         },
         {ZK_OK, ZK_OK, ZK_NOT_AVAILABLE, ZK_INVALID_ARG, ZK_OK, ZK_OK, ZK_OK, ZK_INVALID_ARG, ZK_NOT_AVAILABLE}},
    };
}

class TypedDispatch : public HeapCheckedTest {};

TEST_F(TypedDispatch, EveryKindTimesEveryQuestion)
{
    for (const Question& q : Questions()) {
        for (std::size_t k = 0; k < kKinds.size(); ++k) {
            SCOPED_TRACE(::testing::Message() << q.name << " of kind " << int(kKinds[k]));
            // A new curve for every pair of kind and question, so that a call which changes its
            // curve cannot affect the next answer.
            GTypedCurve2d c = Make(kKinds[k]);
            const Answer a = q.ask(c);
            EXPECT_EQ(a.status, q.want[k]);
            // A refusal makes no promise about the output, so it is examined just after a success.
            if (a.status == ZK_OK) {
                EXPECT_TRUE(a.written) << "status 0 with the output not written";
            }
            Release(c);
        }
    }
}

TEST_F(TypedDispatch, KindMeasuresByMeaning)
{
    struct Case {
        unsigned char kind;
        double length;
        const char* why;
    };
    // The values follow from the shapes in Make: the line string and the complex string are 1 + 1,
    // and the arc is a quarter turn at radius 1.
    const Case cases[] = {
        {GEOM_LINE2D, 2.0, "line end minus start"},     {GEOM_LINESTRING2D, 2.0, "sum of the segments"},
        {GEOM_RECTANGLE2D, 6.0, "perimeter 2 (w + h)"}, {GEOM_COMPLEXSTRING2D, 2.0, "sum of the members"},
        {GEOM_ARC2D, kPi / 2, "quarter circle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GTypedCurve2d tc = Make(c.kind);
        double l = 0.0;
        long st = kDirty;
        ZKTypedCurveLength2d(&tc, &l, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_NEAR(l, c.length, 1e-9);
        Release(tc);
    }
    // The library's arc length of an ellipse of semi-axes 2 and 1 (Ramanujan's estimate).
    GTypedCurve2d e = Make(GEOM_ELLIPSE2D);
    double l = 0.0;
    long st = kDirty;
    ZKTypedCurveLength2d(&e, &l, &st);
    EXPECT_EQ(st, ZK_OK);
    // h is 1 / 9 here, so the estimate comes to about 9.6884. The tolerance is wider than for the
    // exact lengths above.
    const double a = 2.0, b = 1.0, h = (a - b) * (a - b) / ((a + b) * (a + b));
    EXPECT_NEAR(l, kPi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h))), 1e-4);
    Release(e);
}

TEST_F(TypedDispatch, ParameterRangesAndKnotTolerances)
{
    GTypedCurve2d e = Make(GEOM_ELLIPSE2D);
    // Turns the ellipse clockwise in place; the range must then come back as 2 pi down to 0.
    static_cast<GEllipse2d*>(e.pRecord)->orientation = 0;
    double a = 0.0, b = 0.0;
    long st = kDirty, in = -1;
    ZKTypedCurveGetParameterRange2d(&e, &a, &b, &st);
    EXPECT_DOUBLE_EQ(a, kTwoPi);
    EXPECT_DOUBLE_EQ(b, 0.0);
    const double range[2] = {a, b};
    // 1.0 lies between the two ends but would fail a plain test of a <= t <= b, because a is the
    // larger one.
    ZKTypedCurveParInRange2d(&e, 1.0, 1e-9, range, &in, &st);
    EXPECT_EQ(in, 1) << "a clockwise ellipse reads its range reversed";
    Release(e);

    GTypedCurve2d line = Make(GEOM_LINE2D);
    auto* l = static_cast<GLine2d*>(line.pRecord);
    // For a line this long, a tolerance divided by its length would be practically zero. The
    // expected answer is the distance tolerance itself, unscaled.
    l->start = -1e30;
    l->end = 1e30;
    double tol = 0.0;
    ZKTypedCurveGetKnotTolerance2d(&line, &tol, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(tol, GetDistanceTolerance());
    Release(line);

    GTypedCurve2d arc = Make(GEOM_ARC2D);
    auto* r = static_cast<GArc2d*>(arc.pRecord);
    r->majorAxis = V(10, 0);
    r->minorMajorRatio = 0.5;
    ZKTypedCurveGetKnotTolerance2d(&arc, &tol, &st);
    // The smaller semi-axis is 0.5 * 10 = 5 and the sweep from Make is pi / 2, so the tolerance is
    // divided by about 7.85.
    EXPECT_NEAR(tol, GetDistanceTolerance() / (0.5 * 10 * kPi / 2), 1e-20);
    // Now the other axis is 20 long and the major axis is the smaller one. The divisor becomes 10
    // * pi / 2, about 15.7, which shows that the smaller axis is used, not simply the product with
    // the ratio.
    r->minorMajorRatio = 2.0;
    ZKTypedCurveGetKnotTolerance2d(&arc, &tol, &st);
    EXPECT_NEAR(tol, GetDistanceTolerance() / (10 * kPi / 2), 1e-20);
    Release(arc);
}

TEST_F(TypedDispatch, EdgesOfTheCommonQuestions)
{
    long st = kDirty;
    // A clockwise ellipse accepts t only between end - tol and start + tol.
    GTypedCurve2d e = Make(GEOM_ELLIPSE2D);
    static_cast<GEllipse2d*>(e.pRecord)->orientation = 0;
    // Written out by hand, so this part does not depend on the range call.
    const double range[2] = {kTwoPi, 0.0};
    struct InCase {
        double t;
        long in;
        const char* why;
    };
    const InCase ins[] = {{-1e-10, 1, "within the tolerance below the end"},
                          {-0.1, 0, "below the end"},
                          {kTwoPi + 0.1, 0, "above the start"},
                          {kTwoPi, 1, "the start itself"}};
    for (const InCase& c : ins) {
        SCOPED_TRACE(c.why);
        long in = -1;
        ZKTypedCurveParInRange2d(&e, c.t, 1e-9, range, &in, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(in, c.in);
    }
    Release(e);

    // Rectangle and ellipse start and end at the same point.
    for (unsigned char kind : {GEOM_RECTANGLE2D, GEOM_ELLIPSE2D}) {
        SCOPED_TRACE(int(kind));
        GTypedCurve2d tc = Make(kind);
        // Two different points far from both shapes, so the comparison of a with b cannot pass on
        // outputs that were left alone.
        tagGPosition2d a = P(9, 9), b = P(-9, -9);
        ZKGetGTypedCurve2dEndPts(&tc, &a, &b, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_TRUE(Near(a, b));
        EXPECT_TRUE(Near(a, kind == GEOM_RECTANGLE2D ? P(0, 0) : P(2, 0)));
        Release(tc);
    }

    // A negative height ratio measures like the positive one.
    GTypedCurve2d r = Make(GEOM_RECTANGLE2D);
    // The height becomes -1, and the perimeter must still be 2 (2 + 1) = 6; adding the signed
    // height would give 2.
    static_cast<GRectangle2d*>(r.pRecord)->heightWidthRatio = -0.5;
    double len = 0.0;
    ZKTypedCurveLength2d(&r, &len, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_NEAR(len, 6.0, 1e-12);
    Release(r);

    // The approximate length of a B-spline is its control polygon.
    GTypedCurve2d b = Make(GEOM_BSPCURVE2D);
    ZKTypedCurveApproxLength2d(&b, &len, &st);
    EXPECT_EQ(st, ZK_OK);
    // The poles (0, 0), (1, 2), (3, 2), (4, 0) are joined by legs of sqrt 5, 2 and sqrt 5, about
    // 6.47 in all.
    EXPECT_NEAR(len, std::sqrt(5.0) + 2.0 + std::sqrt(5.0), 1e-12);
    Release(b);

    // Asking whether a complex string is closed computes its form when it is unknown.
    GTypedCurve2d cs = Make(GEOM_COMPLEXSTRING2D);
    // Discards the form that Make had computed. The check after the call then shows that the
    // question stores the form in the curve it was asked about, so it is not a pure read.
    static_cast<GComplexString2d*>(cs.pRecord)->form = 0;
    long closed = -1;
    ZKTypedCurveIsClosed2d(&cs, &closed, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(static_cast<GComplexString2d*>(cs.pRecord)->form, FORM_OPEN);
    Release(cs);

    ZKGTypedCurveFreeAll2d(nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST_F(TypedDispatch, TransformIntoAnEmptyRecordAllocatesWhatItNeeds)
{
    // These kinds keep points, members or poles in memory beyond the record itself, so an empty
    // destination needs more than one plain block.
    for (unsigned char kind : {GEOM_LINESTRING2D, GEOM_COMPLEXSTRING2D, GEOM_BSPCURVE2D, GEOM_FITCURVE2D}) {
        SCOPED_TRACE(int(kind));
        GTypedCurve2d src = Make(kind);
        tagGTransf2d t{};
        t.matrix.m[0][0] = t.matrix.m[1][1] = 1.0;
        t.scaling = 2.0;
        GTypedCurve2d dst{nullptr, 0};
        long st = kDirty;
        ZKTypedCurveTransform2d(&src, &t, &dst, &st);
        EXPECT_EQ(st, ZK_OK);
        // The validity flag stands for the whole result here; the coordinates after the scaling by
        // 2 are not compared.
        long valid = 0;
        ZKGTypedCurveValid2d(&dst, &valid, &st);
        EXPECT_EQ(valid, 1);
        ZKGTypedCurveFreeMem2d(&dst, &st);
        Release(src);
    }
}

TEST_F(TypedDispatch, AllocationFailureAtEveryStepLeavesNothing)
{
    GTypedCurve2d src = Make(GEOM_COMPLEXSTRING2D);
    GTypedCurve2d bsp = Make(GEOM_BSPCURVE2D);
    // The complex string has nested members to undo after a failure, while the B-spline has arrays
    // of its own.
    for (GTypedCurve2d* s : {&src, &bsp}) {
        GTypedCurve2d dst{nullptr, 0};
        long st = 0;
        ForEachAllocationFailure(
            [&] {
                // Reset at the start of each run, so that a record freed in an earlier run is not
                // taken for the result of this one.
                dst = GTypedCurve2d{nullptr, 0};
                ZKGTypedCurveCopyWithAlloc2d(s, &dst, &st);
                // A run that succeeds has to free its copy itself, or the copy would stay on the
                // heap after the run.
                if (st == ZK_OK) {
                    long ignored = 0;
                    ZKGTypedCurveFreeMem2d(&dst, &ignored);
                }
            },
            [&](long, long before) {
                EXPECT_NE(st, ZK_OK);
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
        tagGTransf2d t{};
        t.matrix.m[0][0] = t.matrix.m[1][1] = 1.0;
        t.scaling = 1.0;
        ForEachAllocationFailure(
            [&] {
                dst = GTypedCurve2d{nullptr, 0};
                ZKTypedCurveTransform2d(s, &t, &dst, &st);
                if (st == ZK_OK) {
                    long ignored = 0;
                    ZKGTypedCurveFreeMem2d(&dst, &ignored);
                }
            },
            [&](long, long before) {
                EXPECT_NE(st, ZK_OK);
                // Stricter than for the copy: besides leaving no blocks behind, a failed transform
                // must leave the destination empty, so that a caller who frees it anyway does not
                // touch released memory.
                EXPECT_EQ(dst.pRecord, nullptr);
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
    }
    Release(src);
    Release(bsp);
    long st = kDirty;
    ZKGTypedCurveFreeAll2d(nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

}  // namespace
