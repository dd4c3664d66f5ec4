// The allocator and the tolerance setters: the two things every caller of the flat interface
// shares with the spline library.
#include "model_support.h"

using planekit::Status;

void* ZKAlloc(long bytes)
{
    // FlatInterface::Allocate casts a size_t to long, so a size too large for long can arrive here
    // as a negative number. It gets null, while a request of zero bytes still goes to the library.
    if (bytes < 0)
        return nullptr;
    return BSAllocMemory(bytes);
}

void ZKFree(void* block)
{
    if (block != nullptr)
        BSFreeMemory(block);
}

void ZKSetDistanceTolerance(double tol, long* status)
{
    Status st(status);
    long vb = 0;
    // SetDistanceTolerance judges the value first, so one it refuses never reaches the spline
    // library.
    SetDistanceTolerance(tol, &vb);
    if (vb != 0) {
        st.Fail(ZK_BAD_TOLERANCE);
        return;
    }
    long rc = 0;
    BSChangeDistanceTolerance(tol, &rc);
    st.Library(rc);
}

void ZKSetFitTolerance(double tol, long* status)
{
    Status st(status);
    long vb = 0;
    SetFitTolerance(tol, &vb);
    if (vb != 0) {
        st.Fail(ZK_BAD_TOLERANCE);
        return;
    }
    long rc = 0;
    // Entry 10 is the library's chord height.
    BSChangeTolerance(&rc, 10, tol);
    st.Library(rc);
}

void ZKSetRelativeTolerance(double tol, long* status)
{
    Status st(status);
    long vb = 0;
    SetRelativeTolerance(tol, &vb);
    if (vb != 0)
        st.Fail(ZK_BAD_TOLERANCE);
}

void ZKSetBspTol(long* status)
{
    Status st(status);
    long rc = 0;
    BSChangeDistanceTolerance(GetDistanceTolerance(), &rc);
    if (!st.Library(rc))
        return;
    const double fit = GetFitTolerance();
    // Entries 15 and 9 take the same fit tolerance as entry 10. The first failure ends the loop,
    // and entries set before it keep the new value.
    for (long entry : {10L, 15L, 9L}) {
        rc = 0;
        BSChangeTolerance(&rc, entry, fit);
        if (!st.Library(rc))
            return;
    }
}
