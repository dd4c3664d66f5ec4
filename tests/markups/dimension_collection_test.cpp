// The attachment records a new dimension is given and the enumerator that hands them out.
#include "dimensions/attachment_enum.h"
#include "markups_fixture.h"

#include <cstring>

namespace {

// A drawing element of one kind that counts its references, so a test sees every one returned.
class FakeElement final : public IUnknown {
public:
    explicit FakeElement(const IID& kind) : kind_(kind) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        *out = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kind_)) {
            AddRef();
            *out = this;
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs_); }
    LONG refs() const { return refs_; }

private:
    IID kind_;
    LONG refs_ = 1;
};

class AttachmentEnumTest : public MarkupsTest {};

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
            ComHolder<IEnumAttachment> records;
            ASSERT_EQ(BuildAttachmentEnum(&element, records.put()), S_OK) << c.why;
            AttachmentRecord got;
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
            EXPECT_EQ(records->Next(1, &got, nullptr), S_FALSE) << c.why;
            ReleaseRecords(&got, 1);
        }
        EXPECT_EQ(element.refs(), 1) << c.why << ": a reference outlived the enumerator";
    }
}

TEST_F(AttachmentEnumTest, TwoAndThreeElementRecordsCarryPositionAndCallerFlag)
{
    FakeElement line(IID_PlanarLine);
    FakeElement arc(IID_SpatialArc);
    FakeElement ellipse(IID_PlanarEllipse);
    const DOUBLE p1[3] = {1.0, 2.0, 3.0};
    const DOUBLE p2[3] = {-4.0, 5.5, 0.0};
    const DOUBLE p3[3] = {7.0, 0.0, -1.0};
    {
        ComHolder<IEnumAttachment> two;
        ASSERT_EQ(BuildAttachmentEnum(&line, &arc, p1, p2, 1, 2, two.put()), S_OK);
        ComHolder<IEnumAttachment> three;
        ASSERT_EQ(BuildAttachmentEnum(&line, &arc, &ellipse, p1, p2, p3, 0, 3, -1, three.put()), S_OK);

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
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(r.position[k], e.position[k]) << e.why;
            EXPECT_EQ(r.reserved80, 0u) << e.why;
            EXPECT_EQ(r.reserved84, 0u) << e.why;
        }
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
        IEnumAttachment* out = reinterpret_cast<IEnumAttachment*>(&line);
        EXPECT_EQ(BuildAttachmentEnum(c.first, c.second, p, p, 0, 0, &out), c.expected) << c.why;
        EXPECT_EQ(out, nullptr) << c.why << ": the out pointer is cleared";
        if (c.second == nullptr) {
            out = reinterpret_cast<IEnumAttachment*>(&line);
            EXPECT_EQ(BuildAttachmentEnum(c.first, &out), c.first == nullptr ? E_POINTER : S_OK) << c.why;
            if (out != nullptr)
                out->Release();
        }
    }
    EXPECT_EQ(BuildAttachmentEnum(&line, nullptr), E_POINTER);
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
            if (s.action == 0 && hr == S_OK) {
                EXPECT_EQ(got.element, s.element) << s.why;
                ReleaseRecords(&got, 1);
            }
        }
        EXPECT_EQ(records->Skip(5), S_FALSE) << "skipping more than there is";
    }
    EXPECT_EQ(a.refs(), 1);
    EXPECT_EQ(b.refs(), 1);
    EXPECT_EQ(c.refs(), 1);
}

TEST_F(AttachmentEnumTest, InterfacesAndArgumentChecks)
{
    ComHolder<IEnumAttachment> empty;
    ASSERT_EQ(NewAttachmentEnum(nullptr, 0, empty.put()), S_OK);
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
        EXPECT_EQ(asked.get() != nullptr, c.expected == S_OK) << c.why;
    }
    EXPECT_EQ(GetObjectCount(), 0) << "an enumerator does not keep the server loaded";
}

}  // namespace
