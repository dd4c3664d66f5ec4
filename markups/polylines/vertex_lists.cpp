// The vertex lists of a polyline's graphic: the one it hands out and the ones the server builds.
#include "polylines/vertex_lists.h"

NativeVertexList::~NativeVertexList()
{
    if (list_ == nullptr)
        return;
    long status = ZK_OK;
    ZKGLineStringFreeMem(list_, &status);
    ZKFree(list_);
}

HRESULT NativeVertexList::Read(IAnnotationGraphic* graphic)
{
    GLineString* list = nullptr;
    const HRESULT hr = graphic->GetVertices(&list);
    if (FAILED(hr))
        return hr;
    // A list handed out with S_FALSE is still the server's to free.
    list_ = list;
    if (hr == S_FALSE && list_ != nullptr) {
        long status = ZK_OK;
        ZKGLineStringFreeMem(list_, &status);
        ZKFree(list_);
        list_ = nullptr;
    }
    return S_OK;
}

BuiltVertexList::~BuiltVertexList()
{
    long status = ZK_OK;
    ZKGLineStringFreeMem(&list_, &status);
}

HRESULT BuiltVertexList::Allocate(std::uint32_t n)
{
    long status = ZK_OK;
    ZKGLineStringAllocMem(n, &list_, &status);
    if (status != ZK_OK) {
        ZKGLineStringFreeMem(&list_, &status);
        list_ = GLineString{nullptr, 0, 0, 0};
        return E_FAIL;
    }
    return S_OK;
}

HRESULT WriteVertexList(IUnknown* object, IAnnotationGraphic* graphic, const GLineString* list)
{
    HRESULT hr = AnnounceModify(object, &IID_IAnnotationGraphic);
    if (FAILED(hr))
        return hr;
    hr = graphic->SetVertices(list);
    if (FAILED(hr))
        return hr;
    return CommitModifications();
}
