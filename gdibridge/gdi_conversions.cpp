// The conversions between the GDI types and the value types.
#include "gdibridge.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {

// Below this the XFORM counts as singular.
const double kSingularDeterminant = 0x1p-104;

LONG TruncatedToLong(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    if (v >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<LONG>(v);  // truncation toward zero
}

}  // namespace

extern "C" {

long ConvertXFORMToGTransf(const XFORM* x, tagGTransf* t)
{
    if (x == nullptr || t == nullptr)
        return G_INVALID;
    const double m11 = x->eM11, m12 = x->eM12, m21 = x->eM21, m22 = x->eM22;
    const double det = m11 * m22 - m12 * m21;
    if (!(std::fabs(det) >= kSingularDeterminant))
        return G_INVALID;
    const double s = std::sqrt(m11 * m11 + m12 * m12);
    const double a = m11 / s, b = m12 / s, c = m21 / s, d = m22 / s;
    const double m = a * d - c * b;
    const double tol = GetRelativeTolerance();
    // Written as "not within" so that an XFORM holding infinities or NaN is refused too.
    if (!(std::fabs(std::fabs(m) - 1.0) <= tol))
        return G_INVALID;
    // The determinant alone lets a shear through (rows (1, 0) and (1, 1) have determinant 1);
    // a transform without its shear flag would then be inverted as a rotation.  The second row
    // must be a unit vector at right angles to the first.
    if (!(std::fabs(a * c + b * d) <= tol) || !(std::fabs(c * c + d * d - 1.0) <= tol))
        return G_INVALID;
    // The offsets are not part of the tests above; an infinite or NaN one would make a
    // transform that sends every point to infinity.
    if (!std::isfinite(x->eDx) || !std::isfinite(x->eDy))
        return G_INVALID;
    const tagGMatrix matrix = {{{a, b, 0}, {c, d, 0}, {0, 0, m}}};
    const tagGVector translation = {x->eDx, x->eDy, 0};
    const bool rotation = m > 0;
    *t = BuildTransf(matrix, translation, s, rotation ? 1 : 0, rotation ? 0 : 1, 0);
    return G_OK;
}

long ConvertGTransfToXFORM(const tagGTransf* t, XFORM* x)
{
    if (t == nullptr || x == nullptr)
        return G_INVALID;
    x->eM11 = static_cast<FLOAT>(t->matrix.m[0][0] * t->scaling);
    x->eM12 = static_cast<FLOAT>(t->matrix.m[0][1] * t->scaling);
    x->eM21 = static_cast<FLOAT>(t->matrix.m[1][0] * t->scaling);
    x->eM22 = static_cast<FLOAT>(t->matrix.m[1][1] * t->scaling);
    x->eDx = static_cast<FLOAT>(t->translation.x);
    x->eDy = static_cast<FLOAT>(t->translation.y);
    return G_OK;
}

long ConvertXFORMToG4x4(const XFORM* x, tagG4x4* d)
{
    if (x == nullptr || d == nullptr)
        return G_INVALID;
    const double m11 = x->eM11, m12 = x->eM12, m21 = x->eM21, m22 = x->eM22;
    const double s = std::sqrt(m11 * m11 + m12 * m12);
    if (!(std::fabs(s) >= DBL_EPSILON))
        return G_INVALID;
    tagG4x4 out = {};
    out.d[0] = m11;
    out.d[1] = m12;
    out.d[4] = m21;
    out.d[5] = m22;
    out.d[10] = (m11 * m22 - m12 * m21) / s;
    out.d[12] = x->eDx;
    out.d[13] = x->eDy;
    out.d[15] = 1.0;
    *d = out;
    return G_OK;
}

long ConvertG4x4ToXFORM(const tagG4x4* d, XFORM* x)
{
    if (d == nullptr || x == nullptr)
        return G_INVALID;
    x->eM11 = static_cast<FLOAT>(d->d[0]);
    x->eM12 = static_cast<FLOAT>(d->d[1]);
    x->eM21 = static_cast<FLOAT>(d->d[4]);
    x->eM22 = static_cast<FLOAT>(d->d[5]);
    x->eDx = static_cast<FLOAT>(d->d[12]);
    x->eDy = static_cast<FLOAT>(d->d[13]);
    return G_OK;
}

long ConvertGBoxToRECT(const tagGBox* b, RECT* r)
{
    if (b == nullptr || r == nullptr)
        return G_INVALID;
    r->left = TruncatedToLong(std::fmin(b->low.x, b->high.x) - 0.5);
    r->top = TruncatedToLong(std::fmin(b->low.y, b->high.y) - 0.5);
    r->right = TruncatedToLong(std::fmax(b->low.x, b->high.x) + 0.5);
    r->bottom = TruncatedToLong(std::fmax(b->low.y, b->high.y) + 0.5);
    return G_OK;
}

long ConvertRECTToGBox(const RECT* r, tagGBox* b)
{
    if (r == nullptr || b == nullptr)
        return G_INVALID;
    const double left = r->left, top = r->top, right = r->right, bottom = r->bottom;
    b->low = {std::fmin(left, right), std::fmin(top, bottom), 0};
    b->high = {std::fmax(left, right), std::fmax(top, bottom), 0};
    return G_OK;
}

long ConvertPOINTToGBoreLine(const POINT* p, unsigned long radius, tagGBoreLine* b)
{
    if (p == nullptr || b == nullptr)
        return G_INVALID;
    const tagGPosition point = {static_cast<double>(p->x), static_cast<double>(p->y), 0};
    const tagGUnitVector direction = {0, 0, 1};
    *b = BuildBoreLine(point, direction, 1.0, -1.0, static_cast<double>(radius));
    return G_OK;
}

}  // extern "C"
