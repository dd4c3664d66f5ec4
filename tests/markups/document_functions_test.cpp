// The document and notification functions, and the placement parent and default style that a
// collection hands to new members.
#include "markups_fixture.h"

#include "automation/auto_wrapper.h"

namespace {

class DocumentFunctions : public MarkupsTest {};

TEST_F(DocumentFunctions, ContainerDecidesDocumentAndGroup)
{
    // The container is put into a group other than the default one; otherwise the test could not
    // tell which of the two AddToDocument picked.
    IUnknown* sheet = host::NewGroup("Sheet1");
    IUnknown* container = host::NewNative(CLSID_Balloon);
    host::AddMember(sheet, container);
    IUnknown* inside = host::NewNative(CLSID_Leader);
    EXPECT_EQ(AddToDocument(container, inside, 0, nullptr, &DIID_LeaderAuto), S_OK);
    const auto members = host::GroupMembers(sheet);
    // The container is member 0 and the new object is appended as member 1. The size is asserted
    // first because the next check indexes the vector.
    ASSERT_EQ(members.size(), 2u) << "the container's group, not the default one";
    EXPECT_EQ(members[1], inside);
    EXPECT_EQ(JournalCount("IDocument::GetDefaultGroup"), 0);
    // A group given outright is used as it is.
    IUnknown* other = host::NewNative(CLSID_Leader);
    // No container is passed this time, so the group argument alone decides, and the sheet grows
    // from two members to three.
    EXPECT_EQ(AddToDocument(nullptr, other, 0, sheet, &DIID_LeaderAuto), S_OK);
    EXPECT_EQ(host::GroupMembers(sheet).size(), 3u);
    other->Release();
    inside->Release();
    container->Release();
}

TEST_F(DocumentFunctions, StyleManagerIsFoundThroughTheRootGroup)
{
    IUnknown* native = host::NewNative(CLSID_Leader);
    // The lookup works from the object's place in a document, so the leader needs to be a member
    // before the manager is asked for.
    host::AddMember(host::DefaultGroup(), native);
    ComHolder<IStyleManager> manager;
    ASSERT_EQ(GetStyleManager(native, manager.put()), S_OK);
    // Serial numbers identify the host object. Raw pointers would not do, since two interfaces of
    // one COM object may have different addresses.
    EXPECT_EQ(host::SerialOf(manager.get()), host::SerialOf(host::StyleManager()));
    // The member path is made and destroyed once, on the way there.
    EXPECT_EQ(JournalCount("VMemberRoadmap"), 1);
    EXPECT_EQ(JournalCount("~VMemberRoadmap"), 1);
    // A failure of the lookup still destroys the path.
    host::ClearJournal();
    host::FailCall("IObjectGroup::GetMember", 1, E_ACCESSDENIED);
    EXPECT_EQ(GetStyleManager(native, manager.put()), E_ACCESSDENIED);
    // The holder was filled by the first, successful call. It must be empty now, or a caller could
    // go on with the manager of an earlier lookup.
    EXPECT_FALSE(manager);
    EXPECT_EQ(JournalCount("~VMemberRoadmap"), 1);
    // An object of no document has no style manager.
    IUnknown* loose = host::NewNative(CLSID_Leader);
    // Any failure code is accepted here; callers should test with FAILED and not for one value.
    EXPECT_TRUE(FAILED(GetStyleManager(loose, manager.put())));
    loose->Release();
    native->Release();
}

TEST_F(DocumentFunctions, PlacementParentAndStyleOfACollection)
{
    IUnknown* views = host::NewGroup("Views");
    IUnknown* leader = host::NewNative(CLSID_Leader);
    IUnknown* style = host::NewNative(CLSID_Style);
    {
        // The wrapper lives in its own block so that its destructor runs before the last reference
        // count check on the style.
        CAutoWrapper leaders(*FindAutoClass(CLSID_LeadersAuto), host::RootGroup());
        ComHolder<IDispatch> got;
        // A marker address that is compared and not dereferenced. S_FALSE passes SUCCEEDED, so a
        // caller must test for S_OK before using the pointer.
        IDispatch* untouched = reinterpret_cast<IDispatch*>(static_cast<ULONG_PTR>(0x55));
        IDispatch* out = untouched;
        EXPECT_EQ(leaders.GetPlacementParent(&out), S_FALSE) << "none set";
        EXPECT_EQ(out, untouched);
        EXPECT_EQ(leaders.PutPlacementParent(nullptr), E_POINTER);
        EXPECT_EQ(leaders.PutPlacementParent(views), S_OK);
        EXPECT_EQ(leaders.PutPlacementParent(style), E_NOINTERFACE) << "a style is no placement group";
        EXPECT_EQ(host::SerialOf(leaders.PlacementParent()), host::SerialOf(views)) << "the old value is kept";
        EXPECT_EQ(leaders.GetPlacementParent(got.put()), S_OK);
        EXPECT_TRUE(got);
        EXPECT_EQ(leaders.ClearPlacementParent(), S_OK);
        EXPECT_EQ(leaders.PlacementParent(), nullptr);

        EXPECT_EQ(leaders.PutStyle(leader), E_NOINTERFACE) << "a leader is no style";
        EXPECT_EQ(leaders.PutStyle(style), S_OK);
        EXPECT_EQ(host::SerialOf(leaders.DefaultStyle()), host::SerialOf(style));
        // One reference is the test's own from NewNative and the other belongs to the collection.
        // The refused leader before it left nothing behind.
        EXPECT_EQ(host::RefCount(style), 2) << "the collection holds its default style";
    }
    EXPECT_EQ(host::RefCount(style), 1) << "and releases it when it goes";
    style->Release();
    leader->Release();
}

TEST_F(DocumentFunctions, DeletionLeavesTheDocumentOnCommit)
{
    IUnknown* native = host::NewNative(CLSID_Balloon);
    ASSERT_EQ(AddToDocument(nullptr, native, 0, nullptr, &DIID_BalloonAuto), S_OK);
    EXPECT_TRUE(host::InDocument(native));
    // One call does both steps, the deletion notice and then the commit, so callers need no commit
    // of their own.
    EXPECT_EQ(AnnounceDeleted(native), S_OK);
    EXPECT_FALSE(host::InDocument(native));
    EXPECT_LT(JournalIndex("NotifyDeleted"), JournalIndex("CommitModifications"));
    native->Release();
}

class WithoutApplication : public MarkupsTest {
protected:
    // Set in the constructor because GoogleTest builds the fixture before it calls SetUp; a later
    // assignment would miss the base class's setup.
    WithoutApplication() { withApplication_ = false; }
};

TEST_F(WithoutApplication, AddToDocumentNeedsTheApplication)
{
    IUnknown* native = host::NewNative(CLSID_Balloon);
    EXPECT_EQ(AddToDocument(nullptr, native, 0, nullptr, &DIID_BalloonAuto), E_POINTER);
    // The missing application is noticed before anything is added, so there is nothing to take
    // back.
    EXPECT_EQ(host::DocumentObjectCount(), 0u);
    // The creator fails at that step and leaves nothing behind.
    CreatorKind kind = {&CLSID_Balloon, &CLSID_BalloonAuto, &DIID_BalloonAuto, "HBALOONS", 1, nullptr, nullptr};
    IDispatch* out = nullptr;
    // RunCreator passes on the E_POINTER of the failed step unchanged and hands out no half-made
    // object.
    EXPECT_EQ(RunCreator(kind, nullptr, nullptr, nullptr, &out), E_POINTER);
    EXPECT_EQ(out, nullptr);
    native->Release();
}

}  // namespace
