// Property 5 of a dimension and the defaults it takes from an attached planar arc or ellipse.
#include "dimensions/dimension_methods.h"
#include "dimensions/dimension_properties.h"

#include "planekit.h"

using namespace dimensions;

// Reads the centre, the major radius or both from a planar arc or ellipse; a null output pointer
// skips that measure. The kind serves both as the interface to ask for and as the choice of record
// layout, so it has to be the element's own kind.
HRESULT ConicMeasures(IUnknown* element, const CLSID& kind, tagGPosition2d* centre, double* majorRadius)
{
    if (element == nullptr)
        return E_POINTER;
    const bool arc = IsEqualIID(kind, IID_PlanarArc);
    if (!arc && !IsEqualIID(kind, IID_PlanarEllipse))
        return E_FAIL;
    ComHolder<IElementGeometry> geometry;
    HRESULT hr = element->QueryInterface(kind, geometry.put_void());
    if (FAILED(hr))
        return hr;
    // Both geometry calls share this status. Starting at 0 lets the radius be read when the centre
    // is skipped, and the test before the second call keeps a failed centre from being overwritten
    // by a later success.
    long status = 0;
    if (arc) {
        GArc2d record = {};
        hr = geometry->GetGeometry(&record);
        if (FAILED(hr))
            return hr;
        if (centre != nullptr)
            ZKArcGetCenter2d(&record, centre, &status);
        if (status == 0 && majorRadius != nullptr)
            ZKArcGetMajorRadius2d(&record, majorRadius, &status);
    } else {
        GEllipse2d record = {};
        hr = geometry->GetGeometry(&record);
        if (FAILED(hr))
            return hr;
        if (centre != nullptr)
            ZKEllipseGetCenter2d(&record, centre, &status);
        if (status == 0 && majorRadius != nullptr)
            ZKEllipseGetMajorRadius2d(&record, majorRadius, &status);
    }
    return status == 0 ? S_OK : E_FAIL;
}

// Changes only the caller's record in memory; announcing and storing it is left to
// PutDimensionProperty5. Everything that can fail comes before the first byte is changed, so a
// failure leaves the record as it was.
HRESULT DefaultsFromArc(IUnknown* object, DimensionRecord* record)
{
    if (object == nullptr || record == nullptr)
        return E_POINTER;
    ComHolder<IStyledObject> styled;
    HRESULT hr = object->QueryInterface(IID_IStyledObject, styled.put_void());
    if (FAILED(hr))
        return hr;
    ComHolder<IUnknown> style;
    hr = styled->GetCurrentStyle(style.put());
    if (FAILED(hr))
        return hr;
    if (!style)
        return E_UNEXPECTED;
    ComHolder<IStyleData> styleData;
    hr = style->QueryInterface(IID_IStyleData, styleData.put_void());
    if (FAILED(hr))
        return hr;
    StyleRecord styleRecord;
    hr = styleData->GetData(&styleRecord);
    if (FAILED(hr))
        return hr;

    // The style has been read by now, so a dimension whose style can not be had fails even if no
    // arc or ellipse is attached.
    ComHolder<IUnknown> element;
    CLSID kind = {};
    hr = FirstAttachedElement(object, element, &kind);
    if (FAILED(hr))
        return hr;
    // Without an element, or with one of another kind, there is nothing to derive: the record
    // stays unchanged and the result is still success, so the caller goes on to store it.
    if (!element || (!IsEqualIID(kind, IID_PlanarEllipse) && !IsEqualIID(kind, IID_PlanarArc)))
        return S_OK;
    double radius = 0.0;
    hr = ConicMeasures(element.get(), kind, nullptr, &radius);
    if (FAILED(hr))
        return hr;

    BYTE* b = record->bytes;
    b[kProperty8] = 2;
    records::PutFloat(b, kArcScale, 0.25f);
    records::PutFloat(b, kProperty9, 0.5f);
    records::PutFloat(b, kPair1, 0.0f);
    // Style parameter 24, the double at byte 96 of the style record.
    records::PutFloat(b, kPair1 + sizeof(float),
                      static_cast<float>(records::GetDouble(styleRecord.bytes, kStyleParameter24)));
    // A tenth of the major radius, negated: a radius of 20 gives an offset of -2.
    records::PutFloat(b, kArcOffset, static_cast<float>(-(radius * 0.1)));
    const unsigned flagsB = records::GetU16(b, kFlagsB);
    // Sets bit 1, the property 5 flag, and clears bits 0 and 2, keeping the others: 0x0D becomes
    // 0x0A.
    records::PutU16(b, kFlagsB, static_cast<uint16_t>((flagsB | 2u) & ~5u));
    return S_OK;
}

// Reads the whole record, changes it locally and writes it back. A flag that already matches bit 1
// returns before the kind test, so switching the property off where it is off succeeds for a
// dimension of any kind.
HRESULT PutDimensionProperty5(IUnknown* object, SHORT flag)
{
    if (object == nullptr)
        return E_POINTER;
    ComHolder<IDimensionData> data;
    DimensionRecord record;
    // Also leaves the data interface in the holder, which the SetData below uses.
    HRESULT hr = ReadDimensionRecord(object, data, &record);
    if (FAILED(hr))
        return hr;
    BYTE* b = record.bytes;
    const unsigned flagsB = records::GetU16(b, kFlagsB);
    // Property 5 is a boolean: any non-zero flag asks for it on.
    if (((flagsB & 2u) != 0) == (flag != 0))
        return S_OK;
    // Only a kind-2 dimension has it: a refusal, before anything is announced.
    if (b[kKind] != 2)
        return E_INVALIDARG;
    if (flag != 0) {
        hr = DefaultsFromArc(object, &record);
        if (FAILED(hr))
            return hr;
    } else {
        // Switching off puts property 8 and property 9 back to the values DefaultsFromArc gives
        // them, but leaves the scale, the offset and the pair as they are. Only bit 1 is cleared:
        // flags of 0x0A become 0x08.
        b[kProperty8] = 2;
        records::PutFloat(b, kProperty9, 0.5f);
        records::PutU16(b, kFlagsB, static_cast<uint16_t>(flagsB & ~2u));
    }
    // The announcement has to precede SetData, and its failure leaves the stored record untouched.
    hr = AnnounceModify(object, &IID_IDimensionData);
    if (FAILED(hr))
        return hr;
    hr = data->SetData(&record);
    if (FAILED(hr))
        return hr;
    return CommitModifications();
}
