// Comparisons of spatial values for the tests, within a stated absolute tolerance.
#pragma once

#include "vectorbase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// Lets a failed expectation print the coordinates instead of the raw bytes of the object.
inline std::ostream& operator<<(std::ostream& os, const tagGPosition& p)
{
    return os << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

inline std::ostream& operator<<(std::ostream& os, const tagGVector& v)
{
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

template <class A, class B>
::testing::AssertionResult Near3(const A& a, const B& b, double tol = 1e-12)
{
    // The bound is inclusive, so a tolerance of 0 demands equal values. A NaN component makes its
    // comparison false and the match fails.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ") beyond " << tol;
}

inline ::testing::AssertionResult NearBox(const tagGBox& a, const tagGBox& b, double tol = 1e-12)
{
    // The low corner is checked first and a mismatch there returns at once, so the message names
    // the high corner only when the low one matched.
    auto lo = Near3(a.low, b.low, tol);
    if (!lo)
        return lo << " (low corner)";
    auto hi = Near3(a.high, b.high, tol);
    if (!hi)
        return hi << " (high corner)";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult NearMatrix(const tagGMatrix& a, const tagGMatrix& b, double tol = 1e-12)
{
    // The negated "<=" is deliberate: with NaN in either matrix the comparison is false, so the
    // element is reported. A plain ">" would let NaN through.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(a.m[r][c] - b.m[r][c]) <= tol))
                return ::testing::AssertionFailure()
                       << "element (" << r << ", " << c << "): " << a.m[r][c] << " vs " << b.m[r][c];
    return ::testing::AssertionSuccess();
}

inline tagGMatrix Diag(double a, double b, double c)
{
    // A diagonal matrix equals its transpose, so the result is the same whether the three vectors
    // are taken as rows or as columns.
    return BuildMatrix(BuildVector(a, 0, 0), BuildVector(0, b, 0), BuildVector(0, 0, c), 0);
}

inline tagGMatrix IdentityMatrix()
{
    return Diag(1, 1, 1);
}

inline tagGUnitVector Unit(double x, double y, double z)
{
    return BuildUnitVector(x, y, z);
}

// A stored unit vector as written, without the normalisation of the builder.
inline tagGUnitVector RawUnit(double x, double y, double z)
{
    tagGUnitVector u;
    u.x = x;
    u.y = y;
    u.z = z;
    return u;
}
