// The peer's least distance of two plane curves: its interior extrema and its trimmed end
// distances (a parallel answer or a failure leaves the ends, or nothing, to count).
#pragma once

#include <Extrema_ExtCC2d.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_Curve.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>

inline double PeerLeastDistance2d(const Handle(Geom2d_Curve) & a, const Handle(Geom2d_Curve) & b)
{
    Geom2dAdaptor_Curve ca(a), cb(b);
    double best = 1e300;
    try {
        Extrema_ExtCC2d ext(ca, cb);
        if (ext.IsDone() && !ext.IsParallel())
            for (int i = 1; i <= ext.NbExt(); ++i)
                best = std::min(best, ext.SquareDistance(i));
        if (ext.IsDone()) {
            double d11, d12, d21, d22;
            gp_Pnt2d p11, p12, p21, p22;
            ext.TrimmedSquareDistances(d11, d12, d21, d22, p11, p12, p21, p22);
            best = std::min({best, d11, d12, d21, d22});
        }
    } catch (const Standard_Failure&) {
    }
    return std::sqrt(best);
}
