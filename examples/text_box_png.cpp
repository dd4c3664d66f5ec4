// A formatted text box made the way the application makes one, rendered to a PNG file.  The
// server hands out the default group's text-box collection; its AddBySize puts two boxes into
// the document; each box's rich-text object is edited in an edit view that draws into an image:
// a bold heading and a body typed with the editing commands.  The first box stands upright, the
// second is turned by 30 degrees and anchored at its bottom, so that ending its edit draws it
// turned.  Each frame is outlined in grey.  Usage: text_box_png [output.png]  (default
// text_box.png)
#include "HTXTBOXS/rich_text.h"
#include "HTXTBOXS/text_boxes.h"
#include "automation/com_holder.h"
#include "hostapi.h"
#include "markups.h"
#include "richtext.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kPixelsPerUnit = 2.0;
constexpr double kPi = 3.14159265358979323846;

// The application's edit view: it lends the rich-text object the image's view device and a
// window for focus and caret.
class ImageEditView final : public IEditView, public IViewWindow {
public:
    ImageEditView(richtext::ImageViewDevice* device, HWND window) : device_(device), window_(window) {}
    ImageEditView(const ImageEditView&) = delete;
    ImageEditView& operator=(const ImageEditView&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IEditView))
            *out = static_cast<IEditView*>(this);
        else if (IsEqualIID(riid, IID_IViewWindow))
            *out = static_cast<IViewWindow*>(this);
        else
            return E_NOINTERFACE;
        ++references_;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        if (--references_ == 0) {
            delete this;
            return 0;
        }
        return references_;
    }
    HRESULT STDMETHODCALLTYPE GetViewDevice(LONG, IUnknown** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        device_->AddRef();
        *out = static_cast<richtext::IViewDevice*>(device_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = window_;
        return S_OK;
    }

private:
    ~ImageEditView() = default;
    richtext::ImageViewDevice* device_;
    HWND window_;
    ULONG references_ = 1;
};

bool Check(HRESULT hr, const char* step)
{
    if (SUCCEEDED(hr))
        return true;
    std::fprintf(stderr, "%s failed: %08lX\n", step, static_cast<unsigned long>(hr));
    return false;
}

// The frame of a box as the box reports it, outlined thin and grey in the view.
void OutlineFrame(richtext::ImageViewDevice& view, ITextBoxAuto* box)
{
    DOUBLE x = 0.0, y = 0.0, z = 0.0, width = 0.0, height = 0.0, angle = 0.0;
    box->get_Origin(&x, &y, &z);
    box->get_Width(&width);
    box->get_Height(&height);
    box->get_Angle(&angle);
    tagGUnitVector2d direction{1.0, 0.0}, up{0.0, 1.0};
    richtext::RotateUnitVector(angle, direction, up);
    tagG4x4 modelToDevice{};
    view.GetViewMatrices(&modelToDevice, nullptr);
    const double along[4] = {0.0, width, width, 0.0};
    const double down[4] = {0.0, 0.0, height, height};
    POINT corners[4];
    for (int i = 0; i < 4; ++i) {
        const double cx = x + along[i] * direction.x - down[i] * up.x;
        const double cy = y + along[i] * direction.y - down[i] * up.y;
        const tagGPosition device = modelToDevice * BuildPosition(cx, cy, 0.0);
        corners[i] = POINT{static_cast<LONG>(device.x), static_cast<LONG>(device.y)};
    }
    HDC dc = view.Image();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(190, 190, 190));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Polygon(dc, corners, 4);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

HRESULT Type(IRichText* text, const std::u16string& characters)
{
    for (char16_t c : characters) {
        const HRESULT hr = text->Char(static_cast<WCHAR>(c), 0);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// One text box: added through the collection, framed, its text typed in an editing session.
bool MakeBox(ITextBoxesAuto* boxes, IEditView* view, richtext::ImageViewDevice& device, const char* name, double x,
             double y, double width, double frameHeight, double angle, BYTE anchor)
{
    ComHolder<IDispatch> added;
    ComHolder<ITextBoxAuto> box;
    ComHolder<IDispatch> richDispatch;
    ComHolder<IRichText> text;
    if (!Check(boxes->AddBySize(x, y, 0.0, frameHeight, width, 0.0, added.put()), "AddBySize") ||
        !Check(added->QueryInterface(IID_ITextBoxAuto, box.put_void()), "ITextBoxAuto") ||
        !Check(box->put_Angle(angle), "Angle") || !Check(box->put_Anchor(anchor), "Anchor"))
        return false;
    // The application's text box holds a rich-text object: its wrapper support aggregates the
    // server's into the native box, which then answers for the box's RichText.
    ComHolder<IUnknown> native;
    ComHolder<IUnknown> richLink;
    if (!Check(added->QueryInterface(IID_IUnknown, native.put_void()), "native box") ||
        !Check(GetObjectWrapper(&CLSID_RichText, native.get(), richLink.put()), "rich-text object") ||
        !Check(box->get_RichText(richDispatch.put()), "RichText") ||
        !Check(richDispatch->QueryInterface(IID_IRichText, text.put_void()), "IRichText"))
        return false;

    // The editing session: a bold heading, a paragraph end, the body in the regular face.
    if (!Check(text->BeginEdit(view), "BeginEdit") || !Check(text->put_Bold(1), "Bold on") ||
        !Check(Type(text.get(), u"Drafting note"), "typing") || !Check(text->put_Bold(0), "Bold off") ||
        !Check(Type(text.get(), u"\rAll edges break 0.5 x 45 degrees unless stated otherwise."), "typing"))
        return false;
    // What the box holds, read back while it is edited: its text and the heading's format.
    BSTR typed = nullptr;
    SHORT headingBold = 0;
    SHORT bodyBold = 0;
    if (!Check(text->get_Text(&typed), "Text") || !Check(text->SetSelection(0, 8, 0), "select heading") ||
        !Check(text->get_Bold(&headingBold), "Bold") || !Check(text->SetSelection(20, 30, 0), "select body") ||
        !Check(text->get_Bold(&bodyBold), "Bold") || !Check(text->SetSelection(0, 0, 0), "caret home") ||
        !Check(text->EndEdit(), "EndEdit")) {
        SysFreeString(typed);
        return false;
    }
    OutlineFrame(device, box.get());
    DOUBLE height = 0.0;
    box->get_Height(&height);
    std::printf("%s: %u characters, heading bold %s, body bold %s, frame height %.2f\n", name,
                typed != nullptr ? SysStringLen(typed) : 0u, headingBold != 0 ? "yes" : "no",
                bodyBold != 0 ? "yes" : "no", height);
    SysFreeString(typed);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "text_box.png";
    host::Session session;
    host::RegisterServer(DllGetClassObject);
    host::RegisterTypeLibrary(kMarkupsTypeLibrary);

    richtext::ImageViewDevice* device = richtext::ImageViewDevice::Create(640, 400, 0.0, 200.0, kPixelsPerUnit);
    if (device == nullptr) {
        std::fprintf(stderr, "no image\n");
        return 1;
    }
    user32test::ResetInput();
    ImageEditView* view = new ImageEditView(device, reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7e57)));

    int status = 1;
    {
        // The default group's text boxes, as the server hands them out.
        ComHolder<IUnknown> providerLink;
        ComHolder<ITextBoxesProviderAuto> provider;
        ComHolder<IDispatch> collection;
        ComHolder<ITextBoxesAuto> boxes;
        if (Check(GetObjectWrapper(&CLSID_TextBoxesProviderAuto, host::DefaultGroup(), providerLink.put()),
                  "text-box provider") &&
            Check(providerLink->QueryInterface(IID_ITextBoxesProviderAuto, provider.put_void()), "provider") &&
            Check(provider->get_TextBoxes(collection.put()), "TextBoxes") &&
            Check(collection->QueryInterface(IID_ITextBoxesAuto, boxes.put_void()), "text-box collection")) {
            double charWidth = 0.0;
            richtext::TextWidth(static_cast<richtext::IViewDevice*>(device), u"x", 1, &charWidth);
            const double width = 22 * charWidth;
            if (MakeBox(boxes.get(), view, *device, "upright", 15.0, 190.0, width, 50.0, 0.0, 0) &&
                MakeBox(boxes.get(), view, *device, "turned 30 degrees, bottom anchor", 150.0, 110.0, width, 70.0,
                        30.0 * kPi / 180.0, static_cast<BYTE>(richtext::kAnchorBottom))) {
                LONG count = 0;
                boxes->get_Count(&count);
                std::printf("text boxes in group: %ld\n", static_cast<long>(count));
                status = 0;
            }
        }
    }
    if (status == 0) {
        if (gdiimage::WriteImagePng(device->Image(), path))
            std::printf("wrote %s\n", path);
        else {
            std::fprintf(stderr, "cannot write %s\n", path);
            status = 1;
        }
    }
    view->Release();
    device->Release();
    return status;
}
