// The ends of the annotation kinds drawn between points, and the creators' steps that place them.
#include "automation/annotation_ends.h"

#include "automation/com_holder.h"
#include "automation/slot_protocol.h"

#include "vectorbase.h"

#include <initializer_list>

// Places, moves and reads the two points of an annotation, and supplies the placing steps that run
// while a new one is being made. Edits to an existing object hand the start to the shared start
// helpers and write the end through WriteSlot. Creation goes from AddAnnotationEnds, which tests
// attached elements and builds positions, through a kind's creator to PlaceAnnotationEnds, which
// RunCreator is given as a callback. Positions and key points are passed by address from locals,
// so those pointers hold only until the call returns.
HRESULT AttachAnnotationEnd(IUnknown* object, int which, IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z,
                            SHORT keyPoint)
{
    // The start is placed as every annotation's start is.
    if (which == 0)
        return AttachAnnotationStart(object, element, x, y, z, keyPoint, false);
    const tagGPosition position = BuildPosition(x, y, z);
    // The slot reads the key point as a LONG by address, so the SHORT needs a widened local; -1
    // stays -1.
    const LONG key = keyPoint;
    if (element == nullptr)
        return E_POINTER;
    return WriteSlot<IAnnotationAttach>(object, IID_IAnnotationAttach, [&](IAnnotationAttach* attach) {
        return attach->AttachEnd(element, &key, &position);
    });
}

HRESULT SetAnnotationEnd(IUnknown* object, int which, DOUBLE x, DOUBLE y, DOUBLE z)
{
    // Only 0 selects the start; any other value goes on to the end.
    if (which == 0)
        return SetAnnotationStart(object, x, y, z);
    const tagGPosition position = BuildPosition(x, y, z);
    return WriteSlot<IAnnotationGraphic>(object, IID_IAnnotationGraphic,
                                         [&](IAnnotationGraphic* graphic) { return graphic->SetEnd(&position); });
}

HRESULT GetAnnotationEnd(IUnknown* object, int which, DOUBLE* x, DOUBLE* y, DOUBLE* z)
{
    if (x == nullptr || y == nullptr || z == nullptr)
        return E_POINTER;
    ComHolder<IAnnotationGraphic> graphic;
    HRESULT hr = object->QueryInterface(IID_IAnnotationGraphic, graphic.put_void());
    if (FAILED(hr))
        return hr;
    // The read fills a local, so a failure leaves the caller's three values as they were.
    tagGPosition position = BuildPosition(0, 0, 0);
    hr = which == 0 ? graphic->GetStart(&position) : graphic->GetEnd(&position);
    if (FAILED(hr))
        return hr;
    *x = position.x;
    *y = position.y;
    *z = position.z;
    return hr;
}

namespace {

// The element alone decides the route, and `which` only picks the start or end slot. The position
// must not be null here; PlaceAnnotationEnds tests each one before its call.
HRESULT PlaceOne(IUnknown* native, IAnnotationAttach* attach, int which, const AnnotationEndSpec& spec)
{
    if (spec.element != nullptr)
        return which == 0 ? attach->AttachStart(spec.element, spec.keyPoint, spec.position)
                          : attach->AttachEnd(spec.element, spec.keyPoint, spec.position);
    // A free end goes through the graphic, asked afresh for each end.
    ComHolder<IAnnotationGraphic> graphic;
    const HRESULT hr = native->QueryInterface(IID_IAnnotationGraphic, graphic.put_void());
    if (FAILED(hr))
        return hr;
    return which == 0 ? graphic->SetStart(spec.position) : graphic->SetEnd(spec.position);
}

}  // namespace

HRESULT PlaceAnnotationEnds(IUnknown* native, IUnknown* placementParent, const AnnotationEnds& ends)
{
    // The start is mandatory and is tested before the native object is touched, whereas a null end
    // position is legal and handled after the start is placed.
    if (ends.start.position == nullptr)
        return E_INVALIDARG;
    ComHolder<IAnnotationAttach> attach;
    HRESULT hr = native->QueryInterface(IID_IAnnotationAttach, attach.put_void());
    if (FAILED(hr))
        return hr;
    // Each step returns at its first failure, and what earlier steps set on the native object is
    // not undone here.
    if (placementParent != nullptr) {
        hr = attach->SetPlacementParent(placementParent);
        if (FAILED(hr))
            return hr;
    }
    if (ends.referenceElement != nullptr) {
        hr = attach->SetReferenceElement(ends.referenceElement);
        if (FAILED(hr))
            return hr;
    }
    hr = PlaceOne(native, attach.get(), 0, ends.start);
    // A one-point kind stops here with the start's own result; without a position, an end element
    // is ignored.
    if (FAILED(hr) || ends.end.position == nullptr)
        return hr;
    return PlaceOne(native, attach.get(), 1, ends.end);
}

HRESULT PlaceAnnotationEndsStep(IUnknown* native, IUnknown* placementParent, void* context)
{
    // The cast is unchecked, so the context paired with this step must be an AnnotationEnds.
    return PlaceAnnotationEnds(native, placementParent, *static_cast<const AnnotationEnds*>(context));
}

HRESULT CreateTwoEndedAnnotation(const CreatorClasses& kind, IUnknown* parent, IUnknown* defaultStyle,
                                 IUnknown* placementParent, IUnknown* startElement, const tagGPosition* start,
                                 const LONG* startKeyPoint, IUnknown* endElement, const tagGPosition* end,
                                 const LONG* endKeyPoint, IDispatch** out)
{
    if (out == nullptr || start == nullptr || end == nullptr)
        return E_INVALIDARG;
    // This local is the creator's context, so the step can use it only while RunCreator is
    // running.
    AnnotationEnds ends = {{startElement, start, startKeyPoint}, {endElement, end, endKeyPoint}, nullptr};
    const CreatorKind creator{kind.nativeClass,
                              kind.wrapperClass,
                              kind.dispatchId,
                              kind.sourceName,
                              kind.sourceLine,
                              &PlaceAnnotationEndsStep,
                              &ends};
    return RunCreator(creator, parent, defaultStyle, placementParent, out);
}

HRESULT AddAnnotationEnds(CAutoWrapper& wrapper, TwoEndedCreator create, const AddedEnd& start, const AddedEnd& end,
                          IDispatch** out)
{
    // A null kindTest marks a free end, which is why the null element that FreeEnd supplies
    // passes.
    if (out == nullptr || (start.kindTest != nullptr && start.element == nullptr) ||
        (end.kindTest != nullptr && end.element == nullptr))
        return E_INVALIDARG;
    // Only the test's success counts, and the kind it finds is dropped. When both ends would fail,
    // the start's failure is the one returned.
    for (const AddedEnd* added : {&start, &end}) {
        if (added->kindTest == nullptr)
            continue;
        CLSID kind{};
        const HRESULT hr = added->kindTest(added->element, &kind);
        if (FAILED(hr))
            return hr;
    }
    const tagGPosition p1 = BuildPosition(start.x, start.y, start.z);
    const tagGPosition p2 = BuildPosition(end.x, end.y, end.z);
    const LONG key1 = start.keyPoint;
    const LONG key2 = end.keyPoint;
    return create(wrapper.Owner(), wrapper.DefaultStyle(), wrapper.PlacementParent(), start.element, &p1, &key1,
                  end.element, &p2, &key2, out);
}
