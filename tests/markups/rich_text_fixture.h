// A native text box with its rich-text object aggregated, and an edit view that draws into an
// image (one model unit per pixel, model y growing upwards from the image's bottom edge).
#pragma once

#include "HTXTBOXS/rich_text.h"
#include "markups_fixture.h"
#include "richtext.h"

#include <string>

// A UTF-16 literal as the platform's wide string.
inline LPCOLESTR W(const char16_t* text)
{
    // Only the pointer type changes and nothing is copied, so the text must outlive the result.
    // This relies on OLECHAR being 16 bits wide.
    return reinterpret_cast<LPCOLESTR>(text);
}

// The edit view the rich-text object is edited in.
class TestEditView final : public IEditView, public IViewWindow {
public:
    // Keeps both handles without taking a reference, so the device has to outlive the view.
    explicit TestEditView(richtext::ImageViewDevice* device, HWND window) : device_(device), window_(window) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        // IUnknown is answered through IEditView each time. Both bases carry an IUnknown, and COM
        // identity needs the same pointer for every such query.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IEditView))
            *out = static_cast<IEditView*>(this);
        else if (IsEqualIID(riid, IID_IViewWindow))
            *out = static_cast<IViewWindow*>(this);
        else
            return E_NOINTERFACE;
        ++refs_;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // After delete the members are gone, so this path returns a literal 0 and does not read
        // refs_ again.
        if (--refs_ == 0) {
            delete this;
            return 0;
        }
        return refs_;
    }
    HRESULT STDMETHODCALLTYPE GetViewDevice(LONG, IUnknown** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        // The reference taken here belongs to the caller, who must release it; the view itself
        // holds none.
        device_->AddRef();
        *out = static_cast<richtext::IViewDevice*>(device_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override
    {
        *out = window_;
        return S_OK;
    }

private:
    // Private, so the object cannot live on the stack or be deleted from outside; it ends through
    // Release.
    ~TestEditView() = default;
    richtext::ImageViewDevice* device_;
    HWND window_;
    // Starts at 1 for the creator, which is why the fixture calls Release without an AddRef of its
    // own.
    ULONG refs_ = 1;
};

// Wraps a native text box in its rich-text object and measures the layout font, so tests can state
// positions and widths without knowing the font. Helpers ending in "Native" or starting with it
// look at the box itself, while Text, Selection and Modified ask the wrapper, so a test can tell
// edited text from stored text.
class RichTextTest : public MarkupsTest {
protected:
    static constexpr int kImageWidth = 480;
    static constexpr int kImageHeight = 320;

    void SetUp() override
    {
        MarkupsTest::SetUp();
#if defined(_WIN32)
        // A message-only window when there is no desktop to show one on.
        window_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        if (window_ == nullptr)
            window_ = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
#else
        // Key state and clipboard are shared by the whole process, so a Shift held by an earlier
        // test would change this one.
        user32test::ResetInput();
        user32test::ResetClipboard();
        // Nothing is created here; the handle only has to be non-null for CanEdit to allow
        // editing.
        window_ = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x4242));
#endif
        native_ = host::NewNative(CLSID_TextBox);
        ASSERT_EQ(GetObjectWrapper(&CLSID_RichText, native_, link_.put()), S_OK);
        ASSERT_EQ(link_->QueryInterface(IID_IRichText, rich_.put_void()), S_OK);
        device_ = richtext::ImageViewDevice::Create(kImageWidth, kImageHeight, 0.0, kImageHeight, 1.0);
        ASSERT_NE(device_, nullptr);
        view_ = new TestEditView(device_, window_);
        // The metrics of the layout font on this device.
        richtext::CTextDocument probe;
        // A single letter lays out as one line, so the height reported for the text is the height
        // of one line.
        probe.SetText(u"M", 1, nullptr, nullptr);
        richtext::TextLineArray lines;
        ASSERT_EQ(richtext::LayoutAndDraw(probe, View(), richtext::TextBoxFrame{}, false, &lineHeight_, lines),
                  richtext::LAYOUT_OK);
        ASSERT_EQ(richtext::TextWidth(View(), u"M", 1, &charWidth_), richtext::LAYOUT_OK);
        // Widths derived from this letter, such as the slack in WrapWidth, would mean nothing if
        // it were zero.
        ASSERT_GT(charWidth_, 0.0);
    }
    void TearDown() override
    {
        // The wrapper's interfaces go first, then the box, the view and the device. The view must
        // go before the device, since it keeps a bare pointer to it. The null checks matter
        // because a failed ASSERT in SetUp leaves the later members unset.
        rich_.Reset();
        link_.Reset();
        if (native_ != nullptr)
            native_->Release();
        if (view_ != nullptr)
            view_->Release();
        if (device_ != nullptr)
            device_->Release();
#if defined(_WIN32)
        if (window_ != nullptr)
            DestroyWindow(window_);
#else
        user32test::ResetClipboard();
#endif
        MarkupsTest::TearDown();
    }

    richtext::IRunObject* View() const
    {
        // The cast names the path through IViewDevice by which the device is seen as a run object.
        return static_cast<richtext::IViewDevice*>(device_);
    }

    // The frame of the native box.
    void SetFrame(double x, double y, double width, double height, double angle = 0.0, BYTE anchor = 0)
    {
        ComHolder<ITextBoxData> data;
        ComHolder<ITextBoxOrigin> origin;
        ASSERT_EQ(native_->QueryInterface(IID_ITextBoxData, data.put_void()), S_OK);
        ASSERT_EQ(native_->QueryInterface(IID_ITextBoxOrigin, origin.put_void()), S_OK);
        const tagGPosition2d at{x, y};
        ASSERT_EQ(origin->SetOrigin(&at), S_OK);
        ASSERT_EQ(data->SetWidth(&width), S_OK);
        ASSERT_EQ(data->SetHeight(&height), S_OK);
        ASSERT_EQ(data->SetAngle(&angle), S_OK);
        ASSERT_EQ(data->SetAnchor(anchor), S_OK);
    }
    struct Frame {
        double x, y, width, height, angle;
    };
    Frame NativeFrame() const
    {
        ComHolder<ITextBoxData> data;
        ComHolder<ITextBoxOrigin> origin;
        // Zeroed first, so a box that lacks one of the interfaces reads as a frame of all zeros.
        Frame f{};
        tagGPosition2d at{};
        if (SUCCEEDED(native_->QueryInterface(IID_ITextBoxData, data.put_void())) &&
            SUCCEEDED(native_->QueryInterface(IID_ITextBoxOrigin, origin.put_void()))) {
            origin->GetOrigin(&at);
            data->GetWidth(&f.width);
            data->GetHeight(&f.height);
            data->GetAngle(&f.angle);
        }
        f.x = at.x;
        f.y = at.y;
        return f;
    }
    // The text the native box holds.
    std::u16string NativeText() const
    {
        ComHolder<ITextContent> content;
        if (FAILED(native_->QueryInterface(IID_ITextContent, content.put_void())))
            return u"?";
        ULONG length = 0;
        content->GetContent(nullptr, &length, nullptr, nullptr);
        std::u16string text(length + 1, u'\0');
        content->GetContent(reinterpret_cast<OLECHAR*>(&text[0]), &length, nullptr, nullptr);
        text.resize(length);
        return text;
    }
    void SetNativeText(const std::u16string& text)
    {
        ComHolder<ITextContent> content;
        ASSERT_EQ(native_->QueryInterface(IID_ITextContent, content.put_void()), S_OK);
        ASSERT_EQ(content->SetContent(reinterpret_cast<LPCOLESTR>(text.c_str()), nullptr, nullptr), S_OK);
    }
    std::u16string Text() const
    {
        BSTR text = nullptr;
        // A failed call and an empty text both come back as an empty string, so tests cannot tell
        // them apart here.
        if (FAILED(rich_->get_Text(&text)) || text == nullptr)
            return u"";
        // Takes the length from the BSTR and not from a terminator, so a zero character inside the
        // text is kept.
        std::u16string result(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
        SysFreeString(text);
        return result;
    }
    void Type(const std::u16string& text)
    {
        // Sends one Char call per UTF-16 unit. A failing ASSERT leaves only this helper, so the
        // calling test goes on.
        for (char16_t c : text)
            ASSERT_EQ(rich_->Char(static_cast<WCHAR>(c), 0), S_OK);
    }
    std::pair<LONG, LONG> Selection() const
    {
        // A pair of -1 and -1 means that GetSelection wrote nothing.
        LONG start = -1;
        LONG end = -1;
        rich_->GetSelection(&start, &end);
        return {start, end};
    }
    SHORT Modified() const
    {
        SHORT modified = -1;
        rich_->get_Modified(&modified);
        return modified;
    }
    // Holds or lets go of the Shift key for the keys that follow.
    static void PressShift(bool pressed)
    {
#if defined(_WIN32)
        BYTE keys[256] = {};
        // The whole table is read first because SetKeyboardState replaces it all; only the Shift
        // entry may change. The high bit, 0x80, marks a key as down.
        GetKeyboardState(keys);
        keys[VK_SHIFT] = pressed ? 0x80 : 0;
        SetKeyboardState(keys);
#else
        user32test::SetKeyState(VK_SHIFT, pressed);
#endif
    }
    // The width of a text in the layout font.
    double Width(const char16_t* text) const
    {
        double width = 0.0;
        // Counted by hand, since the standard wide-string length function takes wchar_t, which is
        // not char16_t.
        int32_t n = 0;
        while (text[n] != 0)
            ++n;
        richtext::TextWidth(View(), text, n, &width);
        return width;
    }
    // A width that wraps "MMM MMM MMMMM MMMM" after each of its first two blanks, whatever the
    // font's widths.
    double WrapWidth() const
    {
        // Half an M is slack for rounding but too little for another letter. With M at 10 and a
        // blank at 5, the limit is 70 + 5 = 75: "MMM MMM " fits at 70, and one more M would need
        // 80.
        return Width(u"MMM MMM ") + charWidth_ / 2.0;
    }
    bool CanEdit() const
    {
        return window_ != nullptr;
    }
    HRESULT Begin()
    {
        return rich_->BeginEdit(static_cast<IEditView*>(view_));
    }

    HWND window_ = nullptr;
    IUnknown* native_ = nullptr;
    ComHolder<IUnknown> link_;
    ComHolder<IRichText> rich_;
    richtext::ImageViewDevice* device_ = nullptr;
    TestEditView* view_ = nullptr;
    double lineHeight_ = 0.0;
    double charWidth_ = 0.0;
};

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself and
// before any editing; inside a helper it would end only the helper.
#define REQUIRE_WINDOW()                                                                                               \
  if (!CanEdit())                                                                                                      \
  GTEST_SKIP() << "no window for the caret"
