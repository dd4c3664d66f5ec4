// Questions about any spatial curve held in a typed wrapper, passed to the function of the
// curve's kind with the record its block holds.
#include "model_support.h"

using namespace spacekit;

// Each of the three functions reads the wrapper's type tag, casts the untyped record to the struct
// of that kind and passes the caller's outputs straight to that kind's own function. The callee
// reports into a local status, which is handed to the caller's status at the end. Null arguments
// and a wrapper without a record give ZK_INVALID_ARG before the tag is looked at. The functions
// share no state and can be called in any order, but they answer an unlisted tag with different
// codes.
void ZKGetGTypedCurveEndPts(const GTypedCurve* tc, tagGPosition* start, tagGPosition* end, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || start == nullptr || end == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const void* r = tc->pRecord;
    long nested = ZK_OK;
    // The tag alone decides how the untyped block is read, so type and pRecord must agree: a wrong
    // tag would read one kind's fields as another's.
    switch (tc->type) {
    case GEOM_LINE:
        ZKGetGLineEndPts(static_cast<const GLine*>(r), start, end, &nested);
        break;
    case GEOM_LINESTRING:
        ZKGetGLineStringEndPts(static_cast<const GLineString*>(r), start, end, &nested);
        break;
    case GEOM_COMPLEXSTRING:
        ZKGetGComplexStringEndPts(static_cast<const GComplexString*>(r), start, end, &nested);
        break;
    case GEOM_ELLIPSE:
        // A whole ellipse starts and ends at angle 0.
        ZKGetGEllipseGPositionFromPar(static_cast<const GEllipse*>(r), 0.0, start, &nested);
        // The end is copied only after the evaluation succeeded, so a failed call does not pass on
        // a start point that may not have been written.
        if (nested == ZK_OK)
            *end = *start;
        break;
    case GEOM_ARC:
        ZKGetGArcEndPts(static_cast<const GArc*>(r), start, end, &nested);
        break;
    case GEOM_BSPCURVE:
        ZKGetGBspCurveEndPts(static_cast<const GBspCurve*>(r), start, end, &nested);
        break;
    default:
        nested = ZK_INVALID_ARG;
        break;
    }
    st.Take(nested);
}

// The inverse of evaluation: the parameter found for p is in the curve's own parameterisation, so
// its meaning depends on the kind, for example an angle on an ellipse.
void ZKGetGTypedCurveParFromGPosition(const GTypedCurve* tc, const tagGPosition* p, double* t, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || p == nullptr || t == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const void* r = tc->pRecord;
    long nested = ZK_OK;
    switch (tc->type) {
    case GEOM_LINE:
        ZKGetGLineParFromGPosition(static_cast<const GLine*>(r), p, t, &nested);
        break;
    case GEOM_LINESTRING:
        ZKGetGLineStringParFromGPosition(static_cast<const GLineString*>(r), p, t, &nested);
        break;
    case GEOM_COMPLEXSTRING:
        ZKGetGComplexStringParFromGPosition(static_cast<const GComplexString*>(r), p, t, &nested);
        break;
    case GEOM_ELLIPSE:
        ZKGetGEllipseParFromGPosition(static_cast<const GEllipse*>(r), p, t, &nested);
        break;
    case GEOM_ARC:
        ZKGetGArcParFromGPosition(static_cast<const GArc*>(r), p, t, &nested);
        break;
    case GEOM_BSPCURVE:
        ZKGetGBspCurveParFromGPosition(static_cast<const GBspCurve*>(r), p, t, &nested);
        break;
    default:
        // Unlike the end point query, an unlisted tag here means that no parameter exists, not
        // that the argument is bad; t is left unwritten.
        nested = ZK_NO_SOLUTION;
        break;
    }
    st.Take(nested);
}

// t must be in the parameterisation of the wrapped kind, as it is forwarded unchanged. Point and
// tangent are both required, even by a caller that wants one of them.
void ZKGTypedCurvePtTan(const GTypedCurve* tc, double t, tagGPosition* point, tagGUnitVector* tangent, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || point == nullptr || tangent == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const void* r = tc->pRecord;
    long nested = ZK_OK;
    switch (tc->type) {
    case GEOM_LINE:
        ZKGLinePtTan(static_cast<const GLine*>(r), t, point, tangent, &nested);
        break;
    case GEOM_LINESTRING:
        ZKGLineStringPtTan(static_cast<const GLineString*>(r), t, point, tangent, &nested);
        break;
    case GEOM_COMPLEXSTRING:
        ZKGComplexStringPtTan(static_cast<const GComplexString*>(r), t, point, tangent, &nested);
        break;
    case GEOM_ELLIPSE:
        ZKGEllipsePtTan(static_cast<const GEllipse*>(r), t, point, tangent, &nested);
        break;
    case GEOM_ARC:
        ZKGArcPtTan(static_cast<const GArc*>(r), t, point, tangent, &nested);
        break;
    case GEOM_BSPCURVE:
        ZKGBspCurvePtTan(static_cast<const GBspCurve*>(r), t, point, tangent, &nested);
        break;
    default:
        // A kind without a parameterisation: reported, not left as an unwritten success.
        nested = ZK_NOT_AVAILABLE;
        break;
    }
    st.Take(nested);
}
