// The out parameters of the server's getters hold garbage on entry, as a caller that follows
// COM's rule may leave them: they are never read, released or freed, only written.  The in-out
// strings (a text the caller's string is replaced by) free the caller's string exactly once.
#include "annotation_kinds_fixture.h"

#include "HDATFRMS/datum_frames.h"
#include "HTXTBOXS/rich_text.h"
#include "HTXTBOXS/text_boxes.h"
#include "HUTILS/graphic_objects.h"
#include "annotation_collections/annotation_collections.h"
#include "dimensions/dimension_auto.h"
#include "dimensions/dimension_collection.h"
#include "dimensions/dimension_properties.h"
#include "polylines/polylines.h"
#include "styles/styles.h"

#include <cstring>
#include <functional>

namespace {

// A value no allocator handed out: freeing, releasing or reading through it is caught by the
// address sanitizer (and crashes without it).
template <typename T>
T Garbage()
{
    // Goes through ULONG_PTR so that the integer has the width of a pointer. The same value serves
    // interface pointers, BSTRs and SAFEARRAY pointers, and may be compared but not dereferenced.
    return reinterpret_cast<T>(static_cast<ULONG_PTR>(0xDEADBEEF));
}

// What a getter leaves in its out value.
enum class Leaves {
    Written,   // a new value of the caller's
    Null,      // nothing, and says so
    AsPassed,  // the caller's value, where the getter's contract says it is not touched
};

// One getter call with its expected answer. The getters return different interfaces, so each is
// wrapped to take an IUnknown**, which lets one loop run them all.
struct InterfaceCase {
    const char* why;
    std::function<HRESULT(IUnknown**)> get;
    HRESULT expected;
    Leaves leaves;
};

// The string counterpart of InterfaceCase, kept apart because what it receives is freed with
// SysFreeString, not released.
struct BstrCase {
    const char* why;
    std::function<HRESULT(BSTR*)> get;
    HRESULT expected;
    Leaves leaves;
};

// A text read that replaces the caller's string: `prepare` gives the object a text, `get` reads it.
struct InOutCase {
    const char* why;
    std::function<void()> prepare;
    std::function<HRESULT(BSTR*)> get;
    // What the caller's string must read after `get`; it is compared by content, since the new
    // string's address is not known beforehand.
    std::u16string text;
};

// Starts each test with one dimension in a group named Sheet, so a collection over that group has
// exactly one member to begin with. Tests work with plain interface pointers, whose references sit
// in `held` until TearDown.
class OutParameters : public AnnotationKindTest {
protected:
    void SetUp() override
    {
        AnnotationKindTest::SetUp();
        group = host::NewGroup("Sheet");
        dimension = Make(CLSID_Dimension);
        host::AddMember(group, dimension);
        // The dimension's wrapper, aggregated into it, answers its IDispatch.
        dimensionItem = Wrapper<IDimensionAuto>(CLSID_DimensionAuto, dimension, IID_IDimensionAuto);
    }
    void TearDown() override
    {
        // Runs backwards so that later objects go before those they were made from; a face, pushed
        // after its link, is released first. This has to come before the base TearDown checks for
        // leaks.
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            (*it)->Release();
        held.clear();
        AnnotationKindTest::TearDown();
    }
    // The face of a wrapper class on a native object; the wrapper and the face are kept until
    // the test ends.
    template <typename Face>
    Face* Wrapper(const CLSID& cls, IUnknown* native, const IID& iid)
    {
        ComHolder<IUnknown> link;
        EXPECT_EQ(GetObjectWrapper(&cls, native, link.put()), S_OK);
        ComHolder<IUnknown> face;
        EXPECT_EQ(link->QueryInterface(iid, face.put_void()), S_OK);
        // detach hands the holder's reference to the list. With get instead, the holder would
        // release it at the end of this function and TearDown would release it again.
        held.push_back(link.detach());
        return Keep<Face>(face);
    }
    // The same service for a collection over the fixture's group; only the face is kept, as there
    // is no separate link.
    template <typename Face>
    Face* Collection(const CLSID& cls, const IID& iid)
    {
        ComHolder<IUnknown> face;
        EXPECT_EQ(MakeCollection(cls, iid, group, face), S_OK);
        return Keep<Face>(face);
    }
    // Takes over the reference in `face` and leaves the holder empty. The pointer must already
    // have been queried with the IID that belongs to Face, since the cast converts nothing, and it
    // must not be null, since TearDown calls Release on each entry.
    template <typename Face>
    Face* Keep(ComHolder<IUnknown>& face)
    {
        held.push_back(face.detach());
        return reinterpret_cast<Face*>(held.back());
    }

    IUnknown* group = nullptr;
    IUnknown* dimension = nullptr;
    IDimensionAuto* dimensionItem = nullptr;
    std::vector<IUnknown*> held;
};

// `get` run with the first call of the host function `name` failing with `hr`.
template <typename Out>
std::function<HRESULT(Out)> WithFailure(const char* name, HRESULT hr, std::function<HRESULT(Out)> get)
{
    // Captures by value, so the returned function may outlive the arguments; `name` is copied as a
    // pointer only, which suits string literals.
    return [name, hr, get](Out out) {
        // The failure is set when the case runs, not when the table is built, and cleared right
        // after, so one case can not spoil the next.
        host::FailCall(name, 1, hr);
        const HRESULT result = get(out);
        host::ClearFailures();
        return result;
    };
}

// Judges the pointer by comparison alone. It never reads through it, so a wrong outcome is
// reported as a failed expectation instead of a crash.
template <typename T>
void ExpectLeft(T out, Leaves leaves, const char* why)
{
    switch (leaves) {
    // Both checks are needed: an untouched out value fails the first, and a getter that cleared it
    // but delivered nothing fails the second.
    case Leaves::Written:
        EXPECT_NE(out, Garbage<T>()) << why;
        EXPECT_NE(out, nullptr) << why;
        break;
    case Leaves::Null:
        EXPECT_EQ(out, nullptr) << why;
        break;
    case Leaves::AsPassed:
        EXPECT_EQ(out, Garbage<T>()) << why;
        break;
    }
}

TEST_F(OutParameters, InterfaceGettersOnlyWriteTheirOutPointer)
{
    auto* graphic = Wrapper<IGraphicAuto>(CLSID_GraphicAuto, dimension, IID_IGraphicAuto);
    auto* dimensions = Collection<IDimensionsAuto>(CLSID_DimensionsAuto, IID_IDimensionsAuto);
    auto* collections =
        Wrapper<IAnnotationCollectionsAuto>(CLSID_AnnotationCollectionsAuto, group, IID_IAnnotationCollectionsAuto);
    // The style is put into the group because its get_Parent case expects a group to be found.
    IUnknown* styleNative = Make(CLSID_Style);
    host::AddMember(group, styleNative);
    auto* style = Wrapper<IStyleAuto>(CLSID_StyleAuto, styleNative, IID_IStyleAuto);
    auto* provider = Wrapper<ITextBoxesProviderAuto>(CLSID_TextBoxesProviderAuto, group, IID_ITextBoxesProviderAuto);
    ComHolder<IDispatch> list;
    ASSERT_EQ(provider->get_TextBoxes(list.put()), S_OK);
    ComHolder<IUnknown> listFace;
    ASSERT_EQ(list->QueryInterface(IID_ITextBoxesAuto, listFace.put_void()), S_OK);
    auto* boxes = Keep<ITextBoxesAuto>(listFace);
    ComHolder<IDispatch> box;
    ASSERT_EQ(boxes->AddAtOrigin(0, 0, 0, box.put()), S_OK);
    ComHolder<ITextBoxAuto> boxFace;
    ASSERT_EQ(box->QueryInterface(IID_ITextBoxAuto, boxFace.put_void()), S_OK);
    ComHolder<IUnknown> boxNative;
    // The box is asked for its IUnknown, which is the object the rich-text wrapper has to be
    // attached to.
    ASSERT_EQ(box->QueryInterface(IID_IUnknown, boxNative.put_void()), S_OK);
    // Called for its effect: the wrapper is attached to the box and held until TearDown. The
    // returned face is not needed.
    Wrapper<IUnknown>(CLSID_RichText, boxNative.get(), IID_IUnknown);

    // Lets the same variable be passed to getters that want an IDispatch**. IDispatch derives from
    // IUnknown, so the loop can still release the result through IUnknown.
    const auto asDispatch = [](IUnknown** out) { return reinterpret_cast<IDispatch**>(out); };
    ComHolder<IUnknown> direct;
    // Whether a dimension answers this interface is measured here, not assumed. The style case
    // then expects the same HRESULT, with a new reference on success and null on failure.
    const HRESULT styleAnswer = dimension->QueryInterface(DIID_ObjectStyleAuto, direct.put_void());
    // The lambdas refer to the locals above, so the table must be used inside this test. With one
    // dimension in the group, index 1 finds it, 9 is past the end and gives S_FALSE with null, and
    // 0 is refused with DISP_E_BADINDEX. The placement parent is the one case that keeps the
    // passed value.
    const InterfaceCase cases[] = {
        {"the style of a dimension", [&](IUnknown** out) { return dimensionItem->get_Style(asDispatch(out)); },
         styleAnswer, SUCCEEDED(styleAnswer) ? Leaves::Written : Leaves::Null},
        {"the application of a generic graphic object",
         [&](IUnknown** out) { return graphic->get_Application(asDispatch(out)); }, S_OK, Leaves::Written},
        {"the parent of a generic graphic object", [&](IUnknown** out) { return graphic->get_Parent(asDispatch(out)); },
         S_OK, Leaves::Written},
        {"the application of a collection",
         [&](IUnknown** out) { return dimensions->get_Application(asDispatch(out)); }, S_OK, Leaves::Written},
        {"the parent of a collection", [&](IUnknown** out) { return dimensions->get_Parent(asDispatch(out)); }, S_OK,
         Leaves::Written},
        {"a collection's first member", [&](IUnknown** out) { return dimensions->Item(Number(1), asDispatch(out)); },
         S_OK, Leaves::Written},
        {"a collection's member past the last",
         [&](IUnknown** out) { return dimensions->Item(Number(9), asDispatch(out)); }, S_FALSE, Leaves::Null},
        {"a collection's index below 1", [&](IUnknown** out) { return dimensions->Item(Number(0), asDispatch(out)); },
         DISP_E_BADINDEX, Leaves::Null},
        {"a collection's enumerator", [&](IUnknown** out) { return dimensions->get__NewEnum(out); }, S_OK,
         Leaves::Written},
        {"the reference line of the dimensions, none set",
         [&](IUnknown** out) { return dimensions->get_ReferenceLine(asDispatch(out)); }, S_FALSE, Leaves::Null},
        {"the placement parent of a collection, none set (left as passed by contract)",
         [&](IUnknown** out) { return dimensions->get_PlacementParent(asDispatch(out)); }, S_FALSE, Leaves::AsPassed},
        {"a collection of the annotation collections",
         [&](IUnknown** out) { return collections->get_Dimensions(asDispatch(out)); }, S_OK, Leaves::Written},
        {"a collection of the annotation collections whose wrapper can not be had",
         WithFailure<IUnknown**>("GetObjectWrapper", E_ACCESSDENIED,
                                 [&](IUnknown** out) { return collections->get_Leaders(asDispatch(out)); }),
         E_ACCESSDENIED, Leaves::Null},
        {"the application of a style", [&](IUnknown** out) { return style->get_Application(asDispatch(out)); }, S_OK,
         Leaves::Written},
        {"the group of a style", [&](IUnknown** out) { return style->get_Parent(asDispatch(out)); }, S_OK,
         Leaves::Written},
        {"the rich text of a text box", [&](IUnknown** out) { return boxFace->get_RichText(asDispatch(out)); }, S_OK,
         Leaves::Written},
        {"the text boxes of a provider", [&](IUnknown** out) { return provider->get_TextBoxes(asDispatch(out)); }, S_OK,
         Leaves::Written},
        {"the text boxes of a provider whose wrapper can not be had",
         WithFailure<IUnknown**>("GetObjectWrapper", E_ACCESSDENIED,
                                 [&](IUnknown** out) { return provider->get_TextBoxes(asDispatch(out)); }),
         E_ACCESSDENIED, Leaves::Null},
    };
    for (const InterfaceCase& c : cases) {
        // Fresh garbage for each case, so that a result left by the previous getter can not pass
        // for this one's.
        IUnknown* out = Garbage<IUnknown*>();
        EXPECT_EQ(c.get(&out), c.expected) << c.why;
        ExpectLeft(out, c.leaves, c.why);
        // Releases only what a getter really delivered. If the expectation above failed, the value
        // may still be garbage or null, and releasing it would end the run before the other cases
        // report.
        if (c.leaves == Leaves::Written && out != nullptr && out != Garbage<IUnknown*>())
            out->Release();
    }
}

TEST_F(OutParameters, NamesAreNewStringsWhateverTheCallerPassed)
{
    auto* graphic = Wrapper<IGraphicAuto>(CLSID_GraphicAuto, dimension, IID_IGraphicAuto);
    // A VARIANT that holds a null interface pointer: it can not be taken as a boolean, and it owns
    // nothing that would need clearing.
    VARIANT unknown;
    VariantInit(&unknown);
    unknown.vt = VT_UNKNOWN;
    unknown.punkVal = nullptr;
    // The optional flag appears missing, true and of a wrong type. The two injected failures show
    // that an error in a host call, even in giving the id back, is returned as it is and comes
    // with a null string.
    const BstrCase cases[] = {
        {"the plain name", [&](BSTR* out) { return graphic->get_Name(Missing(), out); }, S_OK, Leaves::Written},
        {"the qualified name", [&](BSTR* out) { return graphic->get_Name(Flag(true), out); }, S_OK, Leaves::Written},
        {"a name of a qualified flag that is no boolean", [&](BSTR* out) { return graphic->get_Name(unknown, out); },
         DISP_E_TYPEMISMATCH, Leaves::Null},
        {"a name of an object in no document",
         WithFailure<BSTR*>("GetObjectDocument", E_ABORT, [&](BSTR* out) { return graphic->get_Name(Missing(), out); }),
         E_ABORT, Leaves::Null},
        {"a name whose id can not be given back",
         WithFailure<BSTR*>("IDocument::ReleaseObjectId", E_ABORT,
                            [&](BSTR* out) { return graphic->get_Name(Missing(), out); }),
         E_ABORT, Leaves::Null},
        {"the type name", [&](BSTR* out) { return graphic->get_TypeName(Missing(), 0, out); }, S_OK, Leaves::Written},
    };
    for (const BstrCase& c : cases) {
        BSTR out = Garbage<BSTR>();
        EXPECT_EQ(c.get(&out), c.expected) << c.why;
        ExpectLeft(out, c.leaves, c.why);
        // Only garbage has to be kept away from SysFreeString, which accepts null.
        if (c.leaves == Leaves::Written && out != Garbage<BSTR>())
            SysFreeString(out);
    }

    // A caller's live string is neither freed nor changed: it stays the caller's to free.
    BSTR mine = SysAllocString(WideText(u"mine"));
    // Two variables now hold one string. A getter that treated its out parameter as in-out would
    // free it, and the read of `mine` below would then touch freed memory.
    BSTR out = mine;
    ASSERT_EQ(graphic->get_Name(Missing(), &out), S_OK);
    EXPECT_EQ(TextOf(mine), u"mine");
    EXPECT_NE(TextOf(out), u"mine");
    // Two separate strings exist by now, the getter's and the caller's, so each is freed once.
    SysFreeString(out);
    SysFreeString(mine);
}

// Covers the out values that are not plain interface pointers or strings: a VARIANT filled by an
// enumerator, and a count with a SAFEARRAY.
TEST_F(OutParameters, EnumeratorAndVertexArrayOverwriteTheirElements)
{
    auto* dimensions = Collection<IDimensionsAuto>(CLSID_DimensionsAuto, IID_IDimensionsAuto);
    ComHolder<IUnknown> made;
    ASSERT_EQ(dimensions->get__NewEnum(made.put()), S_OK);
    ComHolder<IEnumVARIANT> members;
    ASSERT_EQ(made->QueryInterface(IID_IEnumVARIANT, members.put_void()), S_OK);
    VARIANT element;
    // Fills the whole VARIANT with noise, then makes it look like a string with a bad pointer. A
    // Next that cleared the element before writing would try to free that pointer.
    std::memset(&element, 0xA5, sizeof element);
    element.vt = VT_BSTR;
    element.bstrVal = Garbage<BSTR>();
    ULONG fetched = 0;
    ASSERT_EQ(members->Next(1, &element, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    ASSERT_EQ(element.vt, VT_DISPATCH);
    EXPECT_NE(element.pdispVal, nullptr);
    // The element is now valid and owns a reference to the dimension's dispatch, which is released
    // here.
    VariantClear(&element);

    IUnknown* native = Make(CLSID_Polyline);
    auto* polyline = Wrapper<IPolylineAuto>(CLSID_PolylineAuto, native, IID_IPolylineAuto);
    // A negative start value shows that the 0 expected below was written by the call and was not
    // there before.
    LONG count = -7;
    SAFEARRAY* array = Garbage<SAFEARRAY*>();
    EXPECT_EQ(polyline->GetVertices(&count, &array), S_FALSE) << "no list: the array is not touched";
    EXPECT_EQ(array, Garbage<SAFEARRAY*>());
    EXPECT_EQ(count, 0);
    host::SetVertexList(native, {1, 2, 3, 4, 5, 6});
    // `array` still holds garbage here, so the successful read is also tested against a bad
    // incoming pointer.
    ASSERT_EQ(polyline->GetVertices(&count, &array), S_OK);
    // ASSERT stops the test here if nothing was written, which keeps the garbage from reaching
    // SafeArrayDestroy.
    ASSERT_NE(array, Garbage<SAFEARRAY*>());
    // The count is of single values: the list of six numbers gives 6.
    EXPECT_EQ(count, 6);
    SafeArrayDestroy(array);
}

// The opposite contract to the getters above: these read the incoming pointer and free it, so a
// caller must pass a real string here and not garbage.
TEST_F(OutParameters, InOutTextsReplaceTheCallersStringAndFreeIt)
{
    IUnknown* frameNative = Make(CLSID_DatumFrame);
    auto* frame = Wrapper<IDatumFrameAuto>(CLSID_DatumFrameAuto, frameNative, IID_IDatumFrameAuto);
    IUnknown* styleNative = Make(CLSID_Style);
    auto* style = Wrapper<IStyleAuto>(CLSID_StyleAuto, styleNative, IID_IStyleAuto);
    IUnknown* boxNative = Make(CLSID_TextBox);
    auto* rich = Wrapper<IRichText>(CLSID_RichText, boxNative, IID_IRichText);
    // Stores a text through a setter and then frees its own copy. The later read therefore shows
    // that the object kept the text for itself.
    const auto put = [](const char16_t* text, const std::function<HRESULT(BSTR)>& set) {
        BSTR value = SysAllocString(WideText(text));
        EXPECT_EQ(set(value), S_OK);
        SysFreeString(value);
    };
    // Each case pairs a way of storing a text with the getter that reads it back. The symbol's
    // text is set through the host, the others through the server's own setters.
    const InOutCase cases[] = {
        {"a dimension text", [&] { put(u"12.5", [&](BSTR v) { return PutDimensionText(dimension, 4, v); }); },
         [&](BSTR* text) { return GetDimensionText(dimension, 4, text); }, u"12.5"},
        {"a text parameter of a style", [&] { put(u"abc", [&](BSTR v) { return style->put_Parameter12(v); }); },
         [&](BSTR* text) { return style->get_Parameter12(text); }, u"abc"},
        {"the text of a symbol's graphic", [&] { host::SetGraphicText(frameNative, 1, u"A1"); },
         [&](BSTR* text) { return frame->get_Text(text); }, u"A1"},
        {"the text of a rich-text object", [&] { put(u"typed", [&](BSTR v) { return rich->put_Text(v); }); },
         [&](BSTR* text) { return rich->get_Text(text); }, u"typed"},
    };
    for (const InOutCase& c : cases) {
        // Runs before the live count is taken, so strings the object keeps for itself do not
        // disturb the comparison.
        c.prepare();
        BSTR text = SysAllocString(WideText(u"the caller's"));
        // Counted with the caller's string already alive. If that makes n, the getter adds its new
        // string and frees the old one, which gives n again; n + 1 would mean the old one leaked.
        const long live = comapi::LiveBstrCount();
        ASSERT_EQ(c.get(&text), S_OK) << c.why;
        EXPECT_EQ(TextOf(text), c.text) << c.why;
        if (comapi::CountsLiveObjects()) {
            EXPECT_EQ(comapi::LiveBstrCount(), live) << c.why << ": the caller's string is freed once replaced";
        }
        // `text` now points to the replacement, which belongs to the caller like the string before
        // it.
        SysFreeString(text);
    }
}

}  // namespace
