// The host's bookkeeping: live objects, the journal, failure injection, the session and the
// controls that tests read.
#include "host_internal.h"

#include <cstdio>
#include <map>
#include <set>

namespace host::detail {
namespace {

// Keeps one process-wide record of the host and lets tests steer and read it. Host objects enter
// the live set when constructed and leave it when destroyed, while calls that go through Enter are
// journalled, counted and possibly answered with an armed failure. A Session publishes its
// document and application through the shared state; the document functions look it up there and
// answer null, zero or empty without one. The class, module and type-library tables sit in the
// same state but outlast a session. Nothing here locks, so concurrent callers need their own
// synchronisation.
struct Bookkeeping {
    std::set<HostObject*> live;
    // Starts at 1, which leaves 0 free for SerialOf to mean "not a host object". Sessions do not
    // reset it.
    long nextSerial = 1;
    std::vector<std::string> journal;
    long calls = 0;
    struct NamedFailure {
        std::string name;
        int occurrence;
        HRESULT hr;
        // Matching calls counted since FailCall added the entry, not since the process began.
        int seen;
    };
    std::vector<NamedFailure> named;
    long nthCall = 0;  // the armed call number, counted from `armedAt`; 0 when none
    long armedAt = 0;
    HRESULT nthResult = S_OK;
    long fired = 0;
    SessionState* session = nullptr;
    HostGetClassObject server = nullptr;
    struct NativeClass {
        std::string name;
        std::vector<IID> interfaces;
        std::size_t recordSize;
    };
    // ClassOf hands out pointers into this vector, so a registration that grows it invalidates
    // pointers obtained earlier.
    std::vector<std::pair<CLSID, NativeClass>> classes;
    std::map<HMODULE, GUID> modules;
    std::vector<HostTypeLibrary> libraries;
    std::vector<std::string> fatalReports;
    std::vector<LONG> logFlags;
};

// The function-local static is built on first use, so constructors that run during static
// initialisation, such as that of g_builtIn, can already rely on it.
Bookkeeping& State()
{
    static Bookkeeping state;
    return state;
}

}  // namespace

HostObject::HostObject(const char* kind) : serial_(State().nextSerial++), kind_(kind)
{
    State().live.insert(this);
}

HostObject::~HostObject()
{
    State().live.erase(this);
}

// Maps an interface pointer to the host object behind it, or null for a null or foreign pointer.
// The callers here treat the result as borrowed and release nothing.
HostObject* Find(IUnknown* object)
{
    if (object == nullptr)
        return nullptr;
    void* found = nullptr;
    if (FAILED(object->QueryInterface(IID_IHostObject, &found)))
        return nullptr;
    // The cast from void* holds only if QueryInterface stored exactly a HostObject pointer for
    // this id; a pointer to another base would be misread.
    return static_cast<HostObject*>(found);
}

namespace {
void Write(const char* name, std::initializer_list<IUnknown*> objects)
{
    Bookkeeping& s = State();
    std::string line = name;
    if (objects.size() != 0) {
        line += "(";
        bool first = true;
        for (IUnknown* object : objects) {
            if (!first)
                line += ",";
            first = false;
            HostObject* found = Find(object);
            // For objects with serial 3, a null and a foreign object, the line for name "Add"
            // reads "Add(#3,null,?)". An empty list leaves out the parentheses.
            line += found != nullptr ? "#" + std::to_string(found->serial()) : (object == nullptr ? "null" : "?");
        }
        line += ")";
    }
    s.journal.push_back(line);
}
}  // namespace

// Journals without counting, so a noted event neither shifts the numbering of FailNthCall nor can
// be made to fail.
void Note(const char* name, std::initializer_list<IUnknown*> objects)
{
    Write(name, objects);
}

// Returns the result the host method must act on: S_OK to go on, or the injected failure. The line
// is written first, so a call that is made to fail still shows in the journal.
HRESULT Enter(const char* name, std::initializer_list<IUnknown*> objects)
{
    Write(name, objects);
    Bookkeeping& s = State();
    ++s.calls;
    for (auto& failure : s.named) {
        // The name must match exactly, without the object list. The increment runs only on a
        // match, and equality makes an entry fire once: occurrence 2 lets the first match pass,
        // fails the second and ignores the third. Returning here means later entries do not count
        // this call.
        if (failure.name == name && ++failure.seen == failure.occurrence) {
            ++s.fired;
            return failure.hr;
        }
    }
    // Named failures are tried first. If one of them answers the call on which this counter would
    // match, the counter has moved past its number and no longer fires.
    if (s.nthCall != 0 && s.calls - s.armedAt == s.nthCall) {
        ++s.fired;
        return s.nthResult;
    }
    return S_OK;
}

SessionState* Current()
{
    return State().session;
}

HostGetClassObject Server()
{
    return State().server;
}

// The pointer is borrowed from the table; use it before anything else registers a class.
const Bookkeeping::NativeClass* ClassOf(const CLSID& cls)
{
    for (const auto& entry : State().classes)
        if (IsEqualGUID(entry.first, cls))
            return &entry.second;
    return nullptr;
}

std::string NativeClassName(const CLSID& cls)
{
    const auto* known = ClassOf(cls);
    return known == nullptr ? std::string("Object") : known->name;
}

Native* MakeNative(const CLSID& cls)
{
    const auto* known = ClassOf(cls);
    if (known == nullptr)
        return nullptr;
    return new Native(cls, known->interfaces, known->recordSize);
}

// The live map, not a copy: changes made through it show in AttachedModules and
// FindDispatchInterface.
std::map<HMODULE, GUID>& Modules()
{
    return State().modules;
}

// The description of a dispatch interface in the type libraries of the attached modules.
const HostDispatchInterface* FindDispatchInterface(const IID& id)
{
    // The GUID stored with a module selects the library, so a registered library stays invisible
    // until a module carrying its id is in the map. The first match wins.
    for (const auto& module : State().modules)
        for (const HostTypeLibrary& library : State().libraries)
            if (library.id != nullptr && IsEqualGUID(*library.id, module.second))
                for (std::size_t i = 0; i < library.count; ++i)
                    if (IsEqualGUID(*library.interfaces[i].id, id))
                        return &library.interfaces[i];
    return nullptr;
}
// Hands out the live list, whereas the function of the same name in namespace host returns a copy.
std::vector<std::string>& FatalReports()
{
    return State().fatalReports;
}
std::vector<LONG>& LogFlags()
{
    return State().logFlags;
}

namespace {

struct BuiltInClasses {
    BuiltInClasses()
    {
        auto add = [](const CLSID& cls, const char* name, std::vector<IID> faces, std::size_t size) {
            // Appends without looking for duplicates. ClassOf stops at the first match, so a
            // second entry for the same class would never be found.
            State().classes.push_back({cls, {name, std::move(faces), size}});
        };
        add(CLSID_Dimension, "Dimension",
            {IID_IDimensionData, IID_IDimensionAttach, IID_IStyledObject, IID_IDimensionValue, IID_IConstraintParameter,
             IID_IDimensionConstraint, IID_IDimensionReference},
            sizeof(DimensionRecord));
        add(CLSID_Style, "Style", {IID_IStyleData, IID_IStyleApply, IID_IRelations}, sizeof(StyleRecord));
        const std::vector<IID> annotation = {IID_IAnnotationAttach, IID_IAnnotationGraphic, IID_IStyledObject,
                                             IID_IRangeBox};
        add(CLSID_Leader, "Leader", annotation, 0);
        add(CLSID_DatumFrame, "DatumFrame", annotation, 0);
        add(CLSID_DatumTarget, "DatumTarget", annotation, 0);
        // The data interfaces of the symbol classes are not in this list. Their facets are
        // registered for the class itself, and FacetOf does not consult the interface list for
        // those.
        add(CLSID_FeatureControlFrame, "FeatureControlFrame", annotation, 0);
        add(CLSID_SurfaceFinish, "SurfaceFinish", annotation, 0);
        add(CLSID_WeldSymbol, "WeldSymbol", annotation, 0);
        add(CLSID_Balloon, "Balloon", annotation, 0);
        add(CLSID_CenterLine, "CenterLine", annotation, 0);
        add(CLSID_CenterMark, "CenterMark", annotation, 0);
        add(CLSID_TextBox, "TextBox", {IID_ITextBoxData, IID_ITextBoxOrigin, IID_ITextContent}, 0);
        add(CLSID_Polyline, "Polyline", {IID_IAnnotationGraphic, IID_IRangeBox, IID_IStyledObject}, 0);
    }
};
BuiltInClasses g_builtIn;

}  // namespace
}  // namespace host::detail

namespace host {
using namespace detail;

// The state holds a single session pointer, so sessions must follow one another and not overlap.
// Fatal reports are kept here; ClearDiagnostics drops them.
Session::Session(bool withApplication)
{
    // What an earlier session logged or journalled is not this one's: a process that runs one
    // session after another (a test program, a fuzzer) would otherwise keep every call it ever
    // made.
    State().logFlags.clear();
    ClearJournal();
    auto* state = new SessionState;
    state->document = new Document;
    if (withApplication) {
        // Taken before the application receives the document, in addition to the session's own
        // reference, which the destructor gives up.
        state->document->AddRefObject();
        state->application = new Application(state->document);
    }
    State().session = state;
}

Session::~Session()
{
    SessionState* state = State().session;
    // Unpublished before the teardown, so code that runs during the releases below sees no current
    // session instead of one half taken apart.
    State().session = nullptr;
    if (state == nullptr)
        return;
    for (auto& pending : state->pending)
        SafeRelease(pending.object);
    state->pending.clear();
    if (state->application != nullptr)
        state->application->ReleaseObject();
    // The session's reference must still be held here, as Close runs on the document itself.
    state->document->Close();
    state->document->ReleaseObject();
    delete state;
}

void RegisterServer(HostGetClassObject getClassObject)
{
    State().server = getClassObject;
}

// Registering the same id again replaces the entry. The structure is copied but its id is a
// pointer, so what it points to must outlive the registration.
void RegisterTypeLibrary(const HostTypeLibrary& library)
{
    for (auto& known : State().libraries) {
        if (IsEqualGUID(*known.id, *library.id)) {
            known = library;
            return;
        }
    }
    State().libraries.push_back(library);
}

// An entry with the same class id is overwritten in place, which lets a test redefine a built-in
// class.
void RegisterNativeClass(const CLSID& cls, const char* name, const std::vector<IID>& interfaces, std::size_t recordSize)
{
    for (auto& entry : State().classes) {
        if (IsEqualGUID(entry.first, cls)) {
            entry.second = {name, interfaces, recordSize};
            return;
        }
    }
    State().classes.push_back({cls, {name, interfaces, recordSize}});
}

std::vector<std::string> Journal()
{
    return State().journal;
}

// Also empties the list of modified interfaces, but leaves the call counter alone, so an armed
// FailNthCall keeps its place.
void ClearJournal()
{
    State().journal.clear();
    ClearModifiedInterfaces();
}

long SerialOf(IUnknown* object)
{
    HostObject* found = Find(object);
    return found == nullptr ? 0 : found->serial();
}

// Entries add up until ClearFailures. The name is the journalled one without objects, for example
// "IBalloonData::Slot7" with occurrence 2 to fail the second such call.
void FailCall(const std::string& name, int occurrence, HRESULT hr)
{
    State().named.push_back({name, occurrence, hr, 0});
}

// Counts from now: with 10 calls made and k = 3, calls 11 and 12 pass and call 13 fails. Arming
// again replaces the earlier request, and k = 0 disarms it.
void FailNthCall(long k, HRESULT hr)
{
    State().nthCall = k;
    State().armedAt = State().calls;
    State().nthResult = hr;
}

void ClearFailures()
{
    State().named.clear();
    State().nthCall = 0;
    State().fired = 0;
}

long Fired()
{
    return State().fired;
}

long CallsJournalled()
{
    return State().calls;
}

long LiveHostObjects()
{
    return static_cast<long>(State().live.size());
}

// One line per live object, such as "Style#4 refs 2". The set is ordered by pointer, so the lines
// do not follow the serials.
std::string LiveHostObjectReport()
{
    std::string report;
    for (HostObject* object : State().live) {
        char line[96];
        std::snprintf(line, sizeof line, "%s#%ld refs %lu\n", object->kind(), object->serial(),
                      static_cast<unsigned long>(object->refs()));
        report += line;
    }
    return report;
}

// Answers -1 for a null or foreign object, which keeps it apart from a real count.
long RefCount(IUnknown* object)
{
    HostObject* found = Find(object);
    return found == nullptr ? -1 : static_cast<long>(found->refs());
}

IUnknown* ActiveDocument()
{
    SessionState* s = Current();
    return s == nullptr ? nullptr : s->document->Identity();
}

IUnknown* RootGroup()
{
    SessionState* s = Current();
    return s == nullptr ? nullptr : s->document->root->Identity();
}

IUnknown* DefaultGroup()
{
    SessionState* s = Current();
    return s == nullptr ? nullptr : s->document->defaults->Identity();
}

IUnknown* StyleManager()
{
    SessionState* s = Current();
    return s == nullptr ? nullptr : s->document->styleManager->Identity();
}

IUnknown* NewGroup(const char* name)
{
    SessionState* s = Current();
    if (s == nullptr)
        return nullptr;
    auto* group = new Group(s->document, name);
    s->document->groups.push_back(group);
    // Widens the name byte by byte without decoding UTF-8, so it should be ASCII. A repeated name
    // redirects the lookup to the new group, while the older one stays in the document's list.
    s->document->root->named[std::u16string(name, name + std::char_traits<char>::length(name))] = group->Identity();
    return group->Identity();
}

void AddMember(IUnknown* group, IUnknown* object)
{
    SessionState* s = Current();
    Group* g = FindAs<Group>(group);
    if (s == nullptr || g == nullptr || object == nullptr)
        return;
    s->document->Store(object, g, nullptr);
}

std::size_t DocumentObjectCount()
{
    SessionState* s = Current();
    return s == nullptr ? 0 : s->document->members.size();
}

bool InDocument(IUnknown* object)
{
    return DocumentIdOf(object) != 0;
}

// 0 means "not in the document", and InDocument relies on that, so a member must not carry 0 as
// its id.
ULONG DocumentIdOf(IUnknown* object)
{
    SessionState* s = Current();
    HostObject* found = Find(object);
    if (s == nullptr || found == nullptr)
        return 0;
    // Compares host objects and not interface pointers, since two interfaces of one COM object can
    // have different addresses.
    for (const auto& member : s->document->members)
        if (Find(member.object) == found)
            return member.id;
    return 0;
}

// The vector is a copy, but its pointers carry no references of their own.
std::vector<IUnknown*> GroupMembers(IUnknown* group)
{
    Group* g = FindAs<Group>(group);
    return g == nullptr ? std::vector<IUnknown*>{} : g->members;
}

IUnknown* NewNative(const CLSID& cls)
{
    Native* native = MakeNative(cls);
    return native == nullptr ? nullptr : native->Identity();
}

std::vector<BYTE> RecordOf(IUnknown* native)
{
    Native* n = FindAs<Native>(native);
    return n == nullptr ? std::vector<BYTE>{} : n->record;
}

void SetRecord(IUnknown* native, const std::vector<BYTE>& bytes)
{
    Native* n = FindAs<Native>(native);
    // Bytes of another length are ignored without a report, so the record keeps the size it had.
    if (n != nullptr && bytes.size() == n->record.size())
        n->record = bytes;
}

IUnknown* StyleOf(IUnknown* native)
{
    Native* n = FindAs<Native>(native);
    return n == nullptr ? nullptr : n->style;
}

IUnknown* PlacementParentOf(IUnknown* native)
{
    Native* n = FindAs<Native>(native);
    return n == nullptr ? nullptr : n->placementParent;
}

bool Announced(IUnknown* native)
{
    Native* n = FindAs<Native>(native);
    return n != nullptr && n->announced;
}

void SetRelatedStyle(IUnknown* style, IUnknown* related)
{
    Native* n = FindAs<Native>(style);
    if (n == nullptr)
        return;
    // The new reference is taken before the old one is dropped; otherwise setting the same object
    // again could destroy it in between. Null just clears the relation.
    if (related != nullptr)
        related->AddRef();
    SafeRelease(n->related);
    n->related = related;
}

std::vector<BYTE> TakenRelatedRecord(IUnknown* style)
{
    Native* n = FindAs<Native>(style);
    return n == nullptr ? std::vector<BYTE>{} : n->takenRelated;
}

void UseStyle(IUnknown* annotation, IUnknown* style)
{
    if (Native* n = FindAs<Native>(annotation))
        n->SetStyle(style);
}

std::u16string StyleName(IUnknown* style)
{
    Native* n = FindAs<Native>(style);
    return n == nullptr ? std::u16string{} : n->name;
}

IUnknown* WrapperOf(IUnknown* native, const CLSID& cls)
{
    Native* n = FindAs<Native>(native);
    if (n == nullptr)
        return nullptr;
    for (const auto& wrapper : n->wrappers)
        if (IsEqualGUID(wrapper.cls, cls))
            return wrapper.inner;
    return nullptr;
}

// Points into the native object and is valid only while that object lives.
const IID* DispatchIdOf(IUnknown* native)
{
    Native* n = FindAs<Native>(native);
    return n == nullptr ? nullptr : &n->dispatchId;
}

long AttachedModules()
{
    return static_cast<long>(State().modules.size());
}

std::vector<std::string> FatalReports()
{
    return State().fatalReports;
}

std::vector<LONG> LogFlags()
{
    return State().logFlags;
}

void ClearDiagnostics()
{
    State().fatalReports.clear();
    State().logFlags.clear();
}

}  // namespace host
