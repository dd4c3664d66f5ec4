// Numeric services of the solvers above the library: sorting, holding a point within bounds,
// and dense linear systems.
#include "splinecore_internal.h"

#include <algorithm>
#include <vector>

extern "C" {

// Ranks values by index, brings a point within its bounds, and solves dense row-major systems in
// two calls. Factor reduces matrix and right-hand side together to upper triangular form, and
// Solve then back-substitutes on that same pair, so it has to run second. The routines share no
// state; each returns its result code through rc and does nothing when rc is null.
void BSSortDoubles(long* rc, const long* count, const double* values, long* order)
{
    if (!rc)
        return;
    if (!count || *count < 0 || (*count > 0 && (!values || !order))) {
        *rc = BSINARG;
        return;
    }
    long n = *count;
    for (long k = 0; k < n; ++k)
        order[k] = k;
    // Sorts indices, so values stays untouched: 3, NaN, 1 gives order 2, 0, 1. NaNs rank last and
    // tie with each other, which keeps the ordering consistent as the sort requires; ties stay in
    // index order.
    std::stable_sort(order, order + n, [values](long a, long b) {
        double x = values[a], y = values[b];
        if (std::isnan(x))
            return false;
        if (std::isnan(y))
            return true;
        return x < y;
    });
    *rc = BSSUCC;
}

void BSAdjustToBounds(long* rc, const long* n, const double* lower, const double* upper, const int16_t* periodic,
                      const double* solution, double* x)
{
    if (!rc)
        return;
    if (!n || *n < 1 || !lower || !upper || !solution || !x) {
        *rc = BSINARG;
        return;
    }
    // All bounds are checked before x is written, and the negated test also refuses NaN bounds.
    for (long i = 0; i < *n; ++i)
        if (!(lower[i] <= upper[i])) {
            *rc = BSINARG;
            return;
        }
    for (long i = 0; i < *n; ++i) {
        double v = solution[i], lo = lower[i], hi = upper[i];
        double period = hi - lo;
        if (periodic && periodic[i] && period > 0.0 && std::isfinite(v)) {
            // A value exactly on either bound stays there. With bounds 0 and 10, 23 gives k = 2
            // and becomes 3, while -3 gives k = -1 and becomes 7.
            if (v < lo || v > hi) {
                // Whole periods only, so the point keeps its place on a closed curve.
                double k = std::floor((v - lo) / period);
                v -= k * period;
                if (v > hi)
                    v = hi;
                if (v < lo)
                    v = lo;
            }
        } else {
            v = std::min(std::max(v, lo), hi);
        }
        x[i] = v;
    }
    *rc = BSSUCC;
}

void BSLinearSystemFactor(long* rc, const long* n, double* matrix, const int16_t* withVector, double* vector)
{
    if (!rc)
        return;
    if (!n || *n < 1 || !matrix || !withVector || !*withVector || !vector) {
        *rc = BSINARG;
        return;
    }
    long m = *n;
    double scale = 0.0;
    for (long k = 0; k < m * m; ++k)
        scale = std::max(scale, std::fabs(matrix[k]));
    if (!(scale > 0.0) || !std::isfinite(scale)) {
        *rc = BSSINGULAR;
        return;
    }
    // The pivot threshold is relative to the largest entry, so scaling the whole matrix does not
    // change the verdict.
    double tiny = BSTolerances[6] * scale;
    for (long col = 0; col < m; ++col) {
        long pivot = col;
        for (long r = col + 1; r < m; ++r)
            if (std::fabs(matrix[r * m + col]) > std::fabs(matrix[pivot * m + col]))
                pivot = r;
        if (!(std::fabs(matrix[pivot * m + col]) > tiny)) {
            *rc = BSSINGULAR;
            return;
        }
        if (pivot != col) {
            for (long k = 0; k < m; ++k)
                std::swap(matrix[col * m + k], matrix[pivot * m + k]);
            std::swap(vector[col], vector[pivot]);
        }
        for (long r = col + 1; r < m; ++r) {
            double f = matrix[r * m + col] / matrix[col * m + col];
            // The multiplier is not kept, so the same step must be applied to vector here; the
            // reduced matrix alone cannot serve another right-hand side.
            matrix[r * m + col] = 0.0;
            for (long k = col + 1; k < m; ++k)
                matrix[r * m + k] -= f * matrix[col * m + k];
            vector[r] -= f * vector[col];
        }
    }
    *rc = BSSUCC;
}

void BSLinearSystemSolve(long* rc, const long* n, const double* matrix, double* vector)
{
    if (!rc)
        return;
    if (!n || *n < 1 || !matrix || !vector) {
        *rc = BSINARG;
        return;
    }
    long m = *n;
    // Bottom row first: the entries of vector past r already hold solved unknowns. Nothing below
    // the diagonal is read.
    for (long r = m - 1; r >= 0; --r) {
        double d = matrix[r * m + r];
        if (d == 0.0 || !std::isfinite(d)) {
            *rc = BSSINGULAR;
            return;
        }
        double s = vector[r];
        for (long k = r + 1; k < m; ++k)
            s -= matrix[r * m + k] * vector[k];
        vector[r] = s / d;
    }
    *rc = BSSUCC;
}

}  // extern "C"
