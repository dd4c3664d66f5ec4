// Stroking a curve into a polygon whose chords stay within the chord height (tolerance 10).
#include <cmath>

#include "nurbs_core.h"
#include "splinecore.h"

using namespace splinecore::core;

namespace {

double chordDeviation(const double* a, const double* b, const double* q)
{
    const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double aq[3] = {q[0] - a[0], q[1] - a[1], q[2] - a[2]};
    const double l2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    double t = l2 > 0.0 ? (aq[0] * ab[0] + aq[1] * ab[1] + aq[2] * ab[2]) / l2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double e[3] = {aq[0] - t * ab[0], aq[1] - t * ab[1], aq[2] - t * ab[2]};
    return std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
}

// Walks the chords of one call; with out null it only counts them.
class Stroker {
public:
    Stroker(const PowerCurve& pc, double h, double* out) : pc_(pc), h_(h), out_(out) {}
    long count() const { return count_; }
    void run()
    {
        double c[3];
        pc_.eval(0, pc_.first(), 0, c);
        emit(c);
        for (int s = 0; s < pc_.spans(); ++s) {
            const double a = pc_.spanStart(s), b = pc_.spanEnd(s);
            const int q = pc_.view().order;  // first cut: no piece hides a full wiggle
            double pa[3];
            pc_.eval(s, a, 0, pa);
            for (int i = 0; i < q; ++i) {
                const double t0 = a + (b - a) * i / q, t1 = i + 1 == q ? b : a + (b - a) * (i + 1) / q;
                double pb[3];
                pc_.eval(s, t1, 0, pb);
                piece(s, t0, t1, pa, pb, 0);
                pa[0] = pb[0];
                pa[1] = pb[1];
                pa[2] = pb[2];
            }
        }
    }

private:
    void emit(const double* p)
    {
        if (out_) {
            out_[3 * count_] = p[0];
            out_[3 * count_ + 1] = p[1];
            out_[3 * count_ + 2] = p[2];
        }
        ++count_;
    }
    void piece(int s, double t0, double t1, const double* a, const double* b, int depth)
    {
        double m[3], q1[3], q3[3];
        const double tm = 0.5 * (t0 + t1);
        pc_.eval(s, tm, 0, m);
        pc_.eval(s, 0.5 * (t0 + tm), 0, q1);
        pc_.eval(s, 0.5 * (tm + t1), 0, q3);
        const double dev =
            std::fmax(chordDeviation(a, b, m), std::fmax(chordDeviation(a, b, q1), chordDeviation(a, b, q3)));
        if (dev <= h_ || depth >= 24) {
            emit(b);
            return;
        }
        piece(s, t0, tm, a, m, depth + 1);
        piece(s, tm, t1, m, b, depth + 1);
    }

    const PowerCurve& pc_;
    double h_;
    double* out_;
    long count_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// BSStrokeCurve: points along the curve, from its start to its end, such that no chord
// strays from the curve by more than the chord height (entry 10 of BSTolerances); every knot
// between pieces is a point. *points receives a new array of *count points (3 doubles each)
// from BSAllocMemory, which the caller frees with BSFreeMemory (ZKFree). mode is reserved
// (pass 0). Result codes as in splinecore.h.
extern "C" void BSStrokeCurve(const ZDLbsp_curve* curve, long* count, double** points, long mode, long* rc)
{
    (void)mode;
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!okc || !count || !points) {
        *rc = kRcBadArgument;
        return;
    }
    *points = nullptr;
    *count = 0;
    const double h = BSTolerances[10];
    if (!(h > 0.0)) {
        *rc = kRcBadArgument;
        return;
    }
    PowerCurve pc;
    if (!pc.build(c)) {
        *rc = kRcNoScratch;
        return;
    }
    Stroker counter(pc, h, nullptr);
    counter.run();
    const long n = counter.count();
    double* out = static_cast<double*>(BSAllocMemory(static_cast<long>(n * 3 * sizeof(double))));
    if (!out) {
        *rc = kRcNoScratch;
        return;
    }
    Stroker writer(pc, h, out);
    writer.run();
    *points = out;
    *count = n;
    *rc = 0;
}
