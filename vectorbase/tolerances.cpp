// The three process-wide tolerances.  Initialised data: nothing runs at load time.
#include "vectorbase.h"

#include <cmath>

namespace {
double g_distance = 1e-6;
double g_relative = 1e-10;
double g_fit = 1e-3;

// The bounds are decimal multiples of the other tolerances (1000 x 1e-10 against 1e-7), which
// binary products miss by an ulp or so.  A value within a few ulps of its bound counts as
// equal to it, so a caller passing the decimal bound gets the answer the rule states.
enum class Side {
    Below,
    Equal,
    Above
};

Side Compare(double value, double bound)
{
    if (std::fabs(value - bound) <= 4.0 * DBL_EPSILON * std::fabs(bound))
        return Side::Equal;
    return value < bound ? Side::Below : Side::Above;
}

// A caller that passes no status still gets the value checked and stored or refused; only
// the answer has nowhere to go.
void Report(long* status, long value)
{
    if (status != nullptr)
        *status = value;
}
}  // namespace

double GetDistanceTolerance()
{
    return g_distance;
}
double GetRelativeTolerance()
{
    return g_relative;
}
double GetFitTolerance()
{
    return g_fit;
}

void SetDistanceTolerance(double d, long* status)
{
    Report(status, G_OK);
    // Stored when 1000 * relative <= d < 0.1 * fit; NaN fails every comparison.
    if (std::isnan(d) || Compare(d, 0.1 * g_fit) != Side::Below || Compare(d, 1000.0 * g_relative) == Side::Below) {
        Report(status, G_INVALID);
        return;
    }
    g_distance = d;
}

void SetRelativeTolerance(double r, long* status)
{
    Report(status, G_OK);
    // Stored when r < 0.001 * distance; there is no lower bound.
    if (std::isnan(r) || Compare(r, 0.001 * g_distance) != Side::Below) {
        Report(status, G_INVALID);
        return;
    }
    g_relative = r;
}

void SetFitTolerance(double f, long* status)
{
    Report(status, G_OK);
    // Stored when f > 10 * distance.
    if (std::isnan(f) || Compare(f, 10.0 * g_distance) != Side::Above) {
        Report(status, G_INVALID);
        return;
    }
    g_fit = f;
}
