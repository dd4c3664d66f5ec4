/*
 * Moves a document to and from the clipboard in two forms, RTF and UTF-16 text. Copying builds
 * both forms in memory, places each in a global block and hands the blocks over between opening
 * and closing the clipboard. Pasting copies out the bytes of the first usable format, closes the
 * clipboard and only then changes the target, so parsing does not keep other programs from the
 * clipboard.
 */
#include "clipboard_transfer.h"

#include "rtf_reader.h"
#include "rtf_writer.h"
#include "user32api.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace richtext {

const char kRtfClipboardFormatName[] = "Rich Text Format";

namespace {

// A global memory block owned until it is handed to the clipboard.
class GlobalBlock {
public:
    GlobalBlock(const void* bytes, std::size_t size)
    {
        // SetClipboardData wants a movable block, so the bytes go in under a lock that is released
        // before the handle is handed over.
        handle_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
        if (handle_ == nullptr)
            return;
        void* target = GlobalLock(handle_);
        if (target == nullptr) {
            GlobalFree(handle_);
            handle_ = nullptr;
            return;
        }
        std::memcpy(target, bytes, size);
        GlobalUnlock(handle_);
    }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    ~GlobalBlock()
    {
        if (handle_ != nullptr)
            GlobalFree(handle_);
    }
    bool Ready() const { return handle_ != nullptr; }
    // Hands the block to the clipboard; it stays ours when that fails.
    bool SetAs(UINT format)
    {
        if (SetClipboardData(format, handle_) == nullptr)
            return false;
        // The system owns the block now; nulling the handle keeps the destructor from freeing it.
        handle_ = nullptr;
        return true;
    }

private:
    HGLOBAL handle_ = nullptr;
};

// The bytes of a clipboard block, copied out within its size; false without memory for the
// copy too (the block is unlocked on every path).
bool ReadBlock(HANDLE handle, std::vector<unsigned char>& bytes)
{
    if (handle == nullptr)
        return false;
    // GlobalSize can exceed the size asked for at allocation, so the copy may end in extra bytes.
    // The handle stays the clipboard's: it is unlocked here but not freed.
    SIZE_T size = GlobalSize(handle);
    const void* data = GlobalLock(handle);
    if (data == nullptr)
        return false;
    bool copied = true;
    try {
        bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    } catch (const std::bad_alloc&) {
        copied = false;
    }
    GlobalUnlock(handle);
    return copied;
}

}  // namespace

int CopyRichTextToClipboard(CTextDocument& document)
{
    std::string rtf;
    std::vector<TextChar> text;
    try {
        rtf = WriteRtfDocument(document);
        CTextString plain = document.Text();
        text.assign(plain.Buffer(), plain.Buffer() + plain.Length());
        text.push_back(0);
    } catch (...) {
        return 0;
    }
    // Both sizes count the terminating zero: the text "ab" makes 3 units, 6 bytes.
    GlobalBlock rtfBlock(rtf.c_str(), rtf.size() + 1);
    GlobalBlock textBlock(text.data(), text.size() * sizeof(TextChar));
    UINT rtfFormat = RegisterClipboardFormatA(kRtfClipboardFormatName);
    if (!rtfBlock.Ready() || !textBlock.Ready() || rtfFormat == 0)
        return 0;
    // A window is given because after an open with null, EmptyClipboard leaves no owner and
    // SetClipboardData fails.
    if (!OpenClipboard(GetDesktopWindow()))
        return 0;
    if (!EmptyClipboard()) {
        CloseClipboard();
        return 0;
    }
    bool setRtf = rtfBlock.SetAs(rtfFormat);
    // Tried even when the RTF was refused; a refused block is freed by its destructor.
    bool setText = textBlock.SetAs(CF_UNICODETEXT);
    bool closed = CloseClipboard() != FALSE;
    return setRtf && setText && closed ? 1 : 0;
}

int PasteRichTextFromClipboard(CTextDocument& target, int* reports)
{
    if (reports != nullptr)
        *reports = 0;
    if (!OpenClipboard(GetDesktopWindow()))
        return kPasteNothing;
    int found = kPasteNothing;
    std::vector<unsigned char> bytes;
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
        char name[256] = {};
        // Predefined formats such as CF_UNICODETEXT have no registered name and give 0 here, hence
        // the separate test of the format number.
        int n = GetClipboardFormatNameA(format, name, sizeof(name));
        bool isRtf = n > 0 && std::strcmp(name, kRtfClipboardFormatName) == 0;
        if (!isRtf && format != CF_UNICODETEXT)
            continue;
        if (ReadBlock(GetClipboardData(format), bytes))
            found = isRtf ? kPasteRtf : kPasteUnicode;
        // The first match ends the search even if its block could not be read: found is then still
        // kPasteNothing and the other format is not tried.
        break;
    }
    CloseClipboard();
    try {
        if (found == kPasteRtf) {
            RtfReader reader(target);
            reader.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            // Reached only when Parse returns, so a paste cut short by an exception leaves the 0
            // set at the start.
            if (reports != nullptr)
                *reports = reader.Reported();
        } else if (found == kPasteUnicode) {
            std::vector<TextChar> text;
            // An odd last byte is dropped: 7 bytes give 3 units.
            std::size_t units = bytes.size() / sizeof(TextChar);
            text.reserve(units);
            for (std::size_t i = 0; i < units; ++i) {
                TextChar c;
                std::memcpy(&c, bytes.data() + i * sizeof(TextChar), sizeof(TextChar));
                if (c == 0)
                    break;
                // "a CR LF b" becomes "a CR b", while the LF of "a LF b" is kept.
                if (c == u'\n' && !text.empty() && text.back() == u'\r')
                    continue;
                text.push_back(c);
            }
            target.SetText(text.data(), static_cast<int32_t>(text.size()), nullptr, nullptr);
        }
    } catch (const CTextMemoryException&) {
        return kPasteNothing;
    } catch (const std::bad_alloc&) {
        // The arrays of the model and the reader's tables fail this way.
        return kPasteNothing;
    }
    return found;
}

}  // namespace richtext
