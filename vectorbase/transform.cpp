// Similarity transforms: builders, predicates, the cheap inverse, composition, the frame
// builders and the products of positions, vectors and unit vectors with a transform.
#include "spatial_detail.h"

using vectorbase_detail::kInfinity;

namespace {
tagGMatrix IdentityMatrix()
{
    tagGMatrix M = BuildMatrix(BuildVector(1, 0, 0), BuildVector(0, 1, 0), BuildVector(0, 0, 1), 0);
    return M;
}

tagGVector ZeroVector()
{
    return BuildVector(0.0, 0.0, 0.0);
}

tagGTransf NullTransf()
{
    const tagGVector z = ZeroVector();
    return BuildTransf(BuildMatrix(z, z, z, 0), z, 0.0, 0, 0, 0);
}

tagGTransf IdentityTransf()
{
    return BuildTransf(IdentityMatrix(), ZeroVector(), 1.0, 0, 0, 0);
}

// p - p * M: the translation that keeps p fixed under M.
tagGVector FixedPointShift(const tagGPosition& p, const tagGMatrix& M)
{
    // If M takes p = (1,0,0) to (0,1,0), the shift is (1,-1,0), and image plus shift is (1,0,0)
    // again. This relies on a scaling of 1, which the callers pass.
    return BuildVector(p * M, p);
}

double Length(const tagGUnitVector& u)
{
    return std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
}
}  // namespace

tagGTransf BuildTransf(const tagGMatrix& M, const tagGVector& t, double s, int hasRot, int hasRef, int hasShe)
{
    tagGTransf T;
    T.matrix = M;
    T.translation = t;
    T.scaling = s;
    // The mask keeps the low byte: 256 becomes 0 and -1 becomes 255. Nothing compares the flags
    // with M, so they are as good as what the caller passes.
    T.hasRot = static_cast<unsigned char>(hasRot & 0xFF);
    T.hasRef = static_cast<unsigned char>(hasRef & 0xFF);
    T.hasShe = static_cast<unsigned char>(hasShe & 0xFF);
    return T;
}

int tagGTransf::IsNull() const
{
    return IsEqual(NullTransf());
}

int tagGTransf::IsIdentity() const
{
    return IsEqual(IdentityTransf());
}

int tagGTransf::IsEqual(const tagGTransf& b) const
{
    // The difference is absolute although the tolerance is the relative one. The negated form
    // makes a NaN scaling unequal to everything, itself included.
    if (!(std::fabs(scaling - b.scaling) <= GetRelativeTolerance()))
        return 0;
    // hasRot and hasShe take no part, so a rotation by angle 0, built with hasRot 1, can still
    // count as the identity.
    if (hasRef != b.hasRef)
        return 0;
    if (!translation.IsEqual(b.translation))
        return 0;
    return matrix.IsEqual(b.matrix);
}

int tagGTransf::IsInvertible() const
{
    // Inverse uses the transpose as the inverse matrix, which holds for a Euclidean matrix only;
    // hence the second condition.
    return (std::fabs(scaling) >= DBL_EPSILON && matrix.IsEuclidean()) ? 1 : 0;
}

tagGTransf tagGTransf::Inverse() const
{
    // A zero, tiny or NaN scaling gives 1e30 instead of a division. IsInvertible is not consulted
    // here, so a caller that needs a true inverse has to ask it first.
    const double k = std::fabs(scaling) >= DBL_EPSILON ? 1.0 / scaling : kInfinity;
    tagGVector back = translation;
    back *= -1.0;
    const tagGTransf undoShift = BuildTransf(IdentityMatrix(), back, 1.0, 0, 0, 0);
    const tagGTransf undoLinear = BuildTransf(matrix.Transpose(), ZeroVector(), k, hasRot, hasRef, hasShe);
    // A point is turned, scaled and then shifted, so the shift is undone first. With the identity
    // matrix, scaling 2 and translation (4,0,0), the point (1,0,0) goes to (6,0,0); the inverse
    // has scaling 0.5 and translation (-2,0,0), and 3 - 2 gives 1 back.
    return undoShift * undoLinear;
}

tagGTransf operator*(const tagGTransf& a, const tagGTransf& b)
{
    // The product applies a first and b second, so a's translation passes through b's matrix and
    // scaling before b's own is added.
    tagGVector t = a.translation * b.matrix;
    t *= b.scaling;
    t += b.translation;
    // Two reflections make a rotation, so they set this flag while the XOR below clears hasRef (1
    // ^ 1 = 0).
    const int rot = (a.hasRot || b.hasRot || (a.hasRef && b.hasRef)) ? 1 : 0;
    const int ref = a.hasRef ^ b.hasRef;
    const int she = (a.hasShe || b.hasShe) ? 1 : 0;
    return BuildTransf(a.matrix * b.matrix, t, a.scaling * b.scaling, rot, ref, she);
}

tagGTransf& tagGTransf::operator*=(const tagGTransf& b)
{
    *this = *this * b;
    return *this;
}

tagGTransf ScaleTransf(double s)
{
    return BuildTransf(IdentityMatrix(), ZeroVector(), s, 0, 0, 0);
}

tagGTransf ScaleTransf(double s, const tagGPosition& c)
{
    // c stays in place because s * c + (1 - s) * c = c: with s = 3 and c.x = 2 the translation is
    // -4, and 6 - 4 = 2.
    const double k = 1.0 - s;
    return BuildTransf(IdentityMatrix(), BuildVector(k * c.x, k * c.y, k * c.z), s, 0, 0, 0);
}

tagGTransf RotateTransf(double cosA, double sinA, const tagGUnitVector& axis)
{
    return BuildTransf(Rotation(cosA, sinA, axis), ZeroVector(), 1.0, 1, 0, 0);
}

tagGTransf RotateTransf(double angle, const tagGUnitVector& axis)
{
    return BuildTransf(Rotation(angle, axis), ZeroVector(), 1.0, 1, 0, 0);
}

tagGTransf RotateTransf(double cosA, double sinA, const tagGUnitVector& axis, const tagGPosition& p)
{
    const tagGMatrix M = Rotation(cosA, sinA, axis);
    return BuildTransf(M, FixedPointShift(p, M), 1.0, 1, 0, 0);
}

tagGTransf RotateTransf(double angle, const tagGUnitVector& axis, const tagGPosition& p)
{
    return RotateTransf(std::cos(angle), std::sin(angle), axis, p);
}

tagGTransf ReflectTransf(const tagGUnitVector& n)
{
    return BuildTransf(Reflection(n), ZeroVector(), 1.0, 0, 1, 0);
}

tagGTransf ReflectTransf(const tagGUnitVector& n, const tagGPosition& p)
{
    const tagGMatrix M = Reflection(n);
    return BuildTransf(M, FixedPointShift(p, M), 1.0, 0, 1, 0);
}

tagGTransf TranslateTransf(const tagGVector& v)
{
    return BuildTransf(IdentityMatrix(), v, 1.0, 0, 0, 0);
}

tagGTransf CoordinateTransf(const tagGPosition& o, const tagGUnitVector& x, const tagGUnitVector& y)
{
    const tagGVector xv = x;
    tagGVector along = xv;
    // The part of y along x is removed, which needs x to have unit length. For x = (1,0,0) and y =
    // (0.6,0.8,0) it leaves (0,0.8,0), normalised below to (0,1,0).
    along *= (BuildVector(y.x, y.y, y.z) % xv);
    tagGVector yv = y;
    yv -= along;
    const tagGUnitVector yu = BuildUnitVector(yv.x, yv.y, yv.z);
    const tagGVector zv = xv * tagGVector(yu);
    const tagGUnitVector zu = BuildUnitVector(zv.x, zv.y, zv.z);
    return BuildTransf(BuildMatrix(x, yu, zu, 0), BuildVector(o.x, o.y, o.z), 1.0, 1, 0, 0);
}

tagGTransf CoordinateTransf(const tagGPosition& o, const tagGUnitVector& z)
{
    const tagGUnitVector zu = BuildUnitVector(z.x, z.y, z.z);
    tagGUnitVector x = BuildUnitVector(1.0, 0.0, 0.0);
    tagGUnitVector y = BuildUnitVector(0.0, 1.0, 0.0);
    // When z is the world z axis, the world x and y axes are kept. Otherwise z cross x supplies y,
    // which makes the frame right-handed, and the overload called at the end gets z back as x
    // cross y.
    if (std::fabs(zu.z - 1.0) >= DBL_EPSILON) {
        const tagGVector p = GetPerpVector(zu);
        x = BuildUnitVector(p.x, p.y, p.z);
        const tagGVector c = tagGVector(zu) * tagGVector(x);
        y = BuildUnitVector(c.x, c.y, c.z);
    }
    return CoordinateTransf(o, x, y);
}

void OldToNewTransf(const tagGPosition& o1, const tagGUnitVector& x1, const tagGUnitVector& y1, const tagGPosition& o2,
                    const tagGUnitVector& x2, const tagGUnitVector& y2, tagGTransf& T, long* status)
{
    long scratch = G_OK;
    long& st = status ? *status : scratch;
    st = G_OK;
    const tagGUnitVector* axes[4] = {&x1, &y1, &x2, &y2};
    for (const tagGUnitVector* a : axes) {
        const double L = Length(*a);
        // Negated so that a NaN length fails. DBL_EPSILON is about 2.2e-16, so an axis of length 1
        // + 1e-12 is already refused. T is left as it was on every refusal.
        if (!(L >= DBL_EPSILON && std::fabs(L - 1.0) <= DBL_EPSILON)) {
            st = G_INVALID;
            return;
        }
    }
    if (!x1.IsOrthogonal(y1) || !x2.IsOrthogonal(y2)) {
        st = G_INVALID;
        return;
    }
    const tagGVector c1 = tagGVector(x1) * tagGVector(y1);
    const tagGVector c2 = tagGVector(x2) * tagGVector(y2);
    const tagGUnitVector z1 = BuildUnitVector(c1.x, c1.y, c1.z);
    const tagGUnitVector z2 = BuildUnitVector(c2.x, c2.y, c2.z);
    // A takes world coordinates into frame 1 (axes as columns), B frame 2 coordinates into
    // the world (axes as rows).
    const tagGMatrix A = BuildMatrix(x1, y1, z1, 1);
    const tagGMatrix B = BuildMatrix(x2, y2, z2, 0);
    const tagGMatrix M = A * B;
    // The translation o2 - o1 * M makes o1 land on o2. In the same way A takes x1 to (1,0,0) and B
    // takes that to x2.
    T = BuildTransf(M, BuildVector(o1 * M, o2), 1.0, 1, 0, 0);
}

tagGPosition operator*(const tagGPosition& p, const tagGTransf& T)
{
    const tagGPosition q = p * T.matrix;
    const double s = T.scaling;
    // The order is matrix, scaling, translation; the composition and Inverse are built on it.
    return BuildPosition(s * q.x + T.translation.x, s * q.y + T.translation.y, s * q.z + T.translation.z);
}

tagGPosition& tagGPosition::operator*=(const tagGTransf& T)
{
    *this = *this * T;
    return *this;
}

tagGPosition operator^(const tagGPosition& p, const tagGTransf& T)
{
    return p * T.Inverse();
}

tagGVector operator*(const tagGVector& v, const tagGTransf& T)
{
    tagGVector r = v * T.matrix;
    r *= T.scaling;
    return r;
}

tagGVector& tagGVector::operator*=(const tagGTransf& T)
{
    *this = *this * T;
    return *this;
}

tagGVector operator^(const tagGVector& v, const tagGTransf& T)
{
    return v * T.Inverse();
}

tagGUnitVector operator*(const tagGUnitVector& u, const tagGTransf& T)
{
    // Scaling and translation are both left out, so a Euclidean matrix keeps the length at 1.
    return u * T.matrix;
}

tagGUnitVector& tagGUnitVector::operator*=(const tagGTransf& T)
{
    *this = *this * T;
    return *this;
}

tagGUnitVector operator^(const tagGUnitVector& u, const tagGTransf& T)
{
    return u * T.Inverse();
}
