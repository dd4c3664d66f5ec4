// New typed curves from a given one: extended by a distance, to infinity or up to a point, and
// the point and parameter halfway along its length.  Lines and arcs in closed form; the other
// kinds through the spline library's interchange records, each released on every path.
#include "model_support.h"

#include <cstring>
#include <vector>

using namespace planekit;

namespace {

// A library record from BSAllocCurve, released on every path like LibraryCurve.
class AllocatedCurve {
public:
    // The constructor reports through st instead of throwing, and a zero rc with a null record
    // also counts as a failure. Callers therefore test st.ok() before they use get().
    AllocatedCurve(Status& st, long order, long numPoles, long rational) : lib_(st)
    {
        long rc = 0;
        BSAllocCurve(order, numPoles, rational, 0, lib_.address(), &rc);
        if (rc != 0 || lib_.get() == nullptr)
            st.Fail(ZK_LIBRARY_ERROR);
    }
    ZDLbsp_curve* get() const { return lib_.get(); }

private:
    // Owns the record. The block is allocated straight into its address, so it is released on each
    // return path after a failed or finished extension.
    LibraryCurve lib_;
};

// Cleans up after a failed step. The free reports into a throwaway status so that it can't
// overwrite the error already recorded, and the pointer is nulled so that the caller doesn't hold
// a released block.
void DropTyped(GTypedCurve2d* out)
{
    long ignored = 0;
    ZKGTypedCurveFreeMem2d(out, &ignored);
    out->pRecord = nullptr;
}

// A fresh block holding a copy of the curve (arrays of its own sizes).
bool CopyOf(const GTypedCurve2d& curve, GTypedCurve2d* out, Status& st)
{
    // The copy writes to its own status, which st.Take folds into the caller's. If it fails,
    // whatever was partly built is dropped, so false goes with a null out->pRecord.
    long nested = 0;
    ZKGTypedCurveCopyWithAlloc2d(&curve, out, &nested);
    if (st.Take(nested))
        return true;
    DropTyped(out);
    return false;
}

// A false result also comes back when the test itself fails, so callers check st.ok() before
// acting on the answer.
bool IsClosed(const GTypedCurve2d& curve, Status& st)
{
    long closed = 0, nested = 0;
    ZKTypedCurveIsClosed2d(&curve, &closed, &nested);
    st.Take(nested);
    return closed != 0;
}

// Keeps the centre, axis, ratio and orientation of the arc and drops its two angles, which is what
// turns the arc into a full turn.
GEllipse2d EllipseOf(const GArc2d& arc)
{
    GEllipse2d e{};
    e.center = arc.center;
    e.majorAxis = arc.majorAxis;
    e.minorMajorRatio = arc.minorMajorRatio;
    e.orientation = arc.orientation;
    return e;
}

}  // namespace

// Closed curves come back as plain copies, lines and arcs are handled in closed form, and other
// kinds are extended by the library at the start and then at the end. The value in reached stays 0
// for closed curves, lines and arcs. For the library kinds it is the smaller of the two values
// reported for the ends.
void ZKTypedCurveExtendByInfOrDist2d(const GTypedCurve2d* curve, double dist, GTypedCurve2d* out, double* reached,
                                     long* status)
{
    Status st(status);
    if (curve == nullptr || out == nullptr || reached == nullptr || curve->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *reached = 0.0;
    // Nulled before anything can fail, so early returns leave no stale pointer. The old value is
    // overwritten without being freed, so out must not own a record on entry.
    out->pRecord = nullptr;
    if (curve->type == GEOM_FITCURVE2D) {
        st.Fail(ZK_INVALID_ARG);  // no interchange form: the conversion refuses it before any closure test
        return;
    }
    // Closure is settled before the kinds are told apart, so the branches below deal with open
    // curves.
    const bool closed = IsClosed(*curve, st);
    if (!st.ok())
        return;
    if (closed) {
        CopyOf(*curve, out, st);
        return;
    }
    if (curve->type == GEOM_LINE2D) {
        if (!CopyOf(*curve, out, st))
            return;
        GLine2d& l = *static_cast<GLine2d*>(out->pRecord);
        // A positive distance moves both ends outward: parameters 2 to 5 with dist 1 become 1 to
        // 6. Zero or a negative distance means unbounded, and the range becomes -kHuge to kHuge.
        if (dist > 0.0) {
            l.start -= dist;
            l.end += dist;
        } else {
            l.start = -kHuge;
            l.end = kHuge;
        }
        return;
    }
    if (curve->type == GEOM_ARC2D) {
        // An arc extends to its whole ellipse, whatever the distance.
        out->pRecord = ZKAlloc(static_cast<long>(ZK_CURVE2D_BLOCK_SIZE));
        if (out->pRecord == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        // Clears the whole block, not just the ellipse part, so the bytes beyond the ellipse
        // record are zero as well.
        std::memset(out->pRecord, 0, ZK_CURVE2D_BLOCK_SIZE);
        out->type = GEOM_ELLIPSE2D;
        *static_cast<GEllipse2d*>(out->pRecord) = EllipseOf(*static_cast<const GArc2d*>(curve->pRecord));
        return;
    }
    *reached = dist;
    LibraryCurve lib(st);
    long nested = 0;
    ZKGTypedCurve2dToZDLbsp_curve(curve, lib.address(), &nested);
    if (!st.Take(nested))
        return;
    // The end points are taken from the original curve. The library call gets no start or end
    // flag, so the point passed to it is what tells which end to extend.
    tagGPosition2d s{}, e{};
    ZKGetGTypedCurve2dEndPts(curve, &s, &e, &nested);
    if (!st.Take(nested))
        return;
    const Point3 start = Lift(s), end = Lift(e);
    const ZDLbsp_curve* c = lib.get();
    bool shortOfDistance = false;
    // Extends one end of a curve into a preallocated record. Code 5 is remembered in
    // shortOfDistance and not treated as a failure, so the other end is still extended and the
    // result still converted.
    const auto extend = [&](const ZDLbsp_curve* from, const Point3& at, ZDLbsp_curve* into, double* value) {
        long rc = 0;
        BSExtendCurveByDistance(from, at.v, dist, into, value, &rc);
        if (rc == 5)
            shortOfDistance = true;  // that end is not extendable (as far): the result still holds
        else if (rc != 0)
            st.Fail(ZK_LIBRARY_ERROR);
        return st.ok();
    };
    // Leaves room for 6 * order - 3 more poles than the source has: a curve of order 4 with 7
    // poles gets space for 7 + 24 - 3 = 28.
    AllocatedCurve first(st, c->order, c->numPoles + 6L * c->order - 3, c->rational);
    double value1 = 0.0, value2 = 0.0;
    if (!st.ok() || !extend(c, start, first.get(), &value1))
        return;
    // Sized from the first result and not from c, because the second extension starts from the
    // curve that has already grown at its start.
    AllocatedCurve second(st, c->order, first.get()->numPoles + 6L * first.get()->order - 3, c->rational);
    if (!st.ok() || !extend(first.get(), end, second.get(), &value2))
        return;
    *reached = std::min(value1, value2);
    ZKZDLbsp_curveToGTypedCurve2d(second.get(), curve->type, out, &nested);
    if (!st.Take(nested)) {
        DropTyped(out);
        return;
    }
    // Raised last, once out is filled: with this status the caller still receives a usable curve
    // and must release it.
    if (shortOfDistance)
        st.Fail(ZK_SHORT_EXTENSION);
}

// Extends only one end: the start when atStart is nonzero, otherwise the end. Unlike the extension
// by distance, a closed curve is refused, since it has no free end to move.
void ZKTypedCurveExtendToPoint2d(const GTypedCurve2d* curve, long atStart, const tagGPosition2d* point,
                                 GTypedCurve2d* out, long* status)
{
    Status st(status);
    if (curve == nullptr || point == nullptr || out == nullptr || curve->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    out->pRecord = nullptr;
    if (curve->type == GEOM_FITCURVE2D) {
        st.Fail(ZK_INVALID_ARG);  // no interchange form, as above
        return;
    }
    const bool closed = IsClosed(*curve, st);
    if (!st.ok())
        return;
    if (closed) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    long nested = 0;
    if (curve->type == GEOM_LINE2D || curve->type == GEOM_ARC2D) {
        // The extension works in place on the copy, so the input curve is left untouched. If it
        // fails, the copy is dropped.
        if (!CopyOf(*curve, out, st))
            return;
        if (curve->type == GEOM_LINE2D)
            ZKLineExtendToPoint2d(static_cast<GLine2d*>(out->pRecord), atStart, point, &nested);
        else
            ZKArcExtendToPoint2d(static_cast<GArc2d*>(out->pRecord), atStart, point, &nested);
        if (!st.Take(nested))
            DropTyped(out);
        return;
    }
    LibraryCurve lib(st);
    ZKGTypedCurve2dToZDLbsp_curve(curve, lib.address(), &nested);
    if (!st.Take(nested))
        return;
    tagGPosition2d s{}, e{};
    ZKGetGTypedCurve2dEndPts(curve, &s, &e, &nested);
    if (!st.Take(nested))
        return;
    const Point3 end = Lift(atStart != 0 ? s : e), target = Lift(*point);
    const ZDLbsp_curve* c = lib.get();
    // The same allowance of 6 * order - 3 extra poles as above, needed once because one end is
    // extended.
    AllocatedCurve result(st, c->order, c->numPoles + 6L * c->order - 3, c->rational);
    if (!st.ok())
        return;
    long rc = 0;
    BSExtendCurveToPoint(&rc, c, end.v, target.v, result.get());
    if (!st.Library(rc))
        return;
    ZKZDLbsp_curveToGTypedCurve2d(result.get(), curve->type, out, &nested);
    if (!st.Take(nested))
        DropTyped(out);
}

namespace {

// The arc-length midpoint of one curve that is not a complex string of several members: t and,
// where the kind gives it directly, mid (midSet).
void MidOfSingle(const GTypedCurve2d& tc, tagGPosition2d* mid, bool* midSet, double* t, Status& st)
{
    long nested = 0;
    // Cases that return have set t, or failed. Those that break out go on to the library's
    // midpoint search after the switch.
    switch (tc.type) {
    case GEOM_LINE2D: {
        const GLine2d& l = *static_cast<const GLine2d*>(tc.pRecord);
        *t = 0.5 * (l.start + l.end);
        return;
    }
    case GEOM_LINESTRING2D:
    case GEOM_RECTANGLE2D: {
        // The parameter of these kinds is the distance along them, so half the length is the
        // answer: a length of 10 gives t = 5.
        double length = 0.0;
        ZKTypedCurveLength2d(&tc, &length, &nested);
        if (st.Take(nested))
            *t = 0.5 * length;
        return;
    }
    case GEOM_ELLIPSE2D: {
        // Half a turn from the major axis end is half the perimeter by symmetry, whatever the
        // ratio, so no length is computed.
        const GEllipse2d& e = *static_cast<const GEllipse2d*>(tc.pRecord);
        *t = kPi;
        *mid = Pos(e.center.x - e.majorAxis.x, e.center.y - e.majorAxis.y);
        *midSet = true;
        return;
    }
    case GEOM_ARC2D: {
        const GArc2d& a = *static_cast<const GArc2d*>(tc.pRecord);
        // Only on a circle does half the angle give half the length. Other arcs leave the switch
        // and use the library.
        if (a.minorMajorRatio == 1.0) {
            double sweep = 0.0;
            ZKArcGetSweepAngle2d(&a, &sweep, &nested);
            if (!st.Take(nested))
                return;
            // A counter-clockwise arc from 300 degrees with a sweep of 180 gives 390, brought back
            // to 30. A clockwise one from 30 degrees with the same sweep gives -60, which is kept.
            double m = a.orientation == 1 ? a.startAngle + 0.5 * sweep : a.startAngle - 0.5 * sweep;
            // Only a middle past 2pi is brought back into the turn; a clockwise middle below 0
            // stays as it is, the value stored parameters and callers hold.
            if (m > kTwoPi)
                m -= kTwoPi;
            *t = m;
            return;
        }
        break;
    }
    case GEOM_BSPCURVE2D:
        break;
    default:
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    // B-spline curves and non-circular arcs: the library's middle point, then its parameter.
    LibraryCurve lib(st);
    ZKGTypedCurve2dToZDLbsp_curve(&tc, lib.address(), &nested);
    if (!st.Take(nested))
        return;
    double u = 0.0, p[3] = {0.0, 0.0, 0.0};
    long rc = 0;
    BSCurveMidPoint(lib.get(), &u, p, &rc);
    if (!st.Library(rc))
        return;
    *mid = Pos(p[0], p[1]);
    *midSet = true;
    // The library's u belongs to the converted curve, so it is discarded and the parameter is
    // looked up on the original curve from the point.
    ZKGTypedCurveGetParameterFromPosition2d(&tc, mid, t, &nested);
    st.Take(nested);
}

// Tells whether angle is proportional to arc length, so that a length fraction can be applied
// directly to the angle.
bool Circular(const GTypedCurve2d& tc)
{
    if (tc.type == GEOM_ELLIPSE2D)
        return static_cast<const GEllipse2d*>(tc.pRecord)->minorMajorRatio == 1.0;
    if (tc.type == GEOM_ARC2D)
        return static_cast<const GArc2d*>(tc.pRecord)->minorMajorRatio == 1.0;
    return false;
}

}  // namespace

// For a single curve, t is that curve's own parameter, and this also holds for a complex string
// with one member. With several members, t is the member index plus a fraction inside it. Both
// outputs are written only on success.
void ZKTypedCurveArcLengthMidPtPar2d(const GTypedCurve2d* curve, tagGPosition2d* mid, double* t, long* status)
{
    Status st(status);
    if (curve == nullptr || mid == nullptr || t == nullptr || curve->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GTypedCurve2d* single = curve;
    if (curve->type == GEOM_COMPLEXSTRING2D) {
        const GComplexString2d& cs = *static_cast<const GComplexString2d*>(curve->pRecord);
        if (cs.numCurves == 0 || cs.pCurves == nullptr) {
            st.Fail(ZK_NOT_AVAILABLE);
            return;
        }
        if (cs.numCurves == 1) {
            single = &cs.pCurves[0];
            if (single->pRecord == nullptr || single->type == GEOM_COMPLEXSTRING2D || single->type == GEOM_FITCURVE2D) {
                st.Fail(ZK_NOT_AVAILABLE);
                return;
            }
        } else {
            single = nullptr;
        }
    }
    long nested = 0;
    if (single != nullptr) {
        bool midSet = false;
        double param = 0.0;
        tagGPosition2d m{};
        MidOfSingle(*single, &m, &midSet, &param, st);
        if (!st.ok())
            return;
        if (!midSet) {
            ZKGTypedCurveGetPositionFromParameter2d(single, param, &m, &nested);
            if (!st.Take(nested))
                return;
        }
        *t = param;
        *mid = m;
        return;
    }
    // Two or more members: the member where half the total length falls, and the length left
    // into it.
    const GComplexString2d& cs = *static_cast<const GComplexString2d*>(curve->pRecord);
    const std::size_t n = cs.numCurves;
    HeapBlock lengthsBlock(n * sizeof(double)), sumsBlock(n * sizeof(double)), typesBlock(n);
    double* lengths = static_cast<double*>(lengthsBlock.get());
    double* sums = static_cast<double*>(sumsBlock.get());
    unsigned char* types = static_cast<unsigned char*>(typesBlock.get());
    if (lengths == nullptr || sums == nullptr || types == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        ZKTypedCurveLength2d(&cs.pCurves[i], &lengths[i], &nested);
        if (!st.Take(nested))
            return;
        total += lengths[i];
        sums[i] = total;
        types[i] = cs.pCurves[i].type;
    }
    const double h = 0.5 * total;
    std::size_t j = 0;
    // The strict comparison sends an exact tie to the next member: lengths 2 and 2 give h = 2, j =
    // 1 and r = 0, the joint case below. Lengths 2 and 6 give h = 4, j = 1 and r = 2. The bound on
    // j keeps the last member when all lengths are zero.
    while (j + 1 < n && !(sums[j] > h))
        ++j;
    const double r = j == 0 ? h : h - sums[j - 1];
    const GTypedCurve2d& member = cs.pCurves[j];
    double start = 0.0, end = 0.0;
    ZKTypedCurveGetParameterRange2d(&member, &start, &end, &nested);
    if (!st.Take(nested))
        return;
    tagGPosition2d m{};
    if (std::fabs(r) < GetDistanceTolerance()) {
        // The middle is the joint before member j: its start.
        ZKGTypedCurveGetPositionFromParameter2d(&member, start, &m, &nested);
        if (!st.Take(nested))
            return;
        *t = static_cast<double>(j);
        *mid = m;
        return;
    }
    const double len = lengths[j];
    if (types[j] == GEOM_LINE2D || types[j] == GEOM_LINESTRING2D || Circular(member)) {
        // On these kinds parameter and length are proportional, so the fraction q of the length
        // places the point and also forms the result: r = 2 in a second member of length 6 gives t
        // = 1.333.
        const double q = len > 0.0 ? r / len : 0.0;
        double local = 0.0;
        if (types[j] == GEOM_LINE2D) {
            local = start + q * (end - start);
        } else if (types[j] == GEOM_LINESTRING2D) {
            local = q * len;
        } else if (types[j] == GEOM_ELLIPSE2D) {
            local = q * kTwoPi;
        } else {
            const GArc2d& a = *static_cast<const GArc2d*>(member.pRecord);
            double s = a.startAngle, e = a.endAngle;
            // The angles are unwrapped so that they run one way across zero. Counter-clockwise
            // from 270 to 90 degrees, s becomes -90, and q = 0.25 gives -45. Clockwise from 90 to
            // 270, e becomes -90, and the same q gives 45. The result may be negative, hence the
            // reduction afterwards.
            if (a.orientation == 1) {
                if (s > e)
                    s -= kTwoPi;
                local = s + q * (e - s);
            } else {
                if (s < e)
                    e -= kTwoPi;
                local = e + (1.0 - q) * (s - e);
            }
            local = ReduceAngle(local);
        }
        ZKGTypedCurveGetPositionFromParameter2d(&member, local, &m, &nested);
        if (!st.Take(nested))
            return;
        *t = static_cast<double>(j) + q;
        *mid = m;
        return;
    }
    if (member.type == GEOM_COMPLEXSTRING2D || member.type == GEOM_FITCURVE2D) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    LibraryCurve lib(st);
    ZKGTypedCurve2dToZDLbsp_curve(&member, lib.address(), &nested);
    if (!st.Take(nested))
        return;
    ZDLbsp_curve* c = lib.get();
    long rc = 0;
    // Brings the knots to the range 0 to 1, so that u can be added to the member index as a
    // fraction. It changes only the converted record, not the caller's curve.
    BSNormalizeKnots(&rc, &c->order, &c->numPoles, c->knots);
    if (!st.Library(rc))
        return;
    double u = 0.0;
    // The knots at order - 1 and numPoles bound the valid range of the curve. The search covers
    // the length r from the first of them.
    BSParamAtArcLength(&rc, c, len, c->knots[c->order - 1], r, c->knots[c->numPoles], &u);
    if (!st.Library(rc))
        return;
    double p[3] = {0.0, 0.0, 0.0};
    BSCurveEvalDerivs(c, u, 0, p, &rc);
    if (!st.Library(rc))
        return;
    *t = static_cast<double>(j) + u;
    *mid = Pos(p[0], p[1]);
}
