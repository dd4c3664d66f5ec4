// The adds of the dimension collection: new dimensions attached to one, two or three elements.
//
// Each add checks what it is given and builds the attachment records before it makes anything,
// so bad input leaves no dimension behind; once the dimension is in the document, a failing
// step takes it out again (as every creator does) and is the add's result.
#include "dimensions/attachment_enum.h"
#include "dimensions/dimension_collection.h"

#include "automation/com_holder.h"
#include "planekit.h"
#include "vectorbase.h"

namespace {

bool IsLine(const CLSID& kind)
{
    return IsEqualIID(kind, IID_PlanarLine) || IsEqualIID(kind, IID_SpatialLine);
}

bool IsReference(IUnknown* element)
{
    ComHolder<IUnknown> reference;
    return SUCCEEDED(element->QueryInterface(IID_IDimensionReference, reference.put_void())) && reference;
}

// A dimension being made: the native object and its wrapper, and the interfaces the later steps
// call.  Until Keep is called, the destructor takes the native back out of the document.
class NewDimension {
public:
    NewDimension() = default;
    ~NewDimension()
    {
        if (native_ && !kept_)
            AnnounceDeleted(native_.get());
    }
    NewDimension(const NewDimension&) = delete;
    NewDimension& operator=(const NewDimension&) = delete;

    // Creates it under the owner, initialises its record from the style, hands it its
    // attachments and applies the style.
    HRESULT Begin(const DimensionDefaults& collection, SHORT recordType, LONG withValue, LONG type,
                  IEnumAttachment* records)
    {
        ComHolder<IUnknown> native;
        ComHolder<IDispatch> wrapper;
        HRESULT hr = CreateDimension(collection.owner, native.put(), wrapper.put());
        if (FAILED(hr))
            return hr;
        *native_.put() = native.detach();
        *wrapper_.put() = wrapper.detach();
        ComHolder<IStyleData> style;
        if (collection.style != nullptr)
            hr = collection.style->QueryInterface(IID_IStyleData, style.put_void());
        else
            hr = GetDefaultStyle(native_.get(), style.put());
        if (FAILED(hr))
            return hr;
        StyleRecord styleRecord;
        hr = style->GetData(&styleRecord);
        if (FAILED(hr))
            return hr;
        hr = InitDimensionData(recordType, collection.driving, withValue, type, &styleRecord, native_.get());
        if (FAILED(hr))
            return hr;
        hr = native_->QueryInterface(IID_IDimensionAttach, attach_.put_void());
        if (FAILED(hr))
            return hr;
        hr = attach_->SetAttachments(records);
        if (FAILED(hr))
            return hr;
        ComHolder<IStyleApply> apply;
        hr = style->QueryInterface(IID_IStyleApply, apply.put_void());
        if (FAILED(hr))
            return hr;
        return apply->Apply(native_.get());
    }
    HRESULT PlaceUnder(IUnknown* placementParent)
    {
        return placementParent == nullptr ? S_OK : attach_->SetPlacementParent(placementParent);
    }
    HRESULT MeasureAlong(IUnknown* line) { return attach_->SetReferenceLine(line); }
    // The default driving flag, when set, makes the new dimension driving (no solve: the
    // application solves a new dimension when it is announced).
    HRESULT Drive(SHORT driving)
    {
        if (driving == 0)
            return S_OK;
        ComHolder<IDimensionData> data;
        const HRESULT hr = native_->QueryInterface(IID_IDimensionData, data.put_void());
        return FAILED(hr) ? hr : data->SetDriving(driving, 0);
    }
    HRESULT KeyPoint1(const tagGPosition& point)
    {
        ComHolder<IDimensionData> data;
        const HRESULT hr = native_->QueryInterface(IID_IDimensionData, data.put_void());
        return FAILED(hr) ? hr : data->SetKeyPoint(1, 0, 0, &point);
    }
    // Announces and commits the new dimension and hands out its wrapper.
    HRESULT Finish(IDispatch** out)
    {
        const HRESULT hr = AnnounceAdded(native_.get(), 1);
        if (FAILED(hr))
            return hr;
        kept_ = true;
        *out = wrapper_.detach();
        return S_OK;
    }
    IUnknown* Native() const { return native_.get(); }

private:
    ComHolder<IUnknown> native_;
    ComHolder<IDispatch> wrapper_;
    ComHolder<IDimensionAttach> attach_;
    bool kept_ = false;
};

tagGPosition PositionOf(const DOUBLE (&xyz)[3])
{
    return BuildPosition(xyz[0], xyz[1], xyz[2]);
}

}  // namespace

HRESULT SetDefaultKeyPoint(LONG mappedType, IUnknown* element, const CLSID* kind, IUnknown* dimension)
{
    if (element == nullptr || kind == nullptr || dimension == nullptr)
        return E_POINTER;
    if (mappedType != 3 || !IsLine(*kind))
        return S_OK;
    tagGPosition middle = BuildPosition(0, 0, 0);
    ComHolder<IElementGeometry> planar;
    if (SUCCEEDED(element->QueryInterface(IID_PlanarLine, planar.put_void())) && planar) {
        GLine2d line = {};
        HRESULT hr = planar->GetGeometry(&line);
        if (FAILED(hr))
            return hr;
        tagGPosition2d at = {};
        long status = 0;
        ZKLineGetPositionFromRatio2d(&line, 0.5, &at, &status);
        if (status != 0)
            return E_FAIL;
        middle.Convert3d(at);
    } else {
        ComHolder<IElementGeometry> spatial;
        HRESULT hr = element->QueryInterface(IID_SpatialLine, spatial.put_void());
        if (FAILED(hr))
            return hr;
        SpatialLineRecord line = {};
        hr = spatial->GetGeometry(&line);
        if (FAILED(hr))
            return hr;
        const double halfway = 0.5 * (line.t0 + line.t1);
        middle = BuildPosition(line.root[0] + line.direction[0] * halfway, line.root[1] + line.direction[1] * halfway,
                               line.root[2] + line.direction[2] * halfway);
    }
    ComHolder<IDimensionData> data;
    HRESULT hr = dimension->QueryInterface(IID_IDimensionData, data.put_void());
    if (FAILED(hr))
        return hr;
    return data->SetKeyPoint(1, 0, 0, &middle);
}

HRESULT AddDimensionByElement(const DimensionDefaults& collection, LONG type, IUnknown* element, IDispatch** out)
{
    if (element == nullptr || out == nullptr)
        return E_POINTER;
    LONG mapped = type;
    CLSID kind = {};
    HRESULT hr = ValidateAttachKind(element, type, &mapped, &kind);
    if (FAILED(hr))
        return hr;
    ComHolder<IEnumAttachment> records;
    hr = BuildAttachmentEnum(element, records.put());
    if (FAILED(hr))
        return hr;
    NewDimension dimension;
    hr = dimension.Begin(collection, static_cast<SHORT>(mapped), 0, 2, records.get());
    if (SUCCEEDED(hr))
        hr = dimension.PlaceUnder(collection.placementParent);
    if (SUCCEEDED(hr))
        hr = dimension.Drive(collection.driving);
    if (SUCCEEDED(hr))
        hr = SetDefaultKeyPoint(mapped, element, &kind, dimension.Native());
    if (SUCCEEDED(hr))
        hr = dimension.Finish(out);
    return hr;
}

HRESULT AddDimensionBetween(const DimensionDefaults& collection, LONG mode, IUnknown* element1,
                            const DOUBLE (&position1)[3], SHORT flag1, IUnknown* element2, const DOUBLE (&position2)[3],
                            SHORT flag2, IDispatch** out)
{
    if (collection.owner == nullptr || out == nullptr || element1 == nullptr || element2 == nullptr)
        return E_POINTER;
    const bool referenced = IsReference(element1) || IsReference(element2);
    // A linear dimension of a collection in mode 3 measures along the reference line: without
    // one it is refused before it is made.
    const bool alongLine = !referenced && collection.mode == 3 && mode == 1;
    if (alongLine && collection.referenceLine == nullptr)
        return E_FAIL;
    ComHolder<IEnumAttachment> records;
    HRESULT hr = BuildAttachmentEnum(element1, element2, position1, position2, flag1, flag2, records.put());
    if (FAILED(hr))
        return hr;
    NewDimension dimension;
    hr = dimension.Begin(collection, static_cast<SHORT>(mode), referenced ? 1 : 0, collection.mode, records.get());
    if (SUCCEEDED(hr) && !referenced)
        hr = dimension.PlaceUnder(collection.placementParent);
    if (SUCCEEDED(hr) && alongLine)
        hr = dimension.MeasureAlong(collection.referenceLine);
    if (SUCCEEDED(hr))
        hr = dimension.Drive(collection.driving);
    if (SUCCEEDED(hr) && mode == 1) {
        const tagGPosition p1 = PositionOf(position1);
        const tagGPosition p2 = PositionOf(position2);
        const tagGVector d = BuildVector(p1, p2);
        tagGVector half = BuildUnitVector(d.x, d.y, d.z);
        half *= d.GetLength() * 0.5;
        hr = dimension.KeyPoint1(p1 + half);
    }
    if (SUCCEEDED(hr))
        hr = dimension.Finish(out);
    return hr;
}

HRESULT AddDimensionByThree(const DimensionDefaults& collection, IUnknown* const (&elements)[3],
                            const DOUBLE (&positions)[3][3], const SHORT (&flags)[3], IDispatch** out)
{
    if (collection.owner == nullptr || out == nullptr)
        return E_POINTER;
    for (IUnknown* element : elements)
        if (element == nullptr)
            return E_POINTER;
    for (IUnknown* element : elements)
        if (IsReference(element))
            return E_INVALIDARG;
    ComHolder<IEnumAttachment> records;
    HRESULT hr = BuildAttachmentEnum(elements[0], elements[1], elements[2], positions[0], positions[1], positions[2],
                                     flags[0], flags[1], flags[2], records.put());
    if (FAILED(hr))
        return hr;
    NewDimension dimension;
    hr = dimension.Begin(collection, 3, 0, collection.mode, records.get());
    if (SUCCEEDED(hr))
        hr = dimension.PlaceUnder(collection.placementParent);
    if (SUCCEEDED(hr))
        hr = dimension.Drive(collection.driving);
    if (SUCCEEDED(hr))
        hr = dimension.Finish(out);
    return hr;
}
