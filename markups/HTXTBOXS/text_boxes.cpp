// CTextBoxAuto, CTextBoxesAuto and CTextBoxesProviderAuto.
//
// ITextBoxAuto setters write through the native text box's data interface: the change is
// announced (AnnounceModify with the interface id), written and committed; getters read the
// native slot.  The first failing step's HRESULT is the result, logged (HRSetLogErrFlags 4, then
// 0).  Every interface taken is released on every path.
//
// The Add methods of ITextBoxesAuto create a native text box, give it its wrapper, link it to the
// collection's owner, set its geometry, put it into the active document (in the owner's group
// when the collection has one) and announce it added; a failure after the box went into the
// document takes it out again.  E_INVALIDARG for a null out pointer.
#include "HTXTBOXS/text_boxes.h"

#include "automation/com_holder.h"
#include "vectorbase.h"

#include <cmath>
#include <new>

namespace {

HRESULT Logged(HRESULT hr)
{
    if (FAILED(hr)) {
        HRSetLogErrFlags(4);
        HRSetLogErrFlags(0);
    }
    return hr;
}

tagGPosition2d Planar(double x, double y, double z)
{
    return BuildPosition(x, y, z).Convert2d();
}

// The write protocol on one native interface of the box.
template <typename Face, typename Write>
HRESULT WriteNative(IUnknown* native, const IID& iid, Write write)
{
    ComHolder<Face> face;
    HRESULT hr = native->QueryInterface(iid, face.put_void());
    if (SUCCEEDED(hr))
        hr = AnnounceModify(native, &iid);
    if (SUCCEEDED(hr))
        hr = write(face.get());
    if (SUCCEEDED(hr))
        hr = CommitModifications();
    return Logged(hr);
}

template <typename Face, typename Read>
HRESULT ReadNative(IUnknown* native, const IID& iid, Read read)
{
    ComHolder<Face> face;
    HRESULT hr = native->QueryInterface(iid, face.put_void());
    if (SUCCEEDED(hr))
        hr = read(face.get());
    return Logged(hr);
}

#define TEXTBOX_NOTIMPL(n, ...)                                                                                        \
  HRESULT STDMETHODCALLTYPE Unused##n(__VA_ARGS__) override                                                            \
  {                                                                                                                    \
    return E_NOTIMPL;                                                                                                  \
  }

class TextBoxFace final : public WrapperFace<ITextBoxAuto> {
public:
    using WrapperFace::WrapperFace;

    // The rich-text object the native text box aggregates.
    HRESULT STDMETHODCALLTYPE get_RichText(IDispatch** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        return Logged(self->Controlling()->QueryInterface(DIID_RichText, reinterpret_cast<void**>(out)));
    }
    HRESULT STDMETHODCALLTYPE put_Height(DOUBLE value) override
    {
        return WriteData([&](ITextBoxData* d) { return d->SetHeight(&value); });
    }
    HRESULT STDMETHODCALLTYPE get_Height(DOUBLE* out) override
    {
        return ReadData([&](ITextBoxData* d) { return d->GetHeight(out); });
    }
    HRESULT STDMETHODCALLTYPE put_Width(DOUBLE value) override
    {
        return WriteData([&](ITextBoxData* d) { return d->SetWidth(&value); });
    }
    HRESULT STDMETHODCALLTYPE get_Width(DOUBLE* out) override
    {
        return ReadData([&](ITextBoxData* d) { return d->GetWidth(out); });
    }
    HRESULT STDMETHODCALLTYPE put_Angle(DOUBLE value) override
    {
        return WriteData([&](ITextBoxData* d) { return d->SetAngle(&value); });
    }
    HRESULT STDMETHODCALLTYPE get_Angle(DOUBLE* out) override
    {
        return ReadData([&](ITextBoxData* d) { return d->GetAngle(out); });
    }
    HRESULT STDMETHODCALLTYPE put_Anchor(BYTE value) override
    {
        return WriteData([&](ITextBoxData* d) { return d->SetAnchor(value); });
    }
    HRESULT STDMETHODCALLTYPE put_Option(BYTE value) override
    {
        return WriteData([&](ITextBoxData* d) { return d->SetOption(value); });
    }
    HRESULT STDMETHODCALLTYPE put_Origin(DOUBLE x, DOUBLE y, DOUBLE z) override
    {
        const tagGPosition2d origin = Planar(x, y, z);
        return WriteNative<ITextBoxOrigin>(self->Controlling(), IID_ITextBoxOrigin,
                                           [&](ITextBoxOrigin* o) { return o->SetOrigin(&origin); });
    }
    // The planar origin, with z = 0.
    HRESULT STDMETHODCALLTYPE get_Origin(DOUBLE* x, DOUBLE* y, DOUBLE* z) override
    {
        if (x == nullptr || y == nullptr || z == nullptr)
            return E_POINTER;
        return ReadNative<ITextBoxOrigin>(self->Controlling(), IID_ITextBoxOrigin, [&](ITextBoxOrigin* o) {
            tagGPosition2d origin{};
            const HRESULT hr = o->GetOrigin(&origin);
            if (SUCCEEDED(hr)) {
                *x = origin.x;
                *y = origin.y;
                *z = 0.0;
            }
            return hr;
        });
    }
    TEXTBOX_NOTIMPL(10, LONG)
    TEXTBOX_NOTIMPL(11, LONG)
    TEXTBOX_NOTIMPL(12, LONG)
    TEXTBOX_NOTIMPL(13, LONG, LONG)
    TEXTBOX_NOTIMPL(14, LONG, LONG)
    TEXTBOX_NOTIMPL(15, LONG)
    TEXTBOX_NOTIMPL(16, LONG)
    TEXTBOX_NOTIMPL(17, LONG, LONG)
    TEXTBOX_NOTIMPL(18, LONG, LONG)
    TEXTBOX_NOTIMPL(19, LONG)
    TEXTBOX_NOTIMPL(21, LONG)
    TEXTBOX_NOTIMPL(23, LONG)
    TEXTBOX_NOTIMPL(26, LONG)
    TEXTBOX_NOTIMPL(27, LONG)
    TEXTBOX_NOTIMPL(28, LONG)
    TEXTBOX_NOTIMPL(29, LONG)
    TEXTBOX_NOTIMPL(30, LONG)
    TEXTBOX_NOTIMPL(31, LONG)
    TEXTBOX_NOTIMPL(32, LONG)
    TEXTBOX_NOTIMPL(33, LONG)
    TEXTBOX_NOTIMPL(34, LONG, LONG)
    TEXTBOX_NOTIMPL(35, LONG)
    TEXTBOX_NOTIMPL(36, LONG)
    TEXTBOX_NOTIMPL(37, LONG)
    TEXTBOX_NOTIMPL(38, LONG)
    TEXTBOX_NOTIMPL(39, LONG)
    TEXTBOX_NOTIMPL(40, LONG)
    TEXTBOX_NOTIMPL(41, LONG)

private:
    template <typename Write>
    HRESULT WriteData(Write write)
    {
        return WriteNative<ITextBoxData>(self->Controlling(), IID_ITextBoxData, write);
    }
    template <typename Read>
    HRESULT ReadData(Read read)
    {
        return ReadNative<ITextBoxData>(self->Controlling(), IID_ITextBoxData, read);
    }
};

#undef TEXTBOX_NOTIMPL

// The geometry one Add method gives the new box.
struct NewBoxGeometry {
    tagGPosition2d origin{};
    bool sized = false;
    double width = 0.0;
    double height = 0.0;
};

class TextBoxesFace final : public CollectionFace<ITextBoxesAuto> {
public:
    using CollectionFace::CollectionFace;


    // A box spanning two corners: the upper left corner is its origin.
    HRESULT STDMETHODCALLTYPE AddByCorners(DOUBLE x1, DOUBLE y1, DOUBLE z1, DOUBLE x2, DOUBLE y2, DOUBLE z2,
                                           IDispatch** out) override
    {
        const tagGPosition2d a = Planar(x1, y1, z1);
        const tagGPosition2d b = Planar(x2, y2, z2);
        NewBoxGeometry geometry;
        geometry.origin = tagGPosition2d{a.x < b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
        geometry.sized = true;
        geometry.width = std::fabs(a.x - b.x);
        geometry.height = std::fabs(a.y - b.y);
        return Add(geometry, 215, out);
    }
    // A box at an origin, of the native box's own default size.
    HRESULT STDMETHODCALLTYPE AddAtOrigin(DOUBLE x, DOUBLE y, DOUBLE z, IDispatch** out) override
    {
        NewBoxGeometry geometry;
        geometry.origin = Planar(x, y, z);
        return Add(geometry, 302, out);
    }
    HRESULT STDMETHODCALLTYPE AddBySize(DOUBLE x, DOUBLE y, DOUBLE z, DOUBLE height, DOUBLE width, DOUBLE,
                                        IDispatch** out) override
    {
        NewBoxGeometry geometry;
        geometry.origin = Planar(x, y, z);
        geometry.sized = true;
        geometry.width = width;
        geometry.height = height;
        return Add(geometry, 363, out);
    }

private:
    HRESULT Add(const NewBoxGeometry& geometry, LONG line, IDispatch** out)
    {
        if (out == nullptr)
            return E_INVALIDARG;
        ComHolder<IUnknown> native;
        HRESULT hr = VCoCreateInstance(&CLSID_TextBox, nullptr, 1, IID_IUnknown, native.put_void(), 1);
        if (FAILED(hr) || !native) {
            if (SUCCEEDED(hr))
                hr = E_FAIL;
            RCfatalerr(CLSID_TextBox, 1, hr, "HTXTBOXS", line);
            return hr;
        }
        ComHolder<IUnknown> wrapper;
        if (FAILED(hr = GetObjectWrapper(&CLSID_TextBoxAuto, native.get(), wrapper.put())))
            return hr;
        ComHolder<IDispatch> dispatch;
        if (FAILED(hr = wrapper->QueryInterface(IID_IDispatch, dispatch.put_void())))
            return hr;
        IUnknown* owner = self->Owner();
        if (owner != nullptr) {
            ComHolder<IAutoLink> link;
            hr = dispatch->QueryInterface(IID_IAutoLink, link.put_void());
            if (SUCCEEDED(hr))
                hr = link->SetParent(owner);
            if (FAILED(hr))
                return hr;
        }
        {
            ComHolder<ITextBoxOrigin> origin;
            ComHolder<ITextBoxData> data;
            if (FAILED(hr = native->QueryInterface(IID_ITextBoxOrigin, origin.put_void())) ||
                FAILED(hr = native->QueryInterface(IID_ITextBoxData, data.put_void())) ||
                FAILED(hr = origin->SetOrigin(&geometry.origin)))
                return hr;
            if (geometry.sized && (FAILED(hr = data->SetWidth(&geometry.width)) || FAILED(hr = data->SetFrameByte(0)) ||
                                   FAILED(hr = data->SetHeight(&geometry.height))))
                return hr;
        }
        // The new box belongs to the document, in the owner's group when there is one.
        if (FAILED(hr = AddToDocument(nullptr, native.get(), 0, owner, &DIID_TextBoxAuto)))
            return hr;
        if (FAILED(hr = AnnounceAdded(native.get(), 1))) {
            AnnounceDeleted(native.get());
            return hr;
        }
        *out = dispatch.detach();
        return S_OK;
    }
};

class TextBoxesProviderFace final : public WrapperFace<ITextBoxesProviderAuto> {
public:
    using WrapperFace::WrapperFace;

    // The text-box collection of the object the provider is aggregated into.
    HRESULT STDMETHODCALLTYPE get_TextBoxes(IDispatch** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        ComHolder<IUnknown> wrapper;
        HRESULT hr = GetObjectWrapper(&CLSID_TextBoxesAuto, self->Controlling(), wrapper.put());
        if (SUCCEEDED(hr))
            hr = wrapper->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
        return hr;
    }
};

}  // namespace

HRESULT MakeTextBoxFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<TextBoxFace>(wrapper, out);
}

HRESULT MakeTextBoxesFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<TextBoxesFace>(wrapper, out);
}

HRESULT MakeTextBoxesProviderFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<TextBoxesProviderFace>(wrapper, out);
}
