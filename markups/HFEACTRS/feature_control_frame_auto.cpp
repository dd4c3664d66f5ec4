// CFeatureControlFrameAuto: the value maps and the item face, every member one native slot.
#include "HFEACTRS/feature_control_frames.h"

#include "automation/slot_protocol.h"


namespace {

// Translates automation calls on a feature control frame into calls on the native
// IFeatureControlFrameData slots. The interface methods are one-line forwards that choose a native
// member function, a row or a value map. A small set of typed helpers then runs the chosen slot
// through the shared read or write protocol. Enumerated values pass through a map on the way in
// and its inverse on the way out, while flags and texts go through unmapped. The face itself
// stores nothing, so the native object stays the one holder of the values.
struct CodePair {
    LONG value;
    LONG native;
};

// Each number appears at most once in each column, which makes the two directions exact inverses.
// The columns overlap, so using the wrong direction may not fail: automation 3 is native 4, but
// native 3 is automation 2.
const CodePair kModifiers[] = {{0, 0}, {2, 3}, {3, 4}, {4, 5}};

}  // namespace

HRESULT CharacteristicToNative(LONG value, LONG* native)
{
    // The limits are checked before adding 13, so the sum cannot overflow and the output is
    // written for accepted values alone: 1 gives 14, 14 gives 27, and 0 or 15 is refused.
    if (value < 1 || value > 14)
        return E_INVALIDARG;
    *native = value + 13;
    return S_OK;
}

HRESULT CharacteristicFromNative(LONG native, LONG* value)
{
    // This range is the image of 1 to 14 under the offset of 13 and must move with it, or a value
    // that can be written could no longer be read back.
    if (native < 14 || native > 27)
        return E_INVALIDARG;
    *value = native - 13;
    return S_OK;
}

HRESULT ModifierToNative(LONG value, LONG* native)
{
    // Searches by the automation column. Value 2 matches the second pair and gives 3; value 1
    // matches no pair and falls through to E_INVALIDARG with the output untouched.
    for (const CodePair& pair : kModifiers) {
        if (pair.value == value) {
            *native = pair.native;
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

HRESULT ModifierFromNative(LONG native, LONG* value)
{
    // The same search by the native column: 5 gives 4, while 1 and 2 have no automation value and
    // are refused.
    for (const CodePair& pair : kModifiers) {
        if (pair.native == native) {
            *value = pair.value;
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

namespace {

using Data = IFeatureControlFrameData;
// Names the interface id that goes with the Data alias. The helpers take the type and the id
// separately, so the two must change together; otherwise a pointer obtained for one interface
// would be called as another.
const IID& kData = IID_IFeatureControlFrameData;

struct FeatureControlFrameFace final : WrapperFace<IFeatureControlFrameAuto> {
    using WrapperFace::WrapperFace;

    // Asks the wrapper for its controlling object on each call instead of keeping a pointer in the
    // face.
    IUnknown* Object() const { return self->Controlling(); }

    // The plain values.
    HRESULT PutFlag(HRESULT (STDMETHODCALLTYPE Data::*set)(LONG), SHORT value)
    {
        // The native setter takes a LONG, so the SHORT is widened with its sign: an automation
        // true of -1 arrives as -1, not 65535.
        return WriteSlot<Data>(Object(), kData, [set, value](Data* d) { return (d->*set)(value); });
    }
    HRESULT GetFlag(HRESULT (STDMETHODCALLTYPE Data::*get)(SHORT*), SHORT* out)
    {
        // E_POINTER is the result for a null out pointer here; the row flags answer E_FAIL in the
        // same case, and callers can see the difference.
        return ReadSlot<Data>(Object(), kData, out, E_POINTER, [get, out](Data* d) { return (d->*get)(out); });
    }
    HRESULT PutRowFlag(LONG row, SHORT value)
    {
        return WriteSlot<Data>(Object(), kData, [row, value](Data* d) { return d->SetRowFlag(row, value); });
    }
    HRESULT GetRowFlag(LONG row, SHORT* out)
    {
        // E_FAIL, not the E_POINTER of GetFlag, is the answer to a null out pointer.
        return ReadSlot<Data>(Object(), kData, out, E_FAIL, [row, out](Data* d) { return d->GetRowFlag(row, out); });
    }
    // The texts.
    HRESULT PutText(HRESULT (STDMETHODCALLTYPE Data::*set)(BSTR), BSTR value)
    {
        return WriteSlot<Data>(Object(), kData, [set, value](Data* d) { return (d->*set)(value); });
    }
    HRESULT GetText(HRESULT (STDMETHODCALLTYPE Data::*get)(OLECHAR*, ULONG*), BSTR* out)
    {
        // The native getter fills a character buffer and a length, while automation expects a
        // BSTR. ReadStringSlot stands between the two forms, and the lambda merely binds the
        // chosen getter.
        return ReadStringSlot<Data>(
            Object(), kData, out, [get](Data* d, OLECHAR* buffer, ULONG* length) { return (d->*get)(buffer, length); });
    }
    HRESULT PutRowText(HRESULT (STDMETHODCALLTYPE Data::*set)(LONG, BSTR), LONG row, BSTR value)
    {
        return WriteSlot<Data>(Object(), kData, [set, row, value](Data* d) { return (d->*set)(row, value); });
    }
    HRESULT GetRowText(HRESULT (STDMETHODCALLTYPE Data::*get)(LONG, OLECHAR*, ULONG*), LONG row, BSTR* out)
    {
        // The row is captured in the lambda because ReadStringSlot passes just the object, the
        // buffer and the length.
        return ReadStringSlot<Data>(Object(), kData, out, [get, row](Data* d, OLECHAR* buffer, ULONG* length) {
            return (d->*get)(row, buffer, length);
        });
    }
    // The enumerated values.
    HRESULT PutCode(HRESULT (STDMETHODCALLTYPE Data::*set)(LONG), CodeMap map, LONG value)
    {
        // The value goes in unmapped along with its map, so that a refused value ends the call
        // before the change is announced. The lambda receives the native code, never the
        // automation value.
        return WriteCodeSlot<Data>(Object(), kData, value, map, [set](Data* d, LONG code) { return (d->*set)(code); });
    }
    HRESULT GetCode(HRESULT (STDMETHODCALLTYPE Data::*get)(LONG*), CodeMap map, LONG* out)
    {
        return ReadCodeSlot<Data>(Object(), kData, out, map, [get](Data* d, LONG* code) { return (d->*get)(code); });
    }
    HRESULT PutRowModifier(HRESULT (STDMETHODCALLTYPE Data::*set)(LONG, LONG), LONG row, LONG value)
    {
        // The modifier map is fixed here because both row modifiers use it. For example,
        // put_Row2Modifier1(3) arrives as row 1 and value 3, is mapped to 4, and ends as
        // SetRowModifier1(1, 4).
        return WriteCodeSlot<Data>(Object(), kData, value, &ModifierToNative,
                                   [set, row](Data* d, LONG code) { return (d->*set)(row, code); });
    }
    HRESULT GetRowModifier(HRESULT (STDMETHODCALLTYPE Data::*get)(LONG, LONG*), LONG row, LONG* out)
    {
        // Reading runs the inverse map: a native 4 comes back as automation 3.
        return ReadCodeSlot<Data>(Object(), kData, out, &ModifierFromNative,
                                  [get, row](Data* d, LONG* code) { return (d->*get)(row, code); });
    }

    HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) override { return GetAnnotationStyle(Object(), out); }
    HRESULT STDMETHODCALLTYPE put_Flag1(SHORT v) override { return PutFlag(&Data::SetFlag1, v); }
    HRESULT STDMETHODCALLTYPE get_Flag1(SHORT* out) override { return GetFlag(&Data::GetFlag1, out); }
    HRESULT STDMETHODCALLTYPE put_Characteristic(LONG v) override
    {
        // The setter must be paired with the ToNative map and the getter with FromNative. Both
        // maps have the same signature, so the compiler would accept a swap.
        return PutCode(&Data::SetCharacteristic, &CharacteristicToNative, v);
    }
    HRESULT STDMETHODCALLTYPE get_Characteristic(LONG* out) override
    {
        return GetCode(&Data::GetCharacteristic, &CharacteristicFromNative, out);
    }
    // Row numbers in the method names start at 1, but native rows start at 0, so Row1 passes 0 and
    // Row2 passes 1.
    HRESULT STDMETHODCALLTYPE put_Row1Flag(SHORT v) override { return PutRowFlag(0, v); }
    HRESULT STDMETHODCALLTYPE get_Row1Flag(SHORT* out) override { return GetRowFlag(0, out); }
    HRESULT STDMETHODCALLTYPE put_Row1Text1(BSTR v) override { return PutRowText(&Data::SetRowText1, 0, v); }
    HRESULT STDMETHODCALLTYPE get_Row1Text1(BSTR* out) override { return GetRowText(&Data::GetRowText1, 0, out); }
    HRESULT STDMETHODCALLTYPE put_Row1Modifier1(LONG v) override
    {
        return PutRowModifier(&Data::SetRowModifier1, 0, v);
    }
    HRESULT STDMETHODCALLTYPE get_Row1Modifier1(LONG* out) override
    {
        return GetRowModifier(&Data::GetRowModifier1, 0, out);
    }
    HRESULT STDMETHODCALLTYPE put_Row1Text2(BSTR v) override { return PutRowText(&Data::SetRowText2, 0, v); }
    HRESULT STDMETHODCALLTYPE get_Row1Text2(BSTR* out) override { return GetRowText(&Data::GetRowText2, 0, out); }
    HRESULT STDMETHODCALLTYPE put_Row1Modifier2(LONG v) override
    {
        return PutRowModifier(&Data::SetRowModifier2, 0, v);
    }
    HRESULT STDMETHODCALLTYPE get_Row1Modifier2(LONG* out) override
    {
        return GetRowModifier(&Data::GetRowModifier2, 0, out);
    }
    HRESULT STDMETHODCALLTYPE put_Text3(BSTR v) override { return PutText(&Data::SetText3, v); }
    HRESULT STDMETHODCALLTYPE get_Text3(BSTR* out) override { return GetText(&Data::GetText3, out); }
    HRESULT STDMETHODCALLTYPE put_Modifier3(LONG v) override
    {
        // Modifiers 3 and 4 belong to no row, so they use the plain code helpers, with the same
        // map as the row modifiers.
        return PutCode(&Data::SetModifier3, &ModifierToNative, v);
    }
    HRESULT STDMETHODCALLTYPE get_Modifier3(LONG* out) override
    {
        return GetCode(&Data::GetModifier3, &ModifierFromNative, out);
    }
    HRESULT STDMETHODCALLTYPE put_Text4(BSTR v) override { return PutText(&Data::SetText4, v); }
    HRESULT STDMETHODCALLTYPE get_Text4(BSTR* out) override { return GetText(&Data::GetText4, out); }
    HRESULT STDMETHODCALLTYPE put_Modifier4(LONG v) override
    {
        return PutCode(&Data::SetModifier4, &ModifierToNative, v);
    }
    HRESULT STDMETHODCALLTYPE get_Modifier4(LONG* out) override
    {
        return GetCode(&Data::GetModifier4, &ModifierFromNative, out);
    }
    HRESULT STDMETHODCALLTYPE put_Text5(BSTR v) override { return PutText(&Data::SetText5, v); }
    HRESULT STDMETHODCALLTYPE get_Text5(BSTR* out) override { return GetText(&Data::GetText5, out); }
    HRESULT STDMETHODCALLTYPE put_Flag2(SHORT v) override { return PutFlag(&Data::SetFlag2, v); }
    HRESULT STDMETHODCALLTYPE get_Flag2(SHORT* out) override { return GetFlag(&Data::GetFlag2, out); }
    // From here the second row repeats the first through the same native slots; the row argument 1
    // is all that separates them.
    HRESULT STDMETHODCALLTYPE put_Row2Flag(SHORT v) override { return PutRowFlag(1, v); }
    HRESULT STDMETHODCALLTYPE get_Row2Flag(SHORT* out) override { return GetRowFlag(1, out); }
    HRESULT STDMETHODCALLTYPE put_Row2Text1(BSTR v) override { return PutRowText(&Data::SetRowText1, 1, v); }
    HRESULT STDMETHODCALLTYPE get_Row2Text1(BSTR* out) override { return GetRowText(&Data::GetRowText1, 1, out); }
    HRESULT STDMETHODCALLTYPE put_Row2Modifier1(LONG v) override
    {
        return PutRowModifier(&Data::SetRowModifier1, 1, v);
    }
    HRESULT STDMETHODCALLTYPE get_Row2Modifier1(LONG* out) override
    {
        return GetRowModifier(&Data::GetRowModifier1, 1, out);
    }
    HRESULT STDMETHODCALLTYPE put_Row2Text2(BSTR v) override { return PutRowText(&Data::SetRowText2, 1, v); }
    HRESULT STDMETHODCALLTYPE get_Row2Text2(BSTR* out) override { return GetRowText(&Data::GetRowText2, 1, out); }
    HRESULT STDMETHODCALLTYPE put_Row2Modifier2(LONG v) override
    {
        return PutRowModifier(&Data::SetRowModifier2, 1, v);
    }
    HRESULT STDMETHODCALLTYPE get_Row2Modifier2(LONG* out) override
    {
        return GetRowModifier(&Data::GetRowModifier2, 1, out);
    }
    HRESULT STDMETHODCALLTYPE AttachStart(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint) override
    {
        // The element arrives as IUnknown here, where the datum faces take IDispatch. True
        // requests the kind test before the attachment is announced.
        return AttachAnnotationStart(Object(), element, x, y, z, keyPoint, true);
    }
    HRESULT STDMETHODCALLTYPE SetStart(DOUBLE x, DOUBLE y, DOUBLE z) override
    {
        return SetAnnotationStart(Object(), x, y, z);
    }
};

}  // namespace

HRESULT MakeFeatureControlFrameFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<FeatureControlFrameFace>(wrapper, out);
}
