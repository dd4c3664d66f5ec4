// Helpers shared by the fillet families: the radius check, the two ways of building the
// fillet arc from its tangent points and the spline library's curve fillet.
#pragma once

#include "intersection_support.h"

namespace planekit {

// The arrays of a typed-curve intersection, freed on every path.
struct IntersectionArrays {
    int numInt = 0, numOverlaps = 0;
    tagGPosition2d* points = nullptr;
    double* params1 = nullptr;
    double* params2 = nullptr;
    IntersectionArrays() = default;
    IntersectionArrays(const IntersectionArrays&) = delete;
    IntersectionArrays& operator=(const IntersectionArrays&) = delete;
    ~IntersectionArrays()
    {
        if (points != nullptr)
            ZKFree(points);
        if (params1 != nullptr)
            ZKFree(params1);
        if (params2 != nullptr)
            ZKFree(params2);
    }
};

// 5 for a radius that is not above the distance tolerance (or not finite).
bool ValidFilletRadius(double radius, Status& st);
// The shorter arc about c between the tangent points, counter-clockwise.
bool ArcByCentre(const tagGPosition2d& c, tagGPosition2d t1, tagGPosition2d t2, GArc2d* fillet, Status& st);
// The shorter arc of the radius from t1 to t2 bulging away from c's side of the chord.
bool ArcByDirection(const tagGPosition2d& c, double radius, const tagGPosition2d& t1, const tagGPosition2d& t2,
                    GArc2d* fillet, Status& st);
// The library's fillet of two interchange curves from the guesses g1, g2 on the side point's
// side, turned into the arc; 1 when the library finds none.
bool SplineFillet(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, const tagGPosition2d& g1, const tagGPosition2d& g2,
                  const tagGPosition2d& side, double radius, GArc2d* fillet, Status& st);

// The calls of a family of elements (lines, arcs, ellipses, typed curves) that a fillet makes:
// the parameter of a point's foot, the position at a parameter, the interchange curve.
template <typename R>
struct FilletCalls {
    void (*parameter)(const R*, const tagGPosition2d*, double*, long*);
    void (*position)(const R*, double, tagGPosition2d*, long*);
    void (*toLibrary)(const R*, ZDLbsp_curve**, long*);
};

// The foot of p on the element: its position at the parameter of p.
template <typename R>
bool Foot(const R* element, const FilletCalls<R>& calls, const tagGPosition2d& p, tagGPosition2d& foot, Status& st)
{
    double t = 0.0;
    return Run(st, [&](long* s) { calls.parameter(element, &p, &t, s); }) &&
           Run(st, [&](long* s) { calls.position(element, t, &foot, s); });
}

// Which comes first in a fillet through the spline library, so that a pair neither step takes
// is refused by the same step whatever the entry.
enum class FirstStep {
    kGuesses,
    kCurves
};

// The fillet through the spline library, its guesses the feet of the side point on the two
// elements.  curves(c1, c2) makes the two interchange curves (true when it did; the elements
// as they are or as far as an extension reaches).
template <typename A, typename B, typename MakeCurves>
void LibraryFillet(const A* a, const FilletCalls<A>& ca, const B* b, const FilletCalls<B>& cb,
                   const tagGPosition2d& side, double radius, MakeCurves curves, FirstStep first, GArc2d* fillet,
                   Status& st)
{
    LibraryCurve c1(st), c2(st);
    tagGPosition2d g1{}, g2{};
    const auto guesses = [&] { return Foot(a, ca, side, g1, st) && Foot(b, cb, side, g2, st); };
    const auto made = [&] { return curves(c1, c2); };
    if (first == FirstStep::kGuesses ? !(guesses() && made()) : !(made() && guesses()))
        return;
    SplineFillet(c1.get(), c2.get(), g1, g2, side, radius, fillet, st);
}

// The same with each element's own interchange curve.
template <typename A, typename B>
void LibraryFillet(const A* a, const FilletCalls<A>& ca, const B* b, const FilletCalls<B>& cb,
                   const tagGPosition2d& side, double radius, FirstStep first, GArc2d* fillet, Status& st)
{
    const auto own = [&](LibraryCurve& c1, LibraryCurve& c2) {
        return Run(st, [&](long* s) { ca.toLibrary(a, c1.address(), s); }) &&
               Run(st, [&](long* s) { cb.toLibrary(b, c2.address(), s); });
    };
    LibraryFillet(a, ca, b, cb, side, radius, own, first, fillet, st);
}

}  // namespace planekit
