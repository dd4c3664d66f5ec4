// CDimensionsAuto's own face and the attach-kind check of the one-element adds.
//
// DrivingDefault, Mode and Flag are stored as given (Mode starts at 2, the others at 0): what they
// mean is the dimension class's business.  The reference line must be a planar or spatial line.
#include "dimensions/dimension_collection.h"
#include "dimensions/dimension_auto.h"

#include "automation/com_holder.h"

#include <initializer_list>
#include <new>

namespace {

// Keeps the defaults for new dimensions and turns each add call into a call of a free function
// that builds the dimension. Every add takes a fresh snapshot through Defaults(), so a changed
// setting reaches later adds and leaves earlier dimensions alone. The face holds one counted
// reference, the reference line, which its put, clear and destructor must keep balanced; the style
// and placement parent are reached through self. ValidateAttachKind is the separate check of
// element kind against dimension type, and DimensionClasses hands the face's factory to the class
// registry.
struct DimensionsFace final : PlacingCollectionFace<IDimensionsAuto> {
    using PlacingCollectionFace::PlacingCollectionFace;
    // Gives back the reference that put_ReferenceLine took; the pointer is null when no line was
    // set or it was cleared.
    ~DimensionsFace()
    {
        if (referenceLine != nullptr)
            referenceLine->Release();
    }
    // A copy would hold the same reference line pointer without a reference of its own, and both
    // destructors would release it.
    DimensionsFace(const DimensionsFace&) = delete;
    DimensionsFace& operator=(const DimensionsFace&) = delete;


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
    // The reserved methods keep their places in the vtable, so the slots after them stay at the
    // numbers the interface lists.
    HRESULT STDMETHODCALLTYPE Reserved14(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved15(LONG*) override { return E_NOTIMPL; }
    // Null is refused rather than taken as a request to clear; ClearReferenceLine does that.
    HRESULT STDMETHODCALLTYPE put_ReferenceLine(IUnknown* object) override
    {
        if (object == nullptr)
            return E_POINTER;
        // This holder only serves the kind test: the spatial line is asked for when the planar one
        // fails, and whichever interface was obtained is released on return.
        ComHolder<IUnknown> line;
        if (FAILED(object->QueryInterface(IID_PlanarLine, line.put_void())) &&
            FAILED(object->QueryInterface(IID_SpatialLine, line.put_void())))
            return E_INVALIDARG;
        // The object's IUnknown is stored instead of the line interface, so one pointer type
        // serves both line kinds.
        ComHolder<IUnknown> unknown;
        const HRESULT hr = object->QueryInterface(IID_IUnknown, unknown.put_void());
        if (FAILED(hr))
            return hr;
        // The old line is released only once the new reference is held. A failed put therefore
        // keeps the previous line, and putting the same object again can not drop its last
        // reference.
        if (referenceLine != nullptr)
            referenceLine->Release();
        // detach passes the reference from QueryInterface to the member, so no AddRef is needed.
        referenceLine = unknown.detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ReferenceLine(IDispatch** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        // S_FALSE passes a SUCCEEDED test, so a caller has to look at the pointer, which is null
        // here, to learn that no line is set.
        if (referenceLine == nullptr)
            return S_FALSE;
        return referenceLine->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
    }

    HRESULT STDMETHODCALLTYPE Add1(IUnknown* element, IDispatch** out) override
    {
        return AddDimensionByElement(Defaults(), 1, element, out);
    }
    // The number in the name is the dimension type passed on, not the slot order: Add3 sits before
    // Add2 in the interface.
    HRESULT STDMETHODCALLTYPE Add3(IUnknown* element, IDispatch** out) override
    {
        return AddDimensionByElement(Defaults(), 3, element, out);
    }
    HRESULT STDMETHODCALLTYPE Add2(IUnknown* element, IDispatch** out) override
    {
        return AddDimensionByElement(Defaults(), 2, element, out);
    }
    HRESULT STDMETHODCALLTYPE Add4(IUnknown* element, IDispatch** out) override
    {
        return AddDimensionByElement(Defaults(), 4, element, out);
    }
    HRESULT STDMETHODCALLTYPE Add5(IUnknown* element, IDispatch** out) override
    {
        return AddDimensionByElement(Defaults(), 5, element, out);
    }
    // Both elements are checked before the add is called, so a refused second element leaves
    // nothing half made.
    HRESULT STDMETHODCALLTYPE AddBetween1(IUnknown* element1, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT flag1,
                                          IUnknown* element2, DOUBLE x2, DOUBLE y2, DOUBLE z2, SHORT flag2,
                                          IDispatch** out) override
    {
        // A linear dimension can not measure the curves of kind B.
        for (IUnknown* element : {element1, element2}) {
            CLSID kind = {};
            const HRESULT hr = GetElementKind(element, &kind);
            if (FAILED(hr))
                return hr;
            if (IsEqualIID(kind, IID_PlanarCurveB))
                return E_NOTIMPL;
        }
        // AddDimensionBetween takes references to arrays of exactly three doubles, so the loose
        // coordinates are packed first.
        const DOUBLE p1[3] = {x1, y1, z1};
        const DOUBLE p2[3] = {x2, y2, z2};
        return AddDimensionBetween(Defaults(), 1, element1, p1, flag1, element2, p2, flag2, out);
    }
    // Unlike AddBetween1, this passes the elements on without looking at their kinds.
    HRESULT STDMETHODCALLTYPE AddBetween3(IUnknown* element1, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT flag1,
                                          IUnknown* element2, DOUBLE x2, DOUBLE y2, DOUBLE z2, SHORT flag2,
                                          IDispatch** out) override
    {
        const DOUBLE p1[3] = {x1, y1, z1};
        const DOUBLE p2[3] = {x2, y2, z2};
        return AddDimensionBetween(Defaults(), 3, element1, p1, flag1, element2, p2, flag2, out);
    }
    HRESULT STDMETHODCALLTYPE AddByThree(IUnknown* element1, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT flag1,
                                         IUnknown* element2, DOUBLE x2, DOUBLE y2, DOUBLE z2, SHORT flag2,
                                         IUnknown* element3, DOUBLE x3, DOUBLE y3, DOUBLE z3, SHORT flag3,
                                         IDispatch** out) override
    {
        // The three arrays run in parallel: index 0 of each belongs to element1, index 2 to
        // element3.
        IUnknown* const elements[3] = {element1, element2, element3};
        const DOUBLE positions[3][3] = {{x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}};
        const SHORT flags[3] = {flag1, flag2, flag3};
        return AddDimensionByThree(Defaults(), elements, positions, flags, out);
    }
    HRESULT STDMETHODCALLTYPE Reserved30(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG) override
    {
        return E_NOTIMPL;
    }
    // Under stdcall on 32-bit x86 the callee pops its arguments, so the count of 17 LONGs (68
    // bytes) must stay even though none is read.
    HRESULT STDMETHODCALLTYPE Reserved31(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG,
                                         LONG, LONG, LONG, LONG) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ClearPlacementParent() override { return self->ClearPlacementParent(); }
    HRESULT STDMETHODCALLTYPE ClearStyle() override { return self->ClearStyle(); }
    // Clearing when no line is set is also S_OK.
    HRESULT STDMETHODCALLTYPE ClearReferenceLine() override
    {
        if (referenceLine != nullptr)
            referenceLine->Release();
        // Without this reset the destructor or the next put would release the line a second time.
        referenceLine = nullptr;
        return S_OK;
    }

    // The reference line goes out without an AddRef, so the result is for the duration of one add
    // call and must not be kept. The values are matched to the fields of DimensionDefaults by
    // position.
    DimensionDefaults Defaults() const
    {
        return {self->Owner(), self->DefaultStyle(), self->PlacementParent(), drivingDefault, mode, referenceLine};
    }

    // T is deduced from both arguments, so a stored field and its out pointer must have the same
    // type; a SHORT field with a LONG pointer does not compile.
    template <typename T>
    static HRESULT Give(T value, T* out)
    {
        if (out == nullptr)
            return E_POINTER;
        *out = value;
        return S_OK;
    }
    SHORT drivingDefault = 0;
    SHORT flag = 0;
    LONG mode = 2;
    // Owned reference to the line's IUnknown; null means none is set.
    IUnknown* referenceLine = nullptr;
};

// The list holds addresses of the IID constants, so no GUID is copied; an empty list gives false.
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
    return MakeOwnFace<DimensionsFace>(wrapper, out);
}

// A refused type or kind still leaves both outputs written, so callers must go by the result and
// not by the values. When GetElementKind fails, the mapped type already equals the type.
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
    // The type selects which kinds are accepted; only the arc branch of types 1 and 3 alters the
    // mapped type.
    switch (type) {
    case 1:
    case 3:
        if (line)
            return S_OK;
        // An arc under type 1 is made as record type 6, and under type 3 as 7; a line keeps 1 or
        // 3.
        if (arc) {
            *mappedType = type == 1 ? 6 : 7;
            return S_OK;
        }
        return E_INVALIDARG;
    // Takes arcs, ellipses and the listed curves, planar or spatial, but no lines.
    case 2:
        return arc || IsOneOf(*kind, {&IID_PlanarCurveA, &IID_SpatialEllipse, &IID_PlanarCurveB, &IID_SpatialCurveB,
                                      &IID_PlanarEllipse})
                   ? S_OK
                   : E_INVALIDARG;
    // Narrower than type 2: a planar ellipse passes, a spatial one does not.
    case 4:
    case 5:
        return arc || IsEqualIID(*kind, IID_PlanarEllipse) ? S_OK : E_INVALIDARG;
    // These are the types that 1 and 3 map to for arcs. Asked for directly, they accept the same
    // arcs and stay unchanged.
    case 6:
    case 7:
        return arc ? S_OK : E_INVALIDARG;
    default:
        return E_INVALIDARG;
    }
}

// The rows have static storage, so they outlive the call. Each row ends with the factory of its
// face.
AutoClassRows DimensionClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    static const AutoClass kRows[] = {
        {&CLSID_DimensionAuto, &IID_IDimensionAuto, &DIID_DimensionAuto, L::Item, nullptr, T::Annotation,
         MakeDimensionFace},
        {&CLSID_DimensionsAuto, &IID_IDimensionsAuto, &DIID_DimensionsAuto, L::Collection, &CLSID_Dimension,
         T::Annotation, MakeDimensionsFace},
    };
    return RowsOf(kRows);
}
