// 3x3 matrices: builders, predicates, determinant, products, rotations and reflections, and
// the products of positions, vectors and unit vectors with a matrix (row vectors: p * M).
#include "spatial_detail.h"

namespace {
// Builds 3x3 matrices and multiplies positions, vectors and unit vectors by them from either side.
// The convention is row vectors, so p * M applies the matrix and M * p applies its transpose; the
// compound assignments use the row form. Rotation and Reflection return matrices for that
// convention. Equality and the null and identity tests go row by row through the vector
// comparison, while the Euclidean test works on the determinant and row lengths.
tagGMatrix Zero()
{
    tagGMatrix M;
    for (auto& row : M.m)
        for (double& e : row)
            e = 0.0;
    return M;
}

tagGMatrix Identity()
{
    tagGMatrix M = Zero();
    M.m[0][0] = M.m[1][1] = M.m[2][2] = 1.0;
    return M;
}

// The template serves vectors and unit vectors alike, needing only operator[]. With asColumns
// non-zero, a fills m[0][0], m[1][0], m[2][0]; otherwise it fills the first row.
template <class V>
tagGMatrix FromThree(const V& a, const V& b, const V& c, int asColumns)
{
    const V* v[3] = {&a, &b, &c};
    tagGMatrix M;
    for (unsigned int k = 0; k < 3; ++k) {
        for (unsigned int i = 0; i < 3; ++i) {
            if (asColumns != 0)
                M.m[i][k] = (*v[k])[i];
            else
                M.m[k][i] = (*v[k])[i];
        }
    }
    return M;
}

// (x, y, z) * M and M * (x, y, z) as a column, in the order the sums are written.
void RowTimes(const tagGMatrix& M, double x, double y, double z, double out[3])
{
    for (int c = 0; c < 3; ++c)
        out[c] = x * M.m[0][c] + y * M.m[1][c] + z * M.m[2][c];
}

void TimesColumn(const tagGMatrix& M, double x, double y, double z, double out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = M.m[r][0] * x + M.m[r][1] * y + M.m[r][2] * z;
}
}  // namespace

tagGMatrix BuildMatrix(const tagGUnitVector& a, const tagGUnitVector& b, const tagGUnitVector& c, int asColumns)
{
    return FromThree(a, b, c, asColumns);
}

tagGMatrix BuildMatrix(const tagGVector& a, const tagGVector& b, const tagGVector& c, int asColumns)
{
    return FromThree(a, b, c, asColumns);
}

tagGVector tagGMatrix::operator[](unsigned int i) const
{
    // An index above 2 reads the last row instead of running past the array. The row comes back as
    // a new vector, so changing it does not alter the matrix.
    const unsigned int r = i < 2 ? i : 2;
    return BuildVector(m[r][0], m[r][1], m[r][2]);
}

int tagGMatrix::IsNull() const
{
    return IsEqual(Zero());
}

int tagGMatrix::IsIdentity() const
{
    return IsEqual(Identity());
}

int tagGMatrix::IsEqual(const tagGMatrix& b) const
{
    for (unsigned int r = 0; r < 3; ++r)
        if (!(*this)[r].IsEqual(b[r]))
            return 0;
    return 1;
}

double GetDeterminant(const tagGMatrix& M)
{
    const auto& m = M.m;
    // Expansion along the first row; the minus sign of the middle term is absorbed by swapping its
    // two products. A negative result means the matrix mirrors.
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) + m[0][1] * (m[1][2] * m[2][0] - m[1][0] * m[2][2]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

int tagGMatrix::IsEuclidean() const
{
    // Unit rows with |det| = 1 are orthogonal, so no separate orthogonality test.  The
    // negated comparisons make a NaN element fail instead of passing every bound.
    if (!(std::fabs(std::fabs(GetDeterminant(*this)) - 1.0) <= GetRelativeTolerance()))
        return 0;
    const double tol = GetDistanceTolerance();
    for (unsigned int r = 0; r < 3; ++r)
        if (!(std::fabs((*this)[r].GetLength() - 1.0) <= tol))
            return 0;
    return 1;
}

tagGMatrix tagGMatrix::Transpose() const
{
    tagGMatrix T;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            T.m[r][c] = m[c][r];
    return T;
}

// For row vectors A acts first: p * (A * B) equals (p * A) * B up to rounding. The result is built
// in R, so squaring a matrix in place reads only old elements.
tagGMatrix operator*(const tagGMatrix& A, const tagGMatrix& B)
{
    tagGMatrix R;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            R.m[i][j] = A.m[i][0] * B.m[0][j] + A.m[i][1] * B.m[1][j] + A.m[i][2] * B.m[2][j];
    return R;
}

tagGMatrix& tagGMatrix::operator*=(const tagGMatrix& B)
{
    *this = *this * B;
    return *this;
}

// Expects a unit axis and a matching cosine and sine; neither is checked here. The sum has three
// parts: the axis products times 1 - cos, cos on the diagonal, and sin times the cross-product
// terms.
tagGMatrix Rotation(double cosA, double sinA, const tagGUnitVector& axis)
{
    const double c = cosA;
    const double s = sinA;
    const double t = 1.0 - c;
    const double u[3] = {axis.x, axis.y, axis.z};
    tagGMatrix R;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            R.m[i][j] = u[i] * u[j] * t;
    for (int i = 0; i < 3; ++i)
        R.m[i][i] += c;
    // For a quarter turn about z, c = 0 and s = 1 give m[0][1] = -1 and m[1][0] = 1. After the
    // transpose the signs are exchanged, so (1, 0, 0) * M is (0, 1, 0).
    R.m[0][1] -= s * u[2];
    R.m[0][2] += s * u[1];
    R.m[1][0] += s * u[2];
    R.m[1][2] -= s * u[0];
    R.m[2][0] -= s * u[1];
    R.m[2][1] += s * u[0];
    // R turns column vectors; the row-vector convention needs its transpose.
    return R.Transpose();
}

tagGMatrix Rotation(double angle, const tagGUnitVector& axis)
{
    return Rotation(std::cos(angle), std::sin(angle), axis);
}

// Subtracts twice the part along the normal n, which must have unit length. For n = (0, 0, 1) only
// m[2][2] changes, to 1 - 2 = -1, so z flips. The matrix is symmetric, so both product orders
// agree.
tagGMatrix Reflection(const tagGUnitVector& n)
{
    const double u[3] = {n.x, n.y, n.z};
    tagGMatrix M = Identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            M.m[i][j] -= 2.0 * u[i] * u[j];
    return M;
}

tagGPosition operator*(const tagGPosition& p, const tagGMatrix& M)
{
    double r[3];
    RowTimes(M, p.x, p.y, p.z, r);
    return BuildPosition(r[0], r[1], r[2]);
}

// Multiplying from the left uses the rows of M as the sums, so for a rotation this turns the point
// back by the same angle.
tagGPosition operator*(const tagGMatrix& M, const tagGPosition& p)
{
    double r[3];
    TimesColumn(M, p.x, p.y, p.z, r);
    return BuildPosition(r[0], r[1], r[2]);
}

// The product is complete before the assignment, so no coordinate is overwritten while it is still
// needed.
tagGPosition& tagGPosition::operator*=(const tagGMatrix& M)
{
    *this = *this * M;
    return *this;
}

tagGVector operator*(const tagGVector& v, const tagGMatrix& M)
{
    double r[3];
    RowTimes(M, v.x, v.y, v.z, r);
    return BuildVector(r[0], r[1], r[2]);
}

tagGVector operator*(const tagGMatrix& M, const tagGVector& v)
{
    double r[3];
    TimesColumn(M, v.x, v.y, v.z, r);
    return BuildVector(r[0], r[1], r[2]);
}

tagGVector& tagGVector::operator*=(const tagGMatrix& M)
{
    *this = *this * M;
    return *this;
}

// The raw sums go through BuildUnitVector and are not stored as they come, since M need not
// preserve length.
tagGUnitVector operator*(const tagGUnitVector& u, const tagGMatrix& M)
{
    double r[3];
    RowTimes(M, u.x, u.y, u.z, r);
    return BuildUnitVector(r[0], r[1], r[2]);
}

tagGUnitVector operator*(const tagGMatrix& M, const tagGUnitVector& u)
{
    double r[3];
    TimesColumn(M, u.x, u.y, u.z, r);
    return BuildUnitVector(r[0], r[1], r[2]);
}

tagGUnitVector& tagGUnitVector::operator*=(const tagGMatrix& M)
{
    *this = *this * M;
    return *this;
}
