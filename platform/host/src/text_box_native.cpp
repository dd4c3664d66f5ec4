// The native text box: its frame (width, height, angle, anchor, frame byte, option), the origin
// of its text and its formatted content.  A new box is 0 wide and 0 high at (0, 0), upright,
// without text.  Every slot is journalled and can be made to fail.
#include "host_internal.h"

#include <string>

namespace host::detail {

struct TextBoxFaces {
    struct Data final : ITextBoxData {
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
        {
            return self->native->QueryInterface(riid, out);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return self->native->AddRefObject(); }
        ULONG STDMETHODCALLTYPE Release() override { return self->native->ReleaseObject(); }
        HRESULT STDMETHODCALLTYPE SetWidth(const DOUBLE* value) override
        {
            return self->Put("SetWidth", value, &self->width);
        }
        HRESULT STDMETHODCALLTYPE GetWidth(DOUBLE* out) override { return self->Get("GetWidth", self->width, out); }
        HRESULT STDMETHODCALLTYPE SetHeight(const DOUBLE* value) override
        {
            return self->Put("SetHeight", value, &self->height);
        }
        HRESULT STDMETHODCALLTYPE GetHeight(DOUBLE* out) override { return self->Get("GetHeight", self->height, out); }
        HRESULT STDMETHODCALLTYPE SetAngle(const DOUBLE* value) override
        {
            return self->Put("SetAngle", value, &self->angle);
        }
        HRESULT STDMETHODCALLTYPE GetAngle(DOUBLE* out) override { return self->Get("GetAngle", self->angle, out); }
        HRESULT STDMETHODCALLTYPE SetOption(BYTE value) override
        {
            return self->Put("SetOption", &value, &self->option);
        }
        HRESULT STDMETHODCALLTYPE SetAnchor(BYTE value) override
        {
            return self->Put("SetAnchor", &value, &self->anchor);
        }
        HRESULT STDMETHODCALLTYPE GetAnchor(BYTE* out) override { return self->Get("GetAnchor", self->anchor, out); }
        HRESULT STDMETHODCALLTYPE SetFrameByte(BYTE value) override
        {
            return self->Put("SetFrameByte", &value, &self->frameByte);
        }
        HRESULT STDMETHODCALLTYPE GetFrameByte(BYTE* out) override
        {
            return self->Get("GetFrameByte", self->frameByte, out);
        }
        TextBoxFaces* self;
    };
    struct Origin final : ITextBoxOrigin {
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
        {
            return self->native->QueryInterface(riid, out);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return self->native->AddRefObject(); }
        ULONG STDMETHODCALLTYPE Release() override { return self->native->ReleaseObject(); }
        HRESULT STDMETHODCALLTYPE SetOrigin(const tagGPosition2d* origin) override
        {
            const HRESULT hr = Enter("ITextBoxOrigin::SetOrigin", {self->native->Identity()});
            if (FAILED(hr))
                return hr;
            if (origin == nullptr)
                return E_POINTER;
            const DOUBLE* xy = reinterpret_cast<const DOUBLE*>(origin);
            self->x = xy[0];
            self->y = xy[1];
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE GetOrigin(tagGPosition2d* out) override
        {
            const HRESULT hr = Enter("ITextBoxOrigin::GetOrigin", {self->native->Identity()});
            if (FAILED(hr))
                return hr;
            if (out == nullptr)
                return E_POINTER;
            DOUBLE* xy = reinterpret_cast<DOUBLE*>(out);
            xy[0] = self->x;
            xy[1] = self->y;
            return S_OK;
        }
        TextBoxFaces* self;
    };
    struct Content final : ITextContent {
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
        {
            return self->native->QueryInterface(riid, out);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return self->native->AddRefObject(); }
        ULONG STDMETHODCALLTYPE Release() override { return self->native->ReleaseObject(); }
        HRESULT STDMETHODCALLTYPE SetContent(LPCOLESTR text, IEnumTextRecords* runs, IEnumTextRecords* formats) override
        {
            const HRESULT hr = Enter("ITextContent::SetContent", {self->native->Identity()});
            if (FAILED(hr))
                return hr;
            self->text.clear();
            if (text != nullptr)
                for (const OLECHAR* c = text; *c != 0; ++c)
                    self->text.push_back(static_cast<char16_t>(*c));
            if (runs != nullptr)
                runs->AddRef();
            if (formats != nullptr)
                formats->AddRef();
            self->ReleaseEnumerators();
            self->runs = runs;
            self->formats = formats;
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE GetContent(OLECHAR* buffer, ULONG* length, IEnumTextRecords** runs,
                                             IEnumTextRecords** formats) override
        {
            const HRESULT hr = Enter("ITextContent::GetContent", {self->native->Identity()});
            if (FAILED(hr))
                return hr;
            if (length == nullptr)
                return E_POINTER;
            const ULONG size = static_cast<ULONG>(self->text.size());
            if (buffer == nullptr) {
                *length = size;
                return S_OK;
            }
            if (*length < size)
                return E_INVALIDARG;
            for (ULONG i = 0; i < size; ++i)
                buffer[i] = static_cast<OLECHAR>(self->text[i]);
            buffer[size] = 0;
            *length = size;
            HRESULT result = S_OK;
            if (runs != nullptr)
                result = Fresh(self->runs, runs);
            if (SUCCEEDED(result) && formats != nullptr)
                result = Fresh(self->formats, formats);
            return result;
        }
        // A copy of a held enumerator from its start.
        static HRESULT Fresh(IEnumTextRecords* held, IEnumTextRecords** out)
        {
            *out = nullptr;
            if (held == nullptr)
                return S_OK;
            held->Reset();
            return held->Clone(out);
        }
        TextBoxFaces* self;
    };

    template <typename T>
    HRESULT Put(const char* slot, const T* value, T* field)
    {
        const HRESULT hr = Enter((std::string("ITextBoxData::") + slot).c_str(), {native->Identity()});
        if (FAILED(hr))
            return hr;
        if (value == nullptr)
            return E_POINTER;
        *field = *value;
        return S_OK;
    }
    template <typename T>
    HRESULT Get(const char* slot, T value, T* out)
    {
        const HRESULT hr = Enter((std::string("ITextBoxData::") + slot).c_str(), {native->Identity()});
        if (FAILED(hr))
            return hr;
        if (out == nullptr)
            return E_POINTER;
        *out = value;
        return S_OK;
    }
    void ReleaseEnumerators()
    {
        SafeRelease(runs);
        SafeRelease(formats);
        runs = nullptr;
        formats = nullptr;
    }

    Native* native = nullptr;
    Data data;
    Origin origin;
    Content content;
    DOUBLE width = 0;
    DOUBLE height = 0;
    DOUBLE angle = 0;
    BYTE option = 0;
    BYTE anchor = 0;
    BYTE frameByte = 0;
    DOUBLE x = 0;
    DOUBLE y = 0;
    std::u16string text;
    IEnumTextRecords* runs = nullptr;     // held
    IEnumTextRecords* formats = nullptr;  // held
};

HRESULT TextBoxAnswer(Native& native, REFIID riid, void** out)
{
    const bool data = IsEqualIID(riid, IID_ITextBoxData);
    const bool origin = IsEqualIID(riid, IID_ITextBoxOrigin);
    const bool content = IsEqualIID(riid, IID_ITextContent);
    if (!data && !origin && !content)
        return E_NOINTERFACE;
    if (native.textBox == nullptr) {
        native.textBox = new TextBoxFaces;
        native.textBox->native = &native;
        native.textBox->data.self = native.textBox;
        native.textBox->origin.self = native.textBox;
        native.textBox->content.self = native.textBox;
    }
    TextBoxFaces& faces = *native.textBox;
    if (data)
        *out = static_cast<ITextBoxData*>(&faces.data);
    else if (origin)
        *out = static_cast<ITextBoxOrigin*>(&faces.origin);
    else
        *out = static_cast<ITextContent*>(&faces.content);
    native.AddRefObject();
    return S_OK;
}

void DestroyTextBoxFaces(TextBoxFaces* faces)
{
    if (faces == nullptr)
        return;
    faces->ReleaseEnumerators();
    delete faces;
}

}  // namespace host::detail
