// The class tables and the two exported functions.  The first table holds the annotation
// classes, the second (the text boxes) passes the ids it does not know to the third, which holds
// the forwarding class.
#include "automation/automation.h"
#include "server/class_factory.h"

namespace {

bool FactoryInterface(REFIID riid)
{
    return IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory);
}

const CLSID* const kAnnotationTable[] = {
    &CLSID_DimensionAuto,
    &CLSID_DimensionsAuto,
    &CLSID_StyleAuto,
    &CLSID_StylesAuto,
    &CLSID_GraphicAuto,
    &CLSID_ObjectStyleAuto,
    &CLSID_LeaderAuto,
    &CLSID_PolylineAuto,
    &CLSID_LeadersAuto,
    &CLSID_DatumFrameAuto,
    &CLSID_DatumFramesAuto,
    &CLSID_DatumTargetAuto,
    &CLSID_DatumTargetsAuto,
    &CLSID_FeatureControlFrameAuto,
    &CLSID_FeatureControlFramesAuto,
    &CLSID_SurfaceFinishAuto,
    &CLSID_SurfaceFinishesAuto,
    &CLSID_WeldSymbolAuto,
    &CLSID_WeldSymbolsAuto,
    &CLSID_BalloonAuto,
    &CLSID_BalloonsAuto,
    &CLSID_CenterLineAuto,
    &CLSID_CenterLinesAuto,
    &CLSID_CenterMarkAuto,
    &CLSID_CenterMarksAuto,
    &CLSID_AnnotationCollectionsAuto,
};

}  // namespace

HRESULT CreateAnnotationClassFactory(REFCLSID clsid, REFIID riid, void** out)
{
    if (!FactoryInterface(riid))
        return E_NOINTERFACE;
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    for (const CLSID* known : kAnnotationTable) {
        if (IsEqualCLSID(clsid, *known)) {
            // A failed allocation leaves the out pointer null with success; the caller reports it.
            *out = NewClassFactory(*FindAutoClass(clsid));
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CreateForwardingClassFactory(REFCLSID clsid, REFIID riid, void** out)
{
    if (!FactoryInterface(riid))
        return E_NOINTERFACE;
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_ForwardingAuto))
        return E_FAIL;
    IClassFactory* factory = NewClassFactory(*FindAutoClass(clsid));
    if (factory == nullptr)
        return E_OUTOFMEMORY;
    *out = factory;
    return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** out)
{
    if (!FactoryInterface(riid))
        return E_NOINTERFACE;
    if (out == nullptr)
        return E_POINTER;
    HRESULT hr = CreateAnnotationClassFactory(clsid, riid, out);
    if (FAILED(hr)) {
        hr = CreateTextClassFactory(clsid, riid, out);
        if (FAILED(hr))
            return E_FAIL;
    }
    if (*out == nullptr)
        return E_OUTOFMEMORY;
    return hr;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow(void)
{
    return GetObjectCount() != 0 || GetLockCount() != 0 ? S_FALSE : S_OK;
}
