// The statuses that the spline library's line/surface answers become.  Kept apart so that every
// intersection family maps them alike and the mapping can be checked on its own.
#pragma once

#include "spacekit.h"

namespace spacekit {

// The line against a B-spline surface: 48 (a surface the library does not treat) is 8, 46 (no
// single solution) is 9, -12 (no intersection) is no failure at all, anything else that is not
// 0 is a library failure.
inline long LineSurfaceStatus(long rc)
{
    switch (rc) {
    case BSSUCC:
    case BSNOINTERSECT:
        return ZK_OK;
    case BSNOTHANDLED:
        return ZK_NOT_AVAILABLE;
    case BSNOSOLUTION:
        return ZK_NO_INTERSECTION;
    default:
        return ZK_LIBRARY_ERROR;
    }
}

// The line against a plane: -12 (parallel, off the plane) is an empty answer, 46 (the line lies
// in the plane) is 9, anything else that is not 0 a library failure.
inline long LinePlaneStatus(long rc)
{
    switch (rc) {
    case BSSUCC:
    case BSNOINTERSECT:
        return ZK_OK;
    case BSNOSOLUTION:
        return ZK_NO_INTERSECTION;
    default:
        return ZK_LIBRARY_ERROR;
    }
}

}  // namespace spacekit
