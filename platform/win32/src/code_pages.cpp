// Code-page conversions between the ANSI page (UTF-8 on this layer) and UTF-16.
#include "win32api.h"

#include <cstddef>

namespace {

thread_local DWORD g_lastError = ERROR_SUCCESS;

bool KnownPage(UINT page)
{
    return page == CP_ACP || page == CP_UTF8;
}

const char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i..end), advancing i; malformed input gives U+FFFD and
// consumes one byte.
char32_t DecodeUtf8(const unsigned char* text, std::size_t& i, std::size_t end)
{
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
        cp = (cp << 6) | (c & 0x3F);
    }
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
    if (!KnownPage(CodePage) || dwFlags != 0 || lpMultiByteStr == nullptr || cbMultiByte == 0 || cchWideChar < 0 ||
        (cchWideChar > 0 && lpWideCharStr == nullptr))
        return Fail(ERROR_INVALID_PARAMETER);
    const unsigned char* text = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    std::size_t end = 0;
    if (cbMultiByte < 0) {
        while (text[end] != 0)
            ++end;
        ++end;  // the NUL is converted too
    } else {
        end = static_cast<std::size_t>(cbMultiByte);
    }
    int written = 0;
    for (std::size_t i = 0; i < end;) {
        const char32_t cp = DecodeUtf8(text, i, end);
        const int units = cp >= 0x10000 ? 2 : 1;
        if (cchWideChar > 0) {
            if (written + units > cchWideChar)
                return Fail(ERROR_INSUFFICIENT_BUFFER);
            if (units == 2) {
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
        if (cp >= 0xD800 && cp <= 0xDBFF && i < end && lpWideCharStr[i] >= 0xDC00 && lpWideCharStr[i] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lpWideCharStr[i] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        unsigned char bytes[4];
        int n = 0;
        if (cp < 0x80) {
            bytes[n++] = static_cast<unsigned char>(cp);
        } else if (cp < 0x800) {
            bytes[n++] = static_cast<unsigned char>(0xC0 | (cp >> 6));
            bytes[n++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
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
