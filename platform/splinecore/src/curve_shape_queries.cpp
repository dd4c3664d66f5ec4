// Questions about the shape of one curve that the typed layers above ask after a projection,
// a transform or before a split: the parameter of a point on the curve, whether the curve is
// straight, the parameters of its turning points along the axes, the flags a projection can
// change, and the crossings of the curve with a plane.
//
// The plane crossings work on the signed distance of the curve from the plane, which for a
// rational curve is the quotient of two B-spline functions of the same knots (numerator: the
// weighted poles' distances, denominator: the weights).  Both are refined into Bezier pieces;
// the convex hull of a piece's coefficients bounds the distance there, so a piece whose
// numerator keeps one strict sign holds no crossing, a piece within the tolerance of the plane
// lies in it, and a piece with one sign change holds exactly one crossing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "splinecore.h"
#include "splinecore_internal.h"

using namespace splinecore;

namespace {

// The unweighted pole i.
V3 UnweightedPole(const ZDLbsp_curve& c, long i)
{
    V3 p = Load(c.poles + 3 * i);
    if (c.rational != 0 && c.weights != nullptr && c.weights[i] != 0.0)
        p = (1.0 / c.weights[i]) * p;
    return p;
}

double First(const ZDLbsp_curve& c)
{
    return c.knots[c.order - 1];
}

double Last(const ZDLbsp_curve& c)
{
    return c.knots[c.numPoles];
}

bool Point(const ZDLbsp_curve& c, double u, double* out, long* rc)
{
    BSCurveEvalDerivs(&c, u, 0, out, rc);
    return *rc == BSSUCC;
}

// Parameters in (First, Last) where C'(u) . e changes sign, each refined by bisection.  Every
// non-empty span is sampled 4 * order times, which separates the turning points of a span
// (a span of order k turns at most 2k - 3 times along any direction when it is rational).
bool TurningParams(const ZDLbsp_curve& c, const V3& e, std::vector<double>& out, long* rc)
{
    double d[6];
    auto slope = [&](double u, double& s) {
        BSCurveEvalDerivs(&c, u, 1, d, rc);
        s = d[3] * e.x + d[4] * e.y + d[5] * e.z;
        return *rc == BSSUCC;
    };
    const int samples = 4 * c.order;
    for (long k = c.order - 1; k < c.numPoles; ++k) {
        const double a = c.knots[k];
        const double z = c.knots[k + 1];
        if (!(z > a))
            continue;
        double prevU = a, prevS = 0.0;
        if (!slope(prevU, prevS))
            return false;
        for (int i = 1; i <= samples; ++i) {
            const double u = a + (z - a) * i / samples;
            double s = 0.0;
            if (!slope(u, s))
                return false;
            if (s == 0.0 && prevS != 0.0 && u > First(c) && u < Last(c)) {
                // A sample on the turning point itself.
                out.push_back(u);
            } else if ((prevS < 0.0 && s > 0.0) || (prevS > 0.0 && s < 0.0)) {
                double l = prevU, r = u, sl = prevS;
                for (int it = 0; it < 60 && r - l > 0.0; ++it) {
                    const double m = 0.5 * (l + r);
                    double sm = 0.0;
                    if (!slope(m, sm))
                        return false;
                    if ((sm < 0.0) == (sl < 0.0)) {
                        l = m;
                        sl = sm;
                    } else {
                        r = m;
                    }
                }
                const double root = 0.5 * (l + r);
                if (root > First(c) && root < Last(c))
                    out.push_back(root);
            }
            prevU = u;
            prevS = s;
        }
    }
    return true;
}

// One scalar B-spline pair (numerator, weight) refined until every knot of the domain has
// multiplicity order - 1; then span j's Bezier coefficients are entries j - p .. j.
struct ScalarSpline {
    std::vector<double> knots;
    std::vector<double> num;
    std::vector<double> w;
    int p = 0;

    void Insert(double u)
    {
        const long n = static_cast<long>(num.size());
        long k = p;
        while (k < n - 1 && !(u < knots[k + 1]))
            ++k;
        std::vector<double> nn(n + 1), nw(n + 1);
        for (long i = 0; i <= n; ++i) {
            if (i <= k - p) {
                nn[i] = num[i];
                nw[i] = w[i];
            } else if (i >= k + 1) {
                nn[i] = num[i - 1];
                nw[i] = w[i - 1];
            } else {
                const double den = knots[i + p] - knots[i];
                const double a = den > 0.0 ? (u - knots[i]) / den : 0.0;
                nn[i] = (1.0 - a) * num[i - 1] + a * num[i];
                nw[i] = (1.0 - a) * w[i - 1] + a * w[i];
            }
        }
        knots.insert(knots.begin() + k + 1, u);
        num.swap(nn);
        w.swap(nw);
    }

    void Refine(double lo, double hi)
    {
        std::vector<double> values;
        for (double k : knots)
            if (k >= lo && k <= hi && (values.empty() || values.back() != k))
                values.push_back(k);
        for (double v : values) {
            const long mult = std::count(knots.begin(), knots.end(), v);
            for (long m = mult; m < p; ++m)
                Insert(v);
        }
    }
};

struct ClipOutput {
    std::vector<double> roots;
    std::vector<double> overlapLo;
    std::vector<double> overlapHi;
};

// Value of a Bezier scalar at t in [0, 1] by de Casteljau.
double Bezier(std::vector<double> c, double t)
{
    for (size_t r = 1; r < c.size(); ++r)
        for (size_t i = 0; i + r < c.size(); ++i)
            c[i] = (1.0 - t) * c[i] + t * c[i + 1];
    return c[0];
}

void Split(const std::vector<double>& c, std::vector<double>& left, std::vector<double>& right)
{
    const size_t n = c.size();
    std::vector<double> work(c);
    left.assign(n, 0.0);
    right.assign(n, 0.0);
    for (size_t r = 0; r < n; ++r) {
        left[r] = work[0];
        right[n - 1 - r] = work[n - 1 - r];
        for (size_t i = 0; i + r + 1 < n; ++i)
            work[i] = 0.5 * (work[i] + work[i + 1]);
    }
}

void ClipPiece(const std::vector<double>& num, const std::vector<double>& w, double a, double b, double tol, int depth,
               ClipOutput& out)
{
    bool near = true, pos = true, neg = true;
    int changes = 0;
    int lastSign = 0;
    for (size_t i = 0; i < num.size(); ++i) {
        if (std::fabs(num[i]) > tol * w[i])
            near = false;
        if (!(num[i] > 0.0))
            pos = false;
        if (!(num[i] < 0.0))
            neg = false;
        const int s = num[i] > 0.0 ? 1 : (num[i] < 0.0 ? -1 : 0);
        if (s != 0) {
            if (lastSign != 0 && s != lastSign)
                ++changes;
            lastSign = s;
        }
    }
    if (near) {
        out.overlapLo.push_back(a);
        out.overlapHi.push_back(b);
        return;
    }
    if (pos || neg)
        return;
    if (changes == 1 && num.front() != 0.0 && num.back() != 0.0) {
        // Exactly one root: bisection on the polynomial itself.
        double l = 0.0, r = 1.0;
        const bool lowNeg = num.front() < 0.0;
        for (int it = 0; it < 80; ++it) {
            const double m = 0.5 * (l + r);
            const double v = Bezier(num, m);
            if ((v < 0.0) == lowNeg)
                l = m;
            else
                r = m;
        }
        out.roots.push_back(a + (b - a) * 0.5 * (l + r));
        return;
    }
    if (depth >= 48 || !(b - a > 0.0)) {
        out.roots.push_back(0.5 * (a + b));
        return;
    }
    std::vector<double> nl, nr, wl, wr;
    Split(num, nl, nr);
    Split(w, wl, wr);
    const double m = 0.5 * (a + b);
    ClipPiece(nl, wl, a, m, tol, depth + 1, out);
    ClipPiece(nr, wr, m, b, tol, depth + 1, out);
}

// Signed distance of the curve point at u from the plane n . x = offset.
bool PlaneDistance(const ZDLbsp_curve& c, const V3& n, double offset, double u, double& d, long* rc)
{
    double q[3];
    if (!Point(c, u, q, rc))
        return false;
    d = Dot(Load(q), n) - offset;
    return true;
}

// A stretch whose pieces all lie within the tolerance of the plane either lies in it (its
// distance is round-off throughout) or only comes near it: a touch, or a crossing at a shallow
// angle.  The second kind is one point: where the distance is least (found by golden-section
// search, the distance being unimodal there).
bool LiesInPlane(const ZDLbsp_curve& c, const V3& n, double offset, double tol, double a, double b, double& touch,
                 long* rc)
{
    *rc = BSSUCC;
    bool flat = true;
    for (int i = 1; i <= 7; ++i) {
        double d = 0.0;
        if (!PlaneDistance(c, n, offset, a + (b - a) * i / 8.0, d, rc))
            return false;
        if (std::fabs(d) > 1e-3 * tol)
            flat = false;
    }
    if (flat)
        return true;
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    double l = a, r = b;
    for (int it = 0; it < 100 && r - l > 0.0; ++it) {
        const double m1 = r - g * (r - l), m2 = l + g * (r - l);
        double d1 = 0.0, d2 = 0.0;
        if (!PlaneDistance(c, n, offset, m1, d1, rc) || !PlaneDistance(c, n, offset, m2, d2, rc))
            return false;
        if (std::fabs(d1) < std::fabs(d2))
            r = m2;
        else
            l = m1;
    }
    touch = 0.5 * (l + r);
    return false;
}

// A stretch end found by subdivision lies where the distance rose above the tolerance, which
// at a shallow angle is well past where the curve leaves the plane.  The end is moved to the
// boundary of the flat part (distance within round-off) by bisection between a flat parameter
// inside the stretch and a parameter outside it that is not flat.
double FlatEnd(const ZDLbsp_curve& c, const V3& n, double offset, double tol, double end, double inside, double limit)
{
    long rc = BSSUCC;
    auto flat = [&](double u) {
        double d = 0.0;
        return PlaneDistance(c, n, offset, u, d, &rc) && std::fabs(d) <= 1e-3 * tol;
    };
    double in = inside, out = end;
    if (flat(end)) {
        out = end - (inside - end);
        out = (inside > end) ? std::max(out, limit) : std::min(out, limit);
        if (flat(out))
            return out == limit ? limit : end;
        in = end;
    }
    for (int it = 0; it < 80; ++it) {
        const double m = 0.5 * (in + out);
        if (flat(m))
            in = m;
        else
            out = m;
    }
    return in;
}

}  // namespace

extern "C" void BSCurvePointParam(long* rc, const ZDLbsp_curve* curve, const double* point, double* param,
                                  int16_t* found)
{
    if (rc == nullptr)
        return;
    if (point == nullptr || param == nullptr || found == nullptr || CheckCurve(curve) != BSSUCC) {
        *rc = BSINARG;
        return;
    }
    *found = 0;
    double u = 0.0, foot[3], distance = 0.0;
    BSProjectPointOnCurve(curve, point, &u, foot, &distance, rc);
    if (*rc != BSSUCC)
        return;
    *param = u;
    *found = distance <= DistanceTol() ? 1 : 0;
}

extern "C" void BSCurveIsLine(const ZDLbsp_curve* curve, int16_t* isLine, double* point1, double* point2, long* rc)
{
    if (rc == nullptr)
        return;
    if (isLine == nullptr || point1 == nullptr || point2 == nullptr || CheckCurve(curve) != BSSUCC) {
        *rc = BSINARG;
        return;
    }
    *rc = BSSUCC;
    *isLine = 0;
    const ZDLbsp_curve& c = *curve;
    const double tol = DistanceTol();
    const V3 p0 = UnweightedPole(c, 0);
    long far = 0;
    double farDistance = 0.0;
    for (long i = 1; i < c.numPoles; ++i) {
        const double d = Norm(UnweightedPole(c, i) - p0);
        if (d > farDistance) {
            farDistance = d;
            far = i;
        }
    }
    if (farDistance <= tol) {
        // Every pole on one point: a line of no length.
        *isLine = 1;
        Store(p0, point1);
        Store(p0, point2);
        return;
    }
    const V3 e = (1.0 / farDistance) * (UnweightedPole(c, far) - p0);
    for (long i = 1; i < c.numPoles; ++i) {
        const V3 d = UnweightedPole(c, i) - p0;
        if (Norm(d - Dot(d, e) * e) > tol)
            return;
    }
    // The extent of the curve along the line: its ends and its turning points (a curve that
    // runs back along itself covers less than its poles do).
    std::vector<double> params{First(c), Last(c)};
    if (!TurningParams(c, e, params, rc))
        return;
    double lo = INFINITY, hi = -INFINITY;
    for (double u : params) {
        double q[3];
        if (!Point(c, u, q, rc))
            return;
        const double t = Dot(Load(q) - p0, e);
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    *isLine = 1;
    Store(p0 + lo * e, point1);
    Store(p0 + hi * e, point2);
}

extern "C" void BSCurveExtremaParams(const ZDLbsp_curve* curve, long* count, double* params, long* rc)
{
    if (rc == nullptr)
        return;
    if (count == nullptr || *count < 0 || (*count > 0 && params == nullptr) || CheckCurve(curve) != BSSUCC) {
        *rc = BSINARG;
        return;
    }
    const long room = *count;
    *count = 0;
    std::vector<double> found;
    const V3 axes[3] = {V3{1, 0, 0}, V3{0, 1, 0}, V3{0, 0, 1}};
    for (const V3& e : axes)
        if (!TurningParams(*curve, e, found, rc))
            return;
    std::sort(found.begin(), found.end());
    const double span = Last(*curve) - First(*curve);
    std::vector<double> unique;
    for (double u : found)
        if (unique.empty() || u - unique.back() > BSTolerances[4] * (1.0 + span))
            unique.push_back(u);
    if (static_cast<long>(unique.size()) > room) {
        *rc = BSNOROOM;
        return;
    }
    std::copy(unique.begin(), unique.end(), params);
    *count = static_cast<long>(unique.size());
    *rc = BSSUCC;
}

extern "C" void BSCurveAfterProjection(ZDLbsp_curve* curve, long* rc)
{
    if (rc == nullptr)
        return;
    if (CheckCurve(curve) != BSSUCC) {
        *rc = BSINARG;
        return;
    }
    ZDLbsp_curve& c = *curve;
    long scope = 0;
    double normal[3];
    BSScopeOfPoints(c.numPoles, c.poles, c.rational != 0 ? c.weights : nullptr, &scope, normal, rc);
    if (*rc != BSSUCC)
        return;
    c.planar = scope == 3 ? 1 : 0;
    double a[3], b[3];
    if (!Point(c, First(c), a, rc) || !Point(c, Last(c), b, rc))
        return;
    c.closed = Norm(Load(a) - Load(b)) <= DistanceTol() ? 1 : 0;
    // A projection that closed an open curve does not make it periodic; one that opened a
    // periodic curve ends its periodicity.
    if (c.closed == 0)
        c.periodic = 0;
    *rc = BSSUCC;
}

extern "C" void BSCurveClipByPlanes(long* rc, const ZDLbsp_curve* curve, const double* planePoint,
                                    const double* planeNormal, long* numCrossings, double* crossPoints,
                                    double* crossParams, long* numOverlaps, double* overlapStart, double* overlapEnd)
{
    if (rc == nullptr)
        return;
    if (planePoint == nullptr || planeNormal == nullptr || numCrossings == nullptr || crossPoints == nullptr ||
        crossParams == nullptr || numOverlaps == nullptr || overlapStart == nullptr || overlapEnd == nullptr ||
        CheckCurve(curve) != BSSUCC) {
        *rc = BSINARG;
        return;
    }
    *numCrossings = 0;
    *numOverlaps = 0;
    const V3 n0 = Load(planeNormal);
    const double nl = Norm(n0);
    if (!(nl > BSTolerances[6])) {
        *rc = BSDEGENERATE;
        return;
    }
    const V3 n = (1.0 / nl) * n0;
    const double offset = Dot(Load(planePoint), n);
    const ZDLbsp_curve& c = *curve;
    ScalarSpline s;
    s.p = c.order - 1;
    s.knots.assign(c.knots, c.knots + c.numKnots);
    s.num.resize(c.numPoles);
    s.w.resize(c.numPoles);
    for (long i = 0; i < c.numPoles; ++i) {
        const double wi = c.rational != 0 && c.weights != nullptr ? c.weights[i] : 1.0;
        s.num[i] = Dot(Load(c.poles + 3 * i), n) - wi * offset;
        s.w[i] = wi;
    }
    const double lo = First(c), hi = Last(c);
    if (s.p > 0)
        s.Refine(lo, hi);
    ClipOutput out;
    const double tol = DistanceTol();
    for (size_t j = s.p; j + 1 < s.knots.size() && j < s.num.size(); ++j) {
        const double a = s.knots[j], b = s.knots[j + 1];
        if (!(b > a) || a < lo || b > hi)
            continue;
        std::vector<double> num(s.num.begin() + (j - s.p), s.num.begin() + j + 1);
        std::vector<double> w(s.w.begin() + (j - s.p), s.w.begin() + j + 1);
        ClipPiece(num, w, a, b, tol, 0, out);
    }
    // Overlap pieces that follow one another are one stretch; a stretch shorter than the
    // tolerance is a touching point.
    std::vector<double> olo, ohi;
    for (size_t i = 0; i < out.overlapLo.size(); ++i) {
        if (!olo.empty() && out.overlapLo[i] <= ohi.back())
            ohi.back() = std::max(ohi.back(), out.overlapHi[i]);
        else {
            olo.push_back(out.overlapLo[i]);
            ohi.push_back(out.overlapHi[i]);
        }
    }
    std::vector<double> roots = out.roots;
    std::vector<double> keptLo, keptHi;
    for (size_t i = 0; i < olo.size(); ++i) {
        double a[3], b[3];
        if (!Point(c, olo[i], a, rc) || !Point(c, ohi[i], b, rc))
            return;
        double touch = 0.0;
        if (!LiesInPlane(c, n, offset, tol, olo[i], ohi[i], touch, rc)) {
            if (*rc != BSSUCC)
                return;
            roots.push_back(touch);
        } else if (Norm(Load(a) - Load(b)) <= tol) {
            roots.push_back(0.5 * (olo[i] + ohi[i]));
        } else {
            const double mid = 0.5 * (olo[i] + ohi[i]);
            keptLo.push_back(FlatEnd(c, n, offset, tol, olo[i], mid, lo));
            keptHi.push_back(FlatEnd(c, n, offset, tol, ohi[i], mid, hi));
        }
    }
    std::sort(roots.begin(), roots.end());
    // A crossing found twice (at a joint of two pieces), or at the end of a stretch, counts once.
    std::vector<double> params;
    std::vector<V3> points;
    for (double u : roots) {
        double q[3];
        if (!Point(c, u, q, rc))
            return;
        const V3 p = Load(q);
        bool dup = !points.empty() && Norm(points.back() - p) <= tol &&
                   std::fabs(params.back() - u) <= 1e-9 * (1.0 + std::fabs(hi - lo));
        for (size_t k = 0; k < keptLo.size() && !dup; ++k)
            if (u >= keptLo[k] && u <= keptHi[k])
                dup = true;
        if (dup)
            continue;
        params.push_back(u);
        points.push_back(p);
    }
    const long room = c.numPoles;
    if (static_cast<long>(params.size()) > room || static_cast<long>(keptLo.size()) > room) {
        *rc = BSNOROOM;
        return;
    }
    for (size_t i = 0; i < params.size(); ++i) {
        crossParams[i] = params[i];
        Store(points[i], crossPoints + 3 * i);
    }
    std::copy(keptLo.begin(), keptLo.end(), overlapStart);
    std::copy(keptHi.begin(), keptHi.end(), overlapEnd);
    *numCrossings = static_cast<long>(params.size());
    *numOverlaps = static_cast<long>(keptLo.size());
    *rc = BSSUCC;
}
