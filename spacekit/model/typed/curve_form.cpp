// Form, closure and degeneracy of spatial curves: the form of a B-spline from its poles, weights
// and knots (end points, end tangents, end curvature), whether a typed curve is closed, and
// whether it has shrunk to a point.  The typed queries fill a still unknown form or scope of the
// record in place, so that the next caller finds it ready.
#include "model_support.h"

#include <algorithm>

using namespace spacekit;

namespace {

// The curvature test across the seam of a closed curve of order above 2: equal radii and
// centres on the same normal line (either side) raise the form to FORM_CLOSED_WITH_CURVATURE.
bool CurvatureForm(const ZDLbsp_curve& curve, double u0, double u1, unsigned char& form, Status& st)
{
    // BSCurvature fills two triples for each parameter: points[0..2] and points[3..5] belong to
    // u0, points[6..8] and points[9..11] to u1. The first triple is subtracted from the second
    // further down to get the normal at each end.
    const double params[2] = {u0, u1};
    double curvatures[2] = {0, 0}, radii[2] = {0, 0};
    double points[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    long rc = BSSUCC;
    BSCurvature(&curve, 2, params, 1.0, curvatures, radii, points, &rc);
    if (!st.Library(rc))
        return false;
    // A value of -1 at either end ends the test without an error: true comes back and form stays
    // at the level the caller had already reached.
    if (curvatures[0] == -1.0 || curvatures[1] == -1.0 || radii[0] == -1.0 || radii[1] == -1.0)
        return true;
    const double tol = GetDistanceTolerance();
    // Written as a negated less-than so that a NaN radius also counts as different and leaves the
    // form unraised.
    if (!(std::fabs(radii[0] - radii[1]) < tol))
        return true;
    double n0[3], n1[3];
    for (int c = 0; c < 3; ++c) {
        n0[c] = points[3 + c] - points[c];
        n1[c] = points[9 + c] - points[6 + c];
    }
    BSNormalizeVector(&rc, n0);
    if (!st.Library(rc))
        return false;
    BSNormalizeVector(&rc, n1);
    if (!st.Library(rc))
        return false;
    double cross[3];
    BSCrossProduct(&rc, n0, n1, cross);
    // Both normals have unit length here, so their cross product is as long as the sine of the
    // angle between them. It vanishes for opposite normals too. The limit is on the squared
    // length: a tolerance of 0.001 gives 0.0000005.
    if (BSVectorLength2(&rc, cross) < 0.5 * tol * tol)
        form = FORM_CLOSED_WITH_CURVATURE;
    return true;
}

// Averages the points with equal shares: x values 0, 2 and 4 give 2. A count of 0 gives the origin
// instead of a division by zero.
tagGPosition Mean(const tagGPosition* p, std::uint32_t n)
{
    double x = 0, y = 0, z = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        x += p[i].x;
        y += p[i].y;
        z += p[i].z;
    }
    const double k = n > 0 ? 1.0 / n : 0.0;
    return Pos(x * k, y * k, z * k);
}

}  // namespace

// The form climbs step by step, from closed to tangent to curvature, and a test that does not hold
// returns with the last level reached and status 0. After a failed library call the form may hold
// an intermediate level, so read it only with status 0. The poles must come in already multiplied
// by their weights.
void ZKSetForm(unsigned long numPoles, unsigned char order, const tagGPosition* poles, const double* weights,
               const double* knots, unsigned char scope, int periodic, unsigned char* form, long* status)
{
    Status st(status);
    if (form == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *form = FORM_UNKNOWN;
    // This answer and the degenerate one below need no arrays, so they come before the pointer
    // checks and accept null poles and knots.
    if (periodic != 0) {
        *form = FORM_CLOSED_PERIODIC;
        return;
    }
    if (scope == DEGENERATE) {
        *form = FORM_OPEN;
        return;
    }
    if (numPoles < 1 || poles == nullptr || knots == nullptr || order < 1 || numPoles > BS_MAX_POLES) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Divides the weight back out, so a stored pole (4, 2, 0) of weight 2 is compared as (2, 1,
    // 0). Without this, equal end points with different weights would look apart.
    auto unweighted = [&](unsigned long i) {
        const double w = weights != nullptr ? weights[i] : 1.0;
        return Pos(poles[i].x / w, poles[i].y / w, poles[i].z / w);
    };
    if (!unweighted(0).IsEqual(unweighted(numPoles - 1))) {
        *form = FORM_OPEN;
        return;
    }
    *form = FORM_CLOSED;
    // A caller that does not know the scope has not been filtered by the degenerate exit above, so
    // the poles are classified here. Kind 1 gets the same answer as that exit, although its end
    // poles coincide.
    if (scope == UNKNOWN) {
        long kind = 0, rc = BSSUCC;
        double normal[3] = {0, 0, 0};
        BSScopeOfPoints(static_cast<long>(numPoles), Raw(poles[0]), weights, &kind, normal, &rc);
        if (!st.Library(rc))
            return;
        if (kind == 1) {
            *form = FORM_OPEN;
            return;
        }
    }
    // The record only borrows the caller's arrays for the evaluations.
    ZDLbsp_curve curve{};
    curve.order = order;
    curve.periodic = 0;
    curve.nonUniform = 1;
    curve.numPoles = static_cast<std::int32_t>(numPoles);
    curve.poles = const_cast<double*>(Raw(poles[0]));
    curve.numKnots = static_cast<std::int32_t>(numPoles + order);
    curve.knots = const_cast<double*>(knots);
    curve.rational = weights != nullptr ? 1 : 0;
    curve.weights = const_cast<double*>(weights);
    curve.planar = scope == PLANAR ? 1 : 0;
    curve.closed = 1;
    // The curve's range runs from knots[order - 1] to knots[numPoles]. With 4 poles of order 4
    // there are 8 knots, and the range is knots[3] to knots[4].
    const double u0 = knots[order - 1];
    const double u1 = knots[numPoles];
    double at0[6], at1[6];
    long rc = BSSUCC;
    BSCurveEvalDerivs(&curve, u0, 1, at0, &rc);
    if (!st.Library(rc))
        return;
    BSCurveEvalDerivs(&curve, u1, 1, at1, &rc);
    if (!st.Library(rc))
        return;
    // Each evaluation returns the position in entries 0 to 2 and the first derivative in 3 to 5;
    // only the derivative is needed.
    tagGVector d0 = Vec(at0[3], at0[4], at0[5]);
    tagGVector d1 = Vec(at1[3], at1[4], at1[5]);
    const double l0 = Length(d0), l1 = Length(d1);
    // A vanishing derivative has no direction to compare and could not be normalised, so the form
    // stays FORM_CLOSED.
    if (l0 < kTiny || l1 < kTiny)
        return;
    d0 = Scale(1.0 / l0, d0);
    d1 = Scale(1.0 / l1, d1);
    // Collinear alone is not enough: tangents (1, 0, 0) and (-1, 0, 0) lie on one line but turn
    // back at the seam. Their dot product of -1 keeps the form at FORM_CLOSED.
    if (!d0.IsColinear(d1) || !(Dot(d0, d1) > 0.0))
        return;
    *form = FORM_CLOSED_WITH_TANGENT;
    if (order <= 2)
        return;
    // The result can be ignored: a failure is already recorded in st, and the form then keeps its
    // tangent level.
    CurvatureForm(curve, u0, u1, *form, st);
}

// The flag is written only when an answer is reached, so set it before the call. The curve is not
// const because an unknown form may be stored in its record.
void ZKTypedCurveIsClosed(GTypedCurve* curve, int* closed, long* status)
{
    Status st(status);
    if (curve == nullptr || closed == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // These kinds are answered from the type code alone, before the record is looked at, so a null
    // record is accepted for them.
    switch (curve->type) {
    case GEOM_LINE:
    case GEOM_ARC:
        // An arc is never closed here, whatever its sweep: its ends are two parameters apart.
        *closed = 0;
        return;
    case GEOM_ELLIPSE:
        *closed = 1;
        return;
    default:
        break;
    }
    if (curve->pRecord == nullptr) {
        if (curve->type == GEOM_LINESTRING || curve->type == GEOM_COMPLEXSTRING || curve->type == GEOM_BSPCURVE)
            st.Fail(ZK_INVALID_ARG);
        return;
    }
    switch (curve->type) {
    case GEOM_LINESTRING: {
        GLineString* ls = static_cast<GLineString*>(curve->pRecord);
        // The comparison relies on the order of the form codes: the closed forms must have values
        // above FORM_OPEN.
        if (ls->form != FORM_UNKNOWN) {
            *closed = ls->form > FORM_OPEN ? 1 : 0;
            return;
        }
        int answer = 0;
        if (Run(st, [&](long* s) { ZKLineStringIsClosed(ls, &answer, s); }))
            *closed = answer;
        return;
    }
    case GEOM_COMPLEXSTRING: {
        GComplexString* cs = static_cast<GComplexString*>(curve->pRecord);
        if (cs->form == FORM_UNKNOWN && !Run(st, [&](long* s) { ZKGComplexStringSetForm(cs, s); }))
            return;
        *closed = cs->form > FORM_OPEN ? 1 : 0;
        return;
    }
    case GEOM_BSPCURVE: {
        GBspCurve* bsp = static_cast<GBspCurve*>(curve->pRecord);
        if (bsp->form == FORM_UNKNOWN) {
            if (bsp->pPoles == nullptr || bsp->pKnots == nullptr || (bsp->rational != 0 && bsp->pWeights == nullptr)) {
                st.Fail(ZK_INVALID_ARG);
                return;
            }
            // The library evaluates weighted poles: a rational curve is judged as itself.
            Scratch<tagGPosition, 16> copy(bsp->numPoles);
            if (copy.data() == nullptr) {
                st.Fail(ZK_NO_MEMORY);
                return;
            }
            const double* w = bsp->rational != 0 ? bsp->pWeights : nullptr;
            for (std::uint32_t i = 0; i < bsp->numPoles; ++i) {
                // The record keeps plain poles while ZKSetForm expects weighted ones: (2, 1, 0)
                // with weight 2 goes in as (4, 2, 0). A curve that is not rational is copied
                // unchanged.
                const double k = w != nullptr ? w[i] : 1.0;
                copy.data()[i] = Pos(bsp->pPoles[i].x * k, bsp->pPoles[i].y * k, bsp->pPoles[i].z * k);
            }
            unsigned char form = FORM_UNKNOWN;
            // Periodic is passed as 0, so the form comes from the geometry. The local variable
            // keeps a half-finished form out of the record if the call fails, and the next query
            // then tries again.
            if (!Run(st, [&](long* s) {
                    ZKSetForm(bsp->numPoles, bsp->order, copy.data(), w, bsp->pKnots, bsp->scope, 0, &form, s);
                }))
                return;
            bsp->form = form;
        }
        *closed = bsp->form > FORM_OPEN ? 1 : 0;
        return;
    }
    default:
        return;
    }
}

// The point is set for curves that are not degenerate too: a midpoint, a mean or a centre,
// depending on the kind. The flag may be written before a later step fails, so read both only with
// status 0.
void ZKTypedCurveCheckDegen(GTypedCurve* curve, int* degenerate, tagGPosition* point, long* status)
{
    Status st(status);
    if (curve == nullptr || degenerate == nullptr || point == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *degenerate = 0;
    const double tol = GetDistanceTolerance();
    const bool known = curve->type == GEOM_LINE || curve->type == GEOM_LINESTRING ||
                       curve->type == GEOM_COMPLEXSTRING || curve->type == GEOM_ELLIPSE || curve->type == GEOM_ARC ||
                       curve->type == GEOM_BSPCURVE;
    if (!known || curve->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    switch (curve->type) {
    case GEOM_LINE: {
        tagGPosition a{}, b{};
        if (!Run(st, [&](long* s) { ZKGetGLineEndPts(static_cast<const GLine*>(curve->pRecord), &a, &b, s); }))
            return;
        *degenerate = GDistance(a, b) < tol ? 1 : 0;
        *point = Mid(a, b);
        return;
    }
    case GEOM_LINESTRING: {
        GLineString* ls = static_cast<GLineString*>(curve->pRecord);
        if (ls->numPoints < 1 || ls->pPoints == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        // The scope is written straight into the record, and the flag follows from it rather than
        // from a distance test here.
        if (ls->scope == UNKNOWN &&
            !Run(st, [&](long* s) { ZKSetScope(ls->numPoints, Raw(ls->pPoints[0]), 0, nullptr, &ls->scope, s); }))
            return;
        *degenerate = ls->scope == DEGENERATE ? 1 : 0;
        *point = Mean(ls->pPoints, ls->numPoints);
        return;
    }
    case GEOM_COMPLEXSTRING: {
        GComplexString* cs = static_cast<GComplexString*>(curve->pRecord);
        if (cs->scope == UNKNOWN && !Run(st, [&](long* s) { ZKGComplexStringSetScope(cs, s); }))
            return;
        *degenerate = cs->scope == DEGENERATE ? 1 : 0;
        tagGPosition a{}, b{};
        if (!Run(st, [&](long* s) { ZKGetGTypedCurveEndPts(curve, &a, &b, s); }))
            return;
        *point = Mid(a, b);
        return;
    }
    case GEOM_ELLIPSE:
    case GEOM_ARC: {
        // Both axis lengths must be below the tolerance. With a tolerance of 0.001, a major length
        // of 0.0005 and a ratio of 4, the other axis is 0.002 and the curve is not degenerate. The
        // absolute value lets a negative ratio count by its size.
        auto test = [&](const auto& e) {
            const double r = Length(e.majorAxis);
            *degenerate = (r < tol && std::fabs(r * e.minorMajorRatio) < tol) ? 1 : 0;
            *point = e.center;
        };
        if (curve->type == GEOM_ARC)
            test(*static_cast<const GArc*>(curve->pRecord));
        else
            test(*static_cast<const GEllipse*>(curve->pRecord));
        return;
    }
    default: {
        // The check of known kinds above leaves only the B-spline for this branch, which makes the
        // cast valid. The mean is taken over the poles without regard to weights.
        GBspCurve* bsp = static_cast<GBspCurve*>(curve->pRecord);
        if (bsp->numPoles < 1 || bsp->pPoles == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        if (bsp->scope == UNKNOWN &&
            !Run(st, [&](long* s) { ZKSetScope(bsp->numPoles, Raw(bsp->pPoles[0]), 0, nullptr, &bsp->scope, s); }))
            return;
        *degenerate = bsp->scope == DEGENERATE ? 1 : 0;
        *point = Mean(bsp->pPoles, bsp->numPoles);
        return;
    }
    }
}
