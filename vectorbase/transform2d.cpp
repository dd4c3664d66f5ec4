// Planar transforms: builders, predicates, inverse and composition, the rotation angle, the
// conversion from a 4x4 matrix, and the products of planar values with a transform.
#include "numeric/constants.h"
#include "planar_detail.h"

#include <cmath>
#include <initializer_list>

using vectorbase_detail::kInfinity;

namespace {
tagGMatrix2d Identity2d()
{
    return BuildMatrix2d(BuildVector2d(1, 0), BuildVector2d(0, 1), 0);
}
tagGMatrix2d Zero2d()
{
    return BuildMatrix2d(BuildVector2d(0, 0), BuildVector2d(0, 0), 0);
}

// A transform about a fixed point c: translation c - c.M.
tagGTransf2d AboutPoint(const tagGMatrix2d& M, const tagGPosition2d& c, int hasRot, int hasRef)
{
    const tagGPosition2d image = c * M;
    // The scaling has to be 1.0 here: the shift is measured from the unscaled image, and another
    // factor would move c.
    return BuildTransf2d(M, BuildVector2d(image, c), 1.0, hasRot, hasRef, 0);
}
}  // namespace

tagGTransf2d BuildTransf2d(const tagGMatrix2d& M, const tagGVector2d& t, double s, int hasRot, int hasRef, int hasShe)
{
    tagGTransf2d T;
    T.matrix = M;
    T.translation = t;
    T.scaling = s;
    T.hasRot = static_cast<unsigned char>(hasRot & 0xff);
    T.hasRef = static_cast<unsigned char>(hasRef & 0xff);
    T.hasShe = static_cast<unsigned char>(hasShe & 0xff);
    return T;
}

int tagGTransf2d::IsNull() const
{
    return IsEqual(BuildTransf2d(Zero2d(), BuildVector2d(0, 0), 0.0, 0, 0, 0));
}

int tagGTransf2d::IsIdentity() const
{
    return IsEqual(BuildTransf2d(Identity2d(), BuildVector2d(0, 0), 1.0, 0, 0, 0));
}

int tagGTransf2d::IsEqual(const tagGTransf2d& b) const
{
    // The comparison is strict, so a difference equal to the tolerance counts as unequal, while
    // the spatial test accepts it. A NaN difference is unequal too.
    if (!(std::fabs(scaling - b.scaling) < GetRelativeTolerance()))
        return 0;
    if (hasRef != b.hasRef)
        return 0;
    if (!translation.IsEqual(b.translation))
        return 0;
    return matrix.IsEqual(b.matrix);
}

int tagGTransf2d::IsInvertible() const
{
    return std::fabs(scaling) >= DBL_EPSILON && matrix.IsEuclidean() ? 1 : 0;
}

tagGTransf2d tagGTransf2d::Inverse() const
{
    const double k = std::fabs(scaling) >= DBL_EPSILON ? 1.0 / scaling : kInfinity;
    const tagGMatrix2d Mt = matrix.Transpose();
    // Solves q = s * p * M + t for p, giving q * Mt / s - t * Mt / s. For M with rows (0,1) and
    // (-1,0), s = 2 and t = (4,0), the new translation is (0,2): the point (1,0) goes to (4,2),
    // and the inverse takes that to (1,-2) + (0,2) = (1,0).
    tagGVector2d t = translation * Mt;
    t *= -k;
    return BuildTransf2d(Mt, t, k, hasRot, hasRef, hasShe);
}

tagGTransf2d operator*(const tagGTransf2d& a, const tagGTransf2d& b)
{
    tagGVector2d t = a.translation * b.matrix;
    t *= b.scaling;
    t += b.translation;
    const int rot = a.hasRot || b.hasRot || (a.hasRef && b.hasRef);
    return BuildTransf2d(a.matrix * b.matrix, t, a.scaling * b.scaling, rot, a.hasRef ^ b.hasRef, a.hasShe || b.hasShe);
}

tagGTransf2d& tagGTransf2d::operator*=(const tagGTransf2d& b)
{
    *this = *this * b;
    return *this;
}

tagGTransf2d ScaleTransf2d(double s)
{
    return BuildTransf2d(Identity2d(), BuildVector2d(0, 0), s, 0, 0, 0);
}

tagGTransf2d ScaleTransf2d(double s, const tagGPosition2d& c)
{
    return BuildTransf2d(Identity2d(), BuildVector2d((1.0 - s) * c.x, (1.0 - s) * c.y), s, 0, 0, 0);
}

tagGTransf2d RotateTransf2d(double cosA, double sinA)
{
    return BuildTransf2d(Rotation2d(cosA, sinA), BuildVector2d(0, 0), 1.0, 1, 0, 0);
}

tagGTransf2d RotateTransf2d(double angle)
{
    return BuildTransf2d(Rotation2d(angle), BuildVector2d(0, 0), 1.0, 1, 0, 0);
}

tagGTransf2d RotateTransf2d(double cosA, double sinA, const tagGPosition2d& c)
{
    return AboutPoint(Rotation2d(cosA, sinA), c, 1, 0);
}

tagGTransf2d RotateTransf2d(double angle, const tagGPosition2d& c)
{
    return RotateTransf2d(std::cos(angle), std::sin(angle), c);
}

tagGTransf2d ReflectTransf2d(const tagGUnitVector2d& u)
{
    return BuildTransf2d(Reflection2d(u), BuildVector2d(0, 0), 1.0, 0, 1, 0);
}

tagGTransf2d ReflectTransf2d(const tagGUnitVector2d& u, const tagGPosition2d& p)
{
    return AboutPoint(Reflection2d(u), p, 0, 1);
}

tagGTransf2d TranslateTransf2d(const tagGVector2d& v)
{
    return BuildTransf2d(Identity2d(), v, 1.0, 0, 0, 0);
}

tagGTransf2d CoordinateTransf2d(const tagGPosition2d& o, const tagGUnitVector2d& x, const tagGUnitVector2d& y)
{
    // The part of y along x is subtracted without dividing by the squared length of x, so x must
    // be a unit vector.
    const double along = y.x * x.x + y.y * x.y;
    const tagGUnitVector2d yp = BuildUnitVector2d(y.x - along * x.x, y.y - along * x.y);
    // The sign of the cross product tells a turned pair of axes from a mirrored one: x = (1,0)
    // with y = (0,-1) gives -1 and sets hasRef. The spatial builder derives its third axis itself
    // and needs no such test.
    const bool rightHanded = x.x * yp.y - x.y * yp.x > 0;
    return BuildTransf2d(BuildMatrix2d(x, yp, 0), BuildVector2d(o.x, o.y), 1.0, rightHanded ? 1 : 0,
                         rightHanded ? 0 : 1, 0);
}

double GiveRotAngle(const tagGTransf2d& T, long* status)
{
    const double pi = numeric::kPi;
    const double zero = 1e-12;
    // The first matrix row is read as (cosine, sine); the second row and the scaling play no part
    // in the angle.
    const double c = T.matrix.m[0][0];
    const double s = T.matrix.m[0][1];
    if (status != nullptr)
        *status = G_OK;
    // A transform built with hasRot 0, such as a pure translation, ends here. The 0.0 returned
    // looks like a real angle of zero, so the status is what tells the two apart.
    if (T.hasRot == 0 || (std::fabs(c) < zero && std::fabs(s) < zero)) {
        if (status != nullptr)
            *status = G_INVALID;
        return 0.0;
    }
    // A cosine near zero is dealt with before s / c is formed; the sign of s then picks a quarter
    // or three quarters of a turn.
    if (std::fabs(c) < zero)
        return s > 0 ? pi / 2 : 4.71238898038469;
    if (std::fabs(s) < zero)
        return c > 0 ? 0.0 : pi;
    // atan gives the same value for opposite directions, so the sign of s picks the quadrant and
    // the result stays within 0 to 2 pi. With c = -0.6 and s = 0.8, a is about -0.927 and a + pi
    // is about 2.214; with both signs reversed, a is the same and a + 2 pi gives about 5.356.
    const double a = std::atan(s / c);
    if (a > 0)
        return s > 0 ? a : a + pi;
    return s > 0 ? a + pi : a + 2 * pi;
}

long ConvertG4x4ToGTransf2d(const tagG4x4& D, tagGTransf2d& T)
{
    const double* d = D.d;
    const double tol = GetRelativeTolerance();
    // Only a similarity of the xy plane that leaves z alone converts: nothing may couple z
    // with x and y or move along z.  d10 (the z scale) is free.
    if (d[15] != 1.0)
        return G_INVALID;
    // These are exact comparisons: a rounding residue of 1e-17 in one of these elements is enough
    // for a refusal, and so is NaN.
    for (int i : {3, 7, 11, 2, 6, 8, 9, 14}) {
        if (d[i] != 0.0)
            return G_INVALID;
    }
    // A non-finite translation is no transform either (the spatial conversion refuses it
    // too); NaN block elements fail the negated comparisons below.
    if (!(std::isfinite(d[12]) && std::isfinite(d[13])))
        return G_INVALID;
    // The determinant grows with the square of the scale, so it is held against tol squared: 1e-20
    // at the default tolerance of 1e-10.
    if (!(std::fabs(d[0] * d[5] - d[1] * d[4]) >= tol * tol))
        return G_INVALID;
    // The scale is the length of the first column alone, and both columns are divided by it below.
    const double s = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    if (!(std::fabs(s) >= tol))
        return G_INVALID;
    const tagGMatrix2d M = BuildMatrix2d(BuildVector2d(d[0] / s, d[1] / s), BuildVector2d(d[4] / s, d[5] / s), 0);
    const double det = GetDeterminant(M);
    if (!(std::fabs(std::fabs(det) - 1.0) <= tol))
        return G_INVALID;
    const bool proper = det >= 0;
    // T is assigned here and nowhere earlier, so a refused matrix leaves it untouched. The sign of
    // the determinant alone sets the flags, so even an identity matrix comes out with hasRot 1.
    T = BuildTransf2d(M, BuildVector2d(d[12], d[13]), s, proper ? 1 : 0, proper ? 0 : 1, 0);
    return G_OK;
}

tagGPosition2d operator*(const tagGPosition2d& p, const tagGTransf2d& T)
{
    const tagGPosition2d q = p * T.matrix;
    return BuildPosition2d(T.scaling * q.x + T.translation.x, T.scaling * q.y + T.translation.y);
}

tagGPosition2d& tagGPosition2d::operator*=(const tagGTransf2d& T)
{
    *this = *this * T;
    return *this;
}

tagGPosition2d operator^(const tagGPosition2d& p, const tagGTransf2d& T)
{
    return p * T.Inverse();
}

tagGVector2d operator*(const tagGVector2d& v, const tagGTransf2d& T)
{
    // The translation is left out because a vector has no position; the scaling still changes its
    // length.
    tagGVector2d r = v * T.matrix;
    r *= T.scaling;
    return r;
}

tagGVector2d& tagGVector2d::operator*=(const tagGTransf2d& T)
{
    *this = *this * T;
    return *this;
}

tagGVector2d operator^(const tagGVector2d& v, const tagGTransf2d& T)
{
    return v * T.Inverse();
}

tagGUnitVector2d operator*(const tagGUnitVector2d& u, const tagGTransf2d& T)
{
    return u * T.matrix;
}

tagGUnitVector2d& tagGUnitVector2d::operator*=(const tagGTransf2d& T)
{
    *this = *this * T;
    return *this;
}

tagGUnitVector2d operator^(const tagGUnitVector2d& u, const tagGTransf2d& T)
{
    // The transpose is enough, because scaling and translation do not act on unit vectors; this
    // skips building the whole inverse.
    return u * T.matrix.Transpose();
}

tagGTransf2d tagGTransf::Convert2d() const
{
    tagGTransf2d t;
    t.matrix.m[0][0] = matrix.m[0][0];
    t.matrix.m[0][1] = matrix.m[0][1];
    t.matrix.m[1][0] = matrix.m[1][0];
    t.matrix.m[1][1] = matrix.m[1][1];
    t.translation.x = translation.x;
    t.translation.y = translation.y;
    t.scaling = scaling;
    // The flags come from the planar block, not from the spatial record. A half turn about the x
    // axis leaves the block (1,0), (0,-1) with determinant -1, so a spatial rotation becomes a
    // planar reflection.
    const bool keepsOrientation = t.matrix.m[0][0] * t.matrix.m[1][1] - t.matrix.m[0][1] * t.matrix.m[1][0] >= 0;
    t.hasRot = keepsOrientation ? 1 : 0;
    t.hasRef = keepsOrientation ? 0 : 1;
    t.hasShe = hasShe;
    return t;
}

void tagGTransf::Convert3d(const tagGTransf2d& t)
{
    matrix.m[0][0] = t.matrix.m[0][0];
    matrix.m[0][1] = t.matrix.m[0][1];
    matrix.m[0][2] = 0.0;
    matrix.m[1][0] = t.matrix.m[1][0];
    matrix.m[1][1] = t.matrix.m[1][1];
    matrix.m[1][2] = 0.0;
    matrix.m[2][0] = 0.0;
    matrix.m[2][1] = 0.0;
    // Completes the matrix with an untouched z axis and overwrites what this record held before.
    // The scaling copied below still multiplies z when a point is transformed.
    matrix.m[2][2] = 1.0;
    translation.x = t.translation.x;
    translation.y = t.translation.y;
    translation.z = 0.0;
    scaling = t.scaling;
    // The flags are copied here but recomputed by Convert2d, so a planar identity with hasRot 0
    // returns from the round trip with hasRot 1.
    hasRot = t.hasRot;
    hasRef = t.hasRef;
    hasShe = t.hasShe;
}
