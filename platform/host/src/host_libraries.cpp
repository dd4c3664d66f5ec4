// The host libraries' functions as the server calls them: objcore, aidlib, viewhook, relmgr,
// storekit, tabkit, diagkit, objfactory, memberkit, holderlib and wstrutil.
#include "host_internal.h"

#include <cstdio>
#include <map>

namespace host::detail {
HostGetClassObject Server();
Native* MakeNative(const CLSID& cls);
std::map<HMODULE, GUID>& Modules();
std::vector<std::string>& FatalReports();
std::vector<LONG>& LogFlags();
std::u16string ToU16(const OLECHAR* text);
const HostDispatchInterface* FindDispatchInterface(const IID& id);
IUnknown* NewAggregatedDispatch(IUnknown* outer, const IID& id, void* main, const HostDispatchInterface* members);

namespace {

Native* NativeOf(IUnknown* object)
{
    return FindAs<Native>(object);
}

// The wrappers aggregated into a native object or a group, and whether it is going.
std::vector<Native::Wrapper>* WrappersOf(IUnknown* object, bool* dying = nullptr)
{
    // The returned pointer leads to the vector inside the object itself, so callers that push, pop
    // or flip flags change the object's own list, and the pointer is good only while that object
    // lives. dying is written only when a native object or a group is found, so a caller sets it
    // before the call.
    if (Native* n = NativeOf(object)) {
        if (dying != nullptr)
            *dying = n->dying;
        return &n->wrappers;
    }
    if (Group* g = FindAs<Group>(object)) {
        if (dying != nullptr)
            *dying = g->dying;
        return &g->wrappers;
    }
    return nullptr;
}

// Resolves an object to its document: the session's document is its own, a group gives the
// document it was built with, and a native object the one it is stored in. The result is borrowed,
// with no reference taken, and is null without a session or for an object of another kind.
Document* DocumentOf(IUnknown* object)
{
    SessionState* s = Current();
    if (s == nullptr || object == nullptr)
        return nullptr;
    HostObject* found = Find(object);
    if (found == nullptr)
        return nullptr;
    if (found == s->document)
        return s->document;
    if (Group* group = dynamic_cast<Group*>(found))
        return group->document;
    if (Native* native = dynamic_cast<Native*>(found))
        return native->document;
    return nullptr;
}

}  // namespace
}  // namespace host::detail

using namespace host::detail;

// ---- memberkit ----

VMemberRoadmap::VMemberRoadmap(const OLECHAR* name, ULONG byteLength) : name_(new std::u16string)
{
    Note("VMemberRoadmap");
    // byteLength counts bytes, not characters: with two-byte OLECHARs a byteLength of 10 reads at
    // most 5 of them, fewer if a null comes first. The bound is tested before the character is
    // read, so the name needs no terminator. A null name leaves the string empty.
    if (name != nullptr)
        for (ULONG i = 0; i < byteLength / sizeof(OLECHAR) && name[i] != 0; ++i)
            name_->push_back(static_cast<char16_t>(name[i]));
}

VMemberRoadmap::~VMemberRoadmap()
{
    Note("~VMemberRoadmap");
    delete name_;
}

// ---- objcore ----

HRESULT GetTypeLibraryId(GUID* out)
{
    return JournalledGet("GetTypeLibraryId", {}, out, LIBID_MarkupsTypeLibrary);
}

// The result is the interface pointer itself, not an HRESULT, so each failure looks the same to
// the caller: null. A non-null result carries the reference QueryInterface took, which the caller
// has to release.
void* GetApplicationObject(const IID* iid)
{
    if (FAILED(Enter("GetApplicationObject")))
        return nullptr;
    SessionState* s = Current();
    if (s == nullptr || s->application == nullptr || iid == nullptr)
        return nullptr;
    void* out = nullptr;
    if (FAILED(s->application->QueryInterface(*iid, &out)))
        return nullptr;
    return out;
}

HRESULT GetDocumentRoot(IUnknown* document, const IID* iid, void** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = Enter("GetDocumentRoot", {document});
    if (FAILED(hr))
        return hr;
    Document* d = FindAs<Document>(document);
    if (d == nullptr || iid == nullptr || out == nullptr || d->root == nullptr)
        return E_INVALIDARG;
    return d->root->QueryInterface(*iid, out);
}

HRESULT GetOwnerDispatch(IUnknown* owner, IDispatch** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("GetOwnerDispatch", {owner}, out);
    // The test is against S_OK and not FAILED, so a success code such as S_FALSE from EnterSlot
    // also ends the call and goes back to the caller. The functions here that use EnterSlot follow
    // this pattern and then use the listed pointers without testing them again.
    if (hr != S_OK)
        return hr;
    if (owner == nullptr)
        return E_FAIL;
    return owner->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT SetObjectParent(IUnknown* parent, IUnknown* controllingUnknown)
{
    const HRESULT hr = Enter("SetObjectParent", {parent, controllingUnknown});
    if (FAILED(hr))
        return hr;
    Native* native = NativeOf(controllingUnknown);
    if (native == nullptr)
        return E_INVALIDARG;
    // SetParent takes a reference of its own on parent and drops the one on the previous parent. A
    // null parent just clears the field.
    native->SetParent(parent);
    return S_OK;
}

HRESULT SetOwnerReference(IUnknown* parent, IUnknown** ownerField)
{
    return JournalledGet("SetOwnerReference", {parent}, ownerField, parent);
}

// ---- aidlib ----

HRESULT GetObjectWrapper(const CLSID* cls, IUnknown* native, IUnknown** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = Enter("GetObjectWrapper", {native});
    if (FAILED(hr))
        return hr;
    std::vector<Native::Wrapper>* wrappers = WrappersOf(native);
    if (cls == nullptr || wrappers == nullptr || out == nullptr)
        return E_INVALIDARG;
    IUnknown* identity = Find(native)->Identity();
    IUnknown* inner = nullptr;
    // The list holds one wrapper for a class. A later request for the same class finds the entry
    // made by the first and goes straight to the final QueryInterface, so nothing is created or
    // counted again.
    for (const auto& wrapper : *wrappers)
        if (IsEqualGUID(wrapper.cls, *cls))
            inner = wrapper.inner;
    if (inner == nullptr) {
        HostGetClassObject server = Server();
        if (server == nullptr)
            return CLASS_E_CLASSNOTAVAILABLE;
        IClassFactory* factory = nullptr;
        HRESULT made = server(*cls, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        if (FAILED(made))
            return made;
        // The native object's identity is passed as the outer unknown, and COM aggregation then
        // allows only IID_IUnknown to be asked for. What comes back is the wrapper's own,
        // non-delegating unknown.
        made = factory->CreateInstance(identity, IID_IUnknown, reinterpret_cast<void**>(&inner));
        factory->Release();
        if (FAILED(made))
            return made;
        // A new item is not linked yet: its link, held, links it to the native object.  A
        // wrapper whose link already counts on the native object is aggregated for good: the
        // native gives back the reference on itself, as an aggregating object does, and asks
        // the wrapper for what it does not answer itself.
        HostObject* host = Find(native);
        const ULONG before = host->refs();
        IAutoLink* link = nullptr;
        made = inner->QueryInterface(IID_IAutoLink, reinterpret_cast<void**>(&link));
        if (FAILED(made)) {
            inner->Release();
            return made;
        }
        // With before at 3, a link that counts on the native object leaves 4, so one reference is
        // given back and the count is 3 again. A link that counts on the wrapper leaves it at 3
        // and nothing is given back.
        const bool countsOnNative = host->refs() > before;
        if (countsOnNative)
            host->ReleaseObject();
        // The entry goes in before Attach, so that an AttachAggregatedWrapper call made during
        // Attach can find it by its inner pointer and mark it linked. Both flags start out equal:
        // a wrapper that already counts on the native object is linked at once.
        wrappers->push_back({*cls, inner, link, countsOnNative, countsOnNative});
        made = link->Attach(identity);
        if (FAILED(made)) {
            // This undoes the steps above. The reference given back is taken again first, because
            // releasing such a link takes one off the native object: from 3 the count goes to 4
            // and back to 3. pop_back relies on the new entry still being the last one.
            wrappers->pop_back();
            if (countsOnNative)
                host->AddRefObject();
            link->Release();
            inner->Release();
            return made;
        }
    }
    // The caller gets a reference of its own to the wrapper's IAutoLink interface, although out is
    // typed as IUnknown. The entry keeps inner for later requests.
    return inner->QueryInterface(IID_IAutoLink, reinterpret_cast<void**>(out));
}

HRESULT WrapObjectAs(const CLSID* cls, IUnknown* native, IUnknown** out)
{
    return GetObjectWrapper(cls, native, out);
}

HRESULT AttachAggregatedWrapper(IUnknown* target, IUnknown* wrapper, IUnknown** controllingField)
{
    const HRESULT hr = EnterSlot("AttachAggregatedWrapper", {target}, target, wrapper, controllingField);
    if (hr != S_OK)
        return hr;
    // The controlling field receives the identity pointer without an AddRef, so this call does not
    // make the wrapper keep its owner alive. An object that Find does not know stands as its own
    // identity.
    HostObject* found = Find(target);
    IUnknown* identity = found != nullptr ? found->Identity() : target;
    *controllingField = identity;
    if (std::vector<Native::Wrapper>* wrappers = WrappersOf(identity))
        for (auto& held : *wrappers)
            if (held.inner == wrapper)
                held.linked = true;
    return S_OK;
}

HRESULT DetachWrapper(IUnknown** linkField, IUnknown* wrapper, IUnknown* target)
{
    // A native object that goes unlinks its wrappers whatever is injected.
    bool dying = false;
    std::vector<Native::Wrapper>* wrappers = WrappersOf(target, &dying);
    const HRESULT hr = dying ? S_OK : Enter("DetachWrapper", {target});
    if (FAILED(hr))
        return hr;
    if (linkField == nullptr || wrapper == nullptr)
        return E_POINTER;
    // The owner's QueryInterface passes over a wrapper that is not linked. Pointing the link field
    // at the wrapper itself then makes AutoAddRef and AutoRelease, when given that field, count on
    // the wrapper and no longer on the target.
    if (wrappers != nullptr)
        for (auto& held : *wrappers)
            if (held.inner == wrapper)
                held.linked = false;
    *linkField = wrapper;
    return S_OK;
}

ULONG AutoAddRef(IUnknown* wrapper, IUnknown* controllingUnknown)
{
    // Null and the wrapper's own pointer both mean that the wrapper stands alone; the second is
    // what DetachWrapper stores. AutoRelease makes the same choice, so a reference comes off the
    // object it was put on as long as the controlling unknown has not changed in between.
    if (controllingUnknown == nullptr || controllingUnknown == wrapper)
        return wrapper->AddRef();
    return controllingUnknown->AddRef();
}

ULONG AutoRelease(IUnknown* wrapper, IUnknown* controllingUnknown)
{
    if (controllingUnknown == nullptr || controllingUnknown == wrapper)
        return wrapper->Release();
    return controllingUnknown->Release();
}

// ---- viewhook ----

HRESULT AttachModuleTypeInfo(const GUID* libraryId, WORD, WORD, HMODULE module, LONG, LONG)
{
    const HRESULT hr = EnterSlot("AttachModuleTypeInfo", {}, libraryId);
    if (hr != S_OK)
        return hr;
    // Attaching a module again replaces its library id. CreateAggregatedDispatch fails while this
    // map is empty, so at least one module has to be attached before it.
    Modules()[module] = *libraryId;
    return S_OK;
}

HRESULT DetachModuleTypeInfo(HMODULE module)
{
    const HRESULT hr = Enter("DetachModuleTypeInfo");
    if (FAILED(hr))
        return hr;
    // Erasing by key removes one entry or none, so a module that was not attached gives S_FALSE,
    // which FAILED does not treat as an error.
    return Modules().erase(module) == 1 ? S_OK : S_FALSE;
}

HRESULT CreateAggregatedDispatch(IUnknown* controllingUnknown, const IID* dispatchId, void* mainInterface, LONG,
                                 IUnknown** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr =
        EnterSlot("CreateAggregatedDispatch", {controllingUnknown}, controllingUnknown, dispatchId, mainInterface, out);
    if (hr != S_OK)
        return hr;
    if (Modules().empty())
        return E_FAIL;  // no type information to build from
    *out = NewAggregatedDispatch(controllingUnknown, *dispatchId, mainInterface, FindDispatchInterface(*dispatchId));
    return S_OK;
}

// ---- relmgr ----

namespace {
// Queues a change without applying it. The queue holds a reference on the object's identity, which
// keeps a deleted object alive until CommitModifications applies the change and releases it.
HRESULT Announce(IUnknown* object, bool added)
{
    SessionState* s = Current();
    if (s == nullptr)
        return E_UNEXPECTED;
    if (object == nullptr)
        return E_POINTER;
    HostObject* found = Find(object);
    IUnknown* identity = found != nullptr ? found->Identity() : object;
    identity->AddRef();
    s->pending.push_back({identity, added});
    return S_OK;
}
}  // namespace

HRESULT NotifyAdded(IUnknown* object)
{
    const HRESULT hr = Enter("NotifyAdded", {object});
    return FAILED(hr) ? hr : Announce(object, true);
}

HRESULT NotifyDeleted(IUnknown* object)
{
    const HRESULT hr = Enter("NotifyDeleted", {object});
    return FAILED(hr) ? hr : Announce(object, false);
}

HRESULT NotifyBeforeModify(IUnknown* object, const IID* iid)
{
    const HRESULT hr = EnterSlot("NotifyBeforeModify", {object}, object, iid);
    if (hr != S_OK)
        return hr;
    RecordModifiedInterface(*iid);
    return S_OK;
}

HRESULT CommitModifications()
{
    const HRESULT hr = Enter("CommitModifications");
    if (FAILED(hr))
        return hr;
    SessionState* s = Current();
    if (s == nullptr)
        return E_UNEXPECTED;
    // The queue is swapped out before the walk, so a change announced while this batch is applied
    // lands in the session's empty queue, waits for the next commit and cannot upset the
    // iteration.
    std::vector<SessionState::Pending> pending;
    pending.swap(s->pending);
    for (auto& change : pending) {
        if (change.added) {
            if (Native* n = NativeOf(change.object))
                n->announced = true;
        } else {
            if (Native* n = NativeOf(change.object))
                n->announced = false;
            // Remove drops the document's reference, but the queue's own reference still holds the
            // object until the Release below. An added object is only marked as announced here;
            // storing it is AddObject's work.
            s->document->Remove(change.object);
        }
        change.object->Release();
    }
    return S_OK;
}

// ---- storekit ----

HRESULT GetObjectDocument(IUnknown* object, IDocument** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("GetObjectDocument", {object}, out);
    if (hr != S_OK)
        return hr;
    Document* d = DocumentOf(object);
    if (d == nullptr)
        return E_FAIL;
    d->AddRefObject();
    *out = d;
    return S_OK;
}

HRESULT GetContainingGroup(IUnknown* object, IUnknown** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("GetContainingGroup", {object}, out);
    if (hr != S_OK)
        return hr;
    Document* d = DocumentOf(object);
    Group* group = d == nullptr ? nullptr : d->GroupOf(object);
    // An object without a group is not an error here: the result is S_OK with a null *out.
    // GetOwnerOrGroup answers the same case with E_FAIL.
    if (group != nullptr) {
        group->AddRefObject();
        *out = group->Identity();
    }
    return S_OK;
}

LONG IsObjectStored(IUnknown* object)
{
    Note("IsObjectStored", {object});
    Native* n = NativeOf(object);
    // Only a native object with a document counts as stored; a group gives 0 even though it
    // belongs to a document.
    return n != nullptr && n->document != nullptr ? 1 : 0;
}

// ---- tabkit ----

HRESULT SolveConstraint(IUnknown* constraint)
{
    const HRESULT hr = Enter("SolveConstraint", {constraint});
    return FAILED(hr) ? hr : SolveStandIn(constraint);
}

// ---- diagkit ----

void HRSetLogErrFlags(LONG flags)
{
    Note("HRSetLogErrFlags");
    LogFlags().push_back(flags);
}

LONG RCfatalerr(CLSID, LONG, HRESULT hr, const char* file, LONG line)
{
    Note("RCfatalerr");
    char text[160];
    // The buffer takes 159 characters and the terminator, so a long file name can cut off the line
    // number and the code that follow it.
    std::snprintf(text, sizeof text, "%s:%ld %08lX", file == nullptr ? "?" : file, static_cast<long>(line),
                  static_cast<unsigned long>(static_cast<ULONG>(hr)));
    FatalReports().push_back(text);
    return 0;
}

// ---- objfactory ----

HRESULT VCoCreateInstance(const CLSID* cls, IUnknown* outer, DWORD, const IID& iid, void** out, LONG)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("VCoCreateInstance", {}, cls, out);
    if (hr != S_OK)
        return hr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    Native* native = MakeNative(*cls);
    if (native == nullptr)
        return CLASS_E_CLASSNOTAVAILABLE;
    const HRESULT asked = native->QueryInterface(iid, out);
    // The reference that came with the new object is dropped once QueryInterface has answered. On
    // success the caller's reference keeps the object; on failure nothing here holds it any more.
    native->ReleaseObject();
    return asked;
}

// ---- holderlib ----

HRESULT GetOwnerOrGroup(IUnknown* object, LONG, const IID* iid, void** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("GetOwnerOrGroup", {object}, iid, out);
    if (hr != S_OK)
        return hr;
    Document* d = DocumentOf(object);
    Group* group = d == nullptr ? nullptr : d->GroupOf(object);
    if (group == nullptr)
        return E_FAIL;
    return group->QueryInterface(*iid, out);
}

// ---- wstrutil ----

BSTR VSysAllocStringA(const char* text)
{
    if (FAILED(Enter("VSysAllocStringA")) || text == nullptr)
        return nullptr;
    // With -1 as the length the count includes the terminator: "abc" gives 4. SysAllocStringLen
    // adds room for a terminator itself, so it is asked for 3, and the second conversion fills all
    // 4. An empty text gives 1 and so an empty BSTR, not null.
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0)
        return nullptr;
    BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(length - 1));
    if (out == nullptr)
        return nullptr;
    MultiByteToWideChar(CP_ACP, 0, text, -1, out, length);
    return out;
}
