// Self intersections of typed curves in their own parameters, and their images under a
// similarity (every kind kept) and under a general homogeneous 4x4 matrix (a kind kept only where
// the image is still of that kind, else a B-spline curve, a line or a point).
#include "conic_support.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace spacekit;

namespace {

bool TransformInto(const GTypedCurve* from, const tagGTransf& Tref, GTypedCurve* to, bool fresh, Status& st);

bool LineStringUsable(const GLineString* ls)
{
    return ls != nullptr && ls->numPoints >= 1 && ls->pPoints != nullptr;
}

// The curve moved by T into `out`, whose missing arrays are allocated here; on a failure what
// this call allocated is released again and its pointers reset.  Scope and form are affine
// invariants and are kept.
bool TransformBsp(const GBspCurve& in, const tagGTransf& T, GBspCurve& out, Status& st)
{
    if (in.pPoles == nullptr || in.pKnots == nullptr || (in.rational != 0 && in.pWeights == nullptr))
        return st.Fail(ZK_INVALID_ARG);
    // Existing arrays must have room for the source's.
    if (&in != &out && out.pPoles != nullptr && (out.numPoles < in.numPoles || out.numKnots < in.numKnots))
        return st.Fail(ZK_INVALID_ARG);
    const bool newPoles = out.pPoles == nullptr;
    const bool newKnots = out.pKnots == nullptr;
    const bool newWeights = in.rational != 0 && out.pWeights == nullptr;
    const bool newCurve = in.pCurve != nullptr && out.pCurve == nullptr;
    auto undo = [&]() {
        if (newPoles) {
            ZKFree(out.pPoles);
            out.pPoles = nullptr;
        }
        if (newKnots) {
            ZKFree(out.pKnots);
            out.pKnots = nullptr;
        }
        if (newWeights) {
            ZKFree(out.pWeights);
            out.pWeights = nullptr;
        }
        if (newCurve && out.pCurve != nullptr) {
            long ignored = ZK_OK;
            ZKGTypedCurveFreeMem(out.pCurve, &ignored);
            ZKFree(out.pCurve);
            out.pCurve = nullptr;
        }
        return false;
    };
    if ((newPoles && (out.pPoles = AllocArray<tagGPosition>(in.numPoles)) == nullptr) ||
        (newKnots && (out.pKnots = AllocArray<double>(in.numKnots)) == nullptr) ||
        (newWeights && (out.pWeights = AllocArray<double>(in.numPoles)) == nullptr) ||
        (newCurve && (out.pCurve = AllocArray<GTypedCurve>(1)) == nullptr)) {
        st.Fail(ZK_NO_MEMORY);
        return undo();
    }
    if (in.pCurve != nullptr && !Run(st, [&](long* s) { ZKTypedCurveTransform(in.pCurve, &T, out.pCurve, s); }))
        return undo();
    // Lengths scale with a similarity; any other map leaves the length to be computed again.
    const double rowLength = Length(Vec(T.matrix.m[0][0], T.matrix.m[0][1], T.matrix.m[0][2]));
    const bool similar = IsConformal(T.matrix);
    std::vector<tagGPosition> poles(in.pPoles, in.pPoles + in.numPoles);
    for (std::uint32_t i = 0; i < in.numPoles; ++i) {
        tagGPosition p = poles[i];
        p *= T;
        out.pPoles[i] = p;
    }
    if (in.rational != 0 && out.pWeights != in.pWeights)
        std::copy(in.pWeights, in.pWeights + in.numPoles, out.pWeights);
    if (out.pKnots != in.pKnots)
        std::copy(in.pKnots, in.pKnots + in.numKnots, out.pKnots);
    out.length = in.length < 0.0 || !similar ? -1.0 : in.length * std::fabs(T.scaling) * rowLength;
    out.numPoles = in.numPoles;
    out.numKnots = in.numKnots;
    out.rational = in.rational;
    out.order = in.order;
    out.form = in.form;
    out.scope = in.scope;
    out.properties = in.properties;
    if (in.pCurve == nullptr && out.pCurve != nullptr && &in != &out) {
        long ignored = ZK_OK;
        ZKGTypedCurveFreeMem(out.pCurve, &ignored);
        ZKFree(out.pCurve);
        out.pCurve = nullptr;
    }
    return true;
}

}  // namespace

void ZKTypedCurveTransform(const GTypedCurve* from, const tagGTransf* T, GTypedCurve* to, long* status)
{
    Status st(status);
    if (from == nullptr || T == nullptr || to == nullptr || from->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (std::fabs(GetDeterminant(T->matrix)) < GetRelativeTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A destination block that holds another kind is shaped wrongly for this one (its array
    // pointers sit where the new kind keeps other fields): its arrays go and it starts empty.
    if (to != from && to->pRecord != nullptr && to->pRecord != from->pRecord && to->type != from->type) {
        long released = ZK_OK;
        ZKGTypedCurveFreeMem(to, &released);
        if (!st.Take(released))
            return;
        to->pRecord = nullptr;
    }
    const bool fresh = to->pRecord == nullptr;
    if (fresh) {
        to->pRecord = AllocZeroed(1, ZK_CURVE_BLOCK_SIZE);
        if (to->pRecord == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
    }
    const unsigned char type = from->type;
    to->type = type;
    if (!TransformInto(from, *T, to, fresh, st) && fresh) {
        // What this call allocated goes again, arrays first.
        long ignored = ZK_OK;
        ZKGTypedCurveFreeMem(to, &ignored);
        to->pRecord = nullptr;
    }
}

namespace {

bool TransformInto(const GTypedCurve* from, const tagGTransf& Tref, GTypedCurve* to, bool fresh, Status& st)
{
    const tagGTransf* T = &Tref;
    const unsigned char type = from->type;
    const void* a = from->pRecord;
    void* b = to->pRecord;
    switch (type) {
    case GEOM_LINE:
        return Run(st, [&](long* s) { ZKLineTransform(static_cast<const GLine*>(a), T, static_cast<GLine*>(b), s); });
    case GEOM_LINESTRING: {
        const GLineString& l = *static_cast<const GLineString*>(a);
        const GLineString& r = *static_cast<const GLineString*>(b);
        if (!LineStringUsable(&l))
            return st.Fail(ZK_INVALID_ARG);
        // Existing points must have room for the source's (their count says how many there are).
        if (r.pPoints != nullptr && &r != &l && r.numPoints < l.numPoints)
            return st.Fail(ZK_INVALID_ARG);
        return Run(st, [&](long* s) { ZKLineStringTransform(&l, T, static_cast<GLineString*>(b), s); });
    }
    case GEOM_ELLIPSE:
        return Run(
            st, [&](long* s) { ZKEllipseTransform(static_cast<const GEllipse*>(a), T, static_cast<GEllipse*>(b), s); });
    case GEOM_ARC:
        return Run(st, [&](long* s) { ZKArcTransform(static_cast<const GArc*>(a), T, static_cast<GArc*>(b), s); });
    case GEOM_COMPLEXSTRING: {
        const GComplexString& c = *static_cast<const GComplexString*>(a);
        GComplexString& r = *static_cast<GComplexString*>(b);
        if (fresh && a != b &&
            !Run(st, [&](long* s) { ZKComplexStringAllocFrmGTypedCurve(c.numCurves, c.pCurves, &r, s); }))
            return false;
        if (r.pCurves == nullptr || r.numCurves < c.numCurves)
            return st.Fail(ZK_INVALID_ARG);
        for (std::uint32_t i = 0; i < c.numCurves; ++i)
            if (!Run(st, [&](long* s) { ZKTypedCurveTransform(&c.pCurves[i], T, &r.pCurves[i], s); }))
                return false;
        r.numCurves = c.numCurves;
        r.form = c.form;
        r.scope = c.scope;
        break;
    }
    case GEOM_BSPCURVE:
        return TransformBsp(*static_cast<const GBspCurve*>(a), *T, *static_cast<GBspCurve*>(b), st);
    default:
        return st.Fail(ZK_INVALID_ARG);
    }
    return true;
}

}  // namespace


// ---------------------------------------------------------------------------------------------
// Self intersection
// ---------------------------------------------------------------------------------------------

namespace {

// The library's six result arrays, released through the library on every path.
struct LibraryArrays {
    double* p1 = nullptr;
    double* p2 = nullptr;
    double* a = nullptr;
    double* b = nullptr;
    double* c = nullptr;
    double* d = nullptr;
    ~LibraryArrays()
    {
        for (double* x : {p1, p2, a, b, c, d})
            BSFreeMemory(x);
    }
};

// Maps a parameter of the interchange curve of a line string (order 2, one span per side with
// chord-length knots over the points left after dropping repeated ones) to arc length along the
// line string: the side is found by the knots, the distance by the fraction along that side.
class LineStringParams {
public:
    explicit LineStringParams(const ZDLbsp_curve& c) : curve_(c)
    {
        sums_.push_back(0.0);
        for (long i = 1; i < c.numPoles; ++i) {
            const double* p = c.poles + 3 * (i - 1);
            const double* q = c.poles + 3 * i;
            sums_.push_back(sums_.back() + std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                                                     (q[2] - p[2]) * (q[2] - p[2])));
        }
    }
    double operator()(double u) const
    {
        // Side i runs over knots[i + 1]..knots[i + 2].
        long i = 0;
        while (i + 2 < curve_.numPoles && u >= curve_.knots[i + 2])
            ++i;
        const double k0 = curve_.knots[i + 1], k1 = curve_.knots[i + 2];
        const double f = k1 > k0 ? (u - k0) / (k1 - k0) : 0.0;
        return sums_[i] + f * (sums_[i + 1] - sums_[i]);
    }

private:
    const ZDLbsp_curve& curve_;
    std::vector<double> sums_;
};

// The member index of each share of a complex string's interchange curve: members that
// collapse to a point get no share of it.
bool ComplexShares(const GComplexString& cs, std::vector<std::uint32_t>& shares, Status& st)
{
    for (std::uint32_t i = 0; i < cs.numCurves; ++i) {
        LibraryCurve piece(st);
        if (!Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(&cs.pCurves[i], piece.address(), s); }))
            return false;
        std::int16_t degenerate = 0;
        long rc = BSSUCC;
        BSCurveIsDegenerate(piece.get(), &degenerate, &rc);
        if (!st.Library(rc))
            return false;
        if (degenerate == 0)
            shares.push_back(i);
    }
    if (shares.empty())
        shares.push_back(0);
    return true;
}

// A complex-string parameter from a parameter of its interchange curve: the member is the one
// whose share holds u, the fraction is that member's own parameter of the point at u, placed
// in the member's range.  Recomputed from the point because the library runs each member over
// its normalised knots, which are not the member's own parameters.
bool ComplexParam(const GComplexString& cs, const std::vector<std::uint32_t>& shares, const ZDLbsp_curve& c, double u,
                  double& t, Status& st)
{
    const double lo = c.knots[c.order - 1], hi = c.knots[c.numPoles];
    const double share = hi > lo ? (u - lo) / (hi - lo) * shares.size() : 0.0;
    std::size_t k = share <= 0.0 ? 0 : static_cast<std::size_t>(share);
    if (k >= shares.size())
        k = shares.size() - 1;
    const std::uint32_t member = shares[k];
    double xyz[3];
    long rc = BSSUCC;
    BSCurveEvalDerivs(&c, u, 0, xyz, &rc);
    if (!st.Library(rc))
        return false;
    const tagGPosition p = Pos(xyz[0], xyz[1], xyz[2]);
    const GTypedCurve& m = cs.pCurves[member];
    double own = 0.0, mlo = 0.0, mhi = 0.0;
    if (!Run(st, [&](long* s) { ZKGetGTypedCurveParFromGPosition(&m, &p, &own, s); }) ||
        !Run(st, [&](long* s) { ZKTypedCurveGetParameterRange(&m, &mlo, &mhi, s); }))
        return false;
    if (m.type == GEOM_ARC && own < mlo)
        own += kTwoPi;
    double f = mhi > mlo ? (own - mlo) / (mhi - mlo) : 0.0;
    f = std::min(1.0, std::max(0.0, f));
    t = member + f;
    return true;
}

}  // namespace

void ZKTypedCurveSelfIntersect(const GTypedCurve* tc, int* numPoints, double** params1, double** params2,
                               int* numOverlaps, double** overlapStart1, double** overlapEnd1, double** overlapStart2,
                               double** overlapEnd2, long* status)
{
    Status st(status);
    double** outs[6] = {params1, params2, overlapStart1, overlapEnd1, overlapStart2, overlapEnd2};
    if (numPoints == nullptr || numOverlaps == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *numPoints = 0;
    *numOverlaps = 0;
    for (double** o : outs) {
        if (o == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        *o = nullptr;
    }
    if (tc == nullptr || tc->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve curve(st);
    if (!Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(tc, curve.address(), s); }))
        return;
    LibraryArrays lib;
    long np = 0, no = 0, rc = BSSUCC;
    BSCurveSelfIntersect(&rc, curve.get(), &np, &lib.p1, &lib.p2, &no, &lib.a, &lib.b, &lib.c, &lib.d);
    if (!st.Library(rc))
        return;
    // Parameters of the typed curve: B-spline curves keep the library's, line strings and
    // complex strings are mapped back; the other kinds do not cross themselves.
    const ZDLbsp_curve& c = *curve.get();
    std::vector<std::uint32_t> shares;
    std::unique_ptr<LineStringParams> arcLength;
    if (tc->type == GEOM_LINESTRING)
        arcLength.reset(new LineStringParams(c));
    if (tc->type == GEOM_COMPLEXSTRING && (np > 0 || no > 0) &&
        !ComplexShares(*static_cast<const GComplexString*>(tc->pRecord), shares, st))
        return;
    auto convert = [&](double u, double& t) {
        switch (tc->type) {
        case GEOM_BSPCURVE:
            t = u;
            return true;
        case GEOM_LINESTRING:
            t = (*arcLength)(u);
            return true;
        case GEOM_COMPLEXSTRING:
            return ComplexParam(*static_cast<const GComplexString*>(tc->pRecord), shares, c, u, t, st);
        default:
            t = u;
            return true;
        }
    };
    double* made[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    auto undo = [&]() {
        for (double*& m : made) {
            ZKFree(m);
            m = nullptr;
        }
    };
    const double* source[6] = {lib.p1, lib.p2, lib.a, lib.b, lib.c, lib.d};
    for (int k = 0; k < 6; ++k) {
        const long n = k < 2 ? np : no;
        if (n <= 0)
            continue;
        made[k] = AllocArray<double>(n);
        if (made[k] == nullptr) {
            undo();
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        for (long i = 0; i < n; ++i)
            if (!convert(source[k][i], made[k][i])) {
                undo();
                return;
            }
    }
    for (int k = 0; k < 6; ++k)
        *outs[k] = made[k];
    *numPoints = np;
    *numOverlaps = no;
}

// ---------------------------------------------------------------------------------------------
// Transform by a homogeneous 4x4 matrix
// ---------------------------------------------------------------------------------------------

namespace {

// Homogeneous image of p: the mapped point and its w (d[4c + r] is row r, column c).
struct Mapped {
    tagGPosition p;
    double w;
};

Mapped Map(const tagG4x4& D, const tagGPosition& p)
{
    const double* d = D.d;
    const double x = d[0] * p.x + d[4] * p.y + d[8] * p.z + d[12];
    const double y = d[1] * p.x + d[5] * p.y + d[9] * p.z + d[13];
    const double z = d[2] * p.x + d[6] * p.y + d[10] * p.z + d[14];
    const double w = d[3] * p.x + d[7] * p.y + d[11] * p.z + d[15];
    if (std::fabs(w) < kEpsilon)
        return Mapped{Pos(x, y, z), 0.0};
    return Mapped{Pos(x / w, y / w, z / w), w};
}

// Classification of image points by their least-squares fit: 1 they coincide, 2 they lie on a
// line, 3 in a plane, 4 not; with the fitted point for a point result.
bool Classify(const std::vector<tagGPosition>& pts, long& kind, tagGPosition& mean, Status& st)
{
    int fit = 0;
    tagGVector direction{};
    if (!Run(st, [&](long* s) { ZKLsqPtLnPl(static_cast<int>(pts.size()), pts.data(), &fit, &mean, &direction, s); }))
        return false;
    kind = fit;
    return true;
}

// What the 4x4 transform hands back.
struct Outcome {
    GTypedCurve curve{nullptr, 0};
    bool isPoint = false;
    tagGPosition point{};
};

bool NewBlock(Outcome& out, unsigned char type, Status& st)
{
    out.curve.pRecord = AllocZeroed(1, ZK_CURVE_BLOCK_SIZE);
    if (out.curve.pRecord == nullptr)
        return st.Fail(ZK_NO_MEMORY);
    out.curve.type = type;
    return true;
}

bool PointResult(Outcome& out, const tagGPosition& p)
{
    out.isPoint = true;
    out.point = p;
    return true;
}

bool LineResult(Outcome& out, const tagGPosition& a, const tagGPosition& b, Status& st)
{
    if (!NewBlock(out, GEOM_LINE, st))
        return false;
    return Run(st, [&](long* s) { ZKGLineBy2Pts(&a, &b, static_cast<GLine*>(out.curve.pRecord), s); });
}

// The line through the stretch a library curve covers, when the library finds it straight.
bool LineOfCurve(const ZDLbsp_curve* c, Outcome& out, bool& straight, Status& st)
{
    std::int16_t isLine = 0;
    double a[3], b[3];
    long rc = BSSUCC;
    BSCurveIsLine(c, &isLine, a, b, &rc);
    if (!st.Library(rc))
        return false;
    straight = isLine != 0;
    if (!straight)
        return true;
    return LineResult(out, Pos(a[0], a[1], a[2]), Pos(b[0], b[1], b[2]), st);
}

// The B-spline curve mapped by D: each pole becomes its image, and the homogeneous factor of
// that image joins the pole's weight, so that every point of the curve (not only its poles)
// maps to the image of the point.  An affine D leaves the weights as they were.  A curve
// whose image passes through infinity (a pole on or beyond the vanishing plane) is refused.
bool MapBsp(const GBspCurve& in, const tagG4x4& D, GBspCurve& out, Status& st)
{
    if (in.pPoles == nullptr || in.pKnots == nullptr || in.numPoles < 1 || (in.rational != 0 && in.pWeights == nullptr))
        return st.Fail(ZK_INVALID_ARG);
    std::vector<Mapped> images(in.numPoles);
    bool affine = true;
    for (std::uint32_t i = 0; i < in.numPoles; ++i) {
        images[i] = Map(D, in.pPoles[i]);
        if (images[i].w == 0.0 || (images[i].w > 0.0) != (images[0].w > 0.0))
            return st.Fail(ZK_INVALID_ARG);
        if (std::fabs(images[i].w - images[0].w) > kTiny * std::fabs(images[0].w))
            affine = false;
    }
    const long rational = (in.rational != 0 || !affine) ? 1 : 0;
    if (!Run(st, [&](long* s) { ZKGBspCurveAllocMem(in.numPoles, in.order, rational, &out, s); }))
        return false;
    std::copy(in.pKnots, in.pKnots + in.numKnots, out.pKnots);
    for (std::uint32_t i = 0; i < in.numPoles; ++i) {
        out.pPoles[i] = images[i].p;
        if (rational != 0) {
            const double w = in.rational != 0 ? in.pWeights[i] : 1.0;
            out.pWeights[i] = affine ? w : w * images[i].w / images[0].w;
        }
    }
    out.length = -1.0;
    out.properties = in.properties;
    out.pCurve = nullptr;
    // Scope and form from the weighted poles.
    std::vector<tagGPosition> weighted(out.pPoles, out.pPoles + out.numPoles);
    if (rational != 0)
        for (std::uint32_t i = 0; i < out.numPoles; ++i)
            weighted[i] =
                Pos(weighted[i].x * out.pWeights[i], weighted[i].y * out.pWeights[i], weighted[i].z * out.pWeights[i]);
    unsigned char scope = UNKNOWN, form = FORM_UNKNOWN;
    if (!Run(st, [&](long* s) { ZKSetScope(out.numPoles, Raw(weighted[0]), rational, out.pWeights, &scope, s); }))
        return false;
    if (!Run(st, [&](long* s) {
            ZKSetForm(out.numPoles, out.order, weighted.data(), rational != 0 ? out.pWeights : nullptr, out.pKnots,
                      scope, in.form == FORM_CLOSED_PERIODIC ? 1 : 0, &form, s);
        }))
        return false;
    out.scope = scope;
    out.form = form;
    return true;
}

// Owns a scratch B-spline record of this family.
struct ScratchBsp {
    GBspCurve bsp{};
    Status& st;
    explicit ScratchBsp(Status& s) : st(s) {}
    ~ScratchBsp()
    {
        long released = ZK_OK;
        ZKGBspCurveFreeMem(&bsp, &released);
        st.Take(released);
    }
};

bool BspResultFrom(GBspCurve& mapped, Outcome& out, Status& st)
{
    if (!NewBlock(out, GEOM_BSPCURVE, st))
        return false;
    // The mapped record is handed over whole; the scratch holder is left empty.
    *static_cast<GBspCurve*>(out.curve.pRecord) = mapped;
    mapped = GBspCurve{};
    return true;
}

// Kind 1: a point; kind 2: the library's line; otherwise the mapped B-spline curve itself.
bool ReduceMappedBsp(GBspCurve& mapped, Outcome& out, Status& st)
{
    std::vector<tagGPosition> poles(mapped.pPoles, mapped.pPoles + mapped.numPoles);
    long kind = 0;
    tagGPosition mean{};
    if (!Classify(poles, kind, mean, st))
        return false;
    if (kind == 1)
        return PointResult(out, mean);
    if (kind == 2) {
        LibraryCurve lib(st);
        if (!Run(st, [&](long* s) { ZKGBspCurveToZDLbsp_curve(&mapped, lib.address(), s); }))
            return false;
        bool straight = false;
        if (!LineOfCurve(lib.get(), out, straight, st))
            return false;
        if (straight)
            return true;
    }
    return BspResultFrom(mapped, out, st);
}

bool MapConicBsp(const GTypedCurve& tc, const tagG4x4& D, GBspCurve& mapped, Status& st)
{
    GBspCurve conic{};
    long nested = ZK_OK;
    if (tc.type == GEOM_ARC)
        ZKGArc3dToGBspCurve3d(static_cast<const GArc*>(tc.pRecord), &conic, &nested);
    else
        ZKGEllipse3dToGBspCurve3d(static_cast<const GEllipse*>(tc.pRecord), &conic, &nested);
    bool ok = st.Take(nested) && MapBsp(conic, D, mapped, st);
    long released = ZK_OK;
    ZKGBspCurveFreeMem(&conic, &released);
    ok = st.Take(released) && ok;
    return ok;
}

bool Line4x4(const GLine& l, const tagG4x4& D, Outcome& out, Status& st)
{
    const Mapped a = Map(D, Add(l.rootPoint, l.start, Vec(l.direction)));
    const Mapped b = Map(D, Add(l.rootPoint, l.end, Vec(l.direction)));
    if (a.w == 0.0 || b.w == 0.0 || (a.w > 0.0) != (b.w > 0.0))
        return st.Fail(ZK_INVALID_ARG);
    const double tol = GetDistanceTolerance();
    const tagGVector d = Diff(b.p, a.p);
    if (Dot(d, d) > tol * tol)
        return LineResult(out, a.p, b.p, st);
    return PointResult(out, a.p);
}

bool LineString4x4(const GLineString& ls, const tagG4x4& D, Outcome& out, Status& st)
{
    if (ls.pPoints == nullptr || ls.numPoints < 1)
        return st.Fail(ZK_INVALID_ARG);
    std::vector<tagGPosition> mapped(ls.numPoints), kept(ls.numPoints);
    for (std::uint32_t i = 0; i < ls.numPoints; ++i) {
        const Mapped m = Map(D, ls.pPoints[i]);
        if (m.w == 0.0)
            return st.Fail(ZK_INVALID_ARG);
        mapped[i] = m.p;
    }
    long found = 0, count = 0;
    if (!Run(st,
             [&](long* s) { ZKDuplicatePoints(ls.numPoints, Raw(mapped[0]), 3, 1, &found, &count, Raw(kept[0]), s); }))
        return false;
    kept.resize(count);
    if (count <= 1)
        return PointResult(out, count == 1 ? kept[0] : mapped[0]);
    long kind = 0;
    tagGPosition mean{};
    if (!Classify(kept, kind, mean, st))
        return false;
    if (kind == 1)
        return PointResult(out, mean);
    if (kind == 2) {
        LibraryCurve lib(st);
        long rc = BSSUCC;
        BSAllocCurve(2, count, 0, 0, lib.address(), &rc);
        if (!st.Library(rc))
            return false;
        std::int16_t closed = 0;
        BSPolylineToCurve(&rc, &count, Raw(kept[0]), lib.get(), &closed);
        if (!st.Library(rc))
            return false;
        bool straight = false;
        if (!LineOfCurve(lib.get(), out, straight, st))
            return false;
        if (straight)
            return true;
    }
    if (!NewBlock(out, GEOM_LINESTRING, st))
        return false;
    GLineString& r = *static_cast<GLineString*>(out.curve.pRecord);
    if (!Run(st, [&](long* s) { ZKGLineStringAllocMem(count, &r, s); }))
        return false;
    std::copy(kept.begin(), kept.end(), r.pPoints);
    r.form = FORM_UNKNOWN;
    r.scope = kind == 3 ? PLANAR : NON_PLANAR;
    return true;
}

double AngleNear(double a, double r, double target, double replacement)
{
    return std::fabs(a - target) <= r ? replacement : a;
}

// The angles of an arc mapped onto the new ellipse e: the parameters of the mapped end points,
// kept increasing from start to end (a mirror reverses the sense in which the image runs,
// which the major axis or the frame of the ellipse takes up).
bool ArcAngles(GArc& arc, const tagGPosition& s, const tagGPosition& e, Status& st)
{
    const double r = GetRelativeTolerance();
    auto angles = [&](double& a0, double& a1) {
        GEllipse el{arc.center, arc.normal, arc.majorAxis, arc.minorMajorRatio};
        return Run(st, [&](long* x) { ZKGetGEllipseParFromGPosition(&el, &s, &a0, x); }) &&
               Run(st, [&](long* x) { ZKGetGEllipseParFromGPosition(&el, &e, &a1, x); });
    };
    double a0 = 0.0, a1 = 0.0;
    if (!angles(a0, a1))
        return false;
    a0 = AngleNear(a0, r, kTwoPi, 0.0);
    a1 = AngleNear(a1, r, 0.0, kTwoPi);
    if (a1 < a0) {
        arc.majorAxis = Neg(arc.majorAxis);
        a0 -= kPi;
        a1 -= kPi;
        if (std::fabs(a1) <= r)
            a1 = kTwoPi;
        else if (a1 < 0.0)
            a1 += kTwoPi;
    }
    if (a1 < a0) {
        // The frame turned the other way round: the minor axis becomes the major one.
        const tagGVector minor = Scale(arc.minorMajorRatio, Cross(Vec(arc.normal), arc.majorAxis));
        arc.majorAxis = minor;
        arc.minorMajorRatio = 1.0 / arc.minorMajorRatio;
        if (!angles(a0, a1))
            return false;
        if (a1 < a0) {
            arc.majorAxis = Neg(arc.majorAxis);
            a0 -= kPi;
            a1 -= kPi;
        }
        if (a0 < 0.0)
            a0 += kTwoPi;
        if (a1 < 0.0)
            a1 += kTwoPi;
    }
    arc.startAngle = a0;
    arc.endAngle = a1;
    return true;
}

bool Conic4x4(const GTypedCurve& tc, const tagG4x4& D, Outcome& out, Status& st)
{
    const GEllipse& el = *static_cast<const GEllipse*>(tc.pRecord);
    const bool isArc = tc.type == GEOM_ARC;
    tagGVector minor{};
    if (!Run(st, [&](long* s) { ZKGetGEllipseMinorAxis(&el, &minor, s); }))
        return false;
    const tagGPosition c = el.center;
    const Mapped five[5] = {Map(D, c), Map(D, Add(c, el.majorAxis)), Map(D, Add(c, Neg(el.majorAxis))),
                            Map(D, Add(c, minor)), Map(D, Add(c, Neg(minor)))};
    std::vector<tagGPosition> pts;
    for (const Mapped& m : five) {
        if (m.w == 0.0)
            return st.Fail(ZK_INVALID_ARG);
        pts.push_back(m.p);
    }
    long kind = 0;
    tagGPosition mean{};
    if (!Classify(pts, kind, mean, st))
        return false;
    if (kind == 1)
        return PointResult(out, mean);
    ScratchBsp mapped(st);
    if (kind == 2) {
        // Seen edge on: the image is flat, a line or (an arc's poles may still say) a point.
        if (!MapConicBsp(tc, D, mapped.bsp, st))
            return false;
        return ReduceMappedBsp(mapped.bsp, out, st);
    }
    const double t2 = GetDistanceTolerance() * GetDistanceTolerance();
    const double r = GetRelativeTolerance();
    tagGPosition s{}, e{};
    if (isArc) {
        tagGPosition s0{}, e0{};
        if (!Run(st, [&](long* x) { ZKGetGArcEndPts(static_cast<const GArc*>(tc.pRecord), &s0, &e0, x); }))
            return false;
        const Mapped ms = Map(D, s0), me = Map(D, e0);
        if (ms.w == 0.0 || me.w == 0.0)
            return st.Fail(ZK_INVALID_ARG);
        s = ms.p;
        e = me.p;
        const tagGVector gap = Diff(e, s);
        if (Dot(gap, gap) <= t2) {
            const tagGVector own = Diff(e0, s0);
            const tagGVector radius = Diff(s, five[0].p);
            if (!(Dot(own, own) <= t2 && Dot(radius, radius) >= t2))
                return PointResult(out, s);
        }
    }
    const tagGVector a1 = Diff(five[1].p, five[0].p), a2 = Diff(five[2].p, five[0].p);
    const tagGVector b1 = Diff(five[3].p, five[0].p), b2 = Diff(five[4].p, five[0].p);
    if (std::fabs(Length(a1) - Length(a2)) >= r || std::fabs(Length(b1) - Length(b2)) >= r) {
        // Not a centred ellipse any more: the exact image as a rational B-spline curve.
        if (!MapConicBsp(tc, D, mapped.bsp, st))
            return false;
        return BspResultFrom(mapped.bsp, out, st);
    }
    if (!NewBlock(out, tc.type, st))
        return false;
    GEllipse image{};
    if (a1.IsOrthogonal(b1)) {
        image.center = five[0].p;
        image.normal = Unit(Cross(a1, b1));
        image.majorAxis = a1;
        image.minorMajorRatio = Length(b1) / Length(a1);
    } else {
        if (!MapConicBsp(tc, D, mapped.bsp, st))
            return false;
        if (!Run(st, [&](long* x) { ZKGBspCurve3dToGEllipse3d(&mapped.bsp, &image, x); }))
            return false;
    }
    if (!isArc) {
        *static_cast<GEllipse*>(out.curve.pRecord) = image;
        return true;
    }
    GArc& arc = *static_cast<GArc*>(out.curve.pRecord);
    arc.center = image.center;
    arc.normal = image.normal;
    arc.majorAxis = image.majorAxis;
    arc.minorMajorRatio = image.minorMajorRatio;
    return ArcAngles(arc, s, e, st);
}

bool Bsp4x4(const GBspCurve& b, const tagG4x4& D, Outcome& out, Status& st)
{
    ScratchBsp mapped(st);
    if (!MapBsp(b, D, mapped.bsp, st))
        return false;
    return ReduceMappedBsp(mapped.bsp, out, st);
}

}  // namespace

void ZKTypedCurveTransform4x4(const tagG4x4* matrix, const GTypedCurve* tc, int* reduced, int* isPoint,
                              GTypedCurve* result, tagGPosition* point, long* status)
{
    Status st(status);
    if (reduced == nullptr || isPoint == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *reduced = 0;
    *isPoint = 0;
    if (matrix == nullptr || tc == nullptr || tc->pRecord == nullptr || result == nullptr || point == nullptr ||
        result == tc || result->pRecord == tc->pRecord) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Outcome out;
    bool ok = false;
    {
        Status inner(status);
        switch (tc->type) {
        case GEOM_LINE:
            ok = Line4x4(*static_cast<const GLine*>(tc->pRecord), *matrix, out, inner);
            break;
        case GEOM_LINESTRING:
            ok = LineString4x4(*static_cast<const GLineString*>(tc->pRecord), *matrix, out, inner);
            break;
        case GEOM_ELLIPSE:
        case GEOM_ARC:
            ok = Conic4x4(*tc, *matrix, out, inner);
            break;
        case GEOM_BSPCURVE:
            ok = Bsp4x4(*static_cast<const GBspCurve*>(tc->pRecord), *matrix, out, inner);
            break;
        case GEOM_COMPLEXSTRING:
            inner.Fail(ZK_NOT_AVAILABLE);
            break;
        default:
            inner.Fail(ZK_INVALID_ARG);
            break;
        }
        ok = ok && inner.ok();
    }
    if (!ok) {
        if (out.curve.pRecord != nullptr) {
            long ignored = ZK_OK;
            ZKGTypedCurveFreeMem(&out.curve, &ignored);
        }
        return;
    }
    if (out.isPoint) {
        *reduced = 1;
        *isPoint = 1;
        *point = out.point;
        return;
    }
    // The wrapper takes the new curve; a block it held before is released, not leaked.
    if (result->pRecord != nullptr) {
        long released = ZK_OK;
        ZKGTypedCurveFreeMem(result, &released);
        if (!st.Take(released)) {
            long ignored = ZK_OK;
            ZKGTypedCurveFreeMem(&out.curve, &ignored);
            return;
        }
    }
    *result = out.curve;
    *reduced = out.curve.type != tc->type ? 1 : 0;
}
