// Operations on bare arrays of positions: transforming them and testing the polyline through
// them for self-intersection.
#include "model_support.h"

#include <algorithm>

using spacekit::Scratch;
using spacekit::Status;

void ZKGTransArrGPos(const tagGTransf* T, int n, const tagGPosition* in, tagGPosition* out, long* status)
{
    Status st(status);
    if (n <= 0)
        return;
    if (T == nullptr || in == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    for (int i = 0; i < n; ++i) {
        tagGPosition p = in[i];
        p *= *T;
        out[i] = p;
    }
}

void ZKArrGPosIsSelfInt(int n, const tagGPosition* points, int* selfIntersecting, long* status)
{
    Status st(status);
    if (selfIntersecting == nullptr || n < 0 || (n > 0 && points == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *selfIntersecting = 0;
    // The library reads plain triples: the points go to a copy of their own.
    Scratch<tagGPosition, 100> copy(static_cast<std::size_t>(n));
    if (copy.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    std::copy(points, points + n, copy.data());
    long rc = BSSUCC;
    const long count = n;
    int result = 0;
    BSPolylineSelfIntersect(&rc, &count, &copy.data()->x, &result);
    *selfIntersecting = result != 0 ? 1 : 0;
    // The library's own code is the answer, as the callers of this test read it.
    *status = rc;
}
