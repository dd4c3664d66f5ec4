// Lines, frames and point sets: projections, closest points of lines, plane angles,
// rotations, orientation of point triples and polygons, the scope and least-squares fit of
// point sets, and polar sorting.  Lengths are compared with the distance tolerance (entry 1).
#include "splinecore_internal.h"

#include <algorithm>

using namespace splinecore;

namespace splinecore {

// Eigen decomposition of a symmetric 3x3 matrix by cyclic Jacobi rotations: values descending,
// vectors as the columns of v (unit, right-handed order not promised).
static void SymmetricEigen3(double a[3][3], double values[3], V3 vectors[3])
{
    // v starts as the identity and collects every rotation applied to a, so its columns end up as
    // the eigenvectors. The matrix passed in is overwritten: its diagonal becomes the eigenvalues.
    double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int sweep = 0; sweep < 60; ++sweep) {
        double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        double diag = std::fabs(a[0][0]) + std::fabs(a[1][1]) + std::fabs(a[2][2]);
        // The sum of the off-diagonal entries is judged against the diagonal, so the test does not
        // depend on the scale of the points. An all-zero matrix stops here at once and keeps the
        // coordinate axes as its vectors.
        if (off == 0.0 || off <= 1e-300 || off < 1e-18 * diag)
            break;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0.0)
                    continue;
                double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                // This is the smaller root for the tangent of the rotation angle, so |t| <= 1 and
                // the turn is at most 45 degrees, which keeps the sweeps converging. Zero theta
                // must count as positive: with equal diagonal entries 2, 2 and off-diagonal 1, t
                // is 1 and the diagonal becomes 1 and 3.
                double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                // The columns are rotated first, then the rows of that result. Both passes are
                // needed to keep the matrix symmetric and to cancel a[p][q].
                for (int k = 0; k < 3; ++k) {
                    double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k) {
                    double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 3; ++k) {
                    double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    int order[3] = {0, 1, 2};
    // Indices are sorted rather than values, so each eigenvalue stays paired with its column of v.
    std::sort(order, order + 3, [&](int x, int y) { return a[x][x] > a[y][y]; });
    for (int i = 0; i < 3; ++i) {
        values[i] = a[order[i]][order[i]];
        vectors[i] = V3{v[0][order[i]], v[1][order[i]], v[2][order[i]]};
    }
}

namespace {

struct Fit {
    long kind;  // 1 point, 2 line, 3 plane, 4 none of them
    V3 point;
    V3 direction;      // line direction or plane normal
    double deviation;  // of the highest kind tried
};

// Points are weighted when weights are given.  Returns BSSUCC or BSINARG (a zero weight).
long FitPoints(long count, const double* pts, const double* weights, long highestKind, Fit& fit)
{
    double tol = DistanceTol();
    auto at = [&](long i) {
        V3 p = Load(pts + 3 * i);
        // Coordinates are stored multiplied by their weight: (2, 4, 6) with weight 2 is the point
        // (1, 2, 3). The weights do not otherwise influence the fit.
        return weights ? (1.0 / weights[i]) * p : p;
    };
    if (weights) {
        // This must run before the first at() call, which divides by the weight. Negative weights
        // are accepted.
        for (long i = 0; i < count; ++i)
            if (!(weights[i] != 0.0) || !std::isfinite(weights[i]))
                return BSINARG;
    }
    // Centroid relative to the first point keeps cancellation small far from the origin.
    V3 base = at(0), sum{0, 0, 0};
    for (long i = 0; i < count; ++i)
        sum = sum + (at(i) - base);
    V3 m = base + (1.0 / count) * sum;
    double cov[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double spread = 0.0;
    for (long i = 0; i < count; ++i) {
        V3 d = at(i) - m;
        double c[3] = {d.x, d.y, d.z};
        for (int r = 0; r < 3; ++r)
            for (int s = 0; s < 3; ++s)
                cov[r][s] += c[r] * c[s];
        spread = std::max(spread, Norm(d));
    }
    fit.point = m;
    // The direction stays zero for a point, and also when only a point was asked for.
    fit.direction = V3{0, 0, 0};
    fit.deviation = spread;
    fit.kind = 1;
    if (spread <= tol)
        return BSSUCC;
    if (highestKind <= 1) {
        fit.kind = 2;
        return BSSUCC;
    }
    double values[3];
    V3 axes[3];
    SymmetricEigen3(cov, values, axes);
    // Line along the largest axis.
    double lineDev = 0.0;
    for (long i = 0; i < count; ++i) {
        V3 d = at(i) - m;
        // What remains after removing the part along the axis is the distance from the line. Least
        // squares chooses the axis, but acceptance depends on the farthest point, so one outlier
        // is enough to reject the line.
        lineDev = std::max(lineDev, Norm(d - Dot(d, axes[0]) * axes[0]));
    }
    fit.kind = 2;
    fit.direction = (1.0 / Norm(axes[0])) * axes[0];
    fit.deviation = lineDev;
    if (lineDev <= tol)
        return BSSUCC;
    double planeDev = 0.0;
    // The axis of least spread is the plane's normal; it too passes through the centroid.
    V3 n = (1.0 / Norm(axes[2])) * axes[2];
    for (long i = 0; i < count; ++i)
        planeDev = std::max(planeDev, std::fabs(Dot(at(i) - m, n)));
    // With the search limited to lines, direction and deviation still describe the best line
    // although kind is 3.
    if (highestKind <= 2) {
        fit.kind = 3;
        return BSSUCC;
    }
    fit.kind = planeDev <= tol ? 3 : 4;
    fit.direction = n;
    fit.deviation = planeDev;
    return BSSUCC;
}

V3 LineDirection(const double* a, const double* b)
{
    // The result is not normalized, so callers can test its length for coincident points before
    // dividing by it.
    return Load(b) - Load(a);
}

}  // namespace
}  // namespace splinecore

extern "C" {

void BSPointsCollinear(long* rc, const double* p1, const double* p2, const double* p3, double* where, long* flag)
{
    if (!rc)
        return;
    if (!p1 || !p2 || !p3 || !where || !flag) {
        *rc = BSINARG;
        return;
    }
    double tol = DistanceTol();
    V3 a = Load(p1), b = Load(p2), c = Load(p3);
    // Judge straightness on the longest side, where the direction is best known.
    V3 sides[3][2] = {{a, b}, {b, c}, {c, a}};
    // Each apex is the point that is not an end of the side with the same index; the two tables
    // must stay in step.
    V3 apex[3] = {c, a, b};
    int longest = 0;
    double best = -1.0;
    for (int i = 0; i < 3; ++i) {
        double len = Norm(sides[i][1] - sides[i][0]);
        if (len > best) {
            best = len;
            longest = i;
        }
    }
    bool collinear = true;
    // If even the longest side is within tolerance, the three points coincide and count as
    // collinear, and no direction is divided by a tiny length.
    if (best > tol) {
        V3 u = (1.0 / best) * (sides[longest][1] - sides[longest][0]);
        V3 d = apex[longest] - sides[longest][0];
        collinear = Norm(d - Dot(d, u) * u) <= tol;
    }
    V3 ab = b - a;
    double len2 = Dot(ab, ab);
    // t is the position of p3 along p1 to p2, 0 at p1 and 1 at p2, and is reported even when the
    // points are not collinear. For x values 0, 10 and 15 it is 1.5, so the flag becomes 2,
    // outside the segment.
    double t = Norm(ab) > tol ? Dot(c - a, ab) / len2 : 0.0;
    *where = t;
    if (!collinear) {
        *flag = 0;
    } else if (Norm(ab) <= tol) {
        *flag = Norm(c - a) <= tol ? 1 : 2;
    } else {
        // The distance tolerance is turned into units of t: on a segment of length 10, a tolerance
        // of 0.01 allows t from -0.001 to 1.001.
        double slack = tol / std::sqrt(len2);
        *flag = (t >= -slack && t <= 1.0 + slack) ? 1 : 2;
    }
    *rc = BSSUCC;
}

void BSProjectPointOnLine(long* rc, const double* point, const double* a, const double* b, double* foot)
{
    if (!rc)
        return;
    if (!point || !a || !b || !foot) {
        *rc = BSINARG;
        return;
    }
    V3 d = LineDirection(a, b);
    double len = Norm(d);
    if (len <= DistanceTol()) {
        *rc = BSDEGENERATE;
        return;
    }
    V3 u = (1.0 / len) * d;
    V3 pa = Load(point) - Load(a);
    // The line is unbounded, so the foot may fall before a or beyond b.
    Store(Load(a) + Dot(pa, u) * u, foot);
    *rc = BSSUCC;
}

void BSLineLineClosestPoints(long* rc, const double* p1, const double* p2, const double* d1, const double* d2,
                             int16_t* parallel, double* distance, double* c1, double* c2)
{
    if (!rc)
        return;
    if (!p1 || !p2 || !d1 || !d2 || !parallel || !distance || !c1 || !c2) {
        *rc = BSINARG;
        return;
    }
    V3 a = Load(p1), b = Load(p2), u = Load(d1), v = Load(d2);
    double lu = Norm(u), lv = Norm(v);
    // The negated comparisons also catch NaN. Directions need only be nonzero here, since they are
    // normalized next and their length has no meaning as a distance.
    if (!(lu > 0.0) || !(lv > 0.0) || !std::isfinite(lu) || !std::isfinite(lv)) {
        *rc = BSDEGENERATE;
        return;
    }
    u = (1.0 / lu) * u;
    v = (1.0 / lv) * v;
    V3 w = a - b;
    double k = Dot(u, v);
    // For unit vectors the cross product's length is the sine of the angle, so opposite directions
    // count as parallel too.
    double sine = Norm(Cross(u, v));
    V3 q1, q2;
    if (sine <= BSTolerances[5]) {
        *parallel = 1;
        q1 = a;
        // Parallel lines have no unique closest pair, so the first line's own point is kept and
        // projected onto the second.
        q2 = b + Dot(a - b, v) * v;
    } else {
        *parallel = 0;
        // s and t make the connecting vector perpendicular to both lines; den is the squared sine,
        // nonzero once the parallel case is gone. For a = (0, 0, 1) along x and b = (2, 3, 0)
        // along y, s is 2 and t is -3, giving (2, 0, 1) and (2, 0, 0) at distance 1.
        double den = 1.0 - k * k;
        double s = (k * Dot(w, v) - Dot(w, u)) / den;
        double t = (Dot(w, v) - k * Dot(w, u)) / den;
        q1 = a + s * u;
        q2 = b + t * v;
    }
    Store(q1, c1);
    Store(q2, c2);
    *distance = Norm(q1 - q2);
    *rc = BSSUCC;
}

void BSIntersectTwoLines(long* rc, const double* a, const double* b, const double* c, const double* d, double* point)
{
    if (!rc)
        return;
    if (!a || !b || !c || !d || !point) {
        *rc = BSINARG;
        return;
    }
    double tol = DistanceTol();
    V3 u = LineDirection(a, b), v = LineDirection(c, d);
    if (Norm(u) <= tol || Norm(v) <= tol) {
        *rc = BSDEGENERATE;
        return;
    }
    double du[3] = {u.x, u.y, u.z}, dv[3] = {v.x, v.y, v.z};
    int16_t parallel = 0;
    double dist = 0.0, q1[3], q2[3];
    long r = 0;
    BSLineLineClosestPoints(&r, a, c, du, dv, &parallel, &dist, q1, q2);
    if (r != BSSUCC) {
        *rc = r;
        return;
    }
    // Coincident lines end here as well, since they share no single point.
    if (parallel || dist > tol) {
        *rc = BSNOSOLUTION;
        return;
    }
    // Lines may pass each other within tolerance, so the midpoint of the closest pair is returned
    // rather than a point of either line.
    Store(0.5 * (Load(q1) + Load(q2)), point);
    *rc = BSSUCC;
}

void BSPlaneAngle(long /*mode*/, const double* origin, const double* xAxis, const double* yAxis, const double* zAxis,
                  const double* point, int16_t* offPlane, double* angle, long* rc)
{
    if (!rc)
        return;
    if (!origin || !xAxis || !yAxis || !point || !angle) {
        *rc = BSINARG;
        return;
    }
    V3 x = Load(xAxis), y = Load(yAxis);
    double lx = Norm(x), ly = Norm(y);
    if (!(lx > 0.0) || !(ly > 0.0)) {
        *rc = BSDEGENERATE;
        return;
    }
    V3 v = Load(point) - Load(origin);
    // Dividing by the axis lengths makes px and py true distances, so the axes need not be unit
    // vectors.
    double px = Dot(v, x) / lx, py = Dot(v, y) / ly;
    if (offPlane) {
        // Without a z axis the normal comes from x and y. The flag is set before the angle is
        // worked out, so it is valid even when the point lies over the origin and the call reports
        // BSDEGENERATE.
        V3 z = zAxis ? Load(zAxis) : Cross(x, y);
        double lz = Norm(z);
        *offPlane = (lz > 0.0 && std::fabs(Dot(v, z)) / lz > DistanceTol()) ? 1 : 0;
    }
    if (std::hypot(px, py) <= DistanceTol()) {
        *angle = 0.0;
        *rc = BSDEGENERATE;
        return;
    }
    double a = std::atan2(py, px);
    if (a < 0.0)
        a += 2.0 * kPi;
    // Adding a full turn to a tiny negative angle, such as -1e-20, rounds to exactly 2 pi;
    // resetting it keeps the result in [0, 2 pi).
    if (a >= 2.0 * kPi)
        a = 0.0;
    *angle = a;
    *rc = BSSUCC;
}

void BSRotatePoint(long* rc, const double* axis1, const double* axis2, const int16_t* sense, const double* angle,
                   const double* point, double* result)
{
    if (!rc)
        return;
    if (!axis1 || !axis2 || !sense || !angle || !point || !result) {
        *rc = BSINARG;
        return;
    }
    V3 k = LineDirection(axis1, axis2);
    double len = Norm(k);
    if (len <= DistanceTol()) {
        *rc = BSDEGENERATE;
        return;
    }
    k = (1.0 / len) * k;
    // A nonzero sense turns counterclockwise when seen with the axis pointing at the viewer; zero
    // turns the other way.
    double theta = *sense ? *angle : -*angle;
    double c = std::cos(theta), s = std::sin(theta);
    V3 o = Load(axis1);
    V3 v = Load(point) - o;
    // Rodrigues' formula: the part of v along k is unchanged and the rest turns about it. With k =
    // (0, 0, 1), v = (1, 0, 0) and 90 degrees, the result is (0, 1, 0). k must be a unit vector.
    V3 r = c * v + s * Cross(k, v) + (Dot(k, v) * (1.0 - c)) * k;
    Store(o + r, result);
    *rc = BSSUCC;
}

void BSThreePointOrientation(long* rc, const double* a, const double* b, const double* c, const long* i, const long* j,
                             int16_t* sense)
{
    if (!rc)
        return;
    if (!a || !b || !c || !i || !j || !sense || *i < 0 || *i > 2 || *j < 0 || *j > 2 || *i == *j) {
        *rc = BSINARG;
        return;
    }
    long x = *i, y = *j;
    double ux = b[x] - a[x], uy = b[y] - a[y], vx = c[x] - b[x], vy = c[y] - b[y];
    // i and j select the projection plane, so swapping them reverses the sign. The cross product
    // is twice the triangle's area, and dividing it by the longest side gives the height compared
    // with the tolerance. For (0, 0), (4, 0), (4, 3) it is 12, the longest side is 5, the height
    // 2.4 and the sense 1.
    double cross = ux * vy - uy * vx;
    double longest = std::max({std::hypot(ux, uy), std::hypot(vx, vy), std::hypot(c[x] - a[x], c[y] - a[y])});
    if (longest <= DistanceTol() || std::fabs(cross) <= DistanceTol() * longest)
        *sense = -1;
    else
        *sense = cross > 0.0 ? 1 : 0;
    *rc = BSSUCC;
}

void BSPolygonOrientation(long i, long j, long count, const double* points, int16_t* orientation, long* rc)
{
    if (!rc)
        return;
    if (!points || !orientation || count < 3 || i < 0 || i > 2 || j < 0 || j > 2 || i == j) {
        *rc = BSINARG;
        return;
    }
    // Shoelace sum about the first point, so far-off polygons keep their digits.
    double ox = points[i], oy = points[j], twiceArea = 0.0, perimeter = 0.0;
    for (long k = 0; k < count; ++k) {
        const double* p = points + 3 * k;
        // The modulo supplies the closing edge, so the first point need not be repeated at the
        // end.
        const double* q = points + 3 * ((k + 1) % count);
        double px = p[i] - ox, py = p[j] - oy, qx = q[i] - ox, qy = q[j] - oy;
        twiceArea += px * qy - qx * py;
        perimeter += std::hypot(qx - px, qy - py);
    }
    *orientation = twiceArea > 0.0 ? 1 : 0;
    *rc = std::fabs(twiceArea) <= DistanceTol() * perimeter ? BSDEGENERATE : BSSUCC;
}

void BSScopeOfPoints(long count, const double* points, const double* weights, long* scope, double* normal, long* rc)
{
    if (!rc)
        return;
    if (count < 1 || !points || !scope || !normal) {
        *rc = BSINARG;
        return;
    }
    Fit fit{};
    long r = FitPoints(count, points, weights, 3, fit);
    if (r != BSSUCC) {
        *rc = r;
        return;
    }
    *scope = fit.kind;
    // The vector is a line's direction for scope 2, the best plane's normal for 3 and 4, and zero
    // for 1.
    Store(fit.direction, normal);
    *rc = BSSUCC;
}

void BSLeastSquaresPointLinePlane(long count, const double* points, const double* weights, long highestKind, long* kind,
                                  double* point, double* direction, double* deviation, long* rc)
{
    if (!rc)
        return;
    if (count < 1 || !points || !kind || !point || !direction || highestKind < 1 || highestKind > 3) {
        *rc = BSINARG;
        return;
    }
    Fit fit{};
    long r = FitPoints(count, points, weights, highestKind, fit);
    if (r != BSSUCC) {
        *rc = r;
        return;
    }
    *kind = fit.kind;
    Store(fit.point, point);
    Store(fit.direction, direction);
    // deviation may be null, unlike the other outputs.
    if (deviation)
        *deviation = fit.deviation;
    *rc = BSSUCC;
}

void BSPolarSortPoints(long i, long j, long count, const double* points, const double* center, long* outCount,
                       double* outPoints, long* rc)
{
    if (!rc)
        return;
    if (!points || !center || !outCount || !outPoints || count < 0 || i < 0 || i > 2 || j < 0 || j > 2 || i == j) {
        *rc = BSINARG;
        return;
    }
    double tol = DistanceTol();
    struct Entry {
        double angle, dist;
        long index;
    };
    if (count > BS_MAX_POLES) {
        *rc = BSINARG;
        return;
    }
    // At least one entry is requested so that an empty input does not ask for zero bytes.
    Entry* entries = static_cast<Entry*>(BSAllocTemp(static_cast<long>(sizeof(Entry)) * (count > 0 ? count : 1)));
    if (!entries) {
        *rc = BSNOMEMORY;
        return;
    }
    long kept = 0;
    for (long k = 0; k < count; ++k) {
        double x = points[3 * k + i] - center[i], y = points[3 * k + j] - center[j];
        double d = std::hypot(x, y);
        // A point at the center has no usable angle and is dropped.
        if (d <= tol)
            continue;
        double a = std::atan2(y, x);
        if (a < 0.0)
            a += 2.0 * kPi;
        entries[kept++] = Entry{a, d, k};
    }
    std::stable_sort(entries, entries + kept, [](const Entry& p, const Entry& q) {
        // Equal angles are ordered from the center outwards; points that tie on both keep their
        // input order.
        return p.angle < q.angle || (p.angle == q.angle && p.dist < q.dist);
    });
    long n = 0;
    for (long q = 0; q < kept; ++q) {
        V3 p = Load(points + 3 * entries[q].index);
        // Only the last point written is compared, so duplicates are removed when they follow each
        // other in angular order. outPoints needs room for count points and must not overlap
        // points, which is still being read here.
        if (n > 0 && Norm(p - Load(outPoints + 3 * (n - 1))) <= tol)
            continue;
        // The order wraps round: a duplicate of the first point may have an angle just under 2 pi
        // and so arrive last.
        if (n > 1 && Norm(p - Load(outPoints)) <= tol)
            continue;
        Store(p, outPoints + 3 * n);
        ++n;
    }
    BSFreeTemp(entries);
    *outCount = n;
    *rc = n < 3 ? BSNOTFOUND : BSSUCC;
}

}  // extern "C"
