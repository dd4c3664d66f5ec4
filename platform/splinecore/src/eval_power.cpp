// Per-span power-basis form of a curve: built once per call by the operations that evaluate
// one curve many times, then evaluated by Horner's rule without a span search per point.
#include <algorithm>
#include <cmath>

#include "nurbs_core.h"
#include "splinecore.h"

namespace splinecore {
namespace core {

PowerCurve::~PowerCurve() {
  if (heap_) BSFreeTemp(heap_);
}

bool PowerCurve::build(const CurveView& c) {
  view_ = c;
  order_ = c.order;
  dim_ = c.weights ? 4 : 3;
  const int p = c.order - 1;
  const double* U = c.knots;
  int spans = 0;
  for (int k = p; k < c.n; ++k) {
    if (U[k] < U[k + 1]) ++spans;
  }
  const std::size_t need =
      static_cast<std::size_t>(spans) * (static_cast<std::size_t>(dim_) * order_ + 8);
  double* block = stack_;
  if (need > static_cast<std::size_t>(kStack)) {
    heap_ = static_cast<double*>(BSAllocTemp(static_cast<long>(need * sizeof(double))));
    if (!heap_) return false;
    block = heap_;
  }
  coef_ = block;
  a_ = coef_ + static_cast<std::size_t>(spans) * dim_ * order_;
  b_ = a_ + spans;
  box_ = b_ + spans;
  spans_ = spans;

  double ders[kMaxOrder * kMaxOrder];
  double fact[kMaxOrder];
  fact[0] = 1.0;
  for (int j = 1; j < kMaxOrder; ++j) fact[j] = fact[j - 1] * j;
  int s = 0;
  for (int k = p; k < c.n; ++k) {
    if (!(U[k] < U[k + 1])) continue;
    const double a = U[k], b = U[k + 1], h = b - a;
    a_[s] = a;
    b_[s] = b;
    basisDerivs(U, k, p, a, p, ders);
    double* cs = coef_ + static_cast<std::size_t>(s) * dim_ * order_;
    double hj = 1.0;
    for (int j = 0; j <= p; ++j) {
      const double* N = ders + j * (p + 1);
      const double scale = hj / fact[j];
      for (int d = 0; d < dim_; ++d) {
        double v = 0.0;
        for (int i = 0; i <= p; ++i) {
          const int idx = k - p + i;
          const double pv = d < 3 ? c.poles[3 * idx + d] : c.weights[idx];
          v += N[i] * pv;
        }
        cs[d * order_ + j] = v * scale;
      }
      hj *= h;
    }
    double* lo = box_ + 6 * s;
    double* hi = lo + 3;
    for (int d = 0; d < 3; ++d) { lo[d] = INFINITY; hi[d] = -INFINITY; }
    for (int i = 0; i <= p; ++i) {
      const int idx = k - p + i;
      const double w = c.weights ? c.weights[idx] : 1.0;
      for (int d = 0; d < 3; ++d) {
        const double v = c.poles[3 * idx + d] / w;
        lo[d] = std::min(lo[d], v);
        hi[d] = std::max(hi[d], v);
      }
    }
    ++s;
  }
  return true;
}

int PowerCurve::spanOf(double u) const {
  if (u <= a_[0]) return 0;
  const double* it = std::upper_bound(a_, a_ + spans_, u);
  return static_cast<int>(it - a_) - 1;
}

void PowerCurve::eval(int s, double u, int nd, double* out) const {
  const double a = a_[s];
  const double ih = 1.0 / (b_[s] - a);
  const double t = (u - a) * ih;
  const double* cs = coef_ + static_cast<std::size_t>(s) * dim_ * order_;
  const int p = order_ - 1;
  double h[3][4];
  for (int d = 0; d < dim_; ++d) {
    const double* c = cs + d * order_;
    double v = c[p], d1 = 0.0, d2 = 0.0;
    if (nd == 0) {
      for (int j = p - 1; j >= 0; --j) v = v * t + c[j];
    } else if (nd == 1) {
      for (int j = p - 1; j >= 0; --j) { d1 = d1 * t + v; v = v * t + c[j]; }
    } else {
      for (int j = p - 1; j >= 0; --j) { d2 = d2 * t + d1; d1 = d1 * t + v; v = v * t + c[j]; }
    }
    h[0][d] = v;
    h[1][d] = d1 * ih;
    h[2][d] = 2.0 * d2 * ih * ih;
  }
  if (dim_ == 3) {
    for (int j = 0; j <= nd; ++j)
      for (int d = 0; d < 3; ++d) out[3 * j + d] = h[j][d];
    return;
  }
  const double iw = 1.0 / h[0][3];
  for (int d = 0; d < 3; ++d) out[d] = h[0][d] * iw;
  if (nd >= 1)
    for (int d = 0; d < 3; ++d) out[3 + d] = (h[1][d] - h[1][3] * out[d]) * iw;
  if (nd >= 2)
    for (int d = 0; d < 3; ++d)
      out[6 + d] = (h[2][d] - 2.0 * h[1][3] * out[3 + d] - h[2][3] * out[d]) * iw;
}

void PowerCurve::bezier(int s, double* out) const {
  const int p = order_ - 1;
  const double* cs = coef_ + static_cast<std::size_t>(s) * dim_ * order_;
  double bin[kMaxOrder][kMaxOrder];
  for (int a = 0; a <= p; ++a) {
    bin[a][0] = bin[a][a] = 1.0;
    for (int b = 1; b < a; ++b) bin[a][b] = bin[a - 1][b - 1] + bin[a - 1][b];
  }
  for (int i = 0; i <= p; ++i) {
    for (int d = 0; d < dim_; ++d) {
      double v = 0.0;
      for (int j = 0; j <= i; ++j) v += bin[i][j] / bin[p][j] * cs[d * order_ + j];
      out[i * dim_ + d] = v;
    }
  }
}

double PowerCurve::speed(int s, double u) const {
  double r[6];
  eval(s, u, 1, r);
  return std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
}

}  // namespace core
}  // namespace splinecore
