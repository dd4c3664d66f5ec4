// The key points of a dimension with the snap of key point 1 to the reference axes, the hit
// test and the reference record.
#include "dimensions/dimension_auto.h"
#include "dimensions/dimension_methods.h"

#include "vectorbase.h"

#include <cmath>

using namespace dimensions;

namespace {

// A position this close in angle to an axis through the centre is put onto it.
constexpr double kSnapAngle = 0.08726646259971649;  // 5 degrees

}  // namespace

// Splits the offset from the centre into parts along the reference axis and its normal, then drops
// the smaller part when it is small enough. The caller's position is changed in place, but the
// record is only edited as a copy, so the caller decides when to write it.
HRESULT SnapPointToAxes(tagGPosition* position, SHORT flag, IUnknown* object, DimensionRecord* snapped, bool* write)
{
    if (position == nullptr || object == nullptr || snapped == nullptr || write == nullptr)
        return E_POINTER;
    *write = false;
    ComHolder<IDimensionData> data;
    DimensionRecord record;
    HRESULT hr = ReadDimensionRecord(object, data, &record);
    if (FAILED(hr))
        return hr;
    // Points into the local record, so the edits through it below are part of what is copied to
    // the caller.
    BYTE* b = record.bytes;
    if ((records::GetU16(b, kFlagsB) & 2u) != 0)
        return E_FAIL;
    const unsigned kind = b[kKind];
    if (kind != 4 && kind != 5)
        return S_OK;

    const tagGPosition2d p = position->Convert2d();
    ComHolder<IUnknown> element;
    CLSID elementKind = {};
    hr = FirstAttachedElement(object, element, &elementKind);
    if (FAILED(hr))
        return hr;
    if (!element || (!IsEqualIID(elementKind, IID_PlanarEllipse) && !IsEqualIID(elementKind, IID_PlanarArc)))
        return S_OK;

    ComHolder<IDimensionReference> reference;
    hr = object->QueryInterface(IID_IDimensionReference, reference.put_void());
    if (FAILED(hr))
        return hr;
    DimensionReferenceRecord referenceRecord;
    hr = reference->GetReference(&referenceRecord);
    if (FAILED(hr))
        return hr;
    const tagGUnitVector axis =
        BuildUnitVector(records::GetDouble(referenceRecord.bytes, 48), records::GetDouble(referenceRecord.bytes, 56),
                        records::GetDouble(referenceRecord.bytes, 64));
    // From here on the work is done in two dimensions; the normal is built from the flattened
    // axis.
    const tagGUnitVector2d u = axis.Convert2d();
    const tagGVector2d perpendicular = GetPerpVector2d(u);
    const tagGUnitVector2d n = BuildUnitVector2d(perpendicular.x, perpendicular.y);

    tagGPosition2d c = {};
    hr = ConicMeasures(element.get(), elementKind, &c, nullptr);
    if (FAILED(hr))
        return hr;

    const tagGVector2d d = BuildVector2d(c, p);
    // The signed lengths of the offset along the axis and along its normal. The sign keeps a
    // snapped point on its own side of the centre.
    const double a = d % static_cast<tagGVector2d>(u);
    const double along = d % static_cast<tagGVector2d>(n);
    // The limit grows with the distance from the centre, about 0.0875 times it. With the centre at
    // (0, 0), the axis along x and a point (100, 5), the limit is about 8.76, so the 5 across the
    // axis counts as close.
    const double t = std::tan(kSnapAngle) * d.GetLength();
    unsigned newKind = 5;
    // A point exactly on the centre makes both parts and the limit 0, so it lands here: it is not
    // moved and the flag picks the kind.
    if (std::fabs(a) >= t && std::fabs(along) >= t) {
        newKind = flag == 1 ? 5u : 4u;
    } else {
        // Both parts can not be under the limit at once for a point off the centre, so testing one
        // is enough to choose the axis. The point (100, 5) of the example keeps its 100 along x
        // and becomes (100, 0).
        tagGVector2d offset = std::fabs(along) < t ? static_cast<tagGVector2d>(u) : static_cast<tagGVector2d>(n);
        offset *= std::fabs(along) < t ? a : along;
        position->Convert3d(c + offset);
    }
    if (newKind != kind)
        records::PutU16(b, kFlagsA, 0);
    // The record is handed back for writing even when the kind is the same as before.
    b[kKind] = static_cast<BYTE>(newKind);
    *snapped = record;
    *write = true;
    return S_OK;
}

namespace {

// For any key point other than 1 the position is used as given and the snapped record is neither
// filled nor written.
HRESULT PlaceKeyPoint(IUnknown* object, LONG which, SHORT flag, LONG value, DOUBLE x, DOUBLE y, DOUBLE z)
{
    if (object == nullptr)
        return E_POINTER;
    tagGPosition position = BuildPosition(x, y, z);
    DimensionRecord snapped;
    bool write = false;
    if (which == 1) {
        const HRESULT hr = SnapPointToAxes(&position, flag, object, &snapped, &write);
        if (FAILED(hr))
            return hr;
    }
    // Taken before the announcement, so an object without this interface fails with nothing
    // announced.
    ComHolder<IDimensionData> data;
    HRESULT hr = object->QueryInterface(IID_IDimensionData, data.put_void());
    if (FAILED(hr))
        return hr;
    // The snapped record is written after the announcement, together with the key point.
    hr = AnnounceModify(object, &IID_IDimensionData);
    if (FAILED(hr))
        return hr;
    // The record goes in before the key point, because it was read earlier and writing it last
    // could overwrite what SetKeyPoint changes.
    if (write) {
        hr = data->SetData(&snapped);
        if (FAILED(hr))
            return hr;
    }
    hr = data->SetKeyPoint(which, flag, value, &position);
    // A failure here returns without a commit, even if the snapped record was already set.
    if (FAILED(hr))
        return hr;
    return CommitModifications();
}

}  // namespace

// Wrapping the whole call sends every early return of PlaceKeyPoint through the log.
HRESULT SetDimensionKeyPoint(IUnknown* object, LONG which, SHORT flag, LONG value, DOUBLE x, DOUBLE y, DOUBLE z)
{
    return LogFailure(PlaceKeyPoint(object, which, flag, value, x, y, z));
}

// The result is collected in a local, so the caller's value is untouched when a step fails.
HRESULT DimensionHitTest(IUnknown* object, DOUBLE x, DOUBLE y, DOUBLE, LONG* out)
{
    if (object == nullptr || out == nullptr)
        return LogFailure(E_POINTER);
    const tagGBoreLine line = BuildBoreLine(BuildPosition(x, y, 0), BuildUnitVector(0, 0, 1), 0.5, -0.5, 5.0);
    ComHolder<IDimensionData> data;
    HRESULT hr = object->QueryInterface(IID_IDimensionData, data.put_void());
    LONG hit = 0;
    if (SUCCEEDED(hr))
        hr = data->HitTest(&line, &hit, 0);
    if (SUCCEEDED(hr))
        *out = hit;
    return LogFailure(hr);
}

// The untyped pointer is cast as it is, so the caller must supply storage for a full
// DimensionReferenceRecord.
HRESULT GetDimensionReference(IUnknown* object, void* record)
{
    if (object == nullptr || record == nullptr)
        return LogFailure(E_POINTER);
    ComHolder<IDimensionReference> reference;
    HRESULT hr = object->QueryInterface(IID_IDimensionReference, reference.put_void());
    if (SUCCEEDED(hr))
        hr = reference->GetReference(static_cast<DimensionReferenceRecord*>(record));
    return LogFailure(hr);
}
