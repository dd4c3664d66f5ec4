// gdibridge: conversions between the Windows GDI types XFORM, RECT and POINT and the value
// types of vectorbase: a view's world transform to and from a transform or a 4x4, a screen
// rectangle to and from a box, a screen point to a pick ray.  Plain C functions exported
// under their own names; nothing is kept between calls.
//
// Every function returns G_OK when it converted and G_INVALID when it refused, and then leaves
// the destination untouched.  A null source or destination is refused by every function.
#pragma once

#include "gdiapi.h"
#include "vectorbase.h"

#if defined(_WIN32)
#  define GDIBRIDGE_API
#else
#  define GDIBRIDGE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// XFORM and transform.  An XFORM maps (x, y) to (x eM11 + y eM21 + eDx, x eM12 + y eM22 + eDy);
// a transform maps p to scaling (p M) + translation.
// ConvertXFORMToGTransf takes only a rotation or a reflection times a uniform scale:
// scaling = length of the first row (eM11, eM12); matrix rows (eM11, eM12, 0) / s,
// (eM21, eM22, 0) / s and (0, 0, det / s^2); translation (eDx, eDy, 0); hasRot 1 for a positive
// determinant, else hasRef 1; hasShe 0.  Refused (G_INVALID): |det| below 2^-104, or rows of the scaled-
// down 2x2 that are not orthonormal within the relative tolerance (a non-uniform scale, a
// shear), or an entry or offset that is infinite or NaN.
// ConvertGTransfToXFORM writes the upper-left 2x2 of the matrix times the scaling and the x and
// y of the translation, rounded to float; z is ignored.
GDIBRIDGE_API long ConvertXFORMToGTransf(const XFORM* x, tagGTransf* t);
GDIBRIDGE_API long ConvertGTransfToXFORM(const tagGTransf* t, XFORM* x);

// XFORM and 4x4 (d[4c + r] is row r, column c, applied to the column (x, y, z, 1)).
// ConvertXFORMToG4x4: d0 = eM11, d1 = eM12, d4 = eM21, d5 = eM22, d10 = det / s with s the length
// of the first row, d12 = eDx, d13 = eDy, d15 = 1, the rest 0: the 4x4 of the transform that
// ConvertXFORMToGTransf makes.  Refused (G_INVALID) when s is below DBL_EPSILON.  Unlike the transform,
// a 4x4 takes any XFORM with a non-zero first row, shears included.
// ConvertG4x4ToXFORM writes d0, d1, d4, d5, d12, d13, rounded to float.
GDIBRIDGE_API long ConvertXFORMToG4x4(const XFORM* x, tagG4x4* d);
GDIBRIDGE_API long ConvertG4x4ToXFORM(const tagG4x4* d, XFORM* x);

// Box and RECT, x and y only; the y axis is not flipped.
// ConvertGBoxToRECT grows the box by half a pixel and truncates toward zero: left =
// trunc(min x - 0.5), top = trunc(min y - 0.5), right = trunc(max x + 0.5), bottom =
// trunc(max y + 0.5).  Coordinates beyond the 32-bit range are clamped to it, NaN gives 0.
// ConvertRECTToGBox orders the corners: low = (min(left, right), min(top, bottom), 0),
// high = (max(left, right), max(top, bottom), 0).
GDIBRIDGE_API long ConvertGBoxToRECT(const tagGBox* b, RECT* r);
GDIBRIDGE_API long ConvertRECTToGBox(const RECT* r, tagGBox* b);

// A screen point to a pick ray along +z through (x, y, 0): front 1, back -1, the radius as a
// double.
GDIBRIDGE_API long ConvertPOINTToGBoreLine(const POINT* p, unsigned long radius, tagGBoreLine* b);

#ifdef __cplusplus
}
#endif
