// The methods of a dimension beyond its record fields: driving with its solve and revert, the
// arc defaults of property 5, the key points with the snap to the reference axes, the hit test
// and the reference record.
#include "markups_fixture.h"

#include "dimensions/dimension_auto.h"
#include "planekit.h"

#include <cmath>

namespace {

using namespace dimensions;

// The five ids differ only in their third field, which is enough to register five separate element
// classes.
constexpr CLSID kArcClass = {0x0D1D0D1D, 5, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kEllipseClass = {0x0D1D0D1D, 5, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kLineClass = {0x0D1D0D1D, 5, 3, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kCurveBClass = {0x0D1D0D1D, 5, 4, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kSpatialCurveBClass = {0x0D1D0D1D, 5, 5, {1, 2, 3, 4, 5, 6, 7, 8}};

constexpr double kPi = 3.14159265358979323846;

// Holds one native dimension with its wrapper and the interface under test. Tests write the native
// record directly through the host, call face_, then read the record and the journal of host calls
// to see what was done and in which order.
class DimensionMethods : public MarkupsTest {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        // Each class is registered with the single element kind its objects support, so the class
        // chosen in Make settles how the dimension sees the element.
        host::RegisterNativeClass(kArcClass, "ArcElement", {IID_PlanarArc}, 0);
        host::RegisterNativeClass(kEllipseClass, "EllipseElement", {IID_PlanarEllipse}, 0);
        host::RegisterNativeClass(kLineClass, "LineElement", {IID_PlanarLine}, 0);
        host::RegisterNativeClass(kCurveBClass, "CurveBElement", {IID_PlanarCurveB}, 0);
        host::RegisterNativeClass(kSpatialCurveBClass, "SpatialCurveBElement", {IID_SpatialCurveB}, 0);
        native_ = host::NewNative(CLSID_Dimension);
        ASSERT_EQ(GetObjectWrapper(&CLSID_DimensionAuto, native_, link_.put()), S_OK);
        ASSERT_EQ(link_->QueryInterface(IID_IDimensionAuto, face_.put_void()), S_OK);
        // Creating the wrapper may already have made host calls. Clearing the journal leaves only
        // those a test causes.
        host::ClearJournal();
    }
    void TearDown() override
    {
        // The wrapper's interfaces go first, then the native dimension, then the attached elements
        // and styles, and only then the base fixture. Nothing is released while something made on
        // top of it is still held here.
        face_.Reset();
        link_.Reset();
        native_->Release();
        for (IUnknown* object : held_)
            object->Release();
        MarkupsTest::TearDown();
    }
    // The returned pointer is borrowed. The reference belongs to held_ until TearDown, so tests
    // must not release it.
    IUnknown* Make(const CLSID& cls)
    {
        IUnknown* object = host::NewNative(cls);
        held_.push_back(object);
        return object;
    }
    // A planar circle as an arc or an ellipse element, attached to the dimension.
    IUnknown* AttachCircle(bool arc, double cx, double cy, double radius)
    {
        IUnknown* element = Make(arc ? kArcClass : kEllipseClass);
        if (arc) {
            GArc2d record = {};
            record.center = BuildPosition2d(cx, cy);
            // The length of the major axis is the radius. With the ratio 1 and angles from 0 to a
            // full turn the arc is a whole circle.
            record.majorAxis = BuildVector2d(radius, 0);
            record.minorMajorRatio = 1.0;
            record.orientation = 1;
            record.startAngle = 0.0;
            record.endAngle = 2 * kPi;
            host::SetElementGeometry(element, IID_PlanarArc, &record, sizeof record);
        } else {
            GEllipse2d record = {};
            record.center = BuildPosition2d(cx, cy);
            // The ellipse's major axis points along y and its minor radius is half as long. Code
            // that read only the x component, or took the minor radius, would get 0 or 5 instead
            // of 10 for a radius of 10.
            record.majorAxis = BuildVector2d(0, radius);
            record.minorMajorRatio = 0.5;
            record.orientation = 1;
            host::SetElementGeometry(element, IID_PlanarEllipse, &record, sizeof record);
        }
        host::SetAttachments(native_, {{element, arc ? IID_PlanarArc : IID_PlanarEllipse}});
        return element;
    }
    // Replaces the whole record. Flags C and D default to zero, which means not driving.
    void SetRecord(unsigned kind, uint16_t flagsA, uint16_t flagsB, uint32_t flagsC = 0, uint32_t flagsD = 0)
    {
        std::vector<BYTE> bytes(sizeof(DimensionRecord), 0);
        // Bytes the server does not own keep what they hold.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<BYTE>(0xA0 + i);
        bytes[kKind] = static_cast<BYTE>(kind);
        records::PutU16(bytes.data(), kFlagsA, flagsA);
        records::PutU16(bytes.data(), kFlagsB, flagsB);
        records::PutU32(bytes.data(), kFlagsC, flagsC);
        records::PutU32(bytes.data(), kFlagsD, flagsD);
        host::SetRecord(native_, bytes);
    }
    bool Driving() const
    {
        const auto r = host::RecordOf(native_);
        // Bit 0 in either of the two flag words is enough to count as driving.
        return ((records::GetU32(r.data(), kFlagsC) | records::GetU32(r.data(), kFlagsD)) & 1u) != 0;
    }
    // Gives the dimension a style whose parameter 24 (the double at byte 96) is `parameter24`.
    void GiveStyle(double parameter24)
    {
        IUnknown* style = Make(CLSID_Style);
        std::vector<BYTE> bytes(sizeof(StyleRecord), 0);
        records::PutDouble(bytes.data(), 96, parameter24);
        host::SetRecord(style, bytes);
        host::UseStyle(native_, style);
    }
    // Tells whether the latest log entry carries flag 0. It says nothing about when the entry was
    // made, so a test that needs a new one compares the number of entries as well.
    static bool Logged() { return !host::LogFlags().empty() && host::LogFlags().back() == 0; }

    IUnknown* native_ = nullptr;
    ComHolder<IUnknown> link_;
    ComHolder<IDimensionAuto> face_;
    std::vector<IUnknown*> held_;
};

TEST_F(DimensionMethods, DrivingSolvesAndAnySolverFailureRevertsWithoutCommit)
{
    struct Case {
        HRESULT solver;
        HRESULT expected;
        bool driving;
        const char* why;
    };
    const Case cases[] = {
        {S_OK, S_OK, true, "a solved constraint is committed"},
        {HOST_E_CONSTRAINT_UNSOLVABLE, HOST_E_CONSTRAINT_UNSOLVABLE, false, "an unsolvable constraint is reported"},
        {E_OUTOFMEMORY, E_OUTOFMEMORY, false, "any other solver failure reverts as well"},
    };
    // Each round starts again from a driven record and an empty journal, so positions and counts
    // belong to that round alone.
    for (const Case& c : cases) {
        SetRecord(1, 0, 0, 2u, 2u);  // driven, with property 3 on
        AttachCircle(true, 0, 0, 1);
        host::SetSolverAnswer(c.solver);
        host::ClearJournal();
        const long logsBefore = static_cast<long>(host::LogFlags().size());
        EXPECT_EQ(face_->PutDriving(1), c.expected) << c.why;
        EXPECT_EQ(Driving(), c.driving) << c.why;
        const long announce = JournalIndex("NotifyBeforeModify");
        const long drive = JournalIndex("IDimensionData::SetDriving");
        const long solve = JournalIndex("SolveConstraint");
        // The announcement must be found first, as a negative index would pass the less-than check
        // that follows.
        ASSERT_GE(announce, 0) << c.why;
        EXPECT_LT(announce, drive) << c.why << ": announced before the write";
        EXPECT_LT(drive, solve) << c.why;
        if (SUCCEEDED(c.expected)) {
            EXPECT_GT(JournalIndex("CommitModifications"), solve) << c.why;
            EXPECT_EQ(JournalCount("IDimensionData::SetDriving"), 1) << c.why;
            // Driving excludes property 3.
            SHORT property3 = -1;
            // The record began with property 3 on, so the 0 read here is the effect of turning
            // driving on.
            EXPECT_EQ(face_->get_Property3(&property3), S_OK);
            EXPECT_EQ(property3, 0) << c.why;
        } else {
            EXPECT_EQ(JournalCount("CommitModifications"), 0) << c.why << ": nothing is committed";
            // The search starts at the solve and so skips the first SetDriving. Finding another
            // one proves that the write was taken back after the solver failed.
            EXPECT_GT(JournalIndex("IDimensionData::SetDriving", solve), solve) << c.why << ": reverted";
            EXPECT_GT(static_cast<long>(host::LogFlags().size()), logsBefore) << c.why;
            EXPECT_TRUE(Logged()) << c.why;
        }
    }
    // Three constraints were tried and one was solved, so the host's count is 1 and not 3.
    EXPECT_EQ(host::Solves(), 1);
}

TEST_F(DimensionMethods, DrivingIsRefusedBeforeAnythingIsAnnounced)
{
    struct Case {
        const CLSID* elementClass;
        const IID* kind;
        HRESULT expected;
        const char* why;
    };
    // The first three rows must fail with E_NOTIMPL on account of what is attached. The line shows
    // that the same record is accepted once the attachment allows driving.
    const Case cases[] = {
        {nullptr, nullptr, E_NOTIMPL, "a dimension of nothing"},
        {&kCurveBClass, &IID_PlanarCurveB, E_NOTIMPL, "a planar curve of kind B"},
        {&kSpatialCurveBClass, &IID_SpatialCurveB, E_NOTIMPL, "a spatial curve of kind B"},
        {&kLineClass, &IID_PlanarLine, S_OK, "a line may drive"},
    };
    for (const Case& c : cases) {
        SetRecord(1, 0, 0);
        if (c.elementClass != nullptr)
            host::SetAttachments(native_, {{Make(*c.elementClass), *c.kind}});
        else
            host::SetAttachments(native_, {});
        // The whole record is kept for comparison, so a refusal that touched even one byte is
        // noticed.
        const auto before = host::RecordOf(native_);
        host::ClearJournal();
        EXPECT_EQ(face_->PutDriving(1), c.expected) << c.why;
        if (FAILED(c.expected)) {
            EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0) << c.why;
            EXPECT_EQ(host::RecordOf(native_), before) << c.why;
        } else {
            EXPECT_TRUE(Driving()) << c.why;
        }
    }
}

TEST_F(DimensionMethods, DrivingStateAlreadyHeldOrTurnedOff)
{
    // An arc may drive, so the attachment gives no reason for refusal and the outcome depends on
    // the flags alone.
    AttachCircle(true, 0, 0, 1);
    struct Case {
        uint32_t flagsC, flagsD;
        SHORT flag;
        long writes;
        bool driving;
        const char* why;
    };
    // The number of writes also serves as the number of commits: a request for the state already
    // held does neither, a real change does one of each. The second row asks with -1, which must
    // count as true just as 1 does.
    const Case cases[] = {
        {1u, 0u, 1, 0, true, "driving already (flags C)"},
        {0u, 1u, -1, 0, true, "a client's true on a driving dimension changes nothing"},
        {0u, 0u, 0, 0, false, "driven already"},
        {1u, 1u, 0, 1, false, "turned off: announced, written, committed, no solve"},
    };
    for (const Case& c : cases) {
        SetRecord(1, 0, 0, c.flagsC, c.flagsD);
        host::ClearJournal();
        EXPECT_EQ(face_->PutDriving(c.flag), S_OK) << c.why;
        EXPECT_EQ(JournalCount("IDimensionData::SetDriving"), c.writes) << c.why;
        // Solving belongs to turning driving on. Turning it off leaves nothing to solve, and
        // neither does a request that changes nothing.
        EXPECT_EQ(JournalCount("SolveConstraint"), 0) << c.why;
        EXPECT_EQ(JournalCount("CommitModifications"), c.writes) << c.why;
        EXPECT_EQ(Driving(), c.driving) << c.why;
    }
}

TEST_F(DimensionMethods, DrivingHostFailuresStopTheWrite)
{
    AttachCircle(true, 0, 0, 1);
    struct Case {
        const char* call;
        long drives;
        const char* why;
    };
    // The rows follow the order of the calls inside PutDriving. The third column counts the
    // SetDriving calls in the journal, where a failed call is entered too, hence 1 when SetDriving
    // itself fails.
    const Case cases[] = {
        {"IEnumAttachment::Next", 0, "reading the attachment"},
        {"NotifyBeforeModify", 0, "an announcement that fails writes nothing"},
        {"IDimensionData::SetDriving", 1, "a write that fails is not solved"},
        {"CommitModifications", 1, "the commit's failure is the result"},
    };
    for (const Case& c : cases) {
        SetRecord(1, 0, 0);
        host::ClearJournal();
        host::FailCall(c.call, 1, E_ABORT);
        EXPECT_EQ(face_->PutDriving(1), E_ABORT) << c.why;
        // The failure is removed before the next row, so that each row has just one failing call.
        host::ClearFailures();
        // A failed commit also leaves the count at 1, so there is no second write taking the
        // change back, unlike after a solver failure.
        EXPECT_EQ(JournalCount("IDimensionData::SetDriving"), c.drives) << c.why;
        // The commit comes after the solve, so this is the one row in which a solve is allowed.
        if (std::string(c.call) != "CommitModifications") {
            EXPECT_EQ(JournalCount("SolveConstraint"), 0) << c.why;
        }
        EXPECT_TRUE(Logged()) << c.why;
    }
}

TEST_F(DimensionMethods, Property5TakesTheArcDefaults)
{
    struct Case {
        bool arc;
        double radius;
        double offset;
        const char* why;
    };
    // The offset is minus a tenth of the radius: 4 gives -0.4 and 10 gives -1.0. The second row
    // relies on the length of the ellipse's major axis.
    const Case cases[] = {
        {true, 4.0, -0.4, "an arc's radius"},
        {false, 10.0, -1.0, "an ellipse's major radius"},
    };
    for (const Case& c : cases) {
        GiveStyle(3.5);
        AttachCircle(c.arc, 2, 3, c.radius);
        // Flags B start as 0x5, with bits 0 and 2 set and bit 1 clear. Turning the property on
        // must end at 0x2, so setting bit 1 alone would leave 0x7 and fail.
        SetRecord(2, 0, 0x5);
        const auto before = host::RecordOf(native_);
        host::ClearJournal();
        ASSERT_EQ(face_->PutProperty5(1), S_OK) << c.why;
        const auto r = host::RecordOf(native_);
        EXPECT_EQ(r[kProperty8], 2) << c.why;
        EXPECT_EQ(records::GetFloat(r.data(), kArcScale), 0.25f) << c.why;
        EXPECT_EQ(records::GetFloat(r.data(), kProperty9), 0.5f) << c.why;
        EXPECT_EQ(records::GetFloat(r.data(), kPair1), 0.0f) << c.why;
        EXPECT_EQ(records::GetFloat(r.data(), kPair1 + 4), 3.5f) << c.why << ": style parameter 24";
        // An offset of -0.4 has no exact float, so it is compared with a small tolerance. The
        // values 0.25, 0.5 and 3.5 are exact and can be compared directly.
        EXPECT_FLOAT_EQ(records::GetFloat(r.data(), kArcOffset), static_cast<float>(c.offset)) << c.why;
        EXPECT_EQ(records::GetU16(r.data(), kFlagsB), 0x2) << c.why << ": bit 1 set, bits 0 and 2 cleared";
        // Bytes the server does not own are handed back as they were.
        for (std::size_t at : {3u, 28u, 29u, 30u, 31u, 48u, 52u})
            EXPECT_EQ(r[at], before[at]) << c.why << " byte " << at;
        EXPECT_LT(JournalIndex("NotifyBeforeModify"), JournalIndex("IDimensionData::SetData")) << c.why;
        EXPECT_LT(JournalIndex("IDimensionData::SetData"), JournalIndex("CommitModifications")) << c.why;
        SHORT property5 = 0;
        EXPECT_EQ(face_->get_Property5(&property5), S_OK);
        // The getter returns the masked bit itself, which is 2, and not 1 or -1. Clients should
        // test it for non-zero.
        EXPECT_EQ(property5, 2) << c.why;
    }
}

TEST_F(DimensionMethods, Property5RefusalsAndNoChange)
{
    AttachCircle(true, 0, 0, 1);
    struct Case {
        unsigned kind;
        uint16_t flagsB;
        SHORT flag;
        bool styled;
        HRESULT expected;
        bool written;
        const char* why;
    };
    // The kind is checked before the current state. For kind 1 with the bit set, or kind 3 with it
    // clear, the request is an error even where nothing would need to change.
    const Case cases[] = {
        {2, 0x2, 1, true, S_OK, false, "already on"},
        {2, 0x2, -1, true, S_OK, false, "already on, asked with a client's true"},
        {2, 0x0, 0, true, S_OK, false, "already off"},
        {3, 0x0, 1, true, E_INVALIDARG, false, "a kind without property 5 is refused, not S_FALSE"},
        {1, 0x2, 0, true, E_INVALIDARG, false, "also when turned off"},
        {2, 0x0, 1, false, E_UNEXPECTED, false, "no style to take the defaults from"},
        {2, 0x6, 0, true, S_OK, true, "turned off: the plain defaults"},
    };
    for (const Case& c : cases) {
        if (c.styled)
            GiveStyle(1.0);
        else
            host::UseStyle(native_, nullptr);
        SetRecord(c.kind, 0, c.flagsB);
        const auto before = host::RecordOf(native_);
        host::ClearJournal();
        EXPECT_EQ(face_->PutProperty5(c.flag), c.expected) << c.why;
        EXPECT_EQ(JournalCount("NotifyBeforeModify"), c.written ? 1 : 0) << c.why;
        const auto r = host::RecordOf(native_);
        if (!c.written) {
            EXPECT_EQ(r, before) << c.why;
        } else {
            EXPECT_EQ(r[kProperty8], 2) << c.why;
            EXPECT_EQ(records::GetFloat(r.data(), kProperty9), 0.5f) << c.why;
            // The flags started as 0x6. Turning the property off clears bit 1 and keeps bit 2,
            // whereas turning it on clears bit 2 as well.
            EXPECT_EQ(records::GetU16(r.data(), kFlagsB), 0x4) << c.why;
        }
    }
}

TEST_F(DimensionMethods, KeyPointsAreAnnouncedWrittenAndCommitted)
{
    SetRecord(1, 0, 0);
    ASSERT_EQ(face_->SetKeyPoint3(1, 2, 3, 7), S_OK);
    ASSERT_EQ(face_->SetKeyPoint4(4, 5, 6, -1), S_OK);
    // This method takes a value before the flag, so 42 must arrive as the value and 3 as the flag.
    // The other three methods have no value and report 0.
    ASSERT_EQ(face_->SetKeyPoint2(7, 8, 9, 42, 3), S_OK);
    ASSERT_EQ(face_->SetKeyPoint1(-1, -2, -3, 1), S_OK) << "kind 1 is not snapped";
    const auto points = host::KeyPointsOf(native_);
    // The loop below indexes four points, so a wrong number has to end the test here.
    ASSERT_EQ(points.size(), 4u);
    struct Expect {
        LONG which, flag, value;
        double x, y, z;
    };
    // The rows are in the order of the calls, 3, 4, 2, 1, because the host lists the points as
    // they were set and not by number.
    const Expect expects[] = {{3, 7, 0, 1, 2, 3}, {4, -1, 0, 4, 5, 6}, {2, 3, 42, 7, 8, 9}, {1, 1, 0, -1, -2, -3}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i].which, expects[i].which) << i;
        EXPECT_EQ(points[i].flag, expects[i].flag) << i;
        EXPECT_EQ(points[i].value, expects[i].value) << i;
        EXPECT_EQ(points[i].x, expects[i].x) << i;
        EXPECT_EQ(points[i].y, expects[i].y) << i;
        EXPECT_EQ(points[i].z, expects[i].z) << i;
    }
    EXPECT_EQ(JournalCount("NotifyBeforeModify"), 4);
    EXPECT_EQ(JournalCount("CommitModifications"), 4);
    EXPECT_EQ(JournalCount("IDimensionData::SetData"), 0) << "nothing to snap";

    host::ClearJournal();
    host::FailCall("IDimensionData::SetKeyPoint", 1, E_ABORT);
    EXPECT_EQ(face_->SetKeyPoint4(0, 0, 0, 0), E_ABORT);
    // The host refused the point, so there is no change to commit, and the failure is passed on
    // and logged.
    EXPECT_EQ(JournalCount("CommitModifications"), 0);
    EXPECT_TRUE(Logged());
}

TEST_F(DimensionMethods, KeyPoint1SnapsToTheAxesThroughTheCentre)
{
    // The offset is 3 degrees at a distance of 10 from the centre (1, 2), which puts the first
    // point at about (10.986, 2.523). Snapping projects it onto the axis and gives about (10.986,
    // 2), with z set to 0.
    const double offAxis = 3.0 * kPi / 180.0;  // 3 degrees, inside the 5-degree snap
    const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
    struct Case {
        double axis[3];
        unsigned kind;
        SHORT flag;
        double in[3];
        double out[3];
        unsigned newKind;
        bool flagsACleared;
        const char* why;
    };
    // Flags A are cleared exactly when the kind changes, from 4 to 5 or from 5 to 4. A snapped
    // point ends as kind 5. One that is not snapped keeps its coordinates, z included, and the
    // flag decides: 1 gives kind 5, while 0 and 2 give kind 4.
    const Case cases[] = {
        {{1, 0, 0},
         4,
         0,
         {1 + 10 * std::cos(offAxis), 2 + 10 * std::sin(offAxis), 7},
         {1 + 10 * std::cos(offAxis), 2, 0},
         5,
         true,
         "3 degrees off the reference axis"},
        {{1, 0, 0},
         4,
         0,
         {1 - 10 * std::sin(offAxis), 2 + 10 * std::cos(offAxis), 7},
         {1, 2 + 10 * std::cos(offAxis), 0},
         5,
         true,
         "3 degrees off its normal"},
        {{2, 0, 0},
         5,
         0,
         {1 + 6 * std::cos(offAxis), 2 - 6 * std::sin(offAxis), 0},
         {1 + 6 * std::cos(offAxis), 2, 0},
         5,
         false,
         "the axis is made a unit vector; kind 5 stays, flags A stay"},
        {{c30, s30, 0},
         4,
         0,
         {1 + 5 * c30 - 0.1 * s30, 2 + 5 * s30 + 0.1 * c30, 0},
         {1 + 5 * c30, 2 + 5 * s30, 0},
         5,
         true,
         "a turned reference axis"},
        {{1, 0, 0}, 4, 1, {1 + 5, 2 + 5, 3}, {1 + 5, 2 + 5, 3}, 5, true, "far from both axes, flag 1: kind 5"},
        {{1, 0, 0}, 4, 0, {1 + 5, 2 + 5, 3}, {1 + 5, 2 + 5, 3}, 4, false, "far from both axes, other flag: kind 4"},
        {{1, 0, 0}, 5, 2, {1 - 5, 2 + 5, 3}, {1 - 5, 2 + 5, 3}, 4, true, "kind 5 becomes 4"},
    };
    for (const Case& c : cases) {
        AttachCircle(true, 1, 2, 3);
        // Flags A begin as 0x3, so both clearing them and leaving them alone can be seen
        // afterwards.
        SetRecord(c.kind, 0x3, 0);
        DimensionReferenceRecord reference = {};
        for (int k = 0; k < 3; ++k)
            records::PutDouble(reference.bytes, 48 + 8 * k, c.axis[k]);
        host::SetReferenceRecord(native_, reference);
        host::ClearJournal();
        ASSERT_EQ(face_->SetKeyPoint1(c.in[0], c.in[1], c.in[2], c.flag), S_OK) << c.why;
        // The native dimension is shared by all rows and its points pile up, so the last one
        // belongs to this row.
        const auto points = host::KeyPointsOf(native_);
        ASSERT_FALSE(points.empty());
        // The expected values come from sines and cosines, so rounding in the last digits is
        // allowed for.
        EXPECT_NEAR(points.back().x, c.out[0], 1e-9) << c.why;
        EXPECT_NEAR(points.back().y, c.out[1], 1e-9) << c.why;
        EXPECT_NEAR(points.back().z, c.out[2], 1e-9) << c.why;
        EXPECT_EQ(points.back().which, 1) << c.why;
        const auto r = host::RecordOf(native_);
        EXPECT_EQ(r[kKind], c.newKind) << c.why;
        EXPECT_EQ(records::GetU16(r.data(), kFlagsA), c.flagsACleared ? 0 : 0x3) << c.why;
        // The snap is announced before the record is written.
        const long announce = JournalIndex("NotifyBeforeModify");
        const long write = JournalIndex("IDimensionData::SetData");
        const long key = JournalIndex("IDimensionData::SetKeyPoint");
        const long commit = JournalIndex("CommitModifications");
        ASSERT_GE(announce, 0) << c.why;
        EXPECT_LT(announce, write) << c.why;
        // The record is written before the key point, and this holds even in the row where neither
        // the kind nor flags A change.
        EXPECT_LT(write, key) << c.why;
        EXPECT_LT(key, commit) << c.why;
    }
}

TEST_F(DimensionMethods, KeyPoint1SnapRefusalsAndNoSnap)
{
    struct Case {
        unsigned kind;
        uint16_t flagsB;
        bool arc;
        HRESULT expected;
        const char* why;
    };
    // Bit 1 of flags B is property 5, and having it on makes the call fail. The other two rows
    // succeed, but the point goes through as given.
    const Case cases[] = {
        {4, 0x2, true, E_FAIL, "property 5 on refuses the snap"},
        {3, 0x0, true, S_OK, "kinds other than 4 and 5 are not snapped"},
        {4, 0x0, false, S_OK, "nor is a dimension of a line"},
    };
    for (const Case& c : cases) {
        if (c.arc)
            AttachCircle(true, 0, 0, 1);
        else
            host::SetAttachments(native_, {{Make(kLineClass), IID_PlanarLine}});
        SetRecord(c.kind, 0x3, c.flagsB);
        const auto before = host::RecordOf(native_);
        // Points from earlier rows are still there, so the check compares with the number before
        // the call and not with zero.
        const std::size_t points = host::KeyPointsOf(native_).size();
        host::ClearJournal();
        // The point is less than one degree from the x axis through the centre (0, 0). If these
        // rows did snap to that axis, y would become 0 instead of staying 0.1.
        EXPECT_EQ(face_->SetKeyPoint1(10, 0.1, 0, 0), c.expected) << c.why;
        EXPECT_EQ(JournalCount("IDimensionData::SetData"), 0) << c.why;
        EXPECT_EQ(host::RecordOf(native_), before) << c.why;
        if (FAILED(c.expected)) {
            // The refusal comes before the announcement, so the host hears of no change and gets
            // no point.
            EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0) << c.why;
            EXPECT_EQ(host::KeyPointsOf(native_).size(), points) << c.why;
        } else {
            ASSERT_EQ(host::KeyPointsOf(native_).size(), points + 1) << c.why;
            EXPECT_EQ(host::KeyPointsOf(native_).back().y, 0.1) << c.why << ": not moved";
        }
    }
}

TEST_F(DimensionMethods, HitTestAndReference)
{
    host::SetPickHit(native_, 7);
    LONG hit = 0;
    ASSERT_EQ(face_->HitTest(3, 4, 99, &hit), S_OK);
    EXPECT_EQ(hit, 7);
    // The first three numbers are the point with z replaced by 0, although 99 was passed, and the
    // next three are the direction (0, 0, 1).
    const std::vector<double> pick = {3, 4, 0, 0, 0, 1, 0.5, -0.5, 5.0};
    EXPECT_EQ(host::LastPickOf(native_), pick) << "through (x, y, 0) along +z; z is not used";

    host::ClearJournal();
    EXPECT_EQ(face_->HitTest(0, 0, 0, nullptr), E_POINTER);
    // The null out pointer is refused before the host is asked.
    EXPECT_EQ(JournalCount("IDimensionData::HitTest"), 0);
    host::FailCall("IDimensionData::HitTest", 1, E_ABORT);
    // A value other than the host's answer of 7 shows that the failed call leaves the caller's
    // variable as it was.
    hit = 5;
    EXPECT_EQ(face_->HitTest(0, 0, 0, &hit), E_ABORT);
    EXPECT_EQ(hit, 5) << "nothing written on failure";
    EXPECT_TRUE(Logged());

    DimensionReferenceRecord given;
    // Neighbouring bytes differ, and the copy starts out zeroed, so the comparison covers the
    // whole record and would catch a part left out or moved.
    for (std::size_t i = 0; i < sizeof given.bytes; ++i)
        given.bytes[i] = static_cast<BYTE>(i * 3);
    host::SetReferenceRecord(native_, given);
    DimensionReferenceRecord got = {};
    ASSERT_EQ(face_->GetReference(&got), S_OK);
    EXPECT_EQ(std::memcmp(got.bytes, given.bytes, sizeof got.bytes), 0);
    EXPECT_EQ(face_->GetReference(nullptr), E_POINTER);
}

}  // namespace
