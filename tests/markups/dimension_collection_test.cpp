// The attachment records a new dimension is given and the enumerator that hands them out.
#include "dimensions/attachment_enum.h"
#include "dimensions/dimension_collection.h"
#include "markups_fixture.h"

#include <cstring>

namespace {

// A drawing element of one kind that counts its references, so a test sees every one returned.
class FakeElement final : public IUnknown {
public:
    // The kind given here is the one interface id besides IUnknown that the element answers to, so
    // a test chooses how the code under test classifies it.
    explicit FakeElement(const IID& kind) : kind_(kind) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        *out = nullptr;
        // Both ids lead to the same object, and a match adds a reference the asker must release.
        // For other ids the out pointer stays null and the count is untouched.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kind_)) {
            AddRef();
            *out = this;
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    // Nothing is deleted at zero, because the elements live on the test's stack. A release too
    // many therefore shows as a count below 1 in the later checks.
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs_); }
    LONG refs() const { return refs_; }

private:
    IID kind_;
    // The first reference stands for the test itself, so a count back at 1 means everyone else has
    // let go.
    LONG refs_ = 1;
};

class AttachmentEnumTest : public MarkupsTest {};

// Gives back the references that Next put into the records. The caller owns one per filled record,
// and a null element marks a record that holds none.
void ReleaseRecords(AttachmentRecord* records, ULONG count)
{
    for (ULONG i = 0; i < count; ++i)
        if (records[i].element != nullptr)
            records[i].element->Release();
}

TEST_F(AttachmentEnumTest, OneElementRecordIsMarkedSingleAtTheOrigin)
{
    struct Case {
        const IID* kind;
        const char* why;
    };
    const Case cases[] = {
        {&IID_PlanarLine, "a planar line"},
        {&IID_SpatialArc, "a spatial arc"},
        {&IID_PlanarCurveB, "a curve: kinds are not checked here"},
    };
    for (const Case& c : cases) {
        FakeElement element(*c.kind);
        {
            // The inner scope ends the enumerator before the reference count is read, so what it
            // held itself is gone by then.
            ComHolder<IEnumAttachment> records;
            ASSERT_EQ(BuildAttachmentEnum(&element, records.put()), S_OK) << c.why;
            AttachmentRecord got;
            // The junk fill proves that Next writes the fields checked below. The zero position
            // and reserved values cannot be left over from initialisation.
            std::memset(&got, 0xCD, sizeof got);
            ULONG fetched = 9;
            EXPECT_EQ(records->Next(1, &got, &fetched), S_OK) << c.why;
            EXPECT_EQ(fetched, 1u) << c.why;
            EXPECT_EQ(got.element, static_cast<IUnknown*>(&element)) << c.why;
            EXPECT_TRUE(IsEqualIID(got.kind, *c.kind)) << c.why;
            EXPECT_EQ(got.flags, kAttachSingle) << c.why;
            EXPECT_EQ(got.position[0], 0.0) << c.why;
            EXPECT_EQ(got.position[1], 0.0) << c.why;
            EXPECT_EQ(got.position[2], 0.0) << c.why;
            EXPECT_EQ(got.reserved80, 0u) << c.why;
            EXPECT_EQ(got.reserved84, 0u) << c.why;
            // A single record may be asked for without a count. At the end the call must leave the
            // record alone: its element is still needed by the release below, and losing it would
            // leave the count at 2.
            EXPECT_EQ(records->Next(1, &got, nullptr), S_FALSE) << c.why;
            ReleaseRecords(&got, 1);
        }
        EXPECT_EQ(element.refs(), 1) << c.why << ": a reference outlived the enumerator";
    }
}

// Of the caller's flag just bit 0 counts. The flags 1, 3 and -1 have it set and give
// kAttachCallerFlag, while 0 and 2 give no flag. Unlike the one-element record, none of these is
// marked kAttachSingle.
TEST_F(AttachmentEnumTest, TwoAndThreeElementRecordsCarryPositionAndCallerFlag)
{
    FakeElement line(IID_PlanarLine);
    FakeElement arc(IID_SpatialArc);
    FakeElement ellipse(IID_PlanarEllipse);
    // The three positions differ in each coordinate, so a record given its neighbour's position
    // fails the comparison.
    const DOUBLE p1[3] = {1.0, 2.0, 3.0};
    const DOUBLE p2[3] = {-4.0, 5.5, 0.0};
    const DOUBLE p3[3] = {7.0, 0.0, -1.0};
    {
        ComHolder<IEnumAttachment> two;
        ASSERT_EQ(BuildAttachmentEnum(&line, &arc, p1, p2, 1, 2, two.put()), S_OK);
        ComHolder<IEnumAttachment> three;
        ASSERT_EQ(BuildAttachmentEnum(&line, &arc, &ellipse, p1, p2, p3, 0, 3, -1, three.put()), S_OK);

        // Each row names the enumerator and the index its record came from. The loop uses the
        // enumerator to pick the array and the index to pick the record.
        struct Expect {
            IEnumAttachment* from;
            ULONG index;
            IUnknown* element;
            const IID* kind;
            ULONG flags;
            const DOUBLE* position;
            const char* why;
        };
        AttachmentRecord got2[2];
        AttachmentRecord got3[3];
        ULONG fetched = 0;
        ASSERT_EQ(two->Next(2, got2, &fetched), S_OK);
        ASSERT_EQ(fetched, 2u);
        // Three records remain and four are asked for, so the result is S_FALSE with a count of 3,
        // and those three records are filled and owned by the caller.
        ASSERT_EQ(three->Next(4, got3, &fetched), S_FALSE) << "asking past the end gives what there is";
        ASSERT_EQ(fetched, 3u);
        const Expect expects[] = {
            {two.get(), 0, &line, &IID_PlanarLine, kAttachCallerFlag, p1, "flag 1 sets the caller bit"},
            {two.get(), 1, &arc, &IID_SpatialArc, 0, p2, "flag 2 has bit 0 clear"},
            {three.get(), 0, &line, &IID_PlanarLine, 0, p1, "flag 0"},
            {three.get(), 1, &arc, &IID_SpatialArc, kAttachCallerFlag, p2, "flag 3"},
            {three.get(), 2, &ellipse, &IID_PlanarEllipse, kAttachCallerFlag, p3, "flag -1"},
        };
        for (const Expect& e : expects) {
            const AttachmentRecord& r = e.from == two.get() ? got2[e.index] : got3[e.index];
            EXPECT_EQ(r.element, e.element) << e.why;
            EXPECT_TRUE(IsEqualIID(r.kind, *e.kind)) << e.why;
            EXPECT_EQ(r.flags, e.flags) << e.why;
            // The coordinates are compared exactly, because they must come through unchanged
            // rather than be recomputed.
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(r.position[k], e.position[k]) << e.why;
            EXPECT_EQ(r.reserved80, 0u) << e.why;
            EXPECT_EQ(r.reserved84, 0u) << e.why;
        }
        // Both arrays must be released, as line and arc appear in each and are referenced once per
        // record. The enumerators drop their own references at the end of the scope.
        ReleaseRecords(got2, 2);
        ReleaseRecords(got3, 3);
    }
    EXPECT_EQ(line.refs(), 1);
    EXPECT_EQ(arc.refs(), 1);
    EXPECT_EQ(ellipse.refs(), 1);
}

TEST_F(AttachmentEnumTest, BuildRefusals)
{
    FakeElement line(IID_PlanarLine);
    // IDispatch is not an element kind, so this element passes the null check but fails when its
    // kind is read.
    FakeElement unknownKind(IID_IDispatch);
    const DOUBLE p[3] = {0.0, 0.0, 0.0};
    struct Case {
        IUnknown* first;
        IUnknown* second;
        HRESULT expected;
        const char* why;
    };
    const Case cases[] = {
        {nullptr, nullptr, E_POINTER, "a null element"},
        {&line, nullptr, E_POINTER, "a null second element"},
        {&unknownKind, &line, E_NOINTERFACE, "an element of no known kind gives the kind's failure"},
        {&line, &unknownKind, E_NOINTERFACE, "the second element's kind is read too"},
    };
    for (const Case& c : cases) {
        // The out pointer starts at a non-null address that is never called through, so the check
        // for null shows that a refused call cleared it.
        IEnumAttachment* out = reinterpret_cast<IEnumAttachment*>(&line);
        EXPECT_EQ(BuildAttachmentEnum(c.first, c.second, p, p, 0, 0, &out), c.expected) << c.why;
        EXPECT_EQ(out, nullptr) << c.why << ": the out pointer is cleared";
        // Rows without a second element also go through the one-element overload. There a null
        // first element still gives E_POINTER, but line alone is enough and gives S_OK.
        if (c.second == nullptr) {
            out = reinterpret_cast<IEnumAttachment*>(&line);
            EXPECT_EQ(BuildAttachmentEnum(c.first, &out), c.first == nullptr ? E_POINTER : S_OK) << c.why;
            // The successful build with line returns an enumerator that has to be released here,
            // or line would not be back at 1 below.
            if (out != nullptr)
                out->Release();
        }
    }
    EXPECT_EQ(BuildAttachmentEnum(&line, nullptr), E_POINTER);
    // In the last row the first element has been accepted when the second is refused, so this also
    // checks that a build given up halfway keeps no reference to line.
    EXPECT_EQ(line.refs(), 1);
    EXPECT_EQ(unknownKind.refs(), 1);
}

TEST_F(AttachmentEnumTest, SkipResetAndCloneWalkIndependently)
{
    FakeElement a(IID_PlanarLine);
    FakeElement b(IID_PlanarArc);
    FakeElement c(IID_SpatialLine);
    const DOUBLE p[3] = {1.0, 1.0, 1.0};
    {
        ComHolder<IEnumAttachment> records;
        ASSERT_EQ(BuildAttachmentEnum(&a, &b, &c, p, p, p, 0, 0, 0, records.put()), S_OK);
        // Moves to the second record before cloning, so a clone that began at the start would
        // return a instead of b.
        EXPECT_EQ(records->Skip(1), S_OK);
        ComHolder<IEnumAttachment> copy;
        ASSERT_EQ(records->Clone(copy.put()), S_OK);

        struct Step {
            IEnumAttachment* which;
            int action;  // 0 Next, 1 Skip(1), 2 Reset
            HRESULT expected;
            IUnknown* element;
            const char* why;
        };
        // The rows run in order on two shared enumerators, each continuing from where the earlier
        // rows left it. The original goes from 1 to 2 by Next, to 3 by Skip, stays at the end,
        // then returns to 0. The clone goes from 1 to 3 by two calls to Next.
        const Step steps[] = {
            {copy.get(), 0, S_OK, &b, "the clone starts where the original was"},
            {records.get(), 0, S_OK, &b, "the original did not move with the clone"},
            {records.get(), 1, S_OK, nullptr, "skip the last"},
            {records.get(), 0, S_FALSE, nullptr, "the end"},
            {records.get(), 1, S_FALSE, nullptr, "skip past the end"},
            {records.get(), 2, S_OK, nullptr, "reset"},
            {records.get(), 0, S_OK, &a, "after reset the first record again"},
            {copy.get(), 0, S_OK, &c, "the clone goes on from its own position"},
        };
        for (const Step& s : steps) {
            HRESULT hr = S_OK;
            AttachmentRecord got{};
            if (s.action == 0)
                hr = s.which->Next(1, &got, nullptr);
            else if (s.action == 1)
                hr = s.which->Skip(1);
            else
                hr = s.which->Reset();
            EXPECT_EQ(hr, s.expected) << s.why;
            // A record is compared and released only after a successful Next. Skip and Reset hand
            // out nothing, and neither does Next at the end.
            if (s.action == 0 && hr == S_OK) {
                EXPECT_EQ(got.element, s.element) << s.why;
                ReleaseRecords(&got, 1);
            }
        }
        // After the reset and one Next the original stands at record 1 with two left, so a skip of
        // 5 cannot be completed.
        EXPECT_EQ(records->Skip(5), S_FALSE) << "skipping more than there is";
    }
    EXPECT_EQ(a.refs(), 1);
    EXPECT_EQ(b.refs(), 1);
    EXPECT_EQ(c.refs(), 1);
}

TEST_F(AttachmentEnumTest, InterfacesAndArgumentChecks)
{
    ComHolder<IEnumAttachment> empty;
    // No records and a null array are a valid start. The result is an enumerator that is at its
    // end from the beginning.
    ASSERT_EQ(NewAttachmentEnum(nullptr, 0, empty.put()), S_OK);
    // Clone receives a non-null pointer, so the null afterwards shows that the refusal cleared it.
    IEnumAttachment* out = empty.get();
    EXPECT_EQ(empty->Clone(&out), E_INVALIDARG) << "an empty enumerator cannot be cloned";
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(empty->Clone(nullptr), E_POINTER);
    AttachmentRecord got{};
    EXPECT_EQ(empty->Next(1, &got, nullptr), S_FALSE);
    EXPECT_EQ(empty->Next(2, &got, nullptr), E_INVALIDARG) << "more than one record needs a count out";
    EXPECT_EQ(empty->Next(1, nullptr, nullptr), E_INVALIDARG);

    struct Case {
        const IID* id;
        HRESULT expected;
        const char* why;
    };
    const Case cases[] = {
        {&IID_IEnumAttachment, S_OK, "its own id"},
        {&IID_IUnknown, S_OK, "IUnknown"},
        {&IID_IEnumVARIANT, E_NOINTERFACE, "not a VARIANT enumerator"},
        {&IID_IDispatch, E_NOINTERFACE, "no dispatch"},
    };
    for (const Case& c : cases) {
        ComHolder<IUnknown> asked;
        EXPECT_EQ(empty->QueryInterface(*c.id, asked.put_void()), c.expected) << c.why;
        // The out pointer must be set exactly when the query succeeds. The holder is made anew for
        // each row and releases the interface it was given.
        EXPECT_EQ(asked.get() != nullptr, c.expected == S_OK) << c.why;
    }
    // The count is read while the enumerator is still alive, otherwise zero would prove nothing.
    EXPECT_EQ(GetObjectCount(), 0) << "an enumerator does not keep the server loaded";
}

// Checks which element kinds each type accepts and which type results. An arc changes 1 to 6 and 3
// to 7, and the other accepted pairs keep their type. No fixture is needed, as only the validation
// function is called.
TEST(AttachKind, TypesTakeTheirElementKinds)
{
    struct Case {
        LONG type;
        const IID* kind;
        HRESULT expected;
        LONG mapped;
        const char* why;
    };
    const Case cases[] = {
        {1, &IID_PlanarLine, S_OK, 1, "a linear dimension of a line"},
        {1, &IID_SpatialLine, S_OK, 1, "of a spatial line"},
        {1, &IID_PlanarArc, S_OK, 6, "type 1 of an arc is made as type 6"},
        {1, &IID_SpatialArc, S_OK, 6, "and of a spatial arc"},
        {1, &IID_PlanarEllipse, E_INVALIDARG, 1, "type 1 takes no ellipse"},
        {2, &IID_SpatialEllipse, S_OK, 2, "type 2 takes a spatial ellipse"},
        {2, &IID_PlanarCurveB, S_OK, 2, "and a curve"},
        {2, &IID_PlanarLine, E_INVALIDARG, 2, "but no line"},
        {3, &IID_PlanarArc, S_OK, 7, "type 3 of an arc is made as type 7"},
        {3, &IID_SpatialLine, S_OK, 3, "type 3 of a line stays 3"},
        {3, &IID_PlanarCurveA, E_INVALIDARG, 3, "type 3 takes no curve"},
        {4, &IID_PlanarEllipse, S_OK, 4, "type 4 takes a planar ellipse"},
        {4, &IID_SpatialEllipse, E_INVALIDARG, 4, "but not a spatial one"},
        {5, &IID_SpatialArc, S_OK, 5, "type 5 takes an arc"},
        {6, &IID_PlanarArc, S_OK, 6, "type 6 takes an arc"},
        {7, &IID_PlanarEllipse, E_INVALIDARG, 7, "type 7 takes only arcs"},
        {0, &IID_PlanarLine, E_INVALIDARG, 0, "type 0 is no type"},
        {8, &IID_PlanarArc, E_INVALIDARG, 8, "nor is type 8"},
        {1, &IID_IDispatch, E_NOINTERFACE, 1, "an element of no kind gives the kind's failure"},
    };
    for (const Case& c : cases) {
        FakeElement element(*c.kind);
        // The start value -1 appears in no row, so a match proves the type was written. That holds
        // for refusals too, which hand back the type asked for, such as 8 for type 8.
        LONG mapped = -1;
        CLSID kind = CLSID_NULL;
        EXPECT_EQ(ValidateAttachKind(&element, c.type, &mapped, &kind), c.expected) << c.why;
        EXPECT_EQ(mapped, c.mapped) << c.why;
        // The kind is also reported when the type refuses it, as for an ellipse with type 1. Only
        // an element whose kind cannot be read has none to compare.
        if (c.expected != E_NOINTERFACE) {
            EXPECT_TRUE(IsEqualIID(kind, *c.kind)) << c.why;
        }
        // Finding the kind means querying the element, and the references gained that way must be
        // given back on success and on refusal.
        EXPECT_EQ(element.refs(), 1) << c.why;
    }
    LONG mapped = 0;
    CLSID kind;
    EXPECT_EQ(ValidateAttachKind(nullptr, 1, &mapped, &kind), E_POINTER);
}

// Sets up a group with a dimension, a leader and another dimension, and a collection over that
// group. The leader sits in the middle, so counting has to step over it and not merely stop at it.
class DimensionCollection : public MarkupsTest {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        group_ = host::NewGroup("Sheet1");
        const CLSID* classes[] = {&CLSID_Dimension, &CLSID_Leader, &CLSID_Dimension};
        for (const CLSID* cls : classes) {
            IUnknown* native = host::NewNative(*cls);
            ComHolder<IUnknown> wrapper;
            // Each native object is given its wrapper before it joins the group, and the wrapper
            // class has to match the native one.
            ASSERT_EQ(GetObjectWrapper(cls == &CLSID_Dimension ? &CLSID_DimensionAuto : &CLSID_LeaderAuto, native,
                                       wrapper.put()),
                      S_OK);
            host::AddMember(group_, native);
            native->Release();
        }
        ComHolder<IUnknown> object;
        ASSERT_EQ(MakeObject(CLSID_DimensionsAuto, group_, object.put()), S_OK);
        ASSERT_EQ(object->QueryInterface(IID_IDimensionsAuto, dimensions_.put_void()), S_OK);
    }
    void TearDown() override
    {
        // The collection is released before the base class tears down. Left to the member's
        // destructor, it would go only after TearDown had finished.
        dimensions_.Reset();
        MarkupsTest::TearDown();
    }
    IUnknown* group_ = nullptr;
    ComHolder<IDimensionsAuto> dimensions_;
};

TEST_F(DimensionCollection, CountsOnlyDimensions)
{
    LONG count = -1;
    EXPECT_TRUE(SUCCEEDED(dimensions_->get_Count(&count)));
    EXPECT_EQ(count, 2) << "the leader is not counted";
    ComHolder<IUnknown> items;
    ASSERT_EQ(dimensions_->get__NewEnum(items.put()), S_OK);
    ComHolder<IEnumVARIANT> walk;
    ASSERT_EQ(items->QueryInterface(IID_IEnumVARIANT, walk.put_void()), S_OK);
    VARIANT got[3];
    // All three variants are initialised because only two get filled, and VariantClear below runs
    // on the third as well.
    for (VARIANT& v : got)
        VariantInit(&v);
    ULONG fetched = 0;
    // Asking for one more than the two dimensions makes a wrongly included leader visible as a
    // third item.
    EXPECT_EQ(walk->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    for (VARIANT& v : got)
        VariantClear(&v);
}

TEST_F(DimensionCollection, SimplePropertiesStoreWhatTheyAreGiven)
{
    // The getters must overwrite -1, so the zeros and the 2 below are values really stored in a
    // new collection.
    SHORT s = -1;
    LONG l = -1;
    EXPECT_EQ(dimensions_->get_DrivingDefault(&s), S_OK);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(dimensions_->get_Mode(&l), S_OK);
    EXPECT_EQ(l, 2) << "the mode starts at 2";
    EXPECT_EQ(dimensions_->get_Flag(&s), S_OK);
    EXPECT_EQ(s, 0);
    struct Case {
        SHORT driving;
        LONG mode;
        SHORT flag;
        const char* why;
    };
    // The second row goes outside any sensible range, down to the lowest SHORT. Values come back
    // as given, so -5 is not turned into a plain true.
    const Case cases[] = {
        {1, 3, 7, "ordinary values"},
        {-5, -1, -32768, "values are not checked"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dimensions_->put_DrivingDefault(c.driving), S_OK) << c.why;
        EXPECT_EQ(dimensions_->put_Mode(c.mode), S_OK) << c.why;
        EXPECT_EQ(dimensions_->put_Flag(c.flag), S_OK) << c.why;
        EXPECT_EQ(dimensions_->get_DrivingDefault(&s), S_OK);
        EXPECT_EQ(s, c.driving) << c.why;
        EXPECT_EQ(dimensions_->get_Mode(&l), S_OK);
        EXPECT_EQ(l, c.mode) << c.why;
        EXPECT_EQ(dimensions_->get_Flag(&s), S_OK);
        EXPECT_EQ(s, c.flag) << c.why;
    }
    EXPECT_EQ(dimensions_->get_DrivingDefault(nullptr), E_POINTER);
    EXPECT_EQ(dimensions_->get_Mode(nullptr), E_POINTER);
    EXPECT_EQ(dimensions_->get_Flag(nullptr), E_POINTER);
    EXPECT_EQ(dimensions_->Reserved14(0), E_NOTIMPL);
    EXPECT_EQ(dimensions_->Reserved15(&l), E_NOTIMPL);
}

TEST_F(DimensionCollection, ReferenceLineMustBeALine)
{
    FakeElement planar(IID_PlanarLine);
    FakeElement spatial(IID_SpatialLine);
    FakeElement arc(IID_PlanarArc);
    // A non-null start shows that the getter clears its out pointer even though S_FALSE counts as
    // success.
    IDispatch* got = reinterpret_cast<IDispatch*>(&arc);
    EXPECT_EQ(dimensions_->get_ReferenceLine(&got), S_FALSE) << "none is set";
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(dimensions_->get_ReferenceLine(nullptr), E_POINTER);
    struct Case {
        IUnknown* object;
        HRESULT expected;
        const char* why;
    };
    // The order matters, since each put acts on what the previous one left. Planar is set first so
    // that spatial has a line to replace.
    const Case cases[] = {
        {nullptr, E_POINTER, "no object"},
        {&arc, E_INVALIDARG, "an arc is no line"},
        {&planar, S_OK, "a planar line"},
        {&spatial, S_OK, "a spatial line replaces it"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dimensions_->put_ReferenceLine(c.object), c.expected) << c.why;
    EXPECT_EQ(planar.refs(), 1) << "the replaced line is released";
    EXPECT_EQ(arc.refs(), 1) << "a refused object is not kept";
    // One reference is the test's and one the collection's. Planar went from 1 to 2 and back to 1
    // when spatial took its place.
    EXPECT_EQ(spatial.refs(), 2) << "the collection holds its line";
    EXPECT_EQ(dimensions_->ClearReferenceLine(), S_OK);
    EXPECT_EQ(spatial.refs(), 1) << "clearing releases it";
    EXPECT_EQ(dimensions_->get_ReferenceLine(&got), S_FALSE) << "and none is set again";
    EXPECT_EQ(dimensions_->ClearReferenceLine(), S_OK) << "clearing nothing is fine";
    // The line is set again, bringing its count to 2, so that the end of the collection has
    // something to release.
    EXPECT_EQ(dimensions_->put_ReferenceLine(&spatial), S_OK);
    dimensions_.Reset();
    EXPECT_EQ(spatial.refs(), 1) << "and lets it go with itself";
}

}  // namespace
