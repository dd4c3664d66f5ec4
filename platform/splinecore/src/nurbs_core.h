// Private numerical core of the evaluation, measure, knot and fitting families.
//
// Everything here works on plain arrays: poles are stored weighted (x·w, y·w, z·w) exactly as
// in the library's curve record, so a rational curve is simply the four-dimensional B-spline
// (x·w, y·w, z·w, w) and a plain one the three-dimensional B-spline of its poles. Nothing on
// the single-point evaluation path allocates; the many-evaluation operations build a per-span
// power-basis form once per call, on the stack when it fits and in library scratch beyond.
#pragma once

#include <cstddef>
#include <cstring>

#include "numeric/scratch.h"
#include "splinecore.h"
#include "splinecore_internal.h"

namespace splinecore {
namespace core {

// Highest order the library holds; stack work arrays are sized from it.
constexpr int kMaxOrder = BS_MAX_ORDER;
// Highest derivative count BSCurveEvalDerivs answers.
constexpr int kMaxDerivs = kMaxOrder - 1;

// Read-only view of a curve: order, pole count, weighted poles (3 doubles each), weights or
// null, knots (n + order values).
struct CurveView {
    int order = 0;
    int n = 0;
    const double* poles = nullptr;
    const double* weights = nullptr;
    const double* knots = nullptr;
    int degree() const { return order - 1; }
    double first() const { return knots[order - 1]; }
    double last() const { return knots[n]; }
    bool rational() const { return weights != nullptr; }
};

// The cheap test of the single-point evaluation path: counts within the library's limits,
// arrays present, a non-empty domain. It reads no array beyond two knots, so evaluating never
// costs a pass over the record; a record with decreasing knots evaluates to garbage but
// never reads outside its arrays.
bool validView(const CurveView& c);
// The full test of every other operation (the library's record check): also finite poles,
// non-decreasing knots and positive weights.
bool checkedView(const ZDLbsp_curve* r, CurveView& v);

// Span index k with knots[k] <= u < knots[k+1], restricted to [order-1, n-1]; parameters
// outside the domain use the end spans (polynomial continuation).
int findSpan(const CurveView& c, double u);

// Basis functions of span k and their derivatives up to nd at u: ders[j*(p+1)+i] is the j-th
// derivative of N_{k-p+i}. nd <= p; higher derivatives are the caller's zeros.
void basisDerivs(const double* knots, int k, int p, double u, int nd, double* ders);

// Position and derivatives 1..nd at u of the real (unweighted) curve: out holds nd+1 triples.
void evalDerivs(const CurveView& c, double u, int nd, double* out);

// Fast single-point position and first derivative (out: 6 doubles).
void evalPointD1(const CurveView& c, double u, double* out);

// Quotient rule: turns homogeneous derivatives A^(j) (x,y,z) and w^(j) into the derivatives
// of A/w, nd+1 triples written to out.
void rationalDerivs(const double* a, const double* w, int nd, double* out);

// The library's scratch allocator, for the scratch buffers of the operations.
struct TempHeap {
    static void* Allocate(std::size_t bytes) { return BSAllocTemp(static_cast<long>(bytes)); }
    static void Release(void* block) { BSFreeTemp(block); }
};

// Scratch doubles: a stack buffer, library scratch beyond it. ok() is false when the
// library's scratch allocator failed; the block is returned on destruction.
using Scratch = numeric::Scratch<double, 2048, TempHeap>;

// Per-span power-basis form of a curve, for operations that evaluate one curve many times.
// Span s covers [a[s], b[s]]; with t = (u - a)/(b - a) in [0, 1] the homogeneous coordinate
// d of the span is sum_j coef[(s*order + j)*dim + d] * t^j, evaluated by Horner's rule (the
// coordinates of one power side by side, so the rule runs on all of them at once).
class PowerCurve {
public:
    // Builds the form; false when scratch memory ran out (the object is then unusable).
    // withBoxes false leaves boxLow / boxHigh unset (a pure evaluation needs no boxes).
    bool build(const CurveView& c, bool withBoxes = true);
    int spans() const { return spans_; }
    double spanStart(int s) const { return a_[s]; }
    double spanEnd(int s) const { return b_[s]; }
    double first() const { return a_[0]; }
    double last() const { return b_[spans_ - 1]; }
    int spanOf(double u) const;
    // Position and derivatives up to nd (<= 2) at u in span s: out holds nd+1 triples.
    void eval(int s, double u, int nd, double* out) const;
    void eval(double u, int nd, double* out) const { eval(spanOf(u), u, nd, out); }
    // eval at count parameters, nd + 1 triples each; the span of the previous parameter is
    // tried first, so sorted parameters cost no search.
    void evalMany(long count, const double* u, int nd, double* out) const;
    // Speed |C'(u)| in span s.
    double speed(int s, double u) const;
    // Box of the unweighted poles that control span s (the span lies inside their hull).
    const double* boxLow(int s) const { return box_ + s * 6; }
    const double* boxHigh(int s) const { return box_ + s * 6 + 3; }
    const CurveView& view() const { return view_; }
    // Position and first derivative at local t of span s (ih = 1 / span length).
    void evalD1(int s, double t, double ih, double* out) const;
    int dim() const { return dim_; }
    // Power coefficients of span s in its local t: order rows of dim() doubles, row j the
    // coefficient of t^j.
    const double* coefficients(int s) const { return coef_ + static_cast<std::size_t>(s) * dim_ * order_; }
    // Bezier points of span s over its own interval: order points of dim() doubles
    // (homogeneous x·w, y·w, z·w, w for a rational curve).
    void bezier(int s, double* out) const;

    PowerCurve() = default;
    ~PowerCurve();
    PowerCurve(const PowerCurve&) = delete;
    PowerCurve& operator=(const PowerCurve&) = delete;

private:
    static constexpr int kStack = 4096;
    CurveView view_;
    int spans_ = 0;
    int order_ = 0;
    int dim_ = 3;
    double* coef_ = nullptr;
    double* a_ = nullptr;
    double* b_ = nullptr;
    double* box_ = nullptr;
    double* ih_ = nullptr;    // 1 / (b - a) per span
    double* grid_ = nullptr;  // span index at the start of each grid cell (exact in a double)
    int cells_ = 0;
    double cellScale_ = 0.0;
    double* heap_ = nullptr;
    double stack_[kStack];
};

// ---- arc length -----------------------------------------------------------------------
// Length of the curve between u0 and u1 (u0 <= u1 or not; the result is positive), by
// adaptive Gauss-Legendre quadrature per span in the span's own parameter, split where the
// speed has a minimum (cusps) or a maximum, with relative accuracy tol (the span's size
// bounds how fine a nearly still stretch is resolved) and a bounded number of evaluations.
double arcLength(const PowerCurve& pc, double u0, double u1, double tol);
// Parameter at arc length s measured from u0 toward u1 (s clamped to the length between).
double paramAtLength(const PowerCurve& pc, double u0, double u1, double s, double tol);

// ---- homogeneous work curves for the knot editors -------------------------------------
// Poles of stride dim (3 plain; 4 rational: x·w, y·w, z·w, w).
struct WorkCurve {
    int order = 0;
    int n = 0;
    int dim = 3;
    double* P = nullptr;  // room for cap poles
    double* U = nullptr;  // room for cap + order knots
    int cap = 0;
};

// Copies a view into a work curve (which must have room for c.n poles).
void loadWork(const CurveView& c, WorkCurve& w);
// Writes a work curve into a record: order, counts, rational flag, poles, weights and knots;
// the other fields are left as they are. A destination's room is its counts on entry, or the
// allocated size of heap arrays (the library's rule). inPlace: the record is the operation's
// own input grown in place, whose carved arrays the caller sized for the result (heap arrays
// are still checked). False, with nothing written, when the room is short.
bool storeWork(const WorkCurve& w, ZDLbsp_curve* out, bool inPlace = false);
// Multiplicity of the knot value u in U[0..m).
int multiplicity(const double* U, int m, double u);
// Inserts u (inside the domain) r times (Boehm), never beyond multiplicity order - 1.
// False without room.
bool insertKnot(WorkCurve& w, double u, int r);
// Clamps both ends at the domain [U[p], U[n]] (the pole count stays or drops). Needs room
// for n + order - 1 poles while it works.
bool clampEnds(WorkCurve& w);
bool isClamped(const WorkCurve& w);
// Tries to remove the knot at index r (last index of its value, multiplicity s) num times
// with a change of the poles of at most tol; returns how many were removed.
int removeKnot(WorkCurve& w, int r, int s, int num, double tol);
// Number of non-empty spans of the domain.
int spanCount(const WorkCurve& w);
// Degree elevation by t of a clamped work curve (room for n + t * spans poles); fails only
// without scratch or room. rc style.
long elevateDegree(WorkCurve& w, int t);
// The part of a clamped curve between a < b inside the domain, written into out (room for
// w.n poles). rc style.
long extractPart(const WorkCurve& w, double a, double b, WorkCurve& out);
// Pole-count bound and scratch size helpers.
inline std::size_t workDoubles(int cap, int order, int dim)
{
    return static_cast<std::size_t>(cap) * dim + cap + order;
}
// Carves a work curve of capacity cap from block (workDoubles doubles).
inline void carveWork(WorkCurve& w, double* block, int cap, int order, int dim)
{
    w.P = block;
    w.U = block + static_cast<std::size_t>(cap) * dim;
    w.cap = cap;
    w.order = order;
    w.dim = dim;
    w.n = 0;
}
void copyWork(const WorkCurve& from, WorkCurve& to);  // to has room

// A work curve with its own storage (stack or library scratch).
class OwnedWork {
public:
    OwnedWork(int cap, int order, int dim) : store_(workDoubles(cap, order, dim))
    {
        if (store_.ok())
            carveWork(w, store_.data(), cap, order, dim);
    }
    bool ok() const { return store_.ok(); }
    WorkCurve w;

private:
    Scratch store_;
};

// Result codes of the operations of these families (0 is success).
constexpr long kRcBadArgument = BSINARG;      // null record or array, counts, bad knots
constexpr long kRcNoScratch = BSNOMEMORY;     // the scratch or general allocator gave nothing
constexpr long kRcNoRoom = BSNOROOM;          // a caller's record has no room for the result
constexpr long kRcOutOfRange = BSINARG;       // a parameter outside the curve's domain
constexpr long kRcPastEnd = BSNOTEXTENDABLE;  // a walk along the curve ran past its end
constexpr long kRcDegenerate = BSDEGENERATE;  // no area, no plane, zero vector
constexpr long kRcNoConverge = BSNOCONVERGE;  // pieces could not be joined back within round-off
constexpr long kRcSingular = BSSINGULAR;      // a singular interpolation system

// View of a library record; null or inconsistent records give a view that validView refuses.
inline CurveView viewOf(const ZDLbsp_curve* r)
{
    CurveView v;
    if (!r)
        return v;
    v.order = r->order;
    v.n = r->numPoles;
    v.poles = r->poles;
    v.knots = r->knots;
    v.weights = r->rational ? r->weights : nullptr;
    if (r->rational && !r->weights)
        v.poles = nullptr;
    return v;
}

// The closed curve run from u1 over the seam to u2 (u1 == u2: the whole loop from u1),
// written into out; rc style.
long wrapPart(const CurveView& c, double u1, double u2, ZDLbsp_curve* out);

// Entry n of the library tolerances, with a fallback when it is not positive.
double tolerance(int entry, double fallback);

}  // namespace core
}  // namespace splinecore
