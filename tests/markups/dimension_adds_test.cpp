// The adds of the dimension collection: new dimensions on one, two or three elements, with their
// attach-kind checks, record initialisation, attachments, key points and the creator's steps.
#include "markups_fixture.h"

#include "dimensions/attachment_enum.h"
#include "dimensions/dimension_collection.h"
#include "dimensions/dimension_properties.h"
#include "planekit.h"

namespace {

using namespace dimensions;

constexpr CLSID kPlanarLineClass = {0x0D1D0D1D, 6, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kSpatialLineClass = {0x0D1D0D1D, 6, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kPlanarArcClass = {0x0D1D0D1D, 6, 3, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kSpatialEllipseClass = {0x0D1D0D1D, 6, 4, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kCurveBClass = {0x0D1D0D1D, 6, 5, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kReferenceClass = {0x0D1D0D1D, 6, 6, {1, 2, 3, 4, 5, 6, 7, 8}};

// Each test works on a collection made for a fresh group. Elements come from Make and stay owned
// by the fixture, while the dimensions are held by the document, so a test compares the document's
// object count to see whether an add left something behind.
class DimensionAdds : public MarkupsTest {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        host::RegisterNativeClass(kPlanarLineClass, "PlanarLine", {IID_PlanarLine}, 0);
        host::RegisterNativeClass(kSpatialLineClass, "SpatialLine", {IID_SpatialLine}, 0);
        host::RegisterNativeClass(kPlanarArcClass, "PlanarArc", {IID_PlanarArc}, 0);
        host::RegisterNativeClass(kSpatialEllipseClass, "SpatialEllipse", {IID_SpatialEllipse}, 0);
        host::RegisterNativeClass(kCurveBClass, "CurveB", {IID_PlanarCurveB}, 0);
        // This class answers as a planar line and as a dimension reference, so it passes the line
        // checks and yet counts as a referenced element.
        host::RegisterNativeClass(kReferenceClass, "ReferenceElement", {IID_PlanarLine, IID_IDimensionReference}, 0);
        group_ = host::NewGroup("Sheet1");
        ComHolder<IUnknown> object;
        ASSERT_EQ(MakeObject(CLSID_DimensionsAuto, group_, object.put()), S_OK);
        ASSERT_EQ(object->QueryInterface(IID_IDimensionsAuto, dimensions_.put_void()), S_OK);
        // Creating the collection goes through the host as well; the journal is emptied so that it
        // holds the test's own calls.
        host::ClearJournal();
    }
    void TearDown() override
    {
        // The collection goes first, then the elements it may refer to, and the host last, because
        // the releases still need it.
        dimensions_.Reset();
        for (IUnknown* object : held_)
            object->Release();
        MarkupsTest::TearDown();
    }
    // The fixture keeps the reference in held_ and drops it in TearDown, so tests must not release
    // what they get here.
    IUnknown* Make(const CLSID& cls)
    {
        IUnknown* object = host::NewNative(cls);
        held_.push_back(object);
        return object;
    }
    // A line given as a root point, a direction and a parameter range along it: (1, 1), (0, 1), 0
    // to 10 runs from (1, 1) to (1, 11).
    IUnknown* PlanarLine(double x, double y, double dx, double dy, double start, double end)
    {
        IUnknown* line = Make(kPlanarLineClass);
        GLine2d record = {};
        record.rootPoint = BuildPosition2d(x, y);
        record.direction = BuildUnitVector2d(dx, dy);
        record.start = start;
        record.end = end;
        host::SetElementGeometry(line, IID_PlanarLine, &record, sizeof record);
        return line;
    }
    // The native dimension behind a new dimension's dispatch interface (the document holds it).
    static IUnknown* NativeOf(IDispatch* wrapper)
    {
        ComHolder<IUnknown> native;
        // IUnknown of the aggregated wrapper is the native object's own. The holder gives its
        // reference back on return, so the result is borrowed, and it is null for a null wrapper
        // or a failed query.
        if (wrapper == nullptr || FAILED(wrapper->QueryInterface(IID_IUnknown, native.put_void())))
            return nullptr;
        return native.get();
    }
    using Add = HRESULT (STDMETHODCALLTYPE IDimensionsAuto::*)(IUnknown*, IDispatch**);

    IUnknown* group_ = nullptr;
    ComHolder<IDimensionsAuto> dimensions_;
    std::vector<IUnknown*> held_;
};

TEST_F(DimensionAdds, OneElementAddsCheckTheKindAndMapTheType)
{
    struct Case {
        Add add;
        const CLSID* elementClass;
        HRESULT expected;
        unsigned recordType;
        const char* why;
    };
    // The number of the add is not always the stored type: a planar arc turns Add1 into 6 and Add3
    // into 7, while Add5 on the same class stays 5.
    const Case cases[] = {
        {&IDimensionsAuto::Add1, &kPlanarLineClass, S_OK, 1, "Add1 of a line"},
        {&IDimensionsAuto::Add1, &kPlanarArcClass, S_OK, 6, "Add1 of an arc is made as type 6"},
        {&IDimensionsAuto::Add3, &kPlanarArcClass, S_OK, 7, "Add3 of an arc is made as type 7"},
        {&IDimensionsAuto::Add2, &kSpatialEllipseClass, S_OK, 2, "Add2 takes a spatial ellipse"},
        {&IDimensionsAuto::Add4, &kSpatialEllipseClass, E_INVALIDARG, 0, "Add4 does not"},
        {&IDimensionsAuto::Add5, &kPlanarArcClass, S_OK, 5, "Add5 of an arc"},
        {&IDimensionsAuto::Add2, &kPlanarLineClass, E_INVALIDARG, 0, "Add2 takes no line"},
    };
    for (const Case& c : cases) {
        IUnknown* element = Make(*c.elementClass);
        const std::size_t before = host::DocumentObjectCount();
        host::ClearJournal();
        IDispatch* out = nullptr;
        ASSERT_EQ((dimensions_.get()->*c.add)(element, &out), c.expected) << c.why;
        if (FAILED(c.expected)) {
            EXPECT_EQ(out, nullptr) << c.why;
            EXPECT_EQ(host::DocumentObjectCount(), before) << c.why << ": nothing made";
            EXPECT_EQ(JournalCount("VCoCreateInstance"), 0) << c.why;
            continue;
        }
        ASSERT_NE(out, nullptr) << c.why;
        IUnknown* native = NativeOf(out);
        EXPECT_EQ(host::DocumentObjectCount(), before + 1) << c.why;
        EXPECT_TRUE(host::Announced(native)) << c.why;
        const auto record = host::RecordOf(native);
        EXPECT_EQ(record[kKind], c.recordType) << c.why;
        // Type 2 of InitDimensionData: bit 0 of flags A set, bit 1 clear.
        EXPECT_EQ(records::GetU16(record.data(), kFlagsA) & 3u, 1u) << c.why;
        const auto attached = host::AttachmentsOf(native);
        ASSERT_EQ(attached.size(), 1u) << c.why;
        EXPECT_EQ(attached[0].element, element) << c.why;
        EXPECT_EQ(attached[0].flags, kAttachSingle) << c.why;
        EXPECT_NE(host::StyleOf(native), nullptr) << c.why << ": the default style is applied";
        // The creator's order: attachments and style before the announcement.
        EXPECT_LT(JournalIndex("IDimensionAttach::SetAttachments"), JournalIndex("NotifyAdded")) << c.why;
        EXPECT_LT(JournalIndex("IDimensionData::Initialise"), JournalIndex("IDimensionAttach::SetAttachments"))
            << c.why;
        out->Release();
    }
}

TEST_F(DimensionAdds, Add3PutsKeyPoint1AtTheMiddleOfALine)
{
    IUnknown* spatial = Make(kSpatialLineClass);
    // Root, direction and the parameters t0 and t1. The middle is at (2 + 6) / 2 = 4, which along
    // +x from the origin is (4, 0, 0).
    SpatialLineRecord line = {{0, 0, 0}, {1, 0, 0}, 2.0, 6.0};
    host::SetElementGeometry(spatial, IID_SpatialLine, &line, sizeof line);
    struct Case {
        IUnknown* element;
        Add add;
        std::size_t points;
        double x, y, z;
        const char* why;
    };
    // For the planar line the ratio 0.5 of 0 to 10 is parameter 5, and (1, 1) + 5 * (0, 1) = (1,
    // 6). The third row uses an equal line with Add1 to show that the point comes from the add,
    // not from the element.
    const Case cases[] = {
        {spatial, &IDimensionsAuto::Add3, 1, 4, 0, 0, "a spatial line from t0 = 2 to t1 = 6 along +x"},
        {PlanarLine(1, 1, 0, 1, 0, 10), &IDimensionsAuto::Add3, 1, 1, 6, 0, "a planar line: the point at ratio 0.5"},
        {PlanarLine(1, 1, 0, 1, 0, 10), &IDimensionsAuto::Add1, 0, 0, 0, 0, "only type 3 gets a key point"},
    };
    for (const Case& c : cases) {
        ComHolder<IDispatch> out;
        ASSERT_EQ((dimensions_.get()->*c.add)(c.element, out.put()), S_OK) << c.why;
        const auto points = host::KeyPointsOf(NativeOf(out.get()));
        ASSERT_EQ(points.size(), c.points) << c.why;
        if (c.points == 0)
            continue;
        EXPECT_EQ(points[0].which, 1) << c.why;
        EXPECT_NEAR(points[0].x, c.x, 1e-12) << c.why;
        EXPECT_NEAR(points[0].y, c.y, 1e-12) << c.why;
        EXPECT_NEAR(points[0].z, c.z, 1e-12) << c.why;
    }
    // A line without geometry can not give its middle: the add fails and leaves nothing.
    const std::size_t before = host::DocumentObjectCount();
    ComHolder<IDispatch> out;
    // The geometry is read late: in the call list of AFailureAtAnyHostCallLeavesNoDimension it
    // comes after IDocument::AddObject. The dimension is therefore already in the document when
    // the read fails, and the unchanged count shows that it was taken out again.
    EXPECT_EQ(dimensions_->Add3(Make(kPlanarLineClass), out.put()), E_FAIL);
    EXPECT_EQ(host::DocumentObjectCount(), before);
}

TEST_F(DimensionAdds, CollectionDefaultsReachTheNewDimension)
{
    IUnknown* parent = host::NewGroup("Details");
    ASSERT_EQ(dimensions_->put_PlacementParent(parent), S_OK);
    ASSERT_EQ(dimensions_->put_DrivingDefault(1), S_OK);
    ComHolder<IDispatch> out;
    ASSERT_EQ(dimensions_->Add1(Make(kPlanarLineClass), out.put()), S_OK);
    IUnknown* native = NativeOf(out.get());
    EXPECT_EQ(host::SerialOf(host::PlacementParentOf(native)), host::SerialOf(parent));
    const auto record = host::RecordOf(native);
    // The default of 1 is stored twice, as a two-bit field in flags C and in flags D, with bit 0
    // set and bit 1 clear in both.
    EXPECT_EQ(records::GetU32(record.data(), kFlagsC) & 3u, 1u) << "driving";
    EXPECT_EQ(records::GetU32(record.data(), kFlagsD) & 3u, 1u) << "driving";
    EXPECT_EQ(JournalCount("SolveConstraint"), 0) << "a new dimension is not solved here";
    EXPECT_LT(JournalIndex("SetPlacementParent"), JournalIndex("IDimensionData::SetDriving"));
    EXPECT_LT(JournalIndex("IDimensionData::SetDriving"), JournalIndex("NotifyAdded"));
}

TEST_F(DimensionAdds, AddBetweenPlacesKeyPoint1HalfwayForMode1)
{
    struct Case {
        // Picks the method, AddBetween1 or AddBetween3. It is not the mode set by put_Mode; the
        // collection keeps its default mode, 2, in both rows.
        bool mode1;
        const char* why;
    };
    for (const Case& c : {Case{true, "AddBetween1"}, Case{false, "AddBetween3 sets no key point"}}) {
        IUnknown* a = Make(kPlanarLineClass);
        IUnknown* b = Make(kPlanarArcClass);
        ComHolder<IDispatch> out;
        // An element is followed by its position and a flag. Here a is at (0, 0, 0) with flag 1
        // and b at (4, 2, 6) with flag 0, which come back below as kAttachCallerFlag and 0.
        const HRESULT hr = c.mode1 ? dimensions_->AddBetween1(a, 0, 0, 0, 1, b, 4, 2, 6, 0, out.put())
                                   : dimensions_->AddBetween3(a, 0, 0, 0, 1, b, 4, 2, 6, 0, out.put());
        ASSERT_EQ(hr, S_OK) << c.why;
        IUnknown* native = NativeOf(out.get());
        const auto record = host::RecordOf(native);
        EXPECT_EQ(record[kKind], c.mode1 ? 1 : 3) << c.why;
        // The collection's mode (2) is the type: bit 0 of flags A set, bit 1 clear.
        EXPECT_EQ(records::GetU16(record.data(), kFlagsA) & 3u, 1u) << c.why;
        const auto attached = host::AttachmentsOf(native);
        ASSERT_EQ(attached.size(), 2u) << c.why;
        EXPECT_EQ(attached[0].flags, kAttachCallerFlag) << c.why;
        EXPECT_EQ(attached[1].flags, 0u) << c.why;
        EXPECT_EQ(attached[1].position[2], 6.0) << c.why;
        const auto points = host::KeyPointsOf(native);
        if (c.mode1) {
            ASSERT_EQ(points.size(), 1u) << c.why;
            // Halfway between (0, 0, 0) and (4, 2, 6) is (2, 1, 3).
            EXPECT_NEAR(points[0].x, 2, 1e-12);
            EXPECT_NEAR(points[0].y, 1, 1e-12);
            EXPECT_NEAR(points[0].z, 3, 1e-12);
        } else {
            EXPECT_TRUE(points.empty()) << c.why;
        }
    }
}

TEST_F(DimensionAdds, AddBetweenRefusalsLeaveNothingBehind)
{
    IUnknown* line = Make(kPlanarLineClass);
    IUnknown* curve = Make(kCurveBClass);
    IUnknown* plain = Make(CLSID_Style);  // answers no element kind
    struct Case {
        bool between1;
        LONG mode;
        IUnknown* first;
        IUnknown* second;
        HRESULT expected;
        const char* why;
    };
    // Two checks belong to AddBetween1 alone: the curve of kind B and the reference line for mode
    // 3. The paired AddBetween3 rows pass the same elements and mode and expect S_OK.
    const Case cases[] = {
        {true, 2, curve, line, E_NOTIMPL, "AddBetween1 refuses a curve of kind B"},
        {true, 2, line, curve, E_NOTIMPL, "as its second element too"},
        {false, 2, line, curve, S_OK, "AddBetween3 checks no kind"},
        {true, 2, line, nullptr, E_POINTER, "a missing element"},
        {false, 2, line, plain, E_NOINTERFACE, "an element of no kind"},
        {true, 3, line, line, E_FAIL, "mode 3 needs a reference line"},
        {false, 3, line, line, S_OK, "but only for mode 1"},
    };
    for (const Case& c : cases) {
        // The mode stays on the collection from one row to the next, so each row puts its own.
        ASSERT_EQ(dimensions_->put_Mode(c.mode), S_OK);
        const std::size_t before = host::DocumentObjectCount();
        host::ClearJournal();
        IDispatch* out = nullptr;
        const HRESULT hr = c.between1 ? dimensions_->AddBetween1(c.first, 0, 0, 0, 0, c.second, 1, 0, 0, 0, &out)
                                      : dimensions_->AddBetween3(c.first, 0, 0, 0, 0, c.second, 1, 0, 0, 0, &out);
        EXPECT_EQ(hr, c.expected) << c.why;
        if (FAILED(c.expected)) {
            EXPECT_EQ(out, nullptr) << c.why;
            EXPECT_EQ(host::DocumentObjectCount(), before) << c.why;
            EXPECT_EQ(JournalCount("VCoCreateInstance"), 0) << c.why << ": refused before anything is made";
        } else if (out != nullptr) {
            out->Release();
        }
    }
    ComHolder<IDispatch> out;
    // The collection is still in mode 3 without a reference line, which gave E_FAIL for these same
    // two elements in the table. E_POINTER here shows that the out pointer is tested before the
    // reference line.
    EXPECT_EQ(dimensions_->AddBetween1(line, 0, 0, 0, 0, line, 1, 0, 0, 0, nullptr), E_POINTER);
}

TEST_F(DimensionAdds, ReferenceLineAndReferencedElements)
{
    IUnknown* line = Make(kPlanarLineClass);
    IUnknown* reference = Make(kReferenceClass);
    IUnknown* along = Make(kPlanarLineClass);
    IUnknown* parent = host::NewGroup("Details");
    // Parent, mode and reference line stay set for both blocks, so their absence in the second one
    // comes from the referenced element and not from missing settings.
    ASSERT_EQ(dimensions_->put_PlacementParent(parent), S_OK);
    ASSERT_EQ(dimensions_->put_Mode(3), S_OK);
    ASSERT_EQ(dimensions_->put_ReferenceLine(along), S_OK);
    {
        ComHolder<IDispatch> out;
        ASSERT_EQ(dimensions_->AddBetween1(line, 0, 0, 0, 0, line, 2, 0, 0, 0, out.put()), S_OK);
        IUnknown* native = NativeOf(out.get());
        EXPECT_EQ(host::ReferenceLineOf(native), along) << "mode 3 measures along the reference line";
        EXPECT_EQ(host::SerialOf(host::PlacementParentOf(native)), host::SerialOf(parent));
        const auto record = host::RecordOf(native);
        // Bit 2 of flags C, mask 4, is the one that differs between a plain and a referenced
        // dimension: 0 here and 4 in the next block.
        EXPECT_EQ(records::GetU32(record.data(), kFlagsC) & 4u, 0u) << "not referenced: no initial value";
        // The collection's mode 3 as the type: bit 0 of flags A clear, bit 1 set.
        EXPECT_EQ(records::GetU16(record.data(), kFlagsA) & 3u, 2u);
    }
    {
        ComHolder<IDispatch> out;
        // Only the second element changes from the block above. It answers IDimensionReference,
        // and its presence is enough to make the whole dimension a referenced one.
        ASSERT_EQ(dimensions_->AddBetween1(line, 0, 0, 0, 0, reference, 2, 0, 0, 0, out.put()), S_OK);
        IUnknown* native = NativeOf(out.get());
        EXPECT_EQ(host::ReferenceLineOf(native), nullptr) << "a referenced dimension takes no reference line";
        EXPECT_EQ(host::PlacementParentOf(native), nullptr) << "nor a placement parent";
        const auto record = host::RecordOf(native);
        EXPECT_EQ(records::GetU32(record.data(), kFlagsC) & 4u, 4u) << "referenced: with the initial value";
    }
}

TEST_F(DimensionAdds, AddByThreeRefusesReferencedElements)
{
    IUnknown* a = Make(kPlanarLineClass);
    IUnknown* b = Make(kPlanarArcClass);
    IUnknown* reference = Make(kReferenceClass);
    struct Case {
        IUnknown* third;
        HRESULT expected;
        const char* why;
    };
    // The first two elements are plain in all rows. The reference class also answers as a planar
    // line, so its refusal is due to IDimensionReference and not to its kind; AddBetween1 takes
    // the same class.
    const Case cases[] = {
        {b, S_OK, "three plain elements"},
        {reference, E_INVALIDARG, "a referenced element is refused"},
        {nullptr, E_POINTER, "a missing element"},
    };
    for (const Case& c : cases) {
        const std::size_t before = host::DocumentObjectCount();
        IDispatch* out = nullptr;
        EXPECT_EQ(dimensions_->AddByThree(a, 1, 0, 0, 1, b, 2, 0, 0, 0, c.third, 3, 0, 0, 1, &out), c.expected)
            << c.why;
        if (FAILED(c.expected)) {
            EXPECT_EQ(out, nullptr) << c.why;
            EXPECT_EQ(host::DocumentObjectCount(), before) << c.why;
            continue;
        }
        ASSERT_NE(out, nullptr);
        IUnknown* native = NativeOf(out);
        EXPECT_EQ(host::RecordOf(native)[kKind], 3);
        const auto attached = host::AttachmentsOf(native);
        ASSERT_EQ(attached.size(), 3u);
        // The third element went in as (3, 0, 0) with flag 1, so its x and its flag must come back
        // at index 2.
        EXPECT_EQ(attached[2].position[0], 3.0);
        EXPECT_EQ(attached[2].flags, kAttachCallerFlag);
        out->Release();
    }
}

TEST_F(DimensionAdds, AFailureAtAnyHostCallLeavesNoDimension)
{
    IUnknown* parent = host::NewGroup("Details");
    // The parent, the driving default and a spatial line with geometry are all given so that the
    // steps depending on them, such as SetPlacementParent and the key point, are part of the run.
    ASSERT_EQ(dimensions_->put_PlacementParent(parent), S_OK);
    ASSERT_EQ(dimensions_->put_DrivingDefault(1), S_OK);
    IUnknown* spatial = Make(kSpatialLineClass);
    SpatialLineRecord line = {{0, 0, 0}, {0, 1, 0}, 0.0, 2.0};
    host::SetElementGeometry(spatial, IID_SpatialLine, &line, sizeof line);
    // A first add makes the document's default style "Normal".
    {
        ComHolder<IDispatch> first;
        // This first dimension and the style are already counted in before, and the loop then
        // finds the style instead of making it.
        ASSERT_EQ(dimensions_->Add3(spatial, first.put()), S_OK);
    }
    // Every host call of an Add3 on a line, in the order it makes them.  A default style that
    // can not be read is made afresh by design, so that call is not among them.
    const char* const calls[] = {
        "VCoCreateInstance",
        "GetObjectWrapper",
        "CreateAggregatedDispatch",
        "AttachAggregatedWrapper",
        "GetApplicationObject",
        "IApplication::GetActiveDocument",
        "IDocument::GetDefaultGroup",
        "IDocument::AddObject",
        "SetObjectParent",
        "GetObjectDocument",
        "GetDocumentRoot",
        "IObjectGroup::GetMember",
        "IStyleData::GetData",
        "IDimensionData::Initialise",
        "IDimensionData::GetData",
        "IDimensionData::SetData",
        "IDimensionAttach::SetAttachments",
        "IStyleApply::Apply",
        "SetPlacementParent",
        "IDimensionData::SetDriving",
        "IElementGeometry::GetGeometry",
        "IDimensionData::SetKeyPoint",
        "NotifyAdded",
        "CommitModifications",
    };
    const std::size_t before = host::DocumentObjectCount();
    for (const char* call : calls) {
        host::ClearFailures();
        // Arms the first call of that name to fail with E_ABORT. A call that an add makes more
        // than once is thus tested at its first use.
        host::FailCall(call, 1, E_ABORT);
        IDispatch* out = nullptr;
        const HRESULT hr = dimensions_->Add3(spatial, &out);
        // Guards the list itself: if Add3 stopped making one of these calls, the row would
        // otherwise meet no failure at all and prove nothing.
        EXPECT_EQ(host::Fired(), 1) << call << " was not made";
        host::ClearFailures();
        // Any failure code is accepted, since a step on the way may answer with its own code
        // instead of E_ABORT.
        EXPECT_TRUE(FAILED(hr)) << call << " failed but the add answered " << hr;
        EXPECT_EQ(out, nullptr) << call;
        // The late entries matter most, because NotifyAdded and CommitModifications fail when the
        // dimension is already in the document and must be removed again.
        EXPECT_EQ(host::DocumentObjectCount(), before) << call << " left a dimension behind";
        if (out != nullptr)
            out->Release();
    }
    IDispatch* out = nullptr;
    // With no failure armed the same collection still adds, so the aborted runs left it usable,
    // and the count rises by exactly one.
    ASSERT_EQ(dimensions_->Add3(spatial, &out), S_OK);
    EXPECT_EQ(host::DocumentObjectCount(), before + 1);
    out->Release();
}

}  // namespace
