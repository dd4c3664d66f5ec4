// The pyramid of pole-block boxes and the Bezier net of one patch.
#include "surface_blocks.h"

#include <algorithm>
#include <cmath>

namespace splinecore {
namespace surf {

// An axis adds to the sum only when the coordinate lies outside the box's range on that axis. For
// a box from 0 to 1 on each axis, x = (3, 0.5, -2) gives 4 + 0 + 4 = 8.
double BoxDist2(const Box& b, const double* x)
{
    double d2 = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double e = x[i] < b.lo[i] ? b.lo[i] - x[i] : (x[i] > b.hi[i] ? x[i] - b.hi[i] : 0.0);
        d2 += e * e;
    }
    return d2;
}

namespace {

void Grow(Box& into, const Box& b)
{
    for (int i = 0; i < 3; ++i) {
        into.lo[i] = std::min(into.lo[i], b.lo[i]);
        into.hi[i] = std::max(into.hi[i], b.hi[i]);
    }
}

// Inverted infinite limits, so the first pole or box merged in replaces both ends and no special
// first step is needed.
constexpr Box kEmpty = {{HUGE_VAL, HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}};

}  // namespace

// Index ranges include both ends. Stored poles are multiplied by their weights, so each is divided
// by its weight first: the hull property holds for the points, not for the weighted coordinates.
Box PatchBoxes::poleBox(int i0, int i1, int j0, int j1) const
{
    const SurfaceView& s = *s_;
    Box b = kEmpty;
    for (int j = j0; j <= j1; ++j) {
        const std::size_t row = static_cast<std::size_t>(j) * s.nu;
        for (int i = i0; i <= i1; ++i) {
            const double* P = s.poles + 3 * (row + i);
            const double iw = s.weights ? 1.0 / s.weights[row + i] : 1.0;
            for (int c = 0; c < 3; ++c) {
                const double x = P[c] * iw;
                b.lo[c] = std::min(b.lo[c], x);
                b.hi[c] = std::max(b.hi[c], x);
            }
        }
    }
    return b;
}

// Span ku of degree p is shaped by poles ku - p to ku, so a cubic span at knot index 5 takes poles
// 2 to 5.
Box PatchBoxes::spanBox(int a, int b) const
{
    const int ku = uk_[a], kv = vk_[b];
    return poleBox(ku - (s_->uOrder - 1), ku, kv - (s_->vOrder - 1), kv);
}

Box PatchBoxes::bounds() const
{
    if (hasTree())
        return node(levels_ - 1, 0, 0);
    return poleBox(0, s_->nu - 1, 0, s_->nv - 1);
}

// The upper ends are clipped because the last leaf may be partly filled: with 10 spans along u,
// leaf 2 covers spans 8 and 9.
void PatchBoxes::leafSpans(int x, int y, int& a0, int& a1, int& b0, int& b1) const
{
    a0 = x * kBlock;
    a1 = std::min(us_, a0 + kBlock);
    b0 = y * kBlock;
    b1 = std::min(vs_, b0 + kBlock);
}

// Keeps a pointer to s, not a copy, so the view must outlive this object. levels_ stays 0 until
// the pyramid is complete, so hasTree() is false after an early return.
bool PatchBoxes::build(const SurfaceView& s)
{
    s_ = &s;
    levels_ = 0;
    us_ = vs_ = 0;
    // Repeated knots make spans of zero width; they hold no patch and are not counted. The fill
    // loop below must use the same test, since the storage is sized from these counts.
    for (int k = s.uOrder - 1; k < s.nu; ++k)
        us_ += s.uKnots[k] < s.uKnots[k + 1];
    for (int k = s.vOrder - 1; k < s.nv; ++k)
        vs_ += s.vKnots[k] < s.vKnots[k + 1];
    // Knot indices kept as ints in a block of doubles (two to a double).
    spans_ = TempBlock(static_cast<std::size_t>(us_ + vs_) / 2 + 1);
    if (!spans_.ok())
        return false;
    // Both lists share one block, v right after u. With 5 and 4 spans, 9 / 2 + 1 = 5 doubles hold
    // 10 ints, enough for the 9 indices.
    int* uk = reinterpret_cast<int*>(spans_.data());
    int* vk = uk + us_;
    {
        int a = 0, b = 0;
        for (int k = s.uOrder - 1; k < s.nu; ++k)
            if (s.uKnots[k] < s.uKnots[k + 1])
                uk[a++] = k;
        for (int k = s.vOrder - 1; k < s.nv; ++k)
            if (s.vKnots[k] < s.vKnots[k + 1])
                vk[b++] = k;
    }
    // Set before the return for small surfaces, because the search without a pyramid also reads
    // them through spanBox.
    uk_ = uk;
    vk_ = vk;
    // A surface of a few patches is searched span by span.
    if (us_ * vs_ <= kBlock * kBlock)
        return true;
    // Rounds up so a partial block gets its own leaf: 9 spans give 3 leaves, and the levels above
    // are then 2 and 1 wide.
    int w = (us_ + kBlock - 1) / kBlock, h = (vs_ + kBlock - 1) / kBlock;
    std::size_t total = 0;
    int levels = 0;
    for (;;) {
        dims_[2 * levels] = w;
        dims_[2 * levels + 1] = h;
        offset_[levels] = total;
        total += static_cast<std::size_t>(w) * h;
        ++levels;
        if ((w == 1 && h == 1) || levels == kMaxLevels)
            break;
        w = (w + 1) / 2;
        h = (h + 1) / 2;
    }
    store_ = TempBlock(total * (sizeof(Box) / sizeof(double)));
    if (!store_.ok())
        return false;
    Box* boxes = reinterpret_cast<Box*>(store_.data());
    const int p = s.uOrder - 1, q = s.vOrder - 1;
    for (int y = 0; y < dims_[1]; ++y)
        for (int x = 0; x < dims_[0]; ++x) {
            int a0, a1, b0, b1;
            leafSpans(x, y, a0, a1, b0, b1);
            // Runs from the first pole of the leaf's first span to the last pole of its last span.
            // Neighbouring leaves share poles, which keeps each box a bound for its own patches.
            boxes[static_cast<std::size_t>(y) * dims_[0] + x] = poleBox(uk[a0] - p, uk[a1 - 1], vk[b0] - q, vk[b1 - 1]);
        }
    for (int L = 1; L < levels; ++L) {
        const int cw = dims_[2 * (L - 1)], ch = dims_[2 * (L - 1) + 1];
        const Box* child = boxes + offset_[L - 1];
        Box* here = boxes + offset_[L];
        for (int y = 0; y < dims_[2 * L + 1]; ++y)
            for (int x = 0; x < dims_[2 * L]; ++x) {
                // On a level of odd size the last node lacks some children: over 3 nodes, parent 1
                // has child 2 but no child 3, hence the range test.
                Box b = kEmpty;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        if (2 * x + dx < cw && 2 * y + dy < ch)
                            Grow(b, child[static_cast<std::size_t>(2 * y + dy) * cw + 2 * x + dx]);
                here[static_cast<std::size_t>(y) * dims_[2 * L] + x] = b;
            }
    }
    boxes_ = boxes;
    levels_ = levels;
    return true;
}

namespace {

// R[k * (n + 1) + i] = C(k, i) / C(n, i): the weights that take power coefficients to Bezier
// points along one direction.
void PowerToBezierWeights(int n, double* R)
{
    // The extra entry is needed because the Pascal step after row n still writes row[n + 1].
    double row[kMaxOrder + 1] = {1.0}, top[kMaxOrder + 1] = {1.0};
    for (int i = 1; i <= n; ++i)
        top[i] = top[i - 1] * (n - i + 1) / i;
    // For n = 2 and k = 1, row is 1, 1 and top is 1, 2, 1, so the weights are 1, 1/2, 0.
    for (int k = 0; k <= n; ++k) {
        for (int i = 0; i <= n; ++i)
            R[k * (n + 1) + i] = i <= k ? row[i] / top[i] : 0.0;
        // Pascal's rule takes row k to row k + 1.
        for (int i = k + 1; i >= 1; --i)
            row[i] += row[i - 1];
    }
}

}  // namespace

// Converts in two passes, along u into U and then along v into net. The net has four components
// even for a surface without weights, so callers handle one layout.
void PatchNet(const SurfaceView& s, int ku, int kv, double* net, double* C)
{
    const int p = s.uOrder - 1, q = s.vOrder - 1, dim = s.weights ? 4 : 3;
    PatchPower(s, ku, kv, C);
    double Ru[kMaxOrder * kMaxOrder], Rv[kMaxOrder * kMaxOrder];
    PowerToBezierWeights(p, Ru);
    PowerToBezierWeights(q, Rv);
    // b_k = sum_{i <= k} C(k, i) / C(n, i) a_i in each direction.
    double U[kMaxOrder * kMaxOrder * 4];
    for (int k = 0; k <= p; ++k)
        for (int j = 0; j <= q; ++j) {
            double r[4] = {0.0, 0.0, 0.0, 0.0};
            for (int i = 0; i <= k; ++i) {
                const double f = Ru[k * (p + 1) + i];
                const double* a = C + (i * (q + 1) + j) * dim;
                for (int c = 0; c < dim; ++c)
                    r[c] += f * a[c];
            }
            // The factor for i = 0 is 1 in each row k, so a constant weight of 1 stays 1 at j = 0
            // and has no higher powers of v.
            if (dim == 3)
                r[3] = j == 0 ? 1.0 : 0.0;  // the weight 1 in power form
            for (int c = 0; c < 4; ++c)
                U[(k * (q + 1) + j) * 4 + c] = r[c];
        }
    for (int i = 0; i <= p; ++i)
        for (int k = 0; k <= q; ++k) {
            double r[4] = {0.0, 0.0, 0.0, 0.0};
            for (int j = 0; j <= k; ++j) {
                const double f = Rv[k * (q + 1) + j];
                const double* a = U + (i * (q + 1) + j) * 4;
                for (int c = 0; c < 4; ++c)
                    r[c] += f * a[c];
            }
            for (int c = 0; c < 4; ++c)
                net[(i * (q + 1) + k) * 4 + c] = r[c];
        }
}

}  // namespace surf
}  // namespace splinecore
