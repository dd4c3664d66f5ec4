// Knot editing on homogeneous work curves: insertion, clamping, removal, degree elevation
// by blossoms and extraction of a part. The exported knot families copy a record
// into a work curve, edit it there and write the result back.
#include <algorithm>
#include <cmath>

#include "nurbs_core.h"
#include "splinecore.h"

namespace splinecore {
namespace core {

void loadWork(const CurveView& c, WorkCurve& w)
{
    w.order = c.order;
    w.n = c.n;
    w.dim = c.weights ? 4 : 3;
    for (int i = 0; i < c.n; ++i) {
        double* q = w.P + static_cast<std::size_t>(i) * w.dim;
        q[0] = c.poles[3 * i];
        q[1] = c.poles[3 * i + 1];
        q[2] = c.poles[3 * i + 2];
        if (c.weights)
            q[3] = c.weights[i];
    }
    std::copy(c.knots, c.knots + c.n + c.order, w.U);
}

bool storeWork(const WorkCurve& w, ZDLbsp_curve* out, bool inPlace)
{
    if (!out->poles || !out->knots || (w.dim == 4 && !out->weights))
        return false;
    const bool heap = BlockBytes(out->poles, BlockKind::Memory) >= 0;
    if ((!inPlace || heap) && CheckRoom(*out, w.order, w.n, w.dim == 4) != BSSUCC)
        return false;
    out->order = static_cast<int16_t>(w.order);
    out->numPoles = w.n;
    out->numKnots = w.n + w.order;
    out->rational = w.dim == 4 ? 1 : 0;
    for (int i = 0; i < w.n; ++i) {
        const double* q = w.P + static_cast<std::size_t>(i) * w.dim;
        out->poles[3 * i] = q[0];
        out->poles[3 * i + 1] = q[1];
        out->poles[3 * i + 2] = q[2];
        if (w.dim == 4)
            out->weights[i] = q[3];
    }
    std::copy(w.U, w.U + w.n + w.order, out->knots);
    return true;
}

void copyWork(const WorkCurve& from, WorkCurve& to)
{
    to.order = from.order;
    to.n = from.n;
    to.dim = from.dim;
    std::copy(from.P, from.P + static_cast<std::size_t>(from.n) * from.dim, to.P);
    std::copy(from.U, from.U + from.n + from.order, to.U);
}

int multiplicity(const double* U, int m, double u)
{
    int s = 0;
    for (int i = 0; i < m; ++i)
        s += U[i] == u;
    return s;
}

namespace {

// Single Boehm insertion of u in span k (U[k] <= u < U[k+1]) with current multiplicity s.
void insertOnce(WorkCurve& w, double u, int k, int s)
{
    const int p = w.order - 1, d = w.dim;
    double* P = w.P;
    double* U = w.U;
    for (int i = w.n - 1; i >= k - s; --i)
        for (int j = 0; j < d; ++j)
            P[(i + 1) * d + j] = P[i * d + j];
    for (int i = k - s; i >= k - p + 1; --i) {
        const double a = (u - U[i]) / (U[i + p] - U[i]);
        for (int j = 0; j < d; ++j)
            P[i * d + j] = a * P[i * d + j] + (1.0 - a) * P[(i - 1) * d + j];
    }
    for (int i = w.n + p; i >= k + 1; --i)
        U[i + 1] = U[i];
    U[k + 1] = u;
    ++w.n;
}

int spanIndex(const WorkCurve& w, double u)
{
    const int p = w.order - 1;
    int k = p;
    while (k < w.n - 1 && !(u < w.U[k + 1]))
        ++k;
    return k;
}

void reverseWork(WorkCurve& w)
{
    const int d = w.dim, m = w.n + w.order;
    for (int i = 0, j = w.n - 1; i < j; ++i, --j)
        for (int c = 0; c < d; ++c)
            std::swap(w.P[i * d + c], w.P[j * d + c]);
    for (int i = 0, j = m - 1; i < j; ++i, --j)
        std::swap(w.U[i], w.U[j]);
    for (int i = 0; i < m; ++i)
        w.U[i] = -w.U[i];
}

bool clampStart(WorkCurve& w)
{
    const int p = w.order - 1;
    const double u = w.U[p];
    if (w.U[0] == u)
        return true;
    const int s = multiplicity(w.U, w.n + w.order, u);
    if (s < p) {
        if (w.n + (p - s) > w.cap)
            return false;
        const int k = spanIndex(w, u);
        for (int r = s; r < p; ++r)
            insertOnce(w, u, k + (r - s), r);
    }
    int last = p;
    while (last + 1 < w.n + w.order && w.U[last + 1] == u)
        ++last;
    const int drop = last - p;
    const int d = w.dim;
    if (drop > 0) {
        for (int i = drop; i < w.n; ++i)
            for (int c = 0; c < d; ++c)
                w.P[(i - drop) * d + c] = w.P[i * d + c];
        for (int i = drop; i < w.n + w.order; ++i)
            w.U[i - drop] = w.U[i];
        w.n -= drop;
    }
    for (int i = 0; i <= p; ++i)
        w.U[i] = u;
    return true;
}

}  // namespace

bool insertKnot(WorkCurve& w, double u, int r)
{
    const int p = w.order - 1;
    for (int t = 0; t < r; ++t) {
        const int s = multiplicity(w.U, w.n + w.order, u);
        if (s >= p)
            return true;
        if (w.n + 1 > w.cap)
            return false;
        insertOnce(w, u, spanIndex(w, u), s);
    }
    return true;
}

bool isClamped(const WorkCurve& w)
{
    const int p = w.order - 1, m = w.n + w.order;
    return w.U[0] == w.U[p] && w.U[m - 1] == w.U[w.n];
}

bool clampEnds(WorkCurve& w)
{
    if (!clampStart(w))
        return false;
    reverseWork(w);
    const bool ok = clampStart(w);
    reverseWork(w);
    return ok;
}

int spanCount(const WorkCurve& w)
{
    int s = 0;
    for (int k = w.order - 1; k < w.n; ++k)
        s += w.U[k] < w.U[k + 1];
    return s;
}

int removeKnot(WorkCurve& w, int r, int s, int num, double tol)
{
    const int p = w.order - 1, d = w.dim;
    const int n = w.n - 1;  // last pole index
    const int m = n + p + 1;
    double* U = w.U;
    double* P = w.P;
    const double u = U[r];
    const int ord = p + 1;
    const int fout = (2 * r - s - p) / 2;
    int last = r - s, first = r - p;
    double temp[(2 * kMaxOrder + 2) * 4];
    auto T = [&](int i) { return temp + i * d; };
    auto Pp = [&](int i) { return P + i * d; };
    auto dist = [&](const double* a, const double* b) {
        double sum = 0.0;
        for (int c = 0; c < d; ++c)
            sum += (a[c] - b[c]) * (a[c] - b[c]);
        return std::sqrt(sum);
    };
    int t = 0;
    for (; t < num; ++t) {
        const int off = first - 1;
        std::copy(Pp(off), Pp(off) + d, T(0));
        std::copy(Pp(last + 1), Pp(last + 1) + d, T(last + 1 - off));
        int i = first, j = last, ii = 1, jj = last - off;
        bool remflag = false;
        while (j - i > t) {
            const double alfi = (u - U[i]) / (U[i + ord + t] - U[i]);
            const double alfj = (u - U[j - t]) / (U[j + ord] - U[j - t]);
            for (int c = 0; c < d; ++c) {
                T(ii)[c] = (Pp(i)[c] - (1.0 - alfi) * T(ii - 1)[c]) / alfi;
                T(jj)[c] = (Pp(j)[c] - alfj * T(jj + 1)[c]) / (1.0 - alfj);
            }
            ++i;
            ++ii;
            --j;
            --jj;
        }
        if (j - i < t) {
            remflag = dist(T(ii - 1), T(jj + 1)) <= tol;
        } else {
            const double alfi = (u - U[i]) / (U[i + ord + t] - U[i]);
            double q[4];
            for (int c = 0; c < d; ++c)
                q[c] = alfi * T(ii + t + 1)[c] + (1.0 - alfi) * T(ii - 1)[c];
            remflag = dist(Pp(i), q) <= tol;
        }
        if (!remflag)
            break;
        i = first;
        j = last;
        while (j - i > t) {
            std::copy(T(i - off), T(i - off) + d, Pp(i));
            std::copy(T(j - off), T(j - off) + d, Pp(j));
            ++i;
            --j;
        }
        --first;
        ++last;
    }
    if (t == 0)
        return 0;
    for (int k = r + 1; k <= m; ++k)
        U[k - t] = U[k];
    int j = fout, i = j;
    for (int k = 1; k < t; ++k) {
        if (k % 2 == 1)
            ++i;
        else
            --j;
    }
    for (int k = i + 1; k <= n; ++k) {
        std::copy(Pp(k), Pp(k) + d, Pp(j));
        ++j;
    }
    w.n -= t;
    return t;
}

namespace {

// Blossom of the piece of span k (U[k] < U[k+1]) of a degree-p curve at args[0..p): de Boor's
// recursion with the arguments as the successive parameters. The arguments farthest outside
// the span go first, where the knot intervals of the recursion are widest, so that every step
// stays close to a convex combination.
void blossom(const WorkCurve& w, int k, const double* args, double* out)
{
    const int p = w.order - 1, d = w.dim;
    const double* U = w.U;
    double x[kMaxOrder], off[kMaxOrder];
    for (int j = 0; j < p; ++j) {
        x[j] = args[j];
        off[j] = std::max(std::max(U[k] - x[j], x[j] - U[k + 1]), 0.0);
    }
    for (int j = 1; j < p; ++j)  // insertion sort, farthest first
        for (int i = j; i > 0 && off[i] > off[i - 1]; --i) {
            std::swap(off[i], off[i - 1]);
            std::swap(x[i], x[i - 1]);
        }
    double pts[kMaxOrder * 4];
    std::copy(w.P + static_cast<std::size_t>(k - p) * d, w.P + static_cast<std::size_t>(k + 1) * d, pts);
    for (int r = 1; r <= p; ++r) {
        const double xr = x[r - 1];
        for (int j = p; j >= r; --j) {
            const int i = k - p + j;
            const double alpha = (xr - U[i]) / (U[i + p + 1 - r] - U[i]);
            for (int c = 0; c < d; ++c)
                pts[j * d + c] = (1.0 - alpha) * pts[(j - 1) * d + c] + alpha * pts[j * d + c];
        }
    }
    std::copy(pts + p * d, pts + (p + 1) * d, out);
}

// Degree elevation by one of a clamped curve from `from` into `to` (room for from.n + spans
// poles). Every pole of the raised curve is the average of the old blossom over the p-subsets
// of its p + 1 knots, the piece taken on the widest span under that pole: no knot removal,
// so nothing can fail to join back however close the knots are.
void elevateOnce(const WorkCurve& from, WorkCurve& to)
{
    const int p = from.order - 1, q = p + 1, d = from.dim;
    const int m = from.n + from.order;
    const double* U = from.U;
    int k = 0;
    for (int i = 0; i < m; ++i) {
        to.U[k++] = U[i];
        if (i + 1 == m || U[i + 1] != U[i])
            to.U[k++] = U[i];  // one more of every distinct value
    }
    to.order = q + 1;
    to.dim = d;
    to.n = k - (q + 1);
    const double* V = to.U;
    int lo = p;  // first old span starting at or after the support's start
    for (int i = 0; i < to.n; ++i) {
        // The widest old span inside the support [V[i], V[i+q+1]] of the new pole (there is
        // always one: a support holds at least one non-empty span).
        while (lo < from.n - 1 && U[lo] < V[i])
            ++lo;
        int best = -1;
        double width = 0.0;
        for (int s = lo; s < from.n && U[s + 1] <= V[i + q + 1]; ++s) {
            const double h = U[s + 1] - U[s];
            if (h > width) {
                width = h;
                best = s;
            }
        }
        if (best < 0) {  // not reached for a clamped curve; the nearest non-empty span
            best = std::min(lo, from.n - 1);
            while (best > p && !(U[best] < U[best + 1]))
                --best;
        }
        double acc[4] = {0, 0, 0, 0}, args[kMaxOrder], b[4];
        for (int drop = 0; drop < q; ++drop) {
            int a = 0;
            for (int j = 0; j < q; ++j)
                if (j != drop)
                    args[a++] = V[i + 1 + j];
            blossom(from, best, args, b);
            for (int c = 0; c < d; ++c)
                acc[c] += b[c];
        }
        for (int c = 0; c < d; ++c)
            to.P[static_cast<std::size_t>(i) * d + c] = acc[c] / q;
    }
}

}  // namespace

long elevateDegree(WorkCurve& w, int t)
{
    if (t == 0)
        return 0;
    const int p = w.order - 1, d = w.dim;
    if (p + t + 1 > kMaxOrder)
        return kRcBadArgument;
    const int spans = spanCount(w);
    const int cap = w.n + t * spans;
    if (cap > w.cap)
        return kRcNoRoom;
    Scratch store(workDoubles(cap, p + t + 1, d));
    if (!store.ok())
        return kRcNoScratch;
    WorkCurve other;
    carveWork(other, store.data(), cap, w.order, d);
    // Raise one degree at a time, back and forth between the two curves.
    WorkCurve* from = &w;
    WorkCurve* to = &other;
    for (int step = 0; step < t; ++step) {
        elevateOnce(*from, *to);
        std::swap(from, to);
    }
    if (from != &w)
        copyWork(*from, w);
    return 0;
}

long extractPart(const WorkCurve& w, double a, double b, WorkCurve& out)
{
    // Insert both ends to full multiplicity order - 1 on a copy, then read the poles between.
    const int p = w.order - 1, d = w.dim;
    const int cap = w.n + 2 * p;
    Scratch store(workDoubles(cap, w.order, d));
    if (!store.ok())
        return kRcNoScratch;
    WorkCurve t;
    carveWork(t, store.data(), cap, w.order, d);
    copyWork(w, t);
    t.cap = cap;
    if (a > t.U[p])
        insertKnot(t, a, p);
    if (b < t.U[t.n])
        insertKnot(t, b, p);
    const int m = t.n + t.order;
    int la = 0;
    while (la + 1 < m && t.U[la + 1] <= a)
        ++la;  // last index of a
    int fb = m - 1;
    while (fb > 0 && t.U[fb - 1] >= b)
        --fb;               // first index of b
    const int p0 = la - p;  // pole at a
    const int p1 = fb - 1;  // pole at b
    const int n = p1 - p0 + 1;
    if (n < w.order || n > out.cap)
        return n < w.order ? kRcBadArgument : kRcNoRoom;
    out.order = w.order;
    out.dim = d;
    out.n = n;
    std::copy(t.P + static_cast<std::size_t>(p0) * d, t.P + static_cast<std::size_t>(p1 + 1) * d, out.P);
    for (int i = 0; i <= p; ++i)
        out.U[i] = a;
    for (int i = 1; i < n - p; ++i)
        out.U[p + i] = t.U[p0 + p + i];
    for (int i = 0; i <= p; ++i)
        out.U[n + i] = b;
    return 0;
}

}  // namespace core
}  // namespace splinecore
