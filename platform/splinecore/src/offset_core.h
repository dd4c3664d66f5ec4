// Private core of the curve and chain offsets: a member offset as runs of exact offset
// samples, loops cut out, corners joined, then fitted into pieces.
#pragma once

#include <vector>

#include "fit_rational_core.h"

namespace splinecore {
namespace offset {

// The offset side: N(u) = sense * unit(T(u) x normal), at distance dist (> 0).
struct Side {
    V3 normal{0, 0, 1};
    double sense = 1.0;
    double dist = 0.0;
};

// One piece of an offset, before and after fitting.
struct Piece {
    std::vector<V3> q;      // exact offset points (corner pieces: their poles' ends only)
    std::vector<double> t;  // base parameters, ascending
    std::vector<V3> dq;     // offset derivatives at q
    bool straight = false;  // the offset of a straight segment: two samples, an exact line
    long origin = 0;        // the member index, or a BS_ORIGIN_CORNER_* code
    bool trimmed = false;
    bool pinStart = true, pinEnd = true;      // dq at that end is exact: the fit keeps it
    V3 baseStart{0, 0, 0}, baseEnd{0, 0, 0};  // the base curve's points the ends come from
    ext::OwnedCurve exact;                    // the exact offset (a line or a concentric arc), cut to q's ends
    ext::OwnedCurve curve;                    // the fitted (or built) record
    // The base curve the samples come from (not owned; null for built pieces), and how a
    // parameter past the seam of a closed curve maps back (t > seam: t - period).
    const ZDLbsp_curve* base = nullptr;
    Side side;
    double seam = 0.0, period = 0.0;
};

// The pieces of one member's offset in order, its own corners joined and loops cut out (not
// yet fitted); loops counts the loops cut out.  closed: the member's last piece also joins its
// first.  rc style.
long offsetMember(const ZDLbsp_curve* member, long index, const Side& side, bool round, bool closed,
                  std::vector<Piece>& out, long* loops);

// Joins two consecutive pieces at the base point J (a corner between members or segments):
// trims both at an inner corner, fills an outer one (an arc about J when round, otherwise the
// two offsets carried on to meet), appending any corner piece to `corner` (empty when none).
// Works on the samples; the pieces are fitted afterwards.  rc style.
long joinPieces(Piece& a, Piece& b, const V3& J, const Side& sa, const Side& sb, bool round,
                std::vector<Piece>& corner);

// Fits (or builds) each piece's record from its samples.  rc style.
long fitPiece(Piece& p, int order);

// The plane of a curve's poles: false for a straight or non-planar curve.
bool curvePlane(const ZDLbsp_curve* c, V3& normal, bool& straight);

// A new record that merges the fitted pieces (a copy when there is one).  rc style.
long mergePieces(const std::vector<Piece>& pieces, size_t from, size_t to, ext::OwnedCurve& out);

}  // namespace offset
}  // namespace splinecore
