// The ends of the annotation kinds drawn between points, and the creators' steps that place them.
#include "automation/annotation_ends.h"

#include "automation/com_holder.h"
#include "automation/slot_protocol.h"

#include "vectorbase.h"

HRESULT AttachAnnotationEnd(IUnknown* object, int which, IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z,
                            SHORT keyPoint)
{
    // The start is placed as every annotation's start is.
    if (which == 0)
        return AttachAnnotationStart(object, element, x, y, z, keyPoint, false);
    const tagGPosition position = BuildPosition(x, y, z);
    const LONG key = keyPoint;
    if (element == nullptr)
        return E_POINTER;
    return WriteSlot<IAnnotationAttach>(object, IID_IAnnotationAttach, [&](IAnnotationAttach* attach) {
        return attach->AttachEnd(element, &key, &position);
    });
}

HRESULT SetAnnotationEnd(IUnknown* object, int which, DOUBLE x, DOUBLE y, DOUBLE z)
{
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
    if (ends.start.position == nullptr)
        return E_INVALIDARG;
    ComHolder<IAnnotationAttach> attach;
    HRESULT hr = native->QueryInterface(IID_IAnnotationAttach, attach.put_void());
    if (FAILED(hr))
        return hr;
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
    if (FAILED(hr) || ends.end.position == nullptr)
        return hr;
    return PlaceOne(native, attach.get(), 1, ends.end);
}

HRESULT PlaceAnnotationEndsStep(IUnknown* native, IUnknown* placementParent, void* context)
{
    return PlaceAnnotationEnds(native, placementParent, *static_cast<const AnnotationEnds*>(context));
}
