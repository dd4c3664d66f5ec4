// Builders of spatial sample records for the spacekit tests, and small checks on positions.
#pragma once

#include "spacekit.h"

#include "numeric/constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace spacekit_test {

using numeric::kPi;

inline tagGPosition P(double x, double y, double z)
{
    return BuildPosition(x, y, z);
}
inline tagGVector V(double x, double y, double z)
{
    return BuildVector(x, y, z);
}
inline tagGUnitVector U(double x, double y, double z)
{
    return BuildUnitVector(x, y, z);
}

inline ::testing::AssertionResult Near(const tagGPosition& a, const tagGPosition& b, double tol)
{
    // Plain Euclidean distance, compared inclusively, so a tolerance of 0.0 passes for equal
    // coordinates. A NaN coordinate makes d NaN, the comparison false and the check a failure.
    const double d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    if (d <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is " << d << " from (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}
inline ::testing::AssertionResult Near(const tagGUnitVector& a, const tagGUnitVector& b, double tol)
{
    // Goes through the position overload, so directions are compared by component distance, not by
    // angle, and a failure prints both triples.
    return Near(P(a.x, a.y, a.z), P(b.x, b.y, b.z), tol);
}
inline ::testing::AssertionResult Near(const tagGVector& a, const tagGVector& b, double tol)
{
    return Near(P(a.x, a.y, a.z), P(b.x, b.y, b.z), tol);
}

// A line string record over caller storage (no heap).
struct LocalLineString {
    // The record borrows this vector's buffer. Do not resize the vector while the record is in
    // use, and note that a copied LocalLineString still has its record pointing at the source's
    // points.
    std::vector<tagGPosition> points;
    GLineString record{};
    explicit LocalLineString(std::vector<tagGPosition> pts) : points(std::move(pts))
    {
        record.pPoints = points.empty() ? nullptr : points.data();
        record.numPoints = static_cast<std::uint32_t>(points.size());
        record.form = FORM_OPEN;
        record.scope = UNKNOWN;
    }
};

inline GArc MakeArc(tagGPosition c, tagGUnitVector n, tagGVector major, double ratio, double s, double e)
{
    GArc a{};
    a.center = c;
    a.normal = n;
    a.majorAxis = major;
    a.minorMajorRatio = ratio;
    a.startAngle = s;
    a.endAngle = e;
    return a;
}

inline GEllipse MakeEllipse(tagGPosition c, tagGUnitVector n, tagGVector major, double ratio)
{
    GEllipse e{};
    e.center = c;
    e.normal = n;
    e.majorAxis = major;
    e.minorMajorRatio = ratio;
    return e;
}

// A heap B-spline curve of numPoles poles on a helix-like path, knots clamped and uniform.
inline void FillBsp(GBspCurve& b, unsigned long numPoles, unsigned char order, bool rational)
{
    long st = ZK_OK;
    ZKGBspCurveAllocMem(numPoles, order, rational ? 1 : 0, &b, &st);
    // ASSERT_EQ leaves only this function, so a caller carries on after a failed allocation. The
    // arrays filled below belong to b, and the caller must release them.
    ASSERT_EQ(st, ZK_OK);
    for (unsigned long i = 0; i < numPoles; ++i) {
        // Weights, when present, alternate between 1.0 and 1.25, so a rational curve really
        // differs from the non-rational one over the same poles.
        b.pPoles[i] = P(std::cos(0.5 * i), std::sin(0.5 * i), 0.25 * i);
        if (rational)
            b.pWeights[i] = 1.0 + 0.25 * (i % 2);
    }
    // Seven poles of order 4 give 11 knots and 4 spans: four zeros, then 0.25, 0.5 and 0.75, then
    // four ones. The clamped pattern needs numPoles to be at least order; with both equal there is
    // one span and no inner knot.
    const unsigned long nk = numPoles + order;
    const unsigned long spans = numPoles - order + 1;
    for (unsigned long k = 0; k < nk; ++k) {
        if (k < order)
            b.pKnots[k] = 0.0;
        else if (k >= numPoles)
            b.pKnots[k] = 1.0;
        else
            b.pKnots[k] = static_cast<double>(k - order + 1) / spans;
    }
    b.length = -1.0;
    b.form = FORM_OPEN;
    b.scope = NON_PLANAR;
    b.properties = 0;
}

}  // namespace spacekit_test
