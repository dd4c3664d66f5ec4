// Merging curves that run end to start into one curve.
//
// Each member is copied, clamped and raised to the highest order of the set (through the knot
// and degree operations of the library), made rational when any member is, and its knots are
// mapped onto its share [j/n, (j+1)/n] of [0, 1].  Neighbours share one pole, the midpoint of
// the two ends, at a knot of multiplicity order - 1 (C0).  A rational member's weights are
// scaled as a whole (which leaves its shape alone) so that its first weight equals the last
// weight of the member before it.
#include "splinecore_internal.h"

#include <algorithm>

using namespace splinecore;

namespace {

// Owns a set of working records and the array that holds them.
class Members {
public:
    explicit Members(long count) : count_(count)
    {
        items_ = static_cast<ZDLbsp_curve**>(BSAllocTemp(count * static_cast<long>(sizeof(ZDLbsp_curve*))));
        if (items_)
            for (long i = 0; i < count; ++i)
                items_[i] = nullptr;
    }
    ~Members()
    {
        if (!items_)
            return;
        long ignored = 0;
        for (long i = 0; i < count_; ++i)
            BSfreecv(&ignored, items_[i]);
        BSFreeTemp(items_);
    }
    Members(const Members&) = delete;
    Members& operator=(const Members&) = delete;
    bool ok() const { return items_ != nullptr; }
    ZDLbsp_curve*& operator[](long i) { return items_[i]; }

private:
    long count_;
    ZDLbsp_curve** items_ = nullptr;
};

void Reverse(ZDLbsp_curve& c)
{
    long n = c.numPoles, m = c.numKnots;
    for (long i = 0, j = n - 1; i < j; ++i, --j) {
        for (int d = 0; d < 3; ++d)
            std::swap(c.poles[3 * i + d], c.poles[3 * j + d]);
        if (c.rational)
            std::swap(c.weights[i], c.weights[j]);
    }
    double lo = c.knots[0], hi = c.knots[m - 1];
    for (long i = 0, j = m - 1; i < j; ++i, --j) {
        double a = c.knots[i], b = c.knots[j];
        c.knots[i] = lo + hi - b;
        c.knots[j] = lo + hi - a;
    }
    if (m % 2 == 1)
        c.knots[m / 2] = lo + hi - c.knots[m / 2];
}

// A clamped working copy of `in` at order `order`, rational when `rational`.
long Prepare(const ZDLbsp_curve& in, long order, bool rational, bool reversed, ZDLbsp_curve*& out)
{
    long raise = order - in.order;
    long room = in.numPoles + raise * (in.numPoles - in.order + 2);
    long rc = BSSUCC;
    BSAllocCurve(order, room, rational ? 1 : 0, 0, &out, &rc);
    if (rc != BSSUCC)
        return rc;
    BSCopyCurve(&rc, &in, out);
    if (rc != BSSUCC)
        return rc;
    out->periodic = 0;
    if (reversed)
        Reverse(*out);
    BSMakeEndKnotsMultiple(&rc, out);
    if (rc != BSSUCC)
        return rc;
    if (raise > 0) {
        int16_t degree = static_cast<int16_t>(order - 1), one = 1;
        BSRaiseDegree(&rc, out, &degree, &one);
        if (rc != BSSUCC)
            return rc;
    }
    if (rational && !out->rational) {
        for (long i = 0; i < out->numPoles; ++i)
            out->weights[i] = 1.0;
        out->rational = 1;
    }
    return BSSUCC;
}

long Validate(long count, const ZDLbsp_curve* const* curves, long& order, bool& rational)
{
    if (count < 2 || !curves)
        return BSINARG;
    order = 0;
    rational = false;
    for (long j = 0; j < count; ++j) {
        long r = CheckCurve(curves[j]);
        if (r != BSSUCC)
            return r == BSINARG ? BSINARG : r;
        order = std::max<long>(order, curves[j]->order);
        rational = rational || curves[j]->rational;
    }
    return BSSUCC;
}

long MergedPoles(Members& m, long count)
{
    long poles = 1;
    for (long j = 0; j < count; ++j)
        poles += m[j]->numPoles - 1;
    return poles;
}

long ChainCheck(Members& m, long count)
{
    for (long j = 1; j < count; ++j) {
        const ZDLbsp_curve& a = *m[j - 1];
        if (Norm(Pole(a, a.numPoles - 1) - Pole(*m[j], 0)) > DistanceTol())
            return BSNOTCHAINED;
    }
    return BSSUCC;
}

// Writes the chain of prepared members into `out`, whose arrays have room.
void Assemble(Members& m, long count, long order, bool rational, ZDLbsp_curve& out)
{
    long p = 0, k = 0;
    for (long i = 0; i < order; ++i)
        out.knots[k++] = 0.0;
    double carry = 1.0;  // weight the next member's first pole must take
    for (long j = 0; j < count; ++j) {
        ZDLbsp_curve& c = *m[j];
        long n = c.numPoles;
        double scale = (rational && j > 0) ? carry / c.weights[0] : 1.0;
        for (long i = (j == 0 ? 0 : 1); i < n; ++i) {
            V3 q = Load(c.poles + 3 * i);
            double w = rational ? c.weights[i] * scale : 1.0;
            Store(scale * q, out.poles + 3 * p);
            if (rational)
                out.weights[p] = w;
            ++p;
        }
        if (j > 0) {
            // The shared pole: the midpoint of the two ends, at the weight they now share.
            const ZDLbsp_curve& prev = *m[j - 1];
            V3 mid = 0.5 * (Pole(prev, prev.numPoles - 1) + Pole(c, 0));
            long at = p - (n - 1) - 1;
            double w = rational ? out.weights[at] : 1.0;
            Store(w * mid, out.poles + 3 * at);
        }
        if (rational)
            carry = c.weights[n - 1] * scale;
        double a = c.knots[order - 1], b = c.knots[n];
        double lo = static_cast<double>(j) / count, hi = static_cast<double>(j + 1) / count;
        for (long i = order; i < n; ++i) {
            double u = lo + (c.knots[i] - a) / (b - a) * (hi - lo);
            out.knots[k++] = std::min(std::max(u, lo), hi);
        }
        long copies = (j + 1 < count) ? order - 1 : order;
        for (long i = 0; i < copies; ++i)
            out.knots[k++] = (j + 1 < count) ? hi : 1.0;
    }
    out.order = static_cast<int16_t>(order);
    out.periodic = 0;
    out.nonUniform = 1;
    out.numPoles = static_cast<int32_t>(p);
    out.numKnots = static_cast<int32_t>(k);
    out.rational = rational ? 1 : 0;
    out.closed = Norm(Pole(out, p - 1) - Pole(out, 0)) <= DistanceTol() ? 1 : 0;
    long scope = 0, sr = 0;
    double normal[3];
    BSScopeOfPoints(p, out.poles, rational ? out.weights : nullptr, &scope, normal, &sr);
    out.planar = (sr == BSSUCC && scope == 3) ? 1 : 0;
}

// Prepares and checks the members; on success m holds them.
long PrepareAll(long count, const ZDLbsp_curve* const* curves, const bool* reversed, Members& m, long& order,
                bool& rational)
{
    long r = Validate(count, curves, order, rational);
    if (r != BSSUCC)
        return r;
    if (!m.ok())
        return BSNOMEMORY;
    for (long j = 0; j < count; ++j) {
        r = Prepare(*curves[j], order, rational, reversed && reversed[j], m[j]);
        if (r != BSSUCC)
            return r;
    }
    return ChainCheck(m, count);
}

long MergePair(const ZDLbsp_curve* first, const ZDLbsp_curve* second, const bool reversed[2], ZDLbsp_curve* result)
{
    if (!result)
        return BSINARG;
    const ZDLbsp_curve* pair[2] = {first, second};
    Members m(2);
    long order = 0;
    bool rational = false;
    long r = PrepareAll(2, pair, reversed, m, order, rational);
    if (r != BSSUCC)
        return r;
    r = CheckRoom(*result, order, MergedPoles(m, 2), rational);
    if (r != BSSUCC)
        return r;
    Assemble(m, 2, order, rational, *result);
    return BSSUCC;
}

}  // namespace

extern "C" {

void BSMergeCurves(long count, const ZDLbsp_curve* const* curves, ZDLbsp_curve** merged, long* rc)
{
    if (!rc)
        return;
    if (!merged) {
        *rc = BSINARG;
        return;
    }
    *merged = nullptr;
    if (count < 2 || count > BS_MAX_POLES || !curves) {
        *rc = BSINARG;
        return;
    }
    Members m(count);
    long order = 0;
    bool rational = false;
    long r = PrepareAll(count, curves, nullptr, m, order, rational);
    if (r != BSSUCC) {
        *rc = r;
        return;
    }
    long poles = MergedPoles(m, count);
    if (poles > BS_MAX_POLES) {
        *rc = BSINARG;
        return;
    }
    ZDLbsp_curve* out = nullptr;
    BSAllocCurve(order, poles, rational ? 1 : 0, 0, &out, &r);
    if (r != BSSUCC) {
        *rc = r;
        return;
    }
    Assemble(m, count, order, rational, *out);
    *merged = out;
    *rc = BSSUCC;
}

void BSMergeTwoCurves(long* rc, const ZDLbsp_curve* first, const ZDLbsp_curve* second, ZDLbsp_curve* result)
{
    if (!rc)
        return;
    const bool asGiven[2] = {false, false};
    *rc = MergePair(first, second, asGiven, result);
}

void BSJoinTwoCurves(const ZDLbsp_curve* first, const ZDLbsp_curve* second, ZDLbsp_curve* result, long* rc)
{
    if (!rc)
        return;
    if (CheckCurve(first) != BSSUCC || CheckCurve(second) != BSSUCC) {
        *rc = (!first || !second) ? BSINARG : BSBADRECORD;
        return;
    }
    // Ends of the two curves as their domains' end points (the curves may be unclamped).
    double ends[4][6];
    long r1 = 0, r2 = 0, r3 = 0, r4 = 0;
    BSCurveEvalDerivs(first, first->knots[first->order - 1], 0, ends[0], &r1);
    BSCurveEvalDerivs(first, first->knots[first->numPoles], 0, ends[1], &r2);
    BSCurveEvalDerivs(second, second->knots[second->order - 1], 0, ends[2], &r3);
    BSCurveEvalDerivs(second, second->knots[second->numPoles], 0, ends[3], &r4);
    if (r1 || r2 || r3 || r4) {
        *rc = BSBADRECORD;
        return;
    }
    V3 f0 = Load(ends[0]), f1 = Load(ends[1]), s0 = Load(ends[2]), s1 = Load(ends[3]);
    struct Option {
        double gap;
        bool reverseFirst, reverseSecond;
    } options[4] = {
        {Norm(f1 - s0), false, false},
        {Norm(f1 - s1), false, true},
        {Norm(f0 - s0), true, false},
        {Norm(f0 - s1), true, true},
    };
    const Option* best = &options[0];
    for (const Option& o : options)
        if (o.gap < best->gap)
            best = &o;
    const bool reversed[2] = {best->reverseFirst, best->reverseSecond};
    *rc = MergePair(first, second, reversed, result);
}

}  // extern "C"
