// Eigenvalues and eigenvectors of a symmetric 3x3 matrix, and the distance of a point from a
// plane: the small linear algebra of least-squares fits and planar tests above the library.
#include "splinecore_internal.h"

#include <cmath>
#include <utility>

namespace {

// Cyclic Jacobi rotations: for a 3x3 symmetric matrix a handful of sweeps drive the off-diagonal
// part to round-off, and the accumulated rotation holds orthonormal eigenvectors.
bool JacobiEigen(double a[3][3], double values[3], double vectors[3][3])
{
    // The rotations are accumulated from the identity, so the columns stay orthonormal up to
    // rounding.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            vectors[i][j] = i == j ? 1.0 : 0.0;
    for (int sweep = 0; sweep < 64; ++sweep) {
        const double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        const double diag = std::fabs(a[0][0]) + std::fabs(a[1][1]) + std::fabs(a[2][2]);
        // The test is relative to the diagonal, so the scale of the matrix does not matter; the
        // exact zero test also covers the zero matrix.
        if (off == 0.0 || off <= 1e-17 * diag)
            break;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                // Besides saving work, this keeps the division for theta away from zero.
                if (a[p][q] == 0.0)
                    continue;
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                // t is the smaller root of t^2 + 2 * theta * t - 1 = 0, so the angle never exceeds
                // 45 degrees. For equal diagonal entries 2 and 2 with 1 beside them, theta = 0 and
                // t = 1, and the diagonal becomes 1 and 3.
                const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                // Columns first, then rows: both halves are needed to keep the matrix symmetric
                // and its eigenvalues unchanged. The old pair is read before either entry is
                // overwritten.
                for (int k = 0; k < 3; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                // Columns of the rotation are the eigenvectors being built.
                for (int k = 0; k < 3; ++k) {
                    const double vkp = vectors[k][p], vkq = vectors[k][q];
                    vectors[k][p] = c * vkp - s * vkq;
                    vectors[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    for (int i = 0; i < 3; ++i)
        values[i] = a[i][i];
    // False means only that a value overflowed or became NaN.
    return std::isfinite(values[0]) && std::isfinite(values[1]) && std::isfinite(values[2]);
}

}  // namespace

extern "C" {

// The matrix is read by rows. Eigenvalues come out ascending, and the three doubles from vectors[3
// * k] belong to values[k]. On failure only rc is written.
void BSEigen(const double* matrix, long* count, double* values, double* vectors, long* rc)
{
    if (!rc)
        return;
    if (!matrix || !count || !values || !vectors) {
        *rc = BSINARG;
        return;
    }
    // The rotations overwrite their matrix, so they work on a copy and the caller's stays as it
    // was.
    double a[3][3];
    double scale = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            a[i][j] = matrix[3 * i + j];
            if (!std::isfinite(a[i][j])) {
                *rc = BSINARG;
                return;
            }
            scale = std::fmax(scale, std::fabs(a[i][j]));
        }
    // Only a symmetric matrix has the real orthonormal decomposition the callers rely on.
    const double symTol = 1e-12 * (scale > 0.0 ? scale : 1.0);
    // The allowed asymmetry grows with the largest entry: 1e-9 for an entry of 1000. A zero matrix
    // uses 1 as its scale.
    if (std::fabs(a[0][1] - a[1][0]) > symTol || std::fabs(a[0][2] - a[2][0]) > symTol ||
        std::fabs(a[1][2] - a[2][1]) > symTol) {
        *rc = BSINARG;
        return;
    }
    double v[3][3];
    double lambda[3];
    if (!JacobiEigen(a, lambda, v)) {
        *rc = BSNOCONVERGE;
        return;
    }
    // Indices are sorted instead of values, so each vector can follow its value. Eigenvalues 3, 1,
    // 2 give the order 1, 2, 0.
    int order[3] = {0, 1, 2};
    for (int i = 0; i < 2; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (lambda[order[j]] < lambda[order[i]])
                std::swap(order[i], order[j]);
    for (int k = 0; k < 3; ++k) {
        values[k] = lambda[order[k]];
        // Eigenvectors are columns of v but rows of the result.
        for (int c = 0; c < 3; ++c)
            vectors[3 * k + c] = v[c][order[k]];
    }
    *count = 3;
    *rc = BSSUCC;
}

// The distance is unsigned, and the normal need not have unit length. With normal (0, 0, 2), a
// plane through z = 1 and a point at z = 5, d is 8 and the distance 4.
void BSPointPlaneDistance(long* rc, const double* point, const double* planePoint, const double* planeNormal,
                          double* distance)
{
    if (!rc)
        return;
    if (!point || !planePoint || !planeNormal || !distance) {
        *rc = BSINARG;
        return;
    }
    const double n2 =
        planeNormal[0] * planeNormal[0] + planeNormal[1] * planeNormal[1] + planeNormal[2] * planeNormal[2];
    const double len = std::sqrt(n2);
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(len > BSTolerances[6])) {
        *rc = BSDEGENERATE;
        return;
    }
    const double d = (point[0] - planePoint[0]) * planeNormal[0] + (point[1] - planePoint[1]) * planeNormal[1] +
                     (point[2] - planePoint[2]) * planeNormal[2];
    *distance = std::fabs(d) / len;
    *rc = BSSUCC;
}

}  // extern "C"
