// The inner dispatch object of an automation wrapper: aggregated into the wrapper's controlling
// unknown, built for one dispatch interface id, it calls the slots of the wrapper's main
// interface that the type library describes.  Without a description it names no member.
#include "host_internal.h"

#include <cctype>

namespace host::detail {
namespace {

// Compares without regard to case, in ASCII only: a wide character above 0x7F is refused before
// tolower sees it. The loop stops at the end of the shorter string, so both must end together to
// match; "Top" against "Topic" stops with 'i' left over and gives false.
bool SameName(const char* a, const OLECHAR* b)
{
    for (; *a != '\0' && *b != 0; ++a, ++b)
        if (*b > 0x7F || std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<int>(*b)))
            return false;
    return *a == '\0' && *b == 0;
}

// The function in a slot of an interface's table.
void* SlotOf(void* object, unsigned slot)
{
    // The first word of a COM object points to its function table, and slot counts from zero with
    // QueryInterface, AddRef and Release in 0 to 2. There is no bound check, so the slot must
    // belong to the interface that object points to.
    return (*static_cast<void***>(object))[slot];
}

// Calls a slot with an out pointer of the result's type, after an optional VARIANT argument, and
// puts what it gives into the result.
template <typename T>
HRESULT CallForResult(void* main, unsigned slot, const VARIANT* argument, T* value)
{
    // The two casts must match the real signature of the slot, because the compiler can't check
    // them. A member with an argument takes the VARIANT by value before the out pointer; one
    // without takes just the out pointer.
    if (argument != nullptr) {
        auto call = reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, VARIANT, T*)>(SlotOf(main, slot));
        return call(main, *argument, value);
    }
    auto call = reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, T*)>(SlotOf(main, slot));
    return call(main, value);
}

// Reads through the VARIANT field that fits the member's result type, so CallForResult deduces T
// from it: VT_I4 passes a LONG* to lVal, VT_BSTR a BSTR* to bstrVal. An unlisted type is refused
// before the slot is called.
HRESULT CallMember(void* main, const HostDispatchMember& member, const VARIANT* argument, VARIANT* result)
{
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = E_NOTIMPL;
    switch (member.result) {
    case VT_I2:
        hr = CallForResult(main, member.slot, argument, &value.iVal);
        break;
    case VT_I4:
        hr = CallForResult(main, member.slot, argument, &value.lVal);
        break;
    case VT_R8:
        hr = CallForResult(main, member.slot, argument, &value.dblVal);
        break;
    case VT_BSTR:
        hr = CallForResult(main, member.slot, argument, &value.bstrVal);
        break;
    case VT_DISPATCH:
        hr = CallForResult(main, member.slot, argument, &value.pdispVal);
        break;
    case VT_UNKNOWN:
        hr = CallForResult(main, member.slot, argument, &value.punkVal);
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    // The type tag is still VT_EMPTY here, so a failed call leaves the caller's result untouched.
    if (FAILED(hr))
        return hr;
    // The tag is set only after success, as it is what makes VariantClear free a string or release
    // an interface. With a result pointer, ownership moves to the caller by the plain copy;
    // without one, the value is cleared here so that nothing leaks.
    value.vt = member.result;
    if (result != nullptr)
        *result = value;
    else
        VariantClear(&value);
    return hr;
}

class AggregatedDispatch final : public HostObject, public QuietDispatch<IDispatch> {
public:
    AggregatedDispatch(IUnknown* outer, const IID& id, void* main, const HostDispatchInterface* members)
        : HostObject("AggregatedDispatch"), outer_(outer), id_(id), main_(main), members_(members), inner_(this)
    {}
    // Gives out the non-delegating unknown. The outer object must keep this one, because the
    // dispatch face sends its QueryInterface, AddRef and Release back to the outer object.
    IUnknown* Identity() override { return &inner_; }

    // The delegating face.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        return outer_->QueryInterface(riid, out);
    }
    // A client's reference on the dispatch face counts on the outer object, so the whole aggregate
    // lives as long as any of its faces is in use. This object's own count moves only through
    // Inner.
    ULONG STDMETHODCALLTYPE AddRef() override { return outer_->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return outer_->Release(); }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (names == nullptr || ids == nullptr || count == 0)
            return E_INVALIDARG;
        HRESULT hr = S_OK;
        for (UINT n = 0; n < count; ++n) {
            // Each id is set to -1 first, so a name that fails still has a defined id. Asking for
            // a known member followed by an argument name gives {its id, -1} and
            // DISP_E_UNKNOWNNAME.
            ids[n] = -1;
            const HostDispatchMember* found = Named(names[n]);
            if (found == nullptr || n > 0)  // no named arguments
                hr = DISP_E_UNKNOWNNAME;
            else
                ids[n] = found->id;
        }
        return hr;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT* argumentError) override
    {
        // The flags take part in the lookup, since a property's get and put can share one id and
        // differ only in kind.
        const HostDispatchMember* member = Numbered(id, flags);
        if (member == nullptr)
            return DISP_E_MEMBERNOTFOUND;
        // A member takes no argument or exactly one; VT_EMPTY in the description stands for none.
        // Null params count as zero arguments, so past this check a member that wants one has
        // params to read from.
        const UINT wanted = member->argument == VT_EMPTY ? 0 : 1;
        const UINT given = params == nullptr ? 0 : params->cArgs;
        if (given != wanted)
            return DISP_E_BADPARAMCOUNT;
        // A put is let through because automation callers name its value with DISPID_PROPERTYPUT.
        if (params != nullptr && params->cNamedArgs != 0 && member->kind != DISPATCH_PROPERTYPUT)
            return DISP_E_PARAMNOTFOUND;
        // This overwrites the result without freeing what it held, so the caller must pass one
        // that owns nothing. It then stays VT_EMPTY after a put or a failed call.
        if (result != nullptr)
            VariantInit(result);
        if (member->kind == DISPATCH_PROPERTYPUT)
            return Put(*member, params->rgvarg[0], argumentError);
        const VARIANT* argument = wanted == 1 ? &params->rgvarg[0] : nullptr;
        return CallMember(main_, *member, argument, result);
    }

    // The type of the object it is aggregated into: a native object's registered class name, a
    // group's own name; "Object" for anything else.
    std::string DispatchTypeName() override
    {
        if (Native* native = FindAs<Native>(outer_))
            return NativeClassName(native->cls);
        if (Group* group = FindAs<Group>(outer_))
            return group->DispatchTypeName();
        return "Object";
    }

private:
    const HostDispatchMember* Named(const OLECHAR* name) const
    {
        if (members_ == nullptr || name == nullptr)
            return nullptr;
        for (std::size_t i = 0; i < members_->count; ++i)
            if (SameName(members_->members[i].name, name))
                return &members_->members[i];
        return nullptr;
    }
    // Methods and property gets answer to either read flag, puts only to the put flag. If a get
    // and a put share id 3, DISPATCH_PROPERTYGET finds the first and DISPATCH_PROPERTYPUT the
    // second; with both flags set, the earlier entry in the table wins.
    const HostDispatchMember* Numbered(DISPID id, WORD flags) const
    {
        if (members_ == nullptr)
            return nullptr;
        for (std::size_t i = 0; i < members_->count; ++i) {
            const HostDispatchMember& m = members_->members[i];
            const bool reads =
                m.kind != DISPATCH_PROPERTYPUT && (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) != 0;
            const bool writes = m.kind == DISPATCH_PROPERTYPUT && (flags & DISPATCH_PROPERTYPUT) != 0;
            if (m.id == id && (reads || writes))
                return &m;
        }
        return nullptr;
    }
    // A put passes the one argument converted to the member's type.
    HRESULT Put(const HostDispatchMember& member, const VARIANT& given, UINT* argumentError)
    {
        VARIANT value;
        VariantInit(&value);
        VARIANT source = given;  // a shallow copy: some declarations take the source as non-const
        // The conversion makes a separate value that this method owns: text "12" given to a VT_I4
        // member arrives in the slot as the LONG 12. On failure the slot isn't called, and the
        // argument index reported is 0, the only one there is.
        HRESULT hr = VariantChangeType(&value, &source, 0, member.argument);
        if (FAILED(hr)) {
            if (argumentError != nullptr)
                *argumentError = 0;
            return DISP_E_TYPEMISMATCH;
        }
        void* slot = SlotOf(main_, member.slot);
        switch (member.argument) {
        case VT_I2:
            hr = reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, SHORT)>(slot)(main_, value.iVal);
            break;
        case VT_I4:
            hr = reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, LONG)>(slot)(main_, value.lVal);
            break;
        case VT_R8:
            hr = reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, DOUBLE)>(slot)(main_, value.dblVal);
            break;
        case VT_BSTR:
            hr = reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, BSTR)>(slot)(main_, value.bstrVal);
            break;
        case VT_DISPATCH:
        // Both interface types share one call, since the pointers overlap in the VARIANT and are
        // passed the same way.
        case VT_UNKNOWN:
            hr = reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, IUnknown*)>(slot)(main_, value.punkVal);
            break;
        default:
            hr = DISP_E_BADVARTYPE;
            break;
        }
        // Frees the converted string or interface once the slot has returned, so a slot that keeps
        // the value needs its own copy or reference.
        VariantClear(&value);
        return hr;
    }

    // The non-delegating unknown that aggregation requires. Its IUnknown is itself and counts on
    // this object, while the dispatch face it hands out is counted on the outer object, matching
    // where that face's Release will go.
    struct Inner final : IUnknown {
        explicit Inner(AggregatedDispatch* self) : self_(self) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
        {
            const HRESULT begun = BeginQueryInterface(self_, riid, out);
            if (begun != S_FALSE)
                return begun;
            if (IsEqualIID(riid, IID_IUnknown)) {
                *out = this;
                self_->AddRefObject();
                return S_OK;
            }
            if (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, self_->id_)) {
                *out = static_cast<IDispatch*>(self_);
                self_->outer_->AddRef();
                return S_OK;
            }
            return E_NOINTERFACE;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return self_->AddRefObject(); }
        ULONG STDMETHODCALLTYPE Release() override { return self_->ReleaseObject(); }
        AggregatedDispatch* self_;
    };

    IUnknown* outer_;  // not held: it holds this object
    IID id_;
    // Stored without taking a reference, so it must stay valid for as long as calls come in.
    void* main_;
    const HostDispatchInterface* members_;
    Inner inner_;
};

}  // namespace

// Returns the inner unknown, not the dispatch face. The outer object keeps it and queries it for
// IDispatch or the given id.
IUnknown* NewAggregatedDispatch(IUnknown* outer, const IID& id, void* main, const HostDispatchInterface* members)
{
    return (new AggregatedDispatch(outer, id, main, members))->Identity();
}

}  // namespace host::detail
