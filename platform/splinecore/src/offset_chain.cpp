// BSChainOffset: the offset of a chain of curves, one piece per member and the corner pieces
// between members.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "offset_core.h"

namespace splinecore {
namespace offset {
namespace {

using ext::OwnedCurve;

// One result curve, held here until the entry point hands it over. For a member, origin is its
// index in the chain and t0 to t1 its range on the base curve; for a corner, origin is the code
// joinPieces set and the other fields stay zero.
struct Out {
    OwnedCurve curve;
    long origin = 0;
    double t0 = 0, t1 = 0;
    long trimmed = 0;
};

// Works in three passes: offset each member as samples, join neighbours, then fit. The joins cut
// or move the end samples of the pieces they meet, so every join must be done before the first
// fitPiece.
long chainOffset(long count, const ZDLbsp_curve* const* members, long sideFlag, const double* normal,
                 const double* distances, long numDistances, const long* codes, bool round, bool closed,
                 std::vector<Out>& out, long* loops)
{
    if (count < 1 || !members || !normal || !distances || !codes || numDistances < 1 || numDistances > count)
        return BSINARG;
    if (codes[0] != BS_OFFSET_CODE_SIDE)
        return BSINARG;
    V3 n = Load(normal);
    const double len = Norm(n);
    // Written as a negated comparison so that a NaN length is refused along with zero.
    if (!(len > 0.0) || !std::isfinite(len))
        return BSINARG;
    n = (1.0 / len) * n;
    for (long i = 0; i < count; ++i)
        if (CheckCurve(members[i]) != BSSUCC)
            return BSINARG;
    const double tol = DistanceTol();
    std::vector<Side> sides(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) {
        // A short distance list repeats its last entry: with 4 members and 2 distances, members 1,
        // 2 and 3 share the second.
        const double d = distances[std::min(i, numDistances - 1)];
        if (!std::isfinite(d) || !(std::fabs(d) > tol))
            return BSINARG;
        sides[i].normal = n;
        // Side flag and sign of the distance combine into one sense, leaving dist positive: a set
        // flag with -2 gives sense -1 and dist 2, the same as a clear flag with +2.
        sides[i].sense = (sideFlag ? 1.0 : -1.0) * (d > 0 ? 1.0 : -1.0);
        sides[i].dist = std::fabs(d);
    }
    // Each member's own offset (its inner corners and loops already dealt with).
    std::vector<std::vector<Piece>> per;
    // Maps a surviving slot k back to its member number. The two part ways once a member is
    // swallowed by its distance, so per is indexed by k, but members and sides by index[k].
    std::vector<long> index;
    for (long i = 0; i < count; ++i) {
        std::vector<Piece> mine;
        // A lone closed member has its seam joined inside offsetMember; with more members the
        // closing corner is made below.
        long rc = offsetMember(members[i], i, sides[i], round, closed && count == 1, mine, loops);
        if (rc == BSDEGENERATE)
            continue;
        if (rc != 0)
            return rc;
        per.push_back(std::move(mine));
        index.push_back(i);
    }
    if (per.empty())
        return BSDEGENERATE;
    // Corners between members: corner[k] follows member k.
    const size_t m = per.size();
    std::vector<std::vector<Piece>> corner(m);
    for (size_t k = 0; k < m; ++k) {
        const bool last = k + 1 == m;
        // For three survivors of a closed chain the corners are 0-1, 1-2 and 2-0; an open chain
        // stops before the last.
        if (last && !(closed && m > 1))
            break;
        const size_t j = last ? 0 : k + 1;
        const ZDLbsp_curve* a = members[index[k]];
        const V3 J = ext::pointAt(a, ext::lastParam(a));
        long rc = joinPieces(per[k].back(), per[j].front(), J, sides[index[k]], sides[index[j]], round, corner[k]);
        if (rc != 0)
            return rc;
    }
    for (size_t k = 0; k < m; ++k) {
        const int order = std::min(BS_MAX_ORDER, std::max<int>(4, members[index[k]]->order));
        for (Piece& p : per[k]) {
            long rc = fitPiece(p, order);
            if (rc != 0)
                return rc;
        }
        for (Piece& p : corner[k]) {
            // Corner pieces already carry their curve from joinPieces, so fitPiece returns at once
            // and the order given here has no effect.
            long rc = fitPiece(p, 2);
            if (rc != 0)
                return rc;
        }
        Out o;
        long rc = mergePieces(per[k], 0, per[k].size(), o.curve);
        if (rc != 0)
            return rc;
        o.origin = index[k];
        const ZDLbsp_curve* mem = members[index[k]];
        o.t0 = ext::firstParam(mem);
        o.t1 = ext::lastParam(mem);
        for (const Piece& p : per[k])
            o.trimmed |= p.trimmed ? 1 : 0;
        // Only pieces with a base hold base curve parameters from the sampler; a concentric arc's
        // samples use the arc's own, so such a member keeps its full range.
        if (per[k].front().base)
            o.t0 = per[k].front().t.front();
        if (per[k].back().base)
            o.t1 = per[k].back().t.back();
        if (per[k].front().straight && per[k].front().trimmed)
            o.t0 = per[k].front().t.front();
        out.push_back(std::move(o));
        for (Piece& p : corner[k]) {
            Out c;
            c.curve = std::move(p.curve);
            c.origin = p.origin;
            out.push_back(std::move(c));
        }
    }
    // Each member yields one curve and at most one corner, so 3 members give up to 6 pieces. The
    // caller's arrays carry no size and must have room for that.
    if (out.size() > static_cast<size_t>(2 * count + 1))
        return BSNOROOM;
    return BSSUCC;
}

}  // namespace
}  // namespace offset
}  // namespace splinecore

using namespace splinecore;
using namespace splinecore::offset;

extern "C" void BSChainOffset(long count, const ZDLbsp_curve* const* members, long side, const double* normal,
                              const double* distances, long numDistances, const long* codes, int16_t mode,
                              long dimension, int16_t closed, long* numPieces, ZDLbsp_curve** pieces, long* origins,
                              long* numLoops, double* startParams, double* endParams, long* pieceFlags, long* rc)
{
    if (!rc)
        return;
    // Cleared before the checks, so every failure reported through rc leaves a count of zero.
    if (numPieces)
        *numPieces = 0;
    if (numLoops)
        *numLoops = 0;
    if (!numPieces || !pieces || !origins || dimension != 2 || count < 1) {
        *rc = BSINARG;
        return;
    }
    try {
        std::vector<Out> out;
        long loops = 0;
        long r = chainOffset(count, members, side, normal, distances, numDistances, codes, mode != 0, closed != 0, out,
                             &loops);
        if (r == 0) {
            // Reached only when the whole chain succeeded; until release, out owns the curves and
            // frees them on an error.
            for (size_t i = 0; i < out.size(); ++i) {
                pieces[i] = out[i].curve.release();
                origins[i] = out[i].origin;
                if (startParams)
                    startParams[i] = out[i].t0;
                if (endParams)
                    endParams[i] = out[i].t1;
                if (pieceFlags)
                    pieceFlags[i] = out[i].trimmed;
            }
            *numPieces = static_cast<long>(out.size());
            if (numLoops)
                *numLoops = loops;
        }
        *rc = r;
    } catch (const std::bad_alloc&) {
        *rc = BSNOMEMORY;
    }
}
