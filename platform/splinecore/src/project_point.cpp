// Global nearest point of a curve to a point: spans are pruned by the box of their poles,
// the survivors are sampled and every local minimum is polished by safeguarded Newton steps
// on f(u) = C'(u) . (C(u) - P).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "nurbs_core.h"
#include "splinecore.h"

using namespace splinecore::core;

namespace {

struct Best {
  double d2 = INFINITY;
  double u = 0.0;
  double foot[3] = {0, 0, 0};
};

inline double dist2(const double* a, const double* p) {
  const double dx = a[0] - p[0], dy = a[1] - p[1], dz = a[2] - p[2];
  return dx * dx + dy * dy + dz * dz;
}

double boxDist2(const PowerCurve& pc, int s, const double* p) {
  const double* lo = pc.boxLow(s);
  const double* hi = pc.boxHigh(s);
  double sum = 0.0;
  for (int d = 0; d < 3; ++d) {
    const double e = p[d] < lo[d] ? lo[d] - p[d] : (p[d] > hi[d] ? p[d] - hi[d] : 0.0);
    sum += e * e;
  }
  return sum;
}

void offer(Best& b, double u, const double* c, const double* p) {
  const double d = dist2(c, p);
  if (d < b.d2) {
    b.d2 = d;
    b.u = u;
    b.foot[0] = c[0]; b.foot[1] = c[1]; b.foot[2] = c[2];
  }
}

// Polishes a local minimum bracketed by [lo, hi] in span s, starting from u.
void polish(const PowerCurve& pc, int s, double lo, double hi, double u, const double* p, Best& best) {
  double r[9];
  for (int it = 0; it < 40; ++it) {
    pc.eval(s, u, 2, r);
    offer(best, u, r, p);
    const double e[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    const double f = r[3] * e[0] + r[4] * e[1] + r[5] * e[2];
    const double fp = r[6] * e[0] + r[7] * e[1] + r[8] * e[2] + r[3] * r[3] + r[4] * r[4] + r[5] * r[5];
    if (f == 0.0) return;
    if (f < 0.0) lo = u; else hi = u;
    double next = fp > 0.0 ? u - f / fp : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::fabs(next - u) <= 4.0 * DBL_EPSILON * (std::fabs(u) + (pc.spanEnd(s) - pc.spanStart(s)))) {
      pc.eval(s, next, 0, r);
      offer(best, next, r, p);
      return;
    }
    u = next;
  }
}

void searchSpan(const PowerCurve& pc, int s, const double* p, Best& best) {
  const int m = 2 * pc.view().order + 2;
  const double a = pc.spanStart(s), b = pc.spanEnd(s);
  double t[2 * kMaxOrder + 3], d[2 * kMaxOrder + 3], c[3];
  for (int i = 0; i <= m; ++i) {
    t[i] = i == m ? b : a + (b - a) * i / m;
    pc.eval(s, t[i], 0, c);
    d[i] = dist2(c, p);
    offer(best, t[i], c, p);
  }
  for (int i = 0; i <= m; ++i) {
    const bool leftOk = i == 0 || d[i] <= d[i - 1];
    const bool rightOk = i == m || d[i] <= d[i + 1];
    if (!leftOk || !rightOk) continue;
    polish(pc, s, i == 0 ? a : t[i - 1], i == m ? b : t[i + 1], t[i], p, best);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// BSProjectPointOnCurve: the global nearest point of the curve to point (3 doubles): its
// parameter, the foot point (3 doubles) and the distance. Every piece whose pole box could
// hold a nearer point is searched, so the answer may lie inside a piece, on a knot between
// pieces or at an end of the domain; among equally near points the first found is given.
// foot and distance may be null. rc: 0; 2 for a bad record or a null point or param; 3 when
// scratch ran out. Scratch is taken only for curves of many pieces.
extern "C" void BSProjectPointOnCurve(const ZDLbsp_curve* curve, const double* point, double* param,
                                      double* foot, double* distance, long* rc) {
  if (!rc) return;
  CurveView c;
  const bool okc = checkedView(curve, c);
  if (!okc || !point || !param || !std::isfinite(point[0]) || !std::isfinite(point[1]) ||
      !std::isfinite(point[2])) {
    *rc = kRcBadArgument;
    return;
  }
  PowerCurve pc;
  if (!pc.build(c)) {
    *rc = kRcNoScratch;
    return;
  }
  Best best;
  // A cheap first answer from the piece ends and middles makes the box test prune early.
  double r[3];
  for (int s = 0; s < pc.spans(); ++s) {
    const double a = pc.spanStart(s), b = pc.spanEnd(s);
    pc.eval(s, a, 0, r); offer(best, a, r, point);
    pc.eval(s, 0.5 * (a + b), 0, r); offer(best, 0.5 * (a + b), r, point);
  }
  pc.eval(pc.spans() - 1, pc.last(), 0, r);
  offer(best, pc.last(), r, point);
  for (int s = 0; s < pc.spans(); ++s) {
    if (boxDist2(pc, s, point) <= best.d2) searchSpan(pc, s, point, best);
  }
  *param = best.u;
  if (foot) { foot[0] = best.foot[0]; foot[1] = best.foot[1]; foot[2] = best.foot[2]; }
  if (distance) *distance = std::sqrt(best.d2);
  *rc = 0;
}
