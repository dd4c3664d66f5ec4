// Poly meshes: validity, range box, transform and bore locate.  Points are numbered from 1; a
// facet names up to four of them by signed numbers whose magnitude is the point and 0 an empty
// corner.  Entry 0 of the per-point arrays is allocated but never read or written here.
#include "model_support.h"

#include <cstdlib>

using spacekit::AllocArray;
using spacekit::Status;

namespace {

// The point a facet number names, or null for an empty corner or a number beyond the mesh:
// a locate must never index entry 0 or outside the array, whatever the facet holds.
const tagGPosition* Corner(const GPolyMesh& mesh, std::int32_t number)
{
    if (number == 0)
        return nullptr;
    const std::uint64_t k = number < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(number))
                                       : static_cast<std::uint64_t>(number);
    if (k > mesh.numPoints)
        return nullptr;
    return &mesh.pPoints[k];
}

}  // namespace

void ZKPolyMeshValid(const GPolyMesh* mesh, int* valid, long* status)
{
    Status st(status);
    if (mesh == nullptr || valid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *valid = 0;
    if (mesh->pPoints == nullptr || mesh->pFacets == nullptr)
        return;
    if (static_cast<std::int32_t>(mesh->numPoints) < 1 || mesh->nFacets < 1)
        return;
    const std::int64_t n = mesh->numPoints;
    for (std::int32_t f = 0; f < mesh->nFacets; ++f) {
        const std::int32_t* c = &mesh->pFacets[4 * static_cast<std::int64_t>(f)];
        if (c[0] == 0 && c[1] == 0 && c[2] == 0 && c[3] == 0)
            return;
        for (int i = 0; i < 4; ++i)
            if (std::llabs(static_cast<long long>(c[i])) > n)
                return;
    }
    *valid = 1;
}

void ZKPolyMeshRangeBox(const GPolyMesh* mesh, tagGBox* box, long* status)
{
    Status st(status);
    if (mesh == nullptr || box == nullptr || mesh->pPoints == nullptr || mesh->numPoints == 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *box = BuildBox(mesh->numPoints, mesh->pPoints + 1);
}

void ZKPolyMeshTransform(const GPolyMesh* from, const tagGTransf* T, GPolyMesh* to, long* status)
{
    Status st(status);
    if (from == nullptr || T == nullptr || to == nullptr || (from->numPoints != 0 && from->pPoints == nullptr) ||
        from->nFacets < 0 || (from->nFacets > 0 && from->pFacets == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (std::fabs(GetDeterminant(T->matrix)) < GetRelativeTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::uint32_t n = from->numPoints;
    const std::uint64_t entries = static_cast<std::uint64_t>(n) + 1;
    const bool inPlace = from == to;
    to->numPoints = n;
    if (to->pPoints == nullptr && (to->pPoints = AllocArray<tagGPosition>(entries)) == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    if (n > 0 &&
        !Run(st, [&](long* s) { ZKGTransArrGPos(T, static_cast<int>(n), from->pPoints + 1, to->pPoints + 1, s); }))
        return;
    if (from->pNormals != nullptr) {
        if (to->pNormals == nullptr && (to->pNormals = AllocArray<tagGVector>(entries)) == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        for (std::uint32_t k = 1; k <= n; ++k)
            to->pNormals[k] = from->pNormals[k] * *T;
    }
    if (inPlace)
        return;
    // The u and v arrays are copied whole, entry 0 included, as the records' copies do.
    const auto copyValues = [&](const double* src, double*& dst) {
        if (src == nullptr)
            return true;
        if (dst == nullptr && (dst = AllocArray<double>(entries)) == nullptr)
            return st.Fail(ZK_NO_MEMORY);
        std::memcpy(dst, src, static_cast<std::size_t>(entries) * sizeof(double));
        return true;
    };
    if (!copyValues(from->pU, to->pU) || !copyValues(from->pV, to->pV))
        return;
    to->nFacets = from->nFacets;
    const std::uint64_t numbers = 4 * static_cast<std::uint64_t>(from->nFacets);
    if (numbers == 0)
        return;
    if (to->pFacets == nullptr && (to->pFacets = AllocArray<std::int32_t>(numbers)) == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (std::uint64_t i = 0; i < numbers; ++i)
        to->pFacets[i] = from->pFacets[i];
}

void ZKPolyMeshBoreLocate(const tagGBoreLine* bore, const GPolyMesh* mesh, int* hit, long* status)
{
    Status st(status);
    if (bore == nullptr || mesh == nullptr || hit == nullptr ||
        (mesh->nFacets > 0 && (mesh->pFacets == nullptr || mesh->pPoints == nullptr))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *hit = 0;
    for (std::int32_t f = 0; f < mesh->nFacets; ++f) {
        const std::int32_t* c = &mesh->pFacets[4 * static_cast<std::int64_t>(f)];
        tagGPosition corners[4];
        unsigned long count = 0;
        for (int i = 0; i < 4; ++i)
            if (const tagGPosition* p = Corner(*mesh, c[i]))
                corners[count++] = *p;
        if (count == 0)
            continue;
        if (*bore && BuildBox(count, corners)) {
            *hit = 1;
            return;
        }
    }
}
