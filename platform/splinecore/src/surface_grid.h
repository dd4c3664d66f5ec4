// Homogeneous pole grids that own their storage (library scratch), for the knot editors of
// surfaces: every edit runs along u on the rows, and along v by transposing first.
#pragma once

#include <cstddef>
#include <utility>

#include "surface_core.h"

namespace splinecore {
namespace surf {

// A block of library scratch doubles, released on destruction; movable.
class TempBlock {
public:
    TempBlock() = default;
    explicit TempBlock(std::size_t count)
        : p_(static_cast<double*>(BSAllocTemp(static_cast<long>(count * sizeof(double)))))
    {}
    ~TempBlock() { BSFreeTemp(p_); }
    TempBlock(TempBlock&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    TempBlock& operator=(TempBlock&& o) noexcept
    {
        std::swap(p_, o.p_);
        return *this;
    }
    TempBlock(const TempBlock&) = delete;
    TempBlock& operator=(const TempBlock&) = delete;
    bool ok() const { return p_ != nullptr; }
    double* data() const { return p_; }

private:
    double* p_ = nullptr;
};

// Poles (i, j) at (j * nu + i) * dim; U and V the knot vectors; room for cu x cv poles.
struct Grid {
    WorkSurface w;
    int cu = 0, cv = 0;
    TempBlock store;
    // Storage for cu x cv poles of dim doubles and knots of the given orders.
    bool reserve(int cuIn, int cvIn, int uOrder, int vOrder, int dim);
};

// Copies a surface into a grid (with room for its own size).
bool LoadGrid(const SurfaceView& s, Grid& g);
// The grid with u and v exchanged.
bool Transpose(const Grid& in, Grid& out);

// Clamps both ends of the rows (u), then of the columns (v).
long ClampGrid(Grid& g);

// The part [a, b] x [c, d] of a clamped grid.
long GridPart(const Grid& g, double a, double b, double c, double d, Grid& out);

}  // namespace surf
}  // namespace splinecore
