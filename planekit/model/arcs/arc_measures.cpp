// Length and midpoint of an arc: closed forms for circles, the spline library's measures of
// the arc's interchange curve for ellipses.
#include "model_support.h"

using namespace planekit;

namespace {

bool IsCircular(const GArc2d& arc)
{
    return std::fabs(arc.minorMajorRatio - 1.0) <= GetRelativeTolerance();
}

// The sweep is used as a plain amount of turn; callers take the direction from the orientation.
double Sweep(const GArc2d& arc)
{
    double sweep = 0.0;
    long nested = 0;
    ZKCalcSweepFromAngle2d(arc.orientation, arc.startAngle, arc.endAngle, &sweep, &nested);
    return sweep;
}

}  // namespace

void ZKArcGetLength2d(const GArc2d* arc, double* length, long* status)
{
    Status st(status);
    // Radius times sweep, so a radius of 2 over a quarter turn gives 2 * pi/2 = pi.
    if (IsCircular(*arc)) {
        *length = Length(arc->majorAxis) * Sweep(*arc);
        return;
    }
    LibraryCurve curve(st);
    long nested = 0;
    ZKGArc2dToZDLbsp_curve(arc, curve.address(), &nested);
    if (!st.Take(nested))
        return;
    const ZDLbsp_curve* c = curve.get();
    // A B-spline of order k with n poles is defined between knots[k - 1] and knots[n]. With order
    // 3 and 9 poles that is knots[2] to knots[9].
    const double first = c->knots[c->order - 1];
    const double last = c->knots[c->numPoles];
    const double middle = 0.5 * (first + last);
    std::int16_t wrapped = 0;
    double result = 0.0;
    long rc = 0;
    BSArcLength(&rc, &wrapped, c, &first, &last, &middle, &result);
    if (!st.Library(rc))
        return;
    *length = result;
}

void ZKArcGetMidPoint2d(const GArc2d* arc, tagGPosition2d* mid, long* status)
{
    Status st(status);
    if (IsCircular(*arc)) {
        // Half the sweep is added going counterclockwise and subtracted going clockwise. Clockwise
        // from pi/2 to 0, the sweep is pi/2 and the midpoint sits at pi/2 - pi/4 = pi/4.
        const double half = 0.5 * Sweep(*arc);
        *mid = EllipsePoint(*arc, arc->orientation != 0 ? arc->startAngle + half : arc->startAngle - half);
        return;
    }
    LibraryCurve curve(st);
    long nested = 0;
    ZKGArc2dToZDLbsp_curve(arc, curve.address(), &nested);
    if (!st.Take(nested))
        return;
    double parameter = 0.0;
    double point[3] = {0.0, 0.0, 0.0};
    long rc = 0;
    // Equal parameter steps on an ellipse are not equal lengths, so halving the sweep would not do
    // here.
    BSCurveMidPoint(curve.get(), &parameter, point, &rc);
    if (!st.Library(rc))
        return;
    *mid = Pos(point[0], point[1]);
}
