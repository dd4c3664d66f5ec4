// CCenterLinesAuto: the center lines of an owner group and the four ways of making one.  In the
// attached forms the element, its position and its key point come first in the argument list and
// the free position second, whichever end the element takes.
#include "HCLINES/center_lines.h"

#include "automation/annotation_ends.h"

#include "vectorbase.h"


HRESULT CreateCenterLine(IUnknown* parent, IUnknown* defaultStyle, IUnknown* placementParent, IUnknown* startElement,
                         const tagGPosition* start, const LONG* startKeyPoint, IUnknown* endElement,
                         const tagGPosition* end, const LONG* endKeyPoint, IDispatch** out)
{
    if (out == nullptr || start == nullptr || end == nullptr)
        return E_INVALIDARG;
    AnnotationEnds ends = {{startElement, start, startKeyPoint}, {endElement, end, endKeyPoint}, nullptr};
    const CreatorKind kind = {
        &CLSID_CenterLine, &CLSID_CenterLineAuto, &DIID_CenterLineAuto, "HCLINES", 393, PlaceAnnotationEndsStep, &ends};
    return RunCreator(kind, parent, defaultStyle, placementParent, out);
}

namespace {

struct CenterLinesFace final : PlacingCollectionFace<ICenterLinesAuto> {
    using PlacingCollectionFace::PlacingCollectionFace;

    HRESULT STDMETHODCALLTYPE Add(DOUBLE x1, DOUBLE y1, DOUBLE z1, DOUBLE x2, DOUBLE y2, DOUBLE z2,
                                  IDispatch** out) override
    {
        if (out == nullptr)
            return E_INVALIDARG;
        const tagGPosition p1 = BuildPosition(x1, y1, z1);
        const tagGPosition p2 = BuildPosition(x2, y2, z2);
        const LONG none = 0;
        return Create(nullptr, &p1, &none, nullptr, &p2, &none, out);
    }
    HRESULT STDMETHODCALLTYPE AddAttachedStart(IUnknown* element, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT keyPoint,
                                               DOUBLE x2, DOUBLE y2, DOUBLE z2, IDispatch** out) override
    {
        if (out == nullptr || element == nullptr)
            return E_INVALIDARG;
        CLSID kind;
        const HRESULT hr = GetElementKind(element, &kind);
        if (FAILED(hr))
            return hr;
        const tagGPosition p1 = BuildPosition(x1, y1, z1);
        const tagGPosition p2 = BuildPosition(x2, y2, z2);
        const LONG key = keyPoint;
        const LONG none = 0;
        return Create(element, &p1, &key, nullptr, &p2, &none, out);
    }
    HRESULT STDMETHODCALLTYPE AddAttachedEnd(IUnknown* element, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT keyPoint,
                                             DOUBLE x2, DOUBLE y2, DOUBLE z2, IDispatch** out) override
    {
        if (out == nullptr || element == nullptr)
            return E_INVALIDARG;
        CLSID kind;
        const HRESULT hr = GetElementKind(element, &kind);
        if (FAILED(hr))
            return hr;
        const tagGPosition p1 = BuildPosition(x1, y1, z1);
        const tagGPosition p2 = BuildPosition(x2, y2, z2);
        const LONG key = keyPoint;
        const LONG none = 0;
        // The element's point is the first argument but the center line's end.
        return Create(nullptr, &p2, &none, element, &p1, &key, out);
    }
    HRESULT STDMETHODCALLTYPE AddAttachedBoth(IUnknown* element1, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT keyPoint1,
                                              IUnknown* element2, DOUBLE x2, DOUBLE y2, DOUBLE z2, SHORT keyPoint2,
                                              IDispatch** out) override
    {
        if (out == nullptr || element1 == nullptr || element2 == nullptr)
            return E_INVALIDARG;
        CLSID kind;
        HRESULT hr = GetElementKind(element1, &kind);
        if (FAILED(hr))
            return hr;
        hr = GetElementKind(element2, &kind);
        if (FAILED(hr))
            return hr;
        const tagGPosition p1 = BuildPosition(x1, y1, z1);
        const tagGPosition p2 = BuildPosition(x2, y2, z2);
        const LONG key1 = keyPoint1;
        const LONG key2 = keyPoint2;
        return Create(element1, &p1, &key1, element2, &p2, &key2, out);
    }
    HRESULT STDMETHODCALLTYPE ClearPlacementParent() override { return self->ClearPlacementParent(); }
    HRESULT STDMETHODCALLTYPE ClearStyle() override { return self->ClearStyle(); }

    HRESULT Create(IUnknown* startElement, const tagGPosition* start, const LONG* startKey, IUnknown* endElement,
                   const tagGPosition* end, const LONG* endKey, IDispatch** out)
    {
        return CreateCenterLine(self->Owner(), self->DefaultStyle(), self->PlacementParent(), startElement, start,
                                startKey, endElement, end, endKey, out);
    }
};

}  // namespace

HRESULT MakeCenterLinesFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<CenterLinesFace>(wrapper, out);
}

AutoClassRows CenterLineClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    static const AutoClass kRows[] = {
        {&CLSID_CenterLineAuto, &IID_ICenterLineAuto, &DIID_CenterLineAuto, L::Item, nullptr, T::Annotation,
         MakeCenterLineFace},
        // The collection's dispatch object is built for its own class id.
        {&CLSID_CenterLinesAuto, &IID_ICenterLinesAuto, &CLSID_CenterLinesAuto, L::Collection, &CLSID_CenterLine,
         T::Annotation, MakeCenterLinesFace},
    };
    return RowsOf(kRows);
}
