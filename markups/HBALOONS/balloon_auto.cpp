// CBalloonAuto and CBalloonsAuto with the creator of the kind.
#include "HBALOONS/balloons.h"

#include "automation/slot_protocol.h"


namespace {

using Data = IBalloonData;
const IID& kData = IID_IBalloonData;
// put_Text and get_Text share this index, so a write and the read after it address the same text
// of the graphic.
constexpr LONG kTextIndex = 1;

// The face adds no fields of its own. Each call starts from the wrapper's native object, so
// nothing here has to be released or kept in step.
struct BalloonFace final : WrapperFace<IBalloonAuto> {
    using WrapperFace::WrapperFace;

    IUnknown* Object() const { return self->Controlling(); }
    // T is deduced from both the setter and the value, so the two types must match exactly:
    // put_Value1 gives LONG, put_Value4 gives DOUBLE. A setter with another parameter type would
    // not compile.
    template <typename T>
    HRESULT Put(HRESULT (STDMETHODCALLTYPE Data::*set)(T), T value)
    {
        return WriteSlot<Data>(Object(), kData, [set, value](Data* d) { return (d->*set)(value); });
    }
    // A null out pointer is refused here rather than handed to the native object.
    template <typename T>
    HRESULT Get(HRESULT (STDMETHODCALLTYPE Data::*get)(T*), T* out)
    {
        return ReadSlot<Data>(Object(), kData, out, E_POINTER, [get, out](Data* d) { return (d->*get)(out); });
    }

    HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) override { return GetAnnotationStyle(Object(), out); }
    HRESULT STDMETHODCALLTYPE put_Value1(LONG v) override { return Put(&Data::SetValue1, v); }
    HRESULT STDMETHODCALLTYPE get_Value1(LONG* out) override { return Get(&Data::GetValue1, out); }
    HRESULT STDMETHODCALLTYPE put_Value2(LONG v) override { return Put(&Data::SetValue2, v); }
    HRESULT STDMETHODCALLTYPE get_Value2(LONG* out) override { return Get(&Data::GetValue2, out); }
    HRESULT STDMETHODCALLTYPE put_Value3(LONG v) override { return Put(&Data::SetValue3, v); }
    HRESULT STDMETHODCALLTYPE get_Value3(LONG* out) override { return Get(&Data::GetValue3, out); }
    HRESULT STDMETHODCALLTYPE put_Value4(DOUBLE v) override { return Put(&Data::SetValue4, v); }
    HRESULT STDMETHODCALLTYPE get_Value4(DOUBLE* out) override { return Get(&Data::GetValue4, out); }
    // The text belongs to the annotation graphic and not to IBalloonData, so it bypasses Put and
    // Get.
    HRESULT STDMETHODCALLTYPE put_Text(BSTR v) override { return PutGraphicText(Object(), kTextIndex, v); }
    HRESULT STDMETHODCALLTYPE get_Text(BSTR* out) override { return GetGraphicText(Object(), kTextIndex, out); }
    HRESULT STDMETHODCALLTYPE AttachStart(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint) override
    {
        // The closing true turns on the test of the element's kind. Center marks pass false to the
        // same helper and leave that choice to the native object.
        return AttachAnnotationStart(Object(), element, x, y, z, keyPoint, true);
    }
    HRESULT STDMETHODCALLTYPE SetStart(DOUBLE x, DOUBLE y, DOUBLE z) override
    {
        return SetAnnotationStart(Object(), x, y, z);
    }
};

// The name and number at the end are what a failed creation reports. 291 is a fixed value and does
// not follow the lines of this source.
const SymbolCreatorKind kBalloon = {&CLSID_Balloon, &CLSID_BalloonAuto, &DIID_BalloonAuto, "HBALOONS", 291};

}  // namespace

HRESULT MakeBalloonFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<BalloonFace>(wrapper, out);
}

// MakeBalloonsFace passes this function by pointer, so its signature must stay the one the shared
// symbol collection expects.
HRESULT CreateBalloon(IUnknown* parent, IUnknown* style, IUnknown* placementParent, IUnknown* element,
                      const tagGPosition* position, const LONG* keyPoint, IDispatch** out)
{
    return CreateSymbolAnnotation(kBalloon, parent, style, placementParent, element, position, keyPoint, out);
}

HRESULT MakeBalloonsFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeSymbolCollectionFace(wrapper, &CreateBalloon, true, out);
}

AutoClassRows BalloonClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    // The item row has null where the collection row names CLSID_Balloon, the native class that
    // kBalloon creates.
    static const AutoClass kRows[] = {
        {&CLSID_BalloonAuto, &IID_IBalloonAuto, &DIID_BalloonAuto, L::Item, nullptr, T::Annotation, MakeBalloonFace},
        {&CLSID_BalloonsAuto, &IID_IBalloonsAuto, &DIID_BalloonsAuto, L::Collection, &CLSID_Balloon, T::Annotation,
         MakeBalloonsFace},
    };
    return RowsOf(kRows);
}
