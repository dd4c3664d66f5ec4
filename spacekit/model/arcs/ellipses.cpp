// Spatial ellipses: construction, positions, angles and tangents, extremes along a direction,
// range boxes, transforms, validity and reversal, all in closed form on the record's axes.
#include "conic_support.h"

using namespace spacekit;

// Stores the four values as given, without testing that they fit together. ZKEllipseValid is the
// method that tests the unit normal, the perpendicular major axis and the ratio.
void ZKGEllipseByCtrNorMajRat(const tagGPosition* center, const tagGUnitVector* normal, const tagGVector* majorAxis,
                              double ratio, GEllipse* out, long* status)
{
    Status st(status);
    if (center == nullptr || normal == nullptr || majorAxis == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    out->center = *center;
    out->normal = *normal;
    out->majorAxis = *majorAxis;
    out->minorMajorRatio = ratio;
}

void ZKGetGEllipseMinorAxis(const GEllipse* e, tagGVector* out, long* status)
{
    Status st(status);
    if (e == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = MinorAxis(*e);
}

void ZKEllipseGetMajorRadius(const GEllipse* e, double* out, long* status)
{
    Status st(status);
    if (e == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = e->majorAxis.GetLength();
}

void ZKEllipseIsCircle(const GEllipse* e, int* out, long* status)
{
    Status st(status);
    if (e == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = std::fabs(e->minorMajorRatio - 1.0) <= GetRelativeTolerance() ? 1 : 0;
}

void ZKGetGEllipseGPositionFromPar(const GEllipse* e, double t, tagGPosition* out, long* status)
{
    Status st(status);
    if (e == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = EllipsePoint(*e, t);
}

// The null tests stand first in the condition because the EllipseAngle call dereferences all three
// pointers. A position for which it finds no angle gives the same ZK_INVALID_ARG as a null
// argument.
void ZKGetGEllipseParFromGPosition(const GEllipse* e, const tagGPosition* p, double* t, long* status)
{
    Status st(status);
    if (e == nullptr || p == nullptr || t == nullptr || !EllipseAngle(*e, *p, *t))
        st.Fail(ZK_INVALID_ARG);
}

// The point is written before the tangent is tested, so after ZK_NO_TANGENT the point is set and
// the tangent is untouched.
void ZKGEllipsePtTan(const GEllipse* e, double t, tagGPosition* point, tagGUnitVector* tangent, long* status)
{
    Status st(status);
    if (e == nullptr || point == nullptr || tangent == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *point = EllipsePoint(*e, t);
    // Derivative of center + A cos t + B sin t. With A = (2,0,0), B = (0,1,0) and t = pi/2 it is
    // (-2,0,0), so the tangent is (-1,0,0).
    const tagGVector d = Sum(Scale(std::cos(t), MinorAxis(*e)), Scale(-std::sin(t), e->majorAxis));
    if (Length(d) < kTiny) {
        st.Fail(ZK_NO_TANGENT);
        return;
    }
    *tangent = Unit(d);
}

namespace {

// The angle in [0, pi) where (P(t) - center) . u is stationary: tan t = (B.u) / (A.u).
double StationaryAngle(const tagGVector& A, const tagGVector& B, const tagGVector& u)
{
    // atan2 also copes with A.u = 0. For A.u = 1 and B.u = -1 it gives -pi/4, which becomes 3pi/4;
    // a shift by pi is allowed because opposite points of the ellipse are stationary together.
    double t = std::atan2(Dot(B, u), Dot(A, u));
    if (t < 0.0)
        t += kPi;
    // Brings an atan2 result of exactly pi (B.u = 0, A.u < 0) back to 0, and likewise a tiny
    // negative angle that rounds to pi once pi is added.
    if (t >= kPi)
        t -= kPi;
    return t;
}

}  // namespace

void ZKEllipseVecPtPar(const GEllipse* e, const tagGVector* v, tagGPosition points[4], double params[4], long* status)
{
    Status st(status);
    if (e == nullptr || v == nullptr || points == nullptr || params == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector A = e->majorAxis;
    const tagGVector B = MinorAxis(*e);
    // When v is perpendicular to an axis the angles are plain quarter turns. A v along the normal
    // is perpendicular to both axes and lands here too, so it yields the four axis ends and not an
    // error.
    if (B.IsOrthogonal(*v)) {
        const double p[4] = {kPi / 2, 3 * kPi / 2, 0.0, kPi};
        std::copy(p, p + 4, params);
    } else if (A.IsOrthogonal(*v)) {
        const double p[4] = {0.0, kPi, kPi / 2, 3 * kPi / 2};
        std::copy(p, p + 4, params);
    } else {
        const double len = Length(*v);
        if (len < kEpsilon) {
            st.Fail(ZK_SHORT_VECTOR);
            return;
        }
        const tagGVector u = Scale(1.0 / len, *v);
        // w lies in the plane at right angles to v. Where the position along w is stationary the
        // tangent has no part along w, so it must follow v. A w near zero means that v is almost
        // the normal and picks out no direction in the plane.
        const tagGVector w = Cross(Vec(e->normal), u);
        if (Length(w) < kEpsilon) {
            st.Fail(ZK_SHORT_VECTOR);
            return;
        }
        params[2] = StationaryAngle(A, B, u);
        params[3] = params[2] + kPi;
        params[0] = StationaryAngle(A, B, w);
        params[1] = params[0] + kPi;
    }
    for (int i = 0; i < 4; ++i)
        points[i] = EllipsePoint(*e, params[i]);
}

namespace {

// Least and greatest value over the candidates, kind 1 when they coincide exactly.
struct Extent {
    bool any = false;
    double min = 0.0;
    double max = 0.0;
    void Add(double v)
    {
        if (!any) {
            min = max = v;
            any = true;
        } else if (v < min) {
            min = v;
        } else if (v > max) {
            max = v;
        }
    }
};

}  // namespace

// Distances are signed and measured from origin along dir. The two tangent-parallel points are
// measured as well, but they fall between the extremes and do not change them. For a dir along the
// normal all four heights agree, which is the case kind 1 reports.
void ZKEllipseExtrema(const GEllipse* e, tagGPosition origin, tagGUnitVector dir, unsigned char* kind, double* min,
                      double* max, long* status)
{
    Status st(status);
    if (e == nullptr || kind == nullptr || min == nullptr || max == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition pts[4];
    double pars[4];
    const tagGVector d = Vec(dir);
    long nested = ZK_OK;
    ZKEllipseVecPtPar(e, &d, pts, pars, &nested);
    if (!st.Take(nested))
        return;
    Extent x;
    for (const tagGPosition& p : pts)
        x.Add(Dot(Diff(p, origin), d));
    *min = x.min;
    *max = x.max;
    *kind = x.max == x.min ? 1 : 2;
}

namespace {

// The extreme points of the ellipse along each axis whose direction is not the normal.
template <typename Keep>
bool AxisCandidates(const GEllipse& e, Status& st, Keep keep)
{
    const tagGVector axes[3] = {Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1)};
    const double normal[3] = {e.normal.x, e.normal.y, e.normal.z};
    for (int i = 0; i < 3; ++i) {
        // All points share one coordinate on an axis that is the normal, and the points found for
        // the other axes already carry it.
        if (std::fabs(normal[i]) == 1.0)
            continue;
        tagGPosition pts[4];
        double pars[4];
        long nested = ZK_OK;
        ZKEllipseVecPtPar(&e, &axes[i], pts, pars, &nested);
        if (!st.Take(nested))
            return false;
        for (int k = 0; k < 4; ++k)
            keep(pts[k], pars[k]);
    }
    return true;
}

tagGBox BoxOf(const tagGPosition* pts, std::size_t n)
{
    // The first point seeds the box, so n must be at least 1.
    tagGBox box = BuildBox(pts[0]);
    for (std::size_t i = 1; i < n; ++i)
        box |= BuildBox(pts[i]);
    return box;
}

}  // namespace

void ZKEllipseRangeBox(const GEllipse* e, tagGBox* out, long* status)
{
    Status st(status);
    if (e == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Three axes with four points each need at most 12 slots.
    tagGPosition pts[12];
    std::size_t n = 0;
    if (!AxisCandidates(*e, st, [&](const tagGPosition& p, double) { pts[n++] = p; }))
        return;
    // All three axes are skipped only when each normal component is exactly 1 or -1, which no unit
    // normal has. One point then still gives BoxOf its seed.
    if (n == 0)
        pts[n++] = EllipsePoint(*e, 0.0);
    *out = BoxOf(pts, n);
}

bool spacekit::TransformEllipseFields(const GEllipse& in, const tagGTransf& T, GEllipse& out, Status& st)
{
    const double det = GetDeterminant(T.matrix);
    // The ratio is copied unchanged and the axes must stay perpendicular, which holds only for a
    // conformal map. A matrix near singular would flatten the ellipse.
    if (std::fabs(det) < GetRelativeTolerance() || !IsConformal(T.matrix))
        return st.Fail(ZK_INVALID_ARG);
    tagGPosition c = in.center;
    c *= T;
    tagGVector a = in.majorAxis;
    a *= T;
    // The normal by the matrix alone, checked before it is normalised.
    const tagGVector n0 = Vec(in.normal);
    // A row vector times the matrix; a direction must not pick up the translation.
    const tagGVector n = Vec(n0.x * T.matrix.m[0][0] + n0.y * T.matrix.m[1][0] + n0.z * T.matrix.m[2][0],
                             n0.x * T.matrix.m[0][1] + n0.y * T.matrix.m[1][1] + n0.z * T.matrix.m[2][1],
                             n0.x * T.matrix.m[0][2] + n0.y * T.matrix.m[1][2] + n0.z * T.matrix.m[2][2]);
    const double len = Length(n);
    if (len < kEpsilon)
        return st.Fail(ZK_SHORT_VECTOR);
    tagGUnitVector normal = Unit(n);
    // A mirror turns the sense of rotation: the image runs the other way round the mapped
    // normal.  The matrix itself says whether it mirrors, whatever its flag bytes claim.
    if (det < 0.0)
        normal = BuildUnitVector(-normal.x, -normal.y, -normal.z);
    // The output is filled only after the last read of the geometry, and nothing is written on
    // failure.
    out.center = c;
    out.majorAxis = a;
    out.normal = normal;
    out.minorMajorRatio = in.minorMajorRatio;
    return true;
}

void ZKEllipseTransform(const GEllipse* in, const tagGTransf* T, GEllipse* out, long* status)
{
    Status st(status);
    if (in == nullptr || T == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    GEllipse moved{};
    if (TransformEllipseFields(*in, *T, moved, st))
        *out = moved;
}

// A null ellipse is answered with valid 0 and no error; only a null valid pointer is an error.
void ZKEllipseValid(const GEllipse* e, int* valid, long* status)
{
    Status st(status);
    if (valid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *valid = 0;
    if (e == nullptr)
        return;
    const double tol = GetDistanceTolerance();
    const double n = Length(Vec(e->normal));
    *valid = !e->majorAxis.IsNull() && std::fabs(n - 1.0) <= tol && e->minorMajorRatio >= GetRelativeTolerance() &&
                     e->normal.IsOrthogonal(e->majorAxis)
                 ? 1
                 : 0;
}

void ZKGEllipseReverse(const GEllipse* in, GEllipse* out, long* status)
{
    Status st(status);
    if (in == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The copy lets in and out be the same record.
    const GEllipse e = *in;
    *out = e;
    // With the major axis kept and the normal negated, the new ellipse has at angle t the point
    // the old one had at -t.
    out->normal = BuildUnitVector(-e.normal.x, -e.normal.y, -e.normal.z);
}
