// Global interpolation of points, optionally with end tangents.
#include <algorithm>
#include <cmath>

#include "nurbs_core.h"
#include "splinecore.h"

using namespace splinecore::core;

namespace {

// Solves A X = B in place (A n x n row-major, B n x 3) by elimination with partial pivoting.
bool solve(double* A, double* B, int n)
{
    for (int col = 0; col < n; ++col) {
        int piv = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(A[r * n + col]) > std::fabs(A[piv * n + col]))
                piv = r;
        if (!(std::fabs(A[piv * n + col]) > 1e-300))
            return false;
        if (piv != col) {
            for (int k = 0; k < n; ++k)
                std::swap(A[col * n + k], A[piv * n + k]);
            for (int k = 0; k < 3; ++k)
                std::swap(B[col * 3 + k], B[piv * 3 + k]);
        }
        const double inv = 1.0 / A[col * n + col];
        for (int r = col + 1; r < n; ++r) {
            const double f = A[r * n + col] * inv;
            if (f == 0.0)
                continue;
            for (int k = col; k < n; ++k)
                A[r * n + k] -= f * A[col * n + k];
            for (int k = 0; k < 3; ++k)
                B[r * 3 + k] -= f * B[col * 3 + k];
        }
    }
    for (int r = n - 1; r >= 0; --r) {
        for (int k = 0; k < 3; ++k) {
            double v = B[r * 3 + k];
            for (int j = r + 1; j < n; ++j)
                v -= A[r * n + j] * B[j * 3 + k];
            B[r * 3 + k] = v / A[r * n + r];
        }
    }
    return true;
}

double dist(const double* a, const double* b, int kind)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    return kind == 1 ? std::sqrt(d) : (kind == 2 ? 1.0 : d);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// BSInterpolatePoints: fills the caller's curve record with the non-rational curve of the
// given order through count points (3 doubles each), in order, at parameters from 0 to 1 by
// chord length (paramKind 0), centripetal spacing (1) or uniform spacing (2); knots by
// averaging. startFlag / endFlag non-zero add the end tangent given by startTangent /
// endTangent: its direction is kept and its length taken as the total chord, which is the
// speed a curve on [0, 1] naturally has (order 2 ignores tangents). With fewer points (and
// tangents) than the order the curve is built at the highest degree they allow and raised
// to the order, so the record's order always holds. The record keeps its arrays: they need
// room for max(count + tangents, order) poles and that plus order knots, which the room of
// count + order - 1 poles always gives for order 3 and up; order, counts, poles and knots
// are written, rational 0, periodic 0, closed 1 exactly when the first and last points lie
// within tolerance entry 1. Result codes as in splinecore.h.
extern "C" void BSInterpolatePoints(long count, const double* points, long order, long startFlag, long endFlag,
                                    long paramKind, const double* startTangent, const double* endTangent,
                                    ZDLbsp_curve* curve, long* rc)
{
    if (!rc)
        return;
    if (!points || !curve || !curve->poles || !curve->knots || count < 2 || count > 100000 || order < 2 ||
        order > kMaxOrder || paramKind < 0 || paramKind > 2) {
        *rc = kRcBadArgument;
        return;
    }
    const bool useStart = startFlag && order > 2;
    const bool useEnd = endFlag && order > 2;
    if ((useStart && !startTangent) || (useEnd && !endTangent)) {
        *rc = kRcBadArgument;
        return;
    }
    const int np = static_cast<int>(count);
    const int nt = (useStart ? 1 : 0) + (useEnd ? 1 : 0);
    const int n = np + nt;                                       // poles before raising
    const int p = std::min(static_cast<int>(order) - 1, n - 1);  // degree the data allows
    // Parameters.
    Scratch par(static_cast<std::size_t>(n) + 2);
    if (!par.ok()) {
        *rc = kRcNoScratch;
        return;
    }
    double* t = par.data();
    double total = 0.0;
    t[0] = 0.0;
    for (int i = 1; i < np; ++i) {
        const double d = dist(points + 3 * i, points + 3 * (i - 1), static_cast<int>(paramKind));
        const double chord = dist(points + 3 * i, points + 3 * (i - 1), 0);
        if (!(chord > tolerance(1, 1e-10) * 1e-3) || !(d > 0.0)) {
            *rc = kRcBadArgument;
            return;
        }
        total += d;
        t[i] = total;
    }
    double chordTotal = 0.0;
    for (int i = 1; i < np; ++i)
        chordTotal += dist(points + 3 * i, points + 3 * (i - 1), 0);
    for (int i = 1; i < np; ++i)
        t[i] /= total;
    t[np - 1] = 1.0;
    // Extended parameter list: a tangent repeats its end parameter, which keeps the averaged
    // knots in step with the extra pole.
    Scratch ext(static_cast<std::size_t>(n) + 2);
    Scratch knots(static_cast<std::size_t>(n + p + 1));
    Scratch mat(static_cast<std::size_t>(n) * n + 3 * static_cast<std::size_t>(n));
    if (!ext.ok() || !knots.ok() || !mat.ok()) {
        *rc = kRcNoScratch;
        return;
    }
    double* e = ext.data();
    int k = 0;
    if (useStart)
        e[k++] = 0.0;
    for (int i = 0; i < np; ++i)
        e[k++] = t[i];
    if (useEnd)
        e[k++] = 1.0;
    double* U = knots.data();
    for (int i = 0; i <= p; ++i) {
        U[i] = 0.0;
        U[n + i] = 1.0;
    }
    for (int j = 1; j < n - p; ++j) {
        double s = 0.0;
        for (int i = j; i < j + p; ++i)
            s += e[i];
        U[j + p] = s / p;
    }
    double* A = mat.data();
    double* B = A + static_cast<std::size_t>(n) * n;
    std::fill(A, A + static_cast<std::size_t>(n) * n, 0.0);
    CurveView shape;  // only order, n and knots are used for the span search
    shape.order = p + 1;
    shape.n = n;
    shape.knots = U;
    double ders[kMaxOrder * kMaxOrder];
    int row = 0;
    auto tangentRow = [&](double u, const double* tan) {
        const int sp = findSpan(shape, u);
        basisDerivs(U, sp, p, u, 1, ders);
        for (int i = 0; i <= p; ++i)
            A[row * n + sp - p + i] = ders[(p + 1) + i];
        const double l = std::sqrt(tan[0] * tan[0] + tan[1] * tan[1] + tan[2] * tan[2]);
        if (!(l > 0.0))
            return false;
        for (int d = 0; d < 3; ++d)
            B[row * 3 + d] = tan[d] / l * chordTotal;
        ++row;
        return true;
    };
    auto pointRow = [&](int i) {
        const int sp = findSpan(shape, t[i]);
        basisDerivs(U, sp, p, t[i], 0, ders);
        for (int j = 0; j <= p; ++j)
            A[row * n + sp - p + j] = ders[j];
        for (int d = 0; d < 3; ++d)
            B[row * 3 + d] = points[3 * i + d];
        ++row;
    };
    pointRow(0);
    if (useStart && !tangentRow(0.0, startTangent)) {
        *rc = kRcBadArgument;
        return;
    }
    for (int i = 1; i < np - 1; ++i)
        pointRow(i);
    if (useEnd && !tangentRow(1.0, endTangent)) {
        *rc = kRcBadArgument;
        return;
    }
    pointRow(np - 1);
    if (!solve(A, B, n)) {
        *rc = kRcSingular;
        return;
    }
    // Raise to the asked order when the data allowed less.
    const int want = static_cast<int>(order);
    const int t2 = want - (p + 1);
    OwnedWork ow(n + t2 * (n - p), want, 3);
    if (!ow.ok()) {
        *rc = kRcNoScratch;
        return;
    }
    ow.w.order = p + 1;
    ow.w.n = n;
    std::copy(B, B + 3 * static_cast<std::size_t>(n), ow.w.P);
    std::copy(U, U + n + p + 1, ow.w.U);
    if (t2 > 0) {
        const long r = elevateDegree(ow.w, t2);
        if (r != 0) {
            *rc = r;
            return;
        }
    }
    if (!storeWork(ow.w, curve)) {
        *rc = kRcNoRoom;
        return;
    }
    curve->rational = 0;
    curve->periodic = 0;
    const double* f = points;
    const double* l = points + 3 * (np - 1);
    const double tol = tolerance(1, 1e-10);
    curve->closed = dist(f, l, 0) <= tol ? 1 : 0;
    *rc = 0;
}
