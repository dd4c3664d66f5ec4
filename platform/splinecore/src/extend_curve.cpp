// Extension of open curves beyond their ends: by arc length along the end piece's own
// continuation (conics by the same ellipse), or up to a given point.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "fit_rational_core.h"

namespace splinecore {
namespace {

using ext::OwnedCurve;

// Homogeneous point (x·w, y·w, z·w, w).
struct H4 {
    double v[4];
};

bool endsMeet(const ZDLbsp_curve* c)
{
    if (c->closed)
        return true;
    return Norm(ext::pointAt(c, ext::firstParam(c)) - ext::pointAt(c, ext::lastParam(c))) <= DistanceTol();
}

// Reverses a record in place, keeping its parameter domain.
void reverseInPlace(ZDLbsp_curve* c)
{
    const int n = c->numPoles;
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        for (int d = 0; d < 3; ++d)
            std::swap(c->poles[3 * i + d], c->poles[3 * j + d]);
        if (c->rational)
            std::swap(c->weights[i], c->weights[j]);
    }
    const int m = n + c->order;
    const double s = c->knots[c->order - 1] + c->knots[n];
    for (int i = 0, j = m - 1; i <= j; ++i, --j) {
        const double a = s - c->knots[i], b = s - c->knots[j];
        c->knots[i] = b;
        c->knots[j] = a;
    }
}

// A clamped working copy of the curve with room for extra poles, run so that the end to
// extend is its last end.
long workingCopy(const ZDLbsp_curve* curve, bool atStart, long extra, OwnedCurve& out)
{
    long rc = ext::copyOf(curve, out, extra + curve->order);
    if (rc != 0)
        return rc;
    BSMakeEndKnotsMultiple(&rc, out.get());
    if (rc != 0)
        return rc;
    if (atStart)
        reverseInPlace(out.get());
    return BSSUCC;
}

// The homogeneous Bezier poles of the last non-empty span [a, b] of a clamped curve.
long lastSpan(const ZDLbsp_curve* c, std::vector<H4>& bez, double& a, double& b)
{
    const int p = c->order - 1;
    int k = c->numPoles - 1;
    while (k > p && !(c->knots[k + 1] > c->knots[k]))
        --k;
    a = c->knots[k];
    b = c->knots[k + 1];
    OwnedCurve part;
    long rc = part.alloc(c->order, c->numPoles, c->rational != 0);
    if (rc != 0)
        return rc;
    int16_t flag = 0;
    BSCurvePartBetweenParams(&rc, c, &a, &b, part.get(), &flag);
    if (rc != 0)
        return rc;
    if (part->numPoles != c->order)
        return BSBADRECORD;
    bez.resize(static_cast<size_t>(c->order));
    for (int i = 0; i < c->order; ++i) {
        for (int d = 0; d < 3; ++d)
            bez[i].v[d] = part->poles[3 * i + d];
        bez[i].v[3] = part->rational ? part->weights[i] : 1.0;
    }
    return BSSUCC;
}

// Blossom of the span's polynomial at the p arguments x (span [a, b]).
H4 blossom(const std::vector<H4>& bez, double a, double b, const double* x)
{
    std::vector<H4> w = bez;
    const int p = static_cast<int>(bez.size()) - 1;
    for (int k = 0; k < p; ++k) {
        const double tau = (x[k] - a) / (b - a);
        for (int i = 0; i < p - k; ++i)
            for (int d = 0; d < 4; ++d)
                w[i].v[d] = (1 - tau) * w[i].v[d] + tau * w[i + 1].v[d];
    }
    return w[0];
}

// The continuation of the span over [c0, c1] as Bezier poles.
std::vector<H4> continuation(const std::vector<H4>& bez, double a, double b, double c0, double c1)
{
    const int p = static_cast<int>(bez.size()) - 1;
    std::vector<H4> out(static_cast<size_t>(p + 1));
    double x[core::kMaxOrder];
    for (int i = 0; i <= p; ++i) {
        for (int k = 0; k < p; ++k)
            x[k] = k < p - i ? c0 : c1;
        out[i] = blossom(bez, a, b, x);
    }
    return out;
}

// The curve with Bezier pieces (homogeneous, each starting where the previous ended) appended
// at its clamped end, the pieces ending at the breakpoints.
long appendPieces(const ZDLbsp_curve* c, const std::vector<std::vector<H4>>& pieces, const std::vector<double>& breaks,
                  bool rational, OwnedCurve& out)
{
    const int p = c->order - 1;
    const int n = c->numPoles;
    const int m = static_cast<int>(pieces.size());
    const int n2 = n + m * p;
    long rc = out.alloc(c->order, n2, rational);
    if (rc != 0)
        return rc;
    ZDLbsp_curve* r = out.get();
    std::memcpy(r->poles, c->poles, sizeof(double) * 3 * n);
    if (rational)
        for (int i = 0; i < n; ++i)
            r->weights[i] = c->rational ? c->weights[i] : 1.0;
    int at = n;
    for (const auto& piece : pieces)
        for (int i = 1; i <= p; ++i, ++at) {
            for (int d = 0; d < 3; ++d)
                r->poles[3 * at + d] = piece[i].v[d];
            if (rational)
                r->weights[at] = piece[i].v[3];
        }
    std::memcpy(r->knots, c->knots, sizeof(double) * (n + p));
    int k = n + p;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < p; ++i)
            r->knots[k++] = breaks[j + 1];
    r->knots[k] = breaks[m];
    r->periodic = 0;
    r->nonUniform = 1;
    r->planar = c->planar;
    r->closed = 0;
    return BSSUCC;
}

bool weightsPositive(const std::vector<std::vector<H4>>& pieces)
{
    for (const auto& pc : pieces)
        for (const H4& h : pc)
            if (!(h.v[3] > 0.0))
                return false;
    return true;
}

// The continuation over [b, c] split into the fewest pieces (at most 6) whose weights stay
// positive; false when no split gives that (the continuation passes through infinity).
bool continuationPieces(const std::vector<H4>& bez, double a, double b, double c, std::vector<std::vector<H4>>& pieces,
                        std::vector<double>& breaks)
{
    for (int m = 1; m <= 6; ++m) {
        pieces.clear();
        breaks.clear();
        for (int j = 0; j <= m; ++j)
            breaks.push_back(j == m ? c : b + (c - b) * j / m);
        for (int j = 0; j < m; ++j)
            pieces.push_back(continuation(bez, a, b, breaks[j], breaks[j + 1]));
        if (weightsPositive(pieces))
            return true;
    }
    return false;
}

// Conic ends: the exact elliptic arc that carries the curve on, as Bezier pieces.
struct Conic {
    bool is = false;
    double center[3], majorEnd[3], minorEnd[3], sweep = 0, startAngle = 0;
};

Conic conicOf(const ZDLbsp_curve* c)
{
    Conic k;
    int16_t kind = 0;
    long rc = 0;
    double major = 0, minor = 0, normal[3], other[3];
    BSCurveIsConic(c, &kind, k.center, &major, &minor, normal, &k.sweep, k.majorEnd, other, k.minorEnd, &k.startAngle,
                   &rc);
    k.is = rc == 0 && (kind == BS_CONIC_ELLIPSE || kind == BS_CONIC_CIRCLE) && !c->closed;
    return k;
}

// The arc of the conic from the curve's end over `sweep`, into a new record.
long conicArc(const Conic& k, double sweep, const double* startPoint, OwnedCurve& arc)
{
    long rc = arc.alloc(3, 9, true);
    if (rc != 0)
        return rc;
    int16_t kind = 0;
    const double from = k.startAngle + k.sweep;
    BSConicToCurve(k.center, k.majorEnd, k.minorEnd, from, sweep, 0, 0, 0, nullptr, startPoint, nullptr, &kind,
                   arc.get(), &rc);
    return rc;
}

// Angle of a point on the conic, counted in its sense from the end of the curve, in (0, 2pi].
double sweepTo(const Conic& k, const V3& q)
{
    const V3 c = Load(k.center), a = Load(k.majorEnd) - c, b = Load(k.minorEnd) - c;
    // Solve q - c = a cos t + b sin t in the plane of a and b.
    const double aa = Dot(a, a), ab = Dot(a, b), bb = Dot(b, b);
    const V3 d = q - c;
    const double da = Dot(d, a), db = Dot(d, b), det = aa * bb - ab * ab;
    const double cs = (da * bb - db * ab) / det, sn = (db * aa - da * ab) / det;
    double s = std::atan2(sn, cs) - (k.startAngle + k.sweep);
    while (s <= 0)
        s += kTwoPi;
    while (s > kTwoPi)
        s -= kTwoPi;
    return s;
}

// Pieces of a conic arc record, scaled to continue a homogeneous end of weight wEnd.
void arcPieces(const ZDLbsp_curve* arc, double a, double b, double wEnd, std::vector<std::vector<H4>>& pieces,
               std::vector<double>& breaks)
{
    pieces.clear();
    breaks.assign(1, b);
    const int count = (arc->numPoles - 1) / 2;
    for (int j = 0; j < count; ++j) {
        std::vector<H4> pc(3);
        for (int i = 0; i < 3; ++i) {
            const int idx = 2 * j + i;
            for (int d = 0; d < 3; ++d)
                pc[i].v[d] = wEnd * arc->poles[3 * idx + d];
            pc[i].v[3] = wEnd * arc->weights[idx];
        }
        pieces.push_back(pc);
        breaks.push_back(b + (b - a) * (j + 1));
    }
}

// The extension of a working copy (end to extend last) by the distance; *reached the length
// added.  rc 5 with the farthest extension the end allows.
long extendEnd(const ZDLbsp_curve* w, double dist, OwnedCurve& out, double* reached)
{
    *reached = 0.0;
    std::vector<H4> bez;
    double a = 0, b = 0;
    long rc = lastSpan(w, bez, a, b);
    if (rc != 0)
        return rc;
    double d[6];
    ext::evalAt(w, b, 1, d);
    const double speed = Norm(Load(d + 3));
    if (!(dist > 0.0) || !(speed > DistanceTol() * 1e-6)) {
        rc = ext::copyOf(w, out);
        return rc != 0 ? rc : BSNOTEXTENDABLE;
    }
    std::vector<std::vector<H4>> pieces;
    std::vector<double> breaks;
    const double wEnd = w->rational ? w->weights[w->numPoles - 1] : 1.0;
    const Conic k = w->order == 3 && w->rational ? conicOf(w) : Conic{};
    long status = BSSUCC;
    if (k.is) {
        // The rest of the ellipse is what the conic can add before it closes on its start.
        OwnedCurve rest;
        rc = conicArc(k, kTwoPi - k.sweep, d, rest);
        if (rc != 0)
            return rc;
        double total = 0.0, u0 = ext::firstParam(rest.get()), u1 = ext::lastParam(rest.get());
        BSArcLength(&rc, nullptr, rest.get(), &u0, &u1, nullptr, &total);
        if (rc != 0)
            return rc;
        double sweep = kTwoPi - k.sweep;
        if (dist < total) {
            double u = 0.0;
            BSPointAtDistance(&rc, rest.get(), &u0, &dist, nullptr, &u);
            if (rc != 0)
                return rc;
            sweep = std::fmin(sweepTo(k, ext::pointAt(rest.get(), u)), kTwoPi - k.sweep);
            *reached = dist;
        } else {
            *reached = total;
            status = BSNOTEXTENDABLE;
        }
        OwnedCurve arc;
        rc = conicArc(k, sweep, d, arc);
        if (rc != 0)
            return rc;
        arcPieces(arc.get(), a, b, wEnd, pieces, breaks);
        rc = appendPieces(w, pieces, breaks, true, out);
        return rc != 0 ? rc : status;
    }
    // Bracket the parameter that reaches the distance along the continuation.
    const double h = b - a;
    double c = b + std::fmax(dist / speed, 1e-3 * h);
    double length = 0.0;
    double lastGood = b;
    for (int iter = 0; iter < 60; ++iter) {
        if (!continuationPieces(bez, a, b, c, pieces, breaks)) {
            c = lastGood + 0.5 * (c - lastGood);
            if (c - lastGood < 1e-9 * h)
                break;
            continue;
        }
        OwnedCurve trial;
        rc = appendPieces(w, pieces, breaks, w->rational != 0, trial);
        if (rc != 0)
            return rc;
        double u0 = b;
        BSArcLength(&rc, nullptr, trial.get(), &u0, &c, nullptr, &length);
        if (rc != 0)
            return rc;
        lastGood = c;
        if (length >= dist || c - b > 1e6 * h)
            break;
        c = b + 2.0 * (c - b);
    }
    if (lastGood == b) {
        rc = ext::copyOf(w, out);
        return rc != 0 ? rc : BSNOTEXTENDABLE;
    }
    c = lastGood;
    if (length >= dist) {
        // The exact parameter, walked along the bracketing continuation.
        continuationPieces(bez, a, b, c, pieces, breaks);
        OwnedCurve trial;
        rc = appendPieces(w, pieces, breaks, w->rational != 0, trial);
        if (rc != 0)
            return rc;
        double u0 = b, target = c;
        BSPointAtDistance(&rc, trial.get(), &u0, &dist, nullptr, &target);
        if (rc != 0 && rc != BSNOTEXTENDABLE)
            return rc;
        c = target;
        *reached = dist;
    } else {
        *reached = length;
        status = BSNOTEXTENDABLE;
    }
    if (!continuationPieces(bez, a, b, c, pieces, breaks))
        return BSNOTEXTENDABLE;
    rc = appendPieces(w, pieces, breaks, w->rational != 0, out);
    return rc != 0 ? rc : status;
}

// Which end the point names: 0 start, 1 end, -1 neither.
int whichEnd(const ZDLbsp_curve* c, const double* endPoint)
{
    const V3 e = Load(endPoint);
    const double ds = Norm(ext::pointAt(c, ext::firstParam(c)) - e);
    const double de = Norm(ext::pointAt(c, ext::lastParam(c)) - e);
    const double tol = DistanceTol();
    if (ds > tol && de > tol)
        return -1;
    return ds < de ? 0 : 1;
}

// Puts the working result back into the caller's record (turned back for a start end).  The
// knots between the old end and the added pieces go again wherever the join is smooth enough
// for that to leave the shape as it is, so a polygon's last side simply grows.
long deliver(OwnedCurve& r, bool atStart, ZDLbsp_curve* result, long oldPoles)
{
    long rc = 0;
    if (r->numPoles > oldPoles) {
        OwnedCurve tidy;
        rc = tidy.alloc(r->order, r->numPoles, r->rational != 0);
        if (rc != 0)
            return rc;
        long removed = 0;
        BSRemoveKnotsNoChange(r.get(), oldPoles, r->numPoles - 1, 1e-3 * DistanceTol(), tidy.get(), &removed, nullptr,
                              &rc);
        if (rc != 0)
            return rc;
        tidy->planar = r->planar;
        tidy->closed = r->closed;
        r = std::move(tidy);
    }
    if (atStart)
        reverseInPlace(r.get());
    BSCopyCurve(&rc, r.get(), result);
    return rc;
}

long extendByDistance(const ZDLbsp_curve* curve, const double* endPoint, double distance, ZDLbsp_curve* result,
                      double* reached)
{
    *reached = 0.0;
    if (CheckCurve(curve) != BSSUCC || !endPoint || !result || !std::isfinite(distance))
        return BSINARG;
    const int end = whichEnd(curve, endPoint);
    if (end < 0)
        return BSINARG;
    OwnedCurve w, r;
    long rc = workingCopy(curve, end == 0, 0, w);
    if (rc != 0)
        return rc;
    long status = BSSUCC;
    if (endsMeet(curve)) {
        rc = ext::copyOf(w.get(), r);
        status = BSNOTEXTENDABLE;
    } else {
        rc = extendEnd(w.get(), distance, r, reached);
        if (rc == BSNOTEXTENDABLE) {
            status = rc;
            rc = 0;
        }
    }
    if (rc != 0)
        return rc;
    rc = deliver(r, end == 0, result, curve->numPoles);
    return rc != 0 ? rc : status;
}

long extendToPoint(const ZDLbsp_curve* curve, const double* endPoint, const double* point, ZDLbsp_curve* result)
{
    if (CheckCurve(curve) != BSSUCC || !endPoint || !point || !result)
        return BSINARG;
    const int end = whichEnd(curve, endPoint);
    if (end < 0)
        return BSINARG;
    if (endsMeet(curve))
        return BSNOTEXTENDABLE;
    OwnedCurve w, r;
    long rc = workingCopy(curve, end == 0, 0, w);
    if (rc != 0)
        return rc;
    const ZDLbsp_curve* c = w.get();
    const V3 target = Load(point);
    double d[6];
    const double b = ext::lastParam(c);
    ext::evalAt(c, b, 1, d);
    const V3 e = Load(d), D = Load(d + 3);
    const double tol = DistanceTol();
    const double gap = Norm(target - e);
    if (gap <= tol)
        return BSNOTEXTENDABLE;
    // The natural continuation, when the point lies on it.
    double along = 0.0;
    OwnedCurve natural;
    if (Dot(target - e, D) > 0.0) {
        // Walk far enough along the continuation to pass the point, then project onto it.
        OwnedCurve probe;
        double reached = 0.0;
        rc = extendEnd(c, 2.0 * gap + tol, probe, &reached);
        if (rc != 0 && rc != BSNOTEXTENDABLE)
            return rc;
        double u = 0.0, foot[3], miss = 0.0;
        BSProjectPointOnCurve(probe.get(), point, &u, foot, &miss, &rc);
        if (rc != 0)
            return rc;
        if (miss <= tol && u > b) {
            double u0 = b;
            BSArcLength(&rc, nullptr, probe.get(), &u0, &u, nullptr, &along);
            if (rc != 0)
                return rc;
            rc = extendEnd(c, along, natural, &reached);
            if (rc != 0 && rc != BSNOTEXTENDABLE)
                return rc;
            if (rc == 0) {
                ZDLbsp_curve* nc = natural.get();
                const int last = nc->numPoles - 1;
                const double wl = nc->rational ? nc->weights[last] : 1.0;
                Store(wl * target, nc->poles + 3 * last);
            } else {
                natural.reset();
            }
        }
    }
    if (natural)
        return deliver(natural, end == 0, result, curve->numPoles);
    // Otherwise one piece of the curve's order leaves the end along its tangent.
    std::vector<H4> bez;
    double a = 0, bb = 0;
    rc = lastSpan(c, bez, a, bb);
    if (rc != 0)
        return rc;
    const int p = c->order - 1;
    const double speed = Norm(D);
    if (!(speed > 0.0))
        return BSNOTEXTENDABLE;
    const double span = gap / speed;
    const double wEnd = c->rational ? c->weights[c->numPoles - 1] : 1.0;
    std::vector<H4> piece(static_cast<size_t>(p + 1));
    const V3 q1 = p == 1 ? target : e + (span / p) * D;
    for (int i = 0; i <= p; ++i) {
        V3 q = i == 0 ? e : (i == 1 ? q1 : q1 + (static_cast<double>(i - 1) / (p - 1)) * (target - q1));
        for (int dd = 0; dd < 3; ++dd)
            piece[i].v[dd] = wEnd * (&q.x)[dd];
        piece[i].v[3] = wEnd;
    }
    for (int dd = 0; dd < 3; ++dd)
        piece[0].v[dd] = c->poles[3 * (c->numPoles - 1) + dd];
    std::vector<std::vector<H4>> pieces{piece};
    std::vector<double> breaks{b, b + span};
    rc = appendPieces(c, pieces, breaks, c->rational != 0, r);
    if (rc != 0)
        return rc;
    return deliver(r, end == 0, result, curve->numPoles);
}

}  // namespace
}  // namespace splinecore

using namespace splinecore;

extern "C" void BSExtendCurveByDistance(const ZDLbsp_curve* curve, const double* endPoint, double distance,
                                        ZDLbsp_curve* result, double* reached, long* rc)
{
    if (!rc)
        return;
    double got = 0.0;
    try {
        *rc = reached ? extendByDistance(curve, endPoint, distance, result, &got) : BSINARG;
    } catch (const std::bad_alloc&) {
        *rc = BSNOMEMORY;
    }
    if (reached)
        *reached = got;
}

extern "C" void BSExtendCurveToPoint(long* rc, const ZDLbsp_curve* curve, const double* endPoint, const double* point,
                                     ZDLbsp_curve* result)
{
    if (!rc)
        return;
    try {
        *rc = extendToPoint(curve, endPoint, point, result);
    } catch (const std::bad_alloc&) {
        *rc = BSNOMEMORY;
    }
}

extern "C" void BSExtendCurve(const ZDLbsp_curve* curve, double distance, int16_t* end, ZDLbsp_curve** result,
                              long mode, long* rc)
{
    (void)mode;
    if (!rc)
        return;
    if (result)
        *result = nullptr;
    if (CheckCurve(curve) != BSSUCC || !end || !result || (*end != 0 && *end != 1 && *end != 2)) {
        *rc = BSINARG;
        return;
    }
    try {
        const bool doStart = *end != 1, doEnd = *end != 0;
        bool startOk = !doStart, endOk = !doEnd;
        ext::OwnedCurve current;
        long r = ext::copyOf(curve, current);
        for (int pass = 0; pass < 2 && r == 0; ++pass) {
            if ((pass == 0 && !doStart) || (pass == 1 && !doEnd))
                continue;
            const ZDLbsp_curve* c = current.get();
            ext::OwnedCurve next;
            r = next.alloc(c->order, c->numPoles + 6 * c->order - 3, c->rational != 0);
            if (r != 0)
                break;
            double at[3], reached = 0.0;
            ext::evalAt(c, pass == 0 ? ext::firstParam(c) : ext::lastParam(c), 0, at);
            r = extendByDistance(c, at, distance, next.get(), &reached);
            if (r == 0)
                (pass == 0 ? startOk : endOk) = true;
            if (r == BSNOTEXTENDABLE)
                r = 0;
            if (r == 0)
                current = std::move(next);
        }
        if (r == 0 && (!startOk || !endOk))
            r = BSNOTEXTENDABLE;
        *end = static_cast<int16_t>(doStart && doEnd ? (startOk && endOk ? 2
                                                        : startOk        ? 0
                                                        : endOk          ? 1
                                                                         : -1)
                                                     : (startOk && endOk ? *end : -1));
        if (r == 0)
            *result = current.release();
        *rc = r;
    } catch (const std::bad_alloc&) {
        *rc = BSNOMEMORY;
    }
}
