// Fences and frustums: builders and the moves through transforms and 4x4 matrices.
#include "vectorbase.h"

#include <algorithm>

namespace {
// A caller may build a volume into the buffer it reads from; that copy is a no-op.
void CopyPoints(const tagGPosition* from, unsigned long n, tagGPosition* to)
{
    if (from != to)
        std::copy(from, from + n, to);
}

void MoveFence(tagGPtFence& f, const tagGTransf& T)
{
    if (f.points != nullptr) {
        for (unsigned long i = 0; i < f.pointCount; ++i)
            f.points[i] = f.points[i] * T;
    }
    f.direction = f.direction * T;
    // Front and back are lengths along the direction, so only the scaling changes them: with
    // scaling 2, front 3 becomes 6 and back -1 becomes -2.
    f.front *= T.scaling;
    f.back *= T.scaling;
}
}  // namespace

void BuildPtFence(unsigned long n, const tagGPosition pts[], tagGUnitVector dir, double front, double back,
                  tagGPtFence& f, long* status)
{
    // A null status is redirected to a local, so the rest can record the outcome without testing
    // the pointer again.
    long spare = 0;
    if (status == nullptr)
        status = &spare;
    *status = G_OK;
    // The last point must repeat the first, so a triangle arrives as four points: A, B, C, A. The
    // negated bounds also refuse a NaN distance, front or back. A refusal leaves f untouched.
    if (n <= 3 || pts == nullptr || f.points == nullptr || !(GDistance(pts[0], pts[n - 1]) <= GetDistanceTolerance()) ||
        !(back <= 0) || !(front >= 0)) {
        *status = G_INVALID;
        return;
    }
    CopyPoints(pts, n, f.points);
    f.pointCount = n;
    f.direction = dir;
    f.front = front;
    f.back = back;
}

tagGPtFence& tagGPtFence::operator*=(const tagGTransf& T)
{
    MoveFence(*this, T);
    return *this;
}

tagGPtFence& tagGPtFence::operator*=(const tagG4x4& D)
{
    tagGTransf T;
    // This assignment goes through ConvertG4x4ToGTransf and drops its status; a matrix refused
    // there leaves T with scaling 0.
    T = D;
    MoveFence(*this, T);
    return *this;
}

void BuildPtFrustum(const tagGPtFence& f, const tagGPosition& eye, tagGPtFrustum& r, long* status)
{
    long spare = 0;
    if (status == nullptr)
        status = &spare;
    *status = G_OK;
    // An empty fence needs no buffers. Otherwise r.fence.points must already have room for all the
    // points, because they are copied and the pointer itself is kept.
    if (f.pointCount > 0 && (f.points == nullptr || r.fence.points == nullptr)) {
        *status = G_INVALID;
        return;
    }
    if (f.pointCount > 0)
        CopyPoints(f.points, f.pointCount, r.fence.points);
    r.fence.pointCount = f.pointCount;
    r.fence.direction = f.direction;
    r.fence.front = f.front;
    r.fence.back = f.back;
    r.eyePoint = eye;
}

tagGPtFrustum& tagGPtFrustum::operator*=(const tagGTransf& T)
{
    fence *= T;
    eyePoint = eyePoint * T;
    return *this;
}

tagGPtFrustum& tagGPtFrustum::operator*=(const tagG4x4& D)
{
    fence *= D;
    eyePoint *= D;
    return *this;
}
