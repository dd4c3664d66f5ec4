// Self-intersection of a polyline in space: two segments meet when they come within the
// library's distance tolerance of one another.
#include "splinecore_internal.h"

#include <algorithm>

namespace {

using splinecore::Cross;
using splinecore::Dot;
using splinecore::Load;
using splinecore::Norm;
using splinecore::Store;
using splinecore::V3;

// Squared distance between the segments p0-p1 and q0-q1, with the parameters s and t of the
// closest points (Ericson's clamped solution; degenerate segments handled as points).
double SegmentDistance2(const V3& p0, const V3& p1, const V3& q0, const V3& q1, double& s, double& t)
{
    const V3 d1 = p1 - p0;
    const V3 d2 = q1 - q0;
    const V3 r = p0 - q0;
    const double a = Dot(d1, d1);
    const double e = Dot(d2, d2);
    const double f = Dot(d2, r);
    const double tiny = 1e-300;
    if (a <= tiny && e <= tiny) {
        s = t = 0.0;
    } else if (a <= tiny) {
        s = 0.0;
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = Dot(d1, r);
        if (e <= tiny) {
            t = 0.0;
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = Dot(d1, d2);
            const double denom = a * e - b * b;
            s = denom > tiny * a * e ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            if (t < 0.0) {
                t = 0.0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1.0) {
                t = 1.0;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    const V3 cp = p0 + s * d1;
    const V3 cq = q0 + t * d2;
    const V3 diff = cp - cq;
    return Dot(diff, diff);
}

}  // namespace

extern "C" void BSPolylineSelfIntersect(long* rc, const long* count, const double* points, int* result)
{
    if (rc == nullptr)
        return;
    if (count == nullptr || result == nullptr || *count < 0 || (*count > 0 && points == nullptr)) {
        *rc = BSINARG;
        return;
    }
    *rc = BSSUCC;
    *result = 0;
    const long n = *count;
    if (n < 3)
        return;
    const double tol = splinecore::DistanceTol();
    const double tol2 = tol * tol;
    const long segments = n - 1;
    const bool closed = Norm(Load(points) - Load(points + 3 * (n - 1))) < tol;
    auto P = [&](long i) { return Load(points + 3 * i); };
    for (long i = 0; i < segments; ++i) {
        const V3 a0 = P(i);
        const V3 a1 = P(i + 1);
        for (long j = i + 1; j < segments; ++j) {
            const V3 b0 = P(j);
            const V3 b1 = P(j + 1);
            double s = 0.0;
            double t = 0.0;
            const double d2 = SegmentDistance2(a0, a1, b0, b1, s, t);
            if (d2 >= tol2)
                continue;
            const bool next = j == i + 1;
            const bool seam = closed && i == 0 && j == segments - 1;
            if (!next && !seam) {
                *result = 1;
                return;
            }
            // Neighbours meet at their shared vertex; they cross only when one runs back over
            // the other, i.e. a point of one away from the shared vertex lies on the other.
            const V3 shared = next ? a1 : a0;
            const V3 otherA = next ? a0 : a1;
            const V3 otherB = next ? b1 : b0;
            double s2 = 0.0;
            double t2 = 0.0;
            const V3 ea = otherA - shared;
            const V3 eb = otherB - shared;
            if (Dot(ea, eb) <= 0.0)
                continue;
            // The shorter arm folded back onto the longer one.
            const bool aShorter = Dot(ea, ea) <= Dot(eb, eb);
            const V3 tip = aShorter ? otherA : otherB;
            const V3 base = aShorter ? otherB : otherA;
            if (SegmentDistance2(tip, tip, shared, base, s2, t2) < tol2) {
                *result = 1;
                return;
            }
        }
    }
}
