// The dimension kind of the creator protocol and the first record of a new dimension.
#include "dimensions/dimension_creation.h"
#include "dimensions/dimension_properties.h"

#include "automation/com_holder.h"

using namespace dimensions;

// Describes a dimension to the shared creation steps, starts its creation and fills its first
// record. CreateDimension passes the description to BeginCreation, which yields the native object
// and its wrapper. InitDimensionData works on an existing native: it initialises it, reads the
// record back, changes selected bits and writes the whole record again.
CreatorKind DimensionKind()
{
    return {&CLSID_Dimension, &CLSID_DimensionAuto, &DIID_DimensionAuto, "HUTILS", 67, nullptr, nullptr, nullptr};
}

HRESULT CreateDimension(IUnknown* parent, IUnknown** nativeOut, IDispatch** wrapperOut)
{
    return BeginCreation(DimensionKind(), parent, nativeOut, wrapperOut);
}

HRESULT InitDimensionData(SHORT recordType, LONG driving, LONG withValue, LONG type, const StyleRecord* style,
                          IUnknown* dimension)
{
    if (dimension == nullptr || style == nullptr)
        return E_POINTER;
    ComHolder<IDimensionData> data;
    HRESULT hr = dimension->QueryInterface(IID_IDimensionData, data.put_void());
    if (FAILED(hr))
        return hr;
    // Must come before GetData, since the edits below build on the record as it stands after
    // initialisation.
    hr = data->Initialise(recordType, records::GetDouble(style->bytes, kStyleParameter24));
    if (FAILED(hr))
        return hr;
    DimensionRecord record;
    hr = data->GetData(&record);
    if (FAILED(hr))
        return hr;
    BYTE* b = record.bytes;
    uint32_t flagsC = records::GetU32(b, kFlagsC);
    uint32_t flagsD = records::GetU32(b, kFlagsD);
    uint16_t flagsA = records::GetU16(b, kFlagsA);
    // Sets bit 0 and clears bit 1 in both words, so low bits of 2 become 1. With driving 0 both
    // words stay as read.
    if (driving != 0) {
        flagsC = (flagsC | 1u) & ~2u;
        flagsD = (flagsD | 1u) & ~2u;
    }
    if (withValue != 0) {
        flagsC |= 4u;
        records::PutFloat(b, kProperty17, static_cast<float>(records::GetDouble(style->bytes, kStyleParameter61)));
    }
    // The type goes into the low two bits: 1 gives 0, 2 gives 1, anything else gives 2. For
    // example, 0x13 with type 2 becomes 0x11; the higher bits survive.
    if (type == 1)
        flagsA = static_cast<uint16_t>(flagsA & ~3u);
    else if (type == 2)
        flagsA = static_cast<uint16_t>((flagsA | 1u) & ~2u);
    else
        flagsA = static_cast<uint16_t>((flagsA & ~1u) | 2u);
    records::PutU32(b, kFlagsC, flagsC);
    records::PutU32(b, kFlagsD, flagsD);
    records::PutU16(b, kFlagsA, flagsA);
    return data->SetData(&record);
}
