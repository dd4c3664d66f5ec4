// Helpers shared by the clip-volume family and the range boxes of volumes: the plane
// count a record may really hold and the signed distance of a point to a plane.
#pragma once

#include "vectorbase.h"

namespace vectorbase_detail {

// A stored count above the six planes of the record is read as six, never past the array.
inline unsigned int PlanesInUse(const tagGClipVolume& v)
{
    return v.numPlanes < 6 ? v.numPlanes : 6u;
}

// ((q + d n) % n) with n the unit normal of (a, b, c): n % q + d for a unit normal.
inline double SignedDistance(const double plane[4], const tagGPosition& q)
{
    const tagGUnitVector n = BuildUnitVector(plane[0], plane[1], plane[2]);
    const double d = plane[3];
    return (q.x + d * n.x) * n.x + (q.y + d * n.y) * n.y + (q.z + d * n.z) * n.z;
}

}  // namespace vectorbase_detail
