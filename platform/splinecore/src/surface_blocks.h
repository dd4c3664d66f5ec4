// Boxes over blocks of poles, for the questions that reach only a small part of a large surface
// (a line's crossings, a point's foot).  A patch lies in the convex hull of its poles (weights
// above 0), so the box of a block of poles bounds every patch those poles control without
// converting any of them.  The boxes form a pyramid: leaves over blocks of up to kBlock x
// kBlock spans, each level above over two by two of the one below; a search descends from the
// top and converts only the patches whose own box it reaches.  Built per call from one pass
// over the poles (no cache to go stale when a caller edits a record in place).
#pragma once

#include <cstddef>

#include "surface_core.h"
#include "surface_grid.h"

namespace splinecore {
namespace surf {

struct Box {
    double lo[3], hi[3];
};

// Distance from x to the box (0 inside), squared.
double BoxDist2(const Box& b, const double* x);

class PatchBoxes {
public:
    static constexpr int kBlock = 4;

    // The spans of the surface and the pyramid; false when scratch ran out. A surface of a few
    // patches gets no pyramid (hasTree() false): the searches run over its spans.
    bool build(const SurfaceView& s);
    bool hasTree() const { return levels_ > 0; }

    int uSpans() const { return us_; }
    int vSpans() const { return vs_; }
    // Knot index of non-empty span a (its poles are ku - p .. ku) and its parameter interval.
    int uKnot(int a) const { return uk_[a]; }
    int vKnot(int b) const { return vk_[b]; }
    double u0(int a) const { return s_->uKnots[uk_[a]]; }
    double u1(int a) const { return s_->uKnots[uk_[a] + 1]; }
    double v0(int b) const { return s_->vKnots[vk_[b]]; }
    double v1(int b) const { return s_->vKnots[vk_[b] + 1]; }
    // The box of the poles of span (a, b).
    Box spanBox(int a, int b) const;
    // The box of every pole.
    Box bounds() const;

    // Calls reach(box) on the boxes top-down and patch(a, b) on each span whose box it
    // reaches, row by row within a leaf; patch returning false stops the walk.
    template <class Reach, class Patch>
    void descend(Reach reach, Patch patch) const
    {
        if (!hasTree()) {
            for (int a = 0; a < us_; ++a)
                for (int b = 0; b < vs_; ++b)
                    if (reach(spanBox(a, b)) && !patch(a, b))
                        return;
            return;
        }
        Walk(levels_ - 1, 0, 0, reach, patch);
    }

    // Level 0 is the leaves. Node (x, y) of level L covers leaves [x 2^L, (x + 1) 2^L) along u.
    int levels() const { return levels_; }
    int width(int level) const { return dims_[2 * level]; }
    int height(int level) const { return dims_[2 * level + 1]; }
    const Box& node(int level, int x, int y) const
    {
        return boxes_[offset_[level] + static_cast<std::size_t>(y) * width(level) + x];
    }
    // The spans of leaf (x, y): [a0, a1) x [b0, b1).
    void leafSpans(int x, int y, int& a0, int& a1, int& b0, int& b1) const;

private:
    template <class Reach, class Patch>
    bool Walk(int level, int x, int y, Reach& reach, Patch& patch) const
    {
        if (!reach(node(level, x, y)))
            return true;
        if (level == 0) {
            int a0, a1, b0, b1;
            leafSpans(x, y, a0, a1, b0, b1);
            for (int b = b0; b < b1; ++b)
                for (int a = a0; a < a1; ++a)
                    if (reach(spanBox(a, b)) && !patch(a, b))
                        return false;
            return true;
        }
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                const int cx = 2 * x + dx, cy = 2 * y + dy;
                if (cx < width(level - 1) && cy < height(level - 1) && !Walk(level - 1, cx, cy, reach, patch))
                    return false;
            }
        return true;
    }
    Box poleBox(int i0, int i1, int j0, int j1) const;  // poles [i0, i1] x [j0, j1]

    static constexpr int kMaxLevels = 40;
    const SurfaceView* s_ = nullptr;
    int us_ = 0, vs_ = 0, levels_ = 0;
    int dims_[2 * kMaxLevels] = {};
    std::size_t offset_[kMaxLevels] = {};
    TempBlock spans_;  // us_ + vs_ knot indices (as doubles' storage)
    TempBlock store_;  // the boxes of every level
    const int* uk_ = nullptr;
    const int* vk_ = nullptr;
    const Box* boxes_ = nullptr;
};

// The Bezier net of span (ku, kv): (p + 1) x (q + 1) homogeneous poles (x w, y w, z w, w),
// pole (i, j) at 4 * (i * (q + 1) + j), i along u; C receives the patch's power form on the
// way (PatchPower, room for kMaxOrder * kMaxOrder * 4).
void PatchNet(const SurfaceView& s, int ku, int kv, double* net, double* C);

}  // namespace surf
}  // namespace splinecore
