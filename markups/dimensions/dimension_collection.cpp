// CDimensionsAuto's own face and the attach-kind check of the one-element adds.
//
// DrivingDefault, Mode and Flag are stored as given (Mode starts at 2, the others at 0): what they
// mean is the dimension class's business.  The reference line must be a planar or spatial line.
#include "dimensions/dimension_collection.h"

#include "automation/com_holder.h"

#include <initializer_list>
#include <new>

namespace {

struct DimensionsFace final : IDimensionsAuto {
    explicit DimensionsFace(CAutoWrapper* wrapper) : self(wrapper) {}
    ~DimensionsFace()
    {
        if (referenceLine != nullptr)
            referenceLine->Release();
    }
    DimensionsFace(const DimensionsFace&) = delete;
    DimensionsFace& operator=(const DimensionsFace&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        return self->FaceQueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return self->FaceAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return self->FaceRelease(); }
    HRESULT STDMETHODCALLTYPE get_Application(IDispatch** out) override { return self->Application(out); }
    HRESULT STDMETHODCALLTYPE get_Count(LONG* out) override { return self->Count(out); }
    HRESULT STDMETHODCALLTYPE get_Parent(IDispatch** out) override { return self->Parent(out); }
    HRESULT STDMETHODCALLTYPE Item(VARIANT index, IDispatch** out) override { return self->Item(index, out); }
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** out) override { return self->NewEnum(out); }

    HRESULT STDMETHODCALLTYPE put_DrivingDefault(SHORT value) override
    {
        drivingDefault = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DrivingDefault(SHORT* out) override { return Give(drivingDefault, out); }
    HRESULT STDMETHODCALLTYPE put_Mode(LONG value) override
    {
        mode = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Mode(LONG* out) override { return Give(mode, out); }
    HRESULT STDMETHODCALLTYPE put_Flag(SHORT value) override
    {
        flag = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Flag(SHORT* out) override { return Give(flag, out); }
    HRESULT STDMETHODCALLTYPE Reserved14(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved15(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PlacementParent(IUnknown* object) override
    {
        return self->PutPlacementParent(object);
    }
    HRESULT STDMETHODCALLTYPE get_PlacementParent(IDispatch** out) override { return self->GetPlacementParent(out); }
    HRESULT STDMETHODCALLTYPE put_Style(IUnknown* object) override { return self->PutStyle(object); }
    HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) override { return self->GetStyle(out); }
    HRESULT STDMETHODCALLTYPE put_ReferenceLine(IUnknown* object) override
    {
        if (object == nullptr)
            return E_POINTER;
        ComHolder<IUnknown> line;
        if (FAILED(object->QueryInterface(IID_PlanarLine, line.put_void())) &&
            FAILED(object->QueryInterface(IID_SpatialLine, line.put_void())))
            return E_INVALIDARG;
        ComHolder<IUnknown> unknown;
        const HRESULT hr = object->QueryInterface(IID_IUnknown, unknown.put_void());
        if (FAILED(hr))
            return hr;
        if (referenceLine != nullptr)
            referenceLine->Release();
        referenceLine = unknown.detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ReferenceLine(IDispatch** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (referenceLine == nullptr)
            return S_FALSE;
        return referenceLine->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
    }

    // The adds are not made yet: they answer so rather than pretend.
    HRESULT STDMETHODCALLTYPE Add1(IUnknown*, IDispatch** out) override { return NotMadeYet(out); }
    HRESULT STDMETHODCALLTYPE Add3(IUnknown*, IDispatch** out) override { return NotMadeYet(out); }
    HRESULT STDMETHODCALLTYPE Add2(IUnknown*, IDispatch** out) override { return NotMadeYet(out); }
    HRESULT STDMETHODCALLTYPE Add4(IUnknown*, IDispatch** out) override { return NotMadeYet(out); }
    HRESULT STDMETHODCALLTYPE Add5(IUnknown*, IDispatch** out) override { return NotMadeYet(out); }
    HRESULT STDMETHODCALLTYPE AddBetween1(IUnknown*, DOUBLE, DOUBLE, DOUBLE, SHORT, IUnknown*, DOUBLE, DOUBLE, DOUBLE,
                                          SHORT, IDispatch** out) override
    {
        return NotMadeYet(out);
    }
    HRESULT STDMETHODCALLTYPE AddBetween3(IUnknown*, DOUBLE, DOUBLE, DOUBLE, SHORT, IUnknown*, DOUBLE, DOUBLE, DOUBLE,
                                          SHORT, IDispatch** out) override
    {
        return NotMadeYet(out);
    }
    HRESULT STDMETHODCALLTYPE AddByThree(IUnknown*, DOUBLE, DOUBLE, DOUBLE, SHORT, IUnknown*, DOUBLE, DOUBLE, DOUBLE,
                                         SHORT, IUnknown*, DOUBLE, DOUBLE, DOUBLE, SHORT, IDispatch** out) override
    {
        return NotMadeYet(out);
    }
    HRESULT STDMETHODCALLTYPE Reserved30(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Reserved31(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG,
                                         LONG, LONG, LONG, LONG) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ClearPlacementParent() override { return self->ClearPlacementParent(); }
    HRESULT STDMETHODCALLTYPE ClearStyle() override { return self->ClearStyle(); }
    HRESULT STDMETHODCALLTYPE ClearReferenceLine() override
    {
        if (referenceLine != nullptr)
            referenceLine->Release();
        referenceLine = nullptr;
        return S_OK;
    }

    static HRESULT NotMadeYet(IDispatch** out)
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        return E_NOTIMPL;
    }

    template <typename T>
    static HRESULT Give(T value, T* out)
    {
        if (out == nullptr)
            return E_POINTER;
        *out = value;
        return S_OK;
    }

    CAutoWrapper* self;
    SHORT drivingDefault = 0;
    SHORT flag = 0;
    LONG mode = 2;
    IUnknown* referenceLine = nullptr;
};

void DestroyDimensionsFace(IUnknown* face)
{
    delete static_cast<DimensionsFace*>(face);
}

bool IsOneOf(const CLSID& kind, std::initializer_list<const IID*> kinds)
{
    for (const IID* id : kinds)
        if (IsEqualIID(kind, *id))
            return true;
    return false;
}

}  // namespace

HRESULT MakeDimensionsFace(CAutoWrapper& wrapper, ClassFace* out)
{
    if (!markups::AllocationAllowed())
        return E_OUTOFMEMORY;
    DimensionsFace* face = new (std::nothrow) DimensionsFace(&wrapper);
    if (face == nullptr)
        return E_OUTOFMEMORY;
    out->face = face;
    out->destroy = DestroyDimensionsFace;
    return S_OK;
}

HRESULT ValidateAttachKind(IUnknown* element, LONG type, LONG* mappedType, CLSID* kind)
{
    if (element == nullptr || mappedType == nullptr || kind == nullptr)
        return E_POINTER;
    *mappedType = type;
    const HRESULT hr = GetElementKind(element, kind);
    if (FAILED(hr))
        return hr;
    const bool line = IsOneOf(*kind, {&IID_PlanarLine, &IID_SpatialLine});
    const bool arc = IsOneOf(*kind, {&IID_PlanarArc, &IID_SpatialArc});
    switch (type) {
    case 1:
    case 3:
        if (line)
            return S_OK;
        if (arc) {
            *mappedType = type == 1 ? 6 : 7;
            return S_OK;
        }
        return E_INVALIDARG;
    case 2:
        return arc || IsOneOf(*kind, {&IID_PlanarCurveA, &IID_SpatialEllipse, &IID_PlanarCurveB, &IID_SpatialCurveB,
                                      &IID_PlanarEllipse})
                   ? S_OK
                   : E_INVALIDARG;
    case 4:
    case 5:
        return arc || IsEqualIID(*kind, IID_PlanarEllipse) ? S_OK : E_INVALIDARG;
    case 6:
    case 7:
        return arc ? S_OK : E_INVALIDARG;
    default:
        return E_INVALIDARG;
    }
}
