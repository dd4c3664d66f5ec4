// The native faces of the symbol annotations: the data interfaces of feature control frames,
// surface-finish symbols, weld symbols and balloons, the numbered texts of IAnnotationGraphic,
// and the registry through which sources of their own give native objects new faces.
//
// A data face keeps its values by the number of the set slot and the row; each get slot reads
// what its set slot (the slot before it) wrote.  Every call is journalled as
// "<interface>::Slot<n>(#native)" and can be made to fail like any other host call.
#include "host_internal.h"

#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace host::detail {
namespace {

// Gives native objects extra interfaces and keeps the values written through them. Makers are
// registered by interface, for one class or for any class that lists it; FacetOf creates a face on
// first request and caches it on the native object, so its values last between calls. A face
// method goes through Journal to Enter, where a failure can be injected, and then stores or reads
// a value keyed by set slot and row. The Slot functions at the end reach the same maps directly,
// past the journal. Graphic texts and modified interface ids are kept apart from the slot maps.
struct Maker {
    bool anyClass;  // every class that lists the interface, or only `cls`
    // Not consulted by FacetOf when anyClass is set, though AddMaker still compares it as part of
    // the key.
    CLSID cls;
    IID iid;
    FacetMaker make;
};
// Built on first use, because registrations run from constructors of static objects, whose order
// across source files is not fixed.
std::vector<Maker>& Makers()
{
    static std::vector<Maker> makers;
    return makers;
}

// The class, interface and anyClass flag together form the key. Registering the same key again
// swaps the maker in place and keeps its position in the search order; natives that already cached
// a facet keep the old one.
void AddMaker(bool anyClass, const CLSID& cls, const IID& iid, FacetMaker maker)
{
    for (auto& entry : Makers()) {
        if (entry.anyClass == anyClass && IsEqualCLSID(entry.cls, cls) && IsEqualIID(entry.iid, iid)) {
            entry.make = maker;
            return;
        }
    }
    Makers().push_back({anyClass, cls, iid, maker});
}

// The text get contract: a null buffer asks for the length; otherwise the buffer holds
// *length + 1 characters and receives the text, cut to fit, and its NUL.
HRESULT CopyText(const std::u16string& text, OLECHAR* buffer, ULONG* length)
{
    // Needed in both modes, since length carries the capacity in and the size out.
    if (length == nullptr)
        return E_POINTER;
    if (buffer == nullptr) {
        *length = static_cast<ULONG>(text.size());
        // The reported length leaves out the NUL. For "ABC" it is 3, and the caller then allocates
        // 4 characters and passes 3 back.
        return S_OK;
    }
    // With "ABCDE" and *length of 3, "ABC" is copied and the NUL goes to buffer[3]. The length is
    // not updated, so a cut text is not reported as such.
    const std::size_t n = text.size() < *length ? text.size() : *length;
    for (std::size_t i = 0; i < n; ++i)
        buffer[i] = static_cast<OLECHAR>(text[i]);
    buffer[n] = 0;
    return S_OK;
}

std::u16string FromBstr(BSTR text)
{
    // The whole BSTR, embedded NULs included, as the native object stores what it is given.
    std::u16string out;
    // SysStringLen reads the stored length and gives 0 for a null BSTR, so null becomes an empty
    // text. A text of A, NUL, B keeps all 3 characters, where a scan for the NUL would stop at 1.
    const UINT n = SysStringLen(text);
    for (UINT i = 0; i < n; ++i)
        out.push_back(static_cast<char16_t>(text[i]));
    return out;
}

// The values of one data face, by set slot and row.
class SlotStoreFacet : public NativeFacet {
public:
    // Holds the native object by reference, so the facet must not outlive it.
    SlotStoreFacet(Native& native, const char* interfaceName) : native_(native), name_(interfaceName) {}

    using Key = std::pair<unsigned, LONG>;
    // Values are kept in a map per type, so a slot must be written and read as the same type; a
    // long stored under slot 13 is not seen by a double read of slot 13.
    std::map<Key, LONG> longs;
    std::map<Key, DOUBLE> doubles;
    std::map<Key, std::u16string> texts;
    // Tells a stored zero or empty text from a slot that was never set, which the value maps alone
    // report alike through the getters. Code that writes a value must set this too.
    std::map<Key, bool> written;

protected:
    // The name built here, such as "IWeldSymbolData::Slot19", is the one FailCall has to be given.
    // It identifies the slot number and not the C++ method name.
    HRESULT Journal(unsigned slot)
    {
        const std::string line = name_ + "::Slot" + std::to_string(slot);
        return Enter(line.c_str(), {native_.Identity()});
    }
    // A set slot journals itself, then keeps the value under its own number and the row.
    template <typename T, typename V>
    HRESULT Store(std::map<Key, T>& values, unsigned slot, LONG row, const V& value)
    {
        // An injected failure returns before either map is touched, so the earlier value and its
        // written mark survive.
        const HRESULT hr = Journal(slot);
        if (FAILED(hr))
            return hr;
        values[{slot, row}] = value;
        written[{slot, row}] = true;
        return S_OK;
    }
    // A get slot journals itself, then answers what its set slot (the one before it) kept, or
    // zero.
    template <typename T, typename Out>
    HRESULT Fetch(const std::map<Key, T>& values, unsigned slot, LONG row, Out* out)
    {
        const HRESULT hr = Journal(slot);
        if (FAILED(hr))
            return hr;
        // Checked after journalling, so a call with a null pointer still counts and an injected
        // failure takes precedence over E_POINTER.
        if (out == nullptr)
            return E_POINTER;
        // Get slot 16 with row 2 looks up {15, 2}. This ties the numbering of the derived classes
        // together: a getter must carry its setter's number plus one.
        const auto found = values.find({slot - 1, row});
        *out = static_cast<Out>(found == values.end() ? T() : found->second);
        return S_OK;
    }
    HRESULT SetLong(unsigned slot, LONG row, LONG value) { return Store(longs, slot, row, value); }
    HRESULT GetLong(unsigned slot, LONG row, LONG* out) { return Fetch(longs, slot, row, out); }
    // Flags are stored as LONG and narrowed on the way out: 1 comes back as 1, but 70000 comes
    // back as 4464, its low 16 bits.
    HRESULT GetShort(unsigned slot, LONG row, SHORT* out) { return Fetch(longs, slot, row, out); }
    // Doubles have no row parameter and use the row -1 that other slots without a row use, which
    // SlotDouble and SetSlotDouble must match.
    HRESULT SetDouble(unsigned slot, DOUBLE value) { return Store(doubles, slot, -1, value); }
    HRESULT GetDouble(unsigned slot, DOUBLE* out) { return Fetch(doubles, slot, -1, out); }
    // Stores a copy, so the caller remains free to release its BSTR afterwards.
    HRESULT SetText(unsigned slot, LONG row, BSTR text) { return Store(texts, slot, row, FromBstr(text)); }
    // Does not go through Fetch, because a text needs the two-step length and buffer contract. A
    // slot never written reads as an empty text with length 0 and S_OK.
    HRESULT GetText(unsigned slot, LONG row, OLECHAR* buffer, ULONG* length)
    {
        const HRESULT hr = Journal(slot);
        if (FAILED(hr))
            return hr;
        const auto found = texts.find({slot - 1, row});
        return CopyText(found == texts.end() ? std::u16string() : found->second, buffer, length);
    }

    Native& native_;
    std::string name_;
};

// The IUnknown of a face is that of its native object.
template <typename Interface>
class DataFacet : public SlotStoreFacet, public Interface {
public:
    DataFacet(Native& native, const char* interfaceName) : SlotStoreFacet(native, interfaceName) {}
    // The cast chooses the COM base of the object. The SlotStoreFacet base has a different address
    // and vtable, so its pointer could not stand in for the interface.
    IUnknown* Face() override { return static_cast<Interface*>(this); }
    // Delegating to the native object gives the same IUnknown from whichever face a caller asks,
    // as COM identity requires.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        return native_.QueryInterface(riid, out);
    }
    // Faces have no count of their own. A reference to a face keeps the whole native object alive,
    // and Release on a face never deletes the facet alone.
    ULONG STDMETHODCALLTYPE AddRef() override { return native_.AddRefObject(); }
    ULONG STDMETHODCALLTYPE Release() override { return native_.ReleaseObject(); }
};

// A row's value: the slots without a row keep theirs under -1.
constexpr LONG kNoRow = -1;

// Odd slots set and the following even slots get. Slots 11 to 20 take a row, so SetRowText1 for
// row 2 stores under {13, 2} and GetRowText1 for row 2, being slot 14, finds it there. A different
// row is a separate value, and no row has to be created or counted first.
class FeatureControlFrameFacet final : public DataFacet<IFeatureControlFrameData> {
public:
    explicit FeatureControlFrameFacet(Native& native) : DataFacet(native, "IFeatureControlFrameData") {}
    HRESULT STDMETHODCALLTYPE SetFlag1(LONG v) override { return SetLong(7, kNoRow, v); }
    HRESULT STDMETHODCALLTYPE GetFlag1(SHORT* out) override { return GetShort(8, kNoRow, out); }
    HRESULT STDMETHODCALLTYPE SetCharacteristic(LONG v) override { return SetLong(9, kNoRow, v); }
    HRESULT STDMETHODCALLTYPE GetCharacteristic(LONG* out) override { return GetLong(10, kNoRow, out); }
    HRESULT STDMETHODCALLTYPE SetRowFlag(LONG row, LONG v) override { return SetLong(11, row, v); }
    HRESULT STDMETHODCALLTYPE GetRowFlag(LONG row, SHORT* out) override { return GetShort(12, row, out); }
    HRESULT STDMETHODCALLTYPE SetRowText1(LONG row, BSTR t) override { return SetText(13, row, t); }
    HRESULT STDMETHODCALLTYPE GetRowText1(LONG row, OLECHAR* b, ULONG* n) override { return GetText(14, row, b, n); }
    HRESULT STDMETHODCALLTYPE SetRowModifier1(LONG row, LONG v) override { return SetLong(15, row, v); }
    HRESULT STDMETHODCALLTYPE GetRowModifier1(LONG row, LONG* out) override { return GetLong(16, row, out); }
    HRESULT STDMETHODCALLTYPE SetRowText2(LONG row, BSTR t) override { return SetText(17, row, t); }
    HRESULT STDMETHODCALLTYPE GetRowText2(LONG row, OLECHAR* b, ULONG* n) override { return GetText(18, row, b, n); }
    HRESULT STDMETHODCALLTYPE SetRowModifier2(LONG row, LONG v) override { return SetLong(19, row, v); }
    HRESULT STDMETHODCALLTYPE GetRowModifier2(LONG row, LONG* out) override { return GetLong(20, row, out); }
    HRESULT STDMETHODCALLTYPE SetText3(BSTR t) override { return SetText(21, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText3(OLECHAR* b, ULONG* n) override { return GetText(22, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetModifier3(LONG v) override { return SetLong(23, kNoRow, v); }
    HRESULT STDMETHODCALLTYPE GetModifier3(LONG* out) override { return GetLong(24, kNoRow, out); }
    HRESULT STDMETHODCALLTYPE SetText4(BSTR t) override { return SetText(25, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText4(OLECHAR* b, ULONG* n) override { return GetText(26, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetModifier4(LONG v) override { return SetLong(27, kNoRow, v); }
    HRESULT STDMETHODCALLTYPE GetModifier4(LONG* out) override { return GetLong(28, kNoRow, out); }
    HRESULT STDMETHODCALLTYPE SetText5(BSTR t) override { return SetText(29, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText5(OLECHAR* b, ULONG* n) override { return GetText(30, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetFlag2(LONG v) override { return SetLong(31, kNoRow, v); }
    HRESULT STDMETHODCALLTYPE GetFlag2(SHORT* out) override { return GetShort(32, kNoRow, out); }
};

// All values are without a row. The digit in a method name is not its slot: SetText3 is journalled
// as "ISurfaceFinishData::Slot13" and must be addressed as 13 in FailCall and SlotText.
class SurfaceFinishFacet final : public DataFacet<ISurfaceFinishData> {
public:
    explicit SurfaceFinishFacet(Native& native) : DataFacet(native, "ISurfaceFinishData") {}
    HRESULT STDMETHODCALLTYPE SetCodeA(LONG v) override { return SetLong(7, kNoRow, v); }
    HRESULT STDMETHODCALLTYPE GetCodeA(LONG* out) override { return GetLong(8, kNoRow, out); }
    HRESULT STDMETHODCALLTYPE SetText1(BSTR t) override { return SetText(9, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText1(OLECHAR* b, ULONG* n) override { return GetText(10, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetText2(BSTR t) override { return SetText(11, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText2(OLECHAR* b, ULONG* n) override { return GetText(12, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetText3(BSTR t) override { return SetText(13, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText3(OLECHAR* b, ULONG* n) override { return GetText(14, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetText4(BSTR t) override { return SetText(15, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText4(OLECHAR* b, ULONG* n) override { return GetText(16, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetText5(BSTR t) override { return SetText(17, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText5(OLECHAR* b, ULONG* n) override { return GetText(18, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetText6(BSTR t) override { return SetText(19, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText6(OLECHAR* b, ULONG* n) override { return GetText(20, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetCodeB(LONG v) override { return SetLong(21, kNoRow, v); }
    HRESULT STDMETHODCALLTYPE GetCodeB(LONG* out) override { return GetLong(22, kNoRow, out); }
};

// The slot numbers have gaps, so they cannot be derived by counting methods. They must stay as
// written, since the journal names, FailCall and the Slot functions depend on them.
class WeldSymbolFacet final : public DataFacet<IWeldSymbolData> {
public:
    explicit WeldSymbolFacet(Native& native) : DataFacet(native, "IWeldSymbolData") {}
    HRESULT STDMETHODCALLTYPE SetFlag1(LONG v) override { return SetLong(7, kNoRow, v); }
    HRESULT STDMETHODCALLTYPE GetFlag1(SHORT* out) override { return GetShort(8, kNoRow, out); }
    HRESULT STDMETHODCALLTYPE SetValue1(LONG v) override { return SetLong(9, kNoRow, v); }
    HRESULT STDMETHODCALLTYPE GetValue1(LONG* out) override { return GetLong(10, kNoRow, out); }
    // This value and the two flags below have no getter on this face. A test reads them back with
    // SlotLong, under slots 11, 15 and 17 and row -1.
    HRESULT STDMETHODCALLTYPE SetValue2(LONG v) override { return SetLong(11, kNoRow, v); }
    HRESULT STDMETHODCALLTYPE SetFlag2(LONG v) override { return SetLong(15, kNoRow, v); }
    HRESULT STDMETHODCALLTYPE SetFlag3(LONG v) override { return SetLong(17, kNoRow, v); }
    HRESULT STDMETHODCALLTYPE SetText1(BSTR t) override { return SetText(19, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText1(OLECHAR* b, ULONG* n) override { return GetText(20, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetText2(BSTR t) override { return SetText(21, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText2(OLECHAR* b, ULONG* n) override { return GetText(22, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetText3(BSTR t) override { return SetText(27, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText3(OLECHAR* b, ULONG* n) override { return GetText(28, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetText4(BSTR t) override { return SetText(29, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText4(OLECHAR* b, ULONG* n) override { return GetText(30, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetText5(BSTR t) override { return SetText(31, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText5(OLECHAR* b, ULONG* n) override { return GetText(32, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetText6(BSTR t) override { return SetText(35, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText6(OLECHAR* b, ULONG* n) override { return GetText(36, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetText7(BSTR t) override { return SetText(37, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText7(OLECHAR* b, ULONG* n) override { return GetText(38, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetText8(BSTR t) override { return SetText(43, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText8(OLECHAR* b, ULONG* n) override { return GetText(44, kNoRow, b, n); }
    HRESULT STDMETHODCALLTYPE SetText9(BSTR t) override { return SetText(45, kNoRow, t); }
    HRESULT STDMETHODCALLTYPE GetText9(OLECHAR* b, ULONG* n) override { return GetText(46, kNoRow, b, n); }
};

// Three longs and one double, all without a row.
class BalloonFacet final : public DataFacet<IBalloonData> {
public:
    explicit BalloonFacet(Native& native) : DataFacet(native, "IBalloonData") {}
    HRESULT STDMETHODCALLTYPE SetValue1(LONG v) override { return SetLong(7, kNoRow, v); }
    HRESULT STDMETHODCALLTYPE GetValue1(LONG* out) override { return GetLong(8, kNoRow, out); }
    HRESULT STDMETHODCALLTYPE SetValue2(LONG v) override { return SetLong(9, kNoRow, v); }
    HRESULT STDMETHODCALLTYPE GetValue2(LONG* out) override { return GetLong(10, kNoRow, out); }
    HRESULT STDMETHODCALLTYPE SetValue3(LONG v) override { return SetLong(11, kNoRow, v); }
    HRESULT STDMETHODCALLTYPE GetValue3(LONG* out) override { return GetLong(12, kNoRow, out); }
    // Lands in the doubles map under {13, -1}, so a test reads it with SlotDouble and slot 13;
    // SlotLong would give 0.
    HRESULT STDMETHODCALLTYPE SetValue4(DOUBLE v) override { return SetDouble(13, v); }
    HRESULT STDMETHODCALLTYPE GetValue4(DOUBLE* out) override { return GetDouble(14, out); }
};

// Turns a facet class into a plain function that can be registered as its maker. The new object is
// handed to FacetOf, which records it in the native's facet list.
template <typename Facet>
NativeFacet* Make(Native& native)
{
    return new Facet(native);
}

// The symbol classes answer their data interfaces besides the annotation faces of their class.
struct SymbolClasses {
    // Binds each data interface to a single class, so a weld symbol asked for the balloon data
    // gets no face from these entries.
    SymbolClasses()
    {
        RegisterFacet(CLSID_FeatureControlFrame, IID_IFeatureControlFrameData, &Make<FeatureControlFrameFacet>);
        RegisterFacet(CLSID_SurfaceFinish, IID_ISurfaceFinishData, &Make<SurfaceFinishFacet>);
        RegisterFacet(CLSID_WeldSymbol, IID_IWeldSymbolData, &Make<WeldSymbolFacet>);
        RegisterFacet(CLSID_Balloon, IID_IBalloonData, &Make<BalloonFacet>);
    }
};
// Its constructor performs the registrations during static initialisation.
SymbolClasses g_symbolClasses;

// Finds the store behind an interface for the test functions. It goes through FacetOf, so merely
// asking may create the face, though without a journal line. The result is null for an object that
// is not a native, for an interface without a face, and for a face that is not a slot store.
SlotStoreFacet* StoreOf(IUnknown* object, const IID& data)
{
    Native* native = FindAs<Native>(object);
    if (native == nullptr)
        return nullptr;
    return dynamic_cast<SlotStoreFacet*>(FacetOf(*native, data));
}

}  // namespace

// Serves any class whose interface list contains the id. The class argument is a constant filler,
// so registering the same interface again finds and replaces the earlier entry.
void RegisterFacet(const IID& iid, FacetMaker maker)
{
    AddMaker(true, CLSID{}, iid, maker);
}

// Serves this class alone, whether or not its interface list names the id.
void RegisterFacet(const CLSID& cls, const IID& iid, FacetMaker maker)
{
    AddMaker(false, cls, iid, maker);
}

// Returns the one face a native object has for an interface, creating it when first needed, or
// null when no maker fits.
NativeFacet* FacetOf(Native& native, const IID& iid)
{
    // The cache comes first because the face holds the values; a second face for the same
    // interface would start empty and lose what was set.
    for (const auto& facet : native.facets)
        if (IsEqualIID(facet.first, iid))
            return facet.second;
    // Makers are tried in registration order and the first that fits wins, so an entry for any
    // class can take precedence over a later one for this exact class.
    for (const auto& entry : Makers()) {
        if (IsEqualIID(entry.iid, iid) &&
            (entry.anyClass ? native.Answers(iid) : IsEqualCLSID(entry.cls, native.cls))) {
            NativeFacet* made = entry.make(native);
            native.facets.push_back({iid, made});
            return made;
        }
    }
    return nullptr;
}

namespace {
// Ids stay in the order they were recorded, repeats included.
std::vector<IID>& ModifiedIds()
{
    static std::vector<IID> ids;
    return ids;
}
}  // namespace

void RecordModifiedInterface(const IID& iid)
{
    ModifiedIds().push_back(iid);
}

// Called by ClearJournal, so the list covers the same stretch of time as the journal.
void ClearModifiedInterfaces()
{
    ModifiedIds().clear();
}

HRESULT STDMETHODCALLTYPE Native::SetGraphicText(LONG index, BSTR text)
{
    // Journalled under the method name instead of a slot number, so a failure is armed with
    // "IAnnotationGraphic::SetGraphicText".
    const HRESULT hr = Enter("IAnnotationGraphic::SetGraphicText", {Identity()});
    if (FAILED(hr))
        return hr;
    // Kept on the native object itself and not in a facet; a second text for the same index
    // replaces the first.
    graphicTexts[index] = FromBstr(text);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::GetGraphicText(LONG index, OLECHAR* buffer, ULONG* length)
{
    const HRESULT hr = Enter("IAnnotationGraphic::GetGraphicText", {Identity()});
    if (FAILED(hr))
        return hr;
    // An index never set is not an error: it reads as an empty text with length 0. The lookup uses
    // find, so reading adds no entry.
    const auto found = graphicTexts.find(index);
    return CopyText(found == graphicTexts.end() ? std::u16string() : found->second, buffer, length);
}

}  // namespace host::detail

namespace host {
using namespace detail;

// Takes the number of the set slot, without the subtraction Fetch makes; passing a get slot finds
// nothing. 0 may mean stored, unset or no such face, and SlotWritten tells whether a value was
// stored.
LONG SlotLong(IUnknown* native, const IID& data, unsigned setSlot, LONG row)
{
    SlotStoreFacet* store = StoreOf(native, data);
    if (store == nullptr)
        return 0;
    const auto found = store->longs.find({setSlot, row});
    return found == store->longs.end() ? 0 : found->second;
}

// Writes past Enter, so it leaves no journal line, does not advance the call counter and cannot
// meet an injected failure. A later getter on the face returns the value as if it had been set
// through COM.
void SetSlotLong(IUnknown* native, const IID& data, unsigned setSlot, LONG value, LONG row)
{
    if (SlotStoreFacet* store = StoreOf(native, data)) {
        store->longs[{setSlot, row}] = value;
        // Marked like a real set, so SlotWritten cannot tell the two apart. An object without such
        // a face is ignored silently.
        store->written[{setSlot, row}] = true;
    }
}

DOUBLE SlotDouble(IUnknown* native, const IID& data, unsigned setSlot)
{
    SlotStoreFacet* store = StoreOf(native, data);
    if (store == nullptr)
        return 0.0;
    // The fixed row must equal the one SetDouble stores under.
    const auto found = store->doubles.find({setSlot, -1});
    return found == store->doubles.end() ? 0.0 : found->second;
}

void SetSlotDouble(IUnknown* native, const IID& data, unsigned setSlot, DOUBLE value)
{
    if (SlotStoreFacet* store = StoreOf(native, data)) {
        store->doubles[{setSlot, -1}] = value;
        store->written[{setSlot, -1}] = true;
    }
}

std::u16string SlotText(IUnknown* native, const IID& data, unsigned setSlot, LONG row)
{
    SlotStoreFacet* store = StoreOf(native, data);
    if (store == nullptr)
        return {};
    const auto found = store->texts.find({setSlot, row});
    return found == store->texts.end() ? std::u16string() : found->second;
}

// Stores the text whole, embedded NULs included, as a set through the face would.
void SetSlotText(IUnknown* native, const IID& data, unsigned setSlot, const std::u16string& text, LONG row)
{
    if (SlotStoreFacet* store = StoreOf(native, data)) {
        store->texts[{setSlot, row}] = text;
        store->written[{setSlot, row}] = true;
    }
}

// One map covers longs, doubles and texts, so the answer says that something was stored under the
// slot and row, not of which type.
bool SlotWritten(IUnknown* native, const IID& data, unsigned setSlot, LONG row)
{
    SlotStoreFacet* store = StoreOf(native, data);
    return store != nullptr && store->written.count({setSlot, row}) != 0;
}

// Returns a copy, which stays intact when ClearJournal empties the list.
std::vector<IID> ModifiedInterfaces()
{
    return ModifiedIds();
}

// Reads the same map as the COM getter but bypasses the journal, so checking a text does not
// disturb the calls under test.
std::u16string GraphicText(IUnknown* native, LONG index)
{
    Native* found = FindAs<Native>(native);
    if (found == nullptr)
        return {};
    const auto text = found->graphicTexts.find(index);
    return text == found->graphicTexts.end() ? std::u16string() : text->second;
}

// Also unjournalled; it prepares a text that GetGraphicText then returns. Objects that are not
// natives are ignored.
void SetGraphicText(IUnknown* native, LONG index, const std::u16string& text)
{
    if (Native* found = FindAs<Native>(native))
        found->graphicTexts[index] = text;
}

}  // namespace host
