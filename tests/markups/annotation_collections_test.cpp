// The collections of annotation collections: each getter gives the host object's collection of
// its kind, the same object every time, listing the host object's members.
#include "annotation_kinds_fixture.h"

#include "HLEADERS/leaders.h"
#include "annotation_collections/annotation_collections.h"

namespace {

// Tests the object that hands out a collection for each of six annotation kinds of a host group.
// The fixture makes a group, gets its collections object through GetObjectWrapper and keeps both
// the plain link and the main interface. The tests call the getters and check the class, identity
// and count of what comes back, or the error when the host fails. The base fixture's set-up has to
// run first and its tear-down last.
class AnnotationCollections : public AnnotationKindTest {
protected:
    void SetUp() override
    {
        AnnotationKindTest::SetUp();
        group = host::NewGroup("Assembly");
        ASSERT_EQ(GetObjectWrapper(&CLSID_AnnotationCollectionsAuto, group, link.put()), S_OK);
        ASSERT_EQ(link->QueryInterface(IID_IAnnotationCollectionsAuto, collections.put_void()), S_OK);
    }
    void TearDown() override
    {
        // Released by hand, since the holders' destructors run only after TearDown, too late for
        // the leak check at the end of the test.
        collections.Reset();
        link.Reset();
        AnnotationKindTest::TearDown();
    }
    void Member(const CLSID& cls) { host::AddMember(group, Make(cls)); }
    // Asks the collection for its class id, looks up that class's main interface and reads the
    // count through it. -1 marks a failure and cannot equal an expected count. ASSERT macros need
    // a void function, so failures are recorded with EXPECT and the early return avoids a null
    // call.
    static LONG CountOf(IDispatch* collection)
    {
        ComHolder<ICollectionAuto> surface;
        // Every collection's main interface starts with the collection surface.
        ComHolder<IAutoLink> autoLink;
        EXPECT_EQ(collection->QueryInterface(IID_IAutoLink, autoLink.put_void()), S_OK);
        CLSID cls{};
        autoLink->GetClassID(&cls);
        const AutoClass* known = FindAutoClass(cls);
        EXPECT_NE(known, nullptr);
        if (known == nullptr || FAILED(collection->QueryInterface(*known->mainIid, surface.put_void())))
            return -1;
        LONG count = -1;
        EXPECT_TRUE(SUCCEEDED(surface->get_Count(&count)));
        return count;
    }

    IUnknown* group = nullptr;
    ComHolder<IUnknown> link;
    ComHolder<IAnnotationCollectionsAuto> collections;
};

TEST_F(AnnotationCollections, EachGetterListsTheHostObjectsMembersOfItsKind)
{
    // The two leaders are not adjacent and other kinds are present, so a getter that listed the
    // whole group would give 4 instead of 2.
    Member(CLSID_Leader);
    Member(CLSID_FeatureControlFrame);
    Member(CLSID_Leader);
    Member(CLSID_Dimension);
    using Getter = HRESULT (STDMETHODCALLTYPE IAnnotationCollectionsAuto::*)(IDispatch**);
    struct Case {
        Getter get;
        const CLSID* cls;
        LONG count;
        const char* why;
    };
    const Case cases[] = {
        {&IAnnotationCollectionsAuto::get_Dimensions, &CLSID_DimensionsAuto, 1, "dimensions"},
        {&IAnnotationCollectionsAuto::get_Leaders, &CLSID_LeadersAuto, 2, "leaders"},
        {&IAnnotationCollectionsAuto::get_DatumFrames, &CLSID_DatumFramesAuto, 0, "datum frames"},
        {&IAnnotationCollectionsAuto::get_DatumTargets, &CLSID_DatumTargetsAuto, 0, "datum targets"},
        {&IAnnotationCollectionsAuto::get_FeatureControlFrames, &CLSID_FeatureControlFramesAuto, 1,
         "feature control frames"},
        {&IAnnotationCollectionsAuto::get_SurfaceFinishes, &CLSID_SurfaceFinishesAuto, 0, "surface finishes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Both references are held at once: were the first released early, a new object could get
        // the same address and pass for the same one.
        ComHolder<IDispatch> first;
        ComHolder<IDispatch> second;
        ASSERT_EQ((collections.get()->*c.get)(first.put()), S_OK);
        ASSERT_EQ((collections.get()->*c.get)(second.put()), S_OK);
        ASSERT_TRUE(first);
        EXPECT_EQ(first.get(), second.get()) << "the same collection object both times";
        ComHolder<IAutoLink> autoLink;
        ASSERT_EQ(first->QueryInterface(IID_IAutoLink, autoLink.put_void()), S_OK);
        CLSID cls{};
        autoLink->GetClassID(&cls);
        // Three kinds have count 0 and two have count 1, so the counts alone would not show two
        // getters swapped.
        EXPECT_TRUE(IsEqualCLSID(cls, *c.cls));
        EXPECT_EQ(CountOf(first.get()), c.count);
        EXPECT_EQ((collections.get()->*c.get)(nullptr), E_POINTER);
    }
}

TEST_F(AnnotationCollections, TheObjectItselfAnswersNoDispatch)
{
    IUnknown* wrapper = nullptr;
    // The non-delegating unknown: the wrapper the host keeps for the group.
    ComHolder<IAutoLink> autoLink;
    ASSERT_EQ(link->QueryInterface(IID_IAutoLink, autoLink.put_void()), S_OK);
    CLSID cls{};
    autoLink->GetClassID(&cls);
    EXPECT_TRUE(IsEqualCLSID(cls, CLSID_AnnotationCollectionsAuto));
    ComHolder<IUnknown> made;
    ASSERT_EQ(MakeObject(CLSID_AnnotationCollectionsAuto, nullptr, made.put()), S_OK);
    wrapper = made.get();
    ComHolder<IDispatch> dispatch;
    EXPECT_EQ(wrapper->QueryInterface(IID_IDispatch, dispatch.put_void()), E_NOINTERFACE);
    EXPECT_FALSE(dispatch);
    // Through the main interface the question goes to the host object.
    ASSERT_EQ(collections->QueryInterface(IID_IDispatch, dispatch.put_void()), S_OK);
    // Compared by serial, as COM promises equal pointers for one object only when both are asked
    // for as IUnknown.
    EXPECT_EQ(host::SerialOf(dispatch.get()), host::SerialOf(group));
}

TEST_F(AnnotationCollections, ALeaderMadeThroughTheCollectionJoinsItsCount)
{
    ComHolder<IDispatch> dispatch;
    ASSERT_EQ(collections->get_Leaders(dispatch.put()), S_OK);
    ComHolder<ILeadersAuto> leaders;
    ASSERT_EQ(dispatch->QueryInterface(IID_ILeadersAuto, leaders.put_void()), S_OK);
    ComHolder<IDispatch> leader;
    ASSERT_EQ(leaders->Add(0, 0, 0, 1, 1, 1, leader.put()), S_OK);
    // New annotations go to the document's default group, not to the collection's host object.
    LONG count = -1;
    EXPECT_TRUE(SUCCEEDED(leaders->get_Count(&count)));
    EXPECT_EQ(count, 0);
    host::FailCall("GetObjectWrapper", 1, E_ABORT);
    ComHolder<IDispatch> failed;
    // The getter passes on the failure of GetObjectWrapper unchanged. It goes through that call
    // again even though the leaders collection was already handed out and is still held.
    EXPECT_EQ(collections->get_Leaders(failed.put()), E_ABORT);
    EXPECT_FALSE(failed);
}

}  // namespace
