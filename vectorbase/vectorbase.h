// vectorbase: the geometry value types of the system.
//
// Positions, vectors, unit vectors, boxes, matrices, similarity transforms and homogeneous
// 4x4 matrices, their planar twins, the pick and clip volumes, the three process-wide
// tolerances, the text dump and read of the value types and the assertion report.
//
// The value types are plain aggregates of doubles: no constructor, nothing virtual, nothing
// throws, nothing allocates.  Degenerate input gives sentinels instead of errors: 1e30 stands
// for infinity, (1e30, 1e30, 1e30) is the null position and (1, 0, 0) the unit vector of a
// vector shorter than DBL_EPSILON.  Every function is exported under a fixed ordinal (the
// table vectorbase.ord beside this header).
#pragma once

#include <cfloat>
#include <cstdio>

#if defined(_WIN32)
#  define VECTORBASE_API
#else
#  define VECTORBASE_API __attribute__((visibility("default")))
#endif

// The status codes of vectorbase (and gdibridge), written to a trailing `long* status` or
// returned by the conversions: G_OK on success, G_INVALID for invalid or degenerate input
// (the destination is then left as it was).  G_COUNT_TOO_LARGE comes only from the text read
// of a fence, frustum or prism whose stored point count does not fit its buffer.
enum GStatusCode : long {
    G_OK = 0,
    G_COUNT_TOO_LARGE = 1,
    G_INVALID = 2
};

struct tagGPosition;
struct tagGVector;
struct tagGUnitVector;
struct tagGBox;
struct tagGMatrix;
struct tagGTransf;
struct tagG4x4;
struct tagGPosition2d;
struct tagGVector2d;
struct tagGUnitVector2d;
struct tagGBox2d;
struct tagGMatrix2d;
struct tagGTransf2d;
struct tagGBoreLine;
struct tagGBoreCone;
struct tagGClipVolume;
struct tagGPtFence;
struct tagGPtFrustum;
struct tagGRtPrism;

typedef tagGPosition GPosition;
typedef tagGVector GVector;
typedef tagGUnitVector GUnitVector;
typedef tagGBox GBox;
typedef tagGMatrix GMatrix;
typedef tagGTransf GTransf;
typedef tagG4x4 G4x4;
typedef tagGPosition2d GPosition2d;
typedef tagGVector2d GVector2d;
typedef tagGUnitVector2d GUnitVector2d;
typedef tagGBox2d GBox2d;
typedef tagGMatrix2d GMatrix2d;
typedef tagGTransf2d GTransf2d;
typedef tagGBoreLine GBoreLine;
typedef tagGBoreCone GBoreCone;
typedef tagGClipVolume GClipVolume;
typedef tagGPtFence GPtFence;
typedef tagGPtFrustum GPtFrustum;
typedef tagGRtPrism GRtPrism;

// ---------------------------------------------------------------------------------------------
// Tolerances
//
// Three process-wide doubles, initially distance 1e-6, relative 1e-10 and fit 1e-3.  The
// setters write *status = G_OK and store the value, or write G_INVALID and keep the old one when the new
// value would break the order of the three:
//   distance d:  1000 * relative <= d < 0.1 * fit
//   relative r:  r < 0.001 * distance (no lower bound)
//   fit f:       f > 10 * distance
// Each setter checks against the current values of the others, so a caller moving all three
// coarsens fit, distance, relative in that order and refines relative, distance, fit.
// A null status is allowed: the value is checked and stored or refused all the same.
// No lock guards the values.
// ---------------------------------------------------------------------------------------------
VECTORBASE_API double GetDistanceTolerance();
VECTORBASE_API double GetRelativeTolerance();
VECTORBASE_API double GetFitTolerance();
VECTORBASE_API void SetDistanceTolerance(double d, long* status);
VECTORBASE_API void SetRelativeTolerance(double r, long* status);
VECTORBASE_API void SetFitTolerance(double f, long* status);

// =============================================================================================
// Spatial value types: positions, vectors, unit vectors, boxes, matrices, transforms, 4x4
//
// Row vectors throughout: a matrix or transform acts from the right (p * M), and the product
// A * B of matrices or transforms applies A first.  A tagG4x4 acts on columns: D * p, and its
// product a * b applies b first.  Value arguments are passed by const reference, results are
// returned by value; nothing allocates, throws or reports a status except the builders and
// conversions that carry an explicit `long` status (G_OK built, G_INVALID refused).
//
// The tolerance tests read the process-wide tolerances afresh on every call:
//  - the distance test (IsEqual of positions, vectors, unit vectors, boxes and matrices):
//    with d = other - this, unequal as soon as |dx|, |dy| or |dz| >= tol (in that order),
//    else equal when dx^2 + dy^2 + dz^2 < tol^2 (tol = distance tolerance, all strict);
//  - IsColinear / IsOrthogonal compare |cross| or |dot| of the normalised operands with
//    half the distance tolerance (strict);
//  - angles compare against the relative tolerance.
// Sentinels: 1e30 is infinity; (1e30, 1e30, 1e30) the null position; (1, 0, 0) the unit
// vector of anything shorter than DBL_EPSILON; a division by |s| < DBL_EPSILON yields +1e30
// for a positive component and -1e30 otherwise (boxes: the infinite box).
// =============================================================================================

struct VECTORBASE_API tagGPosition {
    double x;
    double y;
    double z;

    // Coordinate by index: 0 x, 1 y, every other index z.  The reference does not check.
    double operator[](unsigned int i) const;
    double& operator[](unsigned int i);
    // IsEqual to (1e30, 1e30, 1e30) by the distance test.
    int IsNull() const;
    int IsEqual(const tagGPosition& q) const;
    tagGPosition& operator+=(const tagGVector& v);
    tagGPosition& operator-=(const tagGVector& v);
    // p = p * M (row vector times matrix).
    tagGPosition& operator*=(const tagGMatrix& M);
    // p = p * T: scaling * (p * matrix) + translation.
    tagGPosition& operator*=(const tagGTransf& T);
    // p = D * p (as a column, divided by w; 1/w is 1e30 when |w| < DBL_EPSILON).
    tagGPosition& operator*=(const tagG4x4& D);
    // (x, y): z is dropped.
    tagGPosition2d Convert2d() const;
    // Sets (q.x, q.y, 0).
    void Convert3d(const tagGPosition2d& q);
};

struct VECTORBASE_API tagGVector {
    double x;
    double y;
    double z;

    double operator[](unsigned int i) const;
    double& operator[](unsigned int i);
    // Every |component| < distance tolerance; the length itself is not tested, so
    // (0.9 tol, 0.9 tol, 0.9 tol) is null.
    int IsNull() const;
    // Both operands are normalised first (a null operand counts as (1, 0, 0)).
    int IsColinear(const tagGVector& w) const;
    int IsOrthogonal(const tagGVector& w) const;
    int IsEqual(const tagGVector& w) const;
    tagGVector& operator+=(const tagGVector& w);
    tagGVector& operator-=(const tagGVector& w);
    tagGVector& operator*=(double s);
    // The tiny-divisor rule: |s| < DBL_EPSILON (or NaN) gives +-1e30 components.
    tagGVector& operator/=(double s);
    // v = v * M.
    tagGVector& operator*=(const tagGMatrix& M);
    // v = scaling * (v * matrix); the translation is not applied.
    tagGVector& operator*=(const tagGTransf& T);
    // v = D * v: the same w as a position (d15 included) but no translation terms.
    tagGVector& operator*=(const tagG4x4& D);
    double GetLength() const;
    // (x, y), not renormalised.
    tagGVector2d Convert2d() const;
    void Convert3d(const tagGVector2d& w);
};

// Same layout as tagGVector.  Every operation that yields a unit vector normalises it with
// BuildUnitVector; writing through operator[] does not.
struct VECTORBASE_API tagGUnitVector {
    double x;
    double y;
    double z;

    operator tagGVector() const;
    double operator[](unsigned int i) const;
    double& operator[](unsigned int i);
    int IsNull() const;
    // This unit vector is used as stored; w is normalised.
    int IsColinear(const tagGVector& w) const;
    int IsOrthogonal(const tagGVector& w) const;
    // The distance test between the stored components and w.
    int IsEqual(const tagGVector& w) const;
    // this = BuildUnitVector(this + w) and BuildUnitVector(this - w).
    tagGUnitVector& operator+=(const tagGVector& w);
    tagGUnitVector& operator-=(const tagGVector& w);
    tagGUnitVector& operator*=(const tagGMatrix& M);
    // Only the matrix acts: scaling and translation are ignored.
    tagGUnitVector& operator*=(const tagGTransf& T);
    // u = D * u, renormalised (a negative w reverses it).
    tagGUnitVector& operator*=(const tagG4x4& D);
    // BuildUnitVector2d(x, y): (0, 0, 1) becomes (1, 0).
    tagGUnitVector2d Convert2d() const;
    // Sets (w.x, w.y, 0) without renormalising.
    void Convert3d(const tagGUnitVector2d& w);
};

// Nine doubles row by row: m[r][c] is element 3r + c; applied to row vectors (p * M).
// The zero matrix is the null matrix.
struct VECTORBASE_API tagGMatrix {
    double m[3][3];

    // Row i as a vector: 0, 1, every other index row 2.
    tagGVector operator[](unsigned int i) const;
    int IsNull() const;
    int IsIdentity() const;
    // Rows in turn by the distance test of vectors; stops at the first unequal row.
    int IsEqual(const tagGMatrix& b) const;
    // ||det| - 1| <= relative tolerance and every row length within the distance tolerance
    // of 1 (inclusive).  Reflections are Euclidean, scaled matrices are not.
    int IsEuclidean() const;
    tagGMatrix Transpose() const;
    tagGMatrix& operator*=(const tagGMatrix& B);
};

// A point maps to scaling * (p * matrix) + translation.  The null transform is all zero; the
// identity has the identity matrix, scaling 1 and flags 0.  Only hasRef takes part in
// equality; hasRot and hasShe are copied and combined, never tested.
struct VECTORBASE_API tagGTransf {
    tagGMatrix matrix;
    tagGVector translation;
    double scaling;
    unsigned char hasRot;
    unsigned char hasRef;
    unsigned char hasShe;

    int IsNull() const;
    int IsIdentity() const;
    // |scaling difference| <= relative tolerance, equal hasRef, translations and matrices
    // equal by the distance test.
    int IsEqual(const tagGTransf& b) const;
    // |scaling| >= DBL_EPSILON and the matrix IsEuclidean.
    int IsInvertible() const;
    // Matrix transposed, scaling 1/s (1e30 for |s| < DBL_EPSILON), translation -(t * M^T)/s,
    // the flags kept.  Exact only for an invertible transform; returned all the same.
    tagGTransf Inverse() const;
    // this = this * b (this first, then b).
    tagGTransf& operator*=(const tagGTransf& b);
    // ConvertG4x4ToGTransf(D, *this).  A 4x4 that is no similarity leaves the null
    // transform and no status: callers of this operator have long relied on testing IsNull
    // afterwards, so the refusal stays silent here; use ConvertG4x4ToGTransf for the status.
    tagGTransf& operator=(const tagG4x4& D);
    // The planar transform of the xy block: matrix (m00, m01 / m10, m11), translation
    // (tx, ty), scaling and hasShe copied; hasRot 1 and hasRef 0 when the 2x2 determinant
    // is >= 0 (a pure translation included), else hasRot 0 and hasRef 1.
    tagGTransf2d Convert2d() const;
    // Sets this from a planar transform: matrix (a00, a01, 0 / a10, a11, 0 / 0, 0, 1),
    // translation (tx, ty, 0), scaling and all three flags copied.
    void Convert3d(const tagGTransf2d& t);
};

// Two corners, low then high, not reordered by anything but scaling and division.  The null
// box is (0, 0, 0)-(0, 0, 0); the infinite box (-1e30, -1e30, -1e30)-(1e30, 1e30, 1e30).
// Corners are numbered 0 low, 1 (hx, ly, lz), 2 (hx, hy, lz), 3 (lx, hy, lz), then 4..7 the
// same on the top face (6 is high).
struct VECTORBASE_API tagGBox {
    tagGPosition low;
    tagGPosition high;

    // 0 gives low, every other index high.
    const tagGPosition& operator[](unsigned int i) const;
    tagGPosition& operator[](unsigned int i);
    int IsNull() const;
    int IsEqual(const tagGBox& b) const;
    // Union, exact, no special case for the null box.
    tagGBox& operator|=(const tagGBox& b);
    // Intersection: max of lows, min of highs; the null box unless high + tol > low on every
    // axis (tol = distance tolerance), so touching boxes give a box inverted by < tol.
    tagGBox& operator&=(const tagGBox& b);
    // Containment with the margin m = tol / sqrt(3): low - m < p < high + m on every axis.
    int operator>>(const tagGPosition& p) const;
    // Both corners of b inside this box.
    int operator>>(const tagGBox& b) const;
    // This box inside b.
    int operator<<(const tagGBox& b) const;
    tagGBox& operator+=(const tagGVector& v);
    tagGBox& operator-=(const tagGVector& v);
    // Scaling about the origin; s <= 0 swaps the corners so the box stays ordered.
    tagGBox& operator*=(double s);
    // Tiny divisor gives the infinite box; s < 0 swaps the corners.
    tagGBox& operator/=(double s);
    // Bounding box of the 8 corners as p * M; a matrix IsIdentity leaves the box unchanged.
    tagGBox& operator*=(const tagGMatrix& M);
    // Scaled by T.scaling, then through T.matrix as above, then moved by T.translation.
    tagGBox& operator*=(const tagGTransf& T);
    // Bounding box of the 8 corners as columns, D * p; no identity shortcut.
    tagGBox& operator*=(const tagG4x4& D);
    // Writes the 8 corners into a caller array of at least 8 positions.
    void GiveCorners(tagGPosition* corners) const;
    tagGBox2d Convert2d() const;
    void Convert3d(const tagGBox2d& b);
};

// Sixteen doubles column by column: d[4c + r] is row r, column c; positions are columns.
// The 4x4 of a transform holds s * M transposed in its block (d[4r + c] = s * m[r][c]), the
// translation in d12..d14 and the bottom row (0, 0, 0, 1).
struct VECTORBASE_API tagG4x4 {
    double d[16];

    // Every element within DBL_EPSILON (absolute), not the distance tolerance.
    int IsEqual(const tagG4x4& b) const;
    // Crout LU with partial pivoting on implicitly scaled rows.  No status: a zero row takes
    // the scale 1e30 and an exact zero pivot becomes 1e-20, so a singular matrix gives huge
    // finite elements; compare D * D.Inverse() with the identity where a check is needed.
    tagG4x4 Inverse() const;
    // The 4x4 of T.
    tagG4x4& operator=(const tagGTransf& T);
    // this = this * b (b acts first on columns).
    tagG4x4& operator*=(const tagG4x4& b);
    tagG4x4& operator*=(const tagGTransf& T);
};

// ---- Builders and free functions of positions, vectors and unit vectors ----------------------
VECTORBASE_API tagGPosition BuildPosition(double x, double y, double z);
// a + t * (b - a); t is not clamped.
VECTORBASE_API tagGPosition Interpolate(double t, const tagGPosition& a, const tagGPosition& b);
VECTORBASE_API tagGPosition operator+(const tagGPosition& p, const tagGVector& v);
VECTORBASE_API tagGPosition operator+(const tagGVector& v, const tagGPosition& p);
VECTORBASE_API tagGPosition operator-(const tagGPosition& p, const tagGVector& v);
// Dot product of the position taken as a vector with v.
VECTORBASE_API double operator%(const tagGPosition& p, const tagGVector& v);
VECTORBASE_API double operator%(const tagGVector& v, const tagGPosition& p);
// Cross products with the position taken as a vector, returned as positions.
VECTORBASE_API tagGPosition operator*(const tagGPosition& p, const tagGVector& v);
VECTORBASE_API tagGPosition operator*(const tagGVector& v, const tagGPosition& p);
VECTORBASE_API double GDistance(const tagGPosition& a, const tagGPosition& b);

VECTORBASE_API tagGVector BuildVector(double x, double y, double z);
// b - a: from the first position to the second.
VECTORBASE_API tagGVector BuildVector(const tagGPosition& a, const tagGPosition& b);
// A unit vector perpendicular to u, zero along u's smallest component; (1, 0, 0) when every
// component is at most DBL_EPSILON.  (0, 0, 1) gives (0, 1, 0), (1, 0, 0) gives (0, 0, 1).
VECTORBASE_API tagGVector GetPerpVector(const tagGUnitVector& u);
VECTORBASE_API double operator%(const tagGVector& a, const tagGVector& b);
VECTORBASE_API tagGVector operator*(const tagGVector& a, const tagGVector& b);
VECTORBASE_API tagGVector operator/(const tagGVector& v, double s);
// Unsigned angle in [0, pi]; 0 when either vector IsNull; exactly pi or 0 when the cosine is
// within the relative tolerance of -1 or 1.
VECTORBASE_API double GiveAngle(const tagGVector& a, const tagGVector& b);

// (x, y, z) / length, or (1, 0, 0) when the length is below DBL_EPSILON.
VECTORBASE_API tagGUnitVector BuildUnitVector(double x, double y, double z);
VECTORBASE_API tagGUnitVector BuildUnitVector(const tagGPosition& a, const tagGPosition& b);

// ---- Products with matrices (row vectors: p * M; M * p multiplies by the transpose) ----------
VECTORBASE_API tagGPosition operator*(const tagGPosition& p, const tagGMatrix& M);
VECTORBASE_API tagGPosition operator*(const tagGMatrix& M, const tagGPosition& p);
VECTORBASE_API tagGVector operator*(const tagGVector& v, const tagGMatrix& M);
VECTORBASE_API tagGVector operator*(const tagGMatrix& M, const tagGVector& v);
VECTORBASE_API tagGUnitVector operator*(const tagGUnitVector& u, const tagGMatrix& M);
VECTORBASE_API tagGUnitVector operator*(const tagGMatrix& M, const tagGUnitVector& u);

// ---- Products with transforms; x ^ T is x * T.Inverse(), the inverse taken on each call ------
VECTORBASE_API tagGPosition operator*(const tagGPosition& p, const tagGTransf& T);
VECTORBASE_API tagGPosition operator^(const tagGPosition& p, const tagGTransf& T);
VECTORBASE_API tagGVector operator*(const tagGVector& v, const tagGTransf& T);
VECTORBASE_API tagGVector operator^(const tagGVector& v, const tagGTransf& T);
VECTORBASE_API tagGUnitVector operator*(const tagGUnitVector& u, const tagGTransf& T);
VECTORBASE_API tagGUnitVector operator^(const tagGUnitVector& u, const tagGTransf& T);

// ---- Products with 4x4 matrices: as a row (x, y, z, 1) * D or a column D * (x, y, z, 1), -----
// ---- then times f = 1/w (f = 1e30 when |w| < DBL_EPSILON); vectors drop the translation. -----
VECTORBASE_API tagGPosition operator*(const tagGPosition& p, const tagG4x4& D);
VECTORBASE_API tagGPosition operator*(const tagG4x4& D, const tagGPosition& p);
VECTORBASE_API tagGVector operator*(const tagGVector& v, const tagG4x4& D);
VECTORBASE_API tagGVector operator*(const tagG4x4& D, const tagGVector& v);
VECTORBASE_API tagGUnitVector operator*(const tagGUnitVector& u, const tagG4x4& D);
VECTORBASE_API tagGUnitVector operator*(const tagG4x4& D, const tagGUnitVector& u);

// ---- Boxes -----------------------------------------------------------------------------------
VECTORBASE_API tagGBox BuildBox(double x, double y, double z);
VECTORBASE_API tagGBox BuildBox(const tagGPosition& p);
// Corners in the order passed, not reordered.
VECTORBASE_API tagGBox BuildBox(double lx, double ly, double lz, double hx, double hy, double hz);
VECTORBASE_API tagGBox BuildBox(const tagGPosition& low, const tagGPosition& high);
// Bounding box of n positions.  n = 0 or a null array gives the null box rather than reading
// past the caller's array.
VECTORBASE_API tagGBox BuildBox(unsigned long n, tagGPosition* points);
VECTORBASE_API tagGBox operator|(const tagGBox& a, const tagGBox& b);
VECTORBASE_API tagGBox operator&(const tagGBox& a, const tagGBox& b);
// b >> p: the position inside the box with the margin.
VECTORBASE_API int operator<<(const tagGPosition& p, const tagGBox& b);
VECTORBASE_API tagGBox operator*(const tagGBox& b, double s);
VECTORBASE_API tagGBox operator*(double s, const tagGBox& b);
VECTORBASE_API tagGBox operator/(const tagGBox& b, double s);
VECTORBASE_API tagGBox operator*(const tagGBox& b, const tagGMatrix& M);
VECTORBASE_API tagGBox operator*(const tagGMatrix& M, const tagGBox& b);
VECTORBASE_API tagGBox operator*(const tagGBox& b, const tagGTransf& T);
VECTORBASE_API tagGBox operator*(const tagGTransf& T, const tagGBox& b);
VECTORBASE_API tagGBox operator*(const tagGBox& b, const tagG4x4& D);
VECTORBASE_API tagGBox operator*(const tagG4x4& D, const tagGBox& b);

// ---- Matrices --------------------------------------------------------------------------------
// asColumns != 0: a, b, c become columns 0, 1, 2; otherwise rows.  Copied as stored.
VECTORBASE_API tagGMatrix BuildMatrix(const tagGUnitVector& a, const tagGUnitVector& b, const tagGUnitVector& c,
                                      int asColumns);
VECTORBASE_API tagGMatrix BuildMatrix(const tagGVector& a, const tagGVector& b, const tagGVector& c, int asColumns);
// Cofactor expansion along row 0.
VECTORBASE_API double GetDeterminant(const tagGMatrix& M);
// A * B: A acts first on row vectors.
VECTORBASE_API tagGMatrix operator*(const tagGMatrix& A, const tagGMatrix& B);
// Right-handed rotation about the axis as stored (not renormalised); cosA and sinA are not
// checked against each other.  Rotation(pi/2, (0, 0, 1)) takes (1, 0, 0) to (0, 1, 0).
VECTORBASE_API tagGMatrix Rotation(double cosA, double sinA, const tagGUnitVector& axis);
VECTORBASE_API tagGMatrix Rotation(double angle, const tagGUnitVector& axis);
// I - 2 n n^T, n as stored.
VECTORBASE_API tagGMatrix Reflection(const tagGUnitVector& n);

// ---- Transforms ------------------------------------------------------------------------------
// Each flag keeps the low byte of its argument.
VECTORBASE_API tagGTransf BuildTransf(const tagGMatrix& M, const tagGVector& t, double s, int hasRot, int hasRef,
                                      int hasShe);
// a first, then b: matrix a.M * b.M, translation b.s * (a.t * b.M) + b.t, scaling a.s * b.s,
// hasRot a|b|(a.ref & b.ref), hasRef a XOR b, hasShe a|b.
VECTORBASE_API tagGTransf operator*(const tagGTransf& a, const tagGTransf& b);
VECTORBASE_API tagGTransf ScaleTransf(double s);
// Scaling about the fixed point c.
VECTORBASE_API tagGTransf ScaleTransf(double s, const tagGPosition& c);
VECTORBASE_API tagGTransf RotateTransf(double cosA, double sinA, const tagGUnitVector& axis);
VECTORBASE_API tagGTransf RotateTransf(double angle, const tagGUnitVector& axis);
// Rotation about the axis through p.
VECTORBASE_API tagGTransf RotateTransf(double cosA, double sinA, const tagGUnitVector& axis, const tagGPosition& p);
VECTORBASE_API tagGTransf RotateTransf(double angle, const tagGUnitVector& axis, const tagGPosition& p);
VECTORBASE_API tagGTransf ReflectTransf(const tagGUnitVector& n);
// Reflection in the plane through p with normal n.
VECTORBASE_API tagGTransf ReflectTransf(const tagGUnitVector& n, const tagGPosition& p);
VECTORBASE_API tagGTransf TranslateTransf(const tagGVector& v);
// Local-to-world transform of the frame at o: rows x, y made orthogonal to x, x * y.
// Colinear axes are not refused (y degenerates to (1, 0, 0)).
VECTORBASE_API tagGTransf CoordinateTransf(const tagGPosition& o, const tagGUnitVector& x, const tagGUnitVector& y);
// A frame at o with the given z axis (renormalised); +Z gives the world axes.
VECTORBASE_API tagGTransf CoordinateTransf(const tagGPosition& o, const tagGUnitVector& z);
// The transform carrying frame 1 (o1, x1, y1) onto frame 2.  *status G_OK and T written; or G_INVALID
// and T untouched when an axis is not of unit length within DBL_EPSILON or an axis pair is
// not IsOrthogonal.
VECTORBASE_API void OldToNewTransf(const tagGPosition& o1, const tagGUnitVector& x1, const tagGUnitVector& y1,
                                   const tagGPosition& o2, const tagGUnitVector& x2, const tagGUnitVector& y2,
                                   tagGTransf& T, long* status);

// ---- Homogeneous 4x4 matrices ----------------------------------------------------------------
// From 16 doubles in storage order (column by column).
VECTORBASE_API tagG4x4 Build4x4(const double* d);
// (a * b) * p = a * (b * p): b acts first.
VECTORBASE_API tagG4x4 operator*(const tagG4x4& a, const tagG4x4& b);
// a * (4x4 of T): T acts first.
VECTORBASE_API tagG4x4 operator*(const tagG4x4& a, const tagGTransf& T);
// (4x4 of T) * b: b acts first.
VECTORBASE_API tagG4x4 operator*(const tagGTransf& T, const tagG4x4& b);
// The builders set *status to G_OK first.  Rotations given by cosine and sine give G_INVALID and leave D
// untouched when |cosA^2 + sinA^2 - 1| > relative tolerance; Coordinate4x4 gives G_INVALID when x
// IsColinear with y.  Scale factors are not tested (0 is accepted).
VECTORBASE_API void Rotate4x4(double cosA, double sinA, const tagGUnitVector& axis, tagG4x4& D, long* status);
VECTORBASE_API void Rotate4x4(double angle, const tagGUnitVector& axis, tagG4x4& D, long* status);
VECTORBASE_API void Rotate4x4(double cosA, double sinA, const tagGUnitVector& axis, const tagGPosition& p, tagG4x4& D,
                              long* status);
VECTORBASE_API void Rotate4x4(double angle, const tagGUnitVector& axis, const tagGPosition& p, tagG4x4& D,
                              long* status);
VECTORBASE_API void Reflect4x4(const tagGUnitVector& n, tagG4x4& D, long* status);
VECTORBASE_API void Reflect4x4(const tagGUnitVector& n, const tagGPosition& p, tagG4x4& D, long* status);
VECTORBASE_API void Translate4x4(const tagGVector& v, tagG4x4& D, long* status);
VECTORBASE_API void Coordinate4x4(const tagGPosition& o, const tagGUnitVector& x, const tagGUnitVector& y, tagG4x4& D,
                                  long* status);
VECTORBASE_API void Scale4x4(double s, tagG4x4& D, long* status);
VECTORBASE_API void Scale4x4(double s, const tagGPosition& c, tagG4x4& D, long* status);
VECTORBASE_API void Scale4x4(double sx, double sy, double sz, tagG4x4& D, long* status);
VECTORBASE_API void Scale4x4(double sx, double sy, double sz, const tagGPosition& c, tagG4x4& D, long* status);
// Returns G_OK and writes the similarity of D into T, or G_INVALID and leaves the null transform in T
// when D is projective (d3, d7, d11 not zero or d15 not exactly 1), its block is singular
// (|det| < rtol^3), its first block row is shorter than rtol, or the block divided by that
// length is no rotation or reflection (||det| - 1| > rtol); rtol = relative tolerance.
VECTORBASE_API long ConvertG4x4ToGTransf(const tagG4x4& D, tagGTransf& T);

// ==== end of spatial value types ====


// =============================================================================================
// Planar value types: positions, vectors, unit vectors, boxes, matrices and transforms
//
// The twins of the spatial types, with the same sentinels and tests: 1e30 is infinity,
// (1e30, 1e30) the null position, (1, 0) the unit vector of a vector shorter than DBL_EPSILON,
// and two positions are equal when |dx| < tol, |dy| < tol and dx^2 + dy^2 < tol^2 (all
// strict, tol = distance tolerance read on each call).  Positions and vectors are row
// vectors: p * M is p.M, M * p the product with the transpose.  operator[] takes 0 for x (or
// low, or row 0) and any other index for y (or high, or row 1).  No function here allocates,
// throws or has a status, except GiveRotAngle and ConvertG4x4ToGTransf2d.
// =============================================================================================

struct VECTORBASE_API tagGPosition2d {
    double x;
    double y;

    double operator[](unsigned int i) const;
    double& operator[](unsigned int i);
    // IsEqual to (1e30, 1e30).
    int IsNull() const;
    // The planar distance test against the distance tolerance.
    int IsEqual(const tagGPosition2d& q) const;
    tagGPosition2d& operator+=(const tagGVector2d& v);
    tagGPosition2d& operator-=(const tagGVector2d& v);
    // p = p.M
    tagGPosition2d& operator*=(const tagGMatrix2d& M);
    // p = scaling * (p.matrix) + translation
    tagGPosition2d& operator*=(const tagGTransf2d& T);
};

struct VECTORBASE_API tagGVector2d {
    double x;
    double y;

    double operator[](unsigned int i) const;
    double& operator[](unsigned int i);
    // IsEqual to (0, 0): unlike the spatial test, the sum of squares takes part.
    int IsNull() const;
    // Colinear: |unit(this) x unit(w)| < tol / 2; orthogonal: |unit(this) . unit(w)| < tol / 2
    // (tol = distance tolerance, strict); a null vector counts as (1, 0).
    int IsColinear(const tagGVector2d& w) const;
    int IsOrthogonal(const tagGVector2d& w) const;
    int IsEqual(const tagGVector2d& w) const;
    tagGVector2d& operator+=(const tagGVector2d& w);
    tagGVector2d& operator-=(const tagGVector2d& w);
    tagGVector2d& operator*=(double s);
    // |s| < DBL_EPSILON: each component becomes +1e30 when > 0, else -1e30.
    tagGVector2d& operator/=(double s);
    double GetLength() const;
    tagGVector2d& operator*=(const tagGMatrix2d& M);
    // scaling * (v.matrix); no translation.
    tagGVector2d& operator*=(const tagGTransf2d& T);
};

// Holds a direction of length 1 as long as it is written by the builders and operators;
// writing through operator[] does not renormalise.
struct VECTORBASE_API tagGUnitVector2d {
    double x;
    double y;

    operator tagGVector2d() const;
    double operator[](unsigned int i) const;
    double& operator[](unsigned int i);
    // this = BuildUnitVector2d(this +/- w)
    tagGUnitVector2d& operator+=(const tagGVector2d& w);
    tagGUnitVector2d& operator-=(const tagGVector2d& w);
    // BuildUnitVector2d(u.M), and for a transform only its matrix acts.
    tagGUnitVector2d& operator*=(const tagGMatrix2d& M);
    tagGUnitVector2d& operator*=(const tagGTransf2d& T);
};

// The null box is (0, 0)-(0, 0), the infinite box (-1e30, -1e30)-(1e30, 1e30).  Corners are
// numbered counter-clockwise from low: (lx, ly), (hx, ly), (hx, hy), (lx, hy).
struct VECTORBASE_API tagGBox2d {
    tagGPosition2d low;
    tagGPosition2d high;

    // Writes 4 corners into a caller array of at least 4; a null array gets nothing.
    void GiveCorners(tagGPosition2d* corners) const;
    const tagGPosition2d& operator[](unsigned int i) const;
    tagGPosition2d& operator[](unsigned int i);
    int IsNull() const;
    int IsEqual(const tagGBox2d& b) const;
    tagGBox2d& operator|=(const tagGBox2d& b);
    tagGBox2d& operator&=(const tagGBox2d& b);
    // Inside with the margin m = tol / sqrt(2): low - m < p < high + m on both axes (strict).
    int operator>>(const tagGPosition2d& p) const;
    // Both corners of b inside this box; operator<< asks whether this box lies inside b.
    int operator>>(const tagGBox2d& b) const;
    int operator<<(const tagGBox2d& b) const;
    tagGBox2d& operator+=(const tagGVector2d& v);
    tagGBox2d& operator-=(const tagGVector2d& v);
    tagGBox2d& operator*=(double s);
    tagGBox2d& operator/=(double s);
    tagGBox2d& operator*=(const tagGMatrix2d& M);
    tagGBox2d& operator*=(const tagGTransf2d& T);
};

// Four doubles row by row (m00, m01, m10, m11); applied to row vectors.
struct VECTORBASE_API tagGMatrix2d {
    double m[2][2];

    // Row i as a vector: 0 gives row 0, any other index row 1.
    tagGVector2d operator[](unsigned int i) const;
    int IsNull() const;
    int IsIdentity() const;
    // Rows equal by tagGVector2d::IsEqual.
    int IsEqual(const tagGMatrix2d& b) const;
    // False when ||det| - 1| > relative tolerance or a row's length is off 1 by more than the
    // distance tolerance.
    int IsEuclidean() const;
    tagGMatrix2d Transpose() const;
    tagGMatrix2d& operator*=(const tagGMatrix2d& b);
};

// A position maps to scaling * (p.matrix) + translation.  The flags record what the builders
// knew about the matrix; only hasRef takes part in equality.
struct VECTORBASE_API tagGTransf2d {
    tagGMatrix2d matrix;
    tagGVector2d translation;
    double scaling;
    unsigned char hasRot;
    unsigned char hasRef;
    unsigned char hasShe;

    // IsEqual to (zero matrix, zero translation, scaling 0) and to the identity.
    int IsNull() const;
    int IsIdentity() const;
    // |scaling difference| < relative tolerance (strict), equal hasRef bytes, equal
    // translations and matrices by the distance test.
    int IsEqual(const tagGTransf2d& b) const;
    // |scaling| >= DBL_EPSILON and a Euclidean matrix.
    int IsInvertible() const;
    // Matrix transposed, scaling k = 1/scaling (1e30 when |scaling| < DBL_EPSILON),
    // translation -k * (t.M^T), flags copied.  Exact only for an invertible transform.
    tagGTransf2d Inverse() const;
    // this = this * b (this acts first).
    tagGTransf2d& operator*=(const tagGTransf2d& b);
};

// ---- positions ----
VECTORBASE_API tagGPosition2d BuildPosition2d(double x, double y);
// a + t * (b - a); t is not clamped.
VECTORBASE_API tagGPosition2d Interpolate(double t, const tagGPosition2d& a, const tagGPosition2d& b);
VECTORBASE_API tagGPosition2d operator+(const tagGPosition2d& p, const tagGVector2d& v);
VECTORBASE_API tagGPosition2d operator+(const tagGVector2d& v, const tagGPosition2d& p);
VECTORBASE_API tagGPosition2d operator-(const tagGPosition2d& p, const tagGVector2d& v);
// Dot product of the position's coordinates with the vector.
VECTORBASE_API double operator%(const tagGPosition2d& p, const tagGVector2d& v);
VECTORBASE_API double operator%(const tagGVector2d& v, const tagGPosition2d& p);
VECTORBASE_API double GDistance(const tagGPosition2d& a, const tagGPosition2d& b);

// ---- vectors and unit vectors ----
VECTORBASE_API tagGVector2d BuildVector2d(double x, double y);
// b - a
VECTORBASE_API tagGVector2d BuildVector2d(const tagGPosition2d& a, const tagGPosition2d& b);
// u turned a quarter turn counter-clockwise: (-u.y, u.x).
VECTORBASE_API tagGVector2d GetPerpVector2d(const tagGUnitVector2d& u);
VECTORBASE_API double operator%(const tagGVector2d& a, const tagGVector2d& b);
// Scalar cross product a.x * b.y - a.y * b.x: positive when b lies counter-clockwise of a.
VECTORBASE_API double operator*(const tagGVector2d& a, const tagGVector2d& b);
// |s| < DBL_EPSILON: each component becomes +1e30 when > 0, else -1e30.
VECTORBASE_API tagGVector2d operator/(const tagGVector2d& v, double s);
// Signed angle from a to b in [-pi, pi]; 0 when either is null; +-pi/2 when the cosine is
// below the relative tolerance.
VECTORBASE_API double GiveAngle(const tagGVector2d& a, const tagGVector2d& b);
// (x, y) / length, or (1, 0) when the length is below DBL_EPSILON or not a number.
// Components whose squares overflow are scaled down first, so they keep their direction.
VECTORBASE_API tagGUnitVector2d BuildUnitVector2d(double x, double y);
VECTORBASE_API tagGUnitVector2d BuildUnitVector2d(const tagGPosition2d& a, const tagGPosition2d& b);

// ---- boxes ----
// Corners are kept in the order given (not reordered); the int argument is not read.
VECTORBASE_API tagGBox2d BuildBox2d(double x, double y);
VECTORBASE_API tagGBox2d BuildBox2d(const tagGPosition2d& p, int unused);
VECTORBASE_API tagGBox2d BuildBox2d(double lx, double ly, double hx, double hy);
VECTORBASE_API tagGBox2d BuildBox2d(const tagGPosition2d& low, const tagGPosition2d& high);
// Bounding box of n positions; n = 0 or no array gives the null box.
VECTORBASE_API tagGBox2d BuildBox2d(unsigned long n, tagGPosition2d* points);
// Union (exact, no special null box) and intersection (the null box unless
// high + tol > low on both axes, strict).
VECTORBASE_API tagGBox2d operator|(const tagGBox2d& a, const tagGBox2d& b);
VECTORBASE_API tagGBox2d operator&(const tagGBox2d& a, const tagGBox2d& b);
// b >> p
VECTORBASE_API int operator<<(const tagGPosition2d& p, const tagGBox2d& b);
// s > 0 scales both corners; s <= 0 swaps them so that the box stays ordered.
VECTORBASE_API tagGBox2d operator*(const tagGBox2d& b, double s);
VECTORBASE_API tagGBox2d operator*(double s, const tagGBox2d& b);
// |s| < DBL_EPSILON gives the infinite box; s < 0 swaps the corners.
VECTORBASE_API tagGBox2d operator/(const tagGBox2d& b, double s);
// The box unchanged when M is the identity within the distance tolerance, else the bounding
// box of the four corners taken as p.M (box * M) or M.p (M * box).
VECTORBASE_API tagGBox2d operator*(const tagGBox2d& b, const tagGMatrix2d& M);
VECTORBASE_API tagGBox2d operator*(const tagGMatrix2d& M, const tagGBox2d& b);
// The matrix product, then the scaling, then the translation.
VECTORBASE_API tagGBox2d operator*(const tagGBox2d& b, const tagGTransf2d& T);

// ---- matrices ----
// asColumns != 0: a and b become columns 0 and 1; otherwise rows.  Copied as stored.
VECTORBASE_API tagGMatrix2d BuildMatrix2d(const tagGUnitVector2d& a, const tagGUnitVector2d& b, int asColumns);
VECTORBASE_API tagGMatrix2d BuildMatrix2d(const tagGVector2d& a, const tagGVector2d& b, int asColumns);
VECTORBASE_API double GetDeterminant(const tagGMatrix2d& M);
// A.B: A acts first on row vectors.
VECTORBASE_API tagGMatrix2d operator*(const tagGMatrix2d& a, const tagGMatrix2d& b);
// Rows BuildUnitVector2d(cosA, sinA) and BuildUnitVector2d(-sinA, cosA): both renormalised,
// so a pair off the unit circle still gives a rotation.  p.M turns p counter-clockwise.
VECTORBASE_API tagGMatrix2d Rotation2d(double cosA, double sinA);
VECTORBASE_API tagGMatrix2d Rotation2d(double angle);
// The mirror in the line through the origin along u (not across a normal).
VECTORBASE_API tagGMatrix2d Reflection2d(const tagGUnitVector2d& u);
VECTORBASE_API tagGPosition2d operator*(const tagGPosition2d& p, const tagGMatrix2d& M);
VECTORBASE_API tagGPosition2d operator*(const tagGMatrix2d& M, const tagGPosition2d& p);
VECTORBASE_API tagGVector2d operator*(const tagGVector2d& v, const tagGMatrix2d& M);
VECTORBASE_API tagGVector2d operator*(const tagGMatrix2d& M, const tagGVector2d& v);
VECTORBASE_API tagGUnitVector2d operator*(const tagGUnitVector2d& u, const tagGMatrix2d& M);
VECTORBASE_API tagGUnitVector2d operator*(const tagGMatrix2d& M, const tagGUnitVector2d& u);

// ---- transforms ----
// Each flag stores the low byte of its argument.
VECTORBASE_API tagGTransf2d BuildTransf2d(const tagGMatrix2d& M, const tagGVector2d& t, double s, int hasRot,
                                          int hasRef, int hasShe);
// Composition, a first: matrix Ma.Mb, translation sb * (ta.Mb) + tb, scaling sa * sb.
VECTORBASE_API tagGTransf2d operator*(const tagGTransf2d& a, const tagGTransf2d& b);
VECTORBASE_API tagGTransf2d ScaleTransf2d(double s);
VECTORBASE_API tagGTransf2d ScaleTransf2d(double s, const tagGPosition2d& c);
VECTORBASE_API tagGTransf2d RotateTransf2d(double cosA, double sinA);
VECTORBASE_API tagGTransf2d RotateTransf2d(double angle);
VECTORBASE_API tagGTransf2d RotateTransf2d(double cosA, double sinA, const tagGPosition2d& c);
VECTORBASE_API tagGTransf2d RotateTransf2d(double angle, const tagGPosition2d& c);
// Mirror in the line along u (through the origin, or through p).
VECTORBASE_API tagGTransf2d ReflectTransf2d(const tagGUnitVector2d& u);
VECTORBASE_API tagGTransf2d ReflectTransf2d(const tagGUnitVector2d& u, const tagGPosition2d& p);
VECTORBASE_API tagGTransf2d TranslateTransf2d(const tagGVector2d& v);
// The local-to-world transform of the frame at o: rows x (as passed) and y made orthogonal
// to x.  A left-handed pair gives hasRef 1 and hasRot 0, a right-handed one hasRot 1.
VECTORBASE_API tagGTransf2d CoordinateTransf2d(const tagGPosition2d& o, const tagGUnitVector2d& x,
                                               const tagGUnitVector2d& y);
// The rotation angle in [0, 2pi) of the image of the x axis.  *status = G_OK on success;
// G_INVALID and 0 returned when hasRot is 0 or the first matrix row is (0, 0) within 1e-12.
VECTORBASE_API double GiveRotAngle(const tagGTransf2d& T, long* status);
// Returns G_OK and writes T when D is a planar similarity (no coupling of z with x and y, no
// z translation, bottom row (0, 0, 0, 1), a finite translation, a uniformly scaled
// orthonormal 2x2 block within the relative tolerance); otherwise returns G_INVALID and leaves T as
// it was.  d10, the z scale, is not examined.
VECTORBASE_API long ConvertG4x4ToGTransf2d(const tagG4x4& D, tagGTransf2d& T);
VECTORBASE_API tagGPosition2d operator*(const tagGPosition2d& p, const tagGTransf2d& T);
// x ^ T is x * T.Inverse(), the inverse taken on each call.
VECTORBASE_API tagGPosition2d operator^(const tagGPosition2d& p, const tagGTransf2d& T);
VECTORBASE_API tagGVector2d operator*(const tagGVector2d& v, const tagGTransf2d& T);
VECTORBASE_API tagGVector2d operator^(const tagGVector2d& v, const tagGTransf2d& T);
// Only the matrix acts on a unit vector; ^ uses its transpose.
VECTORBASE_API tagGUnitVector2d operator*(const tagGUnitVector2d& u, const tagGTransf2d& T);
VECTORBASE_API tagGUnitVector2d operator^(const tagGUnitVector2d& u, const tagGTransf2d& T);

// ==== end of planar value types ====


// =============================================================================================
// Pick and clip volumes: bore line, bore cone, clip volume, fence, frustum, prism
//
// Plain records like the value types: nothing allocates (but the range boxes of polygons
// above 100 points, which take and release one block within the call), nothing throws.
// Statuses are a trailing long* written G_OK first; the only other value is G_INVALID, invalid input.
// =============================================================================================

// The pick ray: point + t * direction for back <= t <= front, thickened by radius.  1e30 and
// -1e30 stand for an unbounded end; nothing requires back <= front.  The null bore line is
// BuildBoreLine((0, 0, 0), (1, 0, 0)).
struct VECTORBASE_API tagGBoreLine {
    tagGPosition point;
    tagGUnitVector direction;
    double front;
    double back;
    double radius;

    // The parameter of q, (q - point) % direction; and the position at parameter t.
    double Evaluate(const tagGPosition& q) const;
    tagGPosition Evaluate(double t) const;
    // front 1e30, back -1e30.
    void MakeInfinite();
    int IsNull() const;
    // front >= 1e30 or back <= -1e30.
    int IsInfinite() const;
    // Points and directions by the distance test, front, back and radius each within the
    // distance tolerance.
    int IsEqual(const tagGBoreLine& b) const;
    // 1 when the segment [min(back, front), max(back, front)] meets the box grown by the
    // radius (by the relative tolerance when the radius is exactly 0), else 0.  A box that
    // is flat on an axis is met where the line crosses its plane; on an axis where the grown
    // box is inverted (corners swapped, or a negative radius beyond half the box) the slab
    // between its two corners is tested.
    int operator&&(const tagGBox& box) const;
    // 1 when q lies within radius of the line at a parameter in [back, front].
    int operator>>(const tagGPosition& q) const;
    // 1 when back <= t <= front.
    int operator>>(double t) const;
    tagGBoreLine& operator+=(const tagGVector& v);
    tagGBoreLine& operator-=(const tagGVector& v);
    // point.M and the renormalised direction.M; front, back and radius unchanged.
    tagGBoreLine& operator*=(const tagGMatrix& M);
    // point * T, direction * T, and front, back, radius times T.scaling.
    tagGBoreLine& operator*=(const tagGTransf& T);
    // this = D * this (the column form, which agrees with transforms).
    tagGBoreLine& operator*=(const tagG4x4& D);
    // front, back and radius scaled; a divisor below DBL_EPSILON in magnitude is replaced
    // by +DBL_EPSILON.
    tagGBoreLine& operator*=(double s);
    tagGBoreLine& operator/=(double s);
};

// A bore line seen from an eye point.
struct VECTORBASE_API tagGBoreCone {
    tagGBoreLine line;
    tagGPosition eyePoint;

    // The line *= T and the eye point * T.
    tagGBoreCone& operator*=(const tagGTransf& T);
    // T = D assigned to a transform, then *= T.  A D that is no similarity assigns the null
    // transform, which collapses the cone onto the origin; kept, as callers rely on the
    // assignment rule and can test D beforehand with ConvertG4x4ToGTransf.
    tagGBoreCone& operator*=(const tagG4x4& D);
};

// At most six planes (a, b, c, d): a.x + b.y + c.z + d = 0, the inside where the value is
// >= 0.  Planes beyond numPlanes carry no meaning, and a numPlanes above 6 counts as 6.
struct VECTORBASE_API tagGClipVolume {
    double planes[6][4];
    unsigned char numPlanes;

    // 1 unless the box lies wholly outside one plane by more than the distance tolerance
    // (conservative: a box outside the volume but not outside any single plane answers 1).
    // With no planes, 1.
    int operator&&(const tagGBox& box) const;
    // 1 when the box lies inside every plane within the distance tolerance.
    int operator>>(const tagGBox& box) const;
    // The planes normalised, then moved by +t or -t.
    tagGClipVolume& operator+=(const tagGVector& t);
    tagGClipVolume& operator-=(const tagGVector& t);
    // The planes normalised, then each normal becomes normal.M (not renormalised).
    tagGClipVolume& operator*=(const tagGMatrix& M);
    // The planes normalised, then moved by the transform: normal * T, d scaled and shifted.
    tagGClipVolume& operator*=(const tagGTransf& T);
    // Scaled by s about the mean of the planes' foot points.
    tagGClipVolume& operator*=(double s);
    // A divisor below DBL_EPSILON in magnitude is replaced by +DBL_EPSILON.
    tagGClipVolume& operator/=(double s);
};

// The point buffers of fences and prisms belong to the caller: the builders copy into the
// buffer the record already points to, which must hold the points.
struct VECTORBASE_API tagGPtFence {
    unsigned long pointCount;
    tagGPosition* points;
    tagGUnitVector direction;
    double front;
    double back;

    // Each point * T, direction * T, front and back times T.scaling.
    tagGPtFence& operator*=(const tagGTransf& T);
    // T = D assigned to a transform (the null transform when D is no similarity: kept, as
    // callers rely on the assignment rule), then *= T.
    tagGPtFence& operator*=(const tagG4x4& D);
};

struct VECTORBASE_API tagGPtFrustum {
    tagGPtFence fence;
    tagGPosition eyePoint;

    tagGPtFrustum& operator*=(const tagGTransf& T);
    // The fence through the assigned transform (null when D is no similarity), the eye
    // point through D itself (D * p).
    tagGPtFrustum& operator*=(const tagG4x4& D);
};

struct VECTORBASE_API tagGRtPrism {
    tagGTransf transf;
    tagGPosition* points;
    unsigned long pointCount;
    double height;

    // transf = transf * T: the local points stay as they are.
    tagGRtPrism& operator*=(const tagGTransf& T);
    // T = D assigned to a transform (the null transform when D is no similarity: kept, as
    // callers rely on the assignment rule), then *= T.
    tagGRtPrism& operator*=(const tagG4x4& D);
};

// ---- bore line and bore cone ----
// point p, direction d, front 1e30, back -1e30, radius the relative tolerance; or the five
// fields as passed, unchecked.
VECTORBASE_API tagGBoreLine BuildBoreLine(const tagGPosition& p, const tagGUnitVector& d);
VECTORBASE_API tagGBoreLine BuildBoreLine(const tagGPosition& p, const tagGUnitVector& d, double front, double back,
                                          double radius);
VECTORBASE_API tagGBoreLine operator+(const tagGBoreLine& b, const tagGVector& v);
VECTORBASE_API tagGBoreLine operator-(const tagGBoreLine& b, const tagGVector& v);
VECTORBASE_API tagGBoreLine operator*(const tagGBoreLine& b, const tagGMatrix& M);
VECTORBASE_API tagGBoreLine operator*(const tagGMatrix& M, const tagGBoreLine& b);
VECTORBASE_API tagGBoreLine operator*(const tagGBoreLine& b, const tagGTransf& T);
// Through a 4x4 by five points (the origin, both ends and both ends moved by the radius
// along x), mapped as rows (b * D) or as columns (D * b); ends clamped to +-1e30.
VECTORBASE_API tagGBoreLine operator*(const tagGBoreLine& b, const tagG4x4& D);
VECTORBASE_API tagGBoreLine operator*(const tagG4x4& D, const tagGBoreLine& b);
VECTORBASE_API tagGBoreLine operator*(const tagGBoreLine& b, double s);
VECTORBASE_API tagGBoreLine operator/(const tagGBoreLine& b, double s);
// b clipped to the box grown by the radius: the null bore line when they do not overlap,
// otherwise a line from the first projected grown corner with back 0 and front the length
// between the projections of the grown low and high corners.
VECTORBASE_API tagGBoreLine operator&(const tagGBoreLine& b, const tagGBox& box);
// c = b with the eye point; *status = G_OK always.
VECTORBASE_API void BuildBoreCone(const tagGBoreLine& b, const tagGPosition& eye, tagGBoreCone& c, long* status);

// ---- clip volume ----
// numPlanes = min(n, 6).  From points and unit normals (plane i through p[i]), or from four
// coefficients a plane, normalised.  Null arrays give a volume of no planes.
VECTORBASE_API tagGClipVolume BuildClipVolume(unsigned int n, const tagGPosition p[], const tagGUnitVector nrm[]);
VECTORBASE_API tagGClipVolume BuildClipVolume(unsigned int n, const double coef[]);
// The six planes of the box, its inside the inside of the volume; returns G_OK, or G_INVALID and
// nothing written when either pointer is null.
VECTORBASE_API long ConvertGBoxToGClipVolume(tagGBox* box, tagGClipVolume* v);
// *where = 0 outside (beyond the distance tolerance of a plane), 1 inside, 2 on a plane;
// *status = G_OK, or G_INVALID when where is null.
VECTORBASE_API void IsPtInClipVolume(const tagGClipVolume& v, const tagGPosition& q, int* where, long* status);
VECTORBASE_API tagGClipVolume operator+(const tagGClipVolume& v, const tagGVector& t);
VECTORBASE_API tagGClipVolume operator-(const tagGClipVolume& v, const tagGVector& t);
VECTORBASE_API tagGClipVolume operator*(const tagGClipVolume& v, const tagGMatrix& M);
// Each normal becomes M * normal (the matrix on the left); d unchanged.
VECTORBASE_API tagGClipVolume operator*(const tagGMatrix& M, const tagGClipVolume& v);
VECTORBASE_API tagGClipVolume operator*(const tagGClipVolume& v, const tagGTransf& T);
// Every plane keeps its normal and passes through c + s * (f - c), f its foot point and c
// the mean of the foot points.  No planes: unchanged.
VECTORBASE_API tagGClipVolume operator*(const tagGClipVolume& v, double s);
// v * (1 / s), or v * 1e30 when |s| < DBL_EPSILON.
VECTORBASE_API tagGClipVolume operator/(const tagGClipVolume& v, double s);

// ---- fence, frustum and prism ----
// A null status pointer is allowed: the builders then run without telling.
// Status G_INVALID and f untouched unless n > 3, the polygon is closed (first and last within the
// distance tolerance), back <= 0 and front >= 0, and both point arrays are there.
VECTORBASE_API void BuildPtFence(unsigned long n, const tagGPosition pts[], tagGUnitVector dir, double front,
                                 double back, tagGPtFence& f, long* status);
// Copies the fence (its pointCount points into r.fence.points) and sets the eye point;
// status G_OK, or G_INVALID and r untouched when a point array the copy needs is missing.
VECTORBASE_API void BuildPtFrustum(const tagGPtFence& f, const tagGPosition& eye, tagGPtFrustum& r, long* status);
// The prism of a closed local polygon and a height >= 0 under T.  Status G_INVALID and r untouched
// for an empty or open polygon, a negative height or a missing point array.
VECTORBASE_API void BuildRtPrism(const tagGTransf& T, const tagGPosition pts[], unsigned long n, double height,
                                 tagGRtPrism& r, long* status);
// The prism of a fence: the base moved to the back end and mapped into the frame whose x
// axis runs from the first to the second point, height |back| + front.  Status G_INVALID and r
// untouched for a null direction, fewer than two points, an open polygon, back > 0,
// front < 0, coincident first points, a first edge along the direction or a missing point
// array.
VECTORBASE_API void BuildRtPrism(const tagGPosition pts[], unsigned long n, tagGUnitVector dir, double front,
                                 double back, tagGRtPrism& r, long* status);

// ---- range boxes of volumes ----
// Bounding boxes of corner points of each volume.  A polygon of no points (or no array)
// gives the null box; a volume whose range cannot be bounded (a clip volume with no vertex,
// a frustum ray parallel to its planes) and a failed scratch block give the infinite box.
VECTORBASE_API tagGBox RtPrismRange(const tagGRtPrism& r);
VECTORBASE_API tagGBox PtFenceRange(const tagGPtFence& f);
VECTORBASE_API tagGBox PtFrustumRange(const tagGPtFrustum& f);
VECTORBASE_API tagGBox BoreConeRange(const tagGBoreCone& c);
VECTORBASE_API tagGBox ClipVolumeRange(const tagGClipVolume& v);

// ==== end of volumes ====


// =============================================================================================
// Text dump and read of value types
// =============================================================================================

// GPrint_to_File writes a labelled, human-readable dump of the value to the stream: one item
// per line, every double as "%20.15le" (the bore line's radius as "%15.15lf"), flag bytes as
// unsigned numbers, and the exponent in two digits at least on every runtime.  Composite types
// insert the dumps of their parts (a transform its matrix, a cone its bore line, a frustum its
// fence, a prism its transform).  The dump is for reading, not for reading back.
// Status (written G_OK first):
//   G_INVALID  the stream is null; or a fence, frustum or prism has a null point buffer.  Nothing of
//      the record is written, but for the "GPtFrustum:" line that precedes its fence.
// Errors of the stream itself are not reported.
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGRtPrism& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGPtFence& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGPtFrustum& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGBoreCone& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGBoreLine& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGTransf& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGMatrix& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagG4x4& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGBox& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGBox2d& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGTransf2d& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGMatrix2d& v, long* status);

// GRead_from_File reads the value from bare numbers separated by any white space (no labels):
//   matrix      rows 0, 1, 2 (2d: rows 0, 1)
//   transform   matrix, translation, scaling, hasRot, hasRef, hasShe (flags 0..255)
//   4x4         d0 d1 d2, d4 d5 d6, d8 d9 d10, d12 d13 d14, then d3 d7 d11 d15 (not the
//               order of the dump)
//   box         low, high
//   bore line   point, direction (taken as it is, not renormalised), front, back, radius;
//               a cone then its eye point
//   fence       point count, the points, direction, front, back; a frustum then its eye point
//   prism       transform, point count, the points, height
// The record changes only when the whole value was read: a short stream or a malformed
// number leaves it as it was.  Points go into the caller's buffer that the fence or prism
// already points to; the pointCount on entry is taken as the number of positions that buffer
// holds (at most 100 are ever read), and the readers never allocate.
// Status (written G_OK first):
//   G_COUNT_TOO_LARGE  the count read is above 100, or above the pointCount on entry; that
//      count is stored in pointCount, no point is read and nothing else is changed
//   G_INVALID  the stream is null, a fence, frustum or prism has a null point buffer, or the
//      stream ended or held something other than the next number; nothing is changed
VECTORBASE_API void GRead_from_File(FILE* stream, tagGRtPrism& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGPtFence& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGPtFrustum& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGBoreCone& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGBoreLine& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGTransf& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGMatrix& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagG4x4& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGBox& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGBox2d& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGTransf2d& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGMatrix2d& v, long* status);

// ==== end of text dump ====


// =============================================================================================
// Assertion report
// =============================================================================================

// Gassert_debug writes "Gassert - <message>" and a newline to the standard output (flushed),
// sends the message and a newline to the debugger output, then stops in an attached debugger
// unless the current user's DWORD value LOG_NOMSGBOX under HKEY_CURRENT_USER
// "Software\Zandrel\DEBUG" is non-zero.  Without a debugger it always returns.  A null message
// is reported as "(null)".
// The setting: the key is opened or created; a new key, a missing value or any registry
// failure counts as 0, and a new key or a missing value gets 0 written.  The first four bytes
// of the stored value are taken (little-endian) whatever its type, fewer bytes padded with
// zeros; a longer value, such as a string, is read whole for its first four bytes.
VECTORBASE_API void Gassert_debug(const char* message);

// Validity hooks for callers' assertions: they read and write nothing.  Composite types pass
// their parts to the hooks of the parts.
VECTORBASE_API void Gassert_valid(const tagGPosition& v);
VECTORBASE_API void Gassert_valid(const tagGVector& v);
VECTORBASE_API void Gassert_valid(const tagGUnitVector& v);
VECTORBASE_API void Gassert_valid(const tagGBox& v);
VECTORBASE_API void Gassert_valid(const tagGMatrix& v);
VECTORBASE_API void Gassert_valid(const tagGTransf& v);
VECTORBASE_API void Gassert_valid(const tagGBoreLine& v);
VECTORBASE_API void Gassert_valid(const tagGClipVolume& v);
VECTORBASE_API void Gassert_valid(const tagGPosition2d& v);
VECTORBASE_API void Gassert_valid(const tagGVector2d& v);
VECTORBASE_API void Gassert_valid(const tagGUnitVector2d& v);
VECTORBASE_API void Gassert_valid(const tagGBox2d& v);
VECTORBASE_API void Gassert_valid(const tagGMatrix2d& v);
VECTORBASE_API void Gassert_valid(const tagGTransf2d& v);
VECTORBASE_API void Gassert_valid(const tagGRtPrism& v);
VECTORBASE_API void Gassert_valid(const tagGPtFence& v);
VECTORBASE_API void Gassert_valid(const tagGBoreCone& v);
VECTORBASE_API void Gassert_valid(const tagGPtFrustum& v);
VECTORBASE_API void Gassert_valid(const tagG4x4& v);

// ==== end of assertion report ====
