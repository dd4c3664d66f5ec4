// The GDI conversions, checked by what they map: an XFORM and the transform or 4x4 made from
// it send the same points to the same places.
#include "gdibridge.h"
#include "tolerance_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>

namespace {

// Checks the conversions between GDI's XFORM, RECT and POINT and the transform, 4x4, box and bore
// line records. Three mappers work out where a point goes under an XFORM, a transform and a 4x4,
// and the first table test compares those places. Single tests then pin the exact layout of a few
// results. Further tables hold the XFORMs that must be refused with the destination left as it
// was, and the rounding of box corners to integers.
struct Point2 {
    double x;
    double y;
};

// A row vector times the XFORM: eM11 and eM12 are the image of the x axis, eM21 and eM22 that of
// the y axis. {0, 2, -2, 0, 5, 7} sends (1, 0) to (0 + 5, 2 + 7) = (5, 9).
Point2 MapByXform(const XFORM& f, double x, double y)
{
    return {x * f.eM11 + y * f.eM21 + f.eDx, x * f.eM12 + y * f.eM22 + f.eDy};
}

// scaling * (p * M) + translation, p a row vector.
tagGPosition MapByTransf(const tagGTransf& t, double x, double y, double z)
{
    const double p[3] = {x, y, z};
    double q[3];
    for (int c = 0; c < 3; ++c)
        q[c] = t.scaling * (p[0] * t.matrix.m[0][c] + p[1] * t.matrix.m[1][c] + p[2] * t.matrix.m[2][c]);
    return {q[0] + t.translation.x, q[1] + t.translation.y, q[2] + t.translation.z};
}

// D * (x, y, z, 1) with d[4c + r] in row r, column c.
tagGPosition MapBy4x4(const tagG4x4& d, double x, double y, double z)
{
    const double p[4] = {x, y, z, 1};
    double q[4] = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            q[r] += d.d[4 * c + r] * p[c];
    // Dividing by the fourth component lets a matrix whose bottom right element is not 1 map
    // correctly too; that component must not be zero.
    return {q[0] / q[3], q[1] / q[3], q[2] / q[3]};
}

struct XformCase {
    XFORM xform;
    unsigned char hasRot;
    unsigned char hasRef;
    double scaling;
    const char* why;
};

// GoogleTest finds this overload through the argument's type and prints the row's reason in place
// of the bytes of the struct.
void PrintTo(const XformCase& c, std::ostream* os)
{
    *os << c.why;
}

class XformToTransf : public ::testing::TestWithParam<XformCase> {};

const double kTol = 1e-6;
// The origin shows the offset alone, the unit points add one matrix row each, and the last two mix
// both rows. The large one magnifies small errors: 1e-8 in an entry becomes 2.5e-6 at 250, beyond
// kTol.
const double kProbes[][2] = {{0, 0}, {1, 0}, {0, 1}, {3.5, -2}, {-100, 250}};

TEST_P(XformToTransf, MapsPointsAsTheXformDoesAndComesBack)
{
    const XformCase& c = GetParam();
    tagGTransf t{};
    ASSERT_EQ(ConvertXFORMToGTransf(&c.xform, &t), G_OK);
    EXPECT_EQ(t.hasRot, c.hasRot);
    EXPECT_EQ(t.hasRef, c.hasRef);
    EXPECT_EQ(t.hasShe, 0);
    // The bound is relative: for the row with scale 1e-10 it is 1e-17, where a fixed bound of 1e-7
    // would accept even a scaling of 0.
    EXPECT_NEAR(t.scaling, c.scaling, 1e-7 * c.scaling) << "float entries: scaling to float precision";
    tagG4x4 d{};
    ASSERT_EQ(ConvertXFORMToG4x4(&c.xform, &d), G_OK);
    for (const auto& p : kProbes) {
        const Point2 want = MapByXform(c.xform, p[0], p[1]);
        const tagGPosition got = MapByTransf(t, p[0], p[1], 0);
        EXPECT_NEAR(got.x, want.x, kTol) << p[0] << ", " << p[1];
        EXPECT_NEAR(got.y, want.y, kTol) << p[0] << ", " << p[1];
        EXPECT_EQ(got.z, 0);
        const tagGPosition by4x4 = MapBy4x4(d, p[0], p[1], 0);
        EXPECT_NEAR(by4x4.x, want.x, kTol);
        EXPECT_NEAR(by4x4.y, want.y, kTol);
    }
    // The 4x4 is the transform's own, z included.
    for (double z : {1.0, -4.0}) {
        const tagGPosition a = MapByTransf(t, 2, 3, z);
        const tagGPosition b = MapBy4x4(d, 2, 3, z);
        EXPECT_NEAR(a.z, b.z, kTol) << "z " << z;
    }
    XFORM back{};
    ASSERT_EQ(ConvertGTransfToXFORM(&t, &back), G_OK);
    // Compared byte by byte, which is stricter than comparing floats: a zero that came back as -0
    // would fail here.
    EXPECT_EQ(std::memcmp(&back, &c.xform, sizeof back), 0) << "the XFORM comes back exactly";
    XFORM from4x4{};
    ASSERT_EQ(ConvertG4x4ToXFORM(&d, &from4x4), G_OK);
    EXPECT_EQ(std::memcmp(&from4x4, &c.xform, sizeof from4x4), 0);
}

// The sign of the determinant separates hasRot from hasRef, and the root of its size is the
// scaling. For {-3, 4, 4, 3} it is -9 - 16 = -25, a reflection scaled by 5; for {0, 2, -2, 0} it
// is 0 + 4, a rotation scaled by 2.
const XformCase kXformCases[] = {
    {{1, 0, 0, 1, 0, 0}, 1, 0, 1, "identity"},
    {{0, 2, -2, 0, 5, 7}, 1, 0, 2, "rotation by 90 degrees scaled by 2, moved"},
    {{1, 0, 0, -1, 0, 0}, 0, 1, 1, "mirror in the x axis"},
    {{0.6f, 0.8f, -0.8f, 0.6f, -3, 4}, 1, 0, 1, "rotation by an angle that is not a right one"},
    {{-3, 4, 4, 3, 0.5f, 0.25f}, 0, 1, 5, "reflection scaled by 5"},
    {{1e-10f, 0, 0, 1e-10f, 0, 0}, 1, 0, 1e-10f, "a tiny but regular scale"},
};

INSTANTIATE_TEST_SUITE_P(Table, XformToTransf, ::testing::ValuesIn(kXformCases));

TEST(XformToTransf, IdentityGivesTheIdentities)
{
    const XFORM f = {1, 0, 0, 1, 0, 0};
    tagGTransf t{};
    ASSERT_EQ(ConvertXFORMToGTransf(&f, &t), G_OK);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(t.matrix.m[r][c], r == c ? 1 : 0) << r << ", " << c;
    EXPECT_EQ(t.scaling, 1);
    EXPECT_EQ(t.hasRot, 1);
    EXPECT_EQ(t.translation.x, 0);
    EXPECT_EQ(t.translation.y, 0);
    EXPECT_EQ(t.translation.z, 0);
    tagG4x4 d;
    // A fill that is neither 0 nor 1 exposes an element the conversion leaves out, which a zeroed
    // matrix would hide for the twelve zeros.
    std::memset(&d, 0x5A, sizeof d);
    ASSERT_EQ(ConvertXFORMToG4x4(&f, &d), G_OK);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(d.d[k], k % 5 == 0 ? 1 : 0) << "d" << k << ": every element written";
}

TEST(XformToTransf, RotationByNinetyDegreesHasTheExpectedRecord)
{
    const XFORM f = {0, 2, -2, 0, 5, 7};
    tagGTransf t{};
    ASSERT_EQ(ConvertXFORMToGTransf(&f, &t), G_OK);
    const double rows[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(t.matrix.m[r][c], rows[r][c]) << r << ", " << c;
    EXPECT_EQ(t.translation.x, 5);
    EXPECT_EQ(t.translation.y, 7);
    EXPECT_EQ(t.translation.z, 0);
    tagG4x4 d{};
    ASSERT_EQ(ConvertXFORMToG4x4(&f, &d), G_OK);
    // With d[4c + r], d[1] is row 1 of column 0 and takes eM12, while d[4] is row 0 of column 1
    // and takes eM21; a transposed matrix would swap the two signs.
    EXPECT_EQ(d.d[1], 2);
    EXPECT_EQ(d.d[4], -2);
    const tagGPosition p = MapBy4x4(d, 1, 0, 0);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 9);
    EXPECT_EQ(p.z, 0);
}

struct RefusalCase {
    XFORM xform;
    long transf;  // answer of ConvertXFORMToGTransf
    long fourByFour;
    const char* why;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.why;
}

class XformRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(XformRefused, LeavesTheDestinationUntouched)
{
    const RefusalCase& c = GetParam();
    tagGTransf t;
    std::memset(&t, 0x5A, sizeof t);
    tagGTransf before;
    // Copied with memcpy so that any padding bytes match as well, because memcmp below compares
    // them along with the fields.
    std::memcpy(&before, &t, sizeof t);
    EXPECT_EQ(ConvertXFORMToGTransf(&c.xform, &t), c.transf);
    if (c.transf != G_OK) {
        EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0);
    }
    tagG4x4 d;
    std::memset(&d, 0x5A, sizeof d);
    tagG4x4 dBefore;
    std::memcpy(&dBefore, &d, sizeof d);
    EXPECT_EQ(ConvertXFORMToG4x4(&c.xform, &d), c.fourByFour);
    if (c.fourByFour != G_OK) {
        EXPECT_EQ(std::memcmp(&d, &dBefore, sizeof d), 0);
    }
}

// The 4x4 takes sheared, singular and even infinite entries, but not a first row that is zero,
// tiny or NaN. The transform also needs finite numbers and perpendicular rows of equal length.
// 1e-17 gives a determinant of 1e-34, below 2^-104 or about 4.9e-32, whereas the accepted scale of
// 1e-10 gives 1e-20.
const RefusalCase kRefusalCases[] = {
    {{1, 0, 0, 2, 0, 0}, G_INVALID, G_OK, "a non-uniform scale is no similarity; its 4x4 is fine"},
    {{1, 0, 1, 1, 0, 0}, G_INVALID, G_OK, "a shear with determinant 1 is no similarity either"},
    {{0, 0, 0, 0, 1, 1}, G_INVALID, G_INVALID, "all zero"},
    {{1, 2, 2, 4, 0, 0}, G_INVALID, G_OK, "rows in one direction: singular"},
    {{1e-17f, 0, 0, 1e-17f, 0, 0}, G_INVALID, G_INVALID, "determinant below 2^-104, first row below DBL_EPSILON"},
    {{0, 0, 1, 1, 0, 0}, G_INVALID, G_INVALID, "a zero first row"},
    {{INFINITY, 0, 0, INFINITY, 0, 0}, G_INVALID, G_OK, "infinite entries make no transform"},
    {{NAN, 0, 0, 1, 0, 0}, G_INVALID, G_INVALID, "NaN entries make neither"},
    {{1, 0, 0, 1, INFINITY, 0}, G_INVALID, G_OK, "an infinite offset makes no transform"},
    {{0, 2, -2, 0, 5, NAN}, G_INVALID, G_OK, "nor does a NaN offset"},
};

INSTANTIATE_TEST_SUITE_P(Table, XformRefused, ::testing::ValuesIn(kRefusalCases));

// The tolerance is not an argument of the conversion but a setting it picks up: the same XFORM is
// refused before the setters run and accepted after them.
TEST(XformToTransf, SimilarityTestFollowsTheRelativeTolerance)
{
    ToleranceGuard guard;
    const XFORM f = {1, 0, 0, 1.00001f, 0, 0};  // second row 1e-5 too long
    tagGTransf t{};
    EXPECT_EQ(ConvertXFORMToGTransf(&f, &t), G_INVALID);
    long status = G_OK;
    SetFitTolerance(1.0, &status);
    ASSERT_EQ(status, G_OK);
    SetDistanceTolerance(0.09, &status);
    ASSERT_EQ(status, G_OK);
    SetRelativeTolerance(4e-5, &status);
    ASSERT_EQ(status, G_OK);
    EXPECT_EQ(ConvertXFORMToGTransf(&f, &t), G_OK) << "within a coarser relative tolerance";
    EXPECT_NEAR(t.matrix.m[2][2], 1.00001, 1e-7);
}

struct BoxCase {
    tagGBox box;
    RECT rect;
    const char* why;
};

void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.why;
}

class BoxToRect : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxToRect, GrowsByHalfAPixelAndTruncatesTowardZero)
{
    const BoxCase& c = GetParam();
    RECT r{};
    ASSERT_EQ(ConvertGBoxToRECT(&c.box, &r), G_OK);
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
}

// The corners are put in order before they grow. Otherwise the third row would give 10.7 - 0.5 =
// 10.2 and 0.2 + 0.5 = 0.7 in x, that is 10 and 0 instead of 0 and 11.
const BoxCase kBoxCases[] = {
    {{{0.2, 0.2, 0}, {10.7, 5.4, 3}}, {0, 0, 11, 5}, "trunc(-0.3) = 0, trunc(11.2) = 11, trunc(5.9) = 5"},
    {{{-2.3, -2.3, 0}, {1, 1, 0}}, {-2, -2, 1, 1}, "trunc(-2.8) = -2: toward zero, not down"},
    {{{10.7, 5.4, 0}, {0.2, 0.2, 0}}, {0, 0, 11, 5}, "corners in either order"},
    {{{-1e12, 0, 0}, {1e12, 0, 0}}, {INT32_MIN, 0, INT32_MAX, 0}, "beyond 32 bits: clamped, not undefined"},
};

INSTANTIATE_TEST_SUITE_P(Table, BoxToRect, ::testing::ValuesIn(kBoxCases));

TEST(RectToBox, OrdersTheCorners)
{
    const RECT r = {10, 20, 0, 5};
    tagGBox b{};
    ASSERT_EQ(ConvertRECTToGBox(&r, &b), G_OK);
    EXPECT_EQ(b.low.x, 0);
    EXPECT_EQ(b.low.y, 5);
    EXPECT_EQ(b.low.z, 0);
    EXPECT_EQ(b.high.x, 10);
    EXPECT_EQ(b.high.y, 20);
    EXPECT_EQ(b.high.z, 0);
    RECT back{};
    // The way back is not exact: the half pixel takes the low edge 5 to 4.5 and so to 4, while the
    // high edges 10.5 and 20.5 are cut back to 10 and 20.
    ASSERT_EQ(ConvertGBoxToRECT(&b, &back), G_OK);
    EXPECT_EQ(back.left, 0) << "trunc(-0.5) = 0";
    EXPECT_EQ(back.top, 4) << "trunc(4.5) = 4";
    EXPECT_EQ(back.right, 10);
    EXPECT_EQ(back.bottom, 20);
}

// The integer point lands in the plane z = 0, and the second argument of the conversion becomes
// the radius.
TEST(PointToBoreLine, RayAlongZThroughThePoint)
{
    const POINT p = {-3, 12};
    tagGBoreLine b{};
    ASSERT_EQ(ConvertPOINTToGBoreLine(&p, 4, &b), G_OK);
    EXPECT_EQ(b.point.x, -3);
    EXPECT_EQ(b.point.y, 12);
    EXPECT_EQ(b.point.z, 0);
    EXPECT_EQ(b.direction.x, 0);
    EXPECT_EQ(b.direction.y, 0);
    EXPECT_EQ(b.direction.z, 1);
    EXPECT_EQ(b.front, 1);
    EXPECT_EQ(b.back, -1);
    EXPECT_EQ(b.radius, 4);
}

// Each call has one null, first the source and then the destination, so both pointers of the seven
// conversions are covered.
TEST(NullArguments, AreRefused)
{
    XFORM f = {1, 0, 0, 1, 0, 0};
    tagGTransf t{};
    tagG4x4 d{};
    tagGBox b{};
    RECT r{};
    POINT p{};
    tagGBoreLine line{};
    EXPECT_EQ(ConvertXFORMToGTransf(nullptr, &t), G_INVALID);
    EXPECT_EQ(ConvertXFORMToGTransf(&f, nullptr), G_INVALID);
    EXPECT_EQ(ConvertGTransfToXFORM(nullptr, &f), G_INVALID);
    EXPECT_EQ(ConvertGTransfToXFORM(&t, nullptr), G_INVALID);
    EXPECT_EQ(ConvertXFORMToG4x4(nullptr, &d), G_INVALID);
    EXPECT_EQ(ConvertXFORMToG4x4(&f, nullptr), G_INVALID);
    EXPECT_EQ(ConvertG4x4ToXFORM(nullptr, &f), G_INVALID);
    EXPECT_EQ(ConvertG4x4ToXFORM(&d, nullptr), G_INVALID);
    EXPECT_EQ(ConvertGBoxToRECT(nullptr, &r), G_INVALID);
    EXPECT_EQ(ConvertGBoxToRECT(&b, nullptr), G_INVALID);
    EXPECT_EQ(ConvertRECTToGBox(nullptr, &b), G_INVALID);
    EXPECT_EQ(ConvertRECTToGBox(&r, nullptr), G_INVALID);
    EXPECT_EQ(ConvertPOINTToGBoreLine(nullptr, 1, &line), G_INVALID);
    EXPECT_EQ(ConvertPOINTToGBoreLine(&p, 1, nullptr), G_INVALID);
}

}  // namespace
