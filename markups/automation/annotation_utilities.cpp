// Shared annotation utilities: the creation of a native dimension with its wrapper, the first
// record of a new dimension, the default style of a new annotation, and the element and text
// kinds of a drawing element.
//
// CreateDimension (parent or null, native out, wrapper out)
//   E_INVALIDARG for a null out pointer.  Creates the native dimension (a failure is reported
//   with RCfatalerr, "HUTILS" line 67), its wrapper, adds it to the active document and links it
//   to the parent.  On success both out pointers hold one reference; on failure both are left as
//   they were and a native already added is deleted again.
// InitDimensionData (record type, driving, with value, type, style record, dimension)
//   E_POINTER for a null dimension or style.  Initialises the native through slot 5, then sets
//   the driving, initial-value and type flags of its record and writes it back (nothing is
//   announced: the creator's announcement covers the new object).
// GetDefaultStyle (object, out)
//   E_POINTER for null arguments.  The default style of the document's style manager; when it has
//   none, its style "Normal" (made when there is none yet) becomes the default.  A failing style
//   manager call is the result; nothing is made when the manager can not say what its default is.
// GetElementKind (element, kind) / GetTextKind (object, kind)
//   The first interface id of the kind table (or the text id) the object answers, written to
//   `kind`; otherwise the object's QueryInterface failure (kind unchanged, resp. zeroed).
#include "automation/automation.h"

#include "automation/com_holder.h"

const IID* const ElementKindTable[12] = {
    &IID_PlanarKind0,  &IID_PlanarLine,     &IID_PlanarArc,     &IID_PlanarEllipse,
    &IID_PlanarCurveA, &IID_PlanarCurveB,   &IID_SpatialKind0,  &IID_SpatialLine,
    &IID_SpatialArc,   &IID_SpatialEllipse, &IID_SpatialCurveB, &IID_IDimensionReference,
};

HRESULT CreateDimension(IUnknown* parent, IUnknown** nativeOut, IDispatch** wrapperOut)
{
    if (nativeOut == nullptr || wrapperOut == nullptr)
        return E_INVALIDARG;
    ComHolder<IUnknown> native;
    HRESULT hr = VCoCreateInstance(&CLSID_Dimension, nullptr, 1, IID_IUnknown, native.put_void(), 1);
    if (FAILED(hr) || !native) {
        if (SUCCEEDED(hr))
            hr = E_FAIL;
        RCfatalerr(CLSID_Dimension, 1, hr, "HUTILS", 67);
        return hr;
    }
    ComHolder<IUnknown> wrapper;
    hr = GetObjectWrapper(&CLSID_DimensionAuto, native.get(), wrapper.put());
    if (FAILED(hr))
        return hr;
    ComHolder<IDispatch> dispatch;
    hr = wrapper->QueryInterface(IID_IDispatch, dispatch.put_void());
    if (FAILED(hr))
        return hr;
    hr = AddToDocument(nullptr, native.get(), 0, nullptr, &DIID_DimensionAuto);
    if (FAILED(hr))
        return hr;
    if (parent != nullptr) {
        ComHolder<IAutoLink> link;
        hr = dispatch->QueryInterface(IID_IAutoLink, link.put_void());
        if (SUCCEEDED(hr))
            hr = link->SetParent(parent);
        if (FAILED(hr)) {
            AnnounceDeleted(native.get());
            return hr;
        }
    }
    *nativeOut = native.detach();
    *wrapperOut = dispatch.detach();
    return S_OK;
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
    hr = data->Initialise(recordType, records::GetDouble(style->bytes, 96));
    if (FAILED(hr))
        return hr;
    DimensionRecord record;
    hr = data->GetData(&record);
    if (FAILED(hr))
        return hr;
    BYTE* b = record.bytes;
    uint32_t flagsC = records::GetU32(b, 8);
    uint32_t flagsD = records::GetU32(b, 64);
    uint16_t flagsA = records::GetU16(b, 4);
    if (driving != 0) {
        flagsC = (flagsC | 1u) & ~2u;
        flagsD = (flagsD | 1u) & ~2u;
    }
    if (withValue != 0) {
        flagsC |= 4u;
        records::PutFloat(b, 16, static_cast<float>(records::GetDouble(style->bytes, 472)));
    }
    if (type == 1)
        flagsA = static_cast<uint16_t>(flagsA & ~3u);
    else if (type == 2)
        flagsA = static_cast<uint16_t>((flagsA | 1u) & ~2u);
    else
        flagsA = static_cast<uint16_t>((flagsA & ~1u) | 2u);
    records::PutU32(b, 8, flagsC);
    records::PutU32(b, 64, flagsD);
    records::PutU16(b, 4, flagsA);
    return data->SetData(&record);
}

HRESULT GetDefaultStyle(IUnknown* object, IStyleData** out)
{
    if (object == nullptr || out == nullptr)
        return E_POINTER;
    *out = nullptr;
    ComHolder<IStyleManager> manager;
    HRESULT hr = GetStyleManager(object, manager.put());
    if (FAILED(hr))
        return hr;
    if (!manager)
        return E_FAIL;
    ComHolder<IUnknown> style;
    hr = manager->GetDefaultStyle(&CLSID_Style, style.put());
    // A manager that can not answer is not one without a default: making a style then would put
    // "Normal" in place of the document's own default.
    if (FAILED(hr))
        return hr;
    if (!style) {
        static const OLECHAR kNormal[] = {'N', 'o', 'r', 'm', 'a', 'l', 0};
        // A "Normal" that an earlier call made but could not make the default is taken again:
        // making a second one would fail on its name, and so would every add after it.
        if (FAILED(manager->FindStyle(kNormal, &CLSID_Style, style.put())) || !style) {
            hr = manager->CreateStyle(&CLSID_Style, kNormal, nullptr, style.put(), 1);
            if (FAILED(hr))
                return hr;
            if (!style)
                return E_FAIL;
        }
        hr = manager->SetDefaultStyle(&CLSID_Style, style.get());
        if (FAILED(hr))
            return hr;
    }
    return style->QueryInterface(IID_IStyleData, reinterpret_cast<void**>(out));
}

HRESULT GetElementKind(IUnknown* element, CLSID* kind)
{
    if (element == nullptr || kind == nullptr)
        return E_POINTER;
    HRESULT hr = E_NOINTERFACE;
    for (const IID* id : ElementKindTable) {
        ComHolder<IUnknown> asked;
        hr = element->QueryInterface(*id, asked.put_void());
        if (SUCCEEDED(hr)) {
            *kind = *id;
            return S_OK;
        }
    }
    return hr;
}

HRESULT GetTextKind(IUnknown* object, CLSID* kind)
{
    if (kind == nullptr)
        return E_POINTER;
    *kind = CLSID_NULL;
    if (object == nullptr)
        return E_POINTER;
    ComHolder<IUnknown> asked;
    const HRESULT hr = object->QueryInterface(IID_ITextBoxData, asked.put_void());
    if (FAILED(hr))
        return hr;
    *kind = IID_ITextBoxData;
    return S_OK;
}
