// Partial deletion and part of a typed curve between two parameters: lines and arcs by their
// limits, ellipses as arcs, line strings and rectangles as open line strings walked vertex by
// vertex, B-spline curves through the spline library; on a closed curve the middle parameter
// picks which of the two parts between the parameters is meant.  Every output is built in a
// block of its own sized for it and handed over only when the whole call succeeded; the block
// the output held before is released then.
#include <cfloat>
#include <cstring>

#include "curve_edit_support.h"

namespace planekit {

namespace {

// Range, closed flag and knot tolerance of a curve.
struct Shape {
    // For an arc, lo and hi are its start and end angles, so OrderOpen does not put arc parameters
    // in order by plain comparison. kt is the closeness within which the checks treat two
    // parameters as the same.
    double lo = 0.0, hi = 0.0, kt = 0.0;
    bool closed = false;
};

// The tolerance is read before the branch on type because every kind of curve needs it later. Arcs
// and ellipses are answered here, and the other types ask the library for range and closedness.
bool ShapeOf(const GTypedCurve2d& c, Shape& s, Status& st)
{
    if (!Run(st, [&](long* z) { ZKTypedCurveGetKnotTolerance2d(&c, &s.kt, z); }))
        return false;
    if (c.type == GEOM_ARC2D) {
        // The angles as the seam rule writes them.
        GArc2d a = *static_cast<const GArc2d*>(c.pRecord);
        if (!Run(st, [&](long* z) { ZKArcCheckParameter2d(&a, z); }))
            return false;
        s.lo = a.startAngle;
        s.hi = a.endAngle;
        // An arc counts as open whatever its sweep, so Prepare does not test the middle parameter
        // for it and deleting from its inside leaves two pieces.
        s.closed = false;
        return true;
    }
    if (c.type == GEOM_ELLIPSE2D) {
        s.lo = 0.0;
        s.hi = kTwoPi;
        s.closed = true;
        return true;
    }
    long closed = 0;
    if (!Run(st, [&](long* z) { ZKTypedCurveGetParameterRange2d(&c, &s.lo, &s.hi, z); }) ||
        !Run(st, [&](long* z) { ZKTypedCurveIsClosed2d(&c, &closed, z); }))
        return false;
    s.closed = closed != 0;
    return true;
}

// The vertices of a line string or a rectangle (its corners and the first again) with the
// cumulative length at each, in scratch arrays (the stack for small ones, ZKAlloc beyond).
struct Polyline {
    // A count of 0 is allowed here, but total() reads element n - 1, so PolylineOf has to refuse
    // an empty polyline before anything else touches it.
    explicit Polyline(std::size_t count) : vs(count), ss(count), n(count) {}
    Scratch<tagGPosition2d, 32> vs;
    Scratch<double, 32> ss;
    std::size_t n;
    bool closed = false;
    bool ok() const { return vs.ok() && ss.ok(); }
    const tagGPosition2d* v() const { return vs.data(); }
    const double* s() const { return ss.data(); }
    double total() const { return ss.data()[n - 1]; }
    // Turns a length along the polyline into a point by finding the first vertex whose cumulative
    // length reaches t and interpolating on the segment before it. With lengths 0, 3, 7 and t = 5,
    // the segment is the second and f = (5 - 3) / 4 = 0.5. Values outside the range give the first
    // or last vertex.
    tagGPosition2d At(double t) const
    {
        const tagGPosition2d* p = v();
        const double* c = s();
        if (t <= 0.0)
            return p[0];
        for (std::size_t i = 1; i < n; ++i)
            if (t <= c[i]) {
                const double len = c[i] - c[i - 1];
                const double f = len > 0.0 ? (t - c[i - 1]) / len : 0.0;
                return Pos(p[i - 1].x + f * (p[i].x - p[i - 1].x), p[i - 1].y + f * (p[i].y - p[i - 1].y));
            }
        return p[n - 1];
    }
};

// The number of vertices of a line string or rectangle (0 for a line string too short).
std::size_t VertexCount(const GTypedCurve2d& c)
{
    if (c.type == GEOM_RECTANGLE2D)
        return 5;
    const auto* ls = static_cast<const GLineString2d*>(c.pRecord);
    // Null points or fewer than two vertices give 0, which PolylineOf reports as ZK_INVALID_ARG.
    return ls->pPoints == nullptr || ls->numPoints < 2 ? 0 : ls->numPoints;
}

// Fills the arrays of a Polyline whose count came from VertexCount of the same curve; the copy of
// the points below relies on that match. On false the status is set and the contents must not be
// used.
bool PolylineOf(const GTypedCurve2d& c, Polyline& p, Status& st)
{
    if (p.n == 0) {
        st.Fail(ZK_INVALID_ARG);
        return false;
    }
    if (!p.ok()) {
        st.Fail(ZK_NO_MEMORY);
        return false;
    }
    tagGPosition2d* v = p.vs.data();
    double* s = p.ss.data();
    if (c.type == GEOM_RECTANGLE2D) {
        tagGPosition2d corners[4];
        if (!Run(st, [&](long* z) { ZKRectGetCorners2d(static_cast<const GRectangle2d*>(c.pRecord), corners, z); }))
            return false;
        for (int i = 0; i < 4; ++i)
            v[i] = corners[i];
        // Repeating the first corner gives the closing side its own entry in the lengths, so
        // parameters on that side interpolate like those on the other three.
        v[4] = corners[0];
        p.closed = true;
    } else {
        const auto* ls = static_cast<const GLineString2d*>(c.pRecord);
        std::memcpy(v, ls->pPoints, p.n * sizeof(tagGPosition2d));
        long closed = 0;
        if (!Run(st, [&](long* z) { ZKLineStringIsClosed2d(ls, &closed, z); }))
            return false;
        p.closed = closed != 0;
    }
    // Sides of 3, 4, 3 and 4 give the lengths 0, 3, 7, 10, 14. These sums are the parameters that
    // At and PolylinePiece work with.
    s[0] = 0.0;
    for (std::size_t i = 1; i < p.n; ++i)
        s[i] = s[i - 1] + Distance(v[i - 1], v[i]);
    return true;
}

// The piece of the polyline from parameter a to b, forward, over the closing vertex when
// a > b on a closed polyline, as an open line string in a fresh block.
bool PolylinePiece(const Polyline& p, double a, double b, FreshCurve& out, Status& st)
{
    const double tol = GetDistanceTolerance();
    const double total = p.total();
    // On a closed polyline 0 and the total name the same point. A start at the total becomes 0 and
    // an end at 0 becomes the total, so a piece that merely touches the seam does not take the
    // wrapping branch. With a total of 14, the piece from 10 to 0 is walked as 10 to 14.
    if (p.closed && a >= total - tol)
        a = 0.0;
    if (p.closed && a > b && b <= tol)
        b = total;
    // At most every vertex and the two cut points.
    Scratch<tagGPosition2d, 34> buffer(p.n + 2);
    if (!buffer.ok()) {
        st.Fail(ZK_NO_MEMORY);
        return false;
    }
    tagGPosition2d* pts = buffer.data();
    std::size_t count = 0;
    // Points closer than the tolerance to the one before are dropped, so a cut right beside a
    // vertex does not make a tiny segment.
    auto push = [&](const tagGPosition2d& q) {
        if (count == 0 || Distance(pts[count - 1], q) > tol)
            pts[count++] = q;
    };
    push(p.At(a));
    const std::size_t n = p.n;
    const tagGPosition2d* v = p.v();
    const double* s = p.s();
    // Both comparisons are strict because the cut points themselves come from At, before and after
    // the vertices.
    if (a < b) {
        for (std::size_t i = 0; i < n; ++i)
            if (s[i] > a && s[i] < b)
                push(v[i]);
    } else {
        // The piece runs over the seam: first the vertices after a, then those before b. With
        // lengths 0, 3, 7, 10, 14, a = 12 and b = 5, this adds the vertices at 14 and 3. The
        // second loop starts at 1 because vertex 0 is the same place as the last one, already
        // added.
        for (std::size_t i = 0; i < n; ++i)
            if (s[i] > a)
                push(v[i]);
        for (std::size_t i = 1; i < n; ++i)
            if (s[i] < b)
                push(v[i]);
    }
    const tagGPosition2d end = p.At(b);
    // The piece has to end exactly at the cut, so a last vertex within tolerance of it is
    // overwritten. When only the start point is there, the end is appended regardless, which keeps
    // at least two points in the result.
    if (count == 1 || Distance(pts[count - 1], end) > tol)
        pts[count++] = end;
    else
        pts[count - 1] = end;
    if (!out.Allocate(GEOM_LINESTRING2D, static_cast<long>(count), 0, 0, st))
        return false;
    auto* ls = static_cast<GLineString2d*>(out.curve.pRecord);
    std::memcpy(ls->pPoints, pts, count * sizeof(tagGPosition2d));
    ls->numPoints = static_cast<std::uint32_t>(count);
    // The piece is marked open even when it was cut from a closed curve, and the scope is computed
    // from its own points.
    ls->form = FORM_OPEN;
    unsigned char scope = 0;
    if (!Run(st, [&](long* z) { ZKSetScope2d(static_cast<long>(count), pts, 0, nullptr, &scope, z); }))
        return false;
    ls->scope = scope;
    return true;
}

// A copy of a line or arc with new limits (for an arc, angles).
bool LimitedCopy(const GTypedCurve2d& c, double start, double end, FreshCurve& out, Status& st)
{
    // The copy has to come before the limits are written, or it would put the old limits back.
    if (!out.Allocate(c.type, 0, 0, 0, st) || !Run(st, [&](long* z) { ZKTypedCurveCopy2d(&c, &out.curve, z); }))
        return false;
    if (c.type == GEOM_LINE2D) {
        auto* l = static_cast<GLine2d*>(out.curve.pRecord);
        l->start = start;
        l->end = end;
    } else {
        auto* a = static_cast<GArc2d*>(out.curve.pRecord);
        a->startAngle = start;
        a->endAngle = end;
    }
    return true;
}

// An arc on an ellipse's fields.
bool EllipseArc(const GEllipse2d& e, double start, double end, FreshCurve& out, Status& st)
{
    // start and end are stored as given, so the caller must already have ordered them to suit the
    // ellipse's orientation.
    if (!out.Allocate(GEOM_ARC2D, 0, 0, 0, st))
        return false;
    *static_cast<GArc2d*>(out.curve.pRecord) =
        GArc2d{e.center, e.majorAxis, e.minorMajorRatio, e.orientation, start, end};
    return true;
}

// Library results into fresh typed curves of code 127.
bool FromLibrary(const ZDLbsp_curve* c, FreshCurve& out, Status& st)
{
    return out.FromLibrary(c, st);
}

// The parameters in curve order on an open curve.
bool OrderOpen(const GTypedCurve2d& c, const Shape& s, double first, double second, double& P, double& Q, Status& st)
{
    P = first;
    Q = second;
    if (c.type == GEOM_ARC2D) {
        // The test asks whether first lies between the arc's start and second, travelling in the
        // arc's direction. For a counterclockwise arc starting at 5.5 with first = 0.5 and second
        // = 6.0, it does not, so P becomes 6.0 and Q 0.5, although 0.5 is the smaller number.
        const double range[2] = {s.lo, second};
        long in = 0;
        const auto* a = static_cast<const GArc2d*>(c.pRecord);
        if (!Run(st, [&](long* z) { ZKArcIsParameterInRange2d(range, a->orientation, first, s.kt, &in, z); }))
            return false;
        if (in == 0)
            std::swap(P, Q);
    } else if (second < first) {
        std::swap(P, Q);
    }
    return true;
}

// A parameter the curve has: within its range by the knot tolerance.
bool InRange(const GTypedCurve2d& c, const Shape& s, double t, Status& st)
{
    // NaN and infinities are turned away before any comparison or library call. A false result for
    // a parameter out of range sets no status here; Prepare does that.
    if (!std::isfinite(t))
        return false;
    const double range[2] = {s.lo, s.hi};
    long in = 0;
    if (c.type == GEOM_ELLIPSE2D)
        return t >= -s.kt && t <= kTwoPi + s.kt;
    if (!Run(st, [&](long* z) { ZKTypedCurveParInRange2d(&c, t, s.kt, range, &in, z); }))
        return false;
    return in != 0;
}

// Checks shared by both functions; false with the status set, or with whole set when the two
// parameters span the whole curve.
bool Prepare(const GTypedCurve2d* c, double first, double middle, double second, Shape& s, bool& whole, Status& st)
{
    whole = false;
    if (!ShapeOf(*c, s, st))
        return false;
    // The middle parameter is range-checked only on a closed curve, where it chooses between the
    // two parts.
    if (!InRange(*c, s, first, st) || !InRange(*c, s, second, st) || (s.closed && !InRange(*c, s, middle, st))) {
        st.Fail(ZK_INVALID_ARG);
        return false;
    }
    // Parameters this close would enclose a part of no length, so they are refused on open and
    // closed curves alike.
    if (std::fabs(first - second) < s.kt) {
        st.Fail(ZK_INVALID_ARG);
        return false;
    }
    // The two parameters may name the ends in either order. This is settled before the test of the
    // middle parameter, so for a whole span the middle may coincide with an end.
    whole = (std::fabs(first - s.lo) < s.kt && std::fabs(second - s.hi) < s.kt) ||
            (std::fabs(second - s.lo) < s.kt && std::fabs(first - s.hi) < s.kt);
    if (whole)
        return true;
    // A middle parameter on one of the cuts belongs to both parts and cannot choose between them.
    if (s.closed && (std::fabs(first - middle) < s.kt || std::fabs(second - middle) < s.kt)) {
        st.Fail(ZK_INVALID_ARG);
        return false;
    }
    return true;
}

bool Valid(const GTypedCurve2d* c)
{
    return c != nullptr && c->pRecord != nullptr;
}

}  // namespace

}  // namespace planekit

using namespace planekit;

// Cuts the part between first and second out of the curve, giving what is left as one or two
// pieces and the cut part as removed. piece2 may be null as long as only one piece results, which
// is known only after the cutting.
void ZKTypedCurvePartialDelete2d(const GTypedCurve2d* curve, double first, double middle, double second,
                                 long* numPieces, GTypedCurve2d* piece1, GTypedCurve2d* piece2, GTypedCurve2d* removed,
                                 long* status)
{
    Status st(status);
    if (!Valid(curve) || numPieces == nullptr || piece1 == nullptr || removed == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (curve->type == GEOM_COMPLEXSTRING2D || curve->type == GEOM_FITCURVE2D) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Shape s;
    bool whole = false;
    if (!Prepare(curve, first, middle, second, s, whole, st))
        return;
    // Removing the whole curve would leave no piece to return, so it is an error here, while
    // ZKTypedCurvePartOfCurve2d accepts it and copies the curve.
    if (whole) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double m = std::min(first, second), M = std::max(first, second);
    // Tells whether the middle parameter lies in the plain numeric interval; if not, the part
    // meant on a closed curve is the one over the seam.
    const bool between = m < middle && middle < M;
    FreshCurve k1(st), k2(st), gone(st);
    long pieces = 1;
    switch (curve->type) {
    case GEOM_LINE2D:
    case GEOM_ARC2D: {
        double P = 0.0, Q = 0.0;
        if (!OrderOpen(*curve, s, first, second, P, Q, st))
            return;
        // A cut starting at the curve's start leaves one piece, and a cut ending at its end
        // likewise. The exact limit is used in place of the nearly equal parameter. Otherwise two
        // pieces remain: a line from 0 to 10 cut at 3 and 6 leaves 0 to 3 and 6 to 10.
        if (std::fabs(P - s.lo) < s.kt) {
            if (!LimitedCopy(*curve, Q, s.hi, k1, st) || !LimitedCopy(*curve, s.lo, Q, gone, st))
                return;
        } else if (std::fabs(Q - s.hi) < s.kt) {
            if (!LimitedCopy(*curve, s.lo, P, k1, st) || !LimitedCopy(*curve, P, s.hi, gone, st))
                return;
        } else {
            pieces = 2;
            if (!LimitedCopy(*curve, s.lo, P, k1, st) || !LimitedCopy(*curve, Q, s.hi, k2, st) ||
                !LimitedCopy(*curve, P, Q, gone, st))
                return;
        }
        break;
    }
    case GEOM_ELLIPSE2D: {
        const auto& e = *static_cast<const GEllipse2d*>(curve->pRecord);
        double ks = 0.0, ke = 0.0, rs = 0.0, re = 0.0;
        if (between) {
            // Counterclockwise with m = 1, M = 4 and middle = 2, the removed arc is 1 to 4 and the
            // kept one 4 to 1 over the seam. If M is a full turn, the kept arc starts at 0
            // instead, and if m is 0 it ends at a full turn. Both cannot hold at once, since a
            // whole span was refused above.
            if (e.orientation != 0) {
                ks = M, ke = m, rs = m, re = M;
                if (std::fabs(ks - kTwoPi) < s.kt)
                    ks = 0.0;
                if (ke < s.kt)
                    ke = kTwoPi;
            } else {
                // A clockwise ellipse is travelled towards smaller angles, so the same two parts
                // have their start and end exchanged.
                ks = m, ke = M, rs = M, re = m;
                if (std::fabs(ke - kTwoPi) < s.kt)
                    ke = 0.0;
                if (ks < s.kt)
                    ks = kTwoPi;
            }
        } else if (e.orientation != 0) {
            // The middle lies outside m to M, so the part over the seam goes and the plain
            // interval stays. With m = 1, M = 4 and middle = 5, a counterclockwise ellipse keeps 1
            // to 4.
            ks = m, ke = M, rs = M, re = m;
        } else {
            ks = M, ke = m, rs = m, re = M;
        }
        if (!EllipseArc(e, ks, ke, k1, st) || !EllipseArc(e, rs, re, gone, st))
            return;
        break;
    }
    case GEOM_LINESTRING2D:
    case GEOM_RECTANGLE2D: {
        Polyline p(VertexCount(*curve));
        if (!PolylineOf(*curve, p, st))
            return;
        if (s.closed) {
            // The removed part runs forward from P to Q and holds the middle parameter.
            const double P = between ? m : M, Q = between ? M : m;
            // The kept piece is the same walk with the ends exchanged. On a perimeter of 14 with
            // parameters 5 and 12 and middle 13, the removed part runs from 12 over the seam to 5
            // and the kept one from 5 to 12.
            if (!PolylinePiece(p, Q, P, k1, st) || !PolylinePiece(p, P, Q, gone, st))
                return;
        } else {
            const double P = m, Q = M;
            if (std::fabs(P - s.lo) < s.kt) {
                if (!PolylinePiece(p, Q, s.hi, k1, st) || !PolylinePiece(p, s.lo, Q, gone, st))
                    return;
            } else if (std::fabs(Q - s.hi) < s.kt) {
                if (!PolylinePiece(p, s.lo, P, k1, st) || !PolylinePiece(p, P, s.hi, gone, st))
                    return;
            } else {
                pieces = 2;
                if (!PolylinePiece(p, s.lo, P, k1, st) || !PolylinePiece(p, Q, s.hi, k2, st) ||
                    !PolylinePiece(p, P, Q, gone, st))
                    return;
            }
        }
        break;
    }
    default: {
        LibraryCurve lc(st);
        if (!Run(st, [&](long* z) { ZKGTypedCurve2dToZDLbsp_curve(curve, lc.address(), z); }))
            return;
        const ZDLbsp_curve* c = lc.get();
        LibraryCurve r1(st), r2(st), r3(st);
        long rc = 0;
        BSAllocCurve(c->order, c->numPoles + c->order - 1, c->rational, 0, r1.address(), &rc);
        if (!st.Library(rc))
            return;
        // A closed curve leaves a single piece, so the second result is allocated only for an open
        // one.
        if (!s.closed) {
            BSAllocCurve(c->order, c->numPoles, c->rational, 0, r2.address(), &rc);
            if (!st.Library(rc))
                return;
        }
        // On an open curve the parameters go in ascending order; on a closed one the caller's
        // order is kept and the middle parameter goes with them.
        const double P = s.closed ? first : m, Q = s.closed ? second : M;
        long count = 0;
        BSPartialDelete(c, P, middle, Q, &count, r1.get(), r2.get(), &rc);
        if (!st.Library(rc))
            return;
        BSAllocCurve(c->order, c->numPoles + 2 * c->order - 1, c->rational, 0, r3.address(), &rc);
        if (!st.Library(rc))
            return;
        BSPartOfCurve(&rc, c, P, middle, Q, r3.get());
        if (!st.Library(rc))
            return;
        // The library decides how many pieces are left, and the second result is converted only
        // when it reports two.
        pieces = count;
        if (!FromLibrary(r1.get(), k1, st) || (count == 2 && !FromLibrary(r2.get(), k2, st)) ||
            !FromLibrary(r3.get(), gone, st))
            return;
        break;
    }
    }
    if (pieces == 2 && piece2 == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Hand over only now: a failure above leaves the caller's outputs as they were.
    k1.MoveInto(piece1, st);
    // With one piece, piece2 is left untouched, so callers must read numPieces before using it.
    if (pieces == 2)
        k2.MoveInto(piece2, st);
    gone.MoveInto(removed, st);
    *numPieces = pieces;
}

void ZKTypedCurvePartOfCurve2d(const GTypedCurve2d* curve, double first, double middle, double second,
                               GTypedCurve2d* part, long* status)
{
    Status st(status);
    if (!Valid(curve) || part == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (curve->type == GEOM_FITCURVE2D) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (curve->type == GEOM_COMPLEXSTRING2D) {
        // The middle parameter is not passed on for a complex string; only the two ends are.
        ComplexStringPart(curve, first, second, part, st);
        return;
    }
    Shape s;
    bool whole = false;
    if (!Prepare(curve, first, middle, second, s, whole, st))
        return;
    FreshCurve out(st);
    // A whole span keeps the curve's own type, so a rectangle stays a rectangle and does not
    // become an open line string.
    if (whole && !out.AllocateLike(curve, st))
        return;
    const double m = std::min(first, second), M = std::max(first, second);
    const bool between = m < middle && middle < M;
    if (whole) {
        // The copy below fills the block shaped like the curve.
    } else if (curve->type == GEOM_LINE2D || curve->type == GEOM_ARC2D) {
        double P = 0.0, Q = 0.0;
        if (!OrderOpen(*curve, s, first, second, P, Q, st) || !LimitedCopy(*curve, P, Q, out, st))
            return;
    } else if (curve->type == GEOM_ELLIPSE2D) {
        const auto& e = *static_cast<const GEllipse2d*>(curve->pRecord);
        const bool ccw = e.orientation != 0;
        // The arc runs from m to M in two cases: counterclockwise with the middle between them, or
        // clockwise with it outside. In the other two it runs from M to m.
        const double a = between == ccw ? m : M, b = between == ccw ? M : m;
        if (!EllipseArc(e, a, b, out, st))
            return;
    } else if (curve->type == GEOM_LINESTRING2D || curve->type == GEOM_RECTANGLE2D) {
        Polyline p(VertexCount(*curve));
        if (!PolylineOf(*curve, p, st))
            return;
        // An open curve takes the ascending order whatever the middle parameter is; a closed one
        // starts at M when the middle lies outside, which sends PolylinePiece over the seam.
        const double P = !s.closed || between ? m : M, Q = !s.closed || between ? M : m;
        if (!PolylinePiece(p, P, Q, out, st))
            return;
    } else {
        LibraryCurve lc(st), r(st);
        if (!Run(st, [&](long* z) { ZKGTypedCurve2dToZDLbsp_curve(curve, lc.address(), z); }))
            return;
        const ZDLbsp_curve* c = lc.get();
        long rc = 0;
        BSAllocCurve(c->order, c->numPoles + 2 * c->order - 1, c->rational, 0, r.address(), &rc);
        if (!st.Library(rc))
            return;
        BSPartOfCurve(&rc, c, first, middle, second, r.get());
        if (!st.Library(rc) || !FromLibrary(r.get(), out, st))
            return;
    }
    if (whole && !Run(st, [&](long* z) { ZKTypedCurveCopy2d(curve, &out.curve, z); }))
        return;
    // The caller's part is replaced only here, so each earlier return leaves it as it was.
    out.MoveInto(part, st);
}
