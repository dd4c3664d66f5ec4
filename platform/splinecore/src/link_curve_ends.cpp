// Linking of unordered curves into chains by their coincident ends.
#include <cmath>
#include <new>
#include <vector>

#include "splinecore.h"
#include "splinecore_internal.h"

namespace splinecore {
namespace {

struct Linker {
    int n = 0;
    const double* ends = nullptr;
    const int16_t* flags = nullptr;
    double tol = 0.0;
    std::vector<char> used;

    V3 endOf(int curve, int side) const { return Load(ends + 6 * curve + 3 * side); }
    bool linkable(int curve, int side) const { return flags[2 * curve + side] != 0; }
    bool meet(int a, int sa, int b, int sb) const
    {
        return linkable(a, sa) && linkable(b, sb) && Norm(endOf(a, sa) - endOf(b, sb)) < tol;
    }
    // The unused curve whose end meets (curve, side) nearest, and which of its ends; -1 none.
    int next(int curve, int side, int* otherSide) const
    {
        int best = -1;
        double bestD = 0.0;
        for (int c = 0; c < n; ++c) {
            if (used[c] || c == curve)
                continue;
            for (int s = 0; s < 2; ++s) {
                if (!meet(curve, side, c, s))
                    continue;
                const double d = Norm(endOf(curve, side) - endOf(c, s));
                if (best < 0 || d < bestD) {
                    best = c;
                    bestD = d;
                    *otherSide = s;
                }
            }
        }
        return best;
    }
    // True when the end meets any other curve's end at all (used or not).
    bool free(int curve, int side) const
    {
        for (int c = 0; c < n; ++c) {
            if (c == curve)
                continue;
            for (int s = 0; s < 2; ++s)
                if (meet(curve, side, c, s))
                    return false;
        }
        return true;
    }
};

}  // namespace
}  // namespace splinecore

using namespace splinecore;

extern "C" void BSLinkCurveEnds(const BSLinkInput* input, BSCurveChains* chains, long* rc)
{
    if (!rc)
        return;
    if (!input || !chains || input->numCurves < 1 || !input->endPoints || !input->endFlags || !chains->sizes ||
        !chains->indexes || !chains->reversed) {
        *rc = BSINARG;
        return;
    }
    try {
        Linker L;
        L.n = input->numCurves;
        L.ends = input->endPoints;
        L.flags = input->endFlags;
        L.tol = input->tolerance > 0.0 ? input->tolerance : DistanceTol();
        L.used.assign(static_cast<size_t>(L.n), 0);
        int32_t numChains = 0, at = 0;
        // Open chains first, each from a free end, so that no open chain is cut in two; what is
        // left then forms closed loops.
        for (int pass = 0; pass < 2; ++pass) {
            for (int start = 0; start < L.n; ++start) {
                if (L.used[start])
                    continue;
                int dir = 0;  // 0: the curve runs forward (its end is the chain's leading end)
                if (pass == 0) {
                    if (L.free(start, 0))
                        dir = 0;
                    else if (L.free(start, 1))
                        dir = 1;
                    else
                        continue;
                }
                const int first = at;
                int curve = start;
                L.used[curve] = 1;
                chains->indexes[at] = curve;
                chains->reversed[at] = static_cast<int16_t>(dir);
                ++at;
                for (;;) {
                    const int lead = dir == 0 ? 1 : 0;
                    int side = 0;
                    const int c = L.next(curve, lead, &side);
                    if (c < 0)
                        break;
                    L.used[c] = 1;
                    dir = side == 0 ? 0 : 1;
                    curve = c;
                    chains->indexes[at] = c;
                    chains->reversed[at] = static_cast<int16_t>(dir);
                    ++at;
                }
                chains->sizes[numChains++] = at - first;
            }
        }
        chains->numChains = numChains;
        *rc = BSSUCC;
    } catch (const std::bad_alloc&) {
        *rc = BSNOMEMORY;
    }
}
