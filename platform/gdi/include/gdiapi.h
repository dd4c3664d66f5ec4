// The GDI value types.  On Windows they come from <windows.h>; elsewhere they are our own,
// with the Windows field order and widths (32-bit floats and 32-bit signed integers).
#pragma once

#include "win32api.h"

#if !defined(_WIN32)
typedef struct tagXFORM {
    FLOAT eM11;
    FLOAT eM12;
    FLOAT eM21;
    FLOAT eM22;
    FLOAT eDx;
    FLOAT eDy;
} XFORM;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;
#endif
