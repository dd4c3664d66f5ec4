// Spatial complex strings as a whole: scope and form classification, orientation normal and
// orientation, extreme values along a direction, range box and validity, and the validity of
// boundaries.
#include "model_support.h"

#include <algorithm>

using namespace spacekit;

namespace {

// Needs at least one member, unlike the helper of the same name used by the editing functions,
// because the code here reads the first and last members directly.
bool Usable(const GComplexString* cs)
{
    return cs != nullptr && cs->numCurves >= 1 && cs->pCurves != nullptr;
}

bool EndPoints(const GComplexString& cs, tagGPosition& start, tagGPosition& end, Status& st)
{
    return Run(st, [&](long* s) { ZKGetGComplexStringEndPts(&cs, &start, &end, s); });
}

// Drops the arc's start and end angles, so the result is the whole ellipse that carries the arc.
GEllipse EllipseOf(const GArc& a)
{
    GEllipse e{};
    e.center = a.center;
    e.normal = a.normal;
    e.majorAxis = a.majorAxis;
    e.minorMajorRatio = a.minorMajorRatio;
    return e;
}

// Points gathered into a scratch array sized beforehand from the members.
class PointList {
public:
    // The room is fixed here and never grows, so references from front() and back() stay valid
    // while points are added.
    explicit PointList(std::size_t room) : store_(room) {}
    // Must be tested before the first point is stored, as the scratch allocation may have failed.
    bool ok() const { return store_.data() != nullptr; }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    tagGPosition* data() const { return store_.data(); }
    // front(), back() and pop_back() need at least one point; callers test empty() or size()
    // first.
    const tagGPosition& front() const { return store_.data()[0]; }
    const tagGPosition& back() const { return store_.data()[size_ - 1]; }
    // Does not check the room left. PointBound has to cover each point the callers may add, so a
    // change to how many points a member gives must be matched there.
    void push_back(const tagGPosition& p) { store_.data()[size_++] = p; }
    void pop_back() { --size_; }

private:
    Scratch<tagGPosition, 100> store_;
    std::size_t size_ = 0;
};

// At most how many points MemberPoints or the orientation polygon takes of a member.
std::size_t PointBound(const GComplexString& cs)
{
    // The extra one is for the closing point that the orientation polygon adds. Three lines give 1
    // + 3 * 3 = 10, while that polygon takes at most 3 * 2 + 1 = 7.
    std::size_t n = 1;
    for (std::uint32_t i = 0; i < cs.numCurves; ++i) {
        const GTypedCurve& m = cs.pCurves[i];
        if (m.pRecord == nullptr)
            continue;
        if (m.type == GEOM_LINESTRING)
            n += static_cast<const GLineString*>(m.pRecord)->numPoints;
        else if (m.type == GEOM_BSPCURVE)
            n += static_cast<const GBspCurve*>(m.pRecord)->numPoles;
        else
            n += 3;
    }
    return n;
}

// Points that span a member, appended to `pts`: a point equal to the last one taken (the end a
// member shares with the one before) is taken once.  Ellipses and arcs give three points of
// their ellipse, whole.
bool MemberPoints(const GTypedCurve& m, PointList& pts, Status& st)
{
    // Only neighbouring duplicates are dropped; a point met again later in the string is kept.
    auto take = [&](const tagGPosition& p) {
        if (pts.empty() || !pts.back().IsEqual(p))
            pts.push_back(p);
    };
    if (m.pRecord == nullptr)
        return st.Fail(ZK_INVALID_ARG);
    switch (m.type) {
    case GEOM_LINE: {
        tagGPosition a{}, b{};
        if (!Run(st, [&](long* s) { ZKGetGLineEndPts(static_cast<const GLine*>(m.pRecord), &a, &b, s); }))
            return false;
        take(a);
        take(b);
        return true;
    }
    case GEOM_LINESTRING: {
        const GLineString& l = *static_cast<const GLineString*>(m.pRecord);
        if (l.numPoints != 0 && l.pPoints == nullptr)
            return st.Fail(ZK_INVALID_ARG);
        for (std::uint32_t i = 0; i < l.numPoints; ++i)
            take(l.pPoints[i]);
        return true;
    }
    case GEOM_ELLIPSE:
    case GEOM_ARC: {
        const GEllipse e = m.type == GEOM_ELLIPSE ? *static_cast<const GEllipse*>(m.pRecord)
                                                  : EllipseOf(*static_cast<const GArc*>(m.pRecord));
        // Samples at 0, one third and two thirds of a turn, about 0, 2.09 and 4.19 radians. Points
        // spread this widely fix the plane even when the arc itself is so short that its own
        // points would look straight.
        for (int k = 0; k < 3; ++k) {
            tagGPosition p{};
            if (!Run(st, [&](long* s) { ZKGetGEllipseGPositionFromPar(&e, k * kTwoPi / 3.0, &p, s); }))
                return false;
            pts.push_back(p);
        }
        return true;
    }
    case GEOM_BSPCURVE: {
        const GBspCurve& b = *static_cast<const GBspCurve*>(m.pRecord);
        if (b.numPoles != 0 && b.pPoles == nullptr)
            return st.Fail(ZK_INVALID_ARG);
        // The poles stand for the curve although it need not pass through them. A non-rational
        // B-spline lies in the convex hull of its poles, so planar poles mean a planar curve.
        for (std::uint32_t i = 0; i < b.numPoles; ++i)
            take(b.pPoles[i]);
        return true;
    }
    default:
        return st.Fail(ZK_INVALID_ARG);
    }
}

// Unit tangent of a member at its start (atEnd false) or its end.
bool MemberTangent(const GTypedCurve& m, bool atEnd, tagGUnitVector& t, bool& undefined, Status& st)
{
    tagGPosition p{};
    // The tangent calls report into a local status, so that a missing tangent can be turned into
    // `undefined` instead of an error for the caller.
    long nested = ZK_OK;
    undefined = false;
    const void* r = m.pRecord;
    if (r == nullptr)
        return st.Fail(ZK_INVALID_ARG);
    switch (m.type) {
    case GEOM_LINE: {
        const GLine* l = static_cast<const GLine*>(r);
        ZKGLinePtTan(l, atEnd ? l->end : l->start, &p, &t, &nested);
        break;
    }
    case GEOM_LINESTRING: {
        const GLineString* l = static_cast<const GLineString*>(r);
        if (!atEnd) {
            ZKGLineStringPtTan(l, 0.0, &p, &t, &nested);
            break;
        }
        if (l->numPoints < 2 || l->pPoints == nullptr)
            return st.Fail(ZK_INVALID_ARG);
        // The end tangent comes straight from the last two points, which needs at least two of
        // them.
        const tagGVector d = Diff(l->pPoints[l->numPoints - 1], l->pPoints[l->numPoints - 2]);
        // Written as a negated comparison so that a length that is not a number also counts as
        // undefined, instead of being divided by.
        if (!(Length(d) > kTiny)) {
            undefined = true;
            return true;
        }
        t = Unit(d);
        break;
    }
    // A full ellipse starts and ends at parameter 0, so `atEnd` makes no difference and both
    // tangents agree.
    case GEOM_ELLIPSE:
        ZKGEllipsePtTan(static_cast<const GEllipse*>(r), 0.0, &p, &t, &nested);
        break;
    case GEOM_ARC: {
        const GArc* a = static_cast<const GArc*>(r);
        ZKGArcPtTan(a, atEnd ? a->endAngle : a->startAngle, &p, &t, &nested);
        break;
    }
    case GEOM_BSPCURVE: {
        const GBspCurve* b = static_cast<const GBspCurve*>(r);
        // The knot count is checked before indexing, since it guarantees that the two knots read
        // below exist.
        if (b->pKnots == nullptr || b->order < 1 || b->numKnots != b->numPoles + b->order)
            return st.Fail(ZK_INVALID_ARG);
        // A B-spline's domain runs from knot order - 1 to knot numPoles. With order 4 and 6 poles
        // there are 10 knots, and the curve runs from knot 3 to knot 6.
        ZKGBspCurvePtTan(b, atEnd ? b->pKnots[b->numPoles] : b->pKnots[b->order - 1], &p, &t, &nested);
        break;
    }
    default:
        return st.Fail(ZK_INVALID_ARG);
    }
    // No tangent is a valid answer here: the function succeeds, `t` must not be used, and callers
    // have to test `undefined`.
    if (nested == ZK_NO_TANGENT) {
        undefined = true;
        return true;
    }
    return st.Take(nested);
}

}  // namespace

// Gathers points from all members into one list and classifies them together. `normal` is written
// only for planar and non-planar strings, so callers should give it a value beforehand.
void ZKComplexStringCheckScope(const GComplexString* cs, unsigned char* scope, tagGUnitVector* normal, long* status)
{
    Status st(status);
    if (!Usable(cs) || scope == nullptr || normal == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    PointList pts(PointBound(*cs));
    if (!pts.ok())
        return (void)st.Fail(ZK_NO_MEMORY);
    for (std::uint32_t i = 0; i < cs->numCurves; ++i)
        if (!MemberPoints(cs->pCurves[i], pts, st))
            return;
    // A closed string repeats its first point at the end, and the repeat is dropped. A square
    // drawn as a five-point line string is classified on four points.
    if (pts.size() > 1 && pts.back().IsEqual(pts.front()))
        pts.pop_back();
    // A string of members without points has nothing to classify (and no point 0 to read).
    if (pts.empty())
        return (void)st.Fail(ZK_INVALID_ARG);
    const PointList& buffer = pts;
    const long count = static_cast<long>(pts.size());
    unsigned char found = UNKNOWN;
    if (!Run(st, [&](long* s) { ZKSetScope(count, Raw(buffer.data()[0]), 0, nullptr, &found, s); }))
        return;
    *scope = found;
    // Only these two kinds get a fitted plane; for the other kinds the function ends here with
    // success.
    if (found == PLANAR || found == NON_PLANAR) {
        long kind = 0, rc = BSSUCC;
        double point[3], dir[3];
        // The normal comes from a least-squares fit, so for a non-planar string it belongs to the
        // best plane through the points. Where the direction of travel matters, use
        // ZKComplexStringOrientNorm.
        BSLeastSquaresPointLinePlane(count, Raw(buffer.data()[0]), nullptr, 3, &kind, point, dir, nullptr, &rc);
        if (!st.Library(rc))
            return;
        *normal = BuildUnitVector(dir[0], dir[1], dir[2]);
    }
}

void ZKGComplexStringSetScope(GComplexString* cs, long* status)
{
    Status st(status);
    unsigned char scope = UNKNOWN;
    tagGUnitVector normal{};
    // The stored scope changes only on success. A null string is rejected inside the call, so `cs`
    // is not dereferenced in that case.
    if (Run(st, [&](long* s) { ZKComplexStringCheckScope(cs, &scope, &normal, s); }))
        cs->scope = scope;
}

// Compares the two ends of the string first and looks at tangents only when they meet. An open
// string therefore never needs a tangent.
void ZKGComplexStringSetForm(GComplexString* cs, long* status)
{
    Status st(status);
    tagGPosition start{}, end{};
    if (!Usable(cs) || !EndPoints(*cs, start, end, st))
        return (void)st.Fail(ZK_INVALID_ARG);
    if (!start.IsEqual(end)) {
        cs->form = FORM_OPEN;
        return;
    }
    // Stored before the tangents are examined, so that each early return below leaves the string
    // marked as closed.
    cs->form = FORM_CLOSED;
    tagGUnitVector t0{}, t1{};
    bool undefined = false;
    if (!MemberTangent(cs->pCurves[0], false, t0, undefined, st) || undefined)
        return;
    if (!MemberTangent(cs->pCurves[cs->numCurves - 1], true, t1, undefined, st) || undefined)
        return;
    // Colinear vectors may still point opposite ways. Tangents (1,0,0) and (-1,0,0) have a dot
    // product of -1, so the string turns back on itself at the joint and stays plain closed.
    if (t0.IsColinear(t1) && Dot(Vec(t1), Vec(t0)) > 0.0)
        cs->form = FORM_CLOSED_WITH_TANGENT;
}

// A single member answers with its own normal. Several members are replaced by a closed polygon
// that follows them, whose normal the library computes. Only closed strings have an answer, so an
// open one fails.
void ZKComplexStringOrientNorm(const GComplexString* cs, tagGUnitVector* normal, long* status)
{
    Status st(status);
    tagGPosition start{}, end{};
    if (!Usable(cs) || normal == nullptr || !EndPoints(*cs, start, end, st))
        return (void)st.Fail(ZK_INVALID_ARG);
    if (!start.IsEqual(end))
        return (void)st.Fail(ZK_INVALID_ARG);
    if (cs->numCurves == 1) {
        const GTypedCurve& m = cs->pCurves[0];
        switch (m.type) {
        case GEOM_LINESTRING:
            Run(st, [&](long* s) { ZKLineStringOrientNorm(static_cast<const GLineString*>(m.pRecord), normal, s); });
            return;
        case GEOM_ELLIPSE:
            *normal = static_cast<const GEllipse*>(m.pRecord)->normal;
            return;
        case GEOM_ARC:
            *normal = static_cast<const GArc*>(m.pRecord)->normal;
            return;
        case GEOM_BSPCURVE:
            Run(st, [&](long* s) { ZKBspCurveOrientNorm(static_cast<const GBspCurve*>(m.pRecord), normal, s); });
            return;
        default:
            return (void)st.Fail(ZK_INVALID_ARG);
        }
    }
    PointList pts(PointBound(*cs));
    if (!pts.ok())
        return (void)st.Fail(ZK_STREAM_ERROR);
    auto take = [&](const tagGPosition& p) {
        // Repeated points would give the polygon an empty side, which the library refuses.
        if (pts.empty() || !pts.back().IsEqual(p))
            pts.push_back(p);
    };
    for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
        const GTypedCurve& m = cs->pCurves[i];
        switch (m.type) {
        case GEOM_LINE: {
            const GLine* l = static_cast<const GLine*>(m.pRecord);
            tagGPosition a{}, b{};
            long ignored = ZK_OK;
            ZKGPositionOnGLine(l, l->start, &a, &ignored);
            // Each line gives its start and middle; its end is left out because the next member
            // starts there. With parameters 0 and 4, the points are taken at 0 and 2.
            ZKGPositionOnGLine(l, 0.5 * (l->start + l->end), &b, &ignored);
            take(a);
            take(b);
            break;
        }
        case GEOM_LINESTRING: {
            const GLineString* l = static_cast<const GLineString*>(m.pRecord);
            if (l->pPoints == nullptr && l->numPoints != 0)
                return (void)st.Fail(ZK_INVALID_ARG);
            // The last point is left for the next member to supply. Writing the test as k + 1 also
            // keeps an empty line string from wrapping the unsigned count.
            for (std::uint32_t k = 0; k + 1 < l->numPoints; ++k)
                take(l->pPoints[k]);
            break;
        }
        case GEOM_ARC: {
            const GArc* a = static_cast<const GArc*>(m.pRecord);
            double sum = a->startAngle + a->endAngle;
            // An arc whose end angle is not beyond its start passes through zero, so a full turn
            // is added before halving. From 5 to 1 radians the sum is 6 + 6.28 = 12.28, and the
            // middle 6.14 lies on the arc, where 3 would not.
            if (a->endAngle <= a->startAngle)
                sum += kTwoPi;
            tagGPosition p{}, q{};
            if (!Run(st, [&](long* s) { ZKArcGetPositionFromParameter(a, a->startAngle, &p, s); }) ||
                !Run(st, [&](long* s) { ZKArcGetPositionFromParameter(a, 0.5 * sum, &q, s); }))
                return;
            take(p);
            // The middle point keeps the arc's bulge in the polygon. Without it, two half circles
            // would shrink to a segment traced there and back, which has no normal.
            take(q);
            break;
        }
        case GEOM_BSPCURVE: {
            const GBspCurve* b = static_cast<const GBspCurve*>(m.pRecord);
            if (b->pPoles == nullptr && b->numPoles != 0)
                return (void)st.Fail(ZK_INVALID_ARG);
            // Uses the control polygon in place of the curve, again without the last pole, which
            // the next member's start replaces.
            for (std::uint32_t k = 0; k + 1 < b->numPoles; ++k)
                take(b->pPoles[k]);
            break;
        }
        default:
            return (void)st.Fail(ZK_INVALID_ARG);
        }
    }
    if (pts.empty())
        return (void)st.Fail(ZK_INVALID_ARG);
    // Closes the polygon on its first point, unless the last point taken already equals it.
    take(pts.front());
    if (pts.size() < 3)
        return (void)st.Fail(ZK_INVALID_ARG);
    const PointList& polygon = pts;
    const long count = static_cast<long>(pts.size());
    LibraryCurve curve(st);
    long rc = BSSUCC;
    // Order 2 makes a curve of straight pieces, with one pole for each polygon point.
    BSAllocCurve(2, count, 0, 0, curve.address(), &rc);
    if (!st.Library(rc))
        return;
    std::int16_t closed = 0;
    BSPolylineToCurve(&rc, &count, Raw(polygon.data()[0]), curve.get(), &closed);
    if (!st.Library(rc))
        return;
    double n[3] = {0.0, 0.0, 0.0};
    BSCurveNormal(curve.get(), n, &rc);
    // The result is written only when the library succeeds, so a failure leaves the caller's
    // normal as it was.
    if (st.Library(rc))
        *normal = BuildUnitVector(n[0], n[1], n[2]);
}

// The string is kept when it already runs counter-clockwise about the direction (its normal
// on the direction's side) and reversed otherwise.
void ZKComplexStringOrient(const GComplexString* cs, const tagGUnitVector* dir, GComplexString* out, long* reversed,
                           long* status)
{
    Status st(status);
    if (!Usable(cs) || dir == nullptr || out == nullptr || reversed == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    tagGUnitVector normal{};
    // This call also enforces that the string is closed, so an open string fails here before `out`
    // or `reversed` is touched.
    if (!Run(st, [&](long* s) { ZKComplexStringOrientNorm(cs, &normal, s); }))
        return;
    // A normal at right angles to the direction gives zero and counts as agreement, so such a
    // string is copied as it is.
    if (Dot(Vec(normal), Vec(*dir)) >= 0.0) {
        *reversed = 0;
        Run(st, [&](long* s) { ZKGComplexStringCopy(cs, out, s); });
    } else {
        *reversed = 1;
        // The reversal frees the members `out` held before, so `out` must be an initialised record
        // even if it is empty.
        Run(st, [&](long* s) { ZKGComplexStringReverse(cs, out, s); });
    }
}

void ZKComplexStringExtrema(const GComplexString* cs, const double* origin, const double* dir, unsigned char* kind,
                            double* min, double* max, long* status)
{
    Status st(status);
    if (!Usable(cs) || origin == nullptr || dir == nullptr || kind == nullptr || min == nullptr || max == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    const tagGPosition o{origin[0], origin[1], origin[2]};
    const tagGUnitVector d{dir[0], dir[1], dir[2]};
    // Starting from an inverted range lets the first member set both limits without a special
    // case.
    double lo = kHuge, hi = -kHuge;
    for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
        unsigned char k = 0;
        double a = 0.0, b = 0.0;
        // The member's own kind is not used; the kind of the whole follows from the merged range.
        // Members spanning 1 to 4 and -2 to 3 give -2, 4 and kind 2, while kind 1 needs both
        // limits exactly equal.
        if (!Run(st, [&](long* s) { ZKTypedCurveExtrema(&cs->pCurves[i], o, d, &k, &a, &b, s); }))
            return;
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    }
    *min = lo;
    *max = hi;
    *kind = hi == lo ? 1 : 2;
}

void ZKComplexStringRangeBox(const GComplexString* cs, tagGBox* box, long* status)
{
    Status st(status);
    if (!Usable(cs) || box == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    tagGBox all{};
    for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
        tagGBox part{};
        if (!Run(st, [&](long* s) { ZKTypedCurveRangeBox(&cs->pCurves[i], &part, s); }))
            return;
        // The first box replaces the initial one instead of joining it, so the initial value
        // cannot widen the result. Ranges of 5 to 6 and 8 to 9 along one axis join to 5 to 9.
        if (i == 0)
            all = part;
        else
            all |= part;
    }
    *box = all;
}

// Separates the verdict from the status: a defect in the string sets `valid` to 0 with a good
// status, while the status reports arguments or computations that failed.
void ZKComplexStringValid(const GComplexString* cs, long* valid, long* status)
{
    Status st(status);
    if (cs == nullptr || valid == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    *valid = 1;
    // A null string was rejected above, so this catches a record with no members or no array,
    // which is an invalid string and not a bad call.
    if (!Usable(cs)) {
        *valid = 0;
        return;
    }
    tagGPosition previousEnd{};
    for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
        const GTypedCurve& m = cs->pCurves[i];
        // Nested strings are not allowed as members, so a string that has them must go through
        // ZKComplexStringFlatten before it can pass.
        if (m.type == GEOM_COMPLEXSTRING) {
            *valid = 0;
            continue;
        }
        int memberOk = 1;
        if (!Run(st, [&](long* s) { ZKTypedCurveValid(&m, &memberOk, s); }))
            return;
        if (memberOk == 0) {
            *valid = 0;
            continue;
        }
        tagGPosition a{}, b{};
        if (!Run(st, [&](long* s) { ZKGetGTypedCurveEndPts(&m, &a, &b, s); }))
            return;
        // Neighbours must join end to start in stored order. A member that fits only when reversed
        // fails here, and ZKGComplexStringChkPar can turn it round.
        if (i > 0 && !a.IsEqual(previousEnd))
            *valid = 0;
        previousEnd = b;
    }
    if (*valid == 0)
        return;  // the classifiers need members that are sound
    // The classifiers run on a copy of the header, so the caller's form and scope stay as stored.
    if (cs->form > FORM_CLOSED_PERIODIC) {
        *valid = 0;
    } else if (cs->form != FORM_UNKNOWN) {
        // The copy shares the member array with the original, which works because the classifier
        // writes only to the header. It must not be freed. A string stored as open whose ends meet
        // comes back closed, and so is found invalid.
        GComplexString probe = *cs;
        if (!Run(st, [&](long* s) { ZKGComplexStringSetForm(&probe, s); }))
            return;
        if (probe.form != cs->form)
            *valid = 0;
    }
    if (cs->scope > NON_PLANAR) {
        *valid = 0;
    } else if (cs->scope != UNKNOWN) {
        // The scope is handled like the form: an unknown value is accepted without a check, and a
        // known one must match what the members give.
        GComplexString probe = *cs;
        if (!Run(st, [&](long* s) { ZKGComplexStringSetScope(&probe, s); }))
            return;
        if (probe.scope != cs->scope)
            *valid = 0;
    }
}

void ZKBoundariesValid(const GBoundaries* b, long* valid, long* status)
{
    Status st(status);
    if (b == nullptr || valid == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    *valid = 1;
    // Count and array must be both present or both absent. No loops with a null array is valid; a
    // count without an array, or an array with a zero count, is not.
    if ((b->numBoundaries != 0) != (b->pBoundaries != nullptr)) {
        *valid = 0;
        return;
    }
    for (std::uint32_t i = 0; i < b->numBoundaries; ++i) {
        const GComplexString& loop = b->pBoundaries[i];
        long loopOk = 1;
        if (!Run(st, [&](long* s) { ZKComplexStringValid(&loop, &loopOk, s); }))
            return;
        if (loopOk == 0) {
            *valid = 0;
            // The end points of an unsound loop are not asked for, but the remaining loops are
            // still examined.
            continue;
        }
        tagGPosition start{}, end{};
        if (!EndPoints(loop, start, end, st))
            return;
        // A string can be valid and still open; as a boundary it must also return to its start.
        if (!start.IsEqual(end))
            *valid = 0;
    }
}
