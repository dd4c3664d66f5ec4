// Planar matrices: builders, predicates, products, rotations and reflections, and the
// products of planar positions, vectors and unit vectors with a matrix.
#include "planar_detail.h"

#include <cmath>

namespace {
// Builds planar 2x2 matrices and applies them to positions, vectors and unit vectors. As in space,
// the row form p * M applies the matrix, M * p applies its transpose, and the compound assignments
// use the row form. Builders, the transpose and the reference values for the null and identity
// tests come together through this helper, which takes the elements row by row. No translation is
// held here, so positions and vectors transform by the same sums.
tagGMatrix2d Rows(double m00, double m01, double m10, double m11)
{
    tagGMatrix2d M;
    M.m[0][0] = m00;
    M.m[0][1] = m01;
    M.m[1][0] = m10;
    M.m[1][1] = m11;
    return M;
}

tagGMatrix2d FromPair(double ax, double ay, double bx, double by, int asColumns)
{
    // The pairs (1, 2) and (3, 4) become the rows 1 2 and 3 4, or, with asColumns non-zero, the
    // rows 1 3 and 2 4.
    return asColumns != 0 ? Rows(ax, bx, ay, by) : Rows(ax, ay, bx, by);
}
}  // namespace

tagGMatrix2d BuildMatrix2d(const tagGUnitVector2d& a, const tagGUnitVector2d& b, int asColumns)
{
    return FromPair(a.x, a.y, b.x, b.y, asColumns);
}

tagGMatrix2d BuildMatrix2d(const tagGVector2d& a, const tagGVector2d& b, int asColumns)
{
    return FromPair(a.x, a.y, b.x, b.y, asColumns);
}

tagGVector2d tagGMatrix2d::operator[](unsigned int i) const
{
    // Any index other than 0 reads the second row, so the access stays inside the array.
    const unsigned int r = i == 0 ? 0 : 1;
    return BuildVector2d(m[r][0], m[r][1]);
}

int tagGMatrix2d::IsNull() const
{
    return IsEqual(Rows(0, 0, 0, 0));
}
int tagGMatrix2d::IsIdentity() const
{
    return IsEqual(Rows(1, 0, 0, 1));
}

int tagGMatrix2d::IsEqual(const tagGMatrix2d& b) const
{
    // Rows are compared as vectors, so the tolerance is whatever the vector comparison applies,
    // not a bound on single elements.
    return (*this)[0].IsEqual(b[0]) && (*this)[1].IsEqual(b[1]) ? 1 : 0;
}

double GetDeterminant(const tagGMatrix2d& M)
{
    // This is the signed area spanned by the rows: 1 for a rotation, -1 for a reflection, up to
    // rounding.
    return M.m[0][0] * M.m[1][1] - M.m[0][1] * M.m[1][0];
}

int tagGMatrix2d::IsEuclidean() const
{
    // Both bounds are inclusive.  The comparisons are negated so that a NaN element fails,
    // as in space, instead of slipping past every bound and making its transform invertible.
    if (!(std::fabs(std::fabs(GetDeterminant(*this)) - 1.0) <= GetRelativeTolerance()))
        return 0;
    // The determinant alone is not enough: a diagonal of 2 and 0.5 has determinant 1, yet its rows
    // have lengths 2 and 0.5. Unit rows together with a determinant of 1 or -1 must be
    // perpendicular.
    const double tol = GetDistanceTolerance();
    for (unsigned int r = 0; r < 2; ++r) {
        if (!(std::fabs((*this)[r].GetLength() - 1.0) <= tol))
            return 0;
    }
    return 1;
}

tagGMatrix2d tagGMatrix2d::Transpose() const
{
    return Rows(m[0][0], m[1][0], m[0][1], m[1][1]);
}

// As with the 3x3 product, a is applied before b to a row vector. The separate result lets both
// operands be the same matrix.
tagGMatrix2d operator*(const tagGMatrix2d& a, const tagGMatrix2d& b)
{
    tagGMatrix2d r;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j];
    return r;
}

tagGMatrix2d& tagGMatrix2d::operator*=(const tagGMatrix2d& b)
{
    *this = *this * b;
    return *this;
}

tagGMatrix2d Rotation2d(double cosA, double sinA)
{
    // These rows are the images of the x and y axes under p * M. A quarter turn gives (0, 1) and
    // (-1, 0), so (1, 0) goes to (0, 1), counterclockwise.
    const tagGUnitVector2d r0 = BuildUnitVector2d(cosA, sinA);
    const tagGUnitVector2d r1 = BuildUnitVector2d(-sinA, cosA);
    return BuildMatrix2d(r0, r1, 0);
}

tagGMatrix2d Rotation2d(double angle)
{
    return Rotation2d(std::cos(angle), std::sin(angle));
}

// Here u runs along the mirror line, whereas the spatial Reflection takes the normal of its plane.
// For u = (1, 0) the normal is (0, 1) and the rows are 1 0 and 0 -1, so y changes sign.
tagGMatrix2d Reflection2d(const tagGUnitVector2d& u)
{
    // The normal of the mirror line; I - 2 t t^T flips the component across u.
    const tagGUnitVector2d t = BuildUnitVector2d(-u.y, u.x);
    return Rows(1.0 - 2.0 * t.x * t.x, -2.0 * t.x * t.y, -2.0 * t.y * t.x, 1.0 - 2.0 * t.y * t.y);
}

tagGPosition2d operator*(const tagGPosition2d& p, const tagGMatrix2d& M)
{
    return BuildPosition2d(p.x * M.m[0][0] + p.y * M.m[1][0], p.x * M.m[0][1] + p.y * M.m[1][1]);
}

tagGPosition2d operator*(const tagGMatrix2d& M, const tagGPosition2d& p)
{
    // Swapping the off-diagonal elements is the only difference from the row form; for a rotation
    // it reverses the turn.
    return BuildPosition2d(M.m[0][0] * p.x + M.m[0][1] * p.y, M.m[1][0] * p.x + M.m[1][1] * p.y);
}

tagGPosition2d& tagGPosition2d::operator*=(const tagGMatrix2d& M)
{
    *this = *this * M;
    return *this;
}

tagGVector2d operator*(const tagGVector2d& v, const tagGMatrix2d& M)
{
    return BuildVector2d(v.x * M.m[0][0] + v.y * M.m[1][0], v.x * M.m[0][1] + v.y * M.m[1][1]);
}

tagGVector2d operator*(const tagGMatrix2d& M, const tagGVector2d& v)
{
    return BuildVector2d(M.m[0][0] * v.x + M.m[0][1] * v.y, M.m[1][0] * v.x + M.m[1][1] * v.y);
}

tagGVector2d& tagGVector2d::operator*=(const tagGMatrix2d& M)
{
    *this = *this * M;
    return *this;
}

tagGUnitVector2d operator*(const tagGUnitVector2d& u, const tagGMatrix2d& M)
{
    // The product is taken as a plain vector first, because its length may differ from 1, and the
    // unit vector is then rebuilt from the components.
    const tagGVector2d v = static_cast<tagGVector2d>(u) * M;
    return BuildUnitVector2d(v.x, v.y);
}

tagGUnitVector2d operator*(const tagGMatrix2d& M, const tagGUnitVector2d& u)
{
    const tagGVector2d v = M * static_cast<tagGVector2d>(u);
    return BuildUnitVector2d(v.x, v.y);
}

tagGUnitVector2d& tagGUnitVector2d::operator*=(const tagGMatrix2d& M)
{
    *this = *this * M;
    return *this;
}
