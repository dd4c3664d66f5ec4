// The automation framework of the server, shared by its sources (and by the text-box classes):
// object and lock counting, the class registry and tables, the wrapper shape, collections and
// their enumerator, the document and notification functions, the string conversions, the
// creator protocol and the shared annotation utilities.
#pragma once

#include "markups.h"

#include <cstddef>

// ---- Module: counters and entry ----

// The live automation objects and the server locks.  Plain counters: all calls come on the
// application's thread.
LONG GetObjectCount();
LONG GetLockCount();
void IncrementObjectCount();
void DecrementObjectCount();
void IncrementLockCount();
void DecrementLockCount();

// What the module entry does for a reason: process attach (1) asks the application for the type
// library id and attaches the module's type information, process detach (0) withdraws it; thread
// attach and detach (2, 3) do nothing.  TRUE for those four reasons, FALSE for any other.
BOOL MarkupsModuleEntry(HMODULE module, DWORD reason, void* reserved);

// Allocation of the server's objects (factories, wrappers, enumerators), which tests can make
// fail: the k-th allocation from now (k from 1) fails, 0 disarms.
namespace markups {
bool AllocationAllowed();
void FailAllocation(long k);
}  // namespace markups

// ---- Class registry and tables ----

// Each table: riid must be IID_IUnknown or IID_IClassFactory (else E_NOINTERFACE); the out
// pointer is set to null; a class id of the table gives a factory with one reference.  The first
// table answers S_OK with a null out pointer when the factory can not be allocated
// (DllGetClassObject turns that into E_OUTOFMEMORY); the others answer E_OUTOFMEMORY.  An id the
// table does not hold: E_FAIL from the first and third tables; the second passes it to the third.
// All three read the class registry.
HRESULT CreateAnnotationClassFactory(REFCLSID clsid, REFIID riid, void** out);
HRESULT CreateTextClassFactory(REFCLSID clsid, REFIID riid, void** out);
HRESULT CreateForwardingClassFactory(REFCLSID clsid, REFIID riid, void** out);

enum class WrapperLayout {
    Item,            // aggregated into its native object, inner dispatch handed out
    ItemHidden,      // item whose inner dispatch is built but never handed out
    ItemBare,        // item without an inner dispatch object
    Collection,      // lists an owner group; controlling unknown is itself
    OwnedCollection  // lists like a collection, controlling unknown as an item's, owner set later
};

// The class table that serves a class: the annotation classes, the text boxes, the forwarding
// class.  DllGetClassObject asks them in this order.
enum class ClassTable {
    Annotation,
    Text,
    Forwarding
};

class CAutoWrapper;
struct ClassFace;
// Makes the main interface of a class whose surface is its own (see auto_wrapper.h).
typedef HRESULT (*MakeFaceFn)(CAutoWrapper& wrapper, ClassFace* out);

// One automation class, one row of the class registry: its ids, layout and, for a collection, the
// native class of its members; the table that serves it and the face it is made with.  Every
// reader (the class tables, the wrapper and its faces) takes the class from here, so a class id
// is either known to all of them or to none.
struct AutoClass {
    const CLSID* clsid;
    const IID* mainIid;
    const IID* dispatchId;  // null for the classes without an inner dispatch object
    WrapperLayout layout;
    const CLSID* memberClass;  // collections: the members they list
    ClassTable table;
    MakeFaceFn makeFace;  // null for the classes that show the collection surface
};

// A run of rows of a table kept in static storage.
template <typename Row>
struct RowSpan {
    const Row* first;
    std::size_t count;
    const Row* begin() const { return first; }
    const Row* end() const { return first + count; }
};
template <typename Row, std::size_t N>
constexpr RowSpan<Row> RowsOf(const Row (&rows)[N])
{
    return {rows, N};
}

// The rows that one kind's folder registers.
using AutoClassRows = RowSpan<AutoClass>;

// Every class the server makes, kind by kind.  The server's top layer composes it from the rows
// that each kind's folder registers; the framework only reads it.
RowSpan<AutoClassRows> RegisteredKinds();

// The class of a class id among the server's own classes, or null.
const AutoClass* FindAutoClass(REFCLSID clsid);

// The collection surface every collection's main interface starts with, slots 3 to 7.
struct ICollectionAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Application(IDispatch** out) = 0;      // 3
    virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* out) = 0;                  // 4
    virtual HRESULT STDMETHODCALLTYPE get_Parent(IDispatch** out) = 0;           // 5
    virtual HRESULT STDMETHODCALLTYPE Item(VARIANT index, IDispatch** out) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** out) = 0;          // 7
};

// Creates one object of a class with the outer unknown (the factory's step 3 and initialisation):
// on success `out` holds the non-delegating IUnknown with one reference.
HRESULT CreateAutoObject(const AutoClass& cls, IUnknown* outer, IUnknown** out);

// ---- Collections ----

// Count, Item and _NewEnum over the members of an owner group that belong to one class (see the
// comment block in collections.cpp).  The last argument is always 0.
HRESULT CountCollectionItems(IUnknown* owner, const CLSID* cls, LONG* out, LONG reserved);
HRESULT GetCollectionItem(IUnknown* owner, const CLSID* cls, VARIANT index, IDispatch** out, LONG reserved);
typedef HRESULT (*EnumNextCallback)(VARIANT* out, ULONG_PTR userData, LONG* cursor, IEnumUnknown* source);
typedef HRESULT (*EnumCloneCallback)(ULONG_PTR* userData, LONG* cursor, IEnumUnknown** source);
typedef void (*EnumDestroyCallback)(ULONG_PTR userData, IEnumUnknown* source);
HRESULT NewCollectionEnum(IUnknown* owner, EnumNextCallback next, IUnknown** out, LONG reserved);
// The same with the class the enumerator keeps for itself (what _NewEnum uses).
HRESULT NewClassEnum(IUnknown* owner, const CLSID* cls, IUnknown** out);
HRESULT MatchClassCallback(VARIANT* out, ULONG_PTR userData, LONG* cursor, IEnumUnknown* source);
// A CCallbackEnum over any source and callbacks (the source is AddRef'd and may be null; the
// clone and destroy callbacks may be null), handed out with one reference; E_OUTOFMEMORY.
HRESULT NewCallbackEnum(IEnumUnknown* source, ULONG_PTR userData, EnumNextCallback next, EnumCloneCallback clone,
                        EnumDestroyCallback destroy, IUnknown** out);

// The class a caller of NewCollectionEnum writes just before it: an enumerator made with
// MatchClassCallback takes its value then as its own class (one made through NewCallbackEnum
// with no class of its own reads it at every step).  The collections' _NewEnum passes its class
// to NewClassEnum instead and leaves the filter alone.
extern CLSID g_enumClassFilter;

// ---- Document and notification ----

HRESULT AddToDocument(IUnknown* container, IUnknown* object, LONG reserved, IUnknown* group, const IID* dispatchId);
HRESULT AnnounceAdded(IUnknown* object, LONG commit);
HRESULT AnnounceDeleted(IUnknown* object);
HRESULT AnnounceModify(IUnknown* object, const IID* iid);
HRESULT GetDocumentMembers(IUnknown* object, IObjectGroup** out);
HRESULT GetStyleManager(IUnknown* object, IStyleManager** out);

// ---- Strings ----

// AnsiToBstr: null text gives a null BSTR and S_OK.  BstrToAnsi: null text gives null and S_OK;
// otherwise a NUL-terminated byte string in the ANSI code page, allocated as a BSTR of bytes
// (free it with SysFreeString), sized for the code page.  E_OUTOFMEMORY when no memory.
HRESULT AnsiToBstr(const char* text, BSTR* out);
HRESULT BstrToAnsi(BSTR text, char** out);

// ---- Creator protocol ----

// The values that set one kind's creator apart: its native and wrapper classes, the dispatch id
// it is added under, and the source name and line of its creation failure report.
struct CreatorClasses {
    const CLSID* nativeClass;
    const CLSID* wrapperClass;
    const IID* dispatchId;
    const char* sourceName;
    LONG sourceLine;
};

// What one annotation kind gives its creator: the native and wrapper class ids, the dispatch id
// it is added under, its source name and line for the creation report, and its own steps: those
// run once the style is known and before it is applied (`beforeStyle`, given the style), and
// those run after it (`ownSteps`), both with the native object and `context`; either may be null.
struct CreatorKind {
    const CLSID* nativeClass;
    const CLSID* wrapperClass;
    const IID* dispatchId;
    const char* sourceName;
    LONG sourceLine;
    HRESULT (*ownSteps)(IUnknown* native, IUnknown* placementParent, void* context);
    void* context;
    HRESULT (*beforeStyle)(IUnknown* native, IStyleData* style, void* context) = nullptr;
};

// The first steps of the creator protocol: create the native (a failure is reported with
// RCfatalerr under the kind's source name and line), get its wrapper and the wrapper's IDispatch,
// add the native to the active document and link it to the parent (when not null).  On success
// both out pointers hold one reference; on failure both are left as they were and a native
// already added is deleted again.
HRESULT BeginCreation(const CreatorKind& kind, IUnknown* parent, IUnknown** nativeOut, IDispatch** wrapperOut);

// Runs the creator protocol: its first steps (BeginCreation), then find the style (the given
// one, or the document's default), the kind's steps before the style (by default, a kind with
// own steps is asked for the native's IAnnotationAttach), apply the style, the kind's own steps,
// announce and commit, hand out the wrapper's IDispatch.  On any failure after the native was
// added to the document it is deleted again; the out pointer is left as it was.
HRESULT RunCreator(const CreatorKind& kind, IUnknown* parent, IUnknown* style, IUnknown* placementParent,
                   IDispatch** out);

// ---- Shared annotation utilities ----

HRESULT GetDefaultStyle(IUnknown* object, IStyleData** out);
HRESULT GetElementKind(IUnknown* element, CLSID* kind);
HRESULT GetTextKind(IUnknown* object, CLSID* kind);

// The element kinds in the order they are tried.
extern const IID* const ElementKindTable[12];
