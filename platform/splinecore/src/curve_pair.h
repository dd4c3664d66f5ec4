// Private support of the curve/curve solvers (intersection, self-intersection, distances):
// a curve read through its per-span power form, its Bezier pieces as homogeneous control
// points, subdivision, boxes and the Newton iterations on a pair of parameters.
//
// The solvers work in the x-y plane: z is carried through but never compared, as the callers
// are planar and give z = 0.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "nurbs_core.h"
#include "splinecore.h"

namespace splinecore {
namespace pair {

using core::kMaxOrder;

// A curve prepared for many evaluations.
struct Curve {
    core::PowerCurve pc;
    bool closed = false;  // ends within the distance tolerance: parameters wrap
    double lo = 0.0, hi = 0.0;
    double size = 0.0;  // diagonal of the pole box, at least 1

    // rc style: BSINARG for a bad record, BSNOMEMORY when scratch failed.
    long Load(const ZDLbsp_curve* record);
    double Period() const { return hi - lo; }
    // Clamps (open) or wraps (closed) a parameter into the domain.
    double Fold(double u) const;
    // Position (x, y) and derivatives up to nd (<= 2): out[2*j], out[2*j+1].
    void Eval(double u, int nd, double* out) const;
};

// A Bezier piece of a curve: order homogeneous control points of dim doubles (x·w, y·w, w for
// a rational curve, x, y, 1 otherwise: always 3 here), over the curve parameters [a, b].
struct Piece {
    int order = 0;
    double a = 0.0, b = 0.0;
    bool jointA = true, jointB = true;  // the ends are knots of the curve (not split points)
    double P[kMaxOrder * 3];
    double Px(int i) const { return P[3 * i] / P[3 * i + 2]; }
    double Py(int i) const { return P[3 * i + 1] / P[3 * i + 2]; }
};

// The pieces of a curve, one per non-empty span.
void Pieces(const Curve& c, std::vector<Piece>& out);
// The piece of span s alone.
void PieceOf(const Curve& c, int s, Piece& p);
// Splits at the middle (de Casteljau).
void Split(const Piece& p, Piece& left, Piece& right);

struct Box {
    double x0, y0, x1, y1;
};
Box BoxOf(const Piece& p);
inline bool BoxesMeet(const Box& a, const Box& b, double tol)
{
    return a.x0 <= b.x1 + tol && b.x0 <= a.x1 + tol && a.y0 <= b.y1 + tol && b.y0 <= a.y1 + tol;
}
inline double Diagonal(const Box& b)
{
    const double dx = b.x1 - b.x0, dy = b.y1 - b.y0;
    return std::sqrt(dx * dx + dy * dy);
}
// Distance between two boxes (0 when they meet).
double BoxGap(const Box& a, const Box& b);
// Largest distance of the control points from the chord of the piece (their spread about the
// first point when the chord is shorter than tiny).
double Deviation(const Piece& p);
// Fat-line test: false when every control point of q lies farther than tol outside the band
// about p's chord that holds p.
bool FatLinesMeet(const Piece& p, const Piece& q, double tol);

// Newton on C1(s) = C2(t) from (s, t); true when it converged (both parameters folded into
// their domains). Fails on near-parallel tangents, where TouchNewton takes over.
bool CrossNewton(const Curve& c1, const Curve& c2, double& s, double& t);
// Newton on the pair whose tangents are parallel and whose connecting vector is normal to the
// first curve: the contact point of two curves that touch, found with quadratic convergence.
bool TouchNewton(const Curve& c1, const Curve& c2, double& s, double& t);
// Newton on the stationary pairs of the squared distance (minima, maxima and saddles alike);
// ends are held at the domain bounds of open curves. true when it converged.
bool StationaryNewton(const Curve& c1, const Curve& c2, double& s, double& t);
// The nearest point of c to (x, y) by Newton from u (local); true when it converged.
bool ProjectNewton(const Curve& c, double x, double y, double& u);
// Global nearest point of c to (x, y) (pieces pruned by boxes); returns the distance. Only
// the pieces whose boxes come within limit of the point are searched: DBL_MAX (u unwritten)
// when none does. A piece whose box cannot hold a point nearer by more than the distance
// tolerance is not refined (among points equally near, one stands for all). *exhausted (may
// be null) is set when the work bound was reached before the search ended.
double ProjectGlobal(const Curve& c, const std::vector<Piece>& pieces, double x, double y, double& u,
                     double limit = 1e300, bool* exhausted = nullptr);
// The parameters, ends included, where c is only C0: knots of multiplicity order - 1 or more.
void Joints(const Curve& c, std::vector<double>& out);

inline double Dist(const Curve& c1, double s, const Curve& c2, double t)
{
    double a[2], b[2];
    c1.Eval(s, 0, a);
    c2.Eval(t, 0, b);
    const double dx = a[0] - b[0], dy = a[1] - b[1];
    return std::sqrt(dx * dx + dy * dy);
}

// The self-intersections of the polygon of count points (params[i] the parameter of point i,
// null: i), as BSCurveSelfIntersect gives them.
void PolygonSelfIntersect(long* rc, long count, const double* points, const double* params, long* numPoints,
                          double** params1, double** params2, long* numOverlaps, double** ovA, double** ovB,
                          double** ovC, double** ovD);

// Heap arrays handed to a caller: each block from BSAllocMemory, null for an empty result.
// false when the heap failed (nothing allocated then).
bool HandOver(const std::vector<double>& values, double** out);

// ---- results handed to the caller -----------------------------------------------------------

// Writes a result of count entries of width doubles each: into the caller's buffer when it has
// room (flag 0), else into a new heap block (flag 1).  rc style: BSNOMEMORY when the heap
// failed, BSNOROOM when the buffer is too small and there is no out-pointer to hand a block to
// (nothing written then: the count alone would send the caller past its buffer).
inline long Deliver(const std::vector<double>& values, long count, long cap, double* buffer, int16_t* flag,
                    double** out)
{
    if (out)
        *out = nullptr;
    if (flag)
        *flag = 0;
    if (count == 0)
        return BSSUCC;
    if (cap >= count && buffer) {
        std::copy(values.begin(), values.end(), buffer);
        return BSSUCC;
    }
    if (!out)
        return BSNOROOM;
    if (!HandOver(values, out))
        return BSNOMEMORY;
    if (flag)
        *flag = 1;
    return BSSUCC;
}

// Everything BSCurveCurveIntersect and BSConicConicIntersect hand back.
struct Outputs {
    long capPoints, capOverlaps;
    double *pointsBuf, *params1Buf, *params2Buf, *overlapsBuf, *overlapParams1Buf, *overlapParams2Buf;
    long *numPoints, *numOverlaps;
    int16_t *flagPoints, *flagOverlaps;
    double **points, **params1, **params2, **overlaps, **overlapParams1, **overlapParams2;

    void Clear()
    {
        *numPoints = 0;
        *numOverlaps = 0;
        if (flagPoints)
            *flagPoints = 0;
        if (flagOverlaps)
            *flagOverlaps = 0;
        for (double** p : {points, params1, params2, overlaps, overlapParams1, overlapParams2})
            if (p)
                *p = nullptr;
    }
    void Release()
    {
        for (double** p : {points, params1, params2, overlaps, overlapParams1, overlapParams2})
            if (p && *p) {
                BSFreeMemory(*p);
                *p = nullptr;
            }
        Clear();
    }
    // rc style.
    long Write(const std::vector<double>& pts, const std::vector<double>& par1, const std::vector<double>& par2,
               const std::vector<double>& ov, const std::vector<double>& ovp1, const std::vector<double>& ovp2)
    {
        const long np = static_cast<long>(par1.size()), no = static_cast<long>(ovp1.size() / 2);
        int16_t f1 = 0, f2 = 0, f3 = 0, f4 = 0;
        long r = Deliver(pts, np, capPoints, pointsBuf, flagPoints, points);
        if (r == BSSUCC)
            r = Deliver(par1, np, capPoints, params1Buf, &f1, params1);
        if (r == BSSUCC)
            r = Deliver(par2, np, capPoints, params2Buf, &f4, params2);
        if (r == BSSUCC)
            r = Deliver(ov, no, capOverlaps, overlapsBuf, flagOverlaps, overlaps);
        if (r == BSSUCC)
            r = Deliver(ovp1, no, capOverlaps, overlapParams1Buf, &f2, overlapParams1);
        if (r == BSSUCC)
            r = Deliver(ovp2, no, capOverlaps, overlapParams2Buf, &f3, overlapParams2);
        if (r != BSSUCC) {
            Release();
            return r;
        }
        *numPoints = np;
        *numOverlaps = no;
        return BSSUCC;
    }
};


}  // namespace pair
}  // namespace splinecore
