// Code-page conversions between the ANSI page (UTF-8 on this layer) and UTF-16, and from the
// Windows code pages that documents name (RTF's \ansicpg and font charsets) to UTF-16.
#include "win32api.h"

#include <iconv.h>

#include <cstddef>
#include <cstring>
#include <memory>

namespace {

// Converts text to and from UTF-16 one character at a time, going through a code point.
// MultiByteToWideChar decodes UTF-8 itself and takes the other pages from WindowsPage, whose
// objects last for the whole process and fill their tables from iconv when first needed;
// WideCharToMultiByte writes UTF-8 only. Both check their arguments before touching the text, and
// with an output size of 0 they count without writing. The error value is kept per thread and a
// successful conversion leaves it alone, so it means something only after a return of 0.
thread_local DWORD g_lastError = ERROR_SUCCESS;

bool KnownPage(UINT page)
{
    return page == CP_ACP || page == CP_UTF8;
}

const char32_t kReplacement = 0xFFFD;

// One Windows code page read through the C library's converter into tables that are filled on
// first use: all 256 bytes of a single-byte page at once, a double-byte page one lead byte's
// row of trail bytes at a time.  Conversion is then a table look-up, the same for every call.
class WindowsCodePage {
public:
    // The name is kept as a pointer, not copied, so it must outlive the object; the table in
    // WindowsPage passes string literals.
    WindowsCodePage(UINT page, const char* name, bool doubleByte) : page_(page), name_(name), doubleByte_(doubleByte) {}
    // The object owns its iconv descriptor; a copy would close it a second time.
    WindowsCodePage(const WindowsCodePage&) = delete;
    WindowsCodePage& operator=(const WindowsCodePage&) = delete;
    ~WindowsCodePage()
    {
        if (open_)
            iconv_close(converter_);
    }

    UINT Page() const { return page_; }

    // False when the C library has no converter for the page.
    bool Available()
    {
        if (!tried_) {
            // Set before the attempt, so a missing converter is remembered and not looked for
            // again on every call.
            tried_ = true;
            // Naming the byte order keeps a byte order mark out of the output and lets Convert
            // join the bytes low one first.
            converter_ = iconv_open("UTF-16LE", name_);
            open_ = converter_ != reinterpret_cast<iconv_t>(-1);
        }
        return open_;
    }

    bool IsLeadByte(unsigned char byte) const
    {
        if (!doubleByte_)
            return false;
        // Page 932 has two lead ranges because bytes between them are characters of their own,
        // such as 0xB1, a half-width katakana.
        if (page_ == 932)
            return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        return byte >= 0x81 && byte <= 0xFE;
    }

    // The character of one byte (a byte that is no lead byte).
    char16_t Single(unsigned char byte)
    {
        // ASCII reads as itself on every page here and needs no table.
        if (byte < 0x80)
            return byte;
        if (!singleBuilt_) {
            for (int b = 0; b < 256; ++b) {
                const char in[1] = {static_cast<char>(b)};
                char16_t unit = 0;
                // In a double-byte page a lead byte alone fails to convert and also gets its own
                // value, but MultiByteToWideChar asks IsLeadByte first and does not read that
                // entry.
                singles_[b] = Convert(in, 1, unit) ? unit : static_cast<char16_t>(b);
            }
            singleBuilt_ = true;
        }
        return singles_[byte];
    }

    // The character of a lead and a trail byte, or U+FFFD for a pair the page does not define.
    char16_t Pair(unsigned char lead, unsigned char trail)
    {
        // A reference, so that the row built below is stored for later calls; lead bytes that
        // never occur cost only a null pointer.
        std::unique_ptr<char16_t[]>& row = rows_[lead];
        if (row == nullptr) {
            row.reset(new char16_t[256]);
            for (int t = 0; t < 256; ++t) {
                const char in[2] = {static_cast<char>(lead), static_cast<char>(t)};
                char16_t unit = 0;
                // A zero trail byte is refused without asking the converter, so a stray lead byte
                // cannot swallow the NUL that ends a text.
                row[t] = t != 0 && Convert(in, 2, unit) ? unit : static_cast<char16_t>(kReplacement);
            }
        }
        return row[trail];
    }

private:
    // Exactly one UTF-16 unit from `in`, or false.
    bool Convert(const char* in, std::size_t size, char16_t& unit)
    {
        // Returns the converter to its initial state, so nothing left from an earlier or failed
        // conversion reaches this one.
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        // iconv takes a pointer to non-const input, hence the copy; two bytes are the most that
        // Single and Pair pass.
        char input[2];
        std::memcpy(input, in, size);
        char output[16];
        char* from = input;
        std::size_t fromLeft = size;
        char* to = output;
        std::size_t toLeft = sizeof(output);
        if (iconv(converter_, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1) || fromLeft != 0)
            return false;
        // A converter that waits for a combining mark (1258) gives its character now.
        if (iconv(converter_, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1))
            return false;
        // One unit is two bytes, leaving 14 of the 16. A result of two units, a surrogate pair or
        // two characters, does not fit a table entry and is refused.
        if (sizeof(output) - toLeft != 2)
            return false;
        // The bytes 0xAC 0x20 give 0x20AC. Going through unsigned char keeps a high byte from
        // being sign-extended.
        unit =
            static_cast<char16_t>(static_cast<unsigned char>(output[0]) | (static_cast<unsigned char>(output[1]) << 8));
        return true;
    }

    UINT page_;
    const char* name_;
    bool doubleByte_;
    bool tried_ = false;
    bool open_ = false;
    iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
    bool singleBuilt_ = false;
    char16_t singles_[256] = {};
    std::unique_ptr<char16_t[]> rows_[256];
};

// The page of a Windows code-page number, or null for one this layer does not read.
WindowsCodePage* WindowsPage(UINT page)
{
    // Static, so the tables built in one call serve the next; a converter is opened only for a
    // page that is asked for.
    static WindowsCodePage pages[] = {{874, "CP874", false},   {932, "CP932", true},    {936, "CP936", true},
                                      {949, "CP949", true},    {950, "CP950", true},    {1250, "CP1250", false},
                                      {1251, "CP1251", false}, {1252, "CP1252", false}, {1253, "CP1253", false},
                                      {1254, "CP1254", false}, {1255, "CP1255", false}, {1256, "CP1256", false},
                                      {1257, "CP1257", false}, {1258, "CP1258", false}};
    for (WindowsCodePage& candidate : pages)
        if (candidate.Page() == page)
            return candidate.Available() ? &candidate : nullptr;
    return nullptr;
}

// Decodes one UTF-8 sequence at text[i..end), advancing i; malformed input gives U+FFFD and
// consumes one byte.
char32_t DecodeUtf8(const unsigned char* text, std::size_t& i, std::size_t end)
{
    // The index moves past the lead byte at once and past the rest only on success, so each
    // failing return consumes one byte and decoding resumes at the next.
    const unsigned char lead = text[i++];
    if (lead < 0x80)
        return lead;
    int more = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        cp = lead & 0x07;
    } else {
        return kReplacement;
    }
    if (i + more > end)
        return kReplacement;
    for (int k = 0; k < more; ++k) {
        const unsigned char c = text[i + k];
        if ((c & 0xC0) != 0x80)
            return kReplacement;
        // Each continuation byte adds six bits: E2 82 AC starts at 0x2, becomes 0x82 and then
        // 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    // The smallest code point that needs each number of continuation bytes. It rejects overlong
    // forms: C0 80 decodes to 0, below the 0x80 that two bytes require.
    static const char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    i += more;
    return cp;
}

int Fail(DWORD error)
{
    g_lastError = error;
    return 0;
}

}  // namespace

extern "C" {

DWORD WINAPI GetLastError(void)
{
    return g_lastError;
}

void WINAPI SetLastError(DWORD dwErrCode)
{
    g_lastError = dwErrCode;
}

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar)
{
    // From here on a null windowsPage means UTF-8, because the check below turns away a page that
    // is neither.
    WindowsCodePage* windowsPage = KnownPage(CodePage) ? nullptr : WindowsPage(CodePage);
    if ((!KnownPage(CodePage) && windowsPage == nullptr) || dwFlags != 0 || lpMultiByteStr == nullptr ||
        cbMultiByte == 0 || cchWideChar < 0 || (cchWideChar > 0 && lpWideCharStr == nullptr))
        return Fail(ERROR_INVALID_PARAMETER);
    const unsigned char* text = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    std::size_t end = 0;
    // Every negative length, not just -1, is taken as NUL-terminated text.
    if (cbMultiByte < 0) {
        while (text[end] != 0)
            ++end;
        ++end;  // the NUL is converted too
    } else {
        end = static_cast<std::size_t>(cbMultiByte);
    }
    int written = 0;
    for (std::size_t i = 0; i < end;) {
        char32_t cp = 0;
        if (windowsPage == nullptr) {
            cp = DecodeUtf8(text, i, end);
        } else if (!windowsPage->IsLeadByte(text[i])) {
            cp = windowsPage->Single(text[i]);
            // Both bytes are taken only for a defined pair. Otherwise the lead byte alone becomes
            // U+FFFD and the byte after it is read again as a character of its own.
            ++i;
        } else if (i + 1 < end && windowsPage->Pair(text[i], text[i + 1]) != kReplacement) {
            cp = windowsPage->Pair(text[i], text[i + 1]);
            i += 2;
        } else {
            cp = kReplacement;
            ++i;
        }
        const int units = cp >= 0x10000 ? 2 : 1;
        if (cchWideChar > 0) {
            // Tested for the whole character, so a surrogate pair is never split at the end of the
            // buffer.
            if (written + units > cchWideChar)
                return Fail(ERROR_INSUFFICIENT_BUFFER);
            if (units == 2) {
                // For U+1F600 the offset is 0xF600; its upper bits, 0x3D, give 0xD83D and its low
                // ten bits, 0x200, give 0xDE00.
                lpWideCharStr[written] = static_cast<WCHAR>(0xD800 + ((cp - 0x10000) >> 10));
                lpWideCharStr[written + 1] = static_cast<WCHAR>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                lpWideCharStr[written] = static_cast<WCHAR>(cp);
            }
        }
        written += units;
    }
    return written;
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar)
{
    if (!KnownPage(CodePage) || dwFlags != 0 || lpWideCharStr == nullptr || cchWideChar == 0 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && lpMultiByteStr == nullptr) || lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    std::size_t end = 0;
    if (cchWideChar < 0) {
        while (lpWideCharStr[end] != 0)
            ++end;
        ++end;
    } else {
        end = static_cast<std::size_t>(cchWideChar);
    }
    int written = 0;
    for (std::size_t i = 0; i < end;) {
        char32_t cp = lpWideCharStr[i++];
        // The index already stands on the following unit; i < end keeps a high surrogate at the
        // end from reading past the input.
        if (cp >= 0xD800 && cp <= 0xDBFF && i < end && lpWideCharStr[i] >= 0xDC00 && lpWideCharStr[i] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lpWideCharStr[i] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // Only the lone surrogate is consumed; the unit after it is looked at afresh.
            cp = kReplacement;
        }
        // Four bytes are enough, since the largest surrogate pair gives 0x10FFFF.
        unsigned char bytes[4];
        int n = 0;
        if (cp < 0x80) {
            bytes[n++] = static_cast<unsigned char>(cp);
        } else if (cp < 0x800) {
            bytes[n++] = static_cast<unsigned char>(0xC0 | (cp >> 6));
            bytes[n++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // U+20AC is split into 4, 6 and 6 bits: E2, 82, AC.
            bytes[n++] = static_cast<unsigned char>(0xE0 | (cp >> 12));
            bytes[n++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[n++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        } else {
            bytes[n++] = static_cast<unsigned char>(0xF0 | (cp >> 18));
            bytes[n++] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            bytes[n++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[n++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
        if (cbMultiByte > 0) {
            // The character is encoded aside first, so its length is known and one that does not
            // fit leaves no partial bytes.
            if (written + n > cbMultiByte)
                return Fail(ERROR_INSUFFICIENT_BUFFER);
            for (int k = 0; k < n; ++k)
                lpMultiByteStr[written + k] = static_cast<char>(bytes[k]);
        }
        written += n;
    }
    return written;
}

}  // extern "C"
