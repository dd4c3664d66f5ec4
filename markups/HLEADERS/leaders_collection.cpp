// CLeadersAuto: the leaders of an owner group and the four ways of making one.  In each Add the
// attached point comes first in the argument list; AddToText makes it the leader's end.
#include "HLEADERS/leaders.h"

#include "automation/annotation_ends.h"

#include "vectorbase.h"


HRESULT CreateLeader(IUnknown* owner, IUnknown* defaultStyle, IUnknown* placementParent, IUnknown* startElement,
                     const tagGPosition* start, const LONG* startKeyPoint, IUnknown* endElement,
                     const tagGPosition* end, const LONG* endKeyPoint, IDispatch** out)
{
    if (out == nullptr || start == nullptr || end == nullptr)
        return E_INVALIDARG;
    AnnotationEnds ends = {{startElement, start, startKeyPoint}, {endElement, end, endKeyPoint}, nullptr};
    const CreatorKind kind = {
        &CLSID_Leader, &CLSID_LeaderAuto, &DIID_LeaderAuto, "HLEADERS", 393, PlaceAnnotationEndsStep, &ends};
    return RunCreator(kind, owner, defaultStyle, placementParent, out);
}

namespace {

struct LeadersFace final : PlacingCollectionFace<ILeadersAuto> {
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
    HRESULT STDMETHODCALLTYPE AddToText(IDispatch* text, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT keyPoint, DOUBLE x2,
                                        DOUBLE y2, DOUBLE z2, IDispatch** out) override
    {
        if (out == nullptr || text == nullptr)
            return E_INVALIDARG;
        CLSID kind;
        const HRESULT hr = GetTextKind(text, &kind);
        if (FAILED(hr))
            return hr;
        const tagGPosition p1 = BuildPosition(x1, y1, z1);
        const tagGPosition p2 = BuildPosition(x2, y2, z2);
        const LONG none = 0;
        const LONG key = keyPoint;
        // The text box's point is the first argument but the leader's end.
        return Create(nullptr, &p2, &none, text, &p1, &key, out);
    }
    HRESULT STDMETHODCALLTYPE AddAttached(IDispatch* element, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT keyPoint,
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
        const LONG none = 0;
        const LONG key = keyPoint;
        return Create(element, &p1, &key, nullptr, &p2, &none, out);
    }
    HRESULT STDMETHODCALLTYPE AddAttachedToText(IDispatch* element, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT keyPoint1,
                                                IDispatch* text, DOUBLE x2, DOUBLE y2, DOUBLE z2, SHORT keyPoint2,
                                                IDispatch** out) override
    {
        if (out == nullptr || element == nullptr || text == nullptr)
            return E_INVALIDARG;
        CLSID kind;
        HRESULT hr = GetElementKind(element, &kind);
        if (FAILED(hr))
            return hr;
        hr = GetTextKind(text, &kind);
        if (FAILED(hr))
            return hr;
        const tagGPosition p1 = BuildPosition(x1, y1, z1);
        const tagGPosition p2 = BuildPosition(x2, y2, z2);
        const LONG key1 = keyPoint1;
        const LONG key2 = keyPoint2;
        return Create(element, &p1, &key1, text, &p2, &key2, out);
    }
    HRESULT STDMETHODCALLTYPE ClearPlacementParent() override { return self->ClearPlacementParent(); }
    HRESULT STDMETHODCALLTYPE ClearStyle() override { return self->ClearStyle(); }

    HRESULT Create(IUnknown* startElement, const tagGPosition* start, const LONG* startKey, IUnknown* endElement,
                   const tagGPosition* end, const LONG* endKey, IDispatch** out)
    {
        return CreateLeader(self->Owner(), self->DefaultStyle(), self->PlacementParent(), startElement, start, startKey,
                            endElement, end, endKey, out);
    }
};

}  // namespace

HRESULT MakeLeadersFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<LeadersFace>(wrapper, out);
}

AutoClassRows LeaderClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    static const AutoClass kRows[] = {
        {&CLSID_LeaderAuto, &IID_ILeaderAuto, &DIID_LeaderAuto, L::Item, nullptr, T::Annotation, MakeLeaderFace},
        {&CLSID_LeadersAuto, &IID_ILeadersAuto, &DIID_LeadersAuto, L::Collection, &CLSID_Leader, T::Annotation,
         MakeLeadersFace},
    };
    return RowsOf(kRows);
}
