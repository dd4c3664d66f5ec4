// Tori: parameters of a position, point and outward normal, range box, transform and validity.
// v turns about the axis from originDir, u around the tube from the outer equator towards
// +normal.  With r > R the tube crosses the axis at u = pi -+ theta: a non-negative majorRadius
// keeps the outer spindle, a negative one the inner spindle (the lemon inside).
#include "surface_support.h"

using namespace spacekit;

namespace {

enum class TorusKind {
    Ring,
    OuterSpindle,
    InnerSpindle
};

struct TorusShape {
    double R;      // |majorRadius|
    double r;      // |minorRadius|
    double theta;  // half the angle the tube spends beyond the axis (0 for a ring)
    TorusKind kind;
};

TorusShape Shape(const GTorus& t)
{
    TorusShape s{std::fabs(t.majorRadius), std::fabs(t.minorRadius), 0.0, TorusKind::Ring};
    if (s.r > s.R) {
        s.theta = std::acos(s.R / s.r);
        s.kind = t.majorRadius < 0.0 ? TorusKind::InnerSpindle : TorusKind::OuterSpindle;
    }
    return s;
}

tagGPosition AsPosition(const tagGUnitVector& u)
{
    return Pos(u.x, u.y, u.z);
}

// The direction of v = pi/2, negated by reverseV; false for a degenerate frame.
bool TorusW(const GTorus& t, tagGVector& w)
{
    const tagGVector c = Cross(Vec(t.normal), Vec(t.originDir));
    const double len = Length(c);
    if (len < kEpsilon)
        return false;
    w = Scale((t.reverseV != 0 ? -1.0 : 1.0) / len, c);
    return true;
}

// The u values the kind's surface covers.  Both ends of the outer spindle's second arc are
// accepted (u = pi + theta is a point of the surface, as is pi - theta).
bool InWindow(const TorusShape& s, double u)
{
    const double tol = GetDistanceTolerance();
    switch (s.kind) {
    case TorusKind::Ring:
        return true;
    case TorusKind::OuterSpindle:
        return (u >= 0.0 && u <= kPi - s.theta + tol) || (u >= kPi + s.theta - tol && u <= kTwoPi + tol);
    case TorusKind::InnerSpindle:
        return u >= kPi - s.theta && u <= kPi + s.theta;
    }
    return false;
}

}  // namespace

void ZKTorusParFromPosition(const GTorus* torus, const tagGPosition* p, double* u, double* v, long* status)
{
    Status st(status);
    if (torus == nullptr || p == nullptr || u == nullptr || v == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GTorus& t = *torus;
    const TorusShape s = Shape(t);
    if (AsPosition(t.originDir).IsEqual(AsPosition(t.normal))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector axis = Vec(t.normal);
    GLine axisLine{t.center, t.normal, -kHuge, kHuge};
    int onAxis = 0;
    if (!Run(st, [&](long* ss) { ZKIsGPositionOnGLine(p, &axisLine, &onAxis, ss); }))
        return;
    if (onAxis != 0) {
        *v = 0.0;
        if (s.kind == TorusKind::Ring)
            *u = kPi;
        else
            *u = Dot(Diff(*p, t.center), axis) > 0.0 ? kPi - s.theta : kPi + s.theta;
        return;
    }
    tagGPosition foot{};
    GPlane equator{};
    equator.rootPoint = t.center;
    equator.normal = t.normal;
    if (!Run(st, [&](long* ss) { ZKPointsProjectToPlane(1, p, &equator, &t.normal, &foot, ss); }))
        return;
    const tagGVector y = Cross(axis, Vec(t.originDir));
    double azimuth = 0.0;
    if (!PlaneAngle(t.center, Vec(t.originDir), Scale(1.0 / Length(y), y), axis, foot, azimuth, st))
        return;
    if (t.reverseV != 0 && azimuth > 0.0)
        azimuth = kTwoPi - azimuth;
    tagGVector e = Diff(foot, t.center);
    e = Scale(1.0 / Length(e), e);
    // A point of the inner spindle lies across the axis from the tube circle it belongs to:
    // its meridian is the opposite one, so that P(u, v) gives the point back.
    if (s.kind == TorusKind::InnerSpindle) {
        e = Neg(e);
        azimuth = azimuth < kPi ? azimuth + kPi : azimuth - kPi;
    }
    const tagGPosition tubeCenter = Add(t.center, s.R, e);
    double around = 0.0;
    if (!PlaneAngle(tubeCenter, e, axis, Cross(e, axis), *p, around, st))
        return;
    *u = around;
    *v = azimuth;
}

void ZKTorusPointOutwardNorm(const GTorus* torus, double u, double v, int wantNormal, tagGPosition* point,
                             tagGUnitVector* normal, long* status)
{
    Status st(status);
    if (torus == nullptr || point == nullptr || (wantNormal != 0 && normal == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GTorus& t = *torus;
    const TorusShape s = Shape(t);
    tagGVector w{};
    if (!InWindow(s, u) || !TorusW(t, w)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector axis = Vec(t.normal);
    const tagGVector D = Sum(Scale(std::cos(v), Vec(t.originDir)), Scale(std::sin(v), w));
    const double rho = s.R + s.r * std::cos(u);
    const tagGPosition at = Add(Add(t.center, rho, D), s.r * std::sin(u), axis);
    if (wantNormal != 0) {
        const tagGVector tu = Sum(Scale(-s.r * std::sin(u), D), Scale(s.r * std::cos(u), axis));
        const tagGVector tv = Scale(rho, Sum(Scale(std::cos(v), w), Scale(-std::sin(v), Vec(t.originDir))));
        const double lu = Length(tu);
        const double lv = Length(tv);
        // On the axis (a spindle's tip) rho vanishes up to the round-off of cos u.
        if (lu < kEpsilon || lv < kEpsilon || std::fabs(rho) < kTiny * s.r) {
            st.Fail(ZK_SHORT_VECTOR);
            return;
        }
        const tagGVector n = Cross(Scale(1.0 / lv, tv), Scale(1.0 / lu, tu));
        const double ln = Length(n);
        if (ln < kEpsilon) {
            st.Fail(ZK_SHORT_VECTOR);
            return;
        }
        // Tv reverses where the tube lies beyond the axis (R + r cos u < 0: the inner spindle),
        // which would turn Tv x Tu towards the tube's centre circle: undo that.
        const bool flip = ((t.minorRadius < 0.0) != (t.reverseV != 0)) != (rho < 0.0);
        *normal = Unit(Scale((flip ? -1.0 : 1.0) / ln, n));
    }
    *point = at;
}

void ZKTorusRangeBox(const GTorus* torus, tagGBox* box, long* status)
{
    Status st(status);
    if (torus == nullptr || box == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GTorus& t = *torus;
    const TorusShape s = Shape(t);
    double radius = s.R + s.r;
    double h = s.r;
    if (s.kind == TorusKind::InnerSpindle) {
        radius = s.r - s.R;
        h = std::sqrt(s.r * s.r - s.R * s.R);
    }
    tagGBox boxes[2];
    for (int i = 0; i < 2; ++i) {
        GEllipse circle{};
        circle.center = Add(t.center, i == 0 ? -h : h, Vec(t.normal));
        circle.normal = t.normal;
        circle.majorAxis = Scale(radius, Vec(t.originDir));
        circle.minorMajorRatio = 1.0;
        if (!Run(st, [&](long* ss) { ZKEllipseRangeBox(&circle, &boxes[i], ss); }))
            return;
    }
    *box = boxes[0] | boxes[1];
}

void ZKTorusTransform(const GTorus* torus, const tagGTransf* T, GTorus* result, long* status)
{
    Status st(status);
    if (torus == nullptr || T == nullptr || result == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GTorus& t = *torus;
    if (IsSingular(*T) || Length(Vec(t.normal)) < kEpsilon || Length(Vec(t.originDir)) < kEpsilon) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    GTorus& r = *result;
    r.center = t.center * *T;
    r.normal = Unit(Vec(t.normal * *T));
    r.originDir = Unit(Vec(t.originDir * *T));
    r.majorRadius = t.majorRadius * T->scaling;
    r.minorRadius = t.minorRadius * T->scaling;
    r.reverseV = static_cast<unsigned char>(T->hasRef != 0 ? (t.reverseV == 0 ? 1 : 0) : t.reverseV);
    if (&r != &t) {
        r.uvRange = t.uvRange;
        if (t.uvRange == UV_RANGE_PARAMETERS || t.uvRange == UV_RANGE_BOTH) {
            r.uMin = t.uMin;
            r.vMin = t.vMin;
            r.uMax = t.uMax;
            r.vMax = t.vMax;
        }
        r.cappedWPlanes = t.cappedWPlanes;
    }
    TransformBoundaries(t.boundaries, *T, r.boundaries, st);
}

void ZKTorusValid(const GTorus* torus, int /*reserved*/, int* valid, long* status)
{
    Status st(status);
    if (torus == nullptr || valid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GTorus& t = *torus;
    const TorusShape s = Shape(t);
    const double tol = GetDistanceTolerance();
    const double rel = GetRelativeTolerance();
    int ok = 1;
    const auto refuse = [&](bool bad) {
        if (bad)
            ok = 0;
    };
    refuse(std::fabs(Length(Vec(t.normal)) - 1.0) > tol);
    refuse(std::fabs(Length(Vec(t.originDir)) - 1.0) > tol);
    refuse(!t.originDir.IsOrthogonal(Vec(t.normal)));
    refuse(s.r < tol || s.R < tol);
    refuse(t.majorRadius < 0.0 && !(s.r > s.R));
    refuse(t.uvRange > UV_RANGE_BOTH);
    refuse(t.uvRange == UV_RANGE_BOTH && t.boundaries.numBoundaries == 0);
    if (t.uvRange > UV_RANGE_BOUNDARIES) {
        // The range moved by whole turns until its start lies in [-pi, pi].
        double lo = t.uMin;
        double hi = t.uMax;
        if (std::isfinite(lo) && std::isfinite(hi)) {
            const double turns = lo > 0.0 ? std::floor((lo + kPi) / kTwoPi) : -std::floor((kPi - lo) / kTwoPi);
            lo -= turns * kTwoPi;
            hi -= turns * kTwoPi;
            if (lo > kPi) {
                lo -= kTwoPi;
                hi -= kTwoPi;
            }
        }
        refuse(!(t.uMin < t.uMax));
        double uStar = 0.0;
        switch (s.kind) {
        case TorusKind::Ring:
            refuse(t.uMax - t.uMin - kTwoPi > rel);
            break;
        case TorusKind::OuterSpindle: {
            const double L = kPi - s.theta + rel;
            refuse(lo < -L || lo > L || hi < -L || hi > L);
            break;
        }
        case TorusKind::InnerSpindle: {
            const double L = kPi - s.theta - rel;
            refuse(lo > -L && lo < L);
            if (lo < 0.0)
                refuse(hi > -L);
            if (lo > 0.0)
                refuse(hi > kTwoPi - L);
            break;
        }
        }
        if (s.kind == TorusKind::InnerSpindle) {
            // Nearest pi (or -pi, the same parallel) within the shifted range.
            const double target = lo < 0.0 ? -kPi : kPi;
            uStar = hi < target ? hi : (lo > target ? lo : target);
        } else {
            const bool throughZero = (lo <= 0.0 && hi >= 0.0) || (lo <= kTwoPi && hi >= kTwoPi);
            uStar = throughZero ? 0.0 : (std::fabs(lo) < std::fabs(hi) ? lo : hi);
            if (!throughZero && std::fabs(hi - kTwoPi) < std::fabs(uStar))
                uStar = hi;
        }
        refuse((t.uMax - t.uMin) * s.r < tol);
        refuse(!(t.vMin < t.vMax) || t.vMax - t.vMin - kTwoPi > rel);
        refuse(std::fabs(s.R + s.r * std::cos(uStar)) * (t.vMax - t.vMin) < tol);
    }
    if (t.cappedWPlanes != 0) {
        refuse(t.uvRange == UV_RANGE_BOTH || t.boundaries.numBoundaries > 0);
        refuse(t.uvRange != UV_RANGE_PARAMETERS || s.kind != TorusKind::Ring ||
               (kTwoPi - (t.vMax - t.vMin)) * (s.r + s.R) < tol || std::fabs(t.uMax - t.uMin - kTwoPi) * s.r > tol);
    }
    if (t.boundaries.numBoundaries > 0 && !BoundariesValid(t.boundaries, ok, st)) {
        *valid = ok;
        return;
    }
    *valid = ok;
}
