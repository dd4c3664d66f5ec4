// CCenterMarksAuto: the center marks of an owner group, made free or attached, and the reference
// line (a planar or spatial line) that new marks are drawn against.
#include "HCMARKS/center_marks.h"

#include "automation/annotation_ends.h"
#include "automation/com_holder.h"

#include "vectorbase.h"

#include <new>

// Makes center marks, and keeps the reference line that a collection applies to new ones. Add and
// AddAttached both end in CreateCenterMark, which packs the point, the element and the reference
// into one AnnotationEnds and lets RunCreator place them through PlaceAnnotationEndsStep. Owner,
// default style and placement parent are read from the wrapper at each call, while the reference
// is held by the face itself. Setting or clearing it therefore affects later calls only.
HRESULT CreateCenterMark(IUnknown* parent, IUnknown* defaultStyle, IUnknown* placementParent,
                         IUnknown* referenceElement, IUnknown* element, const tagGPosition* position,
                         const LONG* keyPoint, IDispatch** out)
{
    if (out == nullptr || position == nullptr)
        return E_INVALIDARG;
    const LONG none = 0;
    // A mark has a single point, so the second end stays all null. The structure only points at
    // the caller's position and at locals such as none, so it is valid only until this function
    // returns.
    AnnotationEnds ends = {
        {element, position, keyPoint != nullptr ? keyPoint : &none}, {nullptr, nullptr, nullptr}, referenceElement};
    const CreatorKind kind = {
        &CLSID_CenterMark, &CLSID_CenterMarkAuto, &DIID_CenterMarkAuto, "HCMARKS", 287, PlaceAnnotationEndsStep, &ends};
    return RunCreator(kind, parent, defaultStyle, placementParent, out);
}

namespace {

struct CenterMarksFace final : PlacingCollectionFace<ICenterMarksAuto> {
    using PlacingCollectionFace::PlacingCollectionFace;
    ~CenterMarksFace() { ClearReference(); }
    // A copy would share the raw reference pointer, and both destructors would then release the
    // one count.
    CenterMarksFace(const CenterMarksFace&) = delete;
    CenterMarksFace& operator=(const CenterMarksFace&) = delete;

    // Only a line can be a reference: anything else is refused and the stored one kept.
    HRESULT STDMETHODCALLTYPE put_Reference(IUnknown* line) override
    {
        if (line == nullptr)
            return E_POINTER;
        ComHolder<IUnknown> kind;
        // The queried pointer serves only as a type test. A spatial line fails the first query and
        // passes the second; an object that fails both is refused.
        if (FAILED(line->QueryInterface(IID_PlanarLine, kind.put_void())) &&
            FAILED(line->QueryInterface(IID_SpatialLine, kind.put_void())))
            return E_INVALIDARG;
        ComHolder<IUnknown> unknown;
        const HRESULT hr = line->QueryInterface(IID_IUnknown, unknown.put_void());
        if (FAILED(hr))
            return hr;
        // The old line is dropped only once the new one is held, so a failed query keeps it, and
        // setting the same line again cannot release its last count in between.
        ClearReference();
        reference = unknown.detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Reference(IDispatch** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        // S_FALSE is a success code, so a caller that tests only SUCCEEDED must still check the
        // pointer for null.
        if (reference == nullptr)
            return S_FALSE;
        return reference->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
    }

    HRESULT STDMETHODCALLTYPE Add(DOUBLE x, DOUBLE y, DOUBLE z, IDispatch** out) override
    {
        if (out == nullptr)
            return E_INVALIDARG;
        const tagGPosition position = BuildPosition(x, y, z);
        const LONG none = 0;
        return CreateCenterMark(self->Owner(), self->DefaultStyle(), self->PlacementParent(), reference, nullptr,
                                &position, &none, out);
    }
    HRESULT STDMETHODCALLTYPE AddAttached(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint,
                                          IDispatch** out) override
    {
        if (out == nullptr || element == nullptr)
            return E_INVALIDARG;
        CLSID kind;
        // Only success matters here, as the kind itself is not used. An element whose kind cannot
        // be read is refused before anything is created.
        const HRESULT hr = GetElementKind(element, &kind);
        if (FAILED(hr))
            return hr;
        const tagGPosition position = BuildPosition(x, y, z);
        // The creator takes a pointer to LONG, so the SHORT is widened into a local first.
        const LONG key = keyPoint;
        return CreateCenterMark(self->Owner(), self->DefaultStyle(), self->PlacementParent(), reference, element,
                                &position, &key, out);
    }
    HRESULT STDMETHODCALLTYPE ClearPlacementParent() override { return self->ClearPlacementParent(); }
    HRESULT STDMETHODCALLTYPE ClearStyle() override { return self->ClearStyle(); }
    HRESULT STDMETHODCALLTYPE ClearReference() override
    {
        // Resetting to null makes repeated calls harmless, which put_Reference and the destructor
        // rely on.
        if (reference != nullptr)
            reference->Release();
        reference = nullptr;
        return S_OK;
    }
    // Owns one count, taken over from the holder in put_Reference. Null means new marks get no
    // reference line.
    IUnknown* reference = nullptr;  // held
};

}  // namespace

HRESULT MakeCenterMarksFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<CenterMarksFace>(wrapper, out);
}

AutoClassRows CenterMarkClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    static const AutoClass kRows[] = {
        {&CLSID_CenterMarkAuto, &IID_ICenterMarkAuto, &DIID_CenterMarkAuto, L::Item, nullptr, T::Annotation,
         MakeCenterMarkFace},
        // The collection's dispatch object is built for its own class id.
        {&CLSID_CenterMarksAuto, &IID_ICenterMarksAuto, &CLSID_CenterMarksAuto, L::Collection, &CLSID_CenterMark,
         T::Annotation, MakeCenterMarksFace},
    };
    return RowsOf(kRows);
}
