// The type information of the host's dispatch objects: a name and nothing else.  The objects
// describe no members, so only the type's own documentation is answered.
#include "host_internal.h"

namespace host::detail {
namespace {

class NamedTypeInfo final : public SingleFaceObject<ITypeInfo> {
public:
    // The name is taken by value and moved, so the object keeps its own copy whatever happens to
    // the caller's string.
    explicit NamedTypeInfo(std::string name) : SingleFaceObject("TypeInfo", IID_ITypeInfo), name_(std::move(name)) {}

    // Only the type itself (MEMBERID_NIL) is documented: its name, no text, no help.
    HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString, DWORD* helpContext,
                                               BSTR* helpFile) override
    {
        // Refused before any output is touched.
        if (id != MEMBERID_NIL)
            return DISP_E_MEMBERNOTFOUND;
        // Each output is optional, and a null pointer skips it.
        if (name != nullptr) {
            // With a null source this reserves the characters and sets the terminator, so the loop
            // fills in only the name itself. The caller frees the string with SysFreeString.
            BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(name_.size()));
            if (text == nullptr)
                return E_OUTOFMEMORY;
            // Each byte becomes one character. Going through unsigned char keeps byte 0xE9 as
            // 0x00E9; a signed char would be extended to 0xFFE9.
            for (std::size_t i = 0; i < name_.size(); ++i)
                text[i] = static_cast<OLECHAR>(static_cast<unsigned char>(name_[i]));
            *name = text;
        }
        // A null BSTR counts as an empty string.
        if (docString != nullptr)
            *docString = nullptr;
        if (helpContext != nullptr)
            *helpContext = 0;
        if (helpFile != nullptr)
            *helpFile = nullptr;
        return S_OK;
    }

    // This and the other E_NOTIMPL methods leave their outputs unwritten, so callers must check
    // the result before reading them.
    HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT, FUNCDESC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVarDesc(UINT, VARDESC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNames(MEMBERID, BSTR*, UINT, UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT, HREFTYPE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT, INT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR*, UINT, MEMBERID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(void*, MEMBERID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID, INVOKEKIND, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMops(MEMBERID, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib**, UINT*) override { return E_NOTIMPL; }
    // The three release methods have nothing to free, because GetTypeAttr, GetFuncDesc and
    // GetVarDesc never hand out a structure. Implementing one of those means implementing its
    // release too.
    void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR*) override {}
    void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC*) override {}
    void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC*) override {}

private:
    std::string name_;
};

}  // namespace

HRESULT NewTypeInfo(const std::string& name, ITypeInfo** out)
{
    // Tested before the object is created, so a null out allocates nothing.
    if (out == nullptr)
        return E_POINTER;
    *out = new NamedTypeInfo(name);
    return S_OK;
}

}  // namespace host::detail
