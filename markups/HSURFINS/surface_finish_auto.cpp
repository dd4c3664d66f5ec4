// CSurfaceFinishAuto: the code maps and the item face.
#include "HSURFINS/surface_finishes.h"

#include "automation/slot_protocol.h"


namespace {

// Exposes one surface-finish symbol's properties by forwarding each call to ISurfaceFinishData on
// the wrapped object. The property methods hand a member-function pointer to one of four small
// helpers, which wrap it in a lambda and pass it to the shared slot functions. The two codes also
// pass a conversion function, so numbers are translated on the way in and again on the way out.
// The face declares no fields of its own, so nothing is cached between calls.
struct CodePair {
    LONG value;
    LONG native;
};

// No value and no native number occurs twice, which lets one table serve both directions; with a
// duplicate the first row would win and a round trip could change the code. From 3 upward native
// is value + 4, but 1 goes to 0, so a plain offset would not do.
const CodePair kCodesB[] = {{1, 0}, {3, 7}, {4, 8}, {5, 9}, {6, 10}, {7, 11}, {8, 12}, {9, 13}};

}  // namespace

HRESULT SurfaceEnumAToNative(LONG value, LONG* native)
{
    if (value < 1 || value > 6)
        return E_INVALIDARG;
    *native = value;
    return S_OK;
}

HRESULT SurfaceEnumAFromNative(LONG native, LONG* value)
{
    // The forward check serves as its own inverse only because code A is the same number on both
    // sides.
    return SurfaceEnumAToNative(native, value);
}

HRESULT SurfaceEnumBToNative(LONG value, LONG* native)
{
    // Value 5 matches the fourth row and gives 9; value 2 matches no row and falls through to the
    // error.
    for (const CodePair& pair : kCodesB) {
        if (pair.value == value) {
            *native = pair.native;
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

HRESULT SurfaceEnumBFromNative(LONG native, LONG* value)
{
    // Native 0 is a real code here and gives 1, so zero must not be taken to mean "not set".
    for (const CodePair& pair : kCodesB) {
        if (pair.native == native) {
            *value = pair.value;
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

namespace {

using Data = ISurfaceFinishData;
// Each helper passes this id together with the type Data, so the two must name the same interface.
const IID& kData = IID_ISurfaceFinishData;
using TextSet = HRESULT (STDMETHODCALLTYPE Data::*)(BSTR);
using TextGet = HRESULT (STDMETHODCALLTYPE Data::*)(OLECHAR*, ULONG*);

struct SurfaceFinishFace final : WrapperFace<ISurfaceFinishAuto> {
    using WrapperFace::WrapperFace;

    IUnknown* Object() const { return self->Controlling(); }
    HRESULT PutText(TextSet set, BSTR value)
    {
        return WriteSlot<Data>(Object(), kData, [set, value](Data* d) { return (d->*set)(value); });
    }
    HRESULT GetText(TextGet get, BSTR* out)
    {
        return ReadStringSlot<Data>(
            Object(), kData, out, [get](Data* d, OLECHAR* buffer, ULONG* length) { return (d->*get)(buffer, length); });
    }
    // Both directions share the CodeMap signature, so the compiler accepts either one. Puts need a
    // ToNative map and gets a FromNative map: with the wrong one, putting code B 3 would search
    // the native column and be refused.
    HRESULT PutCode(HRESULT (STDMETHODCALLTYPE Data::*set)(LONG), CodeMap map, LONG value)
    {
        return WriteCodeSlot<Data>(Object(), kData, value, map, [set](Data* d, LONG code) { return (d->*set)(code); });
    }
    HRESULT GetCode(HRESULT (STDMETHODCALLTYPE Data::*get)(LONG*), CodeMap map, LONG* out)
    {
        return ReadCodeSlot<Data>(Object(), kData, out, map, [get](Data* d, LONG* code) { return (d->*get)(code); });
    }

    HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) override { return GetAnnotationStyle(Object(), out); }
    HRESULT STDMETHODCALLTYPE put_CodeA(LONG v) override { return PutCode(&Data::SetCodeA, &SurfaceEnumAToNative, v); }
    HRESULT STDMETHODCALLTYPE get_CodeA(LONG* out) override
    {
        return GetCode(&Data::GetCodeA, &SurfaceEnumAFromNative, out);
    }
    HRESULT STDMETHODCALLTYPE put_Text1(BSTR v) override { return PutText(&Data::SetText1, v); }
    HRESULT STDMETHODCALLTYPE get_Text1(BSTR* out) override { return GetText(&Data::GetText1, out); }
    HRESULT STDMETHODCALLTYPE put_Text2(BSTR v) override { return PutText(&Data::SetText2, v); }
    HRESULT STDMETHODCALLTYPE get_Text2(BSTR* out) override { return GetText(&Data::GetText2, out); }
    HRESULT STDMETHODCALLTYPE put_Text3(BSTR v) override { return PutText(&Data::SetText3, v); }
    HRESULT STDMETHODCALLTYPE get_Text3(BSTR* out) override { return GetText(&Data::GetText3, out); }
    HRESULT STDMETHODCALLTYPE put_Text4(BSTR v) override { return PutText(&Data::SetText4, v); }
    HRESULT STDMETHODCALLTYPE get_Text4(BSTR* out) override { return GetText(&Data::GetText4, out); }
    HRESULT STDMETHODCALLTYPE put_Text5(BSTR v) override { return PutText(&Data::SetText5, v); }
    HRESULT STDMETHODCALLTYPE get_Text5(BSTR* out) override { return GetText(&Data::GetText5, out); }
    HRESULT STDMETHODCALLTYPE put_Text6(BSTR v) override { return PutText(&Data::SetText6, v); }
    HRESULT STDMETHODCALLTYPE get_Text6(BSTR* out) override { return GetText(&Data::GetText6, out); }
    HRESULT STDMETHODCALLTYPE put_CodeB(LONG v) override { return PutCode(&Data::SetCodeB, &SurfaceEnumBToNative, v); }
    HRESULT STDMETHODCALLTYPE get_CodeB(LONG* out) override
    {
        return GetCode(&Data::GetCodeB, &SurfaceEnumBFromNative, out);
    }
    HRESULT STDMETHODCALLTYPE AttachStart(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint) override
    {
        return AttachAnnotationStart(Object(), element, x, y, z, keyPoint, true);
    }
};

}  // namespace

HRESULT MakeSurfaceFinishFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<SurfaceFinishFace>(wrapper, out);
}
