// Clip volumes: builders, the box overlap and containment tests, point classification and
// the moves through vectors, matrices, transforms and scalings.
#include "volume_detail.h"

#include <cmath>

using vectorbase_detail::PlanesInUse;
using vectorbase_detail::SignedDistance;

namespace {
// Every operator and test works on normalised planes.  A plane whose normal is zero cannot
// be normalised; it is left as it is rather than filled with infinities.
void NormalisePlanes(tagGClipVolume& v)
{
    // Works in place. Dividing all four coefficients by the normal's length leaves the plane where
    // it is: (0, 0, 2, -6) becomes (0, 0, 1, -3), still z = 3. After that the plane's value at a
    // point is a true distance, which the tolerance tests need.
    for (unsigned int i = 0; i < PlanesInUse(v); ++i) {
        double* p = v.planes[i];
        const double s = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
        // Planes already of unit length are skipped, so repeated operations do not round them
        // again.
        if (std::fabs(s - 1.0) > DBL_EPSILON && s > 0) {
            const double root = std::sqrt(s);
            for (int k = 0; k < 4; ++k)
                p[k] /= root;
        }
    }
}

// For const callers: the copy is normalised and the caller's planes keep their stored
// coefficients.
tagGClipVolume Normalised(const tagGClipVolume& v)
{
    tagGClipVolume r = v;
    NormalisePlanes(r);
    return r;
}

tagGClipVolume NoPlanes()
{
    tagGClipVolume v = {};
    v.numPlanes = 0;
    return v;
}

tagGVector NormalOf(const double plane[4])
{
    return BuildVector(plane[0], plane[1], plane[2]);
}

void SetNormal(double plane[4], const tagGVector& n)
{
    plane[0] = n.x;
    plane[1] = n.y;
    plane[2] = n.z;
}

void Move(tagGClipVolume& v, const tagGVector& t, double sense)
{
    NormalisePlanes(v);
    // A plane n.q + d = 0 shifted by t becomes n.q + (d - n.t) = 0. The plane x = 2, stored as (1,
    // 0, 0, -2) and moved by 3 along x, gets -5 and so lies at x = 5. A sense of -1 moves it the
    // other way.
    for (unsigned int i = 0; i < PlanesInUse(v); ++i)
        v.planes[i][3] -= sense * (NormalOf(v.planes[i]) % t);
}
}  // namespace

// Each plane passes through p[i], and its normal points to the inner side. A null array yields a
// volume without planes, and planes after the sixth are ignored.
tagGClipVolume BuildClipVolume(unsigned int n, const tagGPosition p[], const tagGUnitVector nrm[])
{
    tagGClipVolume v = NoPlanes();
    if (p == nullptr || nrm == nullptr)
        return v;
    // The limit is applied before the narrowing cast; otherwise a count of 256 would wrap to 0 in
    // an unsigned char.
    v.numPlanes = static_cast<unsigned char>(n < 6 ? n : 6);
    for (unsigned int i = 0; i < v.numPlanes; ++i) {
        const tagGVector normal = BuildVector(nrm[i].x, nrm[i].y, nrm[i].z);
        SetNormal(v.planes[i], normal);
        v.planes[i][3] = -(p[i] % normal);
    }
    return v;
}

// Reads four consecutive coefficients per plane, the normal first and then the offset. The normals
// may have any length, as they are normalised before returning.
tagGClipVolume BuildClipVolume(unsigned int n, const double coef[])
{
    tagGClipVolume v = NoPlanes();
    if (coef == nullptr)
        return v;
    v.numPlanes = static_cast<unsigned char>(n < 6 ? n : 6);
    for (unsigned int i = 0; i < v.numPlanes; ++i)
        for (int k = 0; k < 4; ++k)
            v.planes[i][k] = coef[4 * i + k];
    NormalisePlanes(v);
    return v;
}

long ConvertGBoxToGClipVolume(tagGBox* box, tagGClipVolume* v)
{
    if (box == nullptr || v == nullptr)
        return G_INVALID;
    // The normals face inwards, so a point in the box gives a value of zero or more in each row.
    // With low.x = 1 and high.x = 4, x = 3 gives 2 and 1, while x = 5 gives 4 and -1.
    const double planes[6][4] = {
        {0, 1, 0, -box->low.y},  {1, 0, 0, -box->low.x}, {0, -1, 0, box->high.y},
        {-1, 0, 0, box->high.x}, {0, 0, 1, -box->low.z}, {0, 0, -1, box->high.z},
    };
    *v = BuildClipVolume(6, &planes[0][0]);
    return G_OK;
}

// A result of 1 means that no single plane excludes the box. Near an edge where planes meet, a box
// can pass although it misses the volume, so this is a quick rejection test, not an exact overlap.
int tagGClipVolume::operator&&(const tagGBox& box) const
{
    const tagGClipVolume v = Normalised(*this);
    const double tol = GetDistanceTolerance();
    for (unsigned int i = 0; i < PlanesInUse(v); ++i) {
        const double* p = v.planes[i];
        // The corner farthest along the normal: if even it is outside, the box is.
        const tagGPosition far = BuildPosition(p[0] > 0 ? box.high.x : box.low.x, p[1] > 0 ? box.high.y : box.low.y,
                                               p[2] > 0 ? box.high.z : box.low.z);
        if (SignedDistance(p, far) < -tol)
            return 0;
    }
    return 1;
}

// Where a normal component is zero, either corner gives the same distance, so the choice on that
// axis does not matter. A volume with no planes in use contains every box.
int tagGClipVolume::operator>>(const tagGBox& box) const
{
    const tagGClipVolume v = Normalised(*this);
    const double tol = GetDistanceTolerance();
    for (unsigned int i = 0; i < PlanesInUse(v); ++i) {
        const double* p = v.planes[i];
        // The nearest corner: if it is inside, the whole box is inside this plane.
        const tagGPosition near = BuildPosition(p[0] > 0 ? box.low.x : box.high.x, p[1] > 0 ? box.low.y : box.high.y,
                                                p[2] > 0 ? box.low.z : box.high.z);
        if (SignedDistance(p, near) < -tol)
            return 0;
    }
    return 1;
}

// Sets where to 0 for outside, 1 for inside and 2 for within the tolerance of a boundary plane.
// The status pointer may be null, but a null where is reported as G_INVALID.
void IsPtInClipVolume(const tagGClipVolume& v, const tagGPosition& q, int* where, long* status)
{
    if (status != nullptr)
        *status = G_OK;
    if (where == nullptr) {
        if (status != nullptr)
            *status = G_INVALID;
        return;
    }
    const tagGClipVolume n = Normalised(v);
    const double tol = GetDistanceTolerance();
    *where = 1;
    for (unsigned int i = 0; i < PlanesInUse(n); ++i) {
        const double s = SignedDistance(n.planes[i], q);
        // One plane is enough to put the point outside, so this overrides an earlier 2 and ends
        // the search.
        if (s < -tol) {
            *where = 0;
            return;
        }
        if (std::fabs(s) <= tol)
            *where = 2;  // a later plane may still put the point outside
    }
}

tagGClipVolume& tagGClipVolume::operator+=(const tagGVector& t)
{
    Move(*this, t, 1.0);
    return *this;
}

tagGClipVolume& tagGClipVolume::operator-=(const tagGVector& t)
{
    Move(*this, t, -1.0);
    return *this;
}

tagGClipVolume operator+(const tagGClipVolume& v, const tagGVector& t)
{
    tagGClipVolume r = v;
    r += t;
    return r;
}

tagGClipVolume operator-(const tagGClipVolume& v, const tagGVector& t)
{
    tagGClipVolume r = v;
    r -= t;
    return r;
}

tagGClipVolume& tagGClipVolume::operator*=(const tagGMatrix& M)
{
    NormalisePlanes(*this);
    // Only the normal turns. The offset stays because a rotation about the origin does not change
    // a plane's distance from it; this relies on M preserving lengths.
    for (unsigned int i = 0; i < PlanesInUse(*this); ++i)
        SetNormal(planes[i], NormalOf(planes[i]) * M);
    return *this;
}

tagGClipVolume operator*(const tagGClipVolume& v, const tagGMatrix& M)
{
    tagGClipVolume r = v;
    r *= M;
    return r;
}

tagGClipVolume operator*(const tagGMatrix& M, const tagGClipVolume& v)
{
    tagGClipVolume r = Normalised(v);
    for (unsigned int i = 0; i < PlanesInUse(r); ++i)
        SetNormal(r.planes[i], M * NormalOf(r.planes[i]));
    return r;
}

tagGClipVolume& tagGClipVolume::operator*=(const tagGTransf& T)
{
    NormalisePlanes(*this);
    for (unsigned int i = 0; i < PlanesInUse(*this); ++i) {
        double* p = planes[i];
        const tagGUnitVector n = BuildUnitVector(p[0], p[1], p[2]);
        const double scaled = p[3] * T.scaling;
        const tagGUnitVector moved = n * T;
        const tagGVector normal = BuildVector(moved.x, moved.y, moved.z);
        SetNormal(p, normal);
        // Points move as scale, turn, shift, so the offset is scaled and then reduced by the
        // turned normal times the translation. If the normal (1, 0, 0) is left unturned, offset
        // -2, scaling 3 and a shift of 4 give -6 - 4 = -10: x = 2 has gone to x = 10.
        p[3] = scaled - normal % T.translation;
    }
    return *this;
}

tagGClipVolume operator*(const tagGClipVolume& v, const tagGTransf& T)
{
    tagGClipVolume r = v;
    r *= T;
    return r;
}

tagGClipVolume operator*(const tagGClipVolume& v, double s)
{
    const unsigned int count = PlanesInUse(v);
    // Without planes there is no mean to take, and the divisions by count below would divide by
    // zero.
    if (count == 0)
        return v;
    const tagGClipVolume n = Normalised(v);
    tagGUnitVector normals[6];
    tagGPosition scaledFeet[6];
    double c[3] = {0, 0, 0};
    double cs[3] = {0, 0, 0};
    for (unsigned int i = 0; i < count; ++i) {
        const double* p = n.planes[i];
        normals[i] = BuildUnitVector(p[0], p[1], p[2]);
        // The foot is the plane's nearest point to the origin, minus the offset times the normal.
        // This holds only for unit normals, hence the normalised copy.
        const double foot[3] = {-p[3] * normals[i].x, -p[3] * normals[i].y, -p[3] * normals[i].z};
        scaledFeet[i] = BuildPosition(s * foot[0], s * foot[1], s * foot[2]);
        for (int k = 0; k < 3; ++k) {
            c[k] += foot[k];
            cs[k] += s * foot[k];
        }
    }
    // The mean of the feet is the fixed point of the scaling. For two planes bounding x from 2 to
    // 6 the mean is 4; doubling puts the feet at 4 and 12 with mean 8, and the shift of -4 gives 0
    // to 8. The mean runs over all planes in use, so it need not be the centre of the volume.
    for (int k = 0; k < 3; ++k) {
        c[k] /= count;
        cs[k] /= count;
    }
    // Each plane through its scaled foot point, then the whole moved back so that the mean
    // of the foot points stays where it was.
    return BuildClipVolume(count, scaledFeet, normals) + BuildVector(c[0] - cs[0], c[1] - cs[1], c[2] - cs[2]);
}

tagGClipVolume& tagGClipVolume::operator*=(double s)
{
    *this = *this * s;
    return *this;
}

tagGClipVolume operator/(const tagGClipVolume& v, double s)
{
    // A divisor close to zero is replaced by a huge positive factor, and its sign is dropped.
    if (std::fabs(s) < DBL_EPSILON)
        return v * 1e30;
    return v * (1.0 / s);
}

// The clamped divisor is not below DBL_EPSILON, so operator/ takes its ordinary branch. A zero
// divisor therefore scales by 1 / DBL_EPSILON here, about 4.5e15, and not by the 1e30 of the
// binary form.
tagGClipVolume& tagGClipVolume::operator/=(double s)
{
    *this = *this / (std::fabs(s) < DBL_EPSILON ? DBL_EPSILON : s);
    return *this;
}
