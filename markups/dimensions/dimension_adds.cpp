// The adds of the dimension collection: new dimensions attached to one, two or three elements.
//
// Each add checks what it is given and builds the attachment records before it makes anything,
// so bad input leaves no dimension behind; once the dimension is in the document, a failing
// step takes it out again (as every creator does) and is the add's result.
#include "dimensions/attachment_enum.h"
#include "dimensions/dimension_collection.h"
#include "dimensions/dimension_creation.h"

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

// The steps of an add that run once the style is applied: on the new dimension and its
// IDimensionAttach.
struct DimensionSteps {
    IUnknown* native;
    IDimensionAttach* attach;

    HRESULT PlaceUnder(IUnknown* placementParent) const
    {
        return placementParent == nullptr ? S_OK : attach->SetPlacementParent(placementParent);
    }
    HRESULT MeasureAlong(IUnknown* line) const { return attach->SetReferenceLine(line); }
    // The default driving flag, when set, makes the new dimension driving (no solve: the
    // application solves a new dimension when it is announced).
    HRESULT Drive(SHORT driving) const
    {
        if (driving == 0)
            return S_OK;
        ComHolder<IDimensionData> data;
        const HRESULT hr = native->QueryInterface(IID_IDimensionData, data.put_void());
        return FAILED(hr) ? hr : data->SetDriving(driving, 0);
    }
    HRESULT KeyPoint1(const tagGPosition& point) const
    {
        ComHolder<IDimensionData> data;
        const HRESULT hr = native->QueryInterface(IID_IDimensionData, data.put_void());
        return FAILED(hr) ? hr : data->SetKeyPoint(1, 0, 0, &point);
    }
};

// What an add gives the dimension kind of the creator protocol.  Before the style is applied
// the new dimension's record is initialised from the style and the dimension is handed its
// attachments; after it, the add's own steps run.
struct NewDimension {
    const DimensionDefaults& collection;
    SHORT recordType;
    LONG withValue;
    LONG type;
    IEnumAttachment* records;
    HRESULT (*after)(const void* steps, const DimensionSteps& on);
    const void* steps;
    ComHolder<IDimensionAttach> attach;
};

HRESULT BeforeStyle(IUnknown* native, IStyleData* style, void* context)
{
    NewDimension& made = *static_cast<NewDimension*>(context);
    StyleRecord styleRecord;
    HRESULT hr = style->GetData(&styleRecord);
    if (FAILED(hr))
        return hr;
    hr = InitDimensionData(made.recordType, made.collection.driving, made.withValue, made.type, &styleRecord, native);
    if (FAILED(hr))
        return hr;
    hr = native->QueryInterface(IID_IDimensionAttach, made.attach.put_void());
    if (FAILED(hr))
        return hr;
    return made.attach->SetAttachments(made.records);
}

HRESULT AfterStyle(IUnknown* native, IUnknown*, void* context)
{
    NewDimension& made = *static_cast<NewDimension*>(context);
    return made.after(made.steps, DimensionSteps{native, made.attach.get()});
}

// Makes a dimension under the collection's owner with its style and runs `steps` (a callable
// taking the DimensionSteps) on it before it is announced; a failure anywhere takes it out of
// the document again.
template <typename Steps>
HRESULT MakeDimension(const DimensionDefaults& collection, SHORT recordType, LONG withValue, LONG type,
                      IEnumAttachment* records, const Steps& steps, IDispatch** out)
{
    NewDimension made{
        collection, recordType,
        withValue,  type,
        records,    [](const void* fn, const DimensionSteps& on) { return (*static_cast<const Steps*>(fn))(on); },
        &steps,     {}};
    CreatorKind kind = DimensionKind();
    kind.beforeStyle = BeforeStyle;
    kind.ownSteps = AfterStyle;
    kind.context = &made;
    return RunCreator(kind, collection.owner, collection.style, nullptr, out);
}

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
    return MakeDimension(
        collection, static_cast<SHORT>(mapped), 0, 2, records.get(),
        [&](const DimensionSteps& dimension) {
            HRESULT step = dimension.PlaceUnder(collection.placementParent);
            if (SUCCEEDED(step))
                step = dimension.Drive(collection.driving);
            if (SUCCEEDED(step))
                step = SetDefaultKeyPoint(mapped, element, &kind, dimension.native);
            return step;
        },
        out);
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
    return MakeDimension(
        collection, static_cast<SHORT>(mode), referenced ? 1 : 0, collection.mode, records.get(),
        [&](const DimensionSteps& dimension) {
            HRESULT step = S_OK;
            if (!referenced)
                step = dimension.PlaceUnder(collection.placementParent);
            if (SUCCEEDED(step) && alongLine)
                step = dimension.MeasureAlong(collection.referenceLine);
            if (SUCCEEDED(step))
                step = dimension.Drive(collection.driving);
            if (SUCCEEDED(step) && mode == 1) {
                const tagGPosition p1 = PositionOf(position1);
                const tagGPosition p2 = PositionOf(position2);
                const tagGVector d = BuildVector(p1, p2);
                tagGVector half = BuildUnitVector(d.x, d.y, d.z);
                half *= d.GetLength() * 0.5;
                step = dimension.KeyPoint1(p1 + half);
            }
            return step;
        },
        out);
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
    return MakeDimension(
        collection, 3, 0, collection.mode, records.get(),
        [&](const DimensionSteps& dimension) {
            const HRESULT step = dimension.PlaceUnder(collection.placementParent);
            return SUCCEEDED(step) ? dimension.Drive(collection.driving) : step;
        },
        out);
}
