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
    static const CreatorClasses kCenterLine = {&CLSID_CenterLine, &CLSID_CenterLineAuto, &DIID_CenterLineAuto,
                                               "HCLINES", 393};
    return CreateTwoEndedAnnotation(kCenterLine, parent, defaultStyle, placementParent, startElement, start,
                                    startKeyPoint, endElement, end, endKeyPoint, out);
}

namespace {

struct CenterLinesFace final : PlacingCollectionFace<ICenterLinesAuto> {
    using PlacingCollectionFace::PlacingCollectionFace;

    HRESULT STDMETHODCALLTYPE Add(DOUBLE x1, DOUBLE y1, DOUBLE z1, DOUBLE x2, DOUBLE y2, DOUBLE z2,
                                  IDispatch** out) override
    {
        return AddAnnotationEnds(*self, CreateCenterLine, FreeEnd(x1, y1, z1), FreeEnd(x2, y2, z2), out);
    }
    HRESULT STDMETHODCALLTYPE AddAttachedStart(IUnknown* element, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT keyPoint,
                                               DOUBLE x2, DOUBLE y2, DOUBLE z2, IDispatch** out) override
    {
        const AddedEnd start = {element, GetElementKind, x1, y1, z1, keyPoint};
        return AddAnnotationEnds(*self, CreateCenterLine, start, FreeEnd(x2, y2, z2), out);
    }
    HRESULT STDMETHODCALLTYPE AddAttachedEnd(IUnknown* element, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT keyPoint,
                                             DOUBLE x2, DOUBLE y2, DOUBLE z2, IDispatch** out) override
    {
        // The element's point is the first argument but the center line's end.
        const AddedEnd end = {element, GetElementKind, x1, y1, z1, keyPoint};
        return AddAnnotationEnds(*self, CreateCenterLine, FreeEnd(x2, y2, z2), end, out);
    }
    HRESULT STDMETHODCALLTYPE AddAttachedBoth(IUnknown* element1, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT keyPoint1,
                                              IUnknown* element2, DOUBLE x2, DOUBLE y2, DOUBLE z2, SHORT keyPoint2,
                                              IDispatch** out) override
    {
        const AddedEnd start = {element1, GetElementKind, x1, y1, z1, keyPoint1};
        const AddedEnd end = {element2, GetElementKind, x2, y2, z2, keyPoint2};
        return AddAnnotationEnds(*self, CreateCenterLine, start, end, out);
    }
    HRESULT STDMETHODCALLTYPE ClearPlacementParent() override { return self->ClearPlacementParent(); }
    HRESULT STDMETHODCALLTYPE ClearStyle() override { return self->ClearStyle(); }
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
