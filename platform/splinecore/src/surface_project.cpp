// The point of a surface nearest a given point: the spans whose pole boxes lie nearest, taken
// in order through the pyramid of block boxes until no box is nearer than the best foot, each
// seeding Newton's method on the two foot conditions (S - P) . Su = 0 and (S - P) . Sv = 0, kept inside the
// domain and damped so that the distance never grows.
#include <algorithm>
#include <cmath>
#include <utility>

#include "surface_blocks.h"

namespace splinecore {
namespace surf {
namespace {

struct Foot {
    double u = 0.0, v = 0.0, d2 = INFINITY;
};

double Dist2(const SurfaceView& s, double u, double v, const V3& p)
{
    double q[3];
    EvaluateD1(s, u, v, 0, q);
    const V3 e = Load(q) - p;
    return Dot(e, e);
}

Foot Newton(const SurfaceView& s, const V3& p, double u, double v)
{
    const double u0 = s.uFirst(), u1 = s.uLast(), v0 = s.vFirst(), v1 = s.vLast();
    Foot f{u, v, Dist2(s, u, v, p)};
    for (int it = 0; it < 60; ++it) {
        double d[18];
        Evaluate(s, f.u, f.v, 2, d);
        const V3 r = Load(d) - p, su = Load(d + 3), sv = Load(d + 6);
        const V3 suu = Load(d + 9), suv = Load(d + 12), svv = Load(d + 15);
        const double gu = Dot(r, su), gv = Dot(r, sv);
        double a = Dot(su, su) + Dot(r, suu), b = Dot(su, sv) + Dot(r, suv), c = Dot(sv, sv) + Dot(r, svv);
        double du, dv;
        const double det = a * c - b * b;
        if (a > 0.0 && det > 1e-14 * (a * c + b * b)) {
            du = -(c * gu - b * gv) / det;
            dv = -(a * gv - b * gu) / det;
        } else {
            // Not a minimum nearby: a gradient step scaled by the partials.
            const double su2 = std::max(Dot(su, su), 1e-300), sv2 = std::max(Dot(sv, sv), 1e-300);
            du = -gu / su2;
            dv = -gv / sv2;
        }
        // At an edge that the step would cross, the foot slides along the edge: the other
        // parameter alone moves, by its own Newton step.
        const bool uOut = (f.u <= u0 && du < 0.0) || (f.u >= u1 && du > 0.0);
        const bool vOut = (f.v <= v0 && dv < 0.0) || (f.v >= v1 && dv > 0.0);
        if (uOut && !vOut) {
            du = 0.0;
            dv = c > 0.0 ? -gv / c : -gv / std::max(Dot(sv, sv), 1e-300);
        } else if (vOut && !uOut) {
            dv = 0.0;
            du = a > 0.0 ? -gu / a : -gu / std::max(Dot(su, su), 1e-300);
        } else if (uOut && vOut) {
            break;  // a corner
        }
        auto tryStep = [&](double su1, double sv1) {
            double step = 1.0;
            for (int k = 0; k < 30; ++k, step *= 0.5) {
                const double nu = std::min(u1, std::max(u0, f.u + step * su1));
                const double nv = std::min(v1, std::max(v0, f.v + step * sv1));
                const double nd = Dist2(s, nu, nv, p);
                if (nd < f.d2 || (nd == f.d2 && k == 0)) {
                    const double change = std::fabs(nu - f.u) / (u1 - u0) + std::fabs(nv - f.v) / (v1 - v0);
                    f = Foot{nu, nv, nd};
                    return change >= 1e-15;
                }
            }
            return false;
        };
        // On a crease (a knot of multiplicity order - 1) the joint step can fail where a step
        // in one parameter still helps.
        const double duOnly = a > 0.0 ? -gu / a : -gu / std::max(Dot(su, su), 1e-300);
        const double dvOnly = c > 0.0 ? -gv / c : -gv / std::max(Dot(sv, sv), 1e-300);
        const bool moved = tryStep(du, dv) || tryStep(duOnly, 0.0) || tryStep(0.0, dvOnly);
        if (!moved)
            break;
    }
    return f;
}

// A binary heap of (lower bound, node) kept in scratch, nearest first.
struct Entry {
    double d2;
    int level, x, y;
};

class Queue {
public:
    bool push(const Entry& e)
    {
        if (size_ == room_) {
            const std::size_t room = room_ ? 2 * room_ : 64;
            TempBlock grown(room * (sizeof(Entry) + sizeof(double) - 1) / sizeof(double));
            if (!grown.ok())
                return false;
            std::copy(data(), data() + size_, reinterpret_cast<Entry*>(grown.data()));
            store_ = std::move(grown);
            room_ = room;
        }
        Entry* h = data();
        std::size_t i = size_++;
        h[i] = e;
        while (i > 0 && h[(i - 1) / 2].d2 > h[i].d2) {
            std::swap(h[(i - 1) / 2], h[i]);
            i = (i - 1) / 2;
        }
        return true;
    }
    bool empty() const { return size_ == 0; }
    const Entry& top() const { return data()[0]; }
    void pop()
    {
        Entry* h = data();
        h[0] = h[--size_];
        std::size_t i = 0;
        for (;;) {
            const std::size_t l = 2 * i + 1, r = l + 1;
            std::size_t m = i;
            if (l < size_ && h[l].d2 < h[m].d2)
                m = l;
            if (r < size_ && h[r].d2 < h[m].d2)
                m = r;
            if (m == i)
                break;
            std::swap(h[i], h[m]);
            i = m;
        }
    }

private:
    Entry* data() const { return reinterpret_cast<Entry*>(store_.data()); }
    TempBlock store_;
    std::size_t size_ = 0, room_ = 0;
};

// The nearest few samples of all the spans searched: each also seeds the iteration at the
// end, as a span's own nearest sample can lead to a farther foot than another sample would.
struct Seeds {
    static constexpr int kCount = 4;
    Foot best[kCount];
    void offer(Foot f)
    {
        for (Foot& b : best)
            if (f.d2 < b.d2)
                std::swap(f, b);
    }
};

// One span whose pole box lies nearer than the best foot so far: the nearest of a few samples
// across it seeds Newton's method.
void SearchSpan(const SurfaceView& s, const PatchBoxes& boxes, int a, int b, const V3& p, Foot& best, Seeds& seeds)
{
    const double u0 = boxes.u0(a), u1 = boxes.u1(a), v0 = boxes.v0(b), v1 = boxes.v1(b);
    // Three samples a degree across a direction of few spans, one a degree and an end in each
    // of many (their boxes then narrow the search first).
    const auto density = [](int order, int spans) { return spans <= 4 ? 3 * order + 1 : std::max(3, order + 1); };
    const int mu = density(s.uOrder, boxes.uSpans()), mv = density(s.vOrder, boxes.vSpans());
    Foot seed;
    for (int j = 0; j < mv; ++j)
        for (int i = 0; i < mu; ++i) {
            const double uu = u0 + (u1 - u0) * i / (mu - 1), vv = v0 + (v1 - v0) * j / (mv - 1);
            const double d2 = Dist2(s, uu, vv, p);
            if (d2 < seed.d2)
                seed = Foot{uu, vv, d2};
            seeds.offer(Foot{uu, vv, d2});
        }
    // A span none of whose samples comes nearer than the best foot is left to the nearest
    // samples overall, which seed the iteration at the end.
    if (!(seed.d2 < best.d2))
        return;
    const Foot f = Newton(s, p, seed.u, seed.v);
    if (f.d2 < best.d2)
        best = f;
}

// Without scratch for the boxes: a few samples in every span, the nearest few of them seeding
// the iteration (a far-off fold can hide a nearer foot).
void SampledFoot(const SurfaceView& s, const V3& p, Foot& best)
{
    constexpr int kSeeds = 4;
    Foot seeds[kSeeds];
    for (int kv = s.vOrder - 1; kv < s.nv; ++kv)
        for (int ku = s.uOrder - 1; ku < s.nu; ++ku) {
            const double u0 = s.uKnots[ku], u1 = s.uKnots[ku + 1], v0 = s.vKnots[kv], v1 = s.vKnots[kv + 1];
            if (!(u0 < u1) || !(v0 < v1))
                continue;
            for (int j = 0; j < s.vOrder; ++j)
                for (int i = 0; i < s.uOrder; ++i) {
                    const double uu = u0 + (u1 - u0) * i / s.uOrder, vv = v0 + (v1 - v0) * j / s.vOrder;
                    Foot f{uu, vv, Dist2(s, uu, vv, p)};
                    for (int k = 0; k < kSeeds; ++k)
                        if (f.d2 < seeds[k].d2)
                            std::swap(f, seeds[k]);
                }
        }
    for (const Foot& seed : seeds) {
        if (!std::isfinite(seed.d2))
            continue;
        const Foot f = Newton(s, p, seed.u, seed.v);
        if (f.d2 < best.d2)
            best = f;
    }
}

// The nearest foot: blocks in the order of their boxes' distances, each span of a block whose
// box lies nearer than the best foot so far searched; the first block no nearer than that foot
// ends the search (every span not searched lies in a box at least as far).
void NearestFoot(const SurfaceView& s, const PatchBoxes& boxes, const V3& p, Foot& best)
{
    const double x[3] = {p.x, p.y, p.z};
    Seeds seeds;
    const auto spans = [&](int a0, int a1, int b0, int b1) {
        for (int b = b0; b < b1; ++b)
            for (int a = a0; a < a1; ++a)
                if (BoxDist2(boxes.spanBox(a, b), x) < best.d2)
                    SearchSpan(s, boxes, a, b, p, best, seeds);
    };
    const auto finish = [&] {
        for (const Foot& seed : seeds.best) {
            if (!std::isfinite(seed.d2))
                continue;
            const Foot f = Newton(s, p, seed.u, seed.v);
            if (f.d2 < best.d2)
                best = f;
        }
    };
    if (!boxes.hasTree()) {
        spans(0, boxes.uSpans(), 0, boxes.vSpans());
        finish();
        return;
    }
    Queue queue;
    const int top = boxes.levels() - 1;
    bool whole = !queue.push(Entry{BoxDist2(boxes.node(top, 0, 0), x), top, 0, 0});
    while (!whole && !queue.empty()) {
        const Entry e = queue.top();
        queue.pop();
        if (!(e.d2 < best.d2))
            break;
        if (e.level == 0) {
            int a0, a1, b0, b1;
            boxes.leafSpans(e.x, e.y, a0, a1, b0, b1);
            spans(a0, a1, b0, b1);
            continue;
        }
        for (int dy = 0; dy < 2 && !whole; ++dy)
            for (int dx = 0; dx < 2 && !whole; ++dx) {
                const int cx = 2 * e.x + dx, cy = 2 * e.y + dy, L = e.level - 1;
                if (cx < boxes.width(L) && cy < boxes.height(L))
                    whole = !queue.push(Entry{BoxDist2(boxes.node(L, cx, cy), x), L, cx, cy});
            }
    }
    // Without scratch for the queue every span is weighed against the best foot found.
    if (whole)
        spans(0, boxes.uSpans(), 0, boxes.vSpans());
    finish();
}

}  // namespace
}  // namespace surf
}  // namespace splinecore

using namespace splinecore;
using namespace splinecore::surf;

extern "C" {

void BSSurfacePointProject(long* rc, const ZDLbsp_surface* surface, const double* point, double* u, double* v,
                           double* distance)
{
    if (!rc)
        return;
    SurfaceView s;
    if (!point || !u || !v || !IsFinite(Load(point))) {
        *rc = BSINARG;
        return;
    }
    if ((*rc = ViewOf(surface, s)) != BSSUCC)
        return;
    const V3 p = Load(point);
    PatchBoxes boxes;
    Foot best;
    if (boxes.build(s)) {
        NearestFoot(s, boxes, p, best);
    } else {
        SampledFoot(s, p, best);
    }
    *u = best.u;
    *v = best.v;
    if (distance)
        *distance = std::sqrt(best.d2);
}

void BSSurfaceKnotTolerance(long uNumPoles, long vNumPoles, const double* poles, const double* weights, double* sizeU,
                            double* sizeV, long* rc)
{
    if (!rc)
        return;
    if (!poles || !sizeU || !sizeV || uNumPoles < 1 || vNumPoles < 1 || uNumPoles > BS_MAX_POLES ||
        vNumPoles > BS_MAX_POLES / uNumPoles) {
        *rc = BSINARG;
        return;
    }
    auto pole = [&](long i, long j) {
        const long k = j * uNumPoles + i;
        const V3 q = Load(poles + 3 * k);
        return weights ? (1.0 / weights[k]) * q : q;
    };
    if (weights) {
        for (long k = 0; k < uNumPoles * vNumPoles; ++k)
            if (!(weights[k] > 0.0)) {
                *rc = BSINARG;
                return;
            }
    }
    double a = 0.0, b = 0.0;
    for (long j = 0; j < vNumPoles; ++j) {
        double run = 0.0;
        for (long i = 1; i < uNumPoles; ++i)
            run += Norm(pole(i, j) - pole(i - 1, j));
        a = std::max(a, run);
    }
    for (long i = 0; i < uNumPoles; ++i) {
        double run = 0.0;
        for (long j = 1; j < vNumPoles; ++j)
            run += Norm(pole(i, j) - pole(i, j - 1));
        b = std::max(b, run);
    }
    if (!std::isfinite(a) || !std::isfinite(b)) {
        *rc = BSINARG;
        return;
    }
    *sizeU = a;
    *sizeV = b;
    *rc = BSSUCC;
}

}  // extern "C"
