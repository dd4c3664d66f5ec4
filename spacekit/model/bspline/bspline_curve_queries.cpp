// Queries of spatial B-spline curves through the spline library's interchange curve: end
// points, point and tangent, the parameter of a position, the box of the poles and reversal.
#include "model_support.h"

#include <algorithm>
#include <vector>

using namespace spacekit;

namespace {

bool Readable(const GBspCurve* b)
{
    return b != nullptr && b->pPoles != nullptr && b->pKnots != nullptr && b->order >= 1 && b->numPoles >= 1 &&
           b->numKnots == b->numPoles + b->order && (b->rational != 1 || b->pWeights != nullptr);
}

// The curve as a temporary interchange curve held by `curve`.
bool ToLibrary(const GBspCurve& b, LibraryCurve& curve, Status& st)
{
    long nested = ZK_OK;
    ZKGBspCurveToZDLbsp_curve(&b, curve.address(), &nested);
    return st.Take(nested);
}

bool Evaluate(const ZDLbsp_curve* c, double u, long derivs, double* out, Status& st)
{
    long rc = BSSUCC;
    BSCurveEvalDerivs(c, u, derivs, out, &rc);
    return st.Library(rc);
}

}  // namespace

void ZKGetGBspCurveEndPts(const GBspCurve* bsp, tagGPosition* start, tagGPosition* end, long* status)
{
    Status st(status);
    if (!Readable(bsp) || start == nullptr || end == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve curve(st);
    if (!ToLibrary(*bsp, curve, st))
        return;
    double a[3], b[3];
    if (Evaluate(curve.get(), bsp->pKnots[bsp->order - 1], 0, a, st) &&
        Evaluate(curve.get(), bsp->pKnots[bsp->numPoles], 0, b, st)) {
        *start = Pos(a[0], a[1], a[2]);
        *end = Pos(b[0], b[1], b[2]);
    }
}

void ZKGBspCurvePtTan(const GBspCurve* bsp, double u, tagGPosition* point, tagGUnitVector* tangent, long* status)
{
    Status st(status);
    if (!Readable(bsp) || point == nullptr || tangent == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve curve(st);
    double out[6];
    if (!ToLibrary(*bsp, curve, st) || !Evaluate(curve.get(), u, 1, out, st))
        return;
    *point = Pos(out[0], out[1], out[2]);
    const tagGVector d = Vec(out[3], out[4], out[5]);
    const double len = Length(d);
    if (len < kTiny) {
        st.Fail(ZK_NO_TANGENT);
        return;
    }
    *tangent = Unit(d);
}

void ZKGetGBspCurveParFromGPosition(const GBspCurve* bsp, const tagGPosition* p, double* u, long* status)
{
    Status st(status);
    if (!Readable(bsp) || p == nullptr || u == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve curve(st);
    if (!ToLibrary(*bsp, curve, st))
        return;
    double param = 0.0;
    long rc = BSSUCC;
    BSProjectPointOnCurve(curve.get(), Raw(*p), &param, nullptr, nullptr, &rc);
    if (st.Library(rc))
        *u = param;
}

void ZKBspCurveRangeBox(const GBspCurve* bsp, tagGBox* box, long* status)
{
    Status st(status);
    if (!Readable(bsp) || box == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGBox b = BuildBox(bsp->pPoles[0]);
    for (std::uint32_t i = 1; i < bsp->numPoles; ++i)
        b |= BuildBox(bsp->pPoles[i]);
    *box = b;
}

void ZKGBspCurveReverse(const GBspCurve* from, GBspCurve* to, long* status)
{
    Status st(status);
    if (!Readable(from) || to == nullptr || to->pPoles == nullptr || to->pKnots == nullptr ||
        (from->rational != 0 && to->pWeights == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::uint32_t n = from->numPoles;
    const std::uint32_t k = from->numKnots;
    // Copies first: the source may be the destination.
    std::vector<tagGPosition> poles(from->pPoles, from->pPoles + n);
    std::vector<double> knots(from->pKnots, from->pKnots + k);
    std::vector<double> weights;
    if (from->rational != 0)
        weights.assign(from->pWeights, from->pWeights + n);
    const double a = knots[from->order - 1];
    const double b = knots[n];
    to->length = from->length;
    to->numPoles = n;
    to->numKnots = k;
    to->order = from->order;
    to->form = from->form;
    to->scope = from->scope;
    to->properties = from->properties;
    to->rational = from->rational;
    to->pCurve = nullptr;
    for (std::uint32_t i = 0; i < n; ++i) {
        to->pPoles[i] = poles[n - 1 - i];
        if (from->rational != 0)
            to->pWeights[i] = weights[n - 1 - i];
    }
    for (std::uint32_t i = 0; i < k; ++i)
        to->pKnots[i] = a + b - knots[k - 1 - i];
}
