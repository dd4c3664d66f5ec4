// CRichText: the object itself (construction, the common checks, Clear), the editing session
// with the edit view (BeginEdit, EndEdit, Refresh), the redraw with the caret or the inverted
// selection on top, the caret moves, and the hit tests of view points against the box.
//
// The editing context (the view's device context and its two matrices) is process-wide: the
// host edits one text box at a time.  It is set by BeginEdit and cleared by EndEdit, which gives
// the device context back, so that nothing draws with a context the view has taken back; between
// sessions the commands still edit the text but draw nothing.
#include "HTXTBOXS/rich_text_face.h"

#include "automation/com_holder.h"

#include <cmath>
#include <new>
#include <vector>

namespace textbox {
namespace {

HDC g_editDC = nullptr;
tagG4x4 g_modelToDevice{};
tagG4x4 g_deviceToModel{};

// The view device of the held view object, or null.
richtext::IViewDevice* AskViewDevice(richtext::IRunObject* viewObject)
{
    void* device = nullptr;
    if (viewObject == nullptr || FAILED(viewObject->QueryInterface(richtext::ViewDeviceInterfaceId(), &device)))
        return nullptr;
    return static_cast<richtext::IViewDevice*>(device);
}

double Scale()
{
    return richtext::ModelUnitsPerDeviceUnit(g_deviceToModel);
}

POINT ToDevice(double x, double y)
{
    return richtext::ModelToDevicePoint(g_modelToDevice, x, y);
}

// p turned by `angle` about `centre`.
tagGPosition2d TurnAbout(const tagGPosition2d& p, const tagGPosition2d& centre, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dx = p.x - centre.x;
    const double dy = p.y - centre.y;
    return tagGPosition2d{centre.x + c * dx - s * dy, centre.y + s * dx + c * dy};
}

// The records an enumerator hands out, appended to a list, until it answers anything but S_OK.
template <typename Record>
void CopyFromEnumerator(IEnumTextRecords* source, richtext::GrowableArray<Record>& into)
{
    if (source == nullptr)
        return;
    for (;;) {
        Record record;
        ULONG fetched = 0;
        if (source->Next(1, &record, &fetched) != S_OK)
            break;
        into.AppendMoved(static_cast<Record&&>(record));
    }
}

// The host's face of one of the engine's record enumerators: the host calls it through its own
// interface shape, and it forwards to the engine's enumerator, which it holds.
template <typename Record>
class HostRecordEnum final : public IEnumTextRecords {
public:
    using Inner = richtext::TextRecordEnum<Record>;
    // Takes over one reference of `inner`; null without memory (the reference is dropped then).
    static HostRecordEnum* Wrap(const IID& iid, Inner* inner)
    {
        auto* made = markups::AllocationAllowed() ? new (std::nothrow) HostRecordEnum(iid, inner) : nullptr;
        if (made == nullptr)
            inner->Release();
        return made;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, *iid_)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IEnumTextRecords*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        if (--refs_ == 0) {
            delete this;
            return 0;
        }
        return refs_;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, void* record, ULONG* fetched) override
    {
        richtext::ComCount got = 0;
        const HRESULT hr = inner_->Next(static_cast<richtext::ComCount>(count), static_cast<Record*>(record), &got);
        if (fetched != nullptr && hr == S_OK)
            *fetched = static_cast<ULONG>(got);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override
    {
        return inner_->Skip(static_cast<richtext::ComCount>(count));
    }
    HRESULT STDMETHODCALLTYPE Reset() override { return inner_->Reset(); }
    HRESULT STDMETHODCALLTYPE Clone(IEnumTextRecords** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        Inner* copy = nullptr;
        const HRESULT hr = inner_->Clone(&copy);
        if (FAILED(hr))
            return hr;
        HostRecordEnum* wrapped = Wrap(*iid_, copy);
        if (wrapped == nullptr)
            return E_OUTOFMEMORY;
        *out = wrapped;
        return S_OK;
    }

private:
    HostRecordEnum(const IID& iid, Inner* inner) : iid_(&iid), inner_(inner) {}
    ~HostRecordEnum() { inner_->Release(); }

    const IID* iid_;
    Inner* inner_;
    ULONG refs_ = 1;
};

// A new enumerator over a list, asked for its interface id.
template <typename Record>
HRESULT MakeEnumerator(const IID& iid, const richtext::GrowableArray<Record>& records, IEnumTextRecords** out)
{
    *out = nullptr;
    if (!markups::AllocationAllowed())
        return E_OUTOFMEMORY;
    auto* made = richtext::TextRecordEnum<Record>::Create(iid);
    if (made == nullptr)
        return E_OUTOFMEMORY;
    made->AddRef();
    HRESULT hr = made->Init(&records);
    if (FAILED(hr)) {
        made->Release();
        return hr;
    }
    HostRecordEnum<Record>* wrapped = HostRecordEnum<Record>::Wrap(iid, made);
    if (wrapped == nullptr)
        return E_OUTOFMEMORY;
    *out = wrapped;
    return S_OK;
}

}  // namespace

// ---- the object ----

RichTextFace::RichTextFace(CAutoWrapper* wrapper) : wrapper_(wrapper) {}

RichTextFace::~RichTextFace()
{
    if (viewObject_ != nullptr)
        DestroyCaret();
    ReleaseView();
}

HDC RichTextFace::editDC()
{
    return g_editDC;
}

richtext::IRunObject* RichTextFace::ViewObject() const
{
    return viewObject_;
}

// Gives the device context back to the view and drops the view (the held references).
void RichTextFace::ReleaseView()
{
    if (viewObject_ != nullptr) {
        if (g_editDC != nullptr) {
            if (richtext::IViewDevice* device = AskViewDevice(viewObject_)) {
                device->ReleaseDeviceContext();
                device->Release();
            }
        }
        viewObject_->Release();
        viewObject_ = nullptr;
    }
    g_editDC = nullptr;
    window_ = nullptr;
}

void RichTextFace::ResetState(int modified)
{
    formatPending_ = false;
    frame_ = richtext::TextBoxFrame{};
    savedFrame_ = richtext::TextBoxFrame{};
    anchorIndex_ = caretIndex_ = 0;
    laidOutHeight_ = 0;
    lines_.SetSize(0, 5);
    ready_ = true;
    insertMode_ = true;
    modified_ = modified;
    currentLine_ = 0;
    history_.ClearUndo();
    history_.ResetTypingRun();
    history_.ReplacedText().Clear();
}

// Clear (slot 57): the text, the frame, the selection, the layout and the undo history go; the
// object stays ready and counts as modified.
HRESULT STDMETHODCALLTYPE RichTextFace::Clear()
{
    if (!Aggregated())
        return E_FAIL;
    document_.Clear();
    ResetState(1);
    return S_OK;
}

// ---- the editing session ----

// BeginEdit (slot 72): E_FAIL when not aggregated, E_INVALIDARG for a null view; otherwise the
// first failing host call's HRESULT (E_FAIL when the caret cannot be made, E_OUTOFMEMORY for the
// text buffer).  A failed BeginEdit gives back what it took and leaves the object not ready.
HRESULT STDMETHODCALLTYPE RichTextFace::BeginEdit(IUnknown* view)
{
    if (!Aggregated())
        return E_FAIL;
    if (view == nullptr)
        return E_INVALIDARG;
    ReleaseView();
    document_.Clear();
    ResetState(0);
    modified_ = 0;
    g_modelToDevice = tagG4x4{};
    g_deviceToModel = tagG4x4{};
    bool caretMade = false;
    HRESULT hr = [&]() -> HRESULT {
        IUnknown* native = wrapper_->Controlling();
        ComHolder<IEditView> edit;
        ComHolder<ITextBoxOrigin> origin;
        ComHolder<ITextBoxData> data;
        ComHolder<ITextContent> content;
        HRESULT step = view->QueryInterface(IID_IEditView, edit.put_void());
        if (SUCCEEDED(step))
            step = native->QueryInterface(IID_ITextBoxOrigin, origin.put_void());
        if (SUCCEEDED(step))
            step = native->QueryInterface(IID_ITextBoxData, data.put_void());
        if (SUCCEEDED(step))
            step = native->QueryInterface(IID_ITextContent, content.put_void());
        if (FAILED(step))
            return step;
        if (FAILED(step = origin->GetOrigin(&frame_.origin)) || FAILED(step = data->GetWidth(&frame_.width)) ||
            FAILED(step = data->GetHeight(&frame_.height)) || FAILED(step = data->GetAngle(&frame_.angle)) ||
            FAILED(step = data->GetFrameByte(&frame_.frameByte)) || FAILED(step = data->GetAnchor(&frame_.anchor)))
            return step;
        savedFrame_ = frame_;
        {
            ComHolder<IViewWindow> window;
            if (FAILED(step = edit->QueryInterface(IID_IViewWindow, window.put_void())) ||
                FAILED(step = window->GetWindow(&window_)))
                return step;
        }
        step = edit->GetViewDevice(1, &viewObject_);
        if (FAILED(step))
            return step;
        if (viewObject_ == nullptr)
            return E_FAIL;
        {
            void* asked = nullptr;
            if (FAILED(step = viewObject_->QueryInterface(richtext::ViewDeviceInterfaceId(), &asked)))
                return step;
            auto* device = static_cast<richtext::IViewDevice*>(asked);
            step = device->GetViewMatrices(&g_modelToDevice, &g_deviceToModel);
            if (SUCCEEDED(step))
                step = device->GetDeviceContext(&g_editDC);
            device->Release();
            if (FAILED(step))
                return step;
        }
        // A turned box is edited upright, turned back about its centre.
        if (frame_.angle != 0.0) {
            EraseRotatedBox(frame_.origin, frame_.angle, frame_.width, frame_.height);
            tagGUnitVector2d direction{};
            tagGUnitVector2d up{};
            richtext::RotateUnitVector(frame_.angle, direction, up);
            const tagGPosition2d opposite{frame_.origin.x + frame_.width * direction.x - frame_.height * up.x,
                                          frame_.origin.y + frame_.width * direction.y - frame_.height * up.y};
            const tagGPosition2d centre{(frame_.origin.x + opposite.x) / 2.0, (frame_.origin.y + opposite.y) / 2.0};
            frame_.origin = TurnAbout(frame_.origin, centre, -frame_.angle);
            frame_.angle = 0.0;
        }
        TEXTMETRICA metrics{};
        GetTextMetricsA(g_editDC, &metrics);
        const double lineHeight = metrics.tmHeight * Scale();
        // An anchored box is edited one line high at its anchor; the layout lets it grow.
        if ((frame_.anchor & (richtext::kAnchorBottom | richtext::kAnchorCentre)) != 0) {
            const double slack = frame_.height - lineHeight;
            frame_.origin.y -= (frame_.anchor & richtext::kAnchorBottom) != 0 ? slack : slack / 2.0;
            frame_.height = lineHeight;
        }
        SetFocus(window_);
        if (!CreateCaret(window_, nullptr, 2, metrics.tmHeight))
            return E_FAIL;
        caretMade = true;
        ULONG length = 0;
        if (FAILED(step = content->GetContent(nullptr, &length, nullptr, nullptr)))
            return step;
        if (length > 0) {
            std::vector<OLECHAR> buffer;
            try {
                buffer.resize(static_cast<std::size_t>(length) + 1);
            } catch (const std::bad_alloc&) {
                return E_OUTOFMEMORY;
            }
            ComHolder<IEnumTextRecords> runsIn;
            ComHolder<IEnumTextRecords> formatsIn;
            if (FAILED(step = content->GetContent(buffer.data(), &length, runsIn.put(), formatsIn.put())))
                return step;
            richtext::CharRunArray runs(5);
            richtext::FormatArray formats(5);
            CopyFromEnumerator(runsIn.get(), runs);
            CopyFromEnumerator(formatsIn.get(), formats);
            document_.SetText(reinterpret_cast<const richtext::TextChar*>(buffer.data()), static_cast<int32_t>(length),
                              &runs, &formats);
            Redraw();
        }
        ShowCaretOrSelection(true);
        return step;
    }();
    if (FAILED(hr)) {
        if (caretMade)
            DestroyCaret();
        ReleaseView();
        document_.Clear();
        ready_ = false;
    }
    return hr;
}

// EndEdit (slot 68): aggregated and ready, else E_FAIL.  The text, its runs and paragraph
// formats go back to the native text box; a turned box is turned back; a box whose text grew
// takes the new height (and, anchored, the new origin).  Then the object is cleared, the caret
// destroyed and the device context given back.  The first failing step's HRESULT.
HRESULT STDMETHODCALLTYPE RichTextFace::EndEdit()
{
    HRESULT hr = Check(true);
    if (FAILED(hr))
        return hr;
    hr = [&]() -> HRESULT {
        int32_t length = Length();
        std::vector<richtext::TextChar> buffer;
        try {
            buffer.resize(static_cast<std::size_t>(length) + 1);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        richtext::CharRunArray runs(5);
        richtext::FormatArray formats(5);
        document_.GetText(buffer.data(), &length, &runs, &formats);
        ComHolder<IEnumTextRecords> runsOut;
        ComHolder<IEnumTextRecords> formatsOut;
        HRESULT step = MakeEnumerator(IID_IEnumCharRun, runs, runsOut.put());
        if (SUCCEEDED(step))
            step = MakeEnumerator(IID_IEnumParaFormat, formats, formatsOut.put());
        if (FAILED(step))
            return step;
        IUnknown* native = wrapper_->Controlling();
        ComHolder<ITextContent> content;
        ComHolder<ITextBoxData> data;
        ComHolder<ITextBoxOrigin> origin;
        if (FAILED(step = native->QueryInterface(IID_ITextContent, content.put_void())) ||
            FAILED(step = native->QueryInterface(IID_ITextBoxData, data.put_void())) ||
            FAILED(step = native->QueryInterface(IID_ITextBoxOrigin, origin.put_void())))
            return step;
        if (FAILED(step = content->SetContent(reinterpret_cast<LPCOLESTR>(buffer.data()), runsOut.get(),
                                              formatsOut.get())))
            return step;
        if (savedFrame_.angle != 0.0) {
            // The centre of the upright box as it stands now: its top edge is the text's top
            // unless an anchor holds its bottom edge (or its middle) where BeginEdit put it while
            // the text is lower than the box.
            const double height = frame_.height > savedFrame_.height ? frame_.height : savedFrame_.height;
            double top = frame_.origin.y;
            if ((frame_.anchor & richtext::kAnchorBottom) != 0)
                top += height - frame_.height;
            else if ((frame_.anchor & richtext::kAnchorCentre) != 0)
                top += (height - frame_.height) / 2.0;
            const tagGPosition2d centre{frame_.origin.x + frame_.width / 2.0, top - height / 2.0};
            EraseRotatedBox(frame_.origin, 0.0, frame_.width, frame_.height);
            frame_.origin = TurnAbout(frame_.origin, centre, savedFrame_.angle);
            frame_.angle = savedFrame_.angle;
            Refresh();
        }
        if (savedFrame_.height < frame_.height) {
            if (FAILED(step = data->SetHeight(&frame_.height)))
                return step;
            if ((frame_.anchor & (richtext::kAnchorBottom | richtext::kAnchorCentre)) != 0 &&
                FAILED(step = origin->SetOrigin(&frame_.origin)))
                return step;
        }
        return step;
    }();
    // The session ends on every path: nothing may draw with the context given back.
    const bool editing = viewObject_ != nullptr;
    if (editing) {
        HideCaret(window_);
        DestroyCaret();
    }
    ReleaseView();
    if (SUCCEEDED(hr)) {
        document_.Clear();
        ResetState(1);
    }
    return hr;
}

// Refresh (slot 69): the box drawn afresh with the caret or selection.
HRESULT STDMETHODCALLTYPE RichTextFace::Refresh()
{
    const HRESULT hr = Check(true);
    if (FAILED(hr))
        return hr;
    ShowCaretOrSelection(false);
    Redraw();
    ShowCaretOrSelection(true);
    return S_OK;
}

// ---- drawing ----

void RichTextFace::Redraw()
{
    lines_.SetSize(0, 5);
    if (!Editing())
        return;
    EraseRotatedBox(frame_.origin, frame_.angle, frame_.width, frame_.height);
    const COLORREF background = SetBkColor(g_editDC, GetSysColor(COLOR_WINDOW));
    richtext::LayoutAndDraw(document_, ViewObject(), frame_, true, &laidOutHeight_, lines_);
    SetBkColor(g_editDC, background);
    UpdateCaretLine();
    const double slack = frame_.height - laidOutHeight_;
    if ((frame_.anchor & richtext::kAnchorBottom) != 0)
        frame_.origin.y -= slack;
    else if ((frame_.anchor & richtext::kAnchorCentre) != 0)
        frame_.origin.y -= slack / 2.0;
    frame_.height = laidOutHeight_;
}

void RichTextFace::EraseRotatedBox(const tagGPosition2d& origin, double angle, double width, double height)
{
    if (g_editDC == nullptr)
        return;
    tagGUnitVector2d direction{};
    tagGUnitVector2d up{};
    richtext::RotateUnitVector(angle, direction, up);
    const double xs[4] = {origin.x, origin.x + width * direction.x, origin.x + width * direction.x - height * up.x,
                          origin.x - height * up.x};
    const double ys[4] = {origin.y, origin.y + width * direction.y, origin.y + width * direction.y - height * up.y,
                          origin.y - height * up.y};
    POINT corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = ToDevice(xs[i], ys[i]);
    const COLORREF colour = GetSysColor(COLOR_WINDOW);
    HPEN pen = CreatePen(PS_SOLID, 0, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldPen = SelectObject(g_editDC, pen);
    HGDIOBJ oldBrush = SelectObject(g_editDC, brush);
    Polygon(g_editDC, corners, 4);
    SelectObject(g_editDC, oldPen);
    SelectObject(g_editDC, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void RichTextFace::DrawRectangle(double x1, double y1, double x2, double y2)
{
    POINT a = ToDevice(x1, y1);
    POINT b = ToDevice(x2, y2);
    Rectangle(g_editDC, a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y);
}

double RichTextFace::Measure(int32_t first, int32_t last) const
{
    double width = 0.0;
    if (richtext::MeasureRange(document_, first, last, ViewObject(), &width) != richtext::LAYOUT_OK)
        return 0.0;
    return width;
}

double RichTextFace::HeightAbove(int32_t line) const
{
    double above = 0.0;
    for (int32_t i = 0; i < line && i < lines_.Count(); ++i)
        above += lines_[i].lineHeight;
    return above;
}

// The line holding an index (the last line when none does).
int32_t RichTextFace::LineOf(int32_t index) const
{
    for (int32_t i = 0; i < lines_.Count(); ++i)
        if (lines_[i].first <= index && index <= lines_[i].last)
            return i;
    return lines_.Count() > 0 ? lines_.Count() - 1 : 0;
}

// Where the caret stands at the end of a line: after its last character, but before a
// paragraph mark or a forced break that ends it, so that typing there goes on with the line
// rather than starting the next one.
int32_t RichTextFace::LineEnd(const richtext::TextLine& line) const
{
    if (line.last < line.first)
        return line.last + 1;
    int32_t paragraph = 0;
    int32_t offset = 0;
    if (document_.Locate(line.last, paragraph, offset) == 0)
        return line.last + 1;
    const richtext::TextChar ch = document_.Paragraph(paragraph).TextBuffer()[offset];
    return ch == u'\r' || ch == u'\n' ? line.last : line.last + 1;
}

void RichTextFace::CaretPoint(double& x, double& y) const
{
    x = frame_.origin.x;
    y = frame_.origin.y;
    if (lines_.Empty())
        return;
    const int32_t current = currentLine_ < lines_.Count() ? currentLine_ : lines_.Count() - 1;
    const richtext::TextLine& line = lines_[current];
    x += line.first < caretIndex_ ? Measure(line.first, caretIndex_ - 1) : 0.0;
    y -= HeightAbove(current);
}

void RichTextFace::UpdateCaretLine()
{
    currentLine_ = LineOf(caretIndex_);
}

void RichTextFace::ShowCaretOrSelection(bool show)
{
    if (!Editing())
        return;
    const int32_t start = Start();
    const int32_t end = End();
    if (start == end) {
        if (show) {
            double x = 0.0;
            double y = 0.0;
            CaretPoint(x, y);
            const POINT at = ToDevice(x, y);
            SetCaretPos(at.x, at.y);
            ShowCaret(window_);
        } else {
            HideCaret(window_);
        }
        return;
    }
    if (lines_.Empty())
        return;
    // Inverting twice restores: showing and hiding a selection are the same drawing.
    const int previous = SetROP2(g_editDC, R2_NOT);
    const int32_t startLine = LineOf(start);
    const int32_t endLine = LineOf(end);
    const richtext::TextLine& s = lines_[startLine];
    const richtext::TextLine& e = lines_[endLine];
    const double xs = s.first < start ? Measure(s.first, start - 1) : 0.0;
    const double xe = e.first < end ? Measure(e.first, end - 1) : 0.0;
    const double ys = HeightAbove(startLine);
    const double ye = HeightAbove(endLine);
    const double ox = frame_.origin.x;
    const double oy = frame_.origin.y;
    const double w = frame_.width;
    if (startLine == endLine) {
        DrawRectangle(ox + xs, oy - ys, ox + xe, oy - ys - s.lineHeight);
    } else {
        DrawRectangle(ox + xs, oy - ys, ox + w, oy - ys - s.lineHeight);
        if (endLine - startLine > 1)
            DrawRectangle(ox, oy - ys - s.lineHeight, ox + w, oy - ye);
        DrawRectangle(ox, oy - ye, ox + xe, oy - ye - e.lineHeight);
    }
    SetROP2(g_editDC, previous);
}

// ---- caret moves ----

// The format the toggles and typing work on, taken from the text: for a caret that of the
// character before it (the first character's at the start), for a selection that of its first
// character.  (A run is found by the index after its character: at a boundary the document
// answers the run before it.)
void RichTextFace::ReloadFormat()
{
    if (Length() == 0)
        return;
    currentFormat_ = document_.GetCharRunAt(Start() < End() ? Start() + 1 : caretIndex_);
}

void RichTextFace::AdjustCaretForUnit(int mode)
{
    if (caretIndex_ <= 0)
        return;
    uint16_t kind = 0;
    document_.GetRunKindAt(caretIndex_ - 1, kind);
    if (kind != richtext::kRunKindUnit)
        return;
    int32_t first = 0;
    int32_t last = 0;
    if (document_.GetUnitExtent(caretIndex_ - 1, richtext::kUnitRunAlt, first, last) == 0)
        return;
    if (mode == 1)
        caretIndex_ = last;
    else if (mode == 2)
        caretIndex_ = first;
    else
        caretIndex_ = caretIndex_ - first < last - caretIndex_ ? first : last;
}

bool RichTextFace::MoveCaret(LONG key, bool shift)
{
    if (lines_.Empty())
        return false;
    const int32_t start = Start();
    const int32_t end = End();
    const int32_t length = Length();
    bool moved = false;
    if (currentLine_ >= lines_.Count())
        currentLine_ = lines_.Count() - 1;
    const richtext::TextLine current = lines_[currentLine_];
    switch (key) {
    case VK_END:
        caretIndex_ = LineEnd(current);
        moved = caretIndex_ != end;
        break;
    case VK_HOME:
        caretIndex_ = current.first;
        moved = caretIndex_ != start;
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (key == VK_LEFT ? caretIndex_ > 0 : caretIndex_ < length) {
            caretIndex_ += key == VK_LEFT ? -1 : 1;
            AdjustCaretForUnit(2);
            UpdateCaretLine();
            moved = true;
        }
        break;
    case VK_UP:
    case VK_DOWN: {
        double x = 0.0;
        double y = 0.0;
        CaretPoint(x, y);
        double u = std::fabs(x - frame_.origin.x);
        int32_t target = currentLine_ + (key == VK_UP ? -1 : 1);
        if (target < 0 || target >= lines_.Count()) {
            if (!shift)
                break;
            target = currentLine_;
            u = key == VK_UP ? 0.0 : frame_.width;
        }
        const richtext::TextLine& line = lines_[target];
        const int32_t lineEnd = LineEnd(line);
        int32_t caret = lineEnd;
        for (int32_t k = line.first; k < lineEnd; ++k) {
            const double before = k > line.first ? Measure(line.first, k - 1) : 0.0;
            const double after = Measure(line.first, k);
            if (before <= u && u < after) {
                caret = k;
                break;
            }
        }
        if (line.first >= length)
            caret = length;
        caretIndex_ = caret;
        AdjustCaretForUnit(3);
        currentLine_ = target;
        UpdateCaretLine();
        moved = true;
        break;
    }
    default:
        break;
    }
    if (caretIndex_ > length)
        caretIndex_ = length;
    if (!shift)
        anchorIndex_ = caretIndex_;
    if (moved && !shift)
        ReloadFormat();
    return moved;
}

// ---- hit tests ----

namespace {

// Whether a point lies strictly inside the upright box from the origin to origin + (w, -h), and
// its offset from the origin.
bool InsideUpright(const richtext::TextBoxFrame& frame, double x, double y, double& dx, double& dy)
{
    dx = x - frame.origin.x;
    dy = y - frame.origin.y;
    return 0.0 < dx && dx < frame.width && -frame.height < dy && dy < 0.0;
}

}  // namespace

// IndexAtPoint (slot 59): E_FAIL when not aggregated or not ready, E_INVALIDARG for a null out;
// S_FALSE without a layout (nothing written).  The index of the character under the point, S_OK
// inside the box; outside, the nearest index of the line at that height (the first line above
// the box, the first character left of it) and S_FALSE.  Right of a line's text the index is
// the line's end, before a paragraph mark or forced break that ends it.
HRESULT STDMETHODCALLTYPE RichTextFace::IndexAtPoint(DOUBLE x, DOUBLE y, DOUBLE, LONG* index)
{
    if (!Aggregated())
        return E_FAIL;
    if (index == nullptr)
        return E_INVALIDARG;
    if (!ready_)
        return E_FAIL;
    if (lines_.Empty())
        return S_FALSE;
    CloseTypingRun();
    double dx = 0.0;
    double dy = 0.0;
    const bool inside = InsideUpright(frame_, x, y, dx, dy);
    double across = std::fabs(dx);
    double down = std::fabs(dy);
    if (!inside) {
        if (dy >= 0.0)
            down = 0.0;
        if (dx <= 0.0)
            across = 0.0;
    }
    int32_t line = lines_.Count() - 1;
    double above = 0.0;
    for (int32_t i = 0; i < lines_.Count(); ++i) {
        if (above <= down && down <= above + lines_[i].lineHeight) {
            line = i;
            break;
        }
        above += lines_[i].lineHeight;
    }
    const richtext::TextLine& l = lines_[line];
    int32_t found = LineEnd(l);
    if (l.first >= l.last) {
        found = l.first;
    } else {
        for (int32_t k = l.first; k <= l.last; ++k)
            if (Measure(l.first, k) > across) {
                found = k;
                break;
            }
    }
    *index = found;
    return inside ? S_OK : S_FALSE;
}

// GetCaretPosition (slot 60): places the caret at the index (clamped to the text) and gives its
// model position (top of the caret), z = 0.
HRESULT STDMETHODCALLTYPE RichTextFace::GetCaretPosition(LONG index, DOUBLE* x, DOUBLE* y, DOUBLE* z)
{
    if (!Aggregated())
        return E_FAIL;
    if (x == nullptr || y == nullptr || z == nullptr)
        return E_INVALIDARG;
    if (!ready_)
        return E_FAIL;
    put_CaretIndex(index);
    CaretPoint(*x, *y);
    *z = 0.0;
    return S_OK;
}

// PointInText (slot 61): 1 when the point lies strictly inside the box, else 0.
HRESULT STDMETHODCALLTYPE RichTextFace::PointInText(DOUBLE x, DOUBLE y, DOUBLE, SHORT* inside)
{
    if (!Aggregated())
        return E_FAIL;
    if (inside == nullptr)
        return E_INVALIDARG;
    if (!ready_)
        return E_FAIL;
    double dx = 0.0;
    double dy = 0.0;
    *inside = InsideUpright(frame_, x, y, dx, dy) ? 1 : 0;
    return S_OK;
}

// ---- the class face ----

namespace {
void DestroyRichTextFace(IUnknown* face)
{
    delete static_cast<RichTextFace*>(face);
}
}  // namespace

}  // namespace textbox

HRESULT MakeRichTextFace(CAutoWrapper& wrapper, ClassFace* out)
{
    if (!markups::AllocationAllowed())
        return E_OUTOFMEMORY;
    auto* face = new (std::nothrow) textbox::RichTextFace(&wrapper);
    if (face == nullptr)
        return E_OUTOFMEMORY;
    out->face = face;
    out->destroy = textbox::DestroyRichTextFace;
    return S_OK;
}
