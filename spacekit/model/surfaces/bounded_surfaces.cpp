// Bounded cones and planes built from curves: a cylinder swept from an arc or a whole ellipse
// along a vector, a parallelogram swept by a segment, and the cone, disc, annulus or sector a
// segment sweeps when it turns about an axis.  The builders write the trimming loops
// themselves; every block they allocate is attached to the output at once and counted, so a
// failure part-way leaves a record that its FreeMem releases completely.
#include "model_support.h"

#include <cstring>

using namespace spacekit;

namespace {

constexpr unsigned char kLine = 3, kEllipse = 15, kArc = 16;

// The loops of the record being built.
class LoopWriter {
public:
    LoopWriter(Status& st, GBoundaries& b) : st_(st), b_(b) {}

    // Appends a loop with room for `members` members; false (6) when the heap refuses.
    bool Open(std::uint32_t loops, std::uint32_t members, unsigned char form, unsigned char scope)
    {
        if (b_.pBoundaries == nullptr) {
            b_.pBoundaries = AllocArray<GComplexString>(loops);
            if (b_.pBoundaries == nullptr)
                return st_.Fail(ZK_NO_MEMORY);
            b_.numBoundaries = 0;
        }
        GComplexString& loop = b_.pBoundaries[b_.numBoundaries++];
        loop.form = form;
        loop.scope = scope;
        loop.numCurves = 0;
        loop.pCurves = AllocArray<GTypedCurve>(members);
        if (loop.pCurves == nullptr)
            return st_.Fail(ZK_NO_MEMORY);
        return true;
    }
    template <typename R>
    bool Add(unsigned char type, const R& record)
    {
        static_assert(sizeof(R) <= ZK_CURVE_BLOCK_SIZE, "a member fits a curve block");
        GComplexString& loop = b_.pBoundaries[b_.numBoundaries - 1];
        void* block = AllocZeroed(1, ZK_CURVE_BLOCK_SIZE);
        if (block == nullptr)
            return st_.Fail(ZK_NO_MEMORY);
        std::memcpy(block, &record, sizeof(R));
        loop.pCurves[loop.numCurves].pRecord = block;
        loop.pCurves[loop.numCurves].type = type;
        ++loop.numCurves;
        return true;
    }
    bool AddLine(const tagGPosition& a, const tagGPosition& b)
    {
        GLine line{};
        return Run(st_, [&](long* s) { ZKGLineBy2Pts(&a, &b, &line, s); }) && Add(kLine, line);
    }

private:
    Status& st_;
    GBoundaries& b_;
};

void StartLoops(GBoundaries& b)
{
    b.pBoundaries = nullptr;
    b.numBoundaries = 0;
}

// The arc on ellipse e (any normal) from a to b, its angles read from the two points.
bool ArcBetween(Status& st, const GEllipse& e, const tagGPosition& a, const tagGPosition& b, GArc& arc)
{
    arc = GArc{e.center, e.normal, e.majorAxis, e.minorMajorRatio, 0.0, 0.0};
    return Run(st, [&](long* s) { ZKGetGEllipseParFromGPosition(&e, &a, &arc.startAngle, s); }) &&
           Run(st, [&](long* s) { ZKGetGEllipseParFromGPosition(&e, &b, &arc.endAngle, s); });
}

// Checks the sweep vector of a cylinder: not zero, along the curve's normal.
bool CylinderVector(Status& st, const tagGUnitVector& n, const tagGVector* vec, tagGUnitVector& d)
{
    if (vec == nullptr || Length(*vec) < kEpsilon)
        return st.Fail(ZK_INVALID_ARG);
    d = Unit(*vec);
    if (Length(Cross(Vec(n), Vec(d))) > 0.5 * GetDistanceTolerance())
        return st.Fail(ZK_INVALID_ARG);
    return true;
}

void CylinderHeader(const GEllipse& e, const tagGUnitVector& d, GCone& out)
{
    out.ellipse = e;
    out.sineAngle = 0.0;
    out.cosineAngle = 1.0;
    out.reverseU = Dot(Vec(e.normal), Vec(d)) < 0 ? 1 : 0;
    out.uvRange = UV_RANGE_BOUNDARIES;
    out.cappedWPlanes = 0;
}

// What the axis builders share: the segment's ends, their feet on the axis and distances from
// it, and the ends turned by the sweep.
struct Sweep {
    tagGPosition P0{}, P1{}, F0{}, F1{}, T0{}, T1{};
    double r0 = 0, r1 = 0;
    bool touches0 = false, touches1 = false;
    bool full = false;
    double sense = 1.0;  // the sign of the sweep
    double angle = 0.0;  // its size
    tagGUnitVector axis{};
};

// Ends, the position test and the turned ends.  `cone` selects the cone builder's rules.
bool PrepareSweep(Status& st, const GLine& line, const tagGPosition& axisPoint, const tagGUnitVector& axisDir,
                  double sweep, bool cone, Sweep& w)
{
    const double tol = GetDistanceTolerance();
    if (Length(Vec(axisDir)) < kEpsilon || !std::isfinite(sweep))
        return st.Fail(ZK_INVALID_ARG);
    w.axis = Unit(Vec(axisDir));
    const double cosine = Dot(Vec(w.axis), Vec(line.direction));
    const bool perpendicular = std::fabs(cosine) <= 0.5 * tol;
    if (perpendicular == cone)
        return st.Fail(ZK_INVALID_ARG);
    if (!Run(st, [&](long* s) { ZKGetGLineEndPts(&line, &w.P0, &w.P1, s); }))
        return false;
    std::int16_t parallel = 0;
    double distance = 0, c1[3], c2[3];
    long rc = BSSUCC;
    BSLineLineClosestPoints(&rc, Raw(axisPoint), Raw(line.rootPoint), Raw(w.axis), Raw(line.direction), &parallel,
                            &distance, c1, c2);
    if (!st.Library(rc))
        return false;
    const double tolParam = tol / std::fmax(line.end - line.start, 1.0);
    const tagGPosition meet = Pos(c2[0], c2[1], c2[2]);
    const bool meets = parallel == 0 && distance <= tol;
    auto crossesInside = [&]() {
        double t = 0;
        if (!Run(st, [&](long* s) { ZKGetGLineParFromGPosition(&line, &meet, &t, s); }))
            return true;
        if (t > line.start + tolParam && t < line.end - tolParam) {
            st.Fail(ZK_INVALID_ARG);
            return true;
        }
        return false;
    };
    if (cone) {
        if (parallel == 0 && distance > tol)
            return st.Fail(ZK_INVALID_ARG);
        if (parallel != 0 && distance < tol)
            return st.Fail(ZK_INVALID_ARG);
        if (parallel == 0 && crossesInside())
            return false;
    } else if (meets && crossesInside()) {
        return false;
    }
    const tagGPosition a1 = Add(axisPoint, Vec(w.axis));
    BSProjectPointOnLine(&rc, Raw(w.P0), Raw(axisPoint), Raw(a1), Raw(w.F0));
    if (!st.Library(rc))
        return false;
    BSProjectPointOnLine(&rc, Raw(w.P1), Raw(axisPoint), Raw(a1), Raw(w.F1));
    if (!st.Library(rc))
        return false;
    w.r0 = Length(Diff(w.P0, w.F0));
    w.r1 = Length(Diff(w.P1, w.F1));
    w.touches0 = w.r0 < tol;
    w.touches1 = w.r1 < tol;
    const std::int16_t ccw = 1;
    BSRotatePoint(&rc, Raw(axisPoint), Raw(a1), &ccw, &sweep, Raw(w.P0), Raw(w.T0));
    if (!st.Library(rc))
        return false;
    BSRotatePoint(&rc, Raw(axisPoint), Raw(a1), &ccw, &sweep, Raw(w.P1), Raw(w.T1));
    if (!st.Library(rc))
        return false;
    w.sense = sweep < 0 ? -1.0 : 1.0;
    w.angle = std::fabs(sweep);
    // The farther end coming back to its place is a full turn only for a sweep of about a turn:
    // a sweep near 0 leaves it in place too, and sweeps nothing.
    const bool farther1 = w.r1 >= w.r0;
    const tagGVector moved = farther1 ? Diff(w.T1, w.P1) : Diff(w.P0, w.T0);
    const bool inPlace = Dot(moved, moved) < tol * tol;
    if (inPlace && w.angle < kPi)
        return st.Fail(ZK_INVALID_ARG);
    w.full = inPlace;
    return true;
}

GEllipse Circle(const tagGPosition& centre, const tagGPosition& through, double r, const tagGUnitVector& normal)
{
    return GEllipse{centre, normal, Scale(r, Vec(Unit(Diff(through, centre)))), 1.0};
}

// The partial-turn loop after its first member: the arc at P1, the line back from the turned
// P1 to the turned P0, the arc back to P0; arcs at ends on the axis left out.  A negative
// sweep turns the arcs' normals round, so that each arc is the one the sweep names.
bool PartialTurnTail(LoopWriter& loops, const Sweep& w)
{
    const tagGUnitVector forward = w.sense > 0 ? w.axis : Unit(Neg(Vec(w.axis)));
    const tagGUnitVector backward = Unit(Neg(Vec(forward)));
    if (!w.touches1) {
        const GEllipse e = Circle(w.F1, w.P1, w.r1, forward);
        if (!loops.Add(kArc, GArc{e.center, e.normal, e.majorAxis, 1.0, 0.0, w.angle}))
            return false;
    }
    if (!loops.AddLine(w.T1, w.T0))
        return false;
    if (!w.touches0) {
        const GEllipse e = Circle(w.F0, w.T0, w.r0, backward);
        if (!loops.Add(kArc, GArc{e.center, e.normal, e.majorAxis, 1.0, 0.0, w.angle}))
            return false;
    }
    return true;
}

}  // namespace

void ZKBoundedConeByArcVec(const GArc* arc, const tagGVector* vec, GCone* out, long* status)
{
    Status st(status);
    if (arc == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGUnitVector d{};
    if (!CylinderVector(st, arc->normal, vec, d))
        return;
    const GEllipse base{arc->center, arc->normal, arc->majorAxis, arc->minorMajorRatio};
    CylinderHeader(base, d, *out);
    StartLoops(out->boundaries);
    tagGPosition S{}, E{};
    if (!Run(st, [&](long* s) { ZKGetGArcEndPts(arc, &S, &E, s); }))
        return;
    const tagGPosition S2 = Add(S, *vec), E2 = Add(E, *vec);
    const tagGUnitVector flipped = Unit(Neg(Vec(arc->normal)));
    LoopWriter loops(st, out->boundaries);
    if (!loops.Open(1, 4, FORM_CLOSED, NON_PLANAR))
        return;
    GArc a{};
    if (out->reverseU == 0) {
        const GEllipse top{Add(arc->center, *vec), flipped, arc->majorAxis, arc->minorMajorRatio};
        if (!loops.Add(kArc, *arc) || !loops.AddLine(E, E2) || !ArcBetween(st, top, E2, S2, a) || !loops.Add(kArc, a) ||
            !loops.AddLine(S2, S))
            return;
    } else {
        const GEllipse under{arc->center, flipped, arc->majorAxis, arc->minorMajorRatio};
        GArc moved = *arc;
        moved.center = Add(arc->center, *vec);
        if (!ArcBetween(st, under, E, S, a) || !loops.Add(kArc, a) || !loops.AddLine(S, S2) ||
            !loops.Add(kArc, moved) || !loops.AddLine(E2, E))
            return;
    }
}

void ZKBoundedConeByEllipseVec(const GEllipse* ellipse, const tagGVector* vec, GCone* out, long* status)
{
    Status st(status);
    if (ellipse == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGUnitVector d{};
    if (!CylinderVector(st, ellipse->normal, vec, d))
        return;
    CylinderHeader(*ellipse, d, *out);
    StartLoops(out->boundaries);
    const tagGUnitVector n = ellipse->normal, m = Unit(Neg(Vec(n)));
    const bool rev = out->reverseU == 1;
    const GEllipse bottom{ellipse->center, rev ? m : n, ellipse->majorAxis, ellipse->minorMajorRatio};
    const GEllipse top{Add(ellipse->center, *vec), rev ? n : m, ellipse->majorAxis, ellipse->minorMajorRatio};
    LoopWriter loops(st, out->boundaries);
    if (!loops.Open(2, 1, FORM_CLOSED_WITH_TANGENT, PLANAR) || !loops.Add(kEllipse, bottom))
        return;
    if (!loops.Open(2, 1, FORM_CLOSED_WITH_TANGENT, PLANAR))
        return;
    loops.Add(kEllipse, top);
}

void ZKBoundedPlaneByLineVec(const GLine* line, const tagGVector* vec, GPlane* out, long* status)
{
    Status st(status);
    if (line == nullptr || vec == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (Length(*vec) < kEpsilon) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector n = Cross(Vec(line->direction), Vec(Unit(*vec)));
    if (Length(n) < 0.5 * GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition P0{}, P1{};
    if (!Run(st, [&](long* s) { ZKGetGLineEndPts(line, &P0, &P1, s); }))
        return;
    out->normal = Unit(n);
    out->rootPoint = P0;
    out->uDirection = line->direction;
    out->reverseV = 0;
    out->uvRange = UV_RANGE_BOUNDARIES;
    StartLoops(out->boundaries);
    const tagGPosition Q0 = Add(P0, *vec), Q1 = Add(P1, *vec);
    LoopWriter loops(st, out->boundaries);
    if (!loops.Open(1, 4, FORM_CLOSED, PLANAR))
        return;
    if (loops.AddLine(P0, P1) && loops.AddLine(P1, Q1) && loops.AddLine(Q1, Q0))
        loops.AddLine(Q0, P0);
}

void ZKBoundedGConeByAxisGLine(const GLine* line, tagGPosition axisPoint, tagGUnitVector axisDir, double sweep,
                               GCone* out, long* status)
{
    Status st(status);
    if (line == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    StartLoops(out->boundaries);
    Sweep w;
    if (!PrepareSweep(st, *line, axisPoint, axisDir, sweep, true, w))
        return;
    const double along = Dot(Vec(w.axis), Vec(line->direction));
    // The base: the circle at the end farther from the axis, normal along the axis.
    const bool base0 = w.r0 >= w.r1;
    out->ellipse = base0 ? Circle(w.F0, w.P0, w.r0, w.axis) : Circle(w.F1, w.P1, w.r1, w.axis);
    const double tol = GetDistanceTolerance();
    if (Length(Cross(Vec(w.axis), Vec(line->direction))) <= 0.5 * tol) {
        out->sineAngle = 0.0;
        out->cosineAngle = 1.0;
    } else {
        const double alpha = std::acos(std::fmin(1.0, std::fabs(along)));
        out->sineAngle = std::sin(alpha);
        out->cosineAngle = std::cos(alpha);
        // A cone whose narrower end lies further along the axis than its base narrows along the
        // base normal: a negative sine says so, and keeps the apex where the segment points.
        const tagGPosition narrow = base0 ? w.F1 : w.F0, wide = base0 ? w.F0 : w.F1;
        if (Dot(Diff(narrow, wide), Vec(w.axis)) > 0)
            out->sineAngle = -out->sineAngle;
    }
    out->reverseU = along < 0 ? 1 : 0;
    out->uvRange = UV_RANGE_BOUNDARIES;
    out->cappedWPlanes = 0;
    LoopWriter loops(st, out->boundaries);
    if (w.full) {
        const tagGUnitVector n0 = along >= 0 ? w.axis : Unit(Neg(Vec(w.axis)));
        const tagGUnitVector n1 = Unit(Neg(Vec(n0)));
        const std::uint32_t count = (w.touches0 || w.touches1) ? 1 : 2;
        if (!w.touches0 && (!loops.Open(count, 1, FORM_CLOSED_WITH_TANGENT, PLANAR) ||
                            !loops.Add(kEllipse, Circle(w.F0, w.P0, w.r0, n0))))
            return;
        if (!w.touches1 && loops.Open(count, 1, FORM_CLOSED_WITH_TANGENT, PLANAR))
            loops.Add(kEllipse, Circle(w.F1, w.P1, w.r1, n1));
        return;
    }
    if (!loops.Open(1, 4, FORM_CLOSED, NON_PLANAR) || !loops.Add(kLine, *line))
        return;
    PartialTurnTail(loops, w);
}

void ZKBoundedGPlaneByAxisGLine(const GLine* line, tagGPosition axisPoint, tagGUnitVector axisDir, double sweep,
                                GPlane* out, long* status)
{
    Status st(status);
    if (line == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    StartLoops(out->boundaries);
    Sweep w;
    if (!PrepareSweep(st, *line, axisPoint, axisDir, sweep, false, w))
        return;
    // A perpendicular segment turns in one plane: both feet are one point of the axis.
    w.F1 = w.F0;
    w.r1 = Length(Diff(w.P1, w.F0));
    w.touches1 = w.r1 < GetDistanceTolerance();
    if (w.r1 < w.r0) {
        std::swap(w.P0, w.P1);
        std::swap(w.T0, w.T1);
        std::swap(w.r0, w.r1);
        std::swap(w.touches0, w.touches1);
    }
    out->rootPoint = line->rootPoint;
    out->normal = w.axis;
    out->uDirection = line->direction;
    out->reverseV = 0;
    out->uvRange = UV_RANGE_BOUNDARIES;
    LoopWriter loops(st, out->boundaries);
    if (w.full) {
        // The hole of the annulus is as wide as the segment comes near the axis, which may be
        // nearer than either end.
        double inner = w.r0;
        const tagGVector d = Vec(line->direction);
        const double t = Dot(Diff(w.F0, w.P0), d) / Dot(d, d);
        const tagGPosition nearest = Add(w.P0, t, d);
        const double toNearest = Dot(Diff(nearest, w.P0), Diff(w.P1, w.P0));
        if (toNearest > 0 && toNearest < Dot(Diff(w.P1, w.P0), Diff(w.P1, w.P0)))
            inner = std::fmin(inner, Length(Diff(nearest, w.F0)));
        const bool disc = w.touches0 || inner < GetDistanceTolerance();
        const std::uint32_t count = disc ? 1 : 2;
        if (!loops.Open(count, 1, FORM_CLOSED_WITH_TANGENT, PLANAR) ||
            !loops.Add(kEllipse, Circle(w.F0, w.P1, w.r1, w.axis)))
            return;
        if (!disc && loops.Open(count, 1, FORM_CLOSED_WITH_TANGENT, PLANAR)) {
            const tagGPosition through = inner < w.r0 ? nearest : w.P0;
            loops.Add(kEllipse, Circle(w.F0, through, inner, Unit(Neg(Vec(w.axis)))));
        }
        return;
    }
    if (!loops.Open(1, 4, FORM_CLOSED, PLANAR) || !loops.AddLine(w.P0, w.P1))
        return;
    PartialTurnTail(loops, w);
}
