// Shared pieces of the planekit tests: comparisons by meaning and the case-table printer.
#pragma once

#include "numeric/constants.h"
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "planekit.h"

namespace planekit_test {

constexpr double kPi = numeric::kPi;
constexpr double kTwoPi = 2.0 * kPi;
// Geometry built from exact input is compared within this.
constexpr double kEps = 1e-9;

inline tagGPosition2d P(double x, double y)
{
    return tagGPosition2d{x, y};
}
inline tagGVector2d V(double x, double y)
{
    return tagGVector2d{x, y};
}
inline tagGUnitVector2d U(double x, double y)
{
    return tagGUnitVector2d{x, y};
}

inline double Dist(const tagGPosition2d& a, const tagGPosition2d& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A status preset to garbage, so that every call is seen to clear it.
constexpr long kDirty = 77;

inline ::testing::AssertionResult Near(const tagGPosition2d& a, const tagGPosition2d& b, double eps = kEps)
{
    if (Dist(a, b) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

inline ::testing::AssertionResult Near(const tagGVector2d& a, const tagGVector2d& b, double eps = kEps)
{
    return Near(P(a.x, a.y), P(b.x, b.y), eps);
}

// The position of an ellipse or arc record at parameter t, computed here from the record's
// definition (not through the library under test).
template <typename E>
tagGPosition2d OnEllipse(const E& e, double t)
{
    const double bx = -e.minorMajorRatio * e.majorAxis.y;
    const double by = e.minorMajorRatio * e.majorAxis.x;
    return P(e.center.x + std::cos(t) * e.majorAxis.x + std::sin(t) * bx,
             e.center.y + std::cos(t) * e.majorAxis.y + std::sin(t) * by);
}

// Each row of a case table prints as what it shows.
template <typename C>
std::string Why(const ::testing::TestParamInfo<C>& info)
{
    std::string s;
    for (const char* c = info.param.why; *c != '\0'; ++c)
        s += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return s;
}

}  // namespace planekit_test
