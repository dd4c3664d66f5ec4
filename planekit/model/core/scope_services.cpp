// Scope classification and the small point-set and parameter services that both geometry
// libraries share.
#include "model_support.h"

#include <cstring>

using namespace planekit;

namespace {

unsigned char ScopeFromLibrary(long answer)
{
    switch (answer) {
    case 1:
        return DEGENERATE;
    case 2:
        return COLLINEAR;
    case 3:
        return PLANAR;
    case 4:
        return NON_PLANAR;
    // Any other answer, including the 0 that the caller starts with, counts as unknown.
    default:
        return UNKNOWN;
    }
}

}  // namespace

void ZKSetScope(long numPoints, const double* points, long isRational, const double* weights, unsigned char* scope,
                long* status)
{
    Status st(status);
    *scope = UNKNOWN;
    long answer = 0;
    double normal[3] = {0.0, 0.0, 0.0};
    long rc = 0;
    // Weights are passed on only when isRational is set, so a caller may leave an array there that
    // does not apply. If the library fails, scope keeps the UNKNOWN set above.
    BSScopeOfPoints(numPoints, points, isRational != 0 ? weights : nullptr, &answer, normal, &rc);
    if (!st.Library(rc))
        return;
    *scope = ScopeFromLibrary(answer);
}

void ZKSetScope2d(long numPoints, const tagGPosition2d* points, long isRational, const double* weights,
                  unsigned char* scope, long* status)
{
    Status st(status);
    *scope = UNKNOWN;
    // A negative count becomes zero here, since the cast alone would turn it into a huge size.
    const std::size_t count = numPoints > 0 ? static_cast<std::size_t>(numPoints) : 0;
    Scratch<Point3, 50> lifted(count);
    if (lifted.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // Without a weight array the points are treated as not rational, whatever the flag says.
    const bool rational = isRational != 0 && weights != nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const double w = rational ? weights[i] : 1.0;
        // The library takes rational points already multiplied by their weights: (2, 3) with
        // weight 2 goes in as (4, 6, 0).
        lifted.data()[i] = Point3{{points[i].x * w, points[i].y * w, 0.0}};
    }
    long nested = 0;
    // ZKSetScope reports into a status of its own, which Take then passes on to this call's
    // status.
    ZKSetScope(numPoints, lifted.data()[0].v, rational ? 1 : 0, rational ? weights : nullptr, scope, &nested);
    st.Take(nested);
}

// Compares each point with its neighbour in the input only, so equal points that are not adjacent
// are not found. With compact set it also writes the points it keeps and their count; without it
// numOut and outPoints are left untouched.
void ZKDuplicatePoints(long numPoints, const double* points, long dimension, long compact, long* found, long* numOut,
                       double* outPoints, long* status)
{
    Status st(status);
    *found = 0;
    if (dimension > 3 || dimension < 1) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (compact != 0 && outPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::size_t dim = static_cast<std::size_t>(dimension);
    if (numPoints < 2) {
        // A single point is a complete answer: its caller reads the count it keeps.
        if (compact != 0) {
            const long kept = numPoints > 0 ? numPoints : 0;
            if (kept > 0)
                std::memmove(outPoints, points, dim * sizeof(double));
            *numOut = kept;
        }
        return;
    }
    const double tol = GetDistanceTolerance();
    // Both sides are compared as squares, which saves a root for each pair.
    const double tol2 = tol * tol;
    long kept = 0;
    if (compact != 0) {
        // The first point is kept in any case. Since kept never passes i, a write does not touch a
        // point still to be read, and memmove allows source and target to be the same, so
        // outPoints may be the points array itself.
        std::memmove(outPoints, points, dim * sizeof(double));
        kept = 1;
        *numOut = kept;
    }
    for (long i = 1; i < numPoints; ++i) {
        const double* a = points + (i - 1) * dim;
        const double* b = points + i * dim;
        double d2 = 0.0;
        for (std::size_t k = 0; k < dim; ++k)
            d2 += (b[k] - a[k]) * (b[k] - a[k]);
        // Points exactly the tolerance apart count as different.
        if (d2 < tol2) {
            *found = 1;
            // Without compaction only the yes or no matters, so the first pair settles it.
            if (compact == 0)
                return;
            continue;
        }
        if (compact != 0) {
            std::memmove(outPoints + kept * dim, b, dim * sizeof(double));
            ++kept;
            *numOut = kept;
        }
    }
}

void ZKAng2Vec2d(const tagGVector2d* from, const tagGVector2d* to, double* angle, long* status)
{
    Status st(status);
    // Builds a right-handed frame on the first vector: for from = (2, 0), x becomes (1, 0, 0) and
    // z cross x gives y = (0, 1, 0). The second vector is then measured as a point seen from the
    // origin. The angle is written only if all three library calls succeed.
    double x[3] = {from->x, from->y, 0.0};
    long rc = 0;
    BSNormalizeVector(&rc, x);
    if (!st.Library(rc))
        return;
    const double z[3] = {0.0, 0.0, 1.0};
    double y[3] = {0.0, 0.0, 0.0};
    rc = 0;
    BSCrossProduct(&rc, z, x, y);
    if (!st.Library(rc))
        return;
    const double origin[3] = {0.0, 0.0, 0.0};
    const double point[3] = {to->x, to->y, 0.0};
    std::int16_t offPlane = 0;
    double result = 0.0;
    rc = 0;
    BSPlaneAngle(0, origin, x, y, z, point, &offPlane, &result, &rc);
    if (!st.Library(rc))
        return;
    *angle = result;
}

void ZKLeastSqPointLinePlane2d(long numPoints, const tagGPosition2d* points, long* kind, tagGPosition2d* point,
                               tagGUnitVector2d* direction, long* status)
{
    Status st(status);
    const std::size_t count = numPoints > 0 ? static_cast<std::size_t>(numPoints) : 0;
    Scratch<Point3, 100> lifted(count);
    if (lifted.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        lifted.data()[i] = Lift(points[i]);
    double p[3] = {0.0, 0.0, 0.0};
    double d[3] = {0.0, 0.0, 0.0};
    double extra[3] = {0.0, 0.0, 0.0};
    long rc = 0;
    // The library writes kind directly, while point and direction go through local arrays and
    // reach the caller only on success.
    BSLeastSquaresPointLinePlane(numPoints, lifted.data()[0].v, nullptr, 3, kind, p, d, extra, &rc);
    if (!st.Library(rc))
        return;
    *point = Pos(p[0], p[1]);
    *direction = BuildUnitVector2d(d[0], d[1]);
}

void ZKPolarSortPoints2d(long numPoints, const tagGPosition2d* points, tagGPosition2d centre, long* numOut,
                         tagGPosition2d* outPoints, long* status)
{
    Status st(status);
    if (numPoints < 2) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::size_t count = static_cast<std::size_t>(numPoints);
    // Input and result both have their own arrays, so outPoints is written only after points has
    // been read in full and the two may be the same array.
    Scratch<Point3, 100> input(count);
    Scratch<Point3, 100> output(count);
    if (input.data() == nullptr || output.data() == nullptr || outPoints == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        input.data()[i] = Lift(points[i]);
    const Point3 c = Lift(centre);
    long sorted = 0;
    long rc = 0;
    BSPolarSortPoints(0, 1, numPoints, input.data()[0].v, c.v, &sorted, output.data()[0].v, &rc);
    // Two points have no polar order to speak of; the library says so and that is an answer.
    if (rc != 0 && !(rc == -1 && sorted == 2)) {
        st.Fail(ZK_LIBRARY_ERROR);
        return;
    }
    // The count comes from the library and bounds the copy below. Holding it between 0 and
    // numPoints keeps that loop inside the output array and the caller's room for numPoints
    // entries.
    if (sorted < 0)
        sorted = 0;
    if (sorted > numPoints)
        sorted = numPoints;
    for (long i = 0; i < sorted; ++i)
        outPoints[i] = Pos(output.data()[i].v[0], output.data()[i].v[1]);
    *numOut = sorted;
}

void ZKPointsSortOnLine2d(const tagGPosition2d* origin, const tagGUnitVector2d* direction, long numPoints,
                          const tagGPosition2d* points, double* params, long* order, long* firstAhead, long* status)
{
    Status st(status);
    *firstAhead = -1;
    if (numPoints <= 0)
        return;
    // The parameter is the signed distance along the direction: from origin (1, 0) along (1, 0),
    // the point (4, 5) gets 3.
    for (long i = 0; i < numPoints; ++i)
        params[i] = Dot(Diff(points[i], *origin), Vec(*direction));
    long rc = 0;
    const long count = numPoints;
    BSSortDoubles(&rc, &count, params, order);
    if (!st.Library(rc))
        return;
    // The parameters are read through order, so firstAhead is a position in the sorted sequence
    // and not a point index. For parameters 3, -2, 5 and order 1, 0, 2 it is 1. A point level with
    // the origin counts as ahead, and -1 remains when all lie behind.
    for (long k = 0; k < numPoints; ++k) {
        if (params[order[k]] >= 0.0) {
            *firstAhead = k;
            return;
        }
    }
}

// Both ends of the range are allowed, so a value equal to high is not moved.
void ZKParAdjustByPeriod(double low, double high, double period, double param, double* adjusted, long* status)
{
    Status st(status);
    double value = param;
    *adjusted = value;
    if (low <= value && value <= high)
        return;
    // In the range 0 to 6 with period 6, 14 goes to 8 and then 2. The range must be at least one
    // period long for this to land inside: with 0 to 2 and period 6, 3 becomes -3. The limit of 50
    // steps ends the loops for a zero period or a very distant value, which may then still lie
    // outside.
    for (int i = 0; i < 50 && value < low; ++i)
        value += period;
    for (int i = 0; i < 50 && value > high; ++i)
        value -= period;
    *adjusted = value;
}
