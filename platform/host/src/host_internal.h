// The host's objects and bookkeeping, shared by its sources.
#pragma once

#include "com_enumerator.h"
#include "hostapi.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include <map>
#include <string>
#include <vector>

namespace host::detail {

// Answered by every host object: the object behind an interface pointer, without a reference.
HOST_DEFINE_ID(IID_IHostObject, 255);

class Document;

// What every host object shares: a serial, a kind name for leak reports, a reference count.
class HostObject {
public:
    explicit HostObject(const char* kind);
    virtual ~HostObject();
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    long serial() const { return serial_; }
    const char* kind() const { return kind_; }
    ULONG refs() const { return refs_; }
    ULONG AddRefObject() { return ++refs_; }
    ULONG ReleaseObject()
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    // The object's canonical IUnknown.
    virtual IUnknown* Identity() = 0;

private:
    long serial_;
    const char* kind_;
    ULONG refs_ = 1;
};

// The first steps of every host object's QueryInterface: E_POINTER for a null out pointer, else
// the out pointer cleared and IID_IHostObject answered with the object itself (no reference is
// taken, as Find expects).  S_FALSE: the object's own faces are asked next.
inline HRESULT BeginQueryInterface(HostObject* self, REFIID riid, void** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(riid, IID_IHostObject)) {
        *out = self;
        return S_OK;
    }
    return S_FALSE;
}

// A face found by QueryInterface, handed out with one reference on the object.
inline HRESULT HandFace(HostObject* self, IUnknown* face, void** out)
{
    *out = face;
    self->AddRefObject();
    return S_OK;
}

// A host object with one face besides IUnknown: `Face`, with the id given at construction,
// reached through `Base` (Face itself, or a class that implements it).  IID_IUnknown and the
// face's id both give the face; the object's reference count is the face's.
template <typename Face, typename Base = Face>
class SingleFaceObject : public HostObject, public Base {
public:
    SingleFaceObject(const char* kind, const IID& faceId) : HostObject(kind), faceId_(faceId) {}
    IUnknown* Identity() override { return static_cast<Face*>(this); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        const HRESULT begun = BeginQueryInterface(this, riid, out);
        if (begun != S_FALSE)
            return begun;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, faceId_))
            return HandFace(this, static_cast<Face*>(this), out);
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefObject(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseObject(); }

private:
    const IID& faceId_;
};

// The host object behind an interface pointer, or null.
HostObject* Find(IUnknown* object);
template <typename T>
T* FindAs(IUnknown* object)
{
    return dynamic_cast<T*>(Find(object));
}

// The journal and the failure injection: Enter writes the call's line and answers the failure
// armed for it, or S_OK.
HRESULT Enter(const char* name, std::initializer_list<IUnknown*> objects = {});
// The journal line of a call that can not fail (no failure is spent on it).
void Note(const char* name, std::initializer_list<IUnknown*> objects = {});

// The steps a journalled slot takes first: its journal line (a failure armed for it is the
// slot's result), then E_POINTER when a pointer the slot needs is null.  S_OK: the slot goes on.
template <typename... Needed>
HRESULT EnterSlot(const char* name, std::initializer_list<IUnknown*> objects, const Needed*... needed)
{
    const HRESULT hr = Enter(name, objects);
    if (FAILED(hr))
        return hr;
    const bool given[] = {true, (needed != nullptr)...};
    for (const bool present : given)
        if (!present)
            return E_POINTER;
    return S_OK;
}

// A journalled slot that hands out one value: EnterSlot with the out pointer, then the value.
template <typename T, typename V>
HRESULT JournalledGet(const char* name, std::initializer_list<IUnknown*> objects, T* out, const V& value)
{
    const HRESULT hr = EnterSlot(name, objects, out);
    if (hr != S_OK)
        return hr;
    *out = value;
    return S_OK;
}

// The current session's state.
struct SessionState;
SessionState* Current();

// Releases an interface pointer when not null.
inline void SafeRelease(IUnknown* p)
{
    if (p != nullptr)
        p->Release();
}

// An enumerator over a snapshot of elements taken when it is made.  Traits gives the object's
// kind name, the journal name of Next, the interface id, and how an element is held (while the
// snapshot keeps it, and again for the caller that takes it) and dropped.  Next is journalled
// (its failure leaves the fetched count 0); Skip stops at the end and answers S_FALSE once it
// is reached; a clone copies the snapshot and the position and walks on its own.
template <typename Interface, typename Element, typename Traits>
class SnapshotEnum final
    : public SingleFaceObject<Interface, EnumeratorBody<SnapshotEnum<Interface, Element, Traits>, Interface, Element>> {
public:
    explicit SnapshotEnum(std::vector<Element> elements)
        : SingleFaceObject<Interface, EnumeratorBody<SnapshotEnum, Interface, Element>>(Traits::kKind, Traits::Iid()),
          elements_(std::move(elements))
    {
        for (Element& element : elements_)
            Traits::Hold(element);
    }
    ~SnapshotEnum() override
    {
        for (Element& element : elements_)
            Traits::Drop(element);
    }

    HRESULT BeforeNext(ULONG* fetched)
    {
        const HRESULT hr = Enter(Traits::kNext);
        if (fetched != nullptr)
            *fetched = 0;
        return hr;
    }
    HRESULT Step(Element* element)
    {
        if (position_ >= elements_.size())
            return S_FALSE;
        if (element != nullptr) {
            *element = elements_[position_];
            Traits::Hold(*element);
        }
        ++position_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override
    {
        position_ = std::min<std::size_t>(elements_.size(), position_ + count);
        return position_ < elements_.size() ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        position_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(Interface** copy) override
    {
        if (copy == nullptr)
            return E_POINTER;
        auto* clone = new SnapshotEnum(elements_);
        clone->position_ = position_;
        *copy = clone;
        return S_OK;
    }

private:
    std::vector<Element> elements_;
    std::size_t position_ = 0;
};

#define HOST_IUNKNOWN                                                                                                  \
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;                                          \
  ULONG STDMETHODCALLTYPE AddRef() override                                                                            \
  {                                                                                                                    \
    return AddRefObject();                                                                                             \
  }                                                                                                                    \
  ULONG STDMETHODCALLTYPE Release() override                                                                           \
  {                                                                                                                    \
    return ReleaseObject();                                                                                            \
  }

// The name a native class was registered under; "Object" for an unknown class.
std::string NativeClassName(const CLSID& cls);

// A small type information that only names its type: GetDocumentation with MEMBERID_NIL gives
// `name`; every other call answers E_NOTIMPL.  The caller owns the new reference.
HRESULT NewTypeInfo(const std::string& name, ITypeInfo** out);

// A dispatch face that answers no member: enough for the objects the server only hands around.
// Its one type information names the object's kind (DispatchTypeName); "GetTypeInfo" can be
// made to fail.
template <typename Base>
struct QuietDispatch : Base {
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (count == nullptr)
            return E_INVALIDARG;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override
    {
        if (info == nullptr)
            return E_POINTER;
        *info = nullptr;
        if (index != 0)
            return DISP_E_BADINDEX;
        const HRESULT hr = Enter("GetTypeInfo");
        if (FAILED(hr))
            return hr;
        return NewTypeInfo(DispatchTypeName(), info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
    // The name of the object's type, as its type information gives it.
    virtual std::string DispatchTypeName() = 0;
};

class Group;
class StyleManagerObject;
class Native;

// A face that a native object hands out for an interface of a source of its own (the data
// interfaces of the symbol annotations): made on the first query for its id, owned by the
// native object and destroyed with it; its IUnknown is that of the native object.
class NativeFacet {
public:
    virtual ~NativeFacet() = default;
    virtual IUnknown* Face() = 0;
};
using FacetMaker = NativeFacet* (*)(Native& native);
// Makes the native objects whose class lists `iid` among its interfaces hand out the maker's
// face for it.
void RegisterFacet(const IID& iid, FacetMaker maker);
// Makes the native objects of class `cls` answer `iid` with the maker's face, whatever else
// their class answers.
void RegisterFacet(const CLSID& cls, const IID& iid, FacetMaker maker);
// The native object's face for `iid`, made when missing; null when no maker serves the id for
// the object's class.
NativeFacet* FacetOf(Native& native, const IID& iid);
// Keeps the interface id of an announced modification for host::ModifiedInterfaces.
void RecordModifiedInterface(const IID& iid);
void ClearModifiedInterfaces();

// What a native dimension keeps beyond its record (dimension_native.cpp): the elements it is
// attached to (each held), its reference line (held), the key points it was given and its
// reference record.
struct DimensionState {
    DimensionState();
    ~DimensionState();
    DimensionState(const DimensionState&) = delete;
    DimensionState& operator=(const DimensionState&) = delete;
    void ClearAttachments();

    std::vector<AttachmentRecord> attachments;
    IUnknown* referenceLine = nullptr;
    std::vector<host::DimensionKeyPoint> keyPoints;
    DimensionReferenceRecord reference;
};
// The constraint library's answer for one solve (SolveConstraint, after its journal line).
HRESULT SolveStandIn(IUnknown* constraint);

// A native object of the application: an annotation, a style, a text box or an element, as its
// class says.  It implements every native interface and answers those of its class.
class Native final : public HostObject,
                     public IClassIdSource,
                     public IDimensionData,
                     public IDimensionAttach,
                     public IAnnotationAttach,
                     public IAnnotationGraphic,
                     public IStyleData,
                     public IStyleApply,
                     public IRelations,
                     public IStyledObject,
                     public IDimensionValue,
                     public IPlacementGroup,
                     public IRangeBox,
                     public IForwardTarget {
public:
    Native(const CLSID& cls, const std::vector<IID>& interfaces, std::size_t recordSize);
    ~Native() override;
    IUnknown* Identity() override { return static_cast<IClassIdSource*>(this); }

    // IUnknown of every face
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefObject(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseObject(); }
    // IClassIdSource
    HRESULT STDMETHODCALLTYPE GetClassId(CLSID* out) override;
    // IDimensionData
    HRESULT STDMETHODCALLTYPE SetData(const DimensionRecord* record) override;
    HRESULT STDMETHODCALLTYPE GetData(DimensionRecord* out) override;
    HRESULT STDMETHODCALLTYPE Initialise(SHORT recordType, DOUBLE parameter) override;
    HRESULT STDMETHODCALLTYPE SetKeyPoint(LONG which, LONG flag, LONG value, const tagGPosition* position) override;
    HRESULT STDMETHODCALLTYPE HitTest(const void* boreLine, LONG* out, LONG reserved) override;
    HRESULT STDMETHODCALLTYPE SetText(LONG index, BSTR text) override;
    HRESULT STDMETHODCALLTYPE GetText(LONG index, OLECHAR* buffer, ULONG* length) override;
    // IDimensionAttach and IAnnotationAttach
    HRESULT STDMETHODCALLTYPE SetPlacementParent(IUnknown* parent) override;
    HRESULT STDMETHODCALLTYPE AttachStart(IUnknown* element, const LONG* keyPoint,
                                          const tagGPosition* position) override;
    HRESULT STDMETHODCALLTYPE AttachEnd(IUnknown* element, const LONG* keyPoint, const tagGPosition* position) override;
    // IAnnotationGraphic
    HRESULT STDMETHODCALLTYPE SetStart(const tagGPosition* position) override;
    HRESULT STDMETHODCALLTYPE SetEnd(const tagGPosition* position) override;
    HRESULT STDMETHODCALLTYPE SetGraphicText(LONG index, BSTR text) override;
    HRESULT STDMETHODCALLTYPE GetGraphicText(LONG index, OLECHAR* buffer, ULONG* length) override;
    // ---- graphics: ends, vertex lists, flags, picks, range, forwarding (host_graphics.cpp) ----
    HRESULT STDMETHODCALLTYPE SetReferenceElement(IUnknown* element) override;
    HRESULT STDMETHODCALLTYPE GetStart(tagGPosition* out) override;
    HRESULT STDMETHODCALLTYPE GetEnd(tagGPosition* out) override;
    HRESULT STDMETHODCALLTYPE SetVertices(const GLineString* list) override;
    HRESULT STDMETHODCALLTYPE GetVertices(GLineString** out) override;
    HRESULT STDMETHODCALLTYPE SetFlags(const GraphicFlagRecord* in) override;
    HRESULT STDMETHODCALLTYPE GetFlags(GraphicFlagRecord* out) override;
    HRESULT STDMETHODCALLTYPE PutGraphicValue(DOUBLE value) override;
    HRESULT STDMETHODCALLTYPE GetGraphicValue(DOUBLE* out) override;
    HRESULT STDMETHODCALLTYPE PointOperation(LONG kind, SHORT number, LONG value,
                                             const tagGPosition* position) override;
    HRESULT STDMETHODCALLTYPE PickTest(const tagGBoreLine* line, LONG* hit, LONG reserved) override;
    HRESULT STDMETHODCALLTYPE GetRange(tagGBox* box, tagGBox* second) override;
    HRESULT STDMETHODCALLTYPE Forward3(LONG value) override;
    HRESULT STDMETHODCALLTYPE Forward4(LONG value, tagGPosition* out, LONG b, LONG c) override;
    HRESULT STDMETHODCALLTYPE Forward5(LONG value, const tagGPosition* position) override;
    HRESULT STDMETHODCALLTYPE Forward6(IForwardTarget* other) override;
    // Where an end was placed (0 start, 1 end), as the graphic was last told.
    void PlaceEnd(int which, IUnknown* element, const LONG* keyPoint, const tagGPosition* position);
    host::GraphicEnd ends[2] = {};
    IUnknown* referenceElement = nullptr;  // held
    bool hasVertices = false;
    std::vector<double> vertices;  // x, y, z of each vertex
    GraphicFlagRecord flags = {};
    DOUBLE graphicValue = 0;
    std::vector<host::GraphicPointOperation> pointOperations;
    std::vector<double> lastPick;  // the nine doubles of the last pick line
    LONG pickHit = 0;
    double range[6] = {};
    // IStyleData
    HRESULT STDMETHODCALLTYPE GetData(StyleRecord* out) override;
    HRESULT STDMETHODCALLTYPE SetData(const StyleRecord* record) override;
    HRESULT STDMETHODCALLTYPE TakeRelated(const StyleRecord* record) override;
    // IStyleApply
    HRESULT STDMETHODCALLTYPE Apply(IUnknown* annotation) override;
    // IRelations
    HRESULT STDMETHODCALLTYPE GetRelated(IUnknown** out, const GUID* kind) override;
    // IDimensionValue
    HRESULT STDMETHODCALLTYPE PutValue(DOUBLE value) override;
    HRESULT STDMETHODCALLTYPE GetValue(DOUBLE* out) override;
    // IStyledObject
    HRESULT STDMETHODCALLTYPE GetCurrentStyle(IUnknown** out) override;
    // ---- dimensions: driving, attachments, reference line (dimension_native.cpp) ----
    HRESULT STDMETHODCALLTYPE SetDriving(LONG flag, LONG reserved) override;
    HRESULT STDMETHODCALLTYPE SetAttachments(IEnumAttachment* records) override;
    HRESULT STDMETHODCALLTYPE GetAttachments(IEnumAttachment** out) override;
    HRESULT STDMETHODCALLTYPE SetReferenceLine(IUnknown* line) override;
    DimensionState dimension;

    bool Answers(REFIID riid) const;
    void SetStyle(IUnknown* style);
    void SetParent(IUnknown* parent);

    CLSID cls;
    std::vector<IID> interfaces;
    std::vector<BYTE> record;
    std::u16string name;                   // styles
    IUnknown* style = nullptr;             // applied style, held
    IUnknown* related = nullptr;           // styles: the related style, held
    std::vector<BYTE> takenRelated;        // styles: the last related record taken
    DOUBLE value = 0;                      // dimensions: the measured value
    std::map<LONG, std::u16string> texts;  // dimensions: the numbered texts

    // The numbered texts of IAnnotationGraphic, and the faces of sources of their own (owned).
    std::map<LONG, std::u16string> graphicTexts;
    std::vector<std::pair<IID, NativeFacet*>> facets;

    IUnknown* placementParent = nullptr;
    IUnknown* parent = nullptr;
    struct Wrapper {
        CLSID cls;
        IUnknown* inner;  // held
        IUnknown* link;   // held: the wrapper's IAutoLink, which keeps it linked
        bool linked;
        // The link counts on the native object itself (a wrapper aggregated for good, as a
        // collection listing the native's members): its reference was given back when it was
        // taken, so that the native does not hold itself, and is not released again.
        bool countsOnNative = false;
    };
    std::vector<Wrapper> wrappers;
    Document* document = nullptr;  // not held
    ULONG documentId = 0;
    IID dispatchId{};
    bool announced = false;
    bool dying = false;
};

class Group final : public HostObject,
                    public IObjectGroup,
                    public QuietDispatch<IDispatch>,
                    public IPlacementGroup,
                    public IClassIdSource {
public:
    Group(Document* document, std::string name);
    ~Group() override;
    IUnknown* Identity() override { return static_cast<IObjectGroup*>(this); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefObject(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseObject(); }
    HRESULT STDMETHODCALLTYPE GetMember(const VMemberRoadmap* path, const IID* iid, void** out) override;
    HRESULT STDMETHODCALLTYPE EnumMembers(IEnumUnknown** out) override;
    HRESULT STDMETHODCALLTYPE MoveMember(LONG after, IUnknown* member, IUnknown* neighbour) override;
    HRESULT STDMETHODCALLTYPE GetClassId(CLSID* out) override;
    std::string DispatchTypeName() override { return name.empty() ? "Group" : name; }
    // The automation wrappers aggregated into the group (a group's collections of collections),
    // as a native object keeps them.
    std::vector<Native::Wrapper> wrappers;
    bool dying = false;
    // A face the group answers under its id (host::SetGroupFace), held.
    IUnknown* face = nullptr;
    IID faceIid{};

    Document* document;  // not held
    std::string name;
    std::vector<IUnknown*> members;             // not held: the document holds them
    std::map<std::u16string, IUnknown*> named;  // not held
};

class StyleManagerObject final : public HostObject, public IStyleManager, public IClassIdSource {
public:
    StyleManagerObject();
    ~StyleManagerObject() override;
    IUnknown* Identity() override { return static_cast<IStyleManager*>(this); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefObject(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseObject(); }
    HRESULT STDMETHODCALLTYPE CreateStyle(const CLSID* cls, LPCOLESTR name, IUnknown* basedOn, IUnknown** out,
                                          LONG flag) override;
    HRESULT STDMETHODCALLTYPE FindStyle(LPCOLESTR name, const CLSID* cls, IUnknown** out) override;
    HRESULT STDMETHODCALLTYPE CopyStyle(IUnknown* style, const CLSID* cls, const IID* iid, IUnknown** out) override;
    HRESULT STDMETHODCALLTYPE ResolveCopy(IUnknown* current, IUnknown* copy, IUnknown** out) override;
    HRESULT STDMETHODCALLTYPE GetDefaultStyle(const CLSID* cls, IUnknown** out) override;
    HRESULT STDMETHODCALLTYPE SetDefaultStyle(const CLSID* cls, IUnknown* style) override;
    HRESULT STDMETHODCALLTYPE GetClassId(CLSID* out) override;

    void Clear();
    std::vector<Native*> styles;     // held
    Native* defaultStyle = nullptr;  // held
};

class Document final : public HostObject, public IDocument, public IDocumentAuto, public QuietDispatch<IDispatch> {
public:
    Document();
    ~Document() override;
    IUnknown* Identity() override { return static_cast<IDocument*>(this); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefObject(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseObject(); }
    HRESULT STDMETHODCALLTYPE GetMemberByName(LPCOLESTR name, IUnknown** out) override;
    HRESULT STDMETHODCALLTYPE GetDefaultGroup(IUnknown** out) override;
    HRESULT STDMETHODCALLTYPE AddObject(IUnknown* object, LONG reserved, IUnknown* group,
                                        const IID* dispatchId) override;
    HRESULT STDMETHODCALLTYPE GetObjectId(IUnknown* object, ULONG* id, LONG reserved) override;
    HRESULT STDMETHODCALLTYPE ReleaseObjectId(ULONG id, LONG reserved) override;
    HRESULT STDMETHODCALLTYPE GetObjectById(ULONG id, const IID* iid, void** out) override;
    std::string DispatchTypeName() override { return "Document"; }

    // Stores an object (held) in a group; removes it again.
    void Store(IUnknown* object, Group* group, const IID* dispatchId);
    void Remove(IUnknown* object);
    Group* GroupOf(IUnknown* object);
    // Releases every member, group and the style manager.
    void Close();

    Group* root = nullptr;                       // held
    Group* defaults = nullptr;                   // held
    std::vector<Group*> groups;                  // held, root and default included
    StyleManagerObject* styleManager = nullptr;  // held
    struct Member {
        IUnknown* object;  // held
        ULONG id;
        Group* group;
    };
    std::vector<Member> members;
    ULONG nextId = 1;
};

class Application final : public HostObject, public IApplication, public QuietDispatch<IDispatch> {
public:
    explicit Application(Document* document);
    ~Application() override;
    IUnknown* Identity() override { return static_cast<IApplication*>(this); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefObject(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseObject(); }
    HRESULT STDMETHODCALLTYPE GetActiveDocument(IUnknown** out) override;
    HRESULT STDMETHODCALLTYPE GetObjectService(IUnknown** out) override;
    std::string DispatchTypeName() override { return "Application"; }

    Document* document;                // held
    std::vector<IUnknown*> submitted;  // held: what the object service was handed
};

// The application's object service: a new sink whose slot 3 keeps what it is handed on the
// application (host_graphics.cpp).
HRESULT MakeObjectService(Application* application, IUnknown** out);

struct SessionState {
    Application* application = nullptr;  // held; null in a session without one
    Document* document = nullptr;        // held
    struct Pending {
        IUnknown* object;  // held
        bool added;
    };
    std::vector<Pending> pending;
    // The constraint solver stand-in: its answer and the solves that succeeded.
    HRESULT solverAnswer = S_OK;
    long solves = 0;
};

}  // namespace host::detail
