// The text-box automation classes: the collection and its Add methods, the item's properties,
// its rich-text object, and the provider.
#include "HTXTBOXS/text_boxes.h"
#include "rich_text_fixture.h"

namespace {

// Drives text boxes the way an automation client does: boxes_ creates a box, the returned dispatch
// is queried for ITextBoxAuto, and values are written and read back through it. The collection is
// bound to group_ during set-up, before a test can add anything. NativeOf leads from a dispatch to
// the native object, so that the host can be asked about it, and host::FailCall makes one named
// call fail to show what the caller gets back.
class TextBoxes : public MarkupsTest {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        group_ = host::NewGroup("sheet");
        ASSERT_EQ(MakeObject(CLSID_TextBoxesAuto, nullptr, object_.put()), S_OK);
        ASSERT_EQ(object_->QueryInterface(IID_ITextBoxesAuto, boxes_.put_void()), S_OK);
        // The collection was made without a parent, so it receives its group here through its
        // link. The provider test later relies on this being the same group_.
        ComHolder<IAutoLink> link;
        ASSERT_EQ(object_->QueryInterface(IID_IAutoLink, link.put_void()), S_OK);
        ASSERT_EQ(link->SetParent(group_), S_OK);
    }
    void TearDown() override
    {
        // The fixture's members are destroyed only after TearDown, so without these resets the
        // objects would be released after the base class has closed the session.
        boxes_.Reset();
        object_.Reset();
        MarkupsTest::TearDown();
    }
    // The native text box behind a wrapper's dispatch.
    static IUnknown* NativeOf(IDispatch* dispatch)
    {
        // The holder gives its reference back on return, so the result is borrowed. It stays
        // usable only while the caller keeps the dispatch, or something else, holding the object.
        ComHolder<IClassIdSource> native;
        if (FAILED(dispatch->QueryInterface(IID_IClassIdSource, native.put_void())))
            return nullptr;
        return native.get();
    }

    IUnknown* group_ = nullptr;
    ComHolder<IUnknown> object_;
    ComHolder<ITextBoxesAuto> boxes_;
};

TEST_F(TextBoxes, AddsPutTheBoxIntoTheDocumentAndTheCollection)
{
    struct Case {
        int method;
        double x, y, w, h;
        const char* why;
    };
    // Corners may come in either order: the origin takes the smaller x and the larger y, min(5, 2)
    // = 2 and max(1, 4) = 4, and the size is the distance, 5 - 2 = 3 by 4 - 1 = 3.
    const Case cases[] = {
        {0, 2.0, 4.0, 3.0, 3.0, "by corners (5, 1) and (2, 4)"},
        {1, 7.0, 8.0, 0.0, 0.0, "at an origin: the native's own size"},
        {2, 1.0, 2.0, 6.0, 5.0, "by size"},
    };
    LONG expectedCount = 0;
    for (const Case& c : cases) {
        ComHolder<IDispatch> box;
        HRESULT hr = E_FAIL;
        // AddBySize takes the height before the width: 5.0 and 6.0 are read back as height 5 and
        // width 6. Its z of 3.0 and the final 99.0 show up in none of the values read back.
        if (c.method == 0)
            hr = boxes_->AddByCorners(5.0, 1.0, 0.0, 2.0, 4.0, 0.0, box.put());
        else if (c.method == 1)
            hr = boxes_->AddAtOrigin(7.0, 8.0, 9.0, box.put());
        else
            hr = boxes_->AddBySize(1.0, 2.0, 3.0, 5.0, 6.0, 99.0, box.put());
        ASSERT_EQ(hr, S_OK) << c.why;
        ASSERT_TRUE(box);
        IUnknown* native = NativeOf(box.get());
        ASSERT_NE(native, nullptr);
        EXPECT_TRUE(host::InDocument(native)) << c.why;
        EXPECT_TRUE(host::Announced(native)) << c.why;
        LONG count = 0;
        ASSERT_TRUE(SUCCEEDED(boxes_->get_Count(&count)));
        // All three boxes go into one collection, so the count runs 1, 2, 3 and also shows that no
        // Add inserts a box twice.
        EXPECT_EQ(count, ++expectedCount) << c.why;
        ComHolder<ITextBoxAuto> item;
        ASSERT_EQ(box->QueryInterface(IID_ITextBoxAuto, item.put_void()), S_OK);
        // Preset to -1, which no case expects, so a get that answers S_OK without writing is
        // caught.
        DOUBLE x = -1, y = -1, z = -1, w = -1, h = -1;
        EXPECT_EQ(item->get_Origin(&x, &y, &z), S_OK);
        EXPECT_EQ(item->get_Width(&w), S_OK);
        EXPECT_EQ(item->get_Height(&h), S_OK);
        EXPECT_EQ(x, c.x) << c.why;
        EXPECT_EQ(y, c.y) << c.why;
        EXPECT_EQ(z, 0.0) << "z is always 0";
        EXPECT_EQ(w, c.w) << c.why;
        EXPECT_EQ(h, c.h) << c.why;
    }
    EXPECT_EQ(boxes_->AddAtOrigin(0, 0, 0, nullptr), E_INVALIDARG);
}

TEST_F(TextBoxes, FailedCreationIsReportedWithItsSourceLine)
{
    host::FailCall("VCoCreateInstance", 1, E_OUTOFMEMORY);
    ComHolder<IDispatch> box;
    EXPECT_EQ(boxes_->AddBySize(0, 0, 0, 1, 1, 0, box.put()), E_OUTOFMEMORY);
    EXPECT_FALSE(box);
    const auto reports = host::FatalReports();
    ASSERT_FALSE(reports.empty());
    // rfind with position 0 can match only at the start, so this is a prefix test and whatever
    // follows the number in the report is left open.
    EXPECT_EQ(reports.back().rfind("HTXTBOXS:363", 0), 0u) << reports.back();
}

TEST_F(TextBoxes, ItemSettersAnnounceWriteAndCommit)
{
    ComHolder<IDispatch> box;
    ASSERT_EQ(boxes_->AddAtOrigin(0, 0, 0, box.put()), S_OK);
    ComHolder<ITextBoxAuto> item;
    ASSERT_EQ(box->QueryInterface(IID_ITextBoxAuto, item.put_void()), S_OK);
    // Creating the box has journalled calls of its own, which could be mistaken for those of the
    // put.
    host::ClearJournal();
    ASSERT_EQ(item->put_Width(12.5), S_OK);
    const long announce = JournalIndex("NotifyBeforeModify");
    const long write = JournalIndex("ITextBoxData::SetWidth");
    const long commit = JournalIndex("CommitModifications");
    // The first check shows that the announcement was found. The next two need strictly larger
    // positions, so they prove both presence and order.
    EXPECT_GE(announce, 0);
    EXPECT_GT(write, announce);
    EXPECT_GT(commit, write);
    ASSERT_EQ(item->put_Height(4.0), S_OK);
    ASSERT_EQ(item->put_Angle(0.5), S_OK);
    ASSERT_EQ(item->put_Anchor(0x08), S_OK);
    ASSERT_EQ(item->put_Option(3), S_OK);
    ASSERT_EQ(item->put_Origin(1.0, 2.0, 3.0), S_OK);
    // z starts at 1 so that the 0 read later must have been written by get_Origin. The 3.0 passed
    // to put_Origin is dropped.
    DOUBLE v = 0, x = 0, y = 0, z = 1;
    EXPECT_EQ(item->get_Width(&v), S_OK);
    EXPECT_EQ(v, 12.5);
    EXPECT_EQ(item->get_Angle(&v), S_OK);
    EXPECT_EQ(v, 0.5);
    EXPECT_EQ(item->get_Origin(&x, &y, &z), S_OK);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);
    EXPECT_EQ(z, 0.0);
    // A refused write is logged and returned, and nothing is written.
    host::FailCall("NotifyBeforeModify", 1, E_ACCESSDENIED);
    // The failure count starts when FailCall is called: put_Width has already announced once in
    // this test, and it is the next announcement that fails.
    EXPECT_EQ(item->put_Width(99.0), E_ACCESSDENIED);
    EXPECT_EQ(item->get_Width(&v), S_OK);
    EXPECT_EQ(v, 12.5);
    EXPECT_EQ(item->Unused10(0), E_NOTIMPL);
}

TEST_F(TextBoxes, RichTextOfABoxIsTheAggregatedObject)
{
    ComHolder<IDispatch> box;
    ASSERT_EQ(boxes_->AddAtOrigin(0, 0, 0, box.put()), S_OK);
    IUnknown* native = NativeOf(box.get());
    ComHolder<IUnknown> richLink;
    // The rich-text wrapper is put on the box's native before the box is asked for it, and
    // richLink keeps it alive for the rest of the test.
    ASSERT_EQ(GetObjectWrapper(&CLSID_RichText, native, richLink.put()), S_OK);
    ComHolder<ITextBoxAuto> item;
    ASSERT_EQ(box->QueryInterface(IID_ITextBoxAuto, item.put_void()), S_OK);
    ComHolder<IDispatch> rich;
    ASSERT_EQ(item->get_RichText(rich.put()), S_OK);
    ComHolder<IRichText> text;
    ASSERT_EQ(rich->QueryInterface(IID_IRichText, text.put_void()), S_OK);
    EXPECT_EQ(text->put_Text(W(u"through automation")), S_OK);
    BSTR got = nullptr;
    EXPECT_EQ(text->get_Text(&got), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(got)), u"through automation");
    // get_Text hands over a string that the caller owns. The comparison above worked on a copy, so
    // it can be freed here.
    SysFreeString(got);
}

TEST_F(TextBoxes, ProviderAnswersOnlyItsOwnInterfaces)
{
    IUnknown* owner = host::NewNative(CLSID_Leader);
    ComHolder<IUnknown> provider;
    ASSERT_EQ(GetObjectWrapper(&CLSID_TextBoxesProviderAuto, owner, provider.put()), S_OK);
    ComHolder<ITextBoxesProviderAuto> face;
    ASSERT_EQ(provider->QueryInterface(IID_ITextBoxesProviderAuto, face.put_void()), S_OK);
    ComHolder<IDispatch> dispatch;
    EXPECT_EQ(face->QueryInterface(IID_IDispatch, dispatch.put_void()), E_NOINTERFACE)
        << "the provider hands out no dispatch of its own";
    EXPECT_EQ(face->get_TextBoxes(nullptr), E_POINTER);
    // The wrapper's references go before the owner's, since the provider is aggregated into that
    // object.
    face.Reset();
    provider.Reset();
    owner->Release();
}

TEST_F(TextBoxes, ProviderHandsOutTheTextBoxesOfTheObjectItIsAggregatedInto)
{
    ComHolder<IUnknown> provider;
    ASSERT_EQ(GetObjectWrapper(&CLSID_TextBoxesProviderAuto, group_, provider.put()), S_OK);
    ComHolder<ITextBoxesProviderAuto> face;
    ASSERT_EQ(provider->QueryInterface(IID_ITextBoxesProviderAuto, face.put_void()), S_OK);
    ComHolder<IDispatch> collection;
    ASSERT_EQ(face->get_TextBoxes(collection.put()), S_OK);
    ASSERT_TRUE(collection);
    ComHolder<ITextBoxesAuto> boxes;
    ASSERT_EQ(collection->QueryInterface(IID_ITextBoxesAuto, boxes.put_void()), S_OK);
    // The same collection the second time, listing the group's boxes.
    ComHolder<IDispatch> again;
    ASSERT_EQ(face->get_TextBoxes(again.put()), S_OK);
    // COM promises a stable pointer for IUnknown only, so two dispatch pointers may differ for one
    // object. Identity is therefore compared through IUnknown.
    ComHolder<IUnknown> first;
    ComHolder<IUnknown> second;
    ASSERT_EQ(collection->QueryInterface(IID_IUnknown, first.put_void()), S_OK);
    ASSERT_EQ(again->QueryInterface(IID_IUnknown, second.put_void()), S_OK);
    EXPECT_EQ(first.get(), second.get());
    ComHolder<IDispatch> box;
    ASSERT_EQ(boxes->AddBySize(1.0, 2.0, 0.0, 3.0, 4.0, 0.0, box.put()), S_OK);
    LONG count = -1;
    ASSERT_TRUE(SUCCEEDED(boxes->get_Count(&count)));
    EXPECT_EQ(count, 1);
    LONG direct = -1;
    // boxes_ is a separate collection made in set-up, yet it sees the box added through the
    // provider, so the list belongs to the group and not to the collection object.
    ASSERT_TRUE(SUCCEEDED(boxes_->get_Count(&direct)));
    EXPECT_EQ(direct, 1) << "the provider's collection lists the boxes of the group it is aggregated into";
}

// Each session starts with nothing logged (an earlier test's refused write logged already), so
// that a failure is seen logged exactly once.
TEST_F(TextBoxes, RefusedWriteIsLoggedOnceInAFreshSession)
{
    EXPECT_TRUE(host::LogFlags().empty());
    ComHolder<IDispatch> box;
    ASSERT_EQ(boxes_->AddAtOrigin(0, 0, 0, box.put()), S_OK);
    ComHolder<ITextBoxAuto> item;
    ASSERT_EQ(box->QueryInterface(IID_ITextBoxAuto, item.put_void()), S_OK);
    // Here the announcement succeeds and the write itself fails, the later of the two places where
    // a put can be refused.
    host::FailCall("ITextBoxData::SetHeight", 1, E_ACCESSDENIED);
    EXPECT_EQ(item->put_Height(2.0), E_ACCESSDENIED);
    // The whole list is compared, so logging the same failure a second time would lengthen it and
    // fail the test.
    EXPECT_EQ(host::LogFlags(), (std::vector<LONG>{4, 0}));
}

}  // namespace
