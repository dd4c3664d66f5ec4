// CWeldSymbolAuto and CWeldSymbolsAuto with the creator of the kind.
#include "HWLDSYMS/weld_symbols.h"

#include "automation/slot_protocol.h"


namespace {

using Data = IWeldSymbolData;
// The slot helpers take the interface type and its id as separate arguments, so Data and kData
// must always name the same interface. Changing one alone would still compile, but would call one
// interface through a pointer asked for as another.
const IID& kData = IID_IWeldSymbolData;
using TextSet = HRESULT (STDMETHODCALLTYPE Data::*)(BSTR);
using TextGet = HRESULT (STDMETHODCALLTYPE Data::*)(OLECHAR*, ULONG*);

// The face keeps no state of its own. Flags, values and texts go through the slot helpers to
// IWeldSymbolData on the wrapped object, while style and start go to the shared annotation
// functions. The place of a method in the vtable comes from IWeldSymbolAuto, not from the order
// here.
struct WeldSymbolFace final : WrapperFace<IWeldSymbolAuto> {
    using WrapperFace::WrapperFace;

    IUnknown* Object() const { return self->Controlling(); }
    // Serves the flags as well as the values. A SHORT flag is widened before it gets here, so
    // VARIANT_TRUE (-1) reaches the native setter as the LONG -1, not as 65535. The setter travels
    // as a member pointer, and calling it through d still dispatches virtually.
    HRESULT PutLong(HRESULT (STDMETHODCALLTYPE Data::*set)(LONG), LONG value)
    {
        return WriteSlot<Data>(Object(), kData, [set, value](Data* d) { return (d->*set)(value); });
    }
    // The BSTR is handed to the native setter as it came, with no copy or null test at this level;
    // the caller keeps ownership, as for any COM input string.
    HRESULT PutText(TextSet set, BSTR value)
    {
        return WriteSlot<Data>(Object(), kData, [set, value](Data* d) { return (d->*set)(value); });
    }
    // The native getters fill a character buffer and a length instead of returning a BSTR. The
    // lambda only fits the chosen getter to the form ReadStringSlot calls, and the helper delivers
    // the string through out.
    HRESULT GetText(TextGet get, BSTR* out)
    {
        return ReadStringSlot<Data>(
            Object(), kData, out, [get](Data* d, OLECHAR* buffer, ULONG* length) { return (d->*get)(buffer, length); });
    }

    HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) override { return GetAnnotationStyle(Object(), out); }
    HRESULT STDMETHODCALLTYPE put_Flag1(SHORT v) override { return PutLong(&Data::SetFlag1, v); }
    HRESULT STDMETHODCALLTYPE get_Flag1(SHORT* out) override
    {
        // The pointer is passed twice: once to ReadSlot, which answers E_FAIL when it is null, and
        // once inside the lambda, where the native getter writes straight into the caller's
        // variable.
        return ReadSlot<Data>(Object(), kData, out, E_FAIL, [out](Data* d) { return d->GetFlag1(out); });
    }
    HRESULT STDMETHODCALLTYPE put_Value1(LONG v) override { return PutLong(&Data::SetValue1, v); }
    HRESULT STDMETHODCALLTYPE get_Value1(LONG* out) override
    {
        return ReadSlot<Data>(Object(), kData, out, E_FAIL, [out](Data* d) { return d->GetValue1(out); });
    }
    HRESULT STDMETHODCALLTYPE put_Value2(LONG v) override { return PutLong(&Data::SetValue2, v); }
    // The caller's variable is left unwritten, so the result must be checked before it is read. A
    // value stored with put_Value2 cannot be read back through this interface.
    HRESULT STDMETHODCALLTYPE get_Value2(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Flag2(SHORT v) override { return PutLong(&Data::SetFlag2, v); }
    HRESULT STDMETHODCALLTYPE get_Flag2(SHORT*) override { return E_NOTIMPL; }
    // The reserved members must still be overridden: they are pure virtual, and without them the
    // face could not be instantiated.
    HRESULT STDMETHODCALLTYPE Reserved12(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved13(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Flag3(SHORT v) override { return PutLong(&Data::SetFlag3, v); }
    HRESULT STDMETHODCALLTYPE get_Flag3(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Text1(BSTR v) override { return PutText(&Data::SetText1, v); }
    HRESULT STDMETHODCALLTYPE get_Text1(BSTR* out) override { return GetText(&Data::GetText1, out); }
    HRESULT STDMETHODCALLTYPE put_Text2(BSTR v) override { return PutText(&Data::SetText2, v); }
    HRESULT STDMETHODCALLTYPE get_Text2(BSTR* out) override { return GetText(&Data::GetText2, out); }
    HRESULT STDMETHODCALLTYPE Reserved20(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved21(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved22(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved23(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Text3(BSTR v) override { return PutText(&Data::SetText3, v); }
    HRESULT STDMETHODCALLTYPE get_Text3(BSTR* out) override { return GetText(&Data::GetText3, out); }
    HRESULT STDMETHODCALLTYPE put_Text4(BSTR v) override { return PutText(&Data::SetText4, v); }
    HRESULT STDMETHODCALLTYPE get_Text4(BSTR* out) override { return GetText(&Data::GetText4, out); }
    HRESULT STDMETHODCALLTYPE put_Text5(BSTR v) override { return PutText(&Data::SetText5, v); }
    HRESULT STDMETHODCALLTYPE get_Text5(BSTR* out) override { return GetText(&Data::GetText5, out); }
    HRESULT STDMETHODCALLTYPE put_Text6(BSTR v) override { return PutText(&Data::SetText6, v); }
    HRESULT STDMETHODCALLTYPE get_Text6(BSTR* out) override { return GetText(&Data::GetText6, out); }
    HRESULT STDMETHODCALLTYPE put_Text7(BSTR v) override { return PutText(&Data::SetText7, v); }
    HRESULT STDMETHODCALLTYPE get_Text7(BSTR* out) override { return GetText(&Data::GetText7, out); }
    HRESULT STDMETHODCALLTYPE Reserved34(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved35(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved36(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved37(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Text8(BSTR v) override { return PutText(&Data::SetText8, v); }
    HRESULT STDMETHODCALLTYPE get_Text8(BSTR* out) override { return GetText(&Data::GetText8, out); }
    HRESULT STDMETHODCALLTYPE put_Text9(BSTR v) override { return PutText(&Data::SetText9, v); }
    HRESULT STDMETHODCALLTYPE get_Text9(BSTR* out) override { return GetText(&Data::GetText9, out); }
    HRESULT STDMETHODCALLTYPE AttachStart(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint) override
    {
        // The last argument is fixed at true and is not open to the caller. Unlike the puts above,
        // this goes to the shared annotation code without naming IWeldSymbolData.
        return AttachAnnotationStart(Object(), element, x, y, z, keyPoint, true);
    }
    HRESULT STDMETHODCALLTYPE SetStart(DOUBLE x, DOUBLE y, DOUBLE z) override
    {
        return SetAnnotationStart(Object(), x, y, z);
    }
};

// The entries are positional. The first two are both class ids, native class first and wrapper
// class second, so swapping them would compile unnoticed. The 264 is a constant for the failure
// report and does not follow the position of any line here.
const SymbolCreatorKind kWeldSymbol = {&CLSID_WeldSymbol, &CLSID_WeldSymbolAuto, &DIID_WeldSymbolAuto, "HWLDSYMS", 264};

}  // namespace

HRESULT MakeWeldSymbolFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<WeldSymbolFace>(wrapper, out);
}

// The signature has to match the creator type that MakeSymbolCollectionFace accepts, since the
// function is also passed there by address.
HRESULT CreateWeldSymbol(IUnknown* parent, IUnknown* style, IUnknown* placementParent, IUnknown* element,
                         const tagGPosition* position, const LONG* keyPoint, IDispatch** out)
{
    return CreateSymbolAnnotation(kWeldSymbol, parent, style, placementParent, element, position, keyPoint, out);
}

// The collection has no face class here; the shared one is given CreateWeldSymbol as the function
// that makes a new member.
HRESULT MakeWeldSymbolsFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeSymbolCollectionFace(wrapper, &CreateWeldSymbol, false, out);
}

AutoClassRows WeldSymbolClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    // Static, so the rows outlive the call that returns them. The collection's row names the
    // native CLSID_WeldSymbol, the same class kWeldSymbol creates, and not the wrapper class; the
    // item's row has null in that place.
    static const AutoClass kRows[] = {
        {&CLSID_WeldSymbolAuto, &IID_IWeldSymbolAuto, &DIID_WeldSymbolAuto, L::Item, nullptr, T::Annotation,
         MakeWeldSymbolFace},
        {&CLSID_WeldSymbolsAuto, &IID_IWeldSymbolsAuto, &DIID_WeldSymbolsAuto, L::Collection, &CLSID_WeldSymbol,
         T::Annotation, MakeWeldSymbolsFace},
    };
    return RowsOf(kRows);
}
