// What a native dimension does beyond its record: the driving state and the constraint solver
// stand-in, the elements it is attached to with the enumerator it hands them out through, its
// reference line and reference record, its key points and hit test; and the geometry faces of
// drawing elements (lines, arcs, ellipses) that tests give their records.
//
// Every call is journalled ("IDimensionData::SetDriving(#n)", "IEnumAttachment::Next", ...) and
// can be made to fail like any other host call.
#include "host_internal.h"

#include <algorithm>
#include <cstring>

namespace host::detail {
namespace {

constexpr std::size_t kBoreLineDoubles = 9;
constexpr std::size_t kReferenceAxis = 48;

// Accepts a record without an element. Each reference taken here is given back by a SafeRelease,
// in Drop or in ClearAttachments.
void HoldElement(AttachmentRecord& record)
{
    if (record.element != nullptr)
        record.element->AddRef();
}

// An enumerator over copies of a dimension's attachments, each copy holding its element.
struct AttachmentTraits {
    static constexpr const char* kKind = "AttachmentEnum";
    static constexpr const char* kNext = "IEnumAttachment::Next";
    static const IID& Iid() { return IID_IEnumAttachment; }
    static void Hold(AttachmentRecord& record) { HoldElement(record); }
    static void Drop(AttachmentRecord& record) { SafeRelease(record.element); }
};
using AttachmentList = SnapshotEnum<IEnumAttachment, AttachmentRecord, AttachmentTraits>;

// The geometry face of an element for one kind: hands out the record a test gave it.
class GeometryFacet final : public NativeFacet, public IElementGeometry {
public:
    explicit GeometryFacet(Native& native) : native_(native) {}
    IUnknown* Face() override { return static_cast<IElementGeometry*>(this); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        return native_.QueryInterface(riid, out);
    }
    // The facet has no count of its own: references to this face keep the native object alive, and
    // queries go to it too, so the face shares its identity.
    ULONG STDMETHODCALLTYPE AddRef() override { return native_.AddRefObject(); }
    ULONG STDMETHODCALLTYPE Release() override { return native_.ReleaseObject(); }
    HRESULT STDMETHODCALLTYPE GetGeometry(void* record) override
    {
        const HRESULT hr = EnterSlot("IElementGeometry::GetGeometry", {native_.Identity()}, record);
        if (hr != S_OK)
            return hr;
        // An element whose geometry was never given has none to hand out.
        if (bytes.empty())
            return E_FAIL;
        // Copies as many bytes as SetElementGeometry was given, so the caller's record must be at
        // least that large.
        std::memcpy(record, bytes.data(), bytes.size());
        return S_OK;
    }
    // Empty doubles as "not given", so a record set with size zero also makes GetGeometry fail.
    std::vector<BYTE> bytes;

private:
    Native& native_;
};

// The reference face of a dimension: its reference record.
class ReferenceFacet final : public NativeFacet, public IDimensionReference {
public:
    explicit ReferenceFacet(Native& native) : native_(native) {}
    IUnknown* Face() override { return static_cast<IDimensionReference*>(this); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        return native_.QueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return native_.AddRefObject(); }
    ULONG STDMETHODCALLTYPE Release() override { return native_.ReleaseObject(); }
    HRESULT STDMETHODCALLTYPE GetReference(DimensionReferenceRecord* out) override
    {
        return JournalledGet("IDimensionReference::GetReference", {native_.Identity()}, out,
                             native_.dimension.reference);
    }

private:
    Native& native_;
};

// Turns each facet class's constructor into a plain function of one signature, which RegisterFacet
// can take for a given interface id.
template <typename Facet>
NativeFacet* Make(Native& native)
{
    return new Facet(native);
}

// The constructor does the work: the global object below registers the faces during static
// initialisation, so RegisterFacet must already be usable then.
struct DimensionFaces {
    DimensionFaces()
    {
        for (const IID* kind : {&IID_PlanarLine, &IID_PlanarArc, &IID_PlanarEllipse, &IID_SpatialLine})
            RegisterFacet(*kind, &Make<GeometryFacet>);
        RegisterFacet(IID_IDimensionReference, &Make<ReferenceFacet>);
    }
};
DimensionFaces g_dimensionFaces;

// Bits are set first and cleared second, so a bit present in both masks ends up clear. With v = 2,
// set = 1 and clear = 2, the result is (2 | 1) & ~2 = 1.
void SetFlagBits(std::vector<BYTE>& record, std::size_t at, uint32_t set, uint32_t clear)
{
    const uint32_t v = records::GetU32(record.data(), at);
    records::PutU32(record.data(), at, (v | set) & ~clear);
}

}  // namespace

// A new dimension's reference record is all zero bytes except for a double 1.0 at offset 48.
DimensionState::DimensionState()
{
    std::memset(reference.bytes, 0, sizeof reference.bytes);
    records::PutDouble(reference.bytes, kReferenceAxis, 1.0);
}

DimensionState::~DimensionState()
{
    ClearAttachments();
    SafeRelease(referenceLine);
}

// The records hold raw pointers, so emptying the vector alone would leak a reference for each
// element.
void DimensionState::ClearAttachments()
{
    for (AttachmentRecord& record : attachments)
        SafeRelease(record.element);
    attachments.clear();
}

// Solves nothing and ignores its argument. It returns the answer set by SetSolverAnswer and counts
// the solve only if that answer is a success code.
HRESULT SolveStandIn(IUnknown*)
{
    SessionState* s = Current();
    if (s == nullptr)
        return E_UNEXPECTED;
    if (SUCCEEDED(s->solverAnswer))
        ++s->solves;
    return s->solverAnswer;
}

HRESULT STDMETHODCALLTYPE Native::SetDriving(LONG flag, LONG)
{
    const HRESULT hr = Enter("IDimensionData::SetDriving", {Identity()});
    if (FAILED(hr))
        return hr;
    // The offsets written below are valid only inside a full DimensionRecord, so a record of
    // another size is refused before a byte changes.
    if (record.size() != sizeof(DimensionRecord))
        return E_UNEXPECTED;
    // Flags C at byte 8 and D at byte 64: bit 0 driving, bit 1 excluded by it.
    for (const std::size_t at : {std::size_t{8}, std::size_t{64}}) {
        // Switching on sets bit 0 and clears bit 1; switching off clears bit 0 and leaves bit 1
        // alone. A field of 2 becomes 1 when driving is turned on and 0 when it is turned off
        // again, so the earlier bit 1 does not come back.
        if (flag != 0)
            SetFlagBits(record, at, 1u, 2u);
        else
            SetFlagBits(record, at, 0u, 1u);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::SetAttachments(IEnumAttachment* records)
{
    const HRESULT hr = EnterSlot("IDimensionAttach::SetAttachments", {Identity()}, records);
    if (hr != S_OK)
        return hr;
    // Everything is read into a local list first, so a failure halfway leaves the dimension's
    // present attachments as they were.
    std::vector<AttachmentRecord> taken;
    for (;;) {
        AttachmentRecord one;
        std::memset(&one, 0, sizeof one);
        // A count of one lets the fetched pointer be null. By the COM enumerator convention the
        // element comes with a reference for the caller, which is why no AddRef follows.
        const HRESULT next = records->Next(1, &one, nullptr);
        if (FAILED(next)) {
            for (AttachmentRecord& r : taken)
                SafeRelease(r.element);
            return next;
        }
        // S_FALSE marks the end of the list, and the record from that call is not kept.
        if (next != S_OK)
            break;
        taken.push_back(one);
    }
    // The old elements are released before the move, which carries the new references over without
    // touching their counts.
    dimension.ClearAttachments();
    dimension.attachments = std::move(taken);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::GetAttachments(IEnumAttachment** out)
{
    // Cleared before the journalled entry, so the caller finds null even when the call is made to
    // fail.
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("IDimensionAttach::GetAttachments", {Identity()}, out);
    if (hr != S_OK)
        return hr;
    *out = new AttachmentList(dimension.attachments);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::SetReferenceLine(IUnknown* line)
{
    const HRESULT hr = Enter("IDimensionAttach::SetReferenceLine", {Identity(), line});
    if (FAILED(hr))
        return hr;
    // The new line is held before the old one is released; setting the same line again could
    // otherwise drop its last reference. Null simply removes the line.
    if (line != nullptr)
        line->AddRef();
    SafeRelease(dimension.referenceLine);
    dimension.referenceLine = line;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::SetKeyPoint(LONG which, LONG flag, LONG value, const tagGPosition* position)
{
    const HRESULT hr = EnterSlot("IDimensionData::SetKeyPoint", {Identity()}, position);
    if (hr != S_OK)
        return hr;
    double xyz[3];
    std::memcpy(xyz, position, sizeof xyz);
    // Key points pile up in call order, and a repeated one is added again rather than replacing
    // the earlier entry.
    dimension.keyPoints.push_back({which, flag, value, xyz[0], xyz[1], xyz[2]});
    return S_OK;
}

// No geometry is tested: the answer is the preset pickHit whatever the line. The line overwrites
// the same lastPick that PickTest uses, so only the latest of either call can be read back.
HRESULT STDMETHODCALLTYPE Native::HitTest(const void* boreLine, LONG* out, LONG)
{
    const HRESULT hr = EnterSlot("IDimensionData::HitTest", {Identity()}, boreLine, out);
    if (hr != S_OK)
        return hr;
    // The pick line and the hit are kept where the graphics keep theirs (host::LastPickOf).
    lastPick.assign(kBoreLineDoubles, 0.0);
    std::memcpy(lastPick.data(), boreLine, kBoreLineDoubles * sizeof(double));
    *out = pickHit;
    return S_OK;
}

}  // namespace host::detail

namespace host {
using namespace detail;

void SetSolverAnswer(HRESULT answer)
{
    if (SessionState* s = Current())
        s->solverAnswer = answer;
}

long Solves()
{
    SessionState* s = Current();
    return s == nullptr ? 0 : s->solves;
}

// The copies carry no references of their own, so the elements are sure to be valid only while the
// dimension keeps them.
std::vector<AttachmentRecord> AttachmentsOf(IUnknown* native)
{
    Native* n = FindAs<Native>(native);
    return n == nullptr ? std::vector<AttachmentRecord>{} : n->dimension.attachments;
}

// Replaces the attachments directly, without the journalled entry that the interface method goes
// through, and takes a reference for each element. An object that isn't a Native is ignored.
void SetAttachments(IUnknown* native, const std::vector<std::pair<IUnknown*, IID>>& elements)
{
    Native* n = FindAs<Native>(native);
    if (n == nullptr)
        return;
    n->dimension.ClearAttachments();
    for (const auto& element : elements) {
        AttachmentRecord record;
        std::memset(&record, 0, sizeof record);
        record.element = element.first;
        record.kind = element.second;
        HoldElement(record);
        n->dimension.attachments.push_back(record);
    }
}

// The pointer is borrowed: the caller must not release it, and must AddRef it to keep it.
IUnknown* ReferenceLineOf(IUnknown* native)
{
    Native* n = FindAs<Native>(native);
    return n == nullptr ? nullptr : n->dimension.referenceLine;
}

std::vector<DimensionKeyPoint> KeyPointsOf(IUnknown* native)
{
    Native* n = FindAs<Native>(native);
    return n == nullptr ? std::vector<DimensionKeyPoint>{} : n->dimension.keyPoints;
}

void SetElementGeometry(IUnknown* native, const IID& kind, const void* record, std::size_t size)
{
    Native* n = FindAs<Native>(native);
    if (n == nullptr || record == nullptr)
        return;
    // The cast gives null both when there is no facet for this kind and when the facet is of
    // another class, as for the reference face; the call then does nothing. The bytes are copied,
    // so the caller's record need not outlive the call.
    if (auto* facet = dynamic_cast<GeometryFacet*>(FacetOf(*n, kind))) {
        const auto* bytes = static_cast<const BYTE*>(record);
        facet->bytes.assign(bytes, bytes + size);
    }
}

// Replaces the whole record, including the 1.0 that the constructor put there.
void SetReferenceRecord(IUnknown* native, const DimensionReferenceRecord& record)
{
    if (Native* n = FindAs<Native>(native))
        n->dimension.reference = record;
}

}  // namespace host
