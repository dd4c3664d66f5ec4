// The native text box: its frame (width, height, angle, anchor, frame byte, option), the origin
// of its text and its formatted content.  A new box is 0 wide and 0 high at (0, 0), upright,
// without text.  Every slot is journalled and can be made to fail.
#include "host_internal.h"

#include <string>

namespace host::detail {

namespace {

// What every face of a text box shares: its IUnknown is the native object's.
template <typename Interface>
class TextBoxFacet : public NativeFacet, public Interface {
public:
    // The reference is kept without being counted, so the native object must outlive its faces.
    explicit TextBoxFacet(Native& native) : native_(native) {}
    // The cast picks the Interface base rather than the NativeFacet base, so the pointer can be
    // used as that interface.
    IUnknown* Face() override { return static_cast<Interface*>(this); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        // All faces ask the native object, so a query gives the same answer whichever face it
        // starts from.
        return native_.QueryInterface(riid, out);
    }
    // A face has no count of its own: references taken on it are counted on the native object.
    ULONG STDMETHODCALLTYPE AddRef() override { return native_.AddRefObject(); }
    ULONG STDMETHODCALLTYPE Release() override { return native_.ReleaseObject(); }

protected:
    HRESULT Enter(const char* slot) { return detail::Enter(slot, {native_.Identity()}); }
    template <typename... Needed>
    HRESULT EnterSlot(const char* slot, const Needed*... needed)
    {
        // Callers dereference the pointers given as needed once this answers S_OK, so each pointer
        // they cannot do without must be listed here.
        return detail::EnterSlot(slot, {native_.Identity()}, needed...);
    }
    Native& native_;
};

class DataFacet final : public TextBoxFacet<ITextBoxData> {
public:
    using TextBoxFacet::TextBoxFacet;
    HRESULT STDMETHODCALLTYPE SetWidth(const DOUBLE* value) override { return Put("SetWidth", value, &width_); }
    HRESULT STDMETHODCALLTYPE GetWidth(DOUBLE* out) override { return Get("GetWidth", width_, out); }
    HRESULT STDMETHODCALLTYPE SetHeight(const DOUBLE* value) override { return Put("SetHeight", value, &height_); }
    HRESULT STDMETHODCALLTYPE GetHeight(DOUBLE* out) override { return Get("GetHeight", height_, out); }
    HRESULT STDMETHODCALLTYPE SetAngle(const DOUBLE* value) override { return Put("SetAngle", value, &angle_); }
    HRESULT STDMETHODCALLTYPE GetAngle(DOUBLE* out) override { return Get("GetAngle", angle_, out); }
    // The byte comes by value, so Put gets the address of the parameter, which is never null.
    HRESULT STDMETHODCALLTYPE SetOption(BYTE value) override { return Put("SetOption", &value, &option_); }
    HRESULT STDMETHODCALLTYPE SetAnchor(BYTE value) override { return Put("SetAnchor", &value, &anchor_); }
    HRESULT STDMETHODCALLTYPE GetAnchor(BYTE* out) override { return Get("GetAnchor", anchor_, out); }
    HRESULT STDMETHODCALLTYPE SetFrameByte(BYTE value) override { return Put("SetFrameByte", &value, &frameByte_); }
    HRESULT STDMETHODCALLTYPE GetFrameByte(BYTE* out) override { return Get("GetFrameByte", frameByte_, out); }

private:
    // The field changes only after S_OK. Any other code, even another success code, goes back to
    // the caller and leaves the old value in place.
    template <typename T>
    HRESULT Put(const char* slot, const T* value, T* field)
    {
        // "SetWidth" is journalled as "ITextBoxData::SetWidth". The temporary string lives until
        // the call returns, so its c_str() stays valid throughout.
        const HRESULT hr = EnterSlot((std::string("ITextBoxData::") + slot).c_str(), value);
        if (hr != S_OK)
            return hr;
        *field = *value;
        return S_OK;
    }
    template <typename T>
    HRESULT Get(const char* slot, T value, T* out)
    {
        // The field is passed by value and out is not tested here; both the check and the write
        // are left to JournalledGet.
        return detail::JournalledGet((std::string("ITextBoxData::") + slot).c_str(), {native_.Identity()}, out, value);
    }

    DOUBLE width_ = 0;
    DOUBLE height_ = 0;
    DOUBLE angle_ = 0;
    BYTE option_ = 0;
    BYTE anchor_ = 0;
    BYTE frameByte_ = 0;
};

class OriginFacet final : public TextBoxFacet<ITextBoxOrigin> {
public:
    using TextBoxFacet::TextBoxFacet;
    HRESULT STDMETHODCALLTYPE SetOrigin(const tagGPosition2d* origin) override
    {
        const HRESULT hr = EnterSlot("ITextBoxOrigin::SetOrigin", origin);
        if (hr != S_OK)
            return hr;
        // The position is read as two DOUBLEs in a row, x then y, so tagGPosition2d must begin
        // with exactly these. GetOrigin relies on the same layout.
        const DOUBLE* xy = reinterpret_cast<const DOUBLE*>(origin);
        x_ = xy[0];
        y_ = xy[1];
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetOrigin(tagGPosition2d* out) override
    {
        const HRESULT hr = EnterSlot("ITextBoxOrigin::GetOrigin", out);
        if (hr != S_OK)
            return hr;
        DOUBLE* xy = reinterpret_cast<DOUBLE*>(out);
        xy[0] = x_;
        xy[1] = y_;
        return S_OK;
    }

private:
    DOUBLE x_ = 0;
    DOUBLE y_ = 0;
};

class ContentFacet final : public TextBoxFacet<ITextContent> {
public:
    using TextBoxFacet::TextBoxFacet;
    ~ContentFacet() override { ReleaseEnumerators(); }

    HRESULT STDMETHODCALLTYPE SetContent(LPCOLESTR text, IEnumTextRecords* runs, IEnumTextRecords* formats) override
    {
        // No argument is required, hence Enter without a list of needed pointers: a null text
        // empties the content and a null enumerator clears the one held.
        const HRESULT hr = Enter("ITextContent::SetContent");
        if (FAILED(hr))
            return hr;
        text_.clear();
        if (text != nullptr)
            for (const OLECHAR* c = text; *c != 0; ++c)
                text_.push_back(static_cast<char16_t>(*c));
        // The new enumerators are counted before the old ones are released. If the caller passes
        // back the one already held, releasing first could destroy it.
        if (runs != nullptr)
            runs->AddRef();
        if (formats != nullptr)
            formats->AddRef();
        ReleaseEnumerators();
        runs_ = runs;
        formats_ = formats;
        return S_OK;
    }
    // Meant to be called twice: with a null buffer it gives only the length and leaves runs and
    // formats unwritten, then with a buffer it delivers the content.
    HRESULT STDMETHODCALLTYPE GetContent(OLECHAR* buffer, ULONG* length, IEnumTextRecords** runs,
                                         IEnumTextRecords** formats) override
    {
        const HRESULT hr = EnterSlot("ITextContent::GetContent", length);
        if (hr != S_OK)
            return hr;
        const ULONG size = static_cast<ULONG>(text_.size());
        if (buffer == nullptr) {
            *length = size;
            return S_OK;
        }
        // Lengths leave out the terminator. For "abc" a *length of 3 is enough, yet four
        // characters are written, so the buffer needs room for one more than *length says.
        if (*length < size)
            return E_INVALIDARG;
        for (ULONG i = 0; i < size; ++i)
            buffer[i] = static_cast<OLECHAR>(text_[i]);
        buffer[size] = 0;
        *length = size;
        // Text and length are already written if a copy fails here, and a failure on runs leaves
        // formats untouched.
        HRESULT result = S_OK;
        if (runs != nullptr)
            result = Fresh(runs_, runs);
        if (SUCCEEDED(result) && formats != nullptr)
            result = Fresh(formats_, formats);
        return result;
    }

private:
    // A copy of a held enumerator from its start.
    static HRESULT Fresh(IEnumTextRecords* held, IEnumTextRecords** out)
    {
        *out = nullptr;
        // Content without an enumerator is no error: the caller gets S_OK and a null pointer.
        if (held == nullptr)
            return S_OK;
        // A clone starts at the position of its source, so the held enumerator is rewound first.
        held->Reset();
        return held->Clone(out);
    }
    void ReleaseEnumerators()
    {
        SafeRelease(runs_);
        SafeRelease(formats_);
        // Cleared so that a later SetContent or the destructor does not release the same reference
        // again.
        runs_ = nullptr;
        formats_ = nullptr;
    }

    std::u16string text_;
    IEnumTextRecords* runs_ = nullptr;     // held
    IEnumTextRecords* formats_ = nullptr;  // held
};

template <typename Facet>
NativeFacet* Make(Native& native)
{
    return new Facet(native);
}

struct TextBoxFacets {
    TextBoxFacets()
    {
        RegisterFacet(IID_ITextBoxData, &Make<DataFacet>);
        RegisterFacet(IID_ITextBoxOrigin, &Make<OriginFacet>);
        RegisterFacet(IID_ITextContent, &Make<ContentFacet>);
    }
};
// Constructing this object registers the three faces during static initialization. The order
// between source files is not fixed, so RegisterFacet must work before other files' globals exist.
TextBoxFacets g_textBoxFacets;

}  // namespace

}  // namespace host::detail
