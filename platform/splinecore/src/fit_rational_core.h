// Private helpers of the offset, fitting, extension, locate and linking families: an owning
// holder of library records, evaluation shorthands, and the least-squares fitter that the
// offsets, rational fitting and data reduction share.
#pragma once

#include <vector>

#include "nurbs_core.h"
#include "splinecore.h"
#include "splinecore_internal.h"

namespace splinecore {
namespace ext {

// One record of BSAllocCurve, freed with BSfreecv unless released.
class OwnedCurve {
public:
    OwnedCurve() = default;
    explicit OwnedCurve(ZDLbsp_curve* c) : c_(c) {}
    ~OwnedCurve() { reset(); }
    OwnedCurve(OwnedCurve&& o) noexcept : c_(o.c_) { o.c_ = nullptr; }
    OwnedCurve& operator=(OwnedCurve&& o) noexcept
    {
        if (this != &o) {
            reset();
            c_ = o.c_;
            o.c_ = nullptr;
        }
        return *this;
    }
    OwnedCurve(const OwnedCurve&) = delete;
    OwnedCurve& operator=(const OwnedCurve&) = delete;
    // Allocates a fresh record; rc style.
    long alloc(long order, long numPoles, bool rational)
    {
        reset();
        long rc = 0;
        BSAllocCurve(order, numPoles, rational ? 1 : 0, 0, &c_, &rc);
        if (rc != 0)
            c_ = nullptr;
        return rc;
    }
    void reset()
    {
        if (c_) {
            long rc = 0;
            BSfreecv(&rc, c_);
            c_ = nullptr;
        }
    }
    ZDLbsp_curve* get() const { return c_; }
    ZDLbsp_curve* operator->() const { return c_; }
    ZDLbsp_curve* release()
    {
        ZDLbsp_curve* c = c_;
        c_ = nullptr;
        return c;
    }
    explicit operator bool() const { return c_ != nullptr; }

private:
    ZDLbsp_curve* c_ = nullptr;
};

// A new record holding a copy of the curve (same counts); rc style.
long copyOf(const ZDLbsp_curve* c, OwnedCurve& out, long extraPoles = 0);

inline double firstParam(const ZDLbsp_curve* c)
{
    return c->knots[c->order - 1];
}
inline double lastParam(const ZDLbsp_curve* c)
{
    return c->knots[c->numPoles];
}

// Position (and derivatives up to nd) of a checked curve; out holds nd + 1 triples.
inline void evalAt(const ZDLbsp_curve* c, double u, int nd, double* out)
{
    long rc = 0;
    BSCurveEvalDerivs(c, u, nd, out, &rc);
}
inline V3 pointAt(const ZDLbsp_curve* c, double u)
{
    double p[3];
    evalAt(c, u, 0, p);
    return Load(p);
}

// Sample parameters of a curve: n per non-empty span (and each span's ends), ascending.
std::vector<double> sampleParams(const ZDLbsp_curve* c, int perSpan);

// Ends of a least-squares fit: the end points are always kept; a non-null derivative fixes
// the end derivative (in the fit's own parameter) as well.
struct FitEnds {
    bool startDeriv = false, endDeriv = false;
    V3 d0{0, 0, 0}, d1{0, 0, 0};
};

// Least-squares fit of the points q (m >= 2, parameters t ascending, t[0] < t[m-1]) by a
// clamped non-rational curve of the order over [t0, t(m-1)], ending at q[0] and q[m-1].
// Spans are halved where the fit strays by more than tol until it holds or no span can be
// halved (each span keeps at least `order` samples) or maxPoles is reached; *worst is the
// largest sample distance, *worstIndex its sample.  The first spans are even in t, or, with
// samplesPerSpan > 0, hold about that many samples each (samples placed where the curve needs
// them then give it knots there from the start, sparing halving rounds).  rc: 0; 3 no memory;
// 9 singular.
long fitPoints(const std::vector<V3>& q, const std::vector<double>& t, int order, const FitEnds& ends, double tol,
               int maxPoles, OwnedCurve& out, double* worst, int* worstIndex, int samplesPerSpan = 0);

// The fit tolerance of the fitting families.
inline double fitTolerance()
{
    return core::tolerance(15, 1e-3);
}

}  // namespace ext
}  // namespace splinecore
