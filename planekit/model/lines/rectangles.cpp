// Rectangles: construction, corners, measures, the arc-length parameterisation along the
// boundary, edits, transform and validity.
#include "model_support.h"

using namespace planekit;

namespace {

// The height edge is the width edge turned a quarter left and scaled by the ratio: width (4, 0)
// with ratio 0.5 gives (0, 2). A negative ratio puts the rectangle on the right of its width edge.
tagGVector2d HeightVector(const GRectangle2d& r)
{
    const tagGVector2d w = r.widthVector;
    const tagGUnitVector2d n = BuildUnitVector2d(-w.y, w.x);
    return Scale(Length(w) * r.heightWidthRatio, Vec(n));
}

// The corners follow the boundary from the anchor, first along the width. Anchor (0, 0), width (4,
// 0) and ratio 0.5 give (0, 0), (4, 0), (4, 2), (0, 2). The order is counter-clockwise for a
// positive ratio and clockwise for a negative one; the boundary parameter depends on it.
void Corners(const GRectangle2d& r, tagGPosition2d c[4])
{
    const tagGVector2d h = HeightVector(r);
    c[0] = r.anchorPoint;
    c[1] = Add(c[0], r.widthVector);
    c[2] = Add(c[1], h);
    c[3] = Add(c[2], Neg(r.widthVector));
}

double Perimeter(const tagGPosition2d c[4])
{
    return Distance(c[0], c[1]) + Distance(c[1], c[2]) + Distance(c[2], c[3]) + Distance(c[3], c[0]);
}

// The distance tolerance is divided by the perimeter, so a perimeter of 12 gives a twelfth of it.
// Perimeters below 1 count as 1, which also keeps a collapsed rectangle from dividing by zero.
double KnotTolerance(double perimeter)
{
    return GetDistanceTolerance() / std::max(perimeter, 1.0);
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------

void ZKRectBy3Pts2d(const tagGPosition2d* p0, const tagGPosition2d* p1, const tagGPosition2d* p2, GRectangle2d* rect,
                    long* status)
{
    // The points p0 and p1 fix the width edge, and only the distance of p2 from that edge matters,
    // not its place along it. Points (0, 0), (4, 0) and (3, 2) give a signed height of 2 and ratio
    // 0.5.
    Status st(status);
    const tagGVector2d w = Diff(*p1, *p0);
    const double width = Length(w);
    // The width is a divisor below, so a short edge is refused before rect is touched.
    if (width < GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    rect->anchorPoint = *p0;
    rect->widthVector = w;
    // The signed distance of p2 from the width edge, so that p2 lies on the opposite edge
    // whatever the direction of the width.
    rect->heightWidthRatio = Cross(Scale(1.0 / width, w), Diff(*p2, *p0)) / width;
}

// The points are opposite corners of an axis-parallel rectangle, in any order. From (4, 2) to (0,
// 0) the width is (-4, 0) and the ratio 0.5; the height edge then points down as (0, -2), so the
// far corner is (0, 0) again.
void ZKRectByPtPt2d(GRectangle2d* rect, const tagGPosition2d* p1, const tagGPosition2d* p2, long* status)
{
    Status st(status);
    const double dx = p2->x - p1->x;
    // Only the x extent is checked, because it is the divisor. Points at equal height are accepted
    // and give ratio 0, which ZKRectangleValid2d reports as not valid.
    if (std::fabs(dx) < GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    rect->anchorPoint = *p1;
    rect->widthVector = Vec(dx, 0.0);
    rect->heightWidthRatio = (p2->y - p1->y) / dx;
}

void ZKBox2dToRectangle2d(const tagGBox2d* box, GRectangle2d* rect, long* status)
{
    ZKRectByPtPt2d(rect, &box->low, &box->high, status);
}

// The points are opposite corners, and the diagonal is split along the turned axes into a and b.
// With (0, 0), (1, 3) and a quarter turn, a = 3 and b = -1, so the width is (0, 3) and the ratio
// -1/3.
void ZKRectByPtPtAngle2d(GRectangle2d* rect, const tagGPosition2d* p1, const tagGPosition2d* p2, double angle,
                         long* status)
{
    Status st(status);
    const tagGVector2d d = Diff(*p2, *p1);
    const tagGVector2d u = Vec(std::cos(angle), std::sin(angle));
    const double a = Dot(d, u);
    const double b = Dot(d, Vec(BuildUnitVector2d(-u.y, u.x)));
    const double tol = GetDistanceTolerance();
    // Both extents must reach the tolerance here, so a flat rectangle is refused as well as one
    // without width.
    if (std::fabs(a) < tol || std::fabs(b) < tol) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    rect->anchorPoint = *p1;
    rect->widthVector = Scale(a, u);
    rect->heightWidthRatio = b / a;
}

void ZKRectByPtWidthHeightAngle2d(GRectangle2d* rect, const tagGPosition2d* anchor, double width, double height,
                                  double angle, long* status)
{
    Status st(status);
    // The sign of the width is dropped, while the sign of the height is kept and selects the side
    // of the width edge.
    const double w = std::fabs(width);
    if (w < GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    rect->anchorPoint = *anchor;
    rect->widthVector = Vec(w * std::cos(angle), w * std::sin(angle));
    rect->heightWidthRatio = height / w;
}

void ZKRectangleCopy2d(const GRectangle2d* from, GRectangle2d* to, long* status)
{
    CopyPlainRecord(from, to, status);
}

// ---- queries ---------------------------------------------------------------------------------

void ZKRectGetOrigin2d(const GRectangle2d* rect, tagGPosition2d* origin, long* status)
{
    Status st(status);
    *origin = rect->anchorPoint;
}

void ZKRectGetWidthVector2d(const GRectangle2d* rect, tagGVector2d* w, long* status)
{
    Status st(status);
    *w = rect->widthVector;
}

void ZKRectGetWidth2d(const GRectangle2d* rect, double* width, long* status)
{
    Status st(status);
    *width = Length(rect->widthVector);
}

// The height is returned without its sign; the height vector shows on which side it lies.
void ZKRectGetHeight2d(const GRectangle2d* rect, double* height, long* status)
{
    Status st(status);
    *height = Length(rect->widthVector) * std::fabs(rect->heightWidthRatio);
}

void ZKRectGetHeightVector2d(const GRectangle2d* rect, tagGVector2d* h, long* status)
{
    Status st(status);
    // The height edge is the width edge turned: a rectangle without width has no height edge.
    if (Length(rect->widthVector) < GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *h = HeightVector(*rect);
}

void ZKRectGetOrientation2d(const GRectangle2d* rect, tagGUnitVector2d* u, long* status)
{
    Status st(status);
    const double len = Length(rect->widthVector);
    // This guards the division only. The limit is far smaller than a distance tolerance would
    // normally be, so a very short width still yields a direction.
    if (len < DBL_EPSILON) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    *u = tagGUnitVector2d{rect->widthVector.x / len, rect->widthVector.y / len};
}

void ZKRectGetRotAngle2d(const GRectangle2d* rect, double* angle, long* status)
{
    Status st(status);
    *angle = std::atan2(rect->widthVector.y, rect->widthVector.x);
}

void ZKRectGetCorners2d(const GRectangle2d* rect, tagGPosition2d corners[4], long* status)
{
    Status st(status);
    Corners(*rect, corners);
}

// The boundary parameter is arc length from the anchor, so a 4 by 2 rectangle has the range 0 to
// 12.
void ZKRectangleGetParameterRange2d(const GRectangle2d* rect, double* start, double* end, long* status)
{
    Status st(status);
    tagGPosition2d c[4];
    Corners(*rect, c);
    *start = 0.0;
    *end = Perimeter(c);
}

void ZKRectangleGetKnotTolerance2d(const GRectangle2d* rect, double* tolerance, long* status)
{
    Status st(status);
    tagGPosition2d c[4];
    Corners(*rect, c);
    *tolerance = KnotTolerance(Perimeter(c));
}

// The edges are walked in corner order while their lengths are summed. On a 4 by 2 rectangle at
// (0, 0), t = 5 passes the first edge (s = 4) and falls on the second (s = 6), one unit back from
// (4, 2), at (4, 1).
void ZKRectangleGetPositionFromParameter2d(const GRectangle2d* rect, double t, tagGPosition2d* p, long* status)
{
    Status st(status);
    tagGPosition2d c[5];
    Corners(*rect, c);
    c[4] = c[0];
    const double perimeter = Perimeter(c);
    const double k = KnotTolerance(perimeter);
    // Written as a negated range test so that a NaN parameter is refused too.
    if (!(t >= -k && t <= perimeter + k)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (t <= k) {
        *p = c[0];
        return;
    }
    double s = 0.0;
    for (int i = 0; i < 4; ++i) {
        const tagGVector2d edge = Diff(c[i + 1], c[i]);
        s += Length(edge);
        if (t < s - k) {
            *p = Add(c[i + 1], -(s - t), Vec(BuildUnitVector2d(edge.x, edge.y)));
            return;
        }
        // Parameters close to a corner snap to it exactly. This also means that a zero-length edge
        // is never normalised above: t is already beyond s + k when the walk gets there.
        if (std::fabs(t - s) <= k) {
            *p = c[i + 1];
            return;
        }
    }
    *p = c[0];
}

// The inverse of ZKRectangleGetPositionFromParameter2d: the point is dropped onto the nearest edge
// and its arc length is returned. On the 4 by 2 rectangle, (4, 1) falls on the second edge, giving
// 4 + 1 = 5.
void ZKRectangleGetParameterFromPosition2d(const GRectangle2d* rect, const tagGPosition2d* p, double* t, long* status)
{
    Status st(status);
    tagGPosition2d c[5];
    Corners(*rect, c);
    c[4] = c[0];
    double best = 1e8;
    int bestEdge = -1;
    tagGPosition2d bestFoot{};
    for (int i = 0; i < 4; ++i) {
        GLine2d edge{};
        long nested = 0;
        // A collapsed edge is no failure here: it comes back as a zero-length line.
        ZKLineSetEndPoints2d(&edge, &c[i], &c[i + 1], &nested);
        if (!st.Take(nested))
            return;
        tagGPosition2d foot{};
        double distance = 0.0;
        ZKLineGetDistancePtToLine2d(&edge, p, &foot, &distance, &nested);
        if (!st.Take(nested))
            return;
        double param = 0.0;
        ZKLineGetParameterFromPosition2d(&edge, &foot, &param, &nested);
        if (!st.Take(nested))
            return;
        // The distance is measured to the infinite carrier, so the foot must also lie within the
        // edge. The strict comparison keeps the earlier edge on a tie, so the anchor gives 0
        // rather than the full perimeter.
        if (edge.start <= param && param <= edge.end && distance < best) {
            best = distance;
            bestEdge = i;
            bestFoot = foot;
        }
    }
    if (bestEdge < 0) {
        *t = Perimeter(c);
        return;
    }
    double before = 0.0;
    for (int i = 0; i < bestEdge; ++i)
        before += Distance(c[i], c[i + 1]);
    *t = before + Distance(c[bestEdge], bestFoot);
}

void ZKRectangleRangeBox2d(const GRectangle2d* rect, tagGBox2d* box, long* status)
{
    Status st(status);
    tagGPosition2d c[4];
    Corners(*rect, c);
    *box = BuildBox2d(4UL, c);
}

void ZKRectangleValid2d(const GRectangle2d* rect, long* valid, long* status)
{
    Status st(status);
    // The ratio is tested without its sign, since a rectangle on the right of its width edge is
    // valid.
    const bool bad = rect->widthVector.IsNull() || std::fabs(rect->heightWidthRatio) < GetRelativeTolerance();
    *valid = bad ? 0 : 1;
}

// ---- editing ---------------------------------------------------------------------------------

void ZKRectSetOrigin2d(GRectangle2d* rect, const tagGPosition2d* origin, long* status)
{
    Status st(status);
    rect->anchorPoint = *origin;
}

// The ratio is kept, so the height grows with the width: a 4 by 2 rectangle given width (8, 0)
// becomes 8 by 4.
void ZKRectSetWidthVector2d(GRectangle2d* rect, const tagGVector2d* w, long* status)
{
    Status st(status);
    if (Length(*w) < GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    rect->widthVector = *w;
}

// The height scales along, as the ratio is unchanged. A negative width reverses the width vector,
// and the height edge turns with it, so the rectangle is turned half a circle about the anchor.
void ZKRectSetWidth2d(GRectangle2d* rect, double width, long* status)
{
    Status st(status);
    if (std::fabs(width) < GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double len = Length(rect->widthVector);
    if (len < DBL_EPSILON) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    rect->widthVector = Scale(width / len, rect->widthVector);
}

void ZKRectSetHeight2d(GRectangle2d* rect, double height, long* status)
{
    Status st(status);
    const double len = Length(rect->widthVector);
    // The height is stored as a share of the width: a rectangle without width has none.
    if (len < GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The sign of the height is kept: -2 on a width of 4 stores -0.5 and puts the rectangle on the
    // other side.
    rect->heightWidthRatio = height / len;
}

void ZKRectSetOrientation2d(GRectangle2d* rect, const tagGUnitVector2d* u, long* status)
{
    Status st(status);
    rect->widthVector = Scale(Length(rect->widthVector), Vec(*u));
}

// The angle replaces the current one instead of adding to it, and the rectangle turns about its
// anchor.
void ZKRectSetRotAngle2d(GRectangle2d* rect, double angle, long* status)
{
    Status st(status);
    rect->widthVector = Scale(Length(rect->widthVector), Vec(std::cos(angle), std::sin(angle)));
}

void ZKRectangleReverse2d(const GRectangle2d* from, GRectangle2d* to, long* status)
{
    Status st(status);
    const GRectangle2d source = *from;
    // The reversed rectangle runs along the height edge and divides by the ratio: a rectangle
    // without height or width cannot be reversed.
    if (Length(source.widthVector) < GetDistanceTolerance() ||
        std::fabs(source.heightWidthRatio) < GetRelativeTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->anchorPoint = source.anchorPoint;
    to->widthVector = HeightVector(source);
    // The old height becomes the width, and this ratio makes the old width the new height. Width
    // (4, 0) with ratio 0.5 becomes width (0, 2) with ratio -2, whose height edge is (4, 0): the
    // same corners in the opposite order.
    to->heightWidthRatio = -1.0 / source.heightWidthRatio;
}

void ZKRectangleTransform2d(const GRectangle2d* from, const tagGTransf2d* t, GRectangle2d* to, long* status)
{
    Status st(status);
    const GRectangle2d source = *from;
    to->anchorPoint = source.anchorPoint * *t;
    to->widthVector = source.widthVector * *t;
    // The height is always derived by a left turn, so a reflection has to flip the sign of the
    // ratio. Mirrored in the x axis, width (4, 0) stays, but height (0, 2) must become (0, -2),
    // hence -0.5 for 0.5.
    to->heightWidthRatio = t->hasRef != 0 ? -source.heightWidthRatio : source.heightWidthRatio;
}
