// What the six symbol kinds share: each class names itself through its link, survives a failed
// allocation of its face, and each creator gives back the failure of any step it takes.
#include "symbol_fixture.h"

#include "HBALOONS/balloons.h"
#include "HDATFRMS/datum_frames.h"
#include "HDATTRGS/datum_targets.h"
#include "HFEACTRS/feature_control_frames.h"
#include "HSURFINS/surface_finishes.h"
#include "HWLDSYMS/weld_symbols.h"

namespace {

using symbols::FakeElement;

// Runs the same checks over two tables, one of item classes and one of collection classes, so a
// further kind is covered by adding its rows. Items are wrapped around a new native object, while
// collections are made on the default group. The failure tests repeat a creation with the failing
// step moved along, so they need not know how many steps a class takes.
struct ItemCase {
    const CLSID* wrapper;
    const CLSID* native;
    const IID* face;
};
const ItemCase kItems[] = {
    {&CLSID_FeatureControlFrameAuto, &CLSID_FeatureControlFrame, &IID_IFeatureControlFrameAuto},
    {&CLSID_DatumFrameAuto, &CLSID_DatumFrame, &IID_IDatumFrameAuto},
    {&CLSID_DatumTargetAuto, &CLSID_DatumTarget, &IID_IDatumTargetAuto},
    {&CLSID_SurfaceFinishAuto, &CLSID_SurfaceFinish, &IID_ISurfaceFinishAuto},
    {&CLSID_WeldSymbolAuto, &CLSID_WeldSymbol, &IID_IWeldSymbolAuto},
    {&CLSID_BalloonAuto, &CLSID_Balloon, &IID_IBalloonAuto},
};

struct CollectionCase {
    const CLSID* cls;
    const IID* face;
    bool withAdd;  // the shared surface with a working Add
};
// The flag picks the creator under test. Weld symbols answer E_NOTIMPL to Add and so go through
// AddAttached; surface finishes have an interface of their own and are handled before the flag is
// read.
const CollectionCase kCollections[] = {
    {&CLSID_FeatureControlFramesAuto, &IID_IFeatureControlFramesAuto, true},
    {&CLSID_DatumFramesAuto, &IID_IDatumFramesAuto, true},
    {&CLSID_DatumTargetsAuto, &IID_IDatumTargetsAuto, true},
    {&CLSID_SurfaceFinishesAuto, &IID_ISurfaceFinishesAuto, false},
    {&CLSID_WeldSymbolsAuto, &IID_IWeldSymbolsAuto, false},
    {&CLSID_BalloonsAuto, &IID_IBalloonsAuto, true},
};

class SymbolKinds : public MarkupsTest {};

// Starts from whichever face it is given, so it also checks that the link can be reached from the
// main interface.
CLSID ClassIdOf(IUnknown* object)
{
    ComHolder<IAutoLink> link;
    CLSID cls{};
    if (SUCCEEDED(object->QueryInterface(IID_IAutoLink, link.put_void())))
        link->GetClassID(&cls);
    return cls;
}

TEST_F(SymbolKinds, EveryClassNamesItselfAndAnswersItsMainInterface)
{
    for (const ItemCase& c : kItems) {
        IUnknown* native = host::NewNative(*c.native);
        ComHolder<IUnknown> link, face;
        ASSERT_EQ(GetObjectWrapper(c.wrapper, native, link.put()), S_OK);
        ASSERT_EQ(link->QueryInterface(*c.face, face.put_void()), S_OK);
        EXPECT_TRUE(IsEqualCLSID(ClassIdOf(face.get()), *c.wrapper));
        // Released by hand because the holders would otherwise let go at the end of the round,
        // after the test's own reference to the native is gone.
        face.Reset();
        link.Reset();
        native->Release();
    }
    for (const CollectionCase& c : kCollections) {
        ComHolder<IUnknown> object, face;
        ASSERT_EQ(MakeObject(*c.cls, host::DefaultGroup(), object.put()), S_OK);
        ASSERT_EQ(object->QueryInterface(*c.face, face.put_void()), S_OK);
        EXPECT_TRUE(IsEqualCLSID(ClassIdOf(face.get()), *c.cls));
    }
}

TEST_F(SymbolKinds, AFailedAllocationOfAnyObjectIsOutOfMemoryAndLeavesNothing)
{
    for (const CollectionCase& c : kCollections) {
        // k is the allocation that fails, and the first success ends the loop. A creation with two
        // allocations fails at k = 1 and k = 2 and succeeds at k = 3. The limit of 20 turns a
        // creation that never succeeds into a failure instead of an endless loop.
        for (long k = 1;; ++k) {
            ASSERT_LT(k, 20) << "the allocations end";
            markups::FailAllocation(k);
            ComHolder<IUnknown> object;
            const HRESULT hr = MakeObject(*c.cls, host::DefaultGroup(), object.put());
            // Switched off at once, so that the checks and the next round allocate normally.
            markups::FailAllocation(0);
            if (SUCCEEDED(hr))
                break;
            EXPECT_EQ(hr, E_OUTOFMEMORY) << "allocation " << k;
            EXPECT_FALSE(object);
        }
    }
    for (const ItemCase& c : kItems) {
        for (long k = 1;; ++k) {
            ASSERT_LT(k, 20);
            // Made before the failure is armed, so k counts only allocations from GetObjectWrapper
            // onwards.
            IUnknown* native = host::NewNative(*c.native);
            markups::FailAllocation(k);
            ComHolder<IUnknown> link;
            const HRESULT hr = GetObjectWrapper(c.wrapper, native, link.put());
            markups::FailAllocation(0);
            link.Reset();
            native->Release();
            if (SUCCEEDED(hr))
                break;
            EXPECT_FALSE(link);
        }
    }
    // Covers every round of both loops: failed creations must undo what they had built, and the
    // successful ones have been released by their holders.
    EXPECT_EQ(GetObjectCount(), 0);
}

// Every journalled call of a creation made to fail in turn: the creation answers that failure,
// hands out nothing, and leaves no object in the document and no automation object alive.
TEST_F(SymbolKinds, EveryCreatorStepCanFail)
{
    FakeElement line(&IID_PlanarLine);
    IUnknown* placement = host::NewGroup("Views");
    for (const CollectionCase& c : kCollections) {
        ComHolder<IUnknown> object;
        ASSERT_EQ(MakeObject(*c.cls, host::DefaultGroup(), object.put()), S_OK);
        // Called repeatedly by the helper below, so it takes a new face on each run and keeps
        // nothing between runs.
        auto add = [&](IDispatch** out) -> HRESULT {
            if (IsEqualCLSID(*c.cls, CLSID_SurfaceFinishesAuto)) {
                ComHolder<ISurfaceFinishesAuto> face;
                object->QueryInterface(*c.face, face.put_void());
                face->put_PlacementParent(placement);
                return face->AddAttached(&line, 1, 2, 3, 1, out);
            }
            // The query goes through an untyped pointer, so the compiler cannot check it: each
            // face id reaching this line must name an interface with the layout of
            // ISymbolCollectionAuto.
            ComHolder<ISymbolCollectionAuto> face;
            object->QueryInterface(*c.face, face.put_void());
            face->put_PlacementParent(placement);
            return c.withAdd ? face->Add(1, 2, 3, out) : face->AddAttached(&line, 1, 2, 3, 1, out);
        };
        ExpectEveryCreatorStepFailsCleanly(add);
    }
    // 1 is the count the element starts with, so each reference taken by a failed or successful
    // creation has been given back.
    EXPECT_EQ(line.refs(), 1);
}

}  // namespace
