// Homogeneous 4x4 matrices: builders with their status, equality, the LU inverse, products,
// the exact conversion from a transform, the guarded conversion back, and the products of
// positions, vectors and unit vectors with a 4x4 (division by w).
#include "spatial_detail.h"

#include <algorithm>

using vectorbase_detail::HomogeneousFactor;
using vectorbase_detail::kInfinity;

namespace {
// Builds 4x4 matrices, combines and inverts them, and applies them to positions, vectors and unit
// vectors. Rotations, reflections, translations and coordinate frames are made as a tagGTransf and
// expanded here, while scales fill a diagonal directly. The translation sits in d[12] to d[14], so
// D * p adds it to a point, whereas p * D takes those same elements into w. ConvertG4x4ToGTransf
// goes the other way and accepts only matrices that pass its tests. A builder that refuses its
// input reports G_INVALID and leaves D as it was.
tagG4x4 FromTransf(const tagGTransf& T)
{
    tagG4x4 D;
    const double s = T.scaling;
    for (int r = 0; r < 3; ++r) {
        // The scaling is multiplied into the block, so d[15] can stay 1. Row r of the 3x3 lands in
        // d[4r] to d[4r + 2]; with scaling 2 an identity matrix gives 2 in d[0], d[5] and d[10].
        for (int c = 0; c < 3; ++c)
            D.d[4 * r + c] = s * T.matrix.m[r][c];
        D.d[4 * r + 3] = 0.0;
    }
    D.d[12] = T.translation.x;
    D.d[13] = T.translation.y;
    D.d[14] = T.translation.z;
    D.d[15] = 1.0;
    return D;
}

void ClearStatus(long* status)
{
    if (status)
        *status = G_OK;
}

void Refuse(long* status)
{
    if (status)
        *status = G_INVALID;
}

// Accepts a cosine and sine whose squares sum to 1 within the relative tolerance: 0.6 and 0.8 give
// 0.36 + 0.64 = 1. Other pairs would bring a scale or shear into the rotation.
bool OnUnitCircle(double cosA, double sinA)
{
    // Negated so that a NaN pair is refused rather than accepted.
    return std::fabs(cosA * cosA + sinA * sinA - 1.0) <= GetRelativeTolerance();
}

tagG4x4 Diagonal(double sx, double sy, double sz, double tx, double ty, double tz)
{
    tagG4x4 D;
    // A tagG4x4 is filled in full here, because only seven elements are assigned below and the
    // others must be 0 for w to stay 1.
    std::fill(D.d, D.d + 16, 0.0);
    D.d[0] = sx;
    D.d[5] = sy;
    D.d[10] = sz;
    D.d[12] = tx;
    D.d[13] = ty;
    D.d[14] = tz;
    D.d[15] = 1.0;
    return D;
}

struct Homogeneous {
    double x, y, z;
};

// As a column, D * (x, y, z, 1).  Vectors leave the translation terms out but keep d15 in w,
// so a vector sees the same w as the position would.
Homogeneous Column(const tagG4x4& D, double x, double y, double z, bool withTranslation)
{
    const double* d = D.d;
    // For a matrix with d[3], d[7] and d[11] at 0 and d[15] at 1, w is 1 for every input. Other
    // values make w depend on the point, which gives perspective.
    const double f = HomogeneousFactor(d[3] * x + d[7] * y + d[11] * z + d[15]);
    if (!withTranslation)
        return {f * (d[0] * x + d[4] * y + d[8] * z), f * (d[1] * x + d[5] * y + d[9] * z),
                f * (d[2] * x + d[6] * y + d[10] * z)};
    return {f * (d[0] * x + d[4] * y + d[8] * z + d[12]), f * (d[1] * x + d[5] * y + d[9] * z + d[13]),
            f * (d[2] * x + d[6] * y + d[10] * z + d[14])};
}

// As a row, (x, y, z, 1) * D, with the same rule for vectors.
Homogeneous Row(const tagG4x4& D, double x, double y, double z, bool withTranslation)
{
    const double* d = D.d;
    // Here the translation elements feed w instead of the sums. With a pure translation by (5, 0,
    // 0), the point (1, 2, 3) gets w = 5 + 1 = 6, while Column would move it to (6, 2, 3).
    const double f = HomogeneousFactor(d[12] * x + d[13] * y + d[14] * z + d[15]);
    if (!withTranslation)
        return {f * (d[0] * x + d[1] * y + d[2] * z), f * (d[4] * x + d[5] * y + d[6] * z),
                f * (d[8] * x + d[9] * y + d[10] * z)};
    return {f * (d[0] * x + d[1] * y + d[2] * z + d[3]), f * (d[4] * x + d[5] * y + d[6] * z + d[7]),
            f * (d[8] * x + d[9] * y + d[10] * z + d[11])};
}
}  // namespace

// The array must hold sixteen doubles in storage order; a null pointer gives a matrix of zeros,
// not the identity.
tagG4x4 Build4x4(const double* d)
{
    tagG4x4 D;
    if (d)
        std::copy(d, d + 16, D.d);
    else
        std::fill(D.d, D.d + 16, 0.0);
    return D;
}

int tagG4x4::IsEqual(const tagG4x4& b) const
{
    // The tolerance is absolute, not relative to the size of the elements: from magnitude 2
    // upwards neighbouring doubles lie further apart than DBL_EPSILON, so those elements must
    // match exactly. A NaN or infinite element makes the matrix unequal even to itself.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(d[i] - b.d[i]) <= DBL_EPSILON))
            return 0;
    return 1;
}

tagG4x4 tagG4x4::Inverse() const
{
    // a(i, j) is d[4i + j]: this decomposes the transpose, whose inverse read in the same
    // order is the inverse in storage order.
    double a[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            a[i][j] = d[4 * i + j];

    double scale[4];
    for (int i = 0; i < 4; ++i) {
        double big = 0.0;
        for (int j = 0; j < 4; ++j)
            big = std::max(big, std::fabs(a[i][j]));
        // Each row is weighed by the inverse of its largest element, so a row of large numbers
        // does not win the pivot choice by size alone. A row of practically zeros gets a huge
        // finite weight instead of a division by zero.
        scale[i] = big < DBL_EPSILON ? kInfinity : 1.0 / big;
    }

    int pivot[4];
    // Column by column, this overwrites a with its LU factors: the upper triangle and diagonal
    // hold U, and the multipliers of L sit below, with L's diagonal of ones left implicit.
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double best = 0.0;
        int bestRow = j;
        for (int i = j; i < 4; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double candidate = scale[i] * std::fabs(sum);
            // With >=, equal candidates choose the lowest row, and a NaN candidate is never
            // chosen.
            if (candidate >= best) {
                best = candidate;
                bestRow = i;
            }
        }
        if (bestRow != j) {
            // Whole rows are swapped so that the multipliers already stored move with them. Row j
            // is finished after this step, so only the displaced row needs its scale kept.
            for (int k = 0; k < 4; ++k)
                std::swap(a[bestRow][k], a[j][k]);
            scale[bestRow] = scale[j];
        }
        pivot[j] = bestRow;
        // A singular matrix is not reported: a zero pivot becomes 1e-20, which lets the divisions
        // go on and gives very large elements. Sixteen zeros, for instance, lead to elements of
        // 1e20.
        if (a[j][j] == 0.0)
            a[j][j] = 1e-20;
        if (j < 3) {
            const double inv = 1.0 / a[j][j];
            for (int i = j + 1; i < 4; ++i)
                a[i][j] *= inv;
        }
    }

    tagG4x4 R;
    // Each pass solves for one unit vector, which yields one column of the inverse of a. The row
    // swaps are replayed on b in the order they were made.
    for (int c = 0; c < 4; ++c) {
        double b[4] = {0.0, 0.0, 0.0, 0.0};
        b[c] = 1.0;
        int first = -1;
        for (int i = 0; i < 4; ++i) {
            const int ip = pivot[i];
            double sum = b[ip];
            b[ip] = b[i];
            // Until the first non-zero entry of b turns up, the products with earlier entries are
            // all zero, so the sum is skipped.
            if (first >= 0) {
                for (int k = first; k < i; ++k)
                    sum -= a[i][k] * b[k];
            } else if (sum != 0.0) {
                first = i;
            }
            b[i] = sum;
        }
        // Back substitution has to run upwards, since each unknown needs those below it.
        for (int i = 3; i >= 0; --i) {
            double sum = b[i];
            for (int k = i + 1; k < 4; ++k)
                sum -= a[i][k] * b[k];
            b[i] = sum / a[i][i];
        }
        for (int i = 0; i < 4; ++i)
            R.d[4 * i + c] = b[i];
    }
    return R;
}

// The product acts on columns as a after b: (a * b) * p equals a * (b * p), rounding aside. The
// sums go into a separate R, so either operand may also be the target, as in the compound
// assignments.
tagG4x4 operator*(const tagG4x4& a, const tagG4x4& b)
{
    tagG4x4 R;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a.d[4 * k + r] * b.d[4 * c + k];
            R.d[4 * c + r] = sum;
        }
    return R;
}

tagG4x4& tagG4x4::operator=(const tagGTransf& T)
{
    *this = FromTransf(T);
    return *this;
}

tagG4x4 operator*(const tagG4x4& a, const tagGTransf& T)
{
    return a * FromTransf(T);
}

tagG4x4 operator*(const tagGTransf& T, const tagG4x4& b)
{
    return FromTransf(T) * b;
}

tagG4x4& tagG4x4::operator*=(const tagG4x4& b)
{
    *this = *this * b;
    return *this;
}

tagG4x4& tagG4x4::operator*=(const tagGTransf& T)
{
    *this = *this * FromTransf(T);
    return *this;
}

void Rotate4x4(double cosA, double sinA, const tagGUnitVector& axis, tagG4x4& D, long* status)
{
    ClearStatus(status);
    if (!OnUnitCircle(cosA, sinA)) {
        Refuse(status);
        return;
    }
    D = FromTransf(RotateTransf(cosA, sinA, axis));
}

// Only the cosine and sine overloads test their pair; this one reports G_OK.
void Rotate4x4(double angle, const tagGUnitVector& axis, tagG4x4& D, long* status)
{
    ClearStatus(status);
    D = FromTransf(RotateTransf(angle, axis));
}

void Rotate4x4(double cosA, double sinA, const tagGUnitVector& axis, const tagGPosition& p, tagG4x4& D, long* status)
{
    ClearStatus(status);
    if (!OnUnitCircle(cosA, sinA)) {
        Refuse(status);
        return;
    }
    D = FromTransf(RotateTransf(cosA, sinA, axis, p));
}

void Rotate4x4(double angle, const tagGUnitVector& axis, const tagGPosition& p, tagG4x4& D, long* status)
{
    // Going through the cosine and sine overload also brings its check: an infinite or NaN angle
    // has a NaN cosine and is refused.
    Rotate4x4(std::cos(angle), std::sin(angle), axis, p, D, status);
}

void Reflect4x4(const tagGUnitVector& n, tagG4x4& D, long* status)
{
    ClearStatus(status);
    D = FromTransf(ReflectTransf(n));
}

void Reflect4x4(const tagGUnitVector& n, const tagGPosition& p, tagG4x4& D, long* status)
{
    ClearStatus(status);
    D = FromTransf(ReflectTransf(n, p));
}

void Translate4x4(const tagGVector& v, tagG4x4& D, long* status)
{
    ClearStatus(status);
    D = FromTransf(TranslateTransf(v));
}

void Coordinate4x4(const tagGPosition& o, const tagGUnitVector& x, const tagGUnitVector& y, tagG4x4& D, long* status)
{
    ClearStatus(status);
    // Colinear axes span no plane, so no third axis could be derived from them.
    if (x.IsColinear(y)) {
        Refuse(status);
        return;
    }
    D = FromTransf(CoordinateTransf(o, x, y));
}

void Scale4x4(double s, tagG4x4& D, long* status)
{
    ClearStatus(status);
    D = Diagonal(s, s, s, 0.0, 0.0, 0.0);
}

void Scale4x4(double s, const tagGPosition& c, tagG4x4& D, long* status)
{
    ClearStatus(status);
    // The translation keeps c fixed, since s * c + (1 - s) * c = c. With s = 3 and c.x = 2 it is
    // -4: x = 2 stays at 6 - 4 = 2, and x = 3 goes to 5.
    const double k = 1.0 - s;
    D = Diagonal(s, s, s, k * c.x, k * c.y, k * c.z);
}

void Scale4x4(double sx, double sy, double sz, tagG4x4& D, long* status)
{
    ClearStatus(status);
    D = Diagonal(sx, sy, sz, 0.0, 0.0, 0.0);
}

void Scale4x4(double sx, double sy, double sz, const tagGPosition& c, tagG4x4& D, long* status)
{
    ClearStatus(status);
    // Each axis has its own offset, so an axis with factor 1 gets no translation whatever its
    // centre coordinate.
    D = Diagonal(sx, sy, sz, (1.0 - sx) * c.x, (1.0 - sy) * c.y, (1.0 - sz) * c.z);
}

long ConvertG4x4ToGTransf(const tagG4x4& D, tagGTransf& T)
{
    const tagGVector zero = BuildVector(0.0, 0.0, 0.0);
    // T is reset before any test, so every refusal below leaves a zero transform with scaling 0
    // and not the caller's old value.
    T = BuildTransf(BuildMatrix(zero, zero, zero, 0), zero, 0.0, 0, 0, 0);

    const double* d = D.d;
    // These comparisons are exact, with no tolerance: a matrix whose w could differ from 1 has no
    // counterpart as a transform.
    if (!(d[15] == 1.0 && d[3] == 0.0 && d[7] == 0.0 && d[11] == 0.0))
        return G_INVALID;
    // A non-finite translation is no transform either; the block tests below are negated so
    // that NaN elements are refused instead of slipping past every bound.
    if (!(std::isfinite(d[12]) && std::isfinite(d[13]) && std::isfinite(d[14])))
        return G_INVALID;
    const double tol = GetRelativeTolerance();
    tagGMatrix block =
        BuildMatrix(BuildVector(d[0], d[1], d[2]), BuildVector(d[4], d[5], d[6]), BuildVector(d[8], d[9], d[10]), 0);
    // The determinant grows with the cube of a uniform scale, so a scale of tol corresponds to a
    // bound of tol cubed.
    if (!(std::fabs(GetDeterminant(block)) >= tol * tol * tol))
        return G_INVALID;
    // The scaling is read from the first row alone, and the determinant test after the division
    // checks it against the whole block. A diagonal of 2, 2, 2 gives 8 and then 1; a diagonal of
    // 2, 3, 4 gives 1 * 1.5 * 2 = 3 and is refused.
    const double s = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(std::fabs(s) >= tol))
        return G_INVALID;
    for (auto& row : block.m)
        for (double& e : row)
            e /= s;
    const double det = GetDeterminant(block);
    if (!(std::fabs(std::fabs(det) - 1.0) <= tol))
        return G_INVALID;
    // The root is never negative, so a mirror stays in the block and shows as a negative
    // determinant, which selects the other flag.
    const bool proper = det >= 0.0;
    T = BuildTransf(block, BuildVector(d[12], d[13], d[14]), s, proper ? 1 : 0, proper ? 0 : 1, 0);
    return G_OK;
}

tagGTransf& tagGTransf::operator=(const tagG4x4& D)
{
    ConvertG4x4ToGTransf(D, *this);
    return *this;
}

tagGPosition operator*(const tagGPosition& p, const tagG4x4& D)
{
    const Homogeneous h = Row(D, p.x, p.y, p.z, true);
    return BuildPosition(h.x, h.y, h.z);
}

tagGPosition operator*(const tagG4x4& D, const tagGPosition& p)
{
    const Homogeneous h = Column(D, p.x, p.y, p.z, true);
    return BuildPosition(h.x, h.y, h.z);
}

// Compound assignment puts the matrix on the left, unlike the 3x3 version, which computes p * M.
// This order adds the translation in d[12] to d[14] to the position.
tagGPosition& tagGPosition::operator*=(const tagG4x4& D)
{
    *this = D * *this;
    return *this;
}

tagGVector operator*(const tagGVector& v, const tagG4x4& D)
{
    const Homogeneous h = Row(D, v.x, v.y, v.z, false);
    return BuildVector(h.x, h.y, h.z);
}

// The translation is left out, but w still depends on the components of v: with perspective terms
// in D, doubling v need not double the result.
tagGVector operator*(const tagG4x4& D, const tagGVector& v)
{
    const Homogeneous h = Column(D, v.x, v.y, v.z, false);
    return BuildVector(h.x, h.y, h.z);
}

tagGVector& tagGVector::operator*=(const tagG4x4& D)
{
    *this = D * *this;
    return *this;
}

tagGUnitVector operator*(const tagGUnitVector& u, const tagG4x4& D)
{
    const Homogeneous h = Row(D, u.x, u.y, u.z, false);
    return BuildUnitVector(h.x, h.y, h.z);
}

tagGUnitVector operator*(const tagG4x4& D, const tagGUnitVector& u)
{
    const Homogeneous h = Column(D, u.x, u.y, u.z, false);
    return BuildUnitVector(h.x, h.y, h.z);
}

tagGUnitVector& tagGUnitVector::operator*=(const tagG4x4& D)
{
    *this = D * *this;
    return *this;
}
