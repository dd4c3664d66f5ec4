// Collections: Count, Item and _NewEnum over the members of an owner group that belong to one
// native class, and CCallbackEnum, the enumerator driven by callbacks.
//
// CountCollectionItems (owner, class, out, 0)
//   Writes the number of members of the class; the result is that of the member enumerator's
//   last Next (S_FALSE at the end, which callers take as success).  A group that gives no member
//   enumerator has no member: 0 with its success.
// GetCollectionItem (owner, class, index, out, 0)
//   An index that converts to a 16-bit integer n picks the n-th member of the class (from 1):
//   DISP_E_BADINDEX for n below 1, S_FALSE with a null out pointer past the last.  Otherwise an
//   index that converts to a string is read as a qualified name: the decimal id after its last
//   blank names the document object handed out (its class is not checked); a string without a
//   blank or without a number after it gives DISP_E_BADINDEX.  Anything else: DISP_E_TYPEMISMATCH.  A group that gives
//   no member enumerator answers its success with a null out pointer.
// NewCollectionEnum / NewClassEnum (owner, ..., out)
//   An IEnumVARIANT over the members of the class, as VT_DISPATCH elements.  The enumerator keeps
//   its class and its own position in the members: a second enumerator does not change a first
//   one, Reset starts it again from the first member and Clone copies its position.  Through
//   NewCollectionEnum with MatchClassCallback the class is the filter's value at creation.
// For all three: a null owner gives DISP_E_PARAMNOTFOUND; a failing host call gives its HRESULT.
#include "automation/automation.h"

#include "automation/com_holder.h"
#include "com_enumerator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

CLSID g_enumClassFilter = {};

namespace {

// The owner's member enumerator; S_OK with a null enumerator when the group gives none.
HRESULT OwnerMembers(IUnknown* owner, IEnumUnknown** members)
{
    *members = nullptr;
    if (owner == nullptr)
        return DISP_E_PARAMNOTFOUND;
    ComHolder<IObjectGroup> group;
    HRESULT hr = owner->QueryInterface(IID_IObjectGroup, group.put_void());
    if (FAILED(hr))
        return hr;
    return group->EnumMembers(members);
}

HRESULT ClassOfMember(IUnknown* member, CLSID* cls)
{
    ComHolder<IClassIdSource> source;
    HRESULT hr = member->QueryInterface(IID_IClassIdSource, source.put_void());
    if (FAILED(hr))
        return hr;
    return source->GetClassId(cls);
}

class CCallbackEnum final : public CountedEnumerator<CCallbackEnum, IEnumVARIANT, VARIANT, IID_IEnumVARIANT> {
public:
    CCallbackEnum(IEnumUnknown* source, ULONG_PTR userData, EnumNextCallback next, EnumCloneCallback clone,
                  EnumDestroyCallback destroy)
        : source_(source), userData_(userData), next_(next), clone_(clone), destroy_(destroy)
    {
        if (source_ != nullptr)
            source_->AddRef();
    }
    ~CCallbackEnum()
    {
        if (destroy_ != nullptr)
            destroy_(userData_, source_);
        if (source_ != nullptr)
            source_->Release();
    }
    // The class this enumerator filters by, kept in the enumerator itself.
    void KeepClass(const CLSID& cls)
    {
        class_ = cls;
        userData_ = reinterpret_cast<ULONG_PTR>(&class_);
    }

    HRESULT Step(VARIANT* element) { return next_(element, userData_, &cursor_, source_); }
    // Rewinds the members too, so the next element is the first again.
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        cursor_ = 0;
        if (source_ != nullptr)
            return source_->Reset();
        return S_OK;
    }
    // The copy walks a copy of the members from the same position, independently.
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        ComHolder<IEnumUnknown> sourceCopy;
        if (source_ != nullptr) {
            const HRESULT hr = source_->Clone(sourceCopy.put());
            if (FAILED(hr))
                return hr;
        }
        if (!markups::AllocationAllowed())
            return E_OUTOFMEMORY;
        CCallbackEnum* copy = new (std::nothrow) CCallbackEnum(sourceCopy.get(), userData_, next_, clone_, destroy_);
        if (copy == nullptr)
            return E_OUTOFMEMORY;
        copy->cursor_ = cursor_;
        if (userData_ == reinterpret_cast<ULONG_PTR>(&class_))
            copy->KeepClass(class_);
        copy->AddRef();
        if (clone_ != nullptr) {
            const HRESULT hr = clone_(&copy->userData_, &copy->cursor_, &copy->source_);
            if (FAILED(hr)) {
                copy->Release();
                return hr;
            }
        }
        *out = copy;
        return S_OK;
    }

private:
    LONG cursor_ = 0;
    IEnumUnknown* source_;
    ULONG_PTR userData_;
    EnumNextCallback next_;
    EnumCloneCallback clone_;
    EnumDestroyCallback destroy_;
    CLSID class_{};
};

HRESULT MakeEnum(IUnknown* owner, EnumNextCallback next, const CLSID* cls, IUnknown** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    ComHolder<IEnumUnknown> members;
    HRESULT hr = OwnerMembers(owner, members.put());
    if (FAILED(hr))
        return hr;
    if (!markups::AllocationAllowed())
        return E_OUTOFMEMORY;
    CCallbackEnum* made = new (std::nothrow) CCallbackEnum(members.get(), 0, next, nullptr, nullptr);
    if (made == nullptr)
        return E_OUTOFMEMORY;
    if (cls != nullptr)
        made->KeepClass(*cls);
    made->AddRef();
    *out = made;
    return S_OK;
}

}  // namespace

HRESULT CountCollectionItems(IUnknown* owner, const CLSID* cls, LONG* out, LONG)
{
    ComHolder<IEnumUnknown> members;
    HRESULT hr = OwnerMembers(owner, members.put());
    if (FAILED(hr))
        return hr;
    if (out == nullptr || cls == nullptr)
        return E_POINTER;
    // A group without a member enumerator has no member: a success always writes the count.
    if (!members) {
        *out = 0;
        return hr;
    }
    LONG count = 0;
    for (;;) {
        ComHolder<IUnknown> member;
        ULONG fetched = 0;
        hr = members->Next(1, member.put(), &fetched);
        if (FAILED(hr))
            return hr;
        if (fetched == 0 || !member)
            break;
        CLSID memberClass;
        const HRESULT asked = ClassOfMember(member.get(), &memberClass);
        if (FAILED(asked))
            return asked;
        if (IsEqualCLSID(memberClass, *cls))
            ++count;
    }
    *out = count;
    return hr;
}

HRESULT GetCollectionItem(IUnknown* owner, const CLSID* cls, VARIANT index, IDispatch** out, LONG)
{
    if (out == nullptr || cls == nullptr)
        return E_POINTER;
    // The owner test comes first: its failure leaves the out pointer as it was.
    ComHolder<IEnumUnknown> members;
    HRESULT hr = OwnerMembers(owner, members.put());
    if (FAILED(hr))
        return hr;
    *out = nullptr;
    if (!members)
        return hr;  // no member to hand out, and no stale pointer with the success
    VARIANT converted;
    VariantInit(&converted);
    if (SUCCEEDED(VariantChangeType(&converted, &index, 0, VT_I2))) {
        const SHORT n = converted.iVal;
        VariantClear(&converted);
        if (n <= 0)
            return DISP_E_BADINDEX;
        SHORT seen = 0;
        for (;;) {
            ComHolder<IUnknown> member;
            ULONG fetched = 0;
            hr = members->Next(1, member.put(), &fetched);
            if (FAILED(hr))
                return hr;
            if (fetched == 0 || !member)
                return S_FALSE;
            CLSID memberClass;
            const HRESULT asked = ClassOfMember(member.get(), &memberClass);
            if (FAILED(asked))
                return asked;
            if (IsEqualCLSID(memberClass, *cls) && ++seen == n)
                return member->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
        }
    }
    if (FAILED(VariantChangeType(&converted, &index, 0, VT_BSTR)))
        return DISP_E_TYPEMISMATCH;
    // A qualified name: the member id is the number after the last blank.
    char* text = nullptr;
    hr = BstrToAnsi(converted.bstrVal, &text);
    VariantClear(&converted);
    if (FAILED(hr))
        return hr;
    unsigned long id = 0;
    bool haveId = false;
    if (text != nullptr) {
        // Without a blank the string is no qualified name (a number past the 16-bit range
        // comes here as its digits and must not pick a document object by id).
        const char* last = std::strrchr(text, ' ');
        const char* digits = last != nullptr ? last + 1 : "";
        char* end = nullptr;
        if (*digits >= '0' && *digits <= '9') {
            id = std::strtoul(digits, &end, 10);
            haveId = end != digits && *end == '\0';
        }
    }
    SysFreeString(reinterpret_cast<BSTR>(text));
    if (!haveId)
        return DISP_E_BADINDEX;
    ComHolder<IDocument> document;
    hr = GetObjectDocument(owner, document.put());
    if (FAILED(hr))
        return hr;
    if (!document)
        return E_FAIL;
    ComHolder<IUnknown> object;
    hr = document->GetObjectById(static_cast<ULONG>(id), &IID_IUnknown, object.put_void());
    if (FAILED(hr))
        return hr;
    if (!object)
        return E_FAIL;
    return object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

// The collections write their class into the filter just before they call this; the enumerator
// keeps it as its own, so a later collection's _NewEnum does not change what it lists.
HRESULT NewCollectionEnum(IUnknown* owner, EnumNextCallback next, IUnknown** out, LONG)
{
    return MakeEnum(owner, next, next == MatchClassCallback ? &g_enumClassFilter : nullptr, out);
}

HRESULT NewClassEnum(IUnknown* owner, const CLSID* cls, IUnknown** out)
{
    return MakeEnum(owner, MatchClassCallback, cls, out);
}

HRESULT NewCallbackEnum(IEnumUnknown* source, ULONG_PTR userData, EnumNextCallback next, EnumCloneCallback clone,
                        EnumDestroyCallback destroy, IUnknown** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (next == nullptr)
        return E_INVALIDARG;
    if (!markups::AllocationAllowed())
        return E_OUTOFMEMORY;
    CCallbackEnum* made = new (std::nothrow) CCallbackEnum(source, userData, next, clone, destroy);
    if (made == nullptr)
        return E_OUTOFMEMORY;
    made->AddRef();
    *out = made;
    return S_OK;
}

HRESULT MatchClassCallback(VARIANT* out, ULONG_PTR userData, LONG* cursor, IEnumUnknown* source)
{
    if (source == nullptr)
        return S_FALSE;
    const CLSID& wanted = userData != 0 ? *reinterpret_cast<const CLSID*>(userData) : g_enumClassFilter;
    ComHolder<IUnknown> member;
    for (;;) {
        ULONG fetched = 0;
        HRESULT hr = source->Next(1, member.put(), &fetched);
        if (FAILED(hr))
            return hr;
        if (fetched == 0 || !member)
            return S_FALSE;
        CLSID memberClass;
        hr = ClassOfMember(member.get(), &memberClass);
        if (FAILED(hr))
            return hr;
        if (IsEqualCLSID(memberClass, wanted))
            break;
    }
    if (out != nullptr) {
        IDispatch* dispatch = nullptr;
        const HRESULT hr = member->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        if (FAILED(hr))
            return hr;
        VariantInit(out);
        out->vt = VT_DISPATCH;
        out->pdispVal = dispatch;
    }
    if (cursor != nullptr)
        ++*cursor;
    return S_OK;
}
