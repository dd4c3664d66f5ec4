// The graphics of the native annotation objects: their ends, the vertex list of a polyline, the
// flag record, the value and point operations, the pick test and the range box; the forwarding
// target; the faces a group is given and the application's object service.
#include "host_internal.h"

#include "splinecore.h"

#include <cstdint>
#include <cstring>

namespace host::detail {

namespace {

// The vertex list record as the spatial geometry library lays it out.
struct LineStringLayout {
    // Points to three consecutive doubles for each of numPoints points. The field order and sizes
    // must match the library's record, because the methods below copy and cast between the two.
    void* pPoints;
    std::uint32_t numPoints;
    unsigned char form;
    unsigned char scope;
};

// A position is copied as three doubles, 24 bytes, and a box as two positions, 48 bytes.
constexpr std::size_t kPositionBytes = 3 * sizeof(double);
constexpr std::size_t kBoxBytes = 2 * kPositionBytes;
constexpr std::size_t kBoreLineDoubles = 9;

// The application's object service and its sink face.
class ObjectService final : public SingleFaceObject<IObjectSink> {
public:
    // Holds the application through its own object count, so the list that Submit appends to
    // outlives the service; the destructor gives the reference back.
    explicit ObjectService(Application* application)
        : SingleFaceObject("ObjectService", IID_IObjectSink), application_(application)
    {
        application_->AddRefObject();
    }
    ~ObjectService() override { application_->ReleaseObject(); }
    HRESULT STDMETHODCALLTYPE Submit(IUnknown* object) override
    {
        const HRESULT hr = EnterSlot("IObjectSink::Submit", {object}, object);
        if (hr != S_OK)
            return hr;
        // The list owns one reference for each entry. An object submitted twice is listed twice
        // and held twice.
        object->AddRef();
        application_->submitted.push_back(object);
        return S_OK;
    }

private:
    Application* application_;
};

}  // namespace

HRESULT MakeObjectService(Application* application, IUnknown** out)
{
    *out = static_cast<IObjectSink*>(new ObjectService(application));
    return S_OK;
}

// ---- ends ----

void Native::PlaceEnd(int which, IUnknown* element, const LONG* keyPoint, const tagGPosition* position)
{
    // The index must be 0 for the start or 1 for the end; it is not checked here, and position
    // must not be null.
    host::GraphicEnd& end = ends[which];
    double xyz[3];
    std::memcpy(xyz, position, kPositionBytes);
    end.placed = true;
    end.attached = element != nullptr;
    // Stored without a reference, unlike referenceElement, so this pointer does not keep the
    // element alive.
    end.element = element;
    // A missing key point is stored as 0 and so can't be told from a key point that is 0.
    end.keyPoint = keyPoint != nullptr ? *keyPoint : 0;
    end.x = xyz[0];
    end.y = xyz[1];
    end.z = xyz[2];
}

HRESULT STDMETHODCALLTYPE Native::SetReferenceElement(IUnknown* element)
{
    const HRESULT hr = Enter("IAnnotationAttach::SetReferenceElement", {Identity(), element});
    if (FAILED(hr))
        return hr;
    // Holding the new element before releasing the old one keeps it alive when both are the same
    // object.
    if (element != nullptr)
        element->AddRef();
    SafeRelease(referenceElement);
    referenceElement = element;
    return S_OK;
}

namespace {

// The null check sits here because GetStart and GetEnd enter through Enter, which is not given the
// out pointer. The placed mark isn't consulted, so an end that was not placed still gives its
// stored coordinates.
HRESULT ReadEnd(const host::GraphicEnd& end, tagGPosition* out)
{
    if (out == nullptr)
        return E_POINTER;
    const double xyz[3] = {end.x, end.y, end.z};
    std::memcpy(out, xyz, kPositionBytes);
    return S_OK;
}

}  // namespace

HRESULT STDMETHODCALLTYPE Native::GetStart(tagGPosition* out)
{
    const HRESULT hr = Enter("IAnnotationGraphic::GetStart", {Identity()});
    return FAILED(hr) ? hr : ReadEnd(ends[0], out);
}

HRESULT STDMETHODCALLTYPE Native::GetEnd(tagGPosition* out)
{
    const HRESULT hr = Enter("IAnnotationGraphic::GetEnd", {Identity()});
    return FAILED(hr) ? hr : ReadEnd(ends[1], out);
}

// ---- vertex list ----

HRESULT STDMETHODCALLTYPE Native::SetVertices(const GLineString* list)
{
    const HRESULT hr = EnterSlot("IAnnotationGraphic::SetVertices", {Identity()}, list);
    if (hr != S_OK)
        return hr;
    LineStringLayout layout;
    std::memcpy(&layout, list, sizeof layout);
    // A null array is accepted only with a count of zero, which stores an empty list.
    if (layout.numPoints != 0 && layout.pPoints == nullptr)
        return E_POINTER;
    // Three doubles for each point: two points make 6 doubles, or 48 bytes. The count is widened
    // before the multiplication so that it isn't done in 32 bits.
    vertices.assign(static_cast<std::size_t>(layout.numPoints) * 3, 0.0);
    if (!vertices.empty())
        std::memcpy(vertices.data(), layout.pPoints, vertices.size() * sizeof(double));
    // Recorded separately from the size, because a list that was set but is empty differs from no
    // list at all.
    hasVertices = true;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::GetVertices(GLineString** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("IAnnotationGraphic::GetVertices", {Identity()}, out);
    if (hr != S_OK)
        return hr;
    // No list gives S_FALSE and a null pointer. A list that was set empty gives S_OK and a record
    // with zero points and a null array.
    if (!hasVertices)
        return S_FALSE;
    const std::size_t n = vertices.size() / 3;
    // The record and its points are two blocks from the library's allocator, and both pass to the
    // caller. The points must be freed first, since their address is in the record.
    auto* record = static_cast<LineStringLayout*>(BSAllocMemory(static_cast<long>(sizeof(LineStringLayout))));
    if (record == nullptr)
        return E_OUTOFMEMORY;
    *record = LineStringLayout{nullptr, static_cast<std::uint32_t>(n), 0, 0};
    if (n != 0) {
        record->pPoints = BSAllocMemory(static_cast<long>(n * kPositionBytes));
        if (record->pPoints == nullptr) {
            // The record isn't handed out yet, so it has to be freed here when the points can't be
            // allocated.
            BSFreeMemory(record);
            return E_OUTOFMEMORY;
        }
        std::memcpy(record->pPoints, vertices.data(), n * kPositionBytes);
    }
    *out = reinterpret_cast<GLineString*>(record);
    return S_OK;
}

// ---- flags, value, point operations and picks ----

HRESULT STDMETHODCALLTYPE Native::SetFlags(const GraphicFlagRecord* in)
{
    const HRESULT hr = EnterSlot("IAnnotationGraphic::SetFlags", {Identity()}, in);
    if (hr != S_OK)
        return hr;
    flags = *in;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::GetFlags(GraphicFlagRecord* out)
{
    return JournalledGet("IAnnotationGraphic::GetFlags", {Identity()}, out, flags);
}

HRESULT STDMETHODCALLTYPE Native::PutGraphicValue(DOUBLE v)
{
    const HRESULT hr = Enter("IAnnotationGraphic::PutGraphicValue", {Identity()});
    if (FAILED(hr))
        return hr;
    graphicValue = v;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::GetGraphicValue(DOUBLE* out)
{
    return JournalledGet("IAnnotationGraphic::GetGraphicValue", {Identity()}, out, graphicValue);
}

HRESULT STDMETHODCALLTYPE Native::PointOperation(LONG kind, SHORT number, LONG v, const tagGPosition* position)
{
    const HRESULT hr = EnterSlot("IAnnotationGraphic::PointOperation", {Identity()}, position);
    if (hr != S_OK)
        return hr;
    double xyz[3];
    std::memcpy(xyz, position, kPositionBytes);
    // The operation is only noted, in call order, for PointOperationsOf; the vertex list is not
    // changed.
    pointOperations.push_back({kind, number, v, xyz[0], xyz[1], xyz[2]});
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::PickTest(const tagGBoreLine* line, LONG* hit, LONG)
{
    const HRESULT hr = EnterSlot("IAnnotationGraphic::PickTest", {Identity()}, line, hit);
    if (hr != S_OK)
        return hr;
    // Gives the buffer its full nine doubles before the raw copy; it is empty until the first
    // pick.
    lastPick.assign(kBoreLineDoubles, 0.0);
    std::memcpy(lastPick.data(), line, kBoreLineDoubles * sizeof(double));
    *hit = pickHit;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::GetRange(tagGBox* box, tagGBox* second)
{
    const HRESULT hr = EnterSlot("IRangeBox::GetRange", {Identity()}, box);
    if (hr != S_OK)
        return hr;
    std::memcpy(box, range, kBoxBytes);
    // The second box is optional and receives the same range as the first.
    if (second != nullptr)
        std::memcpy(second, range, kBoxBytes);
    return S_OK;
}

// ---- forwarding target ----

HRESULT STDMETHODCALLTYPE Native::Forward3(LONG)
{
    return Enter("IForwardTarget::Forward3", {Identity()});
}

HRESULT STDMETHODCALLTYPE Native::Forward4(LONG v, tagGPosition* out, LONG, LONG)
{
    const HRESULT hr = EnterSlot("IForwardTarget::Forward4", {Identity()}, out);
    if (hr != S_OK)
        return hr;
    // The position the target gives back: (value, value + 1, value + 2).
    const double xyz[3] = {static_cast<double>(v), v + 1.0, v + 2.0};
    std::memcpy(out, xyz, kPositionBytes);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::Forward5(LONG, const tagGPosition* position)
{
    const HRESULT hr = EnterSlot("IForwardTarget::Forward5", {Identity()}, position);
    if (hr != S_OK)
        return hr;
    // Places the start as a free point, with no element and key point 0, so the forwarded position
    // can be read back with GetStart or EndOf.
    PlaceEnd(0, nullptr, nullptr, position);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::Forward6(IForwardTarget* other)
{
    // The other target is passed to the journal only; nothing is called on it.
    return Enter("IForwardTarget::Forward6", {Identity(), other});
}

}  // namespace host::detail

namespace host {
using namespace detail;

namespace {

Native* NativeOf(IUnknown* object)
{
    return FindAs<Native>(object);
}

}  // namespace

GraphicEnd EndOf(IUnknown* native, int which)
{
    Native* n = NativeOf(native);
    // An index other than 0 or 1 gets the same blank end as an object that isn't a Native. The
    // element in a returned end is borrowed.
    return n == nullptr || which < 0 || which > 1 ? GraphicEnd{} : n->ends[which];
}

void SetEnd(IUnknown* native, int which, double x, double y, double z)
{
    Native* n = NativeOf(native);
    if (n == nullptr || which < 0 || which > 1)
        return;
    // Only the coordinates change; the placed and attached marks, the element and the key point
    // stay as they were.
    n->ends[which].x = x;
    n->ends[which].y = y;
    n->ends[which].z = z;
}

IUnknown* ReferenceElementOf(IUnknown* native)
{
    Native* n = NativeOf(native);
    return n == nullptr ? nullptr : n->referenceElement;
}

bool HasVertexList(IUnknown* native)
{
    Native* n = NativeOf(native);
    return n != nullptr && n->hasVertices;
}

std::vector<double> VertexListOf(IUnknown* native)
{
    Native* n = NativeOf(native);
    return n == nullptr ? std::vector<double>{} : n->vertices;
}

void SetVertexList(IUnknown* native, const std::vector<double>& xyz)
{
    if (Native* n = NativeOf(native)) {
        n->vertices = xyz;
        // Drops an incomplete last point, since GetVertices counts whole triples: 7 values give 7
        // / 3 * 3 = 6, or two points.
        n->vertices.resize(xyz.size() / 3 * 3);
        n->hasVertices = true;
    }
}

void ClearVertexList(IUnknown* native)
{
    if (Native* n = NativeOf(native)) {
        n->vertices.clear();
        // Without this GetVertices would report an empty list instead of S_FALSE.
        n->hasVertices = false;
    }
}

GraphicFlagRecord FlagsOf(IUnknown* native)
{
    Native* n = NativeOf(native);
    return n == nullptr ? GraphicFlagRecord{} : n->flags;
}

void SetFlagsOf(IUnknown* native, const GraphicFlagRecord& record)
{
    if (Native* n = NativeOf(native))
        n->flags = record;
}

DOUBLE GraphicValueOf(IUnknown* native)
{
    Native* n = NativeOf(native);
    return n == nullptr ? 0.0 : n->graphicValue;
}

std::vector<GraphicPointOperation> PointOperationsOf(IUnknown* native)
{
    Native* n = NativeOf(native);
    return n == nullptr ? std::vector<GraphicPointOperation>{} : n->pointOperations;
}

std::vector<double> LastPickOf(IUnknown* native)
{
    Native* n = NativeOf(native);
    return n == nullptr ? std::vector<double>{} : n->lastPick;
}

// Sets the answer for both PickTest and the dimension's HitTest, which share this field.
void SetPickHit(IUnknown* native, LONG hit)
{
    if (Native* n = NativeOf(native))
        n->pickHit = hit;
}

void SetRangeOf(IUnknown* native, double lx, double ly, double lz, double hx, double hy, double hz)
{
    if (Native* n = NativeOf(native)) {
        // The low corner comes before the high one, in the order GetRange copies out. The corners
        // are neither compared nor swapped.
        const double box[6] = {lx, ly, lz, hx, hy, hz};
        std::memcpy(n->range, box, sizeof box);
    }
}

void SetGroupFace(IUnknown* group, const IID& iid, IUnknown* face)
{
    if (Group* g = FindAs<Group>(group)) {
        // The new face is held before the old one is released, so setting the same face twice is
        // harmless. A null face removes the old one, while the interface id is still updated.
        if (face != nullptr)
            face->AddRef();
        SafeRelease(g->face);
        g->face = face;
        g->faceIid = iid;
    }
}

// Returns a copy of the list but no new references, so a caller that keeps an object must AddRef
// it. Without a session or an application the list is empty.
std::vector<IUnknown*> SubmittedObjects()
{
    SessionState* state = Current();
    if (state == nullptr || state->application == nullptr)
        return {};
    return state->application->submitted;
}

}  // namespace host
