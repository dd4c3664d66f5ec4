// CLeadersAuto: the leaders of an owner group and the four ways of making one.  In each Add the
// attached point comes first in the argument list; AddToText makes it the leader's end.
#include "HLEADERS/leaders.h"

#include "automation/annotation_ends.h"

#include "vectorbase.h"


// Creates leaders and gives their collection four ways to add one. Each Add method describes a
// start and an end, either free or attached to an object with a kind test, and hands both to
// AddAnnotationEnds together with CreateLeader. CreateLeader in turn passes the leader's class ids
// and report label to CreateTwoEndedAnnotation. The order of the two ends matters throughout,
// since it decides which is the leader's start.
HRESULT CreateLeader(IUnknown* owner, IUnknown* defaultStyle, IUnknown* placementParent, IUnknown* startElement,
                     const tagGPosition* start, const LONG* startKeyPoint, IUnknown* endElement,
                     const tagGPosition* end, const LONG* endKeyPoint, IDispatch** out)
{
    static const CreatorClasses kLeader = {&CLSID_Leader, &CLSID_LeaderAuto, &DIID_LeaderAuto, "HLEADERS", 393};
    return CreateTwoEndedAnnotation(kLeader, owner, defaultStyle, placementParent, startElement, start, startKeyPoint,
                                    endElement, end, endKeyPoint, out);
}

namespace {

// Adds just what is particular to leaders; the base supplies the other collection members,
// including the put and get of the placement parent and the style.
struct LeadersFace final : PlacingCollectionFace<ILeadersAuto> {
    using PlacingCollectionFace::PlacingCollectionFace;

    HRESULT STDMETHODCALLTYPE Add(DOUBLE x1, DOUBLE y1, DOUBLE z1, DOUBLE x2, DOUBLE y2, DOUBLE z2,
                                  IDispatch** out) override
    {
        return AddAnnotationEnds(*self, CreateLeader, FreeEnd(x1, y1, z1), FreeEnd(x2, y2, z2), out);
    }
    HRESULT STDMETHODCALLTYPE AddToText(IDispatch* text, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT keyPoint, DOUBLE x2,
                                        DOUBLE y2, DOUBLE z2, IDispatch** out) override
    {
        // The text box's point is the first argument but the leader's end.
        const AddedEnd end = {text, GetTextKind, x1, y1, z1, keyPoint};
        // The ends are swapped against the argument list: with the text at (1, 2, 0) and the
        // second point at (5, 6, 0), the leader starts at (5, 6, 0) and ends on the text.
        return AddAnnotationEnds(*self, CreateLeader, FreeEnd(x2, y2, z2), end, out);
    }
    HRESULT STDMETHODCALLTYPE AddAttached(IDispatch* element, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT keyPoint,
                                          DOUBLE x2, DOUBLE y2, DOUBLE z2, IDispatch** out) override
    {
        // An attached start is tested with GetElementKind, where a text end uses GetTextKind, so
        // each end carries the test for what it may attach to.
        const AddedEnd start = {element, GetElementKind, x1, y1, z1, keyPoint};
        return AddAnnotationEnds(*self, CreateLeader, start, FreeEnd(x2, y2, z2), out);
    }
    HRESULT STDMETHODCALLTYPE AddAttachedToText(IDispatch* element, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT keyPoint1,
                                                IDispatch* text, DOUBLE x2, DOUBLE y2, DOUBLE z2, SHORT keyPoint2,
                                                IDispatch** out) override
    {
        const AddedEnd start = {element, GetElementKind, x1, y1, z1, keyPoint1};
        const AddedEnd end = {text, GetTextKind, x2, y2, z2, keyPoint2};
        // No swap is needed here, because the element comes first in the arguments and is also the
        // start.
        return AddAnnotationEnds(*self, CreateLeader, start, end, out);
    }
    // Both clears go to the wrapper, not to a member of this face.
    HRESULT STDMETHODCALLTYPE ClearPlacementParent() override { return self->ClearPlacementParent(); }
    HRESULT STDMETHODCALLTYPE ClearStyle() override { return self->ClearStyle(); }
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
    // The collection row names CLSID_Leader, the same native class that CreateLeader makes.
    static const AutoClass kRows[] = {
        {&CLSID_LeaderAuto, &IID_ILeaderAuto, &DIID_LeaderAuto, L::Item, nullptr, T::Annotation, MakeLeaderFace},
        {&CLSID_LeadersAuto, &IID_ILeadersAuto, &DIID_LeadersAuto, L::Collection, &CLSID_Leader, T::Annotation,
         MakeLeadersFace},
    };
    return RowsOf(kRows);
}
