// The offset of a complex string: every member offset as one chain, corners filled, each piece
// typed by what it is the offset of.
#include <vector>

#include "model_support.h"
#include "typed_dispatch.h"

using namespace planekit;

namespace {

// Library records released together.
class Records {
public:
    explicit Records(Status& st, std::size_t n) : st_(st), all_(n, nullptr) {}
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    ~Records()
    {
        for (ZDLbsp_curve* c : all_) {
            long rc = 0;
            BSfreecv(&rc, c);
            if (rc != 0)
                st_.Fail(ZK_LIBRARY_ERROR);
        }
    }
    ZDLbsp_curve*& operator[](std::size_t i) { return all_[i]; }
    ZDLbsp_curve** data() { return all_.data(); }

private:
    Status& st_;
    std::vector<ZDLbsp_curve*> all_;
};

// The type a piece of origin `u` takes.
unsigned char PieceType(long u, const GComplexString2d* src, const ZDLbsp_curve* piece, ZDLbsp_curve* const* members,
                        long mode)
{
    if (u < 0) {
        switch (u) {
        case BS_ORIGIN_CORNER_LINE:
            return GEOM_LINE2D;
        case BS_ORIGIN_CORNER_LINESTRING:
            return GEOM_LINESTRING2D;
        case BS_ORIGIN_CORNER_ARC:
            return GEOM_ARC2D;
        default:
            return GEOM_BSPCURVE2D;
        }
    }
    if (static_cast<std::uint32_t>(u) >= src->numCurves)
        return GEOM_BSPCURVE2D;
    const GTypedCurve2d& m = src->pCurves[u];
    const ZDLbsp_curve* mc = members[u];
    switch (m.type) {
    case GEOM_ELLIPSE2D:
    case GEOM_ARC2D: {
        const double ratio =
            m.type == GEOM_ARC2D ? As<GArc2d>(&m)->minorMajorRatio : As<GEllipse2d>(&m)->minorMajorRatio;
        if (ratio == 1.0)
            return m.type;
        if (piece->numPoles != mc->numPoles)
            return GEOM_BSPCURVE2D;
        for (int32_t i = 0; i < piece->numPoles; ++i) {
            const double a = piece->rational ? piece->weights[i] : 1.0;
            const double b = mc->rational ? mc->weights[i] : 1.0;
            if (a != b)
                return GEOM_BSPCURVE2D;
        }
        return m.type;
    }
    case GEOM_LINESTRING2D:
        if (mode != 0 && piece->numPoles != mc->numPoles)
            return GEOM_BSPCURVE2D;
        return piece->numPoles == 2 ? GEOM_LINE2D : GEOM_LINESTRING2D;
    default:
        return m.type;
    }
}

// The offset into `out` (empty on entry); on failure `out` may hold part of the result, which
// the caller releases once the records of this call are gone (their release can fail too).
void OffsetChain(const GComplexString2d* src, const tagGPosition2d* side, const double* dist, const long* mode,
                 GComplexString2d* out, long* origins, Status& st)
{
    const std::uint32_t n = src->numCurves;
    Records members(st, n);
    for (std::uint32_t i = 0; i < n; ++i) {
        long nested = 0;
        ZKGTypedCurve2dToZDLbsp_curve(&src->pCurves[i], &members[i], &nested);
        if (!st.Take(nested))
            return;
    }
    LibraryCurve merged(st);
    long rc = 0;
    BSMergeCurves(static_cast<long>(n), members.data(), merged.address(), &rc);
    if (!st.Library(rc) || merged.get() == nullptr)
        return;
    // The side: right of the chain (seen from +z) when the side point lies there or on it.
    const Point3 s = Lift(*side);
    double u = 0.0, foot[3] = {0, 0, 0};
    BSProjectPointOnCurve(merged.get(), s.v, &u, foot, nullptr, &rc);
    if (!st.Library(rc))
        return;
    double d[6] = {0};
    BSCurveEvalDerivs(merged.get(), u, 1, d, &rc);
    if (!st.Library(rc))
        return;
    const tagGVector2d v = Vec(s.v[0] - foot[0], s.v[1] - foot[1]);
    const tagGVector2d normal = Vec(d[4], -d[3]);
    const long sideFlag = Dot(normal, v) >= 0.0 ? 1 : 0;

    const std::size_t slots = 2 * static_cast<std::size_t>(n) + 1;
    Records pieces(st, slots);
    std::vector<double> distances(n, 0.0), startParams(slots, 0.0), endParams(slots, 0.0);
    std::vector<long> codes(n, 0), pieceOrigins(slots, 0), flags(slots, 0);
    distances[0] = *dist;
    codes[0] = BS_OFFSET_CODE_SIDE;
    const double planeNormal[3] = {0.0, 0.0, 1.0};
    long numPieces = 0, numLoops = 0;
    BSChainOffset(static_cast<long>(n), members.data(), sideFlag, planeNormal, distances.data(), 1, codes.data(),
                  static_cast<int16_t>(*mode != 0), 2, merged.get()->closed, &numPieces, pieces.data(),
                  pieceOrigins.data(), &numLoops, startParams.data(), endParams.data(), flags.data(), &rc);
    if (!st.Library(rc))
        return;

    const long count = std::max<long>(numPieces, 1);
    out->pCurves = static_cast<GTypedCurve2d*>(ZKAlloc(static_cast<long>(sizeof(GTypedCurve2d)) * count));
    if (out->pCurves == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    auto fail = [&]() {
        long ignored = 0;
        ZKGComplexStringFreeMem2d(out, &ignored);
    };
    std::uint32_t kept = 0;
    for (long i = 0; i < numPieces; ++i) {
        const ZDLbsp_curve* piece = pieces[static_cast<std::size_t>(i)];
        int16_t degenerate = 0;
        BSCurveIsDegenerate(piece, &degenerate, &rc);
        if (!st.Library(rc)) {
            fail();
            return;
        }
        if (degenerate != 0)
            continue;
        const long origin = pieceOrigins[static_cast<std::size_t>(i)];
        unsigned char type = PieceType(origin, src, piece, members.data(), *mode);
        GTypedCurve2d* tc = &out->pCurves[kept];
        *tc = GTypedCurve2d{nullptr, 0};
        out->numCurves = kept + 1;  // counted at once so that a failure frees its block too
        long nested = 0;
        ZKZDLbsp_curveToGTypedCurve2d(piece, type, tc, &nested);
        if (nested == ZK_INVALID_ARG && type != GEOM_BSPCURVE2D) {
            // A piece that is not quite of its member's kind still is a B-spline curve.
            long ignored = 0;
            ZKGTypedCurveFreeMem2d(tc, &ignored);
            nested = ZK_OK;
            ZKZDLbsp_curveToGTypedCurve2d(piece, GEOM_BSPCURVE2D, tc, &nested);
        }
        if (!st.Take(nested)) {
            fail();
            return;
        }
        if (origins != nullptr)
            origins[kept] = origin;
        ++kept;
    }
    out->numCurves = kept;
    if (kept == 0) {
        fail();
        st.Fail(ZK_NO_SOLUTION);
        return;
    }
    long nested = 0;
    ZKGComplexString2dSetScope(out, &nested);
    if (st.Take(nested)) {
        ZKGComplexString2dSetForm(out, &nested);
        st.Take(nested);
    }
}

}  // namespace

void ZKGComplexStringOffset2d(const GComplexString2d* src, const tagGPosition2d* side, const double* dist,
                              const long* mode, GComplexString2d* out, long* origins, long* status)
{
    Status st(status);
    if (src == nullptr || src->pCurves == nullptr || src->numCurves == 0 || side == nullptr || dist == nullptr ||
        mode == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = GComplexString2d{nullptr, 0, FORM_UNKNOWN, UNKNOWN};
    OffsetChain(src, side, dist, mode, out, origins, st);
    // A failure at any step, even after every piece was made (the scope or form of the result,
    // the release of a library record), leaves no result behind.
    if (!st.ok()) {
        long ignored = 0;
        ZKGComplexStringFreeMem2d(out, &ignored);
        *out = GComplexString2d{nullptr, 0, FORM_UNKNOWN, UNKNOWN};
    }
}
