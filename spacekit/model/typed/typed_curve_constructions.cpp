// Constructions on typed spatial curves: the part between two parameters, the offset of a planar
// line string or B-spline curve and a single offset point, the projection onto a plane along a
// direction, and the point where the tangent runs along a given direction.  Lines, ellipses and
// arcs stay analytic where their result does; the other kinds go through the library's curve
// and come back as typed curves.
#include "model_support.h"

#include <cfloat>
#include <vector>

using namespace spacekit;

namespace {

// A typed curve made by this family, released unless handed to the caller.
struct MadeCurve {
    // A null pRecord means nothing is owned; the destructor and HandTo both rely on that.
    GTypedCurve tc{nullptr, 0};
    MadeCurve() = default;
    MadeCurve(const MadeCurve&) = delete;
    MadeCurve& operator=(const MadeCurve&) = delete;
    // Early returns count on this to release a half-built curve. The release reports into a status
    // of its own, so it cannot replace the error that caused the return.
    ~MadeCurve()
    {
        if (tc.pRecord != nullptr) {
            long ignored = ZK_OK;
            ZKGTypedCurveFreeMem(&tc, &ignored);
        }
    }
    // Gives the holder a zeroed record of the size shared by the curve kinds, tagged with its type
    // once the allocation has succeeded. The holder must be empty beforehand, since an earlier
    // pRecord would be overwritten without being released.
    bool Block(unsigned char type, Status& st)
    {
        tc.pRecord = AllocZeroed(1, ZK_CURVE_BLOCK_SIZE);
        if (tc.pRecord == nullptr)
            return st.Fail(ZK_NO_MEMORY);
        tc.type = type;
        return true;
    }
    void HandTo(GTypedCurve* out)
    {
        *out = tc;
        // The copy above is shallow, so the record and its arrays now belong to the caller.
        // Without this reset the destructor would free them under the caller's feet.
        tc = GTypedCurve{nullptr, 0};
    }
};

double AdjustByPeriod(double lo, double hi, double t)
{
    // Starts as t, so an adjustment that writes nothing leaves the parameter as it was given; the
    // status is dropped for the same reason.
    double out = t;
    long ignored = ZK_OK;
    ZKParAdjustByPeriod(lo, hi, kTwoPi, t, &out, &ignored);
    return out;
}

// An angle brought into [0, 2pi]; exactly 2pi stays.
double InTurn(double a)
{
    // The strict comparison is what keeps 2pi itself. For 5pi/2 the floor is 1 and pi/2 remains;
    // 4pi gives a floor of 2 and comes out as 0.
    if (a > kTwoPi)
        a -= kTwoPi * std::floor(a / kTwoPi);
    // For -pi/2 the ceiling of 0.25 is 1, which gives 3pi/2.
    if (a < 0.0)
        a += kTwoPi * std::ceil(-a / kTwoPi);
    return a;
}

// The interchange curve's part between the curve points at t1 and t2, as a typed curve of the
// curve's own type.
bool LibrarySplit(const GTypedCurve& tc, double t1, double t2, int direction, MadeCurve& made, Status& st)
{
    // The typed parameters cannot be passed to the library directly: a line string, for one, is
    // measured by length, while the library curve has knots of its own. So t1 and t2 become points
    // here, and the points become library parameters further down. The tangent is only there
    // because the call returns one.
    tagGPosition p1{}, p2{};
    tagGUnitVector tan{};
    if (!Run(st, [&](long* s) { ZKGTypedCurvePtTan(&tc, t1, &p1, &tan, s); }) ||
        !Run(st, [&](long* s) { ZKGTypedCurvePtTan(&tc, t2, &p2, &tan, s); }))
        return false;
    LibraryCurve curve(st);
    if (!Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(&tc, curve.address(), s); }))
        return false;
    const ZDLbsp_curve* c = curve.get();
    double u1 = 0.0, u2 = 0.0;
    std::int16_t found1 = 0, found2 = 0;
    long rc = BSSUCC;
    BSCurvePointParam(&rc, c, Raw(p1), &u1, &found1);
    if (!st.Library(rc))
        return false;
    BSCurvePointParam(&rc, c, Raw(p2), &u2, &found2);
    if (!st.Library(rc))
        return false;
    // The calls can succeed without placing the point on the curve, so the two flags are tested
    // apart from the return codes.
    if (found1 == 0 || found2 == 0)
        return st.Fail(ZK_LIBRARY_ERROR);
    // On a closed curve the start point is also its end: a part starts there from the first knot
    // and ends there at the last.
    if (c->closed != 0 && u1 == c->knots[c->numPoles])
        u1 = c->knots[c->order - 1];
    // With t1 at the start and t2 at the end of a closed curve both points are the same and both
    // searches may give the first knot. u1 then stays and u2 moves to the last knot, which yields
    // the whole curve instead of an empty part. If both give the last knot, u1 is the one that
    // moves.
    if (c->closed != 0 && u2 == c->knots[c->order - 1])
        u2 = c->knots[c->numPoles];
    // Room for a part over the seam of a closed curve.
    LibraryCurve part(st);
    // For order 4 and 7 poles this reserves 2 * 7 - 1 + 4 = 17 poles. The part takes its order and
    // rationality from the source.
    BSAllocCurve(c->order, 2 * c->numPoles - 1 + c->order, c->rational, 0, part.address(), &rc);
    // Lack of memory keeps a status of its own; other failures of the allocation count as library
    // errors.
    if (rc != BSSUCC)
        return st.Fail(rc == BSNOMEMORY ? ZK_NO_SCRATCH : ZK_LIBRARY_ERROR);
    // Any nonzero direction becomes 1, since the library reads a 16-bit flag through a pointer.
    const std::int16_t flag = direction != 0 ? 1 : 0;
    BSCurvePartBetweenParams(&rc, c, &u1, &u2, part.get(), &flag);
    if (!st.Library(rc))
        return false;
    return Run(st, [&](long* s) { ZKZDLbsp_curveToGTypedCurve(part.get(), tc.type, &made.tc, s); });
}

}  // namespace

// The part is built in a holder and reaches result only in the last statement, so a failure leaves
// result as it was. The direction matters only for the kinds split by the library; for lines,
// ellipses and arcs the parameters alone decide the part.
void ZKTypedCurveActivSplt(const GTypedCurve* tc, double t1, double t2, int direction, GTypedCurve* result,
                           long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || result == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    MadeCurve made;
    const void* r = tc->pRecord;
    switch (tc->type) {
    case GEOM_LINE: {
        if (!made.Block(GEOM_LINE, st))
            return;
        const GLine& l = *static_cast<const GLine*>(r);
        GLine& out = *static_cast<GLine*>(made.tc.pRecord);
        out.rootPoint = l.rootPoint;
        out.direction = l.direction;
        // A line runs from start to end: parameters given the other way round are ordered.
        out.start = t1 <= t2 ? t1 : t2;
        out.end = t1 <= t2 ? t2 : t1;
        break;
    }
    case GEOM_ELLIPSE: {
        // Part of an ellipse needs a start and an end angle, so the record made here is an arc.
        if (!made.Block(GEOM_ARC, st))
            return;
        const GEllipse& e = *static_cast<const GEllipse*>(r);
        GArc& out = *static_cast<GArc*>(made.tc.pRecord);
        out.center = e.center;
        out.normal = e.normal;
        out.majorAxis = e.majorAxis;
        out.minorMajorRatio = e.minorMajorRatio;
        // The two angles are not put in order. An end below the start is a valid arc, one that
        // runs through angle 0, so swapping them would select the complementary part.
        out.startAngle = AdjustByPeriod(0.0, kTwoPi, t1);
        out.endAngle = AdjustByPeriod(0.0, kTwoPi, t2);
        break;
    }
    case GEOM_ARC: {
        if (!made.Block(GEOM_ARC, st))
            return;
        const GArc& a = *static_cast<const GArc*>(r);
        GArc& out = *static_cast<GArc*>(made.tc.pRecord);
        // An arc record owns no arrays, so a plain copy is complete; the two angles are then
        // replaced.
        out = a;
        // The span is unrolled so that its upper bound is not below its lower one. An arc from
        // 3pi/2 to pi/2 is treated as running from 3pi/2 to 5pi/2.
        const double hi = a.endAngle < a.startAngle ? a.endAngle + kTwoPi : a.endAngle;
        // Parameters are first fitted to the unrolled span and then brought back into one turn. On
        // the arc from 3pi/2 to 5pi/2 a parameter of 9pi/4 is stored as pi/4, which again puts the
        // end below the start.
        out.startAngle = InTurn(AdjustByPeriod(a.startAngle, hi, t1));
        out.endAngle = InTurn(AdjustByPeriod(a.startAngle, hi, t2));
        break;
    }
    case GEOM_LINESTRING:
    case GEOM_COMPLEXSTRING:
    case GEOM_BSPCURVE:
        if (!LibrarySplit(*tc, t1, t2, static_cast<int>(direction), made, st))
            return;
        break;
    default:
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    made.HandTo(result);
}

void ZKTypedCurveOffset(const GTypedCurve* tc, const tagGUnitVector* normal, const double* distance,
                        const int* cornerMode, GTypedCurve* result, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || normal == nullptr || distance == nullptr || cornerMode == nullptr ||
        result == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Other kinds are reported as not available, which tells the caller something different from
    // an invalid argument: the curve may be sound, but it has no offset here.
    if (tc->type != GEOM_BSPCURVE && tc->type != GEOM_LINESTRING) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    LibraryCurve curve(st), offset(st);
    if (!Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(tc, curve.address(), s); }))
        return;
    const std::int16_t flag = 1;
    const unsigned char reserved[20] = {};
    long numPieces = 0, numLoops = 0, rc = BSSUCC;
    BSCurveOffset(curve.get(), *distance, Raw(*normal), 0, *cornerMode, 2, &flag, reserved, offset.address(),
                  &numPieces, &numLoops, &rc);
    if (!st.Library(rc))
        return;
    // Rounded corners make a polygon's offset a curve.
    const unsigned char type =
        (*cornerMode == 1 && tc->type == GEOM_LINESTRING) ? static_cast<unsigned char>(GEOM_BSPCURVE) : tc->type;
    // The type chosen above steers the conversion: a line string offset with corner mode 1 is
    // returned as a B-spline curve, and in the other cases the source's own kind is kept.
    MadeCurve made;
    if (!Run(st, [&](long* s) { ZKZDLbsp_curveToGTypedCurve(offset.get(), type, &made.tc, s); }))
        return;
    // Released by hand rather than at the end of the scope, so that a failure recorded during the
    // release is seen by the check below before result is written.
    curve.Release();
    offset.Release();
    if (!st.ok())
        return;
    made.HandTo(result);
}

void ZKTypedCurveOffSetPoint(const GTypedCurve* tc, const tagGUnitVector* normal, double t, double distance,
                             tagGPosition* point, long* status)
{
    Status st(status);
    if (tc == nullptr || normal == nullptr || point == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition p{};
    tagGUnitVector tan{};
    if (!Run(st, [&](long* s) { ZKGTypedCurvePtTan(tc, t, &p, &tan, s); }))
        return;
    // The side is tangent x normal. With the tangent along x and the normal along z it is -y, so a
    // distance of 2 moves (3,0,0) to (3,-2,0); a negative distance goes to the other side.
    const tagGVector w = Cross(Vec(tan), Vec(*normal));
    // The cross product is shorter than 1 unless tangent and normal are perpendicular: at 30
    // degrees it is 0.5. Dividing by the length keeps the offset at the full distance.
    const double length = Length(w);
    // A tangent along the normal leaves no side to offset to.
    if (length <= DBL_EPSILON) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    *point = Add(p, distance / length, w);
}

// ---------------------------------------------------------------------------------------------
// Projection onto a plane
// ---------------------------------------------------------------------------------------------

namespace {

// State shared by the projection routines of the different kinds. A routine that succeeds leaves
// its answer either as a curve in made or as a point with isPoint set. The references belong to
// the caller, so the object must not outlive them. It is filled by position in
// ZKTypedCurveProjectToPlane, so the order of the fields must match the initializer there.
struct Projection {
    const GPlane& plane;
    tagGUnitVector dir;
    // A distance, for comparing points and lengths.
    double tol;
    // A bound on the cosine given by Across, not a distance.
    double tolP;
    MadeCurve& made;
    bool isPoint = false;
    tagGPosition point{};
    Status& st;

    // Projects n points along dir onto the plane; out must have room for n.
    bool Points(long n, const tagGPosition* in, tagGPosition* out)
    {
        return Run(st, [&](long* s) { ZKPointsProjectToPlane(static_cast<int>(n), in, &plane, &dir, out, s); });
    }
    bool One(const tagGPosition& in, tagGPosition& out) { return Points(1, &in, &out); }
    // Returns true so that a routine can end with it: collapsing to a point is a result, not a
    // failure.
    bool Point(const tagGPosition& p)
    {
        isPoint = true;
        point = p;
        return true;
    }
    // Expects both points to lie in the plane already. Ends that coincide have no direction to
    // build a line from, so they become a point.
    bool Line(const tagGPosition& a, const tagGPosition& b)
    {
        if (a.IsEqual(b))
            return Point(a);
        if (!made.Block(GEOM_LINE, st))
            return false;
        return Run(st, [&](long* s) { ZKGLineBy2Pts(&a, &b, static_cast<GLine*>(made.tc.pRecord), s); });
    }
    // The line through the stretch a library curve covers; a curve the library does not find
    // straight is answered by its end points.
    bool LineOf(const ZDLbsp_curve* c)
    {
        std::int16_t isLine = 0;
        double a[3], b[3];
        long rc = BSSUCC;
        BSCurveIsLine(c, &isLine, a, b, &rc);
        if (!st.Library(rc))
            return false;
        // The domain of the curve runs from knots[order - 1] to knots[numPoles]; for order 4 and 7
        // poles those are knots 3 and 7. Derivative order 0 asks for the position alone, which
        // fits the three doubles.
        if (isLine == 0) {
            BSCurveEvalDerivs(c, c->knots[c->order - 1], 0, a, &rc);
            if (!st.Library(rc))
                return false;
            BSCurveEvalDerivs(c, c->knots[c->numPoles], 0, b, &rc);
            if (!st.Library(rc))
                return false;
        }
        return Line(Pos(a[0], a[1], a[2]), Pos(b[0], b[1], b[2]));
    }
    // The cosine between the direction and n: 0 when the direction lies in the plane that n is
    // normal to, 1 when it is perpendicular to it. The absolute value makes the sign of the normal
    // irrelevant.
    double Across(const tagGVector& n) const { return std::fabs(Dot(Vec(dir), n)); }
};

// A polygon in a plane that holds the direction projects onto a line.
bool CollapsePolyline(Projection& pr, const GLineString& ls)
{
    // The images lie on one line but may run back and forth along it, so repeated points are
    // dropped and the library is asked for the line through the rest. The caller has made sure
    // there is at least one point.
    std::vector<tagGPosition> moved(ls.numPoints), kept(ls.numPoints);
    if (!pr.Points(ls.numPoints, ls.pPoints, moved.data()))
        return false;
    long found = 0, count = 0;
    if (!Run(pr.st,
             [&](long* s) { ZKDuplicatePoints(ls.numPoints, Raw(moved[0]), 3, 1, &found, &count, Raw(kept[0]), s); }))
        return false;
    // The vertices all fell onto one spot, so the first image stands for the string.
    if (count < 2)
        return pr.Point(moved[0]);
    LibraryCurve lib(pr.st);
    long rc = BSSUCC;
    // Order 2 with one pole for each kept point describes the polygon itself.
    BSAllocCurve(2, count, 0, 0, lib.address(), &rc);
    if (!pr.st.Library(rc))
        return false;
    std::int16_t closed = 0;
    BSPolylineToCurve(&rc, &count, Raw(kept[0]), lib.get(), &closed);
    if (!pr.st.Library(rc))
        return false;
    return pr.LineOf(lib.get());
}

bool CollapseBsp(Projection& pr, const GBspCurve& b)
{
    LibraryCurve lib(pr.st);
    if (!Run(pr.st, [&](long* s) { ZKGBspCurveToZDLbsp_curve(&b, lib.address(), s); }))
        return false;
    long rc = BSSUCC;
    // The curve is projected onto itself. That is possible because lib is a private copy made from
    // b, which stays unchanged.
    BSCurveProjectToPlane(&rc, lib.get(), Raw(pr.plane.rootPoint), Raw(pr.plane.normal), Raw(pr.dir), lib.get());
    if (!pr.st.Library(rc))
        return false;
    return pr.LineOf(lib.get());
}

// Goes from the cheap cases to the general one: a single point, a straight string, a flat string
// seen edge on, and last the projection side by side.
bool ProjectLineString(Projection& pr, const GLineString& ls)
{
    if (ls.pPoints == nullptr || ls.numPoints < 1)
        return pr.st.Fail(ZK_INVALID_ARG);
    const std::uint32_t n = ls.numPoints;
    tagGPosition first{};
    // Projected before the cases are told apart, because several of them answer with this image.
    if (!pr.One(ls.pPoints[0], first))
        return false;
    if (ls.scope == DEGENERATE || n == 1)
        return pr.Point(first);
    const tagGVector d = Vec(pr.dir);
    if (ls.scope == COLLINEAR) {
        // The string is straight, so its first side gives the direction of the whole.
        if (d.IsColinear(Diff(ls.pPoints[1], ls.pPoints[0])))
            return pr.Point(first);
        tagGPosition last{};
        return pr.One(ls.pPoints[n - 1], last) && pr.Line(first, last);
    }
    if (ls.scope == PLANAR) {
        int kind = 0;
        tagGUnitVector normal{};
        if (!Run(pr.st, [&](long* s) { ZKLineStringTstPlan(&ls, &kind, &normal, s); }))
            return false;
        // Kind 3 means planar. A direction lying in the string's plane flattens the image to a
        // line, which the general loop would return as a folded polygon.
        if (kind == 3 && pr.Across(Vec(normal)) < pr.tolP)
            return CollapsePolyline(pr, ls);
    }
    std::vector<tagGPosition> out;
    // Each of the n - 1 sides adds at most two points.
    out.reserve(2 * n);
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        const tagGVector side = Diff(ls.pPoints[i + 1], ls.pPoints[i]);
        // A side of no length, or one along the direction, has a single point as its image and
        // would add a repeated vertex.
        if (side.IsNull() || side.IsColinear(d))
            continue;
        tagGPosition a{}, b{};
        if (!pr.One(ls.pPoints[i], a) || !pr.One(ls.pPoints[i + 1], b))
            return false;
        // A side's start is usually the end of the one before and is then left out: A, B, C gives
        // A', B', C' and not B' twice. The size test covers the first side, when there is no last
        // point to compare with.
        if (out.size() < 2 || GDistance(a, out.back()) >= pr.tol)
            out.push_back(a);
        out.push_back(b);
    }
    // No side survived, so the string ran along the direction throughout.
    if (out.empty())
        return pr.Point(first);
    if (!pr.made.Block(GEOM_LINESTRING, pr.st))
        return false;
    GLineString& r = *static_cast<GLineString*>(pr.made.tc.pRecord);
    if (!Run(pr.st, [&](long* s) { ZKGLineStringAllocMem(static_cast<unsigned long>(out.size()), &r, s); }))
        return false;
    std::copy(out.begin(), out.end(), r.pPoints);
    r.scope = PLANAR;
    r.form = ls.form;
    return true;
}

// The library curve c projected along the projection's direction into a curve of its shape.
bool ProjectLibraryCurve(Projection& pr, const ZDLbsp_curve& c, LibraryCurve& projected)
{
    // A parallel projection of a B-spline curve is the projection of its poles, so order, pole
    // count and rationality carry over and the target can be sized from the source.
    long rc = BSSUCC;
    BSAllocCurve(c.order, c.numPoles, c.rational, 0, projected.address(), &rc);
    if (!pr.st.Library(rc))
        return false;
    BSCurveProjectToPlane(&rc, &c, Raw(pr.plane.rootPoint), Raw(pr.plane.normal), Raw(pr.dir), projected.get());
    return pr.st.Library(rc);
}

// The general route: the library's exact projection of the curve, a line when the library
// finds the image straight, else a B-spline curve.
bool ProjectGeneral(Projection& pr, const GTypedCurve& tc)
{
    if (tc.type == GEOM_BSPCURVE) {
        const GBspCurve& b = *static_cast<const GBspCurve*>(tc.pRecord);
        if (b.pPoles == nullptr || b.numPoles < 1)
            return pr.st.Fail(ZK_INVALID_ARG);
        if (b.scope == PLANAR) {
            long kind = 0;
            tagGUnitVector normal{};
            if (!Run(pr.st, [&](long* s) { ZKBspCurveTstPlan(&b, &kind, &normal, s); }))
                return false;
            // The same edge-on test as for line strings, made before the general projection
            // because the image is known to be flat.
            if (kind == 3 && pr.Across(Vec(normal)) < pr.tolP)
                return CollapseBsp(pr, b);
        }
    }
    LibraryCurve curve(pr.st), projected(pr.st);
    if (!Run(pr.st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(&tc, curve.address(), s); }))
        return false;
    if (!ProjectLibraryCurve(pr, *curve.get(), projected))
        return false;
    long rc = BSSUCC;
    BSCurveAfterProjection(projected.get(), &rc);
    if (!pr.st.Library(rc))
        return false;
    std::int16_t isLine = 0;
    double a[3], b[3];
    BSCurveIsLine(projected.get(), &isLine, a, b, &rc);
    if (!pr.st.Library(rc))
        return false;
    if (isLine != 0)
        return pr.Line(Pos(a[0], a[1], a[2]), Pos(b[0], b[1], b[2]));
    return Run(pr.st, [&](long* s) { ZKZDLbsp_curveToGTypedCurve(projected.get(), GEOM_BSPCURVE, &pr.made.tc, s); });
}

bool ProjectConic(Projection& pr, const GTypedCurve& tc)
{
    // An arc is read here as an ellipse, and the image is read the same way below. This needs GArc
    // to begin with the same fields as GEllipse: centre, normal, major axis and ratio.
    const GEllipse& e = *static_cast<const GEllipse*>(tc.pRecord);
    bool full = tc.type == GEOM_ELLIPSE;
    if (!full) {
        const GArc& a = *static_cast<const GArc*>(tc.pRecord);
        tagGPosition s{}, t{};
        if (!Run(pr.st, [&](long* x) { ZKGetGArcEndPts(&a, &s, &t, x); }))
            return false;
        const tagGVector n = Vec(pr.plane.normal);
        // The distance of a point from the plane, measured along its unit normal.
        auto off = [&](const tagGPosition& p) { return std::fabs(Dot(Diff(p, pr.plane.rootPoint), n)); };
        if (off(s) < pr.tol && off(t) < pr.tol && off(a.center) < pr.tol) {
            // Already in the plane: the arc itself.
            if (!pr.made.Block(GEOM_ARC, pr.st))
                return false;
            return Run(pr.st, [&](long* x) { ZKGArcCopy(&a, static_cast<GArc*>(pr.made.tc.pRecord), x); });
        }
        // An arc whose ends meet covers the whole ellipse and is converted and returned as one.
        full = s.IsEqual(t);
    }
    // Seen edge on, the conic's image is flat: the general route makes it a line.
    if (Vec(pr.dir).IsOrthogonal(Vec(e.normal)))
        return ProjectGeneral(pr, tc);
    LibraryCurve curve(pr.st), projected(pr.st);
    // The two conversions write a plain status, which Take then carries over into st.
    long nested = ZK_OK;
    if (full)
        ZKGEllipseToZDLbsp_curve(&e, curve.address(), &nested);
    else
        ZKGArcToZDLbsp_curve(static_cast<const GArc*>(tc.pRecord), curve.address(), &nested);
    if (!pr.st.Take(nested))
        return false;
    if (!ProjectLibraryCurve(pr, *curve.get(), projected))
        return false;
    const unsigned char type = full ? GEOM_ELLIPSE : GEOM_ARC;
    if (!Run(pr.st, [&](long* x) { ZKZDLbsp_curveToGTypedCurve(projected.get(), type, &pr.made.tc, x); }))
        return false;
    const GEllipse& image = *static_cast<const GEllipse*>(pr.made.tc.pRecord);
    // The major axis is the longer one, so once it is below the tolerance the image has no extent
    // left and its centre stands for it.
    if (Length(image.majorAxis) < pr.tol) {
        const tagGPosition centre = image.center;
        long ignored = ZK_OK;
        ZKGTypedCurveFreeMem(&pr.made.tc, &ignored);
        // The curve was just freed; without the reset the holder's destructor would free it again.
        pr.made.tc = GTypedCurve{nullptr, 0};
        return pr.Point(centre);
    }
    return true;
}

}  // namespace

// Projects along vector in mode 1 and along the plane's normal in any other mode, so vector may be
// null there. On success isPoint says which output was written: 1 for point, 0 for result. On
// failure neither is touched, though isPoint may already be 0.
void ZKTypedCurveProjectToPlane(const GTypedCurve* tc, int mode, const GPlane* plane, const tagGUnitVector* vector,
                                int* isPoint, GTypedCurve* result, tagGPosition* point, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || plane == nullptr || isPoint == nullptr || result == nullptr ||
        point == nullptr || (mode == 1 && vector == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *isPoint = 0;
    MadeCurve made;
    Projection pr{*plane,
                  mode == 1 ? *vector : plane->normal,
                  GetDistanceTolerance(),
                  BSTolerances[3],
                  made,
                  false,
                  tagGPosition{},
                  st};
    bool ok = false;
    switch (tc->type) {
    case GEOM_LINE: {
        const GLine& l = *static_cast<const GLine*>(tc->pRecord);
        // The points of a line along the direction share one image, so projecting the root point
        // is enough.
        if (Vec(pr.dir).IsColinear(Vec(l.direction))) {
            tagGPosition p{};
            ok = pr.One(l.rootPoint, p) && pr.Point(p);
            break;
        }
        tagGPosition a{}, b{};
        ok = pr.One(Add(l.rootPoint, l.start, Vec(l.direction)), a) &&
             pr.One(Add(l.rootPoint, l.end, Vec(l.direction)), b) && pr.Line(a, b);
        break;
    }
    case GEOM_LINESTRING:
        ok = ProjectLineString(pr, *static_cast<const GLineString*>(tc->pRecord));
        break;
    case GEOM_COMPLEXSTRING:
        st.Fail(ZK_NOT_AVAILABLE);
        break;
    case GEOM_ELLIPSE:
    case GEOM_ARC:
        ok = ProjectConic(pr, *tc);
        break;
    case GEOM_BSPCURVE:
        ok = ProjectGeneral(pr, *tc);
        break;
    default:
        st.Fail(ZK_INVALID_ARG);
        break;
    }
    if (!ok || !st.ok())
        return;
    if (pr.isPoint) {
        *isPoint = 1;
        *point = pr.point;
        return;
    }
    made.HandTo(result);
}

// ---------------------------------------------------------------------------------------------
// Point with a given tangent
// ---------------------------------------------------------------------------------------------

namespace {

// Whether the angle of p on the arc's ellipse lies on the arc's span, widened by a tolerance
// that stands for the distance tolerance along the arc.
bool OnSpan(const GArc& a, const tagGPosition& p, bool& on, Status& st)
{
    // The angle is found on the full ellipse; whether it belongs to the arc is decided below.
    const GEllipse e{a.center, a.normal, a.majorAxis, a.minorMajorRatio};
    double theta = 0.0;
    if (!Run(st, [&](long* s) { ZKGetGEllipseParFromGPosition(&e, &p, &theta, s); }))
        return false;
    const double d = GetDistanceTolerance();
    const double major = Length(a.majorAxis);
    double sweep = a.endAngle - a.startAngle;
    if (sweep < 0.0)
        sweep += kTwoPi;
    // An estimate of the arc's length: the mean of the two half axes times the sweep. With a major
    // axis of 10, a ratio of 0.5 and a sweep of pi/2 it is 7.5 * 1.571, about 11.8, so the
    // tolerance becomes d / 11.8. For lengths below 1 it stays at d.
    const double L = ((major * a.minorMajorRatio + major) / 2.0) * sweep;
    const double eps = L > 0.0 ? std::min(d, d / L) : d;
    // Angle 0 and 2pi are the same place. A start at 2pi is read as 0 and an end at 0 as 2pi, so
    // that an arc touching the seam is not taken for one that crosses it.
    const double s = a.startAngle == kTwoPi ? 0.0 : a.startAngle;
    const double t = a.endAngle == 0.0 ? kTwoPi : a.endAngle;
    // An arc through angle 0 consists of two stretches, hence the "or". From 5 to 1, the angles 6
    // and 0.5 are on it and 3 is not.
    if (t < s)
        on = theta >= s - eps || theta <= t + eps;
    else
        on = theta >= s - eps && theta <= t + eps;
    // A point at the seam may be reported just above 0 or just below 2pi. When the span begins or
    // ends there, both readings are accepted.
    if (!on && (s == 0.0 || t == kTwoPi))
        on = theta <= eps || theta >= kTwoPi - eps;
    return true;
}

}  // namespace

// Answers in found: 0 when there is no such point, 1 when it lies on the curve, 2 when it lies on
// an arc's ellipse but outside the arc's span. The point is written for 1 and for 2.
void ZKTypedCurvePtGivenTangent(const GTypedCurve* tc, const tagGPosition* position, const tagGVector* tangent,
                                const tagGVector* third, int* found, tagGPosition* point, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || position == nullptr || tangent == nullptr || third == nullptr ||
        found == nullptr || point == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *found = 0;
    LibraryCurve curve(st);
    long nested = ZK_OK;
    if (tc->type == GEOM_ARC) {
        // The tangent is searched on the whole ellipse, then the point tried against the span.
        const GArc& a = *static_cast<const GArc*>(tc->pRecord);
        const GEllipse e{a.center, a.normal, a.majorAxis, a.minorMajorRatio};
        ZKGEllipseToZDLbsp_curve(&e, curve.address(), &nested);
    } else {
        ZKGTypedCurveToZDLbsp_curve(tc, curve.address(), &nested);
    }
    if (!st.Take(nested))
        return;
    std::int16_t hit = 0;
    double u = 0.0, xyz[3] = {0, 0, 0};
    long rc = BSSUCC;
    BSCurvePointsWithTangent(curve.get(), Raw(*position), Raw(*tangent), Raw(*third), &hit, &u, xyz, &rc);
    // No hit is a regular answer: found stays 0 and no failure is recorded.
    if (!st.Library(rc) || hit == 0)
        return;
    const tagGPosition p = Pos(xyz[0], xyz[1], xyz[2]);
    long answer = 1;
    if (tc->type == GEOM_ARC) {
        bool on = false;
        if (!OnSpan(*static_cast<const GArc*>(tc->pRecord), p, on, st))
            return;
        answer = on ? 1 : 2;
    }
    *found = answer;
    *point = p;
}
