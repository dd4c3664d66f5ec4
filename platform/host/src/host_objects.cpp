// The host's objects: native objects, groups, the style manager, the document and the
// application, with the member enumerator and the member reference they hand out.
#include "host_internal.h"

#include <algorithm>

namespace host::detail {

// Copies up to the first null character, so a BSTR with a null inside is cut there. A null pointer
// gives an empty string, which makes a missing name and an empty one compare equal.
std::u16string ToU16(const OLECHAR* text)
{
    std::u16string out;
    if (text != nullptr)
        for (; *text != 0; ++text)
            out.push_back(static_cast<char16_t>(*text));
    return out;
}

namespace {

// A member enumerator over a snapshot of a group's members, each held.
struct MemberTraits {
    static constexpr const char* kKind = "MemberEnum";
    static constexpr const char* kNext = "IEnumUnknown::Next";
    static const IID& Iid() { return IID_IEnumUnknown; }
    static void Hold(IUnknown* member) { member->AddRef(); }
    static void Drop(IUnknown* member) { member->Release(); }
};
using MemberEnum = SnapshotEnum<IEnumUnknown, IUnknown*, MemberTraits>;

// A reference to a document member, whose slot 3 yields the member.
class MemberReference final : public SingleFaceObject<IMemberReference> {
public:
    explicit MemberReference(IUnknown* object)
        : SingleFaceObject("MemberReference", IID_IMemberReference), object_(object)
    {
        // The member is held for as long as the reference object lives, so Resolve can still hand
        // it out after the document has let it go. Each Resolve adds a further reference for its
        // caller.
        object_->AddRef();
    }
    ~MemberReference() override { object_->Release(); }
    HRESULT STDMETHODCALLTYPE Resolve(IUnknown** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        const HRESULT hr = Enter("IMemberReference::Resolve", {object_});
        if (FAILED(hr))
            return hr;
        *out = object_;
        object_->AddRef();
        return S_OK;
    }

private:
    IUnknown* object_;
};

}  // namespace

// ---- Native ----

namespace {

// The wrappers an object aggregates, unlinked and let go when it goes.
void ReleaseWrappers(std::vector<Native::Wrapper>& wrappers, IUnknown* identity)
{
    // The list is emptied before any wrapper is touched. A call that comes back to the owner
    // during Detach or Release then finds no wrappers to walk, and the loop runs over a vector
    // nobody else can change.
    std::vector<Native::Wrapper> wrappersLeft;
    wrappersLeft.swap(wrappers);
    for (auto& wrapper : wrappersLeft) {
        static_cast<IAutoLink*>(wrapper.link)->Detach(identity);
        // A link flagged countsOnNative took its reference on the owner, and GetObjectWrapper gave
        // that one back at once. Releasing it here, after Detach, would take a reference off the
        // wrapper that it never received.
        if (!wrapper.countsOnNative)
            wrapper.link->Release();
        wrapper.inner->Release();
    }
}

}  // namespace

// The size chosen here decides which record calls the object accepts later: the dimension and
// style versions of SetData and GetData each refuse an object whose record is not exactly the size
// of their own struct.
Native::Native(const CLSID& cls_, const std::vector<IID>& interfaces_, std::size_t recordSize)
    : HostObject("Native"), cls(cls_), interfaces(interfaces_), record(recordSize, 0)
{}

Native::~Native()
{
    // Wrappers first, unlinked so that their last references count on themselves.
    dying = true;
    // The dying flag has to be set before this call. WrappersOf passes it to DetachWrapper, which
    // then skips Enter, so an injected failure cannot stop a wrapper from being unlinked from an
    // object that is about to vanish.
    ReleaseWrappers(wrappers, Identity());
    SafeRelease(style);
    SafeRelease(related);
    SafeRelease(placementParent);
    SafeRelease(parent);
    // Facets are owned outright and deleted with the object, not released. QueryInterface hands
    // out their faces with this object as the one to hold.
    for (auto& facet : facets)
        delete facet.second;
    SafeRelease(referenceElement);
}

bool Native::Answers(REFIID riid) const
{
    if (IsEqualIID(riid, IID_IClassIdSource))
        return true;
    for (const IID& face : interfaces)
        if (IsEqualIID(face, riid))
            return true;
    return false;
}

HRESULT STDMETHODCALLTYPE Native::QueryInterface(REFIID riid, void** out)
{
    // S_FALSE means that the query is still open; any other result is the final answer. The order
    // after that is identity, facets, the class's own interfaces and then the wrappers, so a
    // wrapper cannot take over an interface the object answers itself.
    const HRESULT begun = BeginQueryInterface(this, riid, out);
    if (begun != S_FALSE)
        return begun;
    if (IsEqualIID(riid, IID_IUnknown))
        return HandFace(this, Identity(), out);
    if (NativeFacet* facet = FacetOf(*this, riid))
        return HandFace(this, facet->Face(), out);
    if (Answers(riid)) {
        // The casts matter. With several interface bases each one has its own address and vtable
        // inside the object, so an IID has to be paired with the pointer to its own base. A caller
        // given another base's pointer would call the wrong slots.
        if (IsEqualIID(riid, IID_IClassIdSource))
            return HandFace(this, static_cast<IClassIdSource*>(this), out);
        if (IsEqualIID(riid, IID_IDimensionData))
            return HandFace(this, static_cast<IDimensionData*>(this), out);
        if (IsEqualIID(riid, IID_IDimensionAttach))
            return HandFace(this, static_cast<IDimensionAttach*>(this), out);
        if (IsEqualIID(riid, IID_IAnnotationAttach))
            return HandFace(this, static_cast<IAnnotationAttach*>(this), out);
        if (IsEqualIID(riid, IID_IAnnotationGraphic))
            return HandFace(this, static_cast<IAnnotationGraphic*>(this), out);
        if (IsEqualIID(riid, IID_IStyleData))
            return HandFace(this, static_cast<IStyleData*>(this), out);
        if (IsEqualIID(riid, IID_IStyleApply))
            return HandFace(this, static_cast<IStyleApply*>(this), out);
        if (IsEqualIID(riid, IID_IRelations))
            return HandFace(this, static_cast<IRelations*>(this), out);
        if (IsEqualIID(riid, IID_IStyledObject))
            return HandFace(this, static_cast<IStyledObject*>(this), out);
        if (IsEqualIID(riid, IID_IDimensionValue))
            return HandFace(this, static_cast<IDimensionValue*>(this), out);
        if (IsEqualIID(riid, IID_IRangeBox))
            return HandFace(this, static_cast<IRangeBox*>(this), out);
        if (IsEqualIID(riid, IID_IForwardTarget))
            return HandFace(this, static_cast<IForwardTarget*>(this), out);
        // An interface of the class that needs no slots of its own (element kinds, text data).
        return HandFace(this, static_cast<IPlacementGroup*>(this), out);
    }
    // Everything else is asked of the aggregated wrappers, in the order they were made.
    for (const auto& wrapper : wrappers) {
        if (!wrapper.linked)
            continue;
        // The question goes to inner, the wrapper's own unknown. Under COM aggregation the
        // wrapper's other interfaces pass queries on to the outer object, which would lead
        // straight back here.
        if (SUCCEEDED(wrapper.inner->QueryInterface(riid, out)))
            return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE Native::GetClassId(CLSID* out)
{
    return JournalledGet("IClassIdSource::GetClassId", {Identity()}, out, cls);
}

HRESULT STDMETHODCALLTYPE Native::SetData(const DimensionRecord* in)
{
    const HRESULT hr = Enter("IDimensionData::SetData", {Identity()});
    if (FAILED(hr))
        return hr;
    // E_POINTER stands both for a null argument and for an object whose record has another size.
    // The size test also keeps the copy below within the record.
    if (in == nullptr || record.size() != sizeof(DimensionRecord))
        return E_POINTER;
    std::memcpy(record.data(), in->bytes, sizeof in->bytes);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::GetData(DimensionRecord* out)
{
    const HRESULT hr = Enter("IDimensionData::GetData", {Identity()});
    if (FAILED(hr))
        return hr;
    if (out == nullptr || record.size() != sizeof(DimensionRecord))
        return E_POINTER;
    std::memcpy(out->bytes, record.data(), sizeof out->bytes);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::Initialise(SHORT recordType, DOUBLE)
{
    const HRESULT hr = Enter("IDimensionData::Initialise", {Identity()});
    if (FAILED(hr))
        return hr;
    // Only the low byte of recordType is kept: 0x0102 stores 0x02. An object without a record
    // accepts the call and changes nothing.
    if (!record.empty())
        record[0] = static_cast<BYTE>(recordType);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::SetPlacementParent(IUnknown* parent_)
{
    const HRESULT hr = Enter("SetPlacementParent", {Identity(), parent_});
    if (FAILED(hr))
        return hr;
    // The new parent is referenced before the old one is released. If both are the same object,
    // the other order could drop its last reference and leave a dead pointer in the field.
    // SetStyle and SetParent keep the same order for the same reason.
    if (parent_ != nullptr)
        parent_->AddRef();
    SafeRelease(placementParent);
    placementParent = parent_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::AttachStart(IUnknown* element, const LONG* keyPoint, const tagGPosition* position)
{
    const HRESULT hr = EnterSlot("IAnnotationAttach::AttachStart", {Identity(), element}, position, keyPoint);
    if (hr != S_OK)
        return hr;
    // End 0 is the start and end 1 the end. SetStart and SetEnd use the same call with a null
    // element and key point, so that they supply a position alone.
    PlaceEnd(0, element, keyPoint, position);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::AttachEnd(IUnknown* element, const LONG* keyPoint, const tagGPosition* position)
{
    const HRESULT hr = EnterSlot("IAnnotationAttach::AttachEnd", {Identity(), element}, position, keyPoint);
    if (hr != S_OK)
        return hr;
    PlaceEnd(1, element, keyPoint, position);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::SetStart(const tagGPosition* position)
{
    const HRESULT hr = EnterSlot("IAnnotationGraphic::SetStart", {Identity()}, position);
    if (hr != S_OK)
        return hr;
    PlaceEnd(0, nullptr, nullptr, position);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::SetEnd(const tagGPosition* position)
{
    const HRESULT hr = EnterSlot("IAnnotationGraphic::SetEnd", {Identity()}, position);
    if (hr != S_OK)
        return hr;
    PlaceEnd(1, nullptr, nullptr, position);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::SetText(LONG index, BSTR text)
{
    const HRESULT hr = Enter("IDimensionData::SetText", {Identity()});
    if (FAILED(hr))
        return hr;
    // Texts are numbered from 1 to 11 and the number is used as the index without a shift, so
    // element 0 of texts cannot be reached through SetText or GetText. A null text empties the
    // entry.
    if (index < 1 || index > 11)
        return E_INVALIDARG;
    texts[index] = text == nullptr ? std::u16string{} : ToU16(text);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::GetText(LONG index, OLECHAR* buffer, ULONG* length)
{
    const HRESULT hr = EnterSlot("IDimensionData::GetText", {Identity()}, length);
    if (hr != S_OK)
        return hr;
    if (index < 1 || index > 11)
        return E_INVALIDARG;
    const std::u16string& text = texts[index];
    // A null buffer asks for the length alone, counted without the terminator. For a text of 4
    // characters *length becomes 4, and the caller then has to pass a buffer of 5 to receive all
    // of it.
    if (buffer == nullptr) {
        *length = static_cast<ULONG>(text.size());
        return S_OK;
    }
    // Zero has to be refused before the subtraction below: *length is unsigned, so 0 - 1 would
    // wrap to its largest value and the copy would no longer be limited by the buffer.
    if (*length == 0)
        return E_INVALIDARG;
    // One place is kept for the terminator. With a text of 4 and *length 4, three characters and a
    // null are written and *length becomes 3. The result is still S_OK, so a caller notices the
    // cut only by comparing lengths.
    const std::size_t n = std::min<std::size_t>(text.size(), *length - 1);
    for (std::size_t i = 0; i < n; ++i)
        buffer[i] = static_cast<OLECHAR>(text[i]);
    buffer[n] = 0;
    *length = static_cast<ULONG>(n);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::GetData(StyleRecord* out)
{
    const HRESULT hr = Enter("IStyleData::GetData", {Identity()});
    if (FAILED(hr))
        return hr;
    if (out == nullptr || record.size() != sizeof(StyleRecord))
        return E_POINTER;
    std::memcpy(out->bytes, record.data(), sizeof out->bytes);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::SetData(const StyleRecord* in)
{
    const HRESULT hr = Enter("IStyleData::SetData", {Identity()});
    if (FAILED(hr))
        return hr;
    if (in == nullptr || record.size() != sizeof(StyleRecord))
        return E_POINTER;
    std::memcpy(record.data(), in->bytes, sizeof in->bytes);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::TakeRelated(const StyleRecord* in)
{
    const HRESULT hr = EnterSlot("IStyleData::TakeRelated", {Identity()}, in);
    if (hr != S_OK)
        return hr;
    // The bytes go into takenRelated; the object's own record stays as it was.
    takenRelated.assign(in->bytes, in->bytes + sizeof in->bytes);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::Apply(IUnknown* annotation)
{
    const HRESULT hr = Enter("IStyleApply::Apply", {Identity(), annotation});
    if (FAILED(hr))
        return hr;
    Native* target = FindAs<Native>(annotation);
    if (target == nullptr)
        return E_INVALIDARG;
    // This object is the style and the annotation is the receiver, which takes its own reference
    // on the style and drops its former one. GetCurrentStyle on the annotation hands it out
    // afterwards.
    target->SetStyle(Identity());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::GetRelated(IUnknown** out, const GUID* kind)
{
    const HRESULT hr = Enter("IRelations::GetRelated", {Identity()});
    if (out != nullptr)
        *out = nullptr;
    if (FAILED(hr))
        return hr;
    if (out == nullptr || kind == nullptr)
        return E_POINTER;
    // Having no related object and being asked for another kind both give S_FALSE with a null
    // *out. SUCCEEDED accepts that code, so a caller has to look at the pointer or the exact
    // result.
    if (related == nullptr || !IsEqualGUID(*kind, GUID_StyleRelation))
        return S_FALSE;
    related->AddRef();
    *out = related;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::PutValue(DOUBLE v)
{
    const HRESULT hr = Enter("IDimensionValue::PutValue", {Identity()});
    if (FAILED(hr))
        return hr;
    value = v;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Native::GetValue(DOUBLE* out)
{
    return JournalledGet("IDimensionValue::GetValue", {Identity()}, out, value);
}

HRESULT STDMETHODCALLTYPE Native::GetCurrentStyle(IUnknown** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("IStyledObject::GetCurrentStyle", {Identity()}, out);
    if (hr != S_OK)
        return hr;
    // An object without a style gives S_OK and a null *out, so success alone does not promise a
    // pointer.
    if (style != nullptr) {
        style->AddRef();
        *out = style;
    }
    return S_OK;
}

void Native::SetStyle(IUnknown* style_)
{
    if (style_ != nullptr)
        style_->AddRef();
    SafeRelease(style);
    style = style_;
}

void Native::SetParent(IUnknown* parent_)
{
    if (parent_ != nullptr)
        parent_->AddRef();
    SafeRelease(parent);
    parent = parent_;
}

// ---- Group ----

Group::Group(Document* document_, std::string name_) : HostObject("Group"), document(document_), name(std::move(name_))
{}

Group::~Group()
{
    // Wrappers first, unlinked so that their last references count on themselves.
    dying = true;
    ReleaseWrappers(wrappers, Identity());
    SafeRelease(face);
}

HRESULT STDMETHODCALLTYPE Group::QueryInterface(REFIID riid, void** out)
{
    const HRESULT begun = BeginQueryInterface(this, riid, out);
    if (begun != S_FALSE)
        return begun;
    // IUnknown is answered through the IObjectGroup base. COM takes two pointers as the same
    // object when their IUnknown pointers are equal, so this choice must not vary from one query
    // to the next.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IObjectGroup))
        return HandFace(this, static_cast<IObjectGroup*>(this), out);
    // The dispatch of an aggregated wrapper that hands one out comes before the group's own,
    // which answers no member.
    if (IsEqualIID(riid, IID_IDispatch)) {
        for (const auto& wrapper : wrappers)
            if (wrapper.linked && SUCCEEDED(wrapper.inner->QueryInterface(riid, out)))
                return S_OK;
        return HandFace(this, static_cast<IDispatch*>(this), out);
    }
    if (IsEqualIID(riid, IID_IPlacementGroup))
        return HandFace(this, static_cast<IPlacementGroup*>(this), out);
    if (IsEqualIID(riid, IID_IClassIdSource))
        return HandFace(this, static_cast<IClassIdSource*>(this), out);
    // The face is an object of its own: it hands out its interface, whose pointer need not be
    // the one it was given as.
    if (face != nullptr && IsEqualIID(riid, faceIid))
        return face->QueryInterface(riid, out);
    for (const auto& wrapper : wrappers) {
        if (wrapper.linked && SUCCEEDED(wrapper.inner->QueryInterface(riid, out)))
            return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE Group::GetMember(const VMemberRoadmap* path, const IID* iid, void** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("IObjectGroup::GetMember", {Identity()}, path, iid, out);
    if (hr != S_OK)
        return hr;
    // Only named is searched, with the whole text of the path as one key. Objects added through
    // Document::Store go into members and are not found here; the root's "StyleManager" entry is
    // set by the Document constructor.
    auto found = named.find(path->Name());
    if (found == named.end())
        return E_FAIL;
    return found->second->QueryInterface(*iid, out);
}

HRESULT STDMETHODCALLTYPE Group::EnumMembers(IEnumUnknown** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("IObjectGroup::EnumMembers", {Identity()}, out);
    if (hr != S_OK)
        return hr;
    *out = new MemberEnum(members);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Group::MoveMember(LONG after, IUnknown* member, IUnknown* neighbour)
{
    const HRESULT hr = Enter("IObjectGroup::MoveMember", {Identity(), member, neighbour});
    if (FAILED(hr))
        return hr;
    HostObject* moving = Find(member);
    // Members are compared by host object and not by pointer, since the same object can be passed
    // in through different interfaces. The null test below is needed because Store also accepts
    // objects Find does not know, and such entries would match a null moving.
    auto at = std::find_if(members.begin(), members.end(), [&](IUnknown* m) { return Find(m) == moving; });
    if (moving == nullptr || at == members.end())
        return E_INVALIDARG;
    IUnknown* kept = *at;
    members.erase(at);
    // The neighbour is looked up after the erase, which shifts the vector and would spoil an
    // earlier iterator. Moving A after C in A B C leaves B C, then gives B C A. An unknown
    // neighbour, or the member itself, sends it to the end if after is non-zero, otherwise to the
    // front.
    HostObject* next = Find(neighbour);
    auto to = std::find_if(members.begin(), members.end(), [&](IUnknown* m) { return Find(m) == next; });
    if (next == nullptr || to == members.end())
        to = after ? members.end() : members.begin();
    else if (after)
        ++to;
    members.insert(to, kept);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Group::GetClassId(CLSID* out)
{
    return JournalledGet("IClassIdSource::GetClassId", {Identity()}, out, CLSID_ObjectGroup);
}

// ---- StyleManagerObject ----

Native* MakeNative(const CLSID& cls);

StyleManagerObject::StyleManagerObject() : HostObject("StyleManager") {}

StyleManagerObject::~StyleManagerObject()
{
    Clear();
}

void StyleManagerObject::Clear()
{
    // The default style has a reference of its own, apart from the one the styles list holds, so a
    // style found in both places is released once for each. Both fields are empty afterwards, so
    // the destructor can call this again after Document::Close.
    if (defaultStyle != nullptr)
        defaultStyle->ReleaseObject();
    defaultStyle = nullptr;
    std::vector<Native*> left;
    left.swap(styles);
    for (Native* style : left)
        style->ReleaseObject();
}

HRESULT STDMETHODCALLTYPE StyleManagerObject::QueryInterface(REFIID riid, void** out)
{
    const HRESULT begun = BeginQueryInterface(this, riid, out);
    if (begun != S_FALSE)
        return begun;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IStyleManager))
        return HandFace(this, static_cast<IStyleManager*>(this), out);
    if (IsEqualIID(riid, IID_IClassIdSource))
        return HandFace(this, static_cast<IClassIdSource*>(this), out);
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE StyleManagerObject::CreateStyle(const CLSID* cls, LPCOLESTR name, IUnknown* basedOn,
                                                          IUnknown** out, LONG)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("IStyleManager::CreateStyle", {Identity(), basedOn}, cls, name, out);
    if (hr != S_OK)
        return hr;
    const std::u16string wanted = ToU16(name);
    for (Native* style : styles)
        if (style->name == wanted && IsEqualGUID(style->cls, *cls))
            return E_FAIL;  // names are unique within a class
    Native* style = MakeNative(*cls);
    if (style == nullptr)
        return E_INVALIDARG;
    style->name = wanted;
    // The base's record is copied, so later changes to the base do not reach the new style. A base
    // of another size, or one that is not a native object, is passed over without an error and the
    // record stays as MakeNative left it.
    if (Native* base = FindAs<Native>(basedOn); base != nullptr && base->record.size() == style->record.size())
        style->record = base->record;
    // The reference that came from MakeNative now belongs to the list; the one added next is the
    // caller's. The style therefore lives on after the caller releases it.
    styles.push_back(style);
    style->AddRefObject();
    *out = style->Identity();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StyleManagerObject::FindStyle(LPCOLESTR name, const CLSID* cls, IUnknown** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("IStyleManager::FindStyle", {Identity()}, cls, name, out);
    if (hr != S_OK)
        return hr;
    const std::u16string wanted = ToU16(name);
    for (Native* style : styles) {
        if (style->name == wanted && IsEqualGUID(style->cls, *cls)) {
            style->AddRefObject();
            *out = style->Identity();
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT STDMETHODCALLTYPE StyleManagerObject::CopyStyle(IUnknown* style, const CLSID*, const IID* iid, IUnknown** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = Enter("IStyleManager::CopyStyle", {Identity(), style});
    if (FAILED(hr))
        return hr;
    Native* source = FindAs<Native>(style);
    if (source == nullptr || iid == nullptr || out == nullptr)
        return E_POINTER;
    // The copy is not put into styles, so FindStyle does not see it and it can carry the same name
    // as its source. It belongs to the caller alone, who can change its record and pass it to
    // ResolveCopy.
    Native* copy = MakeNative(source->cls);
    if (copy == nullptr)
        return E_FAIL;
    copy->name = source->name;
    copy->record = source->record;
    const HRESULT asked = copy->QueryInterface(*iid, reinterpret_cast<void**>(out));
    copy->ReleaseObject();
    return asked;
}

HRESULT STDMETHODCALLTYPE StyleManagerObject::ResolveCopy(IUnknown* current, IUnknown* copy, IUnknown** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = Enter("IStyleManager::ResolveCopy", {Identity(), current, copy});
    if (FAILED(hr))
        return hr;
    Native* now = FindAs<Native>(current);
    Native* changed = FindAs<Native>(copy);
    if (now == nullptr || changed == nullptr || out == nullptr)
        return E_POINTER;
    // An unchanged copy keeps the current style; a changed one becomes a style of its own.
    Native* result = now;
    // Only the record bytes are compared; a new name on the copy alone does not make it changed. A
    // changed copy of a style named A adds a style A* to the list with the copy's record, and the
    // current style keeps its own.
    if (changed->record != now->record) {
        result = MakeNative(now->cls);
        result->name = now->name + u"*";
        result->record = changed->record;
        styles.push_back(result);
    }
    result->AddRefObject();
    *out = result->Identity();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StyleManagerObject::GetDefaultStyle(const CLSID* cls, IUnknown** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("IStyleManager::GetDefaultStyle", {Identity()}, cls, out);
    if (hr != S_OK)
        return hr;
    // The manager holds one default style, not one for each class. Asking for a class other than
    // that style's gives S_OK with a null *out.
    if (defaultStyle != nullptr && IsEqualGUID(defaultStyle->cls, *cls)) {
        defaultStyle->AddRefObject();
        *out = defaultStyle->Identity();
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StyleManagerObject::SetDefaultStyle(const CLSID* cls, IUnknown* style)
{
    const HRESULT hr = Enter("IStyleManager::SetDefaultStyle", {Identity(), style});
    if (FAILED(hr))
        return hr;
    Native* chosen = FindAs<Native>(style);
    if (cls == nullptr || chosen == nullptr)
        return E_POINTER;
    // The new default is referenced before the old one is released, so choosing the same style
    // again cannot destroy it. cls is only tested for null; GetDefaultStyle later goes by the
    // class of the style itself.
    chosen->AddRefObject();
    if (defaultStyle != nullptr)
        defaultStyle->ReleaseObject();
    defaultStyle = chosen;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StyleManagerObject::GetClassId(CLSID* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = CLSID_StyleManager;
    return S_OK;
}

// ---- Document ----

Document::Document() : HostObject("Document")
{
    // The groups point back to the document without a reference, since the document owns them and
    // a counted pointer would form a cycle. Their first reference belongs to the groups list; root
    // and defaults are shortcuts into it.
    root = new Group(this, "root");
    defaults = new Group(this, "default");
    groups = {root, defaults};
    styleManager = new StyleManagerObject;
    // This entry is borrowed too. The style manager's reference belongs to the styleManager field,
    // and Close releases it there.
    root->named[u"StyleManager"] = styleManager->Identity();
}

Document::~Document()
{
    Close();
}

void Document::Close()
{
    // Close moves each list into a local before walking it, so code that a Release sets off finds
    // the document already emptied. A second Close, such as the destructor's, then has nothing
    // left to release.
    std::vector<Member> left;
    left.swap(members);
    for (auto& member : left) {
        // The back pointer is cleared before the release because a native object that is held
        // elsewhere outlives the document, and IsObjectStored and DocumentOf read that field.
        if (Native* native = FindAs<Native>(member.object))
            native->document = nullptr;
        member.object->Release();
    }
    if (styleManager != nullptr) {
        StyleManagerObject* manager = styleManager;
        styleManager = nullptr;
        manager->Clear();
        manager->ReleaseObject();
    }
    std::vector<Group*> groupsLeft;
    groupsLeft.swap(groups);
    for (Group* group : groupsLeft) {
        // The groups' lists are cleared without releasing their entries: the references were the
        // document's and have been given up above. A group that somebody still holds is left
        // empty, without pointers to objects that may be gone.
        group->members.clear();
        group->named.clear();
        group->ReleaseObject();
    }
    root = defaults = nullptr;
}

HRESULT STDMETHODCALLTYPE Document::QueryInterface(REFIID riid, void** out)
{
    const HRESULT begun = BeginQueryInterface(this, riid, out);
    if (begun != S_FALSE)
        return begun;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDocument))
        return HandFace(this, static_cast<IDocument*>(this), out);
    if (IsEqualIID(riid, IID_IDocumentAuto))
        return HandFace(this, static_cast<IDocumentAuto*>(this), out);
    if (IsEqualIID(riid, IID_IDispatch))
        return HandFace(this, static_cast<IDispatch*>(this), out);
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE Document::GetMemberByName(LPCOLESTR name, IUnknown** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("IDocument::GetMemberByName", {Identity()}, name, out);
    if (hr != S_OK)
        return hr;
    // One name is known here, compared exactly. The caller receives a MemberReference and not the
    // style manager, and has to call Resolve on it to reach the manager.
    if (ToU16(name) != u"_StdStyleManager" || styleManager == nullptr)
        return E_FAIL;
    *out = new MemberReference(styleManager->Identity());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Document::GetDefaultGroup(IUnknown** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("IDocument::GetDefaultGroup", {Identity()}, out);
    if (hr != S_OK)
        return hr;
    defaults->AddRefObject();
    *out = defaults->Identity();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Document::AddObject(IUnknown* object, LONG, IUnknown* group, const IID* dispatchId)
{
    // The group argument can be the plain value 2 in place of a pointer, which selects the default
    // group. It is replaced by null for EnterSlot and never given to FindAs, since it is not an
    // address that can be read.
    const bool noGroup = reinterpret_cast<ULONG_PTR>(group) == 2;
    const HRESULT hr = EnterSlot("IDocument::AddObject", {object, noGroup ? nullptr : group}, object);
    if (hr != S_OK)
        return hr;
    Group* target = noGroup ? defaults : FindAs<Group>(group);
    if (target == nullptr)
        return E_INVALIDARG;
    // An object that already has a group keeps that group and its id, even when another group is
    // asked for, and the call still succeeds. Without this test it would be listed and referenced
    // twice.
    if (GroupOf(object) != nullptr)
        return S_OK;
    Store(object, target, dispatchId);
    return S_OK;
}

void Document::Store(IUnknown* object, Group* group, const IID* dispatchId)
{
    HostObject* found = Find(object);
    IUnknown* identity = found != nullptr ? found->Identity() : object;
    // One reference covers both lists: members owns it and the group's list borrows the same
    // pointer. Remove therefore takes the object out of both before its single Release.
    identity->AddRef();
    members.push_back({identity, nextId, group});
    group->members.push_back(identity);
    if (Native* native = FindAs<Native>(identity)) {
        native->document = this;
        native->documentId = nextId;
        if (dispatchId != nullptr)
            native->dispatchId = *dispatchId;
    }
    // The id goes up with each stored object and Remove does not turn it back. If ids 5 and 6 are
    // given out and 6 is removed, the next object gets 7, so an old id does not come to mean
    // another object.
    ++nextId;
}

void Document::Remove(IUnknown* object)
{
    HostObject* found = Find(object);
    auto at = std::find_if(members.begin(), members.end(), [&](const Member& m) { return Find(m.object) == found; });
    if (found == nullptr || at == members.end())
        return;
    // The entry is copied because its group and object are still needed after the erase. The
    // release comes last, since it can destroy the object whose document fields are cleared just
    // before.
    Member gone = *at;
    members.erase(at);
    auto& list = gone.group->members;
    list.erase(std::remove(list.begin(), list.end(), gone.object), list.end());
    if (Native* native = FindAs<Native>(gone.object)) {
        native->document = nullptr;
        native->documentId = 0;
    }
    gone.object->Release();
}

Group* Document::GroupOf(IUnknown* object)
{
    HostObject* found = Find(object);
    // Returning here keeps two objects that Find does not know from matching each other through a
    // null result. The group returned is borrowed, so callers that hand it out add a reference.
    if (found == nullptr)
        return nullptr;
    for (const auto& member : members)
        if (Find(member.object) == found)
            return member.group;
    return nullptr;
}

HRESULT STDMETHODCALLTYPE Document::GetObjectId(IUnknown* object, ULONG* id, LONG)
{
    const HRESULT hr = EnterSlot("IDocument::GetObjectId", {object}, id);
    if (hr != S_OK)
        return hr;
    HostObject* found = Find(object);
    for (const auto& member : members) {
        // The id is a plain number and puts no hold on the object. ReleaseObjectId accordingly has
        // nothing to undo and only reports what Enter returns.
        if (found != nullptr && Find(member.object) == found) {
            *id = member.id;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT STDMETHODCALLTYPE Document::ReleaseObjectId(ULONG, LONG)
{
    return Enter("IDocument::ReleaseObjectId");
}

HRESULT STDMETHODCALLTYPE Document::GetObjectById(ULONG id, const IID* iid, void** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("IDocument::GetObjectById", {Identity()}, iid, out);
    if (hr != S_OK)
        return hr;
    // An id is good only while its object is stored: after Remove no entry carries it and the call
    // ends in E_FAIL. A match is handed out through QueryInterface, so an interface the object
    // lacks fails with that call's result.
    for (const auto& member : members)
        if (member.id == id)
            return member.object->QueryInterface(*iid, out);
    return E_FAIL;
}

// ---- Application ----

Application::Application(Document* document_) : HostObject("Application"), document(document_) {}

Application::~Application()
{
    for (IUnknown* object : submitted)
        object->Release();
    // The constructor stores the document without adding a reference, so whoever creates the
    // application hands one over, and it is given back here. GetActiveDocument relies on it and
    // uses the document without a null test.
    document->ReleaseObject();
}

HRESULT STDMETHODCALLTYPE Application::QueryInterface(REFIID riid, void** out)
{
    const HRESULT begun = BeginQueryInterface(this, riid, out);
    if (begun != S_FALSE)
        return begun;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IApplication))
        return HandFace(this, static_cast<IApplication*>(this), out);
    if (IsEqualIID(riid, IID_IDispatch))
        return HandFace(this, static_cast<IDispatch*>(this), out);
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE Application::GetActiveDocument(IUnknown** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("IApplication::GetActiveDocument", {}, out);
    if (hr != S_OK)
        return hr;
    document->AddRefObject();
    *out = document->Identity();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Application::GetObjectService(IUnknown** out)
{
    if (out != nullptr)
        *out = nullptr;
    const HRESULT hr = EnterSlot("IApplication::GetObjectService", {}, out);
    if (hr != S_OK)
        return hr;
    return MakeObjectService(this, out);
}

}  // namespace host::detail
