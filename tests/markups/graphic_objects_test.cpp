// The generic graphic object (index, position, names, parent, document, range, deletion, the
// moves in the drawing order) and the forwarding object.
#include "annotation_kinds_fixture.h"

#include "HUTILS/graphic_objects.h"

namespace {

// Both fixtures below use this class id. GraphicObjects registers it in SetUp, while the
// forwarding test registers it for itself, because Forwarding derives straight from
// AnnotationKindTest and inherits nothing from GraphicObjects.
inline constexpr CLSID kForwardTargetClass = {0x0E1E0E1E, 3, 1, {1, 2, 3, 4, 5, 6, 7, 8}};

// The generic graphic face an owner group gives: a name, a type name (or a failure in its
// place) and nothing else.  It has a second
// interface in front, so its IUnknown is not its IGraphicAuto: the group must ask the face for
// the interface instead of handing out the pointer it was given.
class OwnerFace final : public IClassIdSource, public IGraphicAuto {
public:
    // An empty typeName selects the failure: get_TypeName then returns typeResult, E_NOTIMPL by
    // default. A non-empty typeName makes typeResult irrelevant. The object starts with no
    // reference, so whoever creates it must call AddRef before passing it on.
    explicit OwnerFace(std::string name, std::string typeName = "", HRESULT typeResult = E_NOTIMPL)
        : name_(std::move(name)), typeName_(std::move(typeName)), typeResult_(typeResult)
    {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        // IUnknown is answered with the same pointer as IClassIdSource, since COM identity needs
        // one fixed IUnknown per object. The cast names a base because both interfaces bring their
        // own IUnknown, and a direct conversion would be ambiguous.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassIdSource))
            *out = static_cast<IClassIdSource*>(this);
        else if (IsEqualIID(riid, IID_IGraphicAuto))
            *out = static_cast<IGraphicAuto*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClassId(CLSID* out) override
    {
        *out = CLSID_NULL;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is copied to a local first, since refs_ no longer exists once the object has
        // deleted itself.
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE get_Name(VARIANT, BSTR* out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = Allocated(name_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Application(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Index(LONG*) override { return E_NOTIMPL; }
    // The out string is set to null before the choice between name and failure, so a failing call
    // hands back no string. The two other arguments are ignored: this face gives the same type
    // name whether or not a qualified one is asked for.
    HRESULT STDMETHODCALLTYPE get_TypeName(VARIANT, LONG, BSTR* out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (typeName_.empty())
            return typeResult_;
        *out = Allocated(typeName_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Parent(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ClassCode(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FixedFlag(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved9(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Position(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Document(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved13() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved14() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Delete() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved16(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved17(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved18(LONG, LONG, LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved19(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Range(DOUBLE*, DOUBLE*, DOUBLE*, DOUBLE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved21(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Reserved22(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG,
                                         LONG) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE BringToFront() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BringForward() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SendBackward() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SendBackwardToo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Submit() override { return E_NOTIMPL; }

private:
    // Makes a new BSTR that the receiver must free with SysFreeString. With a null source,
    // SysAllocStringLen reserves the length and the terminator but copies no text, so the loop
    // fills it in. Each char is widened by a plain cast, which is right for the ASCII names used
    // here and would not decode UTF-8.
    static BSTR Allocated(const std::string& text)
    {
        BSTR copy = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
        for (std::size_t i = 0; i < text.size(); ++i)
            copy[i] = static_cast<OLECHAR>(text[i]);
        return copy;
    }
    std::string name_;
    std::string typeName_;
    HRESULT typeResult_;
    // Starts at zero, unlike a count that includes the creator. A matching AddRef and Release with
    // no other holder in between therefore deletes the object.
    ULONG refs_ = 0;
};

// Installs a new OwnerFace as the group's graphic face. The function holds its own reference
// across SetGroupFace, so that a QueryInterface and Release made inside that call cannot bring the
// count to zero and delete the face early. After the final Release the face lives on the
// references taken by others. Tests call this again on the same group to change the names.
void GiveOwnerName(IUnknown* group, const std::string& name, const std::string& typeName = "",
                   HRESULT typeResult = E_NOTIMPL)
{
    auto* face = new OwnerFace(name, typeName, typeResult);
    face->AddRef();
    host::SetGroupFace(group, IID_IGraphicAuto, static_cast<IClassIdSource*>(face));
    face->Release();
}

class GraphicObjects : public AnnotationKindTest {
protected:
    void SetUp() override
    {
        AnnotationKindTest::SetUp();
        host::RegisterNativeClass(kForwardTargetClass, "ForwardTarget", {IID_IForwardTarget}, 0);
        group = host::NewGroup("Sheet");
    }
    void TearDown() override
    {
        // The held interfaces go before the base fixture is torn down. Left to the member
        // destructors, they would be released after TearDown, when the base has already done its
        // own cleanup.
        faces.clear();
        AnnotationKindTest::TearDown();
    }
    // A member of the group.
    IUnknown* Member(const CLSID& cls)
    {
        IUnknown* object = Make(cls);
        host::AddMember(group, object);
        return object;
    }
    // Gets the GraphicAuto wrapper of the native object, asks it for IGraphicAuto and stores that
    // reference in faces. The returned pointer is borrowed: it stays valid until TearDown and the
    // caller must not release it. The checks are EXPECT and not ASSERT because a fatal assertion
    // can't be used in a function that returns a value.
    IGraphicAuto* Graphic(IUnknown* native)
    {
        ComHolder<IUnknown> link;
        EXPECT_EQ(GetObjectWrapper(&CLSID_GraphicAuto, native, link.put()), S_OK);
        auto face = std::make_unique<ComHolder<IGraphicAuto>>();
        EXPECT_EQ(link->QueryInterface(IID_IGraphicAuto, face->put_void()), S_OK);
        faces.push_back(std::move(face));
        return faces.back()->get();
    }
    static std::u16string Text(BSTR text) { return TextOf(text); }
    // Lists the group's members as serial numbers, from the back of the drawing order to the
    // front: BringToFront puts a member at the end of this list. Serials let a test compare a
    // whole order with one vector.
    std::vector<long> Order() const
    {
        std::vector<long> serials;
        for (IUnknown* member : host::GroupMembers(group))
            serials.push_back(host::SerialOf(member));
        return serials;
    }

    IUnknown* group = nullptr;
    std::vector<std::unique_ptr<ComHolder<IGraphicAuto>>> faces;
};

// Both numbers start at 1. The members are leader 1, dimension 2, leader 3 and dimensions 4 to 7.
// So dimensions[2] sits at position 5 but has index 3, as the two leaders are not counted, and
// dimensions[4] is the seventh member with index 5.
TEST_F(GraphicObjects, IndexCountsTheClassAndPositionCountsEveryMember)
{
    // leader, dimension, leader, dimension x 4: the third dimension is the fifth member.
    std::vector<IUnknown*> dimensions;
    Member(CLSID_Leader);
    dimensions.push_back(Member(CLSID_Dimension));
    Member(CLSID_Leader);
    for (int i = 0; i < 4; ++i)
        dimensions.push_back(Member(CLSID_Dimension));
    IGraphicAuto* third = Graphic(dimensions[2]);
    LONG value = 0;
    ASSERT_EQ(third->get_Index(&value), S_OK);
    EXPECT_EQ(value, 3);
    ASSERT_EQ(third->get_Position(&value), S_OK);
    EXPECT_EQ(value, 5);
    ASSERT_EQ(Graphic(dimensions[4])->get_Index(&value), S_OK);
    EXPECT_EQ(value, 5);

    // The failure is planted in the enumerator that get_Index walks, so its error must come
    // through instead of a count made so far. The 9 stored beforehand shows that the -1 was
    // written by the failing call and is not left from an earlier one.
    host::FailCall("IEnumUnknown::Next", 2, E_ABORT);
    value = 9;
    EXPECT_EQ(third->get_Index(&value), E_ABORT);
    EXPECT_EQ(value, -1) << "a failed walk leaves -1";
    EXPECT_EQ(third->get_Index(nullptr), E_POINTER);
}

TEST_F(GraphicObjects, NamesAreTheIdOrTheOwnersChainOfIds)
{
    IUnknown* dimension = Member(CLSID_Dimension);
    IGraphicAuto* graphic = Graphic(dimension);
    // The expected plain name is the document id in decimal digits. Widening char by char is
    // enough, since digits are ASCII.
    const std::u16string id = [&] {
        std::u16string text;
        for (char c : std::to_string(host::DocumentIdOf(dimension)))
            text.push_back(static_cast<char16_t>(c));
        return text;
    }();
    // Each name is a new string of the caller's.
    const auto nameOf = [&](VARIANT qualified) {
        BSTR name = nullptr;
        EXPECT_EQ(graphic->get_Name(qualified, &name), S_OK);
        const std::u16string text = Text(name);
        SysFreeString(name);
        return text;
    };
    EXPECT_EQ(nameOf(Missing()), id);
    // Qualified, but the owner does not name itself: the plain id.
    EXPECT_EQ(nameOf(Flag(true)), id);
    GiveOwnerName(group, "4 12");
    // The owner's name and the object's id are joined by one space, so an id of 17 would give "4
    // 12 17". The owner's name may itself be a chain of ids and is taken as it is.
    EXPECT_EQ(nameOf(Flag(true)), u"4 12 " + id);
    EXPECT_EQ(nameOf(Flag(false)), id);
    // A long owner name is carried whole.
    const std::string longName(600, '7');
    GiveOwnerName(group, longName);
    // The added 1 is the joining space. With a one-digit id the result has 600 + 1 + 1 = 602
    // characters, so a short fixed buffer in the name code would show up here as a smaller size.
    EXPECT_EQ(nameOf(Flag(true)).size(), longName.size() + 1 + id.size());

    VARIANT unknown;
    VariantInit(&unknown);
    // A VT_UNKNOWN argument can't be read as a flag, and it is neither a missing argument nor a
    // false one, so the call has to refuse it. The variant holds a null pointer and owns nothing,
    // so it needs no VariantClear.
    unknown.vt = VT_UNKNOWN;
    unknown.punkVal = nullptr;
    BSTR untouched = nullptr;
    EXPECT_EQ(graphic->get_Name(unknown, &untouched), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(graphic->get_Name(Missing(), nullptr), E_POINTER);
}

// The type name comes from the type information of the object's dispatch, which the
// automation wrapper aggregated into the native object hands out.
TEST_F(GraphicObjects, TypeNamesAreTheTypeAndTheIdOrTheOwnersTypeInFront)
{
    struct Case {
        CLSID cls;
        CLSID wrapper;
        const char16_t* type;
        const char* why;
    };
    const Case cases[] = {
        {CLSID_Dimension, CLSID_DimensionAuto, u"Dimension", "a dimension names its class"},
        {CLSID_Leader, CLSID_LeaderAuto, u"Leader", "a leader names its class"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        IUnknown* native = Member(c.cls);
        ComHolder<IUnknown> link;
        // This wrapper has to exist before the type name is asked for, because it brings the
        // dispatch whose type information is read. With the graphic wrapper alone the same call
        // ends in E_NOINTERFACE, as AFailingTypeNameLeavesANullString shows.
        ASSERT_EQ(GetObjectWrapper(&c.wrapper, native, link.put()), S_OK);
        IGraphicAuto* graphic = Graphic(native);
        std::u16string id;
        for (char digit : std::to_string(host::DocumentIdOf(native)))
            id.push_back(static_cast<char16_t>(digit));
        BSTR name = nullptr;
        ASSERT_EQ(graphic->get_TypeName(Missing(), 0, &name), S_OK);
        EXPECT_EQ(Text(name), std::u16string(c.type) + u" " + id);
        SysFreeString(name);
        // Qualified, but the owner gives no type name of its own: the plain type name.
        name = nullptr;
        ASSERT_EQ(graphic->get_TypeName(Flag(true), 0, &name), S_OK);
        EXPECT_EQ(Text(name), std::u16string(c.type) + u" " + id);
        SysFreeString(name);
    }
}

TEST_F(GraphicObjects, AQualifiedTypeNameHasTheOwnersTypeNameInFront)
{
    // Objects stored first so that the dimension gets the id 17.
    for (int n = 0; n < 32 && host::DocumentIdOf(Member(CLSID_Leader)) < 16; ++n) {
    }
    IUnknown* dimension = Member(CLSID_Dimension);
    // The loop above adds a leader in its condition on each pass and stops at the one whose id
    // reaches 16, which leaves 17 for the dimension. The bound of 32 ends it if the ids don't grow
    // as expected, and this assertion then stops the test before the literal "17" is compared.
    ASSERT_EQ(host::DocumentIdOf(dimension), 17u);
    ComHolder<IUnknown> link;
    ASSERT_EQ(GetObjectWrapper(&CLSID_DimensionAuto, dimension, link.put()), S_OK);
    IGraphicAuto* graphic = Graphic(dimension);
    GiveOwnerName(group, "4", "Group");
    BSTR name = nullptr;
    ASSERT_EQ(graphic->get_TypeName(Flag(true), 0, &name), S_OK);
    // The owner's type and the object's type are joined by a single backslash, written doubled in
    // the literal, where get_Name uses a space. The owner's plain name "4" takes no part in the
    // type name.
    EXPECT_EQ(Text(name), u"Group\\Dimension 17");
    SysFreeString(name);
    name = nullptr;
    ASSERT_EQ(graphic->get_TypeName(Flag(false), 0, &name), S_OK);
    EXPECT_EQ(Text(name), u"Dimension 17");
    SysFreeString(name);
    // A long owner type name is carried whole.
    const std::string longType(600, 'G');
    GiveOwnerName(group, "4", longType);
    name = nullptr;
    ASSERT_EQ(graphic->get_TypeName(Flag(true), 0, &name), S_OK);
    // The expected length is 600 for the owner's type plus 13 for the backslash and "Dimension
    // 17", so 613 in all.
    EXPECT_EQ(SysStringLen(name), longType.size() + std::string("\\Dimension 17").size());
    SysFreeString(name);
}

TEST_F(GraphicObjects, AFailingTypeNameLeavesANullString)
{
    IUnknown* dimension = Member(CLSID_Dimension);
    IGraphicAuto* graphic = Graphic(dimension);
    // A made-up non-null value that must not be dereferenced or freed. Each call below starts with
    // it in the out variable, so a null afterwards proves that the method wrote to it even though
    // it failed.
    const BSTR passed = reinterpret_cast<BSTR>(static_cast<ULONG_PTR>(0x40));
    // Only the graphic object's own wrapper: no dispatch, no type information.
    BSTR name = passed;
    EXPECT_EQ(graphic->get_TypeName(Missing(), 0, &name), E_NOINTERFACE);
    EXPECT_EQ(name, nullptr) << "an out value is never left holding what the caller passed";

    ComHolder<IUnknown> link;
    ASSERT_EQ(GetObjectWrapper(&CLSID_DimensionAuto, dimension, link.put()), S_OK);
    host::FailCall("GetTypeInfo", 1, E_ACCESSDENIED);
    name = passed;
    EXPECT_EQ(graphic->get_TypeName(Missing(), 0, &name), E_ACCESSDENIED);
    EXPECT_EQ(name, nullptr);
    // The planted failure is removed here, so that the error in the next step can come from the
    // owner's face alone.
    host::ClearFailures();

    // The owner's failing type name ends a qualified one.
    GiveOwnerName(group, "4", "", DISP_E_MEMBERNOTFOUND);
    name = passed;
    EXPECT_EQ(graphic->get_TypeName(Flag(true), 0, &name), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(name, nullptr);

    VARIANT unknown;
    VariantInit(&unknown);
    unknown.vt = VT_UNKNOWN;
    unknown.punkVal = nullptr;
    name = passed;
    EXPECT_EQ(graphic->get_TypeName(unknown, 0, &name), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(graphic->get_TypeName(Flag(true), 0, nullptr), E_POINTER);
}

// The host's own dispatch objects name their type: a group by its name, or "Group".
TEST_F(GraphicObjects, TheHostsDispatchObjectsNameTheirType)
{
    struct Case {
        IUnknown* object;
        const char16_t* type;
        const char* why;
    };
    const Case cases[] = {
        {group, u"Sheet", "a named group"},
        {host::NewGroup(""), u"Group", "a group without a name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ComHolder<IDispatch> dispatch;
        ASSERT_EQ(c.object->QueryInterface(IID_IDispatch, dispatch.put_void()), S_OK);
        UINT count = 0;
        ASSERT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
        EXPECT_EQ(count, 1u);
        ComHolder<ITypeInfo> info;
        // The count is 1, so index 0 is the one valid index and 1 is already out of range.
        EXPECT_EQ(dispatch->GetTypeInfo(1, 0, info.put()), DISP_E_BADINDEX);
        ASSERT_EQ(dispatch->GetTypeInfo(0, 0, info.put()), S_OK);
        BSTR name = nullptr;
        // The dummy value shows that GetDocumentation really writes the description: it must
        // become null, as these types have none. The help context and help file are optional
        // outputs, so null is passed for both.
        BSTR doc = reinterpret_cast<BSTR>(static_cast<ULONG_PTR>(0x40));
        ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr), S_OK);
        EXPECT_EQ(Text(name), c.type);
        EXPECT_EQ(doc, nullptr);
        SysFreeString(name);
        // Type attributes are not available from this host. Code tested against it has to take the
        // type name from GetDocumentation and can't look it up through GetTypeAttr.
        EXPECT_EQ(info->GetTypeAttr(nullptr), E_NOTIMPL);
    }
}

TEST_F(GraphicObjects, ParentIsTheGroupOrTheActiveDocument)
{
    IUnknown* member = Member(CLSID_Leader);
    ComHolder<IDispatch> parent;
    ASSERT_EQ(Graphic(member)->get_Parent(parent.put()), S_OK);
    // The parent arrives as an IDispatch pointer while group is an IUnknown pointer. One object
    // may have different addresses for the two, so the serials are compared and not the pointers.
    EXPECT_EQ(host::SerialOf(parent.get()), host::SerialOf(group));
    // An object in no group belongs to the active document.
    IUnknown* loose = Make(CLSID_Leader);
    ASSERT_EQ(Graphic(loose)->get_Parent(parent.put()), S_OK);
    EXPECT_EQ(host::SerialOf(parent.get()), host::SerialOf(host::ActiveDocument()));
}

TEST_F(GraphicObjects, DocumentOverwritesTheOutPointerWithoutReleasingIt)
{
    IGraphicAuto* graphic = Graphic(Member(CLSID_Leader));
    // Whatever the caller's pointer held is not ours to release.
    IDispatch* out = reinterpret_cast<IDispatch*>(static_cast<ULONG_PTR>(0x40));
    // The dummy pointer would crash the test if get_Document tried to release it or call through
    // it. The parameter is a pure output, so a caller holding a real reference in that variable
    // must release it before the call.
    ASSERT_EQ(graphic->get_Document(&out), S_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(host::SerialOf(out), host::SerialOf(host::ActiveDocument()));
    // The returned document carries a reference owned by the caller, which is given back here
    // before the variable is overwritten.
    out->Release();
    out = reinterpret_cast<IDispatch*>(static_cast<ULONG_PTR>(0x40));
    host::FailCall("GetObjectDocument", 1, E_ABORT);
    EXPECT_EQ(graphic->get_Document(&out), E_ABORT);
    EXPECT_EQ(out, nullptr);
}

TEST_F(GraphicObjects, ClassCodeRangeAndTheFixedAnswers)
{
    IUnknown* leader = Member(CLSID_Leader);
    // The range is stored as low x, y, z and then high x, y, z. IGraphicAuto::Range is flat and
    // returns low x, low y, high x, high y. From 1 to 6 the expected values are thus 1, 2, 4 and
    // 5, with the z values 3 and 6 dropped.
    host::SetRangeOf(leader, 1, 2, 3, 4, 5, 6);
    IGraphicAuto* graphic = Graphic(leader);
    LONG code = 0;
    ASSERT_EQ(graphic->get_ClassCode(&code), S_OK);
    // The class code is the first 32 bits of the class id. LONG is signed, so the code is cast
    // back to unsigned before comparing; an id with its top bit set would otherwise look negative.
    EXPECT_EQ(static_cast<ULONG>(code), CLSID_Leader.Data1);
    DOUBLE box[4] = {};
    ASSERT_EQ(graphic->Range(&box[0], &box[1], &box[2], &box[3]), S_OK);
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[1], 2);
    EXPECT_EQ(box[2], 4);
    EXPECT_EQ(box[3], 5);
    EXPECT_EQ(graphic->Range(nullptr, &box[1], &box[2], &box[3]), E_POINTER);
    SHORT fixed = 0;
    ASSERT_EQ(graphic->get_FixedFlag(&fixed), S_OK);
    EXPECT_EQ(fixed, 1);
    EXPECT_EQ(graphic->Reserved9(0), E_NOTIMPL);
    EXPECT_EQ(graphic->Reserved13(), E_NOTIMPL);
    // The reserved slots don't answer alike: this one and Reserved19 succeed without doing
    // anything the test can see, while 9, 13 and 22 report E_NOTIMPL. Making them uniform would
    // change what callers get.
    EXPECT_EQ(graphic->Reserved16(0, 0, 0, 0, 0, 0, 0, 0), S_OK);
    EXPECT_EQ(graphic->Reserved19(0), S_OK);
    EXPECT_EQ(graphic->Reserved22(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), E_NOTIMPL);
    // An object without a range box.
    IUnknown* line = Member(kLineElementClass);
    EXPECT_EQ(Graphic(line)->Range(&box[0], &box[1], &box[2], &box[3]), E_NOINTERFACE);
    // BringForward looks for its neighbour by comparing range boxes. An object with no box
    // therefore fails with the same E_NOINTERFACE as Range, and is not treated as one that meets
    // nothing.
    EXPECT_EQ(Graphic(line)->BringForward(), E_NOINTERFACE);
}

// The boxes are closed, so sharing one corner counts as meeting. Box a covers 0 to 1, c covers 1
// to 2 and d covers -1 to 0 on both axes: a meets c and d, while c and d don't meet each other.
// Going forward from a, b, c, d, the move skips b and stops after c, which gives b, c, a, d.
TEST_F(GraphicObjects, MovesInTheDrawingOrderFollowOverlappingNeighbours)
{
    IUnknown* a = Member(CLSID_Leader);
    IUnknown* b = Member(CLSID_Leader);
    IUnknown* c = Member(CLSID_Leader);
    IUnknown* d = Member(CLSID_Leader);
    host::SetRangeOf(a, 0, 0, 0, 1, 1, 0);
    host::SetRangeOf(b, 5, 5, 0, 6, 6, 0);    // meets nothing
    host::SetRangeOf(c, 1, 1, 0, 2, 2, 0);    // touches a at (1, 1)
    host::SetRangeOf(d, -1, -1, 0, 0, 0, 0);  // touches a at the origin
    const long sa = host::SerialOf(a), sb = host::SerialOf(b), sc = host::SerialOf(c), sd = host::SerialOf(d);

    host::ClearJournal();
    ASSERT_EQ(Graphic(a)->BringForward(), S_OK);
    EXPECT_EQ(Order(), (std::vector<long>{sb, sc, sa, sd})) << "a moves just after c, the first it meets";
    // The change is announced before the member moves and committed after it. The journal was
    // cleared just before the move, so these entries belong to it and not to the setup.
    EXPECT_LT(JournalIndex("NotifyBeforeModify"), JournalIndex("IObjectGroup::MoveMember"));
    EXPECT_LT(JournalIndex("IObjectGroup::MoveMember"), JournalIndex("CommitModifications"));

    // a and d meet only at the origin: a box overlap, so a moves after d.
    ASSERT_EQ(Graphic(a)->BringForward(), S_OK);
    EXPECT_EQ(Order(), (std::vector<long>{sb, sc, sd, sa}));
    // The last member has nothing to move after.
    host::ClearJournal();
    // With no later member to pass, the call still returns S_OK but makes no MoveMember call. A
    // move that has nothing to do is not an error.
    ASSERT_EQ(Graphic(a)->BringForward(), S_OK);
    EXPECT_EQ(Order(), (std::vector<long>{sb, sc, sd, sa}));
    EXPECT_EQ(JournalCount("IObjectGroup::MoveMember"), 0);
    // b meets nothing: it stays.
    ASSERT_EQ(Graphic(b)->SendBackward(), S_OK);
    ASSERT_EQ(Graphic(b)->BringForward(), S_OK);
    EXPECT_EQ(Order(), (std::vector<long>{sb, sc, sd, sa}));

    // Backward through either slot: before the last earlier member it meets.
    ASSERT_EQ(Graphic(a)->SendBackward(), S_OK);
    // From b, c, d, a the search runs back from a and meets d first, so a lands just before d. The
    // next call, through SendBackwardToo, meets c and puts a before it; b stays first because it
    // meets nothing.
    EXPECT_EQ(Order(), (std::vector<long>{sb, sc, sa, sd}));
    ASSERT_EQ(Graphic(a)->SendBackwardToo(), S_OK);
    EXPECT_EQ(Order(), (std::vector<long>{sb, sa, sc, sd}));

    host::ClearJournal();
    // BringToFront ignores the range boxes. Member b meets no other one and could not move by the
    // single steps above, yet here it goes straight to the end of the order.
    ASSERT_EQ(Graphic(b)->BringToFront(), S_OK);
    EXPECT_EQ(Order(), (std::vector<long>{sa, sc, sd, sb}));
    EXPECT_LT(JournalIndex("NotifyBeforeModify"), JournalIndex("IObjectGroup::MoveMember"))
        << "the move to the front is announced";
    EXPECT_LT(JournalIndex("IObjectGroup::MoveMember"), JournalIndex("CommitModifications"));
    host::ClearJournal();
    // A refused announcement must stop the move before the group is touched, and its error is what
    // the caller gets.
    host::FailCall("NotifyBeforeModify", 1, E_ACCESSDENIED);
    EXPECT_EQ(Graphic(a)->BringToFront(), E_ACCESSDENIED);
    EXPECT_EQ(JournalCount("IObjectGroup::MoveMember"), 0);
}

TEST_F(GraphicObjects, DeleteAndSubmitReachTheApplication)
{
    IUnknown* leader = Member(CLSID_Leader);
    IGraphicAuto* graphic = Graphic(leader);
    ASSERT_EQ(graphic->Submit(), S_OK);
    const auto submitted = host::SubmittedObjects();
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(host::SerialOf(submitted[0]), host::SerialOf(leader));
    ASSERT_EQ(graphic->Delete(), S_OK);
    EXPECT_FALSE(host::InDocument(leader));
    ComHolder<IDispatch> application;
    // The application is asked for after the object has been deleted, so get_Application must not
    // depend on the object still being in the document. The reference kept in faces holds the
    // interface for this call.
    ASSERT_EQ(graphic->get_Application(application.put()), S_OK);
    EXPECT_TRUE(application);
}

TEST_F(GraphicObjects, TheGraphicObjectHandsOutNoDispatch)
{
    IUnknown* leader = Member(CLSID_Leader);
    Graphic(leader);
    // The wrapper is asked directly instead of the leader, so that a dispatch from another wrapper
    // of the leader can't answer for it. This refusal is also why get_TypeName needs a second
    // wrapper to reach any type information.
    IUnknown* wrapper = host::WrapperOf(leader, CLSID_GraphicAuto);
    ASSERT_NE(wrapper, nullptr);
    ComHolder<IDispatch> dispatch;
    EXPECT_EQ(wrapper->QueryInterface(IID_IDispatch, dispatch.put_void()), E_NOINTERFACE);
}

class Forwarding : public AnnotationKindTest {
protected:
    // The wrapped object is itself the target: the forwarder passes its calls to the
    // IForwardTarget of outer, if there is one. The returned pointer is borrowed from face and is
    // valid until TearDown. Both holders are filled by this call, and each test makes one
    // forwarder.
    IForwardingAuto* Forwarder(IUnknown* outer)
    {
        // Made through the application's wrapper support, which aggregates it into the object.
        EXPECT_EQ(GetObjectWrapper(&CLSID_ForwardingAuto, outer, object.put()), S_OK);
        EXPECT_EQ(object->QueryInterface(IID_IForwardingAuto, face.put_void()), S_OK);
        return face.get();
    }
    void TearDown() override
    {
        // The interface is released first, then the wrapper, and both before the base fixture is
        // torn down.
        face.Reset();
        object.Reset();
        AnnotationKindTest::TearDown();
    }
    ComHolder<IUnknown> object;
    ComHolder<IForwardingAuto> face;
};

TEST_F(Forwarding, EveryCallReachesTheTarget)
{
    host::RegisterNativeClass(kForwardTargetClass, "ForwardTarget", {IID_IForwardTarget}, 0);
    IUnknown* target = Make(kForwardTargetClass);
    IUnknown* other = Make(kForwardTargetClass);
    IForwardingAuto* forward = Forwarder(target);
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(forward->Forward3(5), S_OK);
    // The test target answers 7 with the three values 7, 8 and 9. The -1 in z lets the first call
    // show that a null z pointer is accepted and that nothing is written in its place.
    DOUBLE x = 0, y = 0, z = -1;
    ASSERT_EQ(forward->Forward4(7, &x, &y, nullptr, 0, 0), S_OK);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(z, -1) << "no z pointer, no z";
    ASSERT_EQ(forward->Forward4(7, &x, &y, &z, 0, 0), S_OK);
    EXPECT_EQ(z, 9);
    ASSERT_EQ(forward->Forward5(1, 4, 5, 6), S_OK);
    EXPECT_EQ(host::EndOf(target, 0).z, 6);
    host::ClearJournal();
    EXPECT_EQ(forward->Forward6(other), S_OK);
    // The null is refused by the target and not by the forwarder: the journal counts two Forward6
    // calls on the target, this one included. A null check added to the forwarder would keep the
    // result but break that count.
    EXPECT_EQ(forward->Forward6(nullptr), E_POINTER);
    EXPECT_EQ(forward->Forward7(nullptr), S_OK);
    EXPECT_EQ(JournalCount("IForwardTarget::Forward6"), 2);
}

TEST_F(Forwarding, WithoutATargetEveryCallFails)
{
    IUnknown* plain = Make(kPlainObjectClass);
    // A forwarder can be made around an object that has no target interface. The lack shows when a
    // method is called, as E_NOINTERFACE, and not at creation.
    IForwardingAuto* forward = Forwarder(plain);
    ASSERT_NE(forward, nullptr);
    DOUBLE x = 0, y = 0;
    EXPECT_EQ(forward->Forward3(1), E_NOINTERFACE);
    EXPECT_EQ(forward->Forward4(1, &x, &y, nullptr, 0, 0), E_NOINTERFACE);
    EXPECT_EQ(forward->Forward5(1, 0, 0, 0), E_NOINTERFACE);
    EXPECT_EQ(forward->Forward6(plain), E_NOINTERFACE);
    EXPECT_EQ(forward->Forward7(nullptr), E_NOINTERFACE);
}

}  // namespace
