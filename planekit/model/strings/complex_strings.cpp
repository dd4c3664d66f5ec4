// Planar complex strings: memory, copies, flattening, end points, parameters, range box, form,
// scope, validity, reversal, orientation check and transforms.
#include <cstring>

#include "model_support.h"
#include "typed_dispatch.h"

using namespace planekit;

namespace {

bool HasMembers(const GComplexString2d* cs)
{
    return cs != nullptr && cs->pCurves != nullptr && cs->numCurves > 0;
}

GTypedCurve2d* NewMembers(std::uint32_t n)
{
    auto* m = static_cast<GTypedCurve2d*>(ZKAlloc(static_cast<long>(sizeof(GTypedCurve2d) * (n > 0 ? n : 1))));
    if (m != nullptr)
        for (std::uint32_t i = 0; i < n; ++i)
            m[i] = GTypedCurve2d{nullptr, 0};
    return m;
}

// A block for a member shaped like `model` (no nested strings, no fitted curves).
long AllocMemberLike(const GTypedCurve2d& model, GTypedCurve2d* out)
{
    long st = 0;
    long count = 0, order = 0, rational = 0;
    if (model.type == GEOM_COMPLEXSTRING2D || model.type == GEOM_FITCURVE2D || !IsCurveKind(model.type))
        return ZK_INVALID_ARG;
    if (model.pRecord != nullptr) {
        if (model.type == GEOM_LINESTRING2D) {
            count = static_cast<long>(As<GLineString2d>(&model)->numPoints);
        } else if (model.type == GEOM_BSPCURVE2D) {
            const auto* b = As<GBspCurve2d>(&model);
            count = static_cast<long>(b->numPoles);
            order = b->order;
            rational = b->rational == 1;
        }
    }
    ZKGTypedCurve2dAllocMem(model.type, count, order, rational, out, &st);
    return st;
}

std::uint32_t CountLeaves(const GComplexString2d* cs)
{
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
        const GTypedCurve2d& m = cs->pCurves[i];
        if (m.type == GEOM_COMPLEXSTRING2D && m.pRecord != nullptr && As<GComplexString2d>(&m)->pCurves != nullptr)
            n += CountLeaves(As<GComplexString2d>(&m));
        else
            ++n;
    }
    return n;
}

long CopyLeaves(const GComplexString2d* cs, GTypedCurve2d* out, std::uint32_t* next)
{
    for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
        const GTypedCurve2d& m = cs->pCurves[i];
        if (m.type == GEOM_COMPLEXSTRING2D && m.pRecord != nullptr && As<GComplexString2d>(&m)->pCurves != nullptr) {
            const long st = CopyLeaves(As<GComplexString2d>(&m), out, next);
            if (st != ZK_OK)
                return st;
            continue;
        }
        GTypedCurve2d* dst = &out[(*next)++];
        long st = AllocMemberLike(m, dst);
        if (st == ZK_OK)
            ZKTypedCurveCopy2d(&m, dst, &st);
        if (st != ZK_OK)
            return st;
    }
    return ZK_OK;
}

// Start or end tangent of a member for the form test; false when the member has none.
bool EndTangent(const GTypedCurve2d& m, bool atEnd, tagGVector2d* t, long* st)
{
    *st = ZK_OK;
    double u = 0.0;
    switch (m.type) {
    case GEOM_LINE2D:
        u = atEnd ? As<GLine2d>(&m)->end : As<GLine2d>(&m)->start;
        break;
    case GEOM_LINESTRING2D: {
        const auto* ls = As<GLineString2d>(&m);
        if (atEnd) {
            if (ls->numPoints < 2 || ls->pPoints == nullptr) {
                *st = ZK_INVALID_ARG;
                return false;
            }
            const tagGVector2d d = Diff(ls->pPoints[ls->numPoints - 1], ls->pPoints[ls->numPoints - 2]);
            const double l = Length(d);
            if (l <= kTiny) {
                *st = ZK_NO_TANGENT;
                return false;
            }
            *t = Scale(1.0 / l, d);
            return true;
        }
        u = 0.0;
        break;
    }
    case GEOM_ELLIPSE2D:
        u = 0.0;
        break;
    case GEOM_ARC2D:
        u = atEnd ? As<GArc2d>(&m)->endAngle : As<GArc2d>(&m)->startAngle;
        break;
    case GEOM_BSPCURVE2D: {
        const auto* b = As<GBspCurve2d>(&m);
        if (b->pKnots == nullptr || b->order < 1) {
            *st = ZK_INVALID_ARG;
            return false;
        }
        u = atEnd ? b->pKnots[b->numPoles] : b->pKnots[b->order - 1];
        break;
    }
    default:
        return false;
    }
    ZKTCvTanVec2d(&m, u, t, st);
    return *st == ZK_OK;
}

}  // namespace

// ---- memory ---------------------------------------------------------------------------------

namespace {

// Frees each member of an array and then the array, stopping at the first member that fails
// (the array then stays as it is); a null array only has its count set to 0.
template <typename Member>
void FreeMembers(Member*& members, std::uint32_t& count, Status& st, void (*freeOne)(Member*, long*))
{
    if (members == nullptr) {
        count = 0;
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i)
        if (!Run(st, [&](long* s) { freeOne(&members[i], s); }))
            return;
    ZKFree(members);
    members = nullptr;
    count = 0;
}

}  // namespace

void ZKGComplexStringFreeMem2d(GComplexString2d* cs, long* status)
{
    Status st(status);
    if (cs == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    FreeMembers(cs->pCurves, cs->numCurves, st, ZKGTypedCurveFreeMem2d);
}

void ZKGBoundariesFreeMem2d(GBoundaries2d* b, long* status)
{
    Status st(status);
    if (b == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    FreeMembers(b->pBoundaries, b->numBoundaries, st, ZKGComplexStringFreeMem2d);
}

void ZKComplexStringAllocFrmGTypedCurve2d(unsigned long numCurves, const GTypedCurve2d* models, GComplexString2d* out,
                                          long* status)
{
    Status st(status);
    if (out == nullptr || (numCurves > 0 && models == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    out->pCurves = nullptr;
    out->numCurves = 0;
    const auto n = static_cast<std::uint32_t>(numCurves);
    out->pCurves = NewMembers(n);
    if (out->pCurves == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    out->numCurves = n;
    for (std::uint32_t i = 0; i < n && st.ok(); ++i)
        st.Take(AllocMemberLike(models[i], &out->pCurves[i]));
    if (!st.ok()) {
        long ignored = 0;
        ZKGComplexStringFreeMem2d(out, &ignored);
    }
}

void ZKBoundariesAllocFrmComplexStrings2d(unsigned long count, const GComplexString2d* models, GComplexString2d** array,
                                          long* status)
{
    Status st(status);
    if (array == nullptr || (count > 0 && models == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *array =
        static_cast<GComplexString2d*>(ZKAlloc(static_cast<long>(sizeof(GComplexString2d) * (count > 0 ? count : 1))));
    if (*array == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (unsigned long i = 0; i < count; ++i)
        (*array)[i] = GComplexString2d{nullptr, 0, FORM_UNKNOWN, UNKNOWN};
    for (unsigned long i = 0; i < count; ++i) {
        (*array)[i].form = models[i].form;
        (*array)[i].scope = models[i].scope;
        if (!Run(st, [&](long* s) {
                ZKComplexStringAllocFrmGTypedCurve2d(models[i].numCurves, models[i].pCurves, &(*array)[i], s);
            }))
            return;
    }
}

void ZKGBoundaries2dFromNGPosition2ds(unsigned long n, const tagGPosition2d* points, GBoundaries2d* out, long* status)
{
    Status st(status);
    if (out == nullptr || points == nullptr || n < 1) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    out->pBoundaries = nullptr;
    out->numBoundaries = 0;
    auto* cs = static_cast<GComplexString2d*>(ZKAlloc(static_cast<long>(sizeof(GComplexString2d))));
    if (cs == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    *cs = GComplexString2d{nullptr, 0, FORM_UNKNOWN, UNKNOWN};
    out->pBoundaries = cs;
    out->numBoundaries = 1;
    cs->pCurves = NewMembers(1);
    if (cs->pCurves == nullptr) {
        st.Fail(ZK_NO_MEMORY);
    } else {
        cs->numCurves = 1;
        if (Run(st, [&](long* s) {
                ZKGTypedCurve2dAllocMem(GEOM_LINESTRING2D, static_cast<long>(n + 1), 0, 0, &cs->pCurves[0], s);
            })) {
            auto* ls = As<GLineString2d>(&cs->pCurves[0]);
            std::memcpy(ls->pPoints, points, sizeof(tagGPosition2d) * n);
            ls->pPoints[n] = points[0];
            ls->numPoints = static_cast<std::uint32_t>(n + 1);
            if (Run(st, [&](long* s) { ZKGComplexString2dSetScope(cs, s); }) &&
                Run(st, [&](long* s) { ZKGComplexString2dSetForm(cs, s); })) {
                ls->form = cs->form;
                ls->scope = cs->scope;
            }
        }
    }
    if (!st.ok()) {
        long ignored = 0;
        ZKGBoundariesFreeMem2d(out, &ignored);
    }
}

// ---- copies ---------------------------------------------------------------------------------

void ZKGComplexStringCopy2d(const GComplexString2d* from, GComplexString2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || (from->numCurves > 0 && from->pCurves == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::uint32_t n = from->numCurves;
    to->numCurves = 0;
    to->scope = from->scope;
    to->form = from->form;
    to->pCurves = NewMembers(n);
    if (to->pCurves == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    to->numCurves = n;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!st.Take(AllocMemberLike(from->pCurves[i], &to->pCurves[i])))
            return;
        if (!Run(st, [&](long* s) { ZKTypedCurveCopy2d(&from->pCurves[i], &to->pCurves[i], s); }))
            return;
    }
}

void ZKGComplexStringCopyNoAlloc2d(const GComplexString2d* from, GComplexString2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || to->pCurves == nullptr ||
        (from->numCurves > 0 && from->pCurves == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->numCurves = from->numCurves;
    to->form = from->form;
    to->scope = from->scope;
    for (std::uint32_t i = 0; i < from->numCurves; ++i)
        if (!Run(st, [&](long* s) { ZKTypedCurveCopy2d(&from->pCurves[i], &to->pCurves[i], s); }))
            return;
}

void ZKGBoundariesCopy2d(const GBoundaries2d* from, GBoundaries2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || (from->numBoundaries > 0 && from->pBoundaries == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::uint32_t n = from->numBoundaries;
    to->numBoundaries = 0;
    to->pBoundaries =
        static_cast<GComplexString2d*>(ZKAlloc(static_cast<long>(sizeof(GComplexString2d) * (n > 0 ? n : 1))));
    if (to->pBoundaries == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i)
        to->pBoundaries[i] = GComplexString2d{nullptr, 0, FORM_UNKNOWN, UNKNOWN};
    to->numBoundaries = n;
    for (std::uint32_t i = 0; i < n; ++i)
        if (!Run(st, [&](long* s) { ZKGComplexStringCopy2d(&from->pBoundaries[i], &to->pBoundaries[i], s); }))
            return;
}

void ZKGBoundariesCopyNoAlloc2d(const GBoundaries2d* from, GBoundaries2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || to->pBoundaries == nullptr ||
        (from->numBoundaries > 0 && from->pBoundaries == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->numBoundaries = from->numBoundaries;
    for (std::uint32_t i = 0; i < from->numBoundaries; ++i)
        if (!Run(st, [&](long* s) { ZKGComplexStringCopyNoAlloc2d(&from->pBoundaries[i], &to->pBoundaries[i], s); }))
            return;
}

void ZKComplexStringFlatten2d(const GComplexString2d* from, GComplexString2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || (from->numCurves > 0 && from->pCurves == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    bool nested = false;
    for (std::uint32_t i = 0; i < from->numCurves; ++i)
        nested = nested || from->pCurves[i].type == GEOM_COMPLEXSTRING2D;
    if (!nested) {
        Run(st, [&](long* s) { ZKGComplexStringCopy2d(from, to, s); });
        return;
    }
    const std::uint32_t n = CountLeaves(from);
    to->numCurves = 0;
    to->pCurves = NewMembers(n);
    if (to->pCurves == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    to->numCurves = n;
    to->form = from->form;
    to->scope = from->scope;
    std::uint32_t next = 0;
    st.Take(CopyLeaves(from, to->pCurves, &next));
}

// ---- queries --------------------------------------------------------------------------------

void ZKGetGComplexString2dEndPts(const GComplexString2d* cs, tagGPosition2d* start, tagGPosition2d* end, long* status)
{
    Status st(status);
    if (!HasMembers(cs)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition2d a{}, b{}, c{}, d{};
    if (!Run(st, [&](long* s) { ZKGetGTypedCurve2dEndPts(&cs->pCurves[0], &a, &b, s); }))
        return;
    if (!Run(st, [&](long* s) { ZKGetGTypedCurve2dEndPts(&cs->pCurves[cs->numCurves - 1], &c, &d, s); }))
        return;
    *start = a;
    *end = d;
}

void ZKComplexStringGetParameterRange2d(const GComplexString2d* cs, double* start, double* end, long* status)
{
    Status st(status);
    if (cs == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *start = 0.0;
    *end = static_cast<double>(cs->numCurves);
}

// Member j covers [j, j + 1): the nearest member is found by projecting on every member
// alone, so that members the joined curve would drop (degenerate ones) keep their index.
void ZKComplexStringGetParameterFromPosition2d(const GComplexString2d* cs, const tagGPosition2d* p, double* t,
                                               long* status)
{
    Status st(status);
    if (!HasMembers(cs) || p == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const Point3 q = Lift(*p);
    double best = -1.0, bestT = 0.0;
    for (std::uint32_t j = 0; j < cs->numCurves; ++j) {
        LibraryCurve lib(st);
        if (!Run(st, [&](long* s) { ZKGTypedCurve2dToZDLbsp_curve(&cs->pCurves[j], lib.address(), s); }) ||
            lib.get() == nullptr)
            return;
        const ZDLbsp_curve* c = lib.get();
        double u = 0.0, foot[3], dist = 0.0;
        long rc = 0;
        BSProjectPointOnCurve(c, q.v, &u, foot, &dist, &rc);
        if (!st.Library(rc))
            return;
        const double u0 = c->knots[c->order - 1], u1 = c->knots[c->numPoles];
        double f = u1 > u0 ? (u - u0) / (u1 - u0) : 0.0;
        f = std::min(1.0, std::max(0.0, f));
        if (best < 0.0 || dist < best) {
            best = dist;
            bestT = static_cast<double>(j) + f;
        }
        lib.Release();
        if (!st.ok())
            return;
    }
    *t = bestT;
}

void ZKComplexStringRangeBox2d(const GComplexString2d* cs, tagGBox2d* box, long* status)
{
    Status st(status);
    if (!HasMembers(cs)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGBox2d all{};
    for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
        tagGBox2d b{};
        if (!Run(st, [&](long* s) { ZKTypedCurveRangeBox2d(&cs->pCurves[i], &b, s); }))
            return;
        if (i == 0) {
            all = b;
        } else {
            all.low.x = std::min(all.low.x, b.low.x);
            all.low.y = std::min(all.low.y, b.low.y);
            all.high.x = std::max(all.high.x, b.high.x);
            all.high.y = std::max(all.high.y, b.high.y);
        }
    }
    *box = all;
}

void ZKGComplexString2dSetForm(GComplexString2d* cs, long* status)
{
    Status st(status);
    if (!HasMembers(cs)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition2d a{}, b{};
    if (!Run(st, [&](long* s) { ZKGetGComplexString2dEndPts(cs, &a, &b, s); }))
        return;
    if (!a.IsEqual(b)) {
        cs->form = FORM_OPEN;
        return;
    }
    cs->form = FORM_CLOSED;
    tagGVector2d t0{}, t1{};
    long sub = 0;
    const bool has0 = EndTangent(cs->pCurves[0], false, &t0, &sub);
    if (!has0) {
        if (sub != ZK_OK && sub != ZK_NO_TANGENT)
            st.Fail(sub);
        return;
    }
    const bool has1 = EndTangent(cs->pCurves[cs->numCurves - 1], true, &t1, &sub);
    if (!has1) {
        if (sub != ZK_OK && sub != ZK_NO_TANGENT)
            st.Fail(sub);
        return;
    }
    if (t0.IsEqual(t1))
        cs->form = FORM_CLOSED_WITH_TANGENT;
}

void ZKGComplexString2dSetScope(GComplexString2d* cs, long* status)
{
    Status st(status);
    if (!HasMembers(cs)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    long count = 0;
    for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
        const GTypedCurve2d& m = cs->pCurves[i];
        if (m.pRecord == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        switch (m.type) {
        case GEOM_ARC2D:
        case GEOM_ELLIPSE2D:
            cs->scope = PLANAR;
            return;
        case GEOM_LINE2D:
            count += 2;
            break;
        case GEOM_LINESTRING2D:
            count += As<GLineString2d>(&m)->numPoints;
            break;
        case GEOM_BSPCURVE2D:
            count += As<GBspCurve2d>(&m)->numPoles;
            break;
        default:
            st.Fail(ZK_INVALID_ARG);
            return;
        }
    }
    tagGPosition2d a{}, b{};
    if (!Run(st, [&](long* s) { ZKGetGComplexString2dEndPts(cs, &a, &b, s); }))
        return;
    const bool closed = a.IsEqual(b);
    count -= static_cast<long>(cs->numCurves) - 1;
    if (closed)
        count -= 1;
    if (count < 1)
        count = 1;
    Scratch<Point3, 100> pts(static_cast<std::size_t>(count));
    if (pts.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    long k = 0;
    auto put = [&](const tagGPosition2d& p) {
        if (k < count)
            pts.data()[k++] = Lift(p);
    };
    for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
        const GTypedCurve2d& m = cs->pCurves[i];
        const bool last = i + 1 == cs->numCurves;
        const bool keepLast = last && !closed;
        if (m.type == GEOM_LINE2D) {
            const auto* l = As<GLine2d>(&m);
            put(Add(l->rootPoint, l->start, l->direction));
            if (keepLast)
                put(Add(l->rootPoint, l->end, l->direction));
        } else {
            const tagGPosition2d* p = nullptr;
            std::uint32_t n = 0;
            if (m.type == GEOM_LINESTRING2D) {
                p = As<GLineString2d>(&m)->pPoints;
                n = As<GLineString2d>(&m)->numPoints;
            } else {
                p = As<GBspCurve2d>(&m)->pPoles;
                n = As<GBspCurve2d>(&m)->numPoles;
            }
            if (p == nullptr && n > 0) {
                st.Fail(ZK_INVALID_ARG);
                return;
            }
            for (std::uint32_t j = 0; j + 1 < n || (keepLast && j < n); ++j)
                put(p[j]);
        }
    }
    unsigned char scope = UNKNOWN;
    if (Run(st, [&](long* s) { ZKSetScope(k, &pts.data()[0].v[0], 0, nullptr, &scope, s); }))
        cs->scope = scope;
}

void ZKGComplexStringValid2d(const GComplexString2d* cs, long* valid, long* status)
{
    Status st(status);
    *valid = 0;
    if (!HasMembers(cs))
        return;
    tagGPosition2d prevEnd{};
    for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
        const GTypedCurve2d& m = cs->pCurves[i];
        if (m.type == GEOM_COMPLEXSTRING2D)
            return;
        long ok = 0;
        if (!Run(st, [&](long* s) { ZKGTypedCurveValid2d(&m, &ok, s); }) || ok == 0)
            return;
        tagGPosition2d a{}, b{};
        if (!Run(st, [&](long* s) { ZKGetGTypedCurve2dEndPts(&m, &a, &b, s); }))
            return;
        if (i > 0 && !a.IsEqual(prevEnd))
            return;
        prevEnd = b;
    }
    if (cs->scope >= 5 || cs->form >= 7)
        return;
    // The computed bytes go to a working copy of the header: the caller's record is untouched.
    GComplexString2d work = *cs;
    if (cs->scope != 0) {
        if (!Run(st, [&](long* s) { ZKGComplexString2dSetScope(&work, s); }) || work.scope != cs->scope)
            return;
    }
    if (cs->form != 0) {
        if (!Run(st, [&](long* s) { ZKGComplexString2dSetForm(&work, s); }) || work.form != cs->form)
            return;
    }
    *valid = 1;
}

void ZKGBoundariesValid2d(const GBoundaries2d* b, long* valid, long* status)
{
    Status st(status);
    *valid = 0;
    if (b == nullptr)
        return;
    if ((b->numBoundaries == 0) != (b->pBoundaries == nullptr))
        return;
    long all = 1;
    for (std::uint32_t i = 0; i < b->numBoundaries; ++i) {
        long ok = 0;
        if (!Run(st, [&](long* s) { ZKGComplexStringValid2d(&b->pBoundaries[i], &ok, s); }))
            return;
        if (ok == 0)
            all = 0;
    }
    *valid = all;
}

// ---- edits ----------------------------------------------------------------------------------

void ZKGComplexString2dReverse(const GComplexString2d* from, GComplexString2d* to, long* status)
{
    Status st(status);
    if (!HasMembers(from) || to == nullptr || from == to) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::uint32_t n = from->numCurves;
    to->numCurves = 0;
    to->form = from->form;
    to->scope = from->scope;
    to->pCurves = NewMembers(n);
    if (to->pCurves == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    to->numCurves = n;
    for (std::uint32_t i = 0; i < n; ++i) {
        const GTypedCurve2d& src = from->pCurves[i];
        GTypedCurve2d* dst = &to->pCurves[n - 1 - i];
        if (!st.Take(AllocMemberLike(src, dst)))
            return;
        if (!Run(st, [&](long* s) { ZKTypedCurveReverse2d(&src, dst, s); }))
            return;
    }
}

void ZKGComplexString2dChkPar(const GComplexString2d* from, GComplexString2d* to, long* status)
{
    Status st(status);
    if (!Run(st, [&](long* s) { ZKGComplexStringCopy2d(from, to, s); }))
        return;
    const std::uint32_t n = from->numCurves;
    if (n < 2)
        return;
    tagGPosition2d s0{}, e0{}, s1{}, e1{};
    if (!Run(st, [&](long* s) { ZKGetGTypedCurve2dEndPts(&to->pCurves[0], &s0, &e0, s); }) ||
        !Run(st, [&](long* s) { ZKGetGTypedCurve2dEndPts(&to->pCurves[1], &s1, &e1, s); }))
        return;
    if (!e0.IsEqual(s1) && !e0.IsEqual(e1))
        if (!Run(st, [&](long* s) { ZKTypedCurveReverse2d(&from->pCurves[0], &to->pCurves[0], s); }))
            return;
    for (std::uint32_t i = 1; i < n; ++i) {
        tagGPosition2d ps{}, pe{}, ss{}, se{};
        if (!Run(st, [&](long* s) { ZKGetGTypedCurve2dEndPts(&to->pCurves[i - 1], &ps, &pe, s); }) ||
            !Run(st, [&](long* s) { ZKGetGTypedCurve2dEndPts(&from->pCurves[i], &ss, &se, s); }))
            return;
        if (!ss.IsEqual(pe))
            if (!Run(st, [&](long* s) { ZKTypedCurveReverse2d(&from->pCurves[i], &to->pCurves[i], s); }))
                return;
    }
}

void ZKComplexStringTransformNoAlloc2d(const GComplexString2d* from, const tagGTransf2d* transform,
                                       GComplexString2d* to, long* status)
{
    Status st(status);
    if (!HasMembers(from) || to == nullptr || to->pCurves == nullptr || transform == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (to != from) {
        to->numCurves = from->numCurves;
        to->scope = from->scope;
        to->form = from->form;
    }
    for (std::uint32_t i = 0; i < from->numCurves; ++i)
        if (!Run(st, [&](long* s) { ZKTypedCurveTransform2d(&from->pCurves[i], transform, &to->pCurves[i], s); }))
            return;
    if (Run(st, [&](long* s) { ZKGComplexString2dSetScope(to, s); }))
        Run(st, [&](long* s) { ZKGComplexString2dSetForm(to, s); });
}

void ZKComplexStringTransform2d(const GComplexString2d* from, const tagGTransf2d* transform, long hasArrays,
                                GComplexString2d* to, long* status)
{
    Status st(status);
    if (!HasMembers(from) || to == nullptr || transform == nullptr || (hasArrays == 0 && to == from)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (hasArrays == 0) {
        if (!Run(st, [&](long* s) { ZKComplexStringAllocFrmGTypedCurve2d(from->numCurves, from->pCurves, to, s); }))
            return;
        to->scope = from->scope;
        to->form = from->form;
    }
    Run(st, [&](long* s) { ZKComplexStringTransformNoAlloc2d(from, transform, to, s); });
}

// Entries of counts, orders, rationals, fitPars and fitKnots are taken in member order, one per
// member of the kind that needs it; a count that would run past what the kinds consume cannot
// happen, since every array is read only as far as its kind's members go.
void ZKComplexStringAlloc2d(unsigned long numCurves, const char types[], const long counts[], const char orders[],
                            const long rationals[], const long fitPars[], const long fitKnots[], GComplexString2d* out,
                            long* status)
{
    Status st(status);
    if (out == nullptr || (numCurves > 0 && types == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    out->pCurves = nullptr;
    out->numCurves = 0;
    out->pCurves = NewMembers(static_cast<std::uint32_t>(numCurves));
    if (out->pCurves == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    std::size_t ic = 0, ib = 0, iff = 0;
    for (unsigned long i = 0; i < numCurves && st.ok(); ++i) {
        const auto type = static_cast<unsigned char>(types[i]);
        GTypedCurve2d* m = &out->pCurves[i];
        out->numCurves = static_cast<std::uint32_t>(i + 1);
        long nested = 0;
        switch (type) {
        case GEOM_BSPCURVE2D:
            if (counts == nullptr || orders == nullptr || rationals == nullptr) {
                st.Fail(ZK_INVALID_ARG);
                break;
            }
            ZKGTypedCurve2dAllocMem(type, counts[ic], static_cast<unsigned char>(orders[ib]), rationals[ib], m,
                                    &nested);
            ++ic;
            ++ib;
            st.Take(nested);
            break;
        case GEOM_LINESTRING2D:
            if (counts == nullptr) {
                st.Fail(ZK_INVALID_ARG);
                break;
            }
            ZKGTypedCurve2dAllocMem(type, counts[ic++], 0, 0, m, &nested);
            st.Take(nested);
            break;
        case GEOM_FITCURVE2D: {
            if (counts == nullptr || fitPars == nullptr || fitKnots == nullptr) {
                st.Fail(ZK_INVALID_ARG);
                break;
            }
            void* block = NewRecordBlock();
            if (block == nullptr) {
                st.Fail(ZK_NO_MEMORY);
                break;
            }
            m->pRecord = block;
            m->type = type;
            ZKFitCurveAlloc2d(static_cast<unsigned long>(counts[ic]), fitPars[iff], fitKnots[iff],
                              static_cast<GFitCurve2d*>(block), &nested);
            ++ic;
            ++iff;
            st.Take(nested);
            break;
        }
        case GEOM_LINE2D:
        case GEOM_RECTANGLE2D:
        case GEOM_ELLIPSE2D:
        case GEOM_ARC2D:
            ZKGTypedCurve2dAllocMem(type, 0, 0, 0, m, &nested);
            st.Take(nested);
            break;
        default:  // nested strings and unknown codes
            st.Fail(ZK_INVALID_ARG);
            break;
        }
    }
    if (!st.ok()) {
        long ignored = 0;
        ZKGComplexStringFreeMem2d(out, &ignored);
    }
}
