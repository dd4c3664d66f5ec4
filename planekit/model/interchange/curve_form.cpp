// The form of an interchange curve: how its ends meet, from open to closed with curvature.
// Every conversion back into a planar record classifies through here.
#include "model_support.h"

using namespace planekit;

// The answer is raised one grade at a time: open, closed, closed with tangent, closed with
// curvature. An early return leaves the highest grade proven so far, and a failed library call
// leaves that grade in place beside the status. The order of the tests matters, since curvature is
// compared only once the tangents are known to agree.
void ZKSetFormCurve(const ZDLbsp_curve* curve, unsigned char scope, unsigned char* form, long* status)
{
    Status st(status);
    if (!Readable(curve)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *form = FORM_UNKNOWN;
    // The closed flag decides here and the end points are not compared. A curve already found
    // DEGENERATE counts as open even when it is flagged closed.
    if (curve->closed == 0 || scope == DEGENERATE) {
        *form = FORM_OPEN;
        return;
    }
    if (curve->periodic != 0) {
        *form = FORM_CLOSED_PERIODIC;
        return;
    }
    *form = FORM_CLOSED;
    if (scope == UNKNOWN) {
        long answer = 0;
        double normal[3] = {0.0, 0.0, 0.0};
        long rc = 0;
        BSScopeOfPoints(curve->numPoles, curve->poles, curve->rational != 0 ? curve->weights : nullptr, &answer, normal,
                        &rc);
        if (!st.Library(rc))
            return;
        if (answer == 1) {
            *form = FORM_OPEN;
            return;
        }
    }
    // The curve runs from knot order - 1 to knot numPoles; the knots outside that span only
    // support the basis. With order 4 and 7 poles there are 11 knots, and the range is knots[3] to
    // knots[7].
    const double t0 = curve->knots[curve->order - 1];
    const double t1 = curve->knots[curve->numPoles];
    double at0[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    double at1[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    long rc = 0;
    BSCurveEvalDerivs(curve, t0, 1, at0, &rc);
    if (!st.Library(rc))
        return;
    BSCurveEvalDerivs(curve, t1, 1, at1, &rc);
    if (!st.Library(rc))
        return;
    double* d0 = at0 + 3;
    double* d1 = at1 + 3;
    const double l0 = std::sqrt(d0[0] * d0[0] + d0[1] * d0[1] + d0[2] * d0[2]);
    const double l1 = std::sqrt(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]);
    // A vanishing derivative has no direction and would divide by zero below, so the form stays
    // FORM_CLOSED.
    if (l0 < kTiny || l1 < kTiny)
        return;
    const tagGVector u0{d0[0] / l0, d0[1] / l0, d0[2] / l0};
    const tagGVector u1{d1[0] / l1, d1[1] / l1, d1[2] / l1};
    const double dot = u0.x * u1.x + u0.y * u1.y + u0.z * u1.z;
    // The dot product tells a smooth join from a cusp: unit tangents (1,0,0) and (-1,0,0) lie on
    // one line but give -1.
    if (!(u0.IsColinear(u1) && dot > 0.0))
        return;
    *form = FORM_CLOSED_WITH_TANGENT;
    if (curve->order < 3)
        return;
    const double params[2] = {t0, t1};
    double second[2] = {0.0, 0.0};
    double radius[2] = {0.0, 0.0};
    double centres[12] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    rc = 0;
    BSCurvature(curve, 2, params, 1.0, second, radius, centres, &rc);
    if (!st.Library(rc))
        return;
    if (radius[0] == -1.0 || radius[1] == -1.0 || second[0] == -1.0 || second[1] == -1.0)
        return;
    const double tol = GetDistanceTolerance();
    if (!(std::fabs(radius[0] - radius[1]) < tol))
        return;
    // Per parameter six doubles, the last three the centre of curvature.
    double n0[3] = {centres[3] - at0[0], centres[4] - at0[1], centres[5] - at0[2]};
    double n1[3] = {centres[9] - at1[0], centres[10] - at1[1], centres[11] - at1[2]};
    BSNormalizeVector(&rc, n0);
    if (!st.Library(rc))
        return;
    BSNormalizeVector(&rc, n1);
    if (!st.Library(rc))
        return;
    const double cx = n0[1] * n1[2] - n0[2] * n1[1];
    const double cy = n0[2] * n1[0] - n0[0] * n1[2];
    const double cz = n0[0] * n1[1] - n0[1] * n1[0];
    // For unit vectors the squared cross product is the squared sine of the angle between them.
    // With a tolerance of 0.001 the limit is 0.0000005, an angle of about 0.0007 radians.
    if (cx * cx + cy * cy + cz * cz < 0.5 * tol * tol)
        *form = FORM_CLOSED_WITH_CURVATURE;
}
