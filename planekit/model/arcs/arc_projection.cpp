// The nearest point of an arc, an ellipse or any typed curve to a given point, and the measures
// that need it: the length of an elliptic arc between points and the polar/parameter angle
// conversion of an ellipse.
#include "model_support.h"

#include <cfloat>

using namespace planekit;

namespace {

GEllipse2d EllipseOf(const GArc2d& arc)
{
    GEllipse2d e{};
    e.center = arc.center;
    e.majorAxis = arc.majorAxis;
    e.minorMajorRatio = arc.minorMajorRatio;
    e.orientation = arc.orientation;
    return e;
}

// What the Newton callback reads: the solver keeps no closure, so the ellipse and the point sit
// in storage of the process for the length of one projection (the projection is not reentrant).
struct ProjectionData {
    GEllipse2d ellipse;
    tagGPosition2d point;
};
ProjectionData g_projection;
QnwtParams g_solver;
double g_lower, g_upper, g_start, g_solution;
std::int16_t g_periodic;

// f(t) = (P(t) - p) . P'(t): zero where the point lies on the normal of the ellipse at t.  The
// derivative is the ellipse's tangent vector up to a positive factor, which leaves the root and
// the sign of f unchanged.
void FootEquation(const double* x, double* f, QnwtParams* params, long* status)
{
    *status = ZK_OK;
    const ProjectionData& d = *static_cast<const ProjectionData*>(params->userData);
    const double t = x[0];
    const tagGVector2d b = MinorAxis(d.ellipse);
    const tagGVector2d tangent = Vec(-std::sin(t) * d.ellipse.majorAxis.x + std::cos(t) * b.x,
                                     -std::sin(t) * d.ellipse.majorAxis.y + std::cos(t) * b.y);
    f[0] = Dot(Diff(EllipsePoint(d.ellipse, t), d.point), tangent);
}

bool IsCircle(const GEllipse2d& e, Status& st)
{
    long yes = 0, nested = 0;
    ZKEllipseIsCircle2d(&e, &yes, &nested);
    st.Take(nested);
    return yes != 0;
}

// The radial projection onto the whole circle of an arc's centre and radius.
void CircleFoot(const GArc2d& arc, const tagGPosition2d& p, double* t, tagGPosition2d* foot, long* code, Status& st)
{
    long nested = 0;
    ZKArcIsPositionOnArc2d(&arc, &p, t, foot, code, &nested);
    st.Take(nested);
}

void ProjectOnArc(const tagGPosition2d* p, const GArc2d* arc, bool rangeTest, bool acceptEnds, tagGPosition2d* foot,
                  Status& st)
{
    long circular = 0, nested = 0;
    ZKArcIsCircular2d(arc, &circular, &nested);
    if (!st.Take(nested))
        return;
    if (circular != 0) {
        double t = 0.0;
        long code = 0;
        tagGPosition2d f{};
        if (!rangeTest) {
            GArc2d whole = *arc;
            whole.orientation = 1;
            whole.startAngle = 0.0;
            whole.endAngle = kTwoPi;
            CircleFoot(whole, *p, &t, &f, &code, st);
        } else {
            CircleFoot(*arc, *p, &t, &f, &code, st);
        }
        if (!st.ok())
            return;
        *foot = f;
        if (rangeTest && (code == 2 || code == -2))
            st.Fail(ZK_NO_SOLUTION);
        return;
    }
    const GEllipse2d e = EllipseOf(*arc);
    double t = 0.0;
    tagGPosition2d f{};
    ZKProjectPointOntoEllipEllipse2d(p, &e, &t, &f, &nested);
    if (!st.Take(nested))
        return;
    *foot = f;
    if (!rangeTest)
        return;
    double sweep = 0.0;
    ZKArcGetSweepAngle2d(arc, &sweep, &nested);
    if (!st.Take(nested))
        return;
    const double a = Length(arc->majorAxis);
    const double b = a * arc->minorMajorRatio;
    const double tol = GetDistanceTolerance();
    const double span = kTwoPi * (a + b) * sweep;
    const double slack = span > 0.0 ? tol / span : tol;
    const double angles[2] = {arc->startAngle, arc->endAngle};
    long inRange = 0;
    ZKArcIsParameterInRange2d(angles, arc->orientation, t, slack, &inRange, &nested);
    if (!st.Take(nested) || inRange != 0)
        return;
    if (acceptEnds && (Distance(f, EllipsePoint(*arc, arc->startAngle)) < tol ||
                       Distance(f, EllipsePoint(*arc, arc->endAngle)) < tol))
        return;
    st.Fail(ZK_NO_SOLUTION);
}

// One Newton solve of the foot equation from t0; false with the solver's status when it failed,
// and numIter >= 25 left in the record when it did not converge.
bool SolveFoot(const GEllipse2d& e, const tagGPosition2d& p, double t0, Status& st)
{
    g_projection.ellipse = e;
    g_projection.point = p;
    const double a = Length(e.majorAxis);
    const double b = a * std::fabs(e.minorMajorRatio);
    const double rel = GetRelativeTolerance();
    const double s = 4.0 * (a + b);
    g_lower = 0.0;
    g_upper = kTwoPi;
    g_periodic = 1;
    g_start = t0;
    g_solution = t0;
    g_solver = QnwtParams{};
    g_solver.lower = &g_lower;
    g_solver.upper = &g_upper;
    g_solver.funcTol = rel;
    g_solver.stepTol = s > 1.0 ? rel / s : rel;
    g_solver.numVars = 1;
    g_solver.maxIter = 25;
    g_solver.reserved = 1;
    g_solver.periodic = &g_periodic;
    g_solver.start = &g_start;
    g_solver.userData = &g_projection;
    g_solver.solution = &g_solution;
    long nested = 0;
    ZKqnwt2(&g_solver, FootEquation, &nested);
    return st.Take(nested);
}

}  // namespace

void ZKProjectPointOntoEllipEllipse2d(const tagGPosition2d* p, const GEllipse2d* e, double* t, tagGPosition2d* foot,
                                      long* status)
{
    Status st(status);
    double t0 = 0.0;
    long nested = 0;
    ZKEllipseGetParameterFromPosition2d(e, p, &t0, &nested);
    if (!st.Take(nested))
        return;
    if (!SolveFoot(*e, *p, t0, st))
        return;
    bool converged = g_solver.numIter < g_solver.maxIter;
    double best = g_solution;
    // The foot equation has up to four roots (for a point inside the evolute), and Newton from the
    // point's own parameter may settle on one that is not the nearest.  A coarse sample of the
    // ellipse finds the basin of the nearest foot; when it beats the first answer the solve is
    // repeated from there.
    constexpr int kSamples = 64;
    double sampleT = 0.0, sampleD = 1e300;
    for (int i = 0; i < kSamples; ++i) {
        const double ti = kTwoPi * i / kSamples;
        const double di = Distance(EllipsePoint(*e, ti), *p);
        if (di < sampleD) {
            sampleD = di;
            sampleT = ti;
        }
    }
    if (!converged || sampleD < Distance(EllipsePoint(*e, best), *p)) {
        if (!SolveFoot(*e, *p, sampleT, st))
            return;
        if (g_solver.numIter < g_solver.maxIter &&
            (!converged || Distance(EllipsePoint(*e, g_solution), *p) < Distance(EllipsePoint(*e, best), *p))) {
            best = g_solution;
            converged = true;
        }
    }
    if (!converged) {
        st.Fail(ZK_NO_SOLUTION);
        return;
    }
    *t = best;
    *foot = EllipsePoint(*e, best);
}

void ZKProjectPointOnEllipse2d(const tagGPosition2d* p, const GEllipse2d* e, tagGPosition2d* foot, long* status)
{
    Status st(status);
    const bool circle = IsCircle(*e, st);
    if (!st.ok())
        return;
    if (circle) {
        GArc2d whole{e->center, e->majorAxis, e->minorMajorRatio, 1, 0.0, kTwoPi};
        double t = 0.0;
        long code = 0;
        CircleFoot(whole, *p, &t, foot, &code, st);
        return;
    }
    double t = 0.0;
    long nested = 0;
    ZKProjectPointOntoEllipEllipse2d(p, e, &t, foot, &nested);
    st.Take(nested);
}

void ZKProjectPointOnArc2d(const tagGPosition2d* p, const GArc2d* arc, tagGPosition2d* foot, long* status)
{
    Status st(status);
    ProjectOnArc(p, arc, true, true, foot, st);
}

void ZKProjectPointOnExtArc2d(const tagGPosition2d* p, const GArc2d* arc, long extended, tagGPosition2d* foot,
                              long* status)
{
    Status st(status);
    ProjectOnArc(p, arc, extended == 0, false, foot, st);
}

void ZKMinDistPtTCv2d(const GTypedCurve2d* curve, const tagGPosition2d* p, double* distance, long* status)
{
    Status st(status);
    LibraryCurve lib(st);
    long nested = 0;
    ZKGTypedCurve2dToZDLbsp_curve(curve, lib.address(), &nested);
    if (!st.Take(nested))
        return;
    const Point3 q = Lift(*p);
    double param = 0.0, foot[3] = {0.0, 0.0, 0.0}, d = 0.0;
    long rc = 0;
    BSProjectPointOnCurve(lib.get(), q.v, &param, foot, &d, &rc);
    if (!st.Library(rc))
        return;
    *distance = d;
}

void ZKArcLenEllipse2d(const GEllipse2d* e, const tagGPosition2d* from, const tagGPosition2d* to,
                       const tagGPosition2d* through, double* length, long* status)
{
    Status st(status);
    const double tol = GetDistanceTolerance();
    if (Distance(*from, *to) < tol && Distance(*from, *through) < tol) {
        *length = 0.0;
        return;
    }
    LibraryCurve lib(st);
    long nested = 0;
    ZKGEllipse2dToZDLbsp_curve(e, lib.address(), &nested);
    if (!st.Take(nested))
        return;
    double params[3] = {0.0, 0.0, 0.0};
    const tagGPosition2d* points[3] = {from, to, through};
    for (int i = 0; i < 3; ++i) {
        const Point3 q = Lift(*points[i]);
        double foot[3], d = 0.0;
        long rc = 0;
        BSProjectPointOnCurve(lib.get(), q.v, &params[i], foot, &d, &rc);
        if (!st.Library(rc))
            return;
    }
    long rc = 0;
    std::int16_t wrapped = 0;
    double len = 0.0;
    BSArcLength(&rc, &wrapped, lib.get(), &params[0], &params[1], &params[2], &len);
    if (!st.Library(rc))
        return;
    *length = len;
}

void ZKPhysicalAngleToParamAngle(double /*first*/, double ratio, double angle, long inverse, double* result,
                                 long* status)
{
    Status st(status);
    const double k = inverse != 0 ? 1.0 / ratio : ratio;
    // An angle outside one turn is brought into it first, so that a negative angle is converted
    // like the positive angle of the same direction instead of coming back unchanged.
    if (angle < 0.0 || angle > kTwoPi)
        angle = ReduceAngle(angle);
    const double q = angle * 2.0 / kPi;
    if ((q - std::trunc(q)) * kPi / 2.0 < 1e-10) {
        *result = angle;
        return;
    }
    const double half = 0.5 * kPi;
    double r = 0.0;
    if (angle < half)
        r = std::atan(k * std::tan(angle));
    else if (angle < kPi)
        r = kPi - std::atan(k * std::tan(kPi - angle));
    else if (angle < kPi + half)
        r = kPi + std::atan(k * std::tan(angle - kPi));
    else
        r = kTwoPi - std::atan(k * std::tan(kTwoPi - angle));
    if (r > kTwoPi)
        r -= kTwoPi;
    *result = r;
}
