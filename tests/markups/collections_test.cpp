// Collections: Count, Item by number and by name, and the enumerators.
#include "markups_fixture.h"

namespace {

// The group these tests list from. Members are numbered within their class, so leader 2 is
// natives_[2] and not natives_[1], where the balloon stands.
class Collections : public MarkupsTest {
protected:
    // A group of three members: two leaders around a balloon.
    void SetUp() override
    {
        MarkupsTest::SetUp();
        group_ = host::NewGroup("Sheet1");
        // The balloon stands between the leaders on purpose: code that counted without regard to
        // the class would return it as item 2.
        const CLSID* classes[] = {&CLSID_Leader, &CLSID_Balloon, &CLSID_Leader};
        for (const CLSID* cls : classes) {
            IUnknown* native = host::NewNative(*cls);
            ComHolder<IUnknown> wrapper;
            // Comparing addresses is enough to choose the wrapper class, as the array holds
            // exactly these addresses.
            ASSERT_EQ(
                GetObjectWrapper(cls == &CLSID_Leader ? &CLSID_LeaderAuto : &CLSID_BalloonAuto, native, wrapper.put()),
                S_OK);
            host::AddMember(group_, native);
            natives_.push_back(native);
            // The group now keeps the native object alive. The pointers in natives_ own nothing
            // and serve for comparing identities.
            native->Release();
        }
    }
    IUnknown* group_ = nullptr;
    // In the order of joining the group: leader, balloon, leader. The tables below refer to these
    // positions, with -1 for no item.
    std::vector<IUnknown*> natives_;
};

TEST_F(Collections, CountListsTheMembersOfTheClass)
{
    LONG count = -1;
    // SUCCEEDED and not S_OK, because a full listing ends with the enumerator's S_FALSE and that
    // result is passed on.
    EXPECT_TRUE(SUCCEEDED(CountCollectionItems(group_, &CLSID_Leader, &count, 0)));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(SUCCEEDED(CountCollectionItems(group_, &CLSID_WeldSymbol, &count, 0)));
    EXPECT_EQ(count, 0) << "no member of the class";
    EXPECT_EQ(CountCollectionItems(nullptr, &CLSID_Leader, &count, 0), DISP_E_PARAMNOTFOUND);
    IDispatch* untouched = reinterpret_cast<IDispatch*>(static_cast<ULONG_PTR>(0x99));
    // The owner is tested before the out pointer is written, and this dummy makes that visible. It
    // is never dereferenced.
    IDispatch* out = untouched;
    EXPECT_EQ(GetCollectionItem(nullptr, &CLSID_Leader, Number(1), &out, 0), DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(out, untouched) << "a failed owner test leaves the out pointer";
    // An owner that exists but is no group gives E_NOINTERFACE, as opposed to DISP_E_PARAMNOTFOUND
    // for no owner at all.
    IUnknown* notAGroup = host::NewNative(CLSID_Leader);
    EXPECT_EQ(GetCollectionItem(notAGroup, &CLSID_Leader, Number(1), &out, 0), E_NOINTERFACE);
    EXPECT_EQ(out, untouched);
    notAGroup->Release();
}

// Numbers start at 1 and run within the class. A number past the end is S_FALSE with no item,
// while zero or less is an error.
TEST_F(Collections, ItemByNumber)
{
    struct Case {
        SHORT index;
        HRESULT expected;
        int native;  // which member comes back, -1 none
        const char* why;
    };
    // With two leaders, 2 skips the balloon and gives natives_[2]. 3 finds the end of the list,
    // which is still a success code, so a caller must check the item as well as the result.
    const Case cases[] = {
        {1, S_OK, 0, "the first leader"},         {2, S_OK, 2, "the second leader, after the balloon"},
        {3, S_FALSE, -1, "past the last leader"}, {0, DISP_E_BADINDEX, -1, "numbers count from 1"},
        {-1, DISP_E_BADINDEX, -1, "negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ComHolder<IDispatch> item;
        EXPECT_EQ(GetCollectionItem(group_, &CLSID_Leader, Number(c.index), item.put(), 0), c.expected);
        if (c.native < 0) {
            EXPECT_FALSE(item);
            continue;
        }
        ASSERT_TRUE(item);
        // COM guarantees equal pointers for the same object only under IUnknown, so the item is
        // asked for it before the comparison.
        ComHolder<IUnknown> identity;
        ASSERT_EQ(item->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
        EXPECT_EQ(identity.get(), natives_[c.native]);
    }
}

// A string is first tried as a number within the class; if it is none, the part after its last
// blank is taken as a document id.
TEST_F(Collections, ItemByString)
{
    struct Case {
        const OLECHAR* text;
        HRESULT expected;
        int native;
        const char* why;
    };
    // Written out as OLECHAR elements, so the text does not depend on the character type of a wide
    // literal.
    static const OLECHAR kTwo[] = {'2', 0};
    static const OLECHAR kNamed[] = {'S', 'h', 'e', 'e', 't', ' ', '2', 0};
    static const OLECHAR kNoNumber[] = {'S', 'h', 'e', 'e', 't', ' ', 0};
    static const OLECHAR kNoBlank[] = {'S', 'h', 'e', 'e', 't', 0};
    // The two good rows both end in 2 but mean different things. The bare "2" is the second
    // leader, natives_[2]; "Sheet 2" is the object with document id 2, the balloon, even though
    // leaders were asked for.
    const Case cases[] = {
        {kTwo, S_OK, 2, "a string that is a number picks the second member of the class"},
        {kNamed, S_OK, 1, "after the last blank: the document id, whatever the class (the balloon)"},
        {kNoNumber, DISP_E_BADINDEX, -1, "nothing after the last blank"},
        {kNoBlank, DISP_E_BADINDEX, -1, "no blank and no number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_BSTR;
        index.bstrVal = SysAllocString(c.text);
        ComHolder<IDispatch> item;
        EXPECT_EQ(GetCollectionItem(group_, &CLSID_Leader, index, item.put(), 0), c.expected);
        // The caller owns the string in the index, before and after the call, and frees it here
        // once the item has been fetched.
        VariantClear(&index);
        if (c.native < 0) {
            EXPECT_FALSE(item);
            continue;
        }
        ASSERT_TRUE(item);
        ComHolder<IUnknown> identity;
        ASSERT_EQ(item->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
        EXPECT_EQ(identity.get(), natives_[c.native]);
    }
}

// A number too large for the 16-bit index is converted to a string, but a string without a
// blank names no document object: the index is refused without asking the document.
TEST_F(Collections, IndexPastTheShortRangeIsNoName)
{
    struct Case {
        VARTYPE type;
        LONG number;
        const char* why;
    };
    // A SHORT ends at 32767. Neither 40000 nor the string "70000" fits, and neither contains a
    // blank, so no document id can be taken from them.
    const Case cases[] = {
        {VT_I4, 40000, "a long past 32767"},
        {VT_BSTR, 70000, "the digits of a number past 32767"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        VARIANT index;
        VariantInit(&index);
        // Both rows start as a long; the second is then converted in place, which
        // VariantChangeType allows, so its digits come from Automation itself.
        index.vt = VT_I4;
        index.lVal = c.number;
        if (c.type == VT_BSTR) {
            ASSERT_EQ(VariantChangeType(&index, &index, 0, VT_BSTR), S_OK);
        }
        // Emptied so that the zero count of GetObjectById below speaks for this row's call alone.
        host::ClearJournal();
        ComHolder<IDispatch> item;
        EXPECT_EQ(GetCollectionItem(group_, &CLSID_Leader, index, item.put(), 0), DISP_E_BADINDEX);
        EXPECT_FALSE(item);
        EXPECT_EQ(JournalCount("IDocument::GetObjectById"), 0);
        VariantClear(&index);
    }
}

// Automation clients pass a variable's index by reference: it selects as its value does.
TEST_F(Collections, ItemByReference)
{
    // The three targets are locals that outlive the loop, because an index by reference carries
    // just an address.
    LONG second = 2;
    static const OLECHAR kNamed[] = {'S', 'h', 'e', 'e', 't', ' ', '2', 0};
    BSTR named = SysAllocString(kNamed);
    VARIANT inner;
    VariantInit(&inner);
    inner.vt = VT_I2;
    inner.iVal = 1;
    struct Case {
        VARTYPE type;
        void* target;
        int native;
        const char* why;
    };
    // The rows go through the rules of ItemByNumber and ItemByString: long 2 is the second leader,
    // "Sheet 2" is the balloon by its document id, and the variant holding 1 is the first leader.
    const Case cases[] = {
        {VT_I4, &second, 2, "a long by reference: the second leader"},
        {VT_BSTR, &named, 1, "a name by reference: the document id after the blank"},
        {VT_VARIANT, &inner, 0, "a variant by reference: the first leader"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        VARIANT index;
        VariantInit(&index);
        // The flag is combined with the type of the target. The cast is needed because the result
        // of the operator is an int.
        index.vt = static_cast<VARTYPE>(VT_BYREF | c.type);
        // The typed reference members of a VARIANT share storage with byref, so one assignment
        // serves a long, a string and a variant.
        index.byref = c.target;
        ComHolder<IDispatch> item;
        ASSERT_EQ(GetCollectionItem(group_, &CLSID_Leader, index, item.put(), 0), S_OK);
        ASSERT_TRUE(item);
        ComHolder<IUnknown> identity;
        ASSERT_EQ(item->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
        EXPECT_EQ(identity.get(), natives_[c.native]);
    }
    // Freed once, here: an index by reference does not own what it points to, so the loop clears
    // none.
    SysFreeString(named);
}

// A group that answers its member enumerator with success and none: an empty listing.
struct GroupWithoutMembers final : IObjectGroup {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        *out = nullptr;
        // IUnknown and IObjectGroup are the two ids it answers; the out pointer is already null
        // when anything else is refused.
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IObjectGroup))
            return E_NOINTERFACE;
        *out = static_cast<IObjectGroup*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    // Counts without deleting, because the test keeps the object on its stack. The count can
    // therefore still be read after the last user has let go.
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
    HRESULT STDMETHODCALLTYPE GetMember(const VMemberRoadmap*, const IID*, void** out) override
    {
        *out = nullptr;
        return E_FAIL;
    }
    // The case this type exists for: a success code together with a null enumerator. A caller that
    // tested the result alone would go on to use the null pointer.
    HRESULT STDMETHODCALLTYPE EnumMembers(IEnumUnknown** out) override
    {
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MoveMember(LONG, IUnknown*, IUnknown*) override { return E_FAIL; }
    // Starts at 1 for the test itself, so 1 at the end means that the others have returned what
    // they took.
    LONG refs = 1;
};

// Success never leaves an output unwritten: no member enumerator lists no member.
TEST_F(Collections, GroupWithoutMemberEnumeratorListsNothing)
{
    GroupWithoutMembers group;
    LONG count = -1;
    EXPECT_TRUE(SUCCEEDED(CountCollectionItems(&group, &CLSID_Leader, &count, 0)));
    EXPECT_EQ(count, 0);
    // The call reports success, so this dummy must be replaced by null; left in place, a caller
    // would take it for an item.
    IDispatch* item = reinterpret_cast<IDispatch*>(static_cast<ULONG_PTR>(0x99));
    EXPECT_TRUE(SUCCEEDED(GetCollectionItem(&group, &CLSID_Leader, Number(1), &item, 0)));
    EXPECT_EQ(item, nullptr) << "a success hands out no member";
    ComHolder<IUnknown> unknown;
    // An enumerator is made even with nothing to list, so a script's loop over the collection runs
    // zero times instead of failing.
    ASSERT_EQ(NewClassEnum(&group, &CLSID_Leader, unknown.put()), S_OK);
    ComHolder<IEnumVARIANT> items;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, items.put_void()), S_OK);
    VARIANT got;
    VariantInit(&got);
    // Any number but zero, to show that Next writes the count even when it fetched nothing.
    ULONG fetched = 7;
    EXPECT_EQ(items->Next(1, &got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    // Both pointers to the enumerator must go first, since it may still hold the group while it
    // lives.
    items.Reset();
    unknown.Reset();
    EXPECT_EQ(group.refs, 1) << "every reference taken is given back";
}

TEST_F(Collections, ItemOfAnotherTypeIsAMismatch)
{
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_UNKNOWN;
    // The pointer is lent without a reference of its own, so this index must not be passed to
    // VariantClear, which would release the group.
    index.punkVal = group_;
    ComHolder<IDispatch> item;
    EXPECT_EQ(GetCollectionItem(group_, &CLSID_Leader, index, item.put(), 0), DISP_E_TYPEMISMATCH);
}

// Walks one enumerator to its end, rewinds it and clones it. The steps depend on the position the
// earlier ones left.
TEST_F(Collections, EnumeratorYieldsTheMatchingMembers)
{
    ComHolder<IUnknown> unknown;
    ASSERT_EQ(NewClassEnum(group_, &CLSID_Leader, unknown.put()), S_OK);
    ComHolder<IEnumVARIANT> items;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, items.put_void()), S_OK);
    VARIANT got[3];
    // VariantClear runs over the whole array afterwards, also over elements that Next did not
    // fill, so they have to be valid empty variants from the start.
    for (auto& v : got)
        VariantInit(&v);
    EXPECT_EQ(items->Next(3, got, nullptr), E_INVALIDARG) << "more than one needs a count out";
    ULONG fetched = 0;
    // Three are asked for and there are two leaders: the result is S_FALSE with a count of 2. The
    // refused call before it has not moved the position.
    EXPECT_EQ(items->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(got[0].vt, VT_DISPATCH);
    EXPECT_EQ(got[1].vt, VT_DISPATCH);
    for (auto& v : got)
        VariantClear(&v);
    // The enumerator stays at its end: asking again gives nothing until it is reset.
    EXPECT_EQ(items->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    // Reset rewinds to the first member.
    EXPECT_EQ(items->Reset(), S_OK);
    EXPECT_EQ(items->Next(1, got, nullptr), S_OK) << "one element needs no count out";
    VariantClear(&got[0]);
    // A clone goes on from the same place, on its own.
    ComHolder<IEnumVARIANT> copy;
    // One leader has been taken since the reset, so the clone starts before the second: one Next
    // succeeds and the following finds the end. The original must still deliver that second
    // leader.
    ASSERT_EQ(items->Clone(copy.put()), S_OK);
    EXPECT_EQ(copy->Next(1, got, &fetched), S_OK);
    VariantClear(&got[0]);
    EXPECT_EQ(copy->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(items->Next(1, got, &fetched), S_OK) << "the clone did not move the original";
    VariantClear(&got[0]);
}

// The second enumerator is made before the first is read. If they shared the class to look for,
// the first would return one balloon instead of two leaders.
TEST_F(Collections, SecondEnumeratorDoesNotChangeTheFirst)
{
    ComHolder<IUnknown> leaders;
    ASSERT_EQ(NewClassEnum(group_, &CLSID_Leader, leaders.put()), S_OK);
    ComHolder<IUnknown> balloons;
    ASSERT_EQ(NewClassEnum(group_, &CLSID_Balloon, balloons.put()), S_OK);
    ComHolder<IEnumVARIANT> items;
    ASSERT_EQ(leaders->QueryInterface(IID_IEnumVARIANT, items.put_void()), S_OK);
    VARIANT got[3];
    for (auto& v : got)
        VariantInit(&v);
    ULONG fetched = 0;
    EXPECT_EQ(items->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u) << "still the leaders";
    for (auto& v : got)
        VariantClear(&v);
}

// An enumerator made through the shared entry keeps the class of the filter as it was when it
// was made: a later collection's _NewEnum does not change what an earlier enumerator lists.
TEST_F(Collections, SharedEntryEnumeratorKeepsTheFilterItWasMadeWith)
{
    // This entry takes a callback and no class, so the class has to be put into the global filter
    // before the call.
    g_enumClassFilter = CLSID_Leader;
    ComHolder<IUnknown> leaders;
    ASSERT_EQ(NewCollectionEnum(group_, MatchClassCallback, leaders.put(), 0), S_OK);
    // Changed before the first enumerator has delivered anything, so one that read the filter
    // during Next would list balloons.
    g_enumClassFilter = CLSID_Balloon;
    ComHolder<IUnknown> balloons;
    ASSERT_EQ(NewCollectionEnum(group_, MatchClassCallback, balloons.put(), 0), S_OK);
    struct Case {
        IUnknown* made;
        ULONG expected;
        const char* why;
    };
    const Case cases[] = {
        {leaders.get(), 2u, "the first enumerator still lists the leaders"},
        {balloons.get(), 1u, "the second lists the balloon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ComHolder<IEnumVARIANT> items;
        ASSERT_EQ(c.made->QueryInterface(IID_IEnumVARIANT, items.put_void()), S_OK);
        VARIANT got[3];
        for (auto& v : got)
            VariantInit(&v);
        ULONG fetched = 0;
        // Three are requested from lists of two and one, so both rows end in S_FALSE and the count
        // tells them apart.
        EXPECT_EQ(items->Next(3, got, &fetched), S_FALSE);
        EXPECT_EQ(fetched, c.expected);
        for (auto& v : got)
            VariantClear(&v);
    }
    // The filter is global and would otherwise carry its last value into the tests that follow.
    g_enumClassFilter = CLSID_NULL;
}

// A collection's _NewEnum hands its class to its enumerator: the process-wide filter, whatever
// it holds, neither decides what the enumerator lists nor is changed by it.
TEST_F(Collections, CollectionEnumeratorDoesNotGoThroughTheProcessFilter)
{
    ComHolder<IClassFactory> factory;
    ASSERT_EQ(DllGetClassObject(CLSID_LeadersAuto, IID_IClassFactory, factory.put_void()), S_OK);
    ComHolder<IUnknown> object;
    // For a collection the outer object is its owner, the group whose members it lists. As with
    // aggregation in general, IUnknown is what must be asked for.
    ASSERT_EQ(factory->CreateInstance(group_, IID_IUnknown, object.put_void()), S_OK);
    ComHolder<ICollectionAuto> leaders;
    ASSERT_EQ(object->QueryInterface(IID_ILeadersAuto, leaders.put_void()), S_OK);
    // Deliberately the wrong class: an enumerator that obeyed the filter would list one balloon
    // instead of the two leaders.
    g_enumClassFilter = CLSID_Balloon;
    ComHolder<IUnknown> unknown;
    ASSERT_EQ(leaders->get__NewEnum(unknown.put()), S_OK);
    EXPECT_TRUE(IsEqualCLSID(g_enumClassFilter, CLSID_Balloon)) << "the filter is left as it was";
    // Cleared before the first Next, so the enumerator cannot be relying on the filter at that
    // later moment either.
    g_enumClassFilter = CLSID_NULL;
    ComHolder<IEnumVARIANT> items;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, items.put_void()), S_OK);
    VARIANT got[3];
    for (auto& v : got)
        VariantInit(&v);
    ULONG fetched = 0;
    EXPECT_EQ(items->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u) << "the two leaders, whatever the filter holds";
    for (auto& v : got)
        VariantClear(&v);
}

// The collection object holds no list of its own: Count, the enumerator and Parent are answered
// from the group it was created with. A second object without an owner shows the refusals.
TEST_F(Collections, CollectionObjectListsItsOwner)
{
    ComHolder<IUnknown> object;
    ComHolder<IClassFactory> factory;
    ASSERT_EQ(DllGetClassObject(CLSID_LeadersAuto, IID_IClassFactory, factory.put_void()), S_OK);
    ASSERT_EQ(factory->CreateInstance(group_, IID_IUnknown, object.put_void()), S_OK);
    ComHolder<ICollectionAuto> leaders;
    ASSERT_EQ(object->QueryInterface(IID_ILeadersAuto, leaders.put_void()), S_OK);
    LONG count = 0;
    EXPECT_TRUE(SUCCEEDED(leaders->get_Count(&count)));
    EXPECT_EQ(count, 2);
    ComHolder<IUnknown> unknown;
    ASSERT_EQ(leaders->get__NewEnum(unknown.put()), S_OK);
    ComHolder<IDispatch> parent;
    ASSERT_EQ(leaders->get_Parent(parent.put()), S_OK);
    EXPECT_EQ(host::SerialOf(parent.get()), host::SerialOf(group_)) << "the owner group";
    ComHolder<IDispatch> application;
    EXPECT_EQ(leaders->get_Application(application.put()), S_OK);
    EXPECT_TRUE(application);
    // Without an owner every listing call is refused.
    ComHolder<IUnknown> orphan;
    // No outer object means no owner. Creation still succeeds; it is the later calls that fail,
    // with the same code as a null group gives in the plain functions.
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, orphan.put_void()), S_OK);
    ComHolder<ICollectionAuto> none;
    ASSERT_EQ(orphan->QueryInterface(IID_ILeadersAuto, none.put_void()), S_OK);
    EXPECT_EQ(none->get_Count(&count), DISP_E_PARAMNOTFOUND);
    ComHolder<IUnknown> noEnum;
    EXPECT_EQ(none->get__NewEnum(noEnum.put()), DISP_E_PARAMNOTFOUND);
    ComHolder<IDispatch> item;
    EXPECT_EQ(none->Item(Number(1), item.put()), DISP_E_PARAMNOTFOUND);
}

}  // namespace

namespace {

// Takes over the group of three, so the failures occur in listings that have members to visit and
// a balloon to skip.
class CollectionFailures : public Collections {};

// A failure at every host call of Count, Item and _NewEnum is the caller's result, with nothing
// leaked.
TEST_F(CollectionFailures, EveryHostCallFailureIsTheResult)
{
    struct Case {
        // The lambdas capture nothing and so convert to this plain function pointer. Each keeps
        // what it obtains in local holders, so everything is released before the leak check.
        HRESULT (*run)(IUnknown* group);
        const char* why;
    };
    const Case cases[] = {
        {[](IUnknown* group) {
             LONG count = 0;
             return CountCollectionItems(group, &CLSID_Leader, &count, 0);
         },
         "Count"},
        {[](IUnknown* group) {
             VARIANT index;
             VariantInit(&index);
             index.vt = VT_I2;
             // The second leader, so that the search has to pass the first leader and the balloon,
             // and failures in the middle of the walk are covered too.
             index.iVal = 2;
             ComHolder<IDispatch> item;
             return GetCollectionItem(group, &CLSID_Leader, index, item.put(), 0);
         },
         "Item by number"},
        {[](IUnknown* group) {
             ComHolder<IUnknown> unknown;
             HRESULT hr = NewClassEnum(group, &CLSID_Leader, unknown.put());
             if (FAILED(hr))
                 return hr;
             ComHolder<IEnumVARIANT> items;
             hr = unknown->QueryInterface(IID_IEnumVARIANT, items.put_void());
             if (FAILED(hr))
                 return hr;
             VARIANT got[2];
             // Initialised before Next, because both are cleared afterwards even when Next has
             // failed.
             VariantInit(&got[0]);
             VariantInit(&got[1]);
             ULONG fetched = 0;
             // Asks for exactly the two leaders there are, so an undisturbed run ends in a
             // success.
             hr = items->Next(2, got, &fetched);
             VariantClear(&got[0]);
             VariantClear(&got[1]);
             return hr;
         },
         "enumeration"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Taken after the setup, so the group and its members are part of the baseline.
        const long liveHost = host::LiveHostObjects();
        // Fails the first host call, then the second, and so on. If an operation makes five calls,
        // k from 1 to 5 hit one each, and at 6 nothing fires: that run must succeed and ends the
        // loop. The limit of 100 prevents an endless loop.
        for (long k = 1; k < 100; ++k) {
            SCOPED_TRACE(k);
            host::ClearFailures();
            host::FailNthCall(k, E_ABORT);
            const HRESULT hr = c.run(group_);
            // Read before the failures are cleared, as it decides which of the two outcomes is
            // expected.
            const bool fired = host::Fired() != 0;
            host::ClearFailures();
            // Checked in both cases: neither the failed runs nor the final successful one may
            // leave a host object alive.
            EXPECT_EQ(host::LiveHostObjects(), liveHost) << host::LiveHostObjectReport();
            if (!fired) {
                EXPECT_TRUE(SUCCEEDED(hr));
                break;
            }
            EXPECT_EQ(hr, E_ABORT);
        }
    }
}

// The enumerator is allocated in two places, when it is made and when it is cloned. Each must
// report E_OUTOFMEMORY and hand out nothing.
TEST_F(CollectionFailures, EnumeratorThatCanNotBeAllocated)
{
    ComHolder<IUnknown> unknown;
    markups::FailAllocation(1);
    EXPECT_EQ(NewClassEnum(group_, &CLSID_Leader, unknown.put()), E_OUTOFMEMORY);
    markups::FailAllocation(0);
    EXPECT_FALSE(unknown);
    // The same call now succeeds, so the failure before it did no lasting harm to the group.
    ASSERT_EQ(NewClassEnum(group_, &CLSID_Leader, unknown.put()), S_OK);
    ComHolder<IEnumVARIANT> items;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, items.put_void()), S_OK);
    ComHolder<IEnumVARIANT> copy;
    markups::FailAllocation(1);
    EXPECT_EQ(items->Clone(copy.put()), E_OUTOFMEMORY);
    markups::FailAllocation(0);
    EXPECT_FALSE(copy);
}

}  // namespace

namespace {

// Reaches the collection by member names, as a late-bound client does, instead of through the C++
// interface.
class CollectionDispatch : public Collections {
protected:
    // Looks the name up and invokes the id found. The first failure is returned, so an unknown
    // name never gets as far as Invoke. It passes one argument at most and names none, which suits
    // property reads and method calls.
    static HRESULT Call(IDispatch* dispatch, const char* name, WORD flags, VARIANT* argument, VARIANT* result)
    {
        // Zeroed, so the copied name is terminated without further work; this leaves room for 31
        // characters. The copy is needed because GetIDsOfNames takes pointers to writable strings.
        OLECHAR wide[32] = {};
        for (int i = 0; name[i] != '\0'; ++i)
            wide[i] = static_cast<OLECHAR>(name[i]);
        LPOLESTR names[] = {wide};
        DISPID id = 0;
        HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        if (FAILED(hr))
            return hr;
        DISPPARAMS params = {argument, nullptr, argument != nullptr ? 1u : 0u, 0u};
        return dispatch->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
    }
};

// Through IDispatch, as a script reaches the collection: the type library's members call the
// collection surface's slots.
TEST_F(CollectionDispatch, MembersByNameReachTheCollectionSurface)
{
    ComHolder<IUnknown> object;
    // The group is given as the outer object and so becomes the owner that the members below
    // report on.
    ASSERT_EQ(MakeObject(CLSID_LeadersAuto, group_, object.put()), S_OK);
    ComHolder<IDispatch> dispatch;
    ASSERT_EQ(object->QueryInterface(IID_IDispatch, dispatch.put_void()), S_OK);
    VARIANT result;
    VariantInit(&result);
    // Count answers with the member enumerator's last result (S_FALSE at the end): a success.
    ASSERT_TRUE(SUCCEEDED(Call(dispatch.get(), "count", DISPATCH_PROPERTYGET, nullptr, &result)))
        << "names ignore case";
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 2);
    VARIANT index = Number(2);
    ASSERT_EQ(Call(dispatch.get(), "Item", DISPATCH_METHOD, &index, &result), S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    ComHolder<IUnknown> identity;
    ASSERT_EQ(result.pdispVal->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
    // Number 2 selects the second leader here as well, so a call by name and a direct call follow
    // the same numbering.
    EXPECT_EQ(identity.get(), natives_[2]);
    identity.Reset();
    // The result variant is used again for the next call and owns a reference, which has to be
    // released before it is overwritten.
    VariantClear(&result);
    ASSERT_EQ(Call(dispatch.get(), "_NewEnum", DISPATCH_PROPERTYGET, nullptr, &result), S_OK);
    EXPECT_EQ(result.vt, VT_UNKNOWN);
    VariantClear(&result);
    ASSERT_EQ(Call(dispatch.get(), "Parent", DISPATCH_PROPERTYGET, nullptr, &result), S_OK);
    EXPECT_EQ(host::SerialOf(result.pdispVal), host::SerialOf(group_));
    VariantClear(&result);
    // Refused while the name is looked up. The next line passes that stage, and it is Invoke that
    // rejects Item for its missing argument.
    EXPECT_EQ(Call(dispatch.get(), "Colour", DISPATCH_PROPERTYGET, nullptr, &result), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(Call(dispatch.get(), "Item", DISPATCH_METHOD, nullptr, &result), DISP_E_BADPARAMCOUNT);
}

}  // namespace
