// Shared annotation utilities: the default style of a new annotation, and the element and text
// kinds of a drawing element.
//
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
