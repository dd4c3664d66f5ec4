// Private core of the surface families: a read-only view of a surface record, tensor-product
// evaluation through the curve basis, the per-patch power form used where one call evaluates
// a surface many times, and homogeneous work grids for the knot editors.
//
// Pole (i, j) of a surface, i along u and j along v, is pole j * uNumPoles + i: u runs fastest,
// so each v index holds one row of poles along u.
#pragma once

#include <cstddef>

#include "nurbs_core.h"
#include "splinecore.h"
#include "splinecore_internal.h"

namespace splinecore {
namespace surf {

using core::CurveView;
using core::kMaxOrder;

struct SurfaceView {
    int uOrder = 0, vOrder = 0;
    int nu = 0, nv = 0;
    const double* poles = nullptr;  // weighted, 3 doubles a pole
    const double* weights = nullptr;
    const double* uKnots = nullptr;
    const double* vKnots = nullptr;
    bool rational() const { return weights != nullptr; }
    double uFirst() const { return uKnots[uOrder - 1]; }
    double uLast() const { return uKnots[nu]; }
    double vFirst() const { return vKnots[vOrder - 1]; }
    double vLast() const { return vKnots[nv]; }
    std::size_t count() const { return static_cast<std::size_t>(nu) * nv; }
    // Knot vectors seen as curves (poles not set): for span search and basis functions.
    CurveView uView() const;
    CurveView vView() const;
};

// The full record check: orders and counts in range, knot counts consistent, arrays present,
// knots finite and non-decreasing with a non-empty domain in both directions, weights above
// 0 and poles finite. BSSUCC or BSINARG (null) / BSBADRECORD.
long CheckSurface(const ZDLbsp_surface* s);
// CheckSurface and the view in one step.
long ViewOf(const ZDLbsp_surface* s, SurfaceView& v);
// The cheap test of the single-point evaluation path: orders, counts, arrays and a non-empty
// domain, reading no array beyond four knots (so a point costs no pass over the record). A
// record with decreasing knots or bad weights evaluates to garbage but never reads outside
// its arrays.
long QuickViewOf(const ZDLbsp_surface* s, SurfaceView& v);

// Room of a destination surface: heap arrays by their allocated size, caller arrays by the
// record's counts (or, with trustArrays, taken on trust: a header whose pointers name the
// caller's arrays and whose counts are not set).
bool SurfaceHasRoom(const ZDLbsp_surface& dest, int uOrder, int vOrder, long nu, long nv, bool rational,
                    bool trustArrays = false);

// Position and partial derivatives up to nd (0..2) at (u, v): out holds P, then Su, Sv (nd >= 1),
// then Suu, Suv, Svv (nd = 2), 3 doubles each. Parameters outside the domain use the end spans.
void Evaluate(const SurfaceView& s, double u, double v, int nd, double* out);
// The fast path of Evaluate for nd 0 or 1 (degrees known at compile time for the common
// bicubic and biquadratic surfaces).
void EvaluateD1(const SurfaceView& s, double u, double v, int nd, double* out);

// Homogeneous poles of the iso curve at a fixed parameter: fixedU true gives the curve along
// v at u = t (nv poles), otherwise the curve along u at v = t (nu poles). dim 4 for a rational
// surface (x·w, y·w, z·w, w), else 3; out holds count * dim doubles.
void IsoPoles(const SurfaceView& s, bool fixedU, double t, double* out);

// The power form of the one patch of knot spans ku (u) and kv (v), laid out as a patch of
// PowerSurface below: C[((i * vOrder) + j) * dim + d], dim 4 when rational, else 3.
void PatchPower(const SurfaceView& s, int ku, int kv, double* C);
// Position (nd 0) or position and first partials (nd 1) of such a patch over [u0, u1] x
// [v0, v1] at (u, v), by nested Horner's rule: 3 or 9 doubles.
void PatchEval(const double* C, int uOrder, int vOrder, int dim, double u0, double u1, double v0, double v1, double u,
               double v, int nd, double* out);

// Per-patch power form: patch (a, b) of the non-empty u span a and v span b holds, for powers
// i in u and j in v, the homogeneous coefficients C[((i * vOrder) + j) * dim + d] in local
// parameters t, s in [0, 1]. Built once per call (library scratch beyond a stack buffer).
class PowerSurface {
public:
    bool build(const SurfaceView& s);
    // Position (nd 0) or position and first partials (nd 1) at (u, v): 3 or 9 doubles.
    void eval(double u, double v, int nd, double* out) const;
    int uSpans() const { return us_; }
    int vSpans() const { return vs_; }
    double uBreak(int a) const { return ua_[a]; }  // a = 0..uSpans
    double vBreak(int b) const { return va_[b]; }
    int dim() const { return dim_; }
    // The coefficients of patch (a, b), laid out as above.
    const double* patch(int a, int b) const
    {
        return coef_ + (static_cast<std::size_t>(a) * vs_ + b) * (static_cast<std::size_t>(uOrder_) * vOrder_ * dim_);
    }

    PowerSurface() = default;
    ~PowerSurface();
    PowerSurface(const PowerSurface&) = delete;
    PowerSurface& operator=(const PowerSurface&) = delete;

private:
    int spanOf(const double* breaks, int spans, double x) const;
    int uOrder_ = 0, vOrder_ = 0, dim_ = 3, us_ = 0, vs_ = 0;
    double* coef_ = nullptr;
    double* ua_ = nullptr;  // us_ + 1 breaks
    double* va_ = nullptr;
    double* heap_ = nullptr;
    static constexpr int kStack = 4096;
    double stack_[kStack];
};

// A homogeneous grid of poles with room to grow, for the knot editors: poles (i, j) at
// (j * nu + i) * dim, knots in u and v.
struct WorkSurface {
    int uOrder = 0, vOrder = 0, nu = 0, nv = 0, dim = 3;
    double* P = nullptr;
    double* U = nullptr;
    double* V = nullptr;
};

// Writes a finished grid into a record (counts, orders, flags, arrays); false when the
// record's room is short.
bool StoreSurface(const WorkSurface& w, ZDLbsp_surface* out, bool trustArrays = false);

// Entry n of the tolerances with a fallback.
inline double Tol(int entry, double fallback)
{
    return core::tolerance(entry, fallback);
}

}  // namespace surf
}  // namespace splinecore
