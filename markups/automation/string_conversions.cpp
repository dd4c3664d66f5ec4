// Conversions between ANSI text and BSTR in the ANSI code page.  The byte string of BstrToAnsi is
// sized by asking the code page how many bytes the text needs: a character may take more than
// one byte (a multi-byte page), so the character count is not enough.
#include "automation/automation.h"

#include <cstring>

HRESULT AnsiToBstr(const char* text, BSTR* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (text == nullptr)
        return S_OK;
    const int bytes = static_cast<int>(std::strlen(text));
    if (bytes == 0) {
        *out = SysAllocStringLen(nullptr, 0);
        return *out == nullptr ? E_OUTOFMEMORY : S_OK;
    }
    const int wide = MultiByteToWideChar(CP_ACP, 0, text, bytes, nullptr, 0);
    if (wide <= 0)
        return E_FAIL;
    BSTR made = SysAllocStringLen(nullptr, static_cast<UINT>(wide));
    if (made == nullptr)
        return E_OUTOFMEMORY;
    MultiByteToWideChar(CP_ACP, 0, text, bytes, made, wide);
    *out = made;
    return S_OK;
}

HRESULT BstrToAnsi(BSTR text, char** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (text == nullptr)
        return S_OK;
    const int length = static_cast<int>(SysStringLen(text));
    const int bytes = length == 0 ? 0 : WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (length != 0 && bytes <= 0)
        return E_FAIL;
    // SysAllocStringByteLen adds the terminating NUL after the bytes.
    BSTR made = SysAllocStringByteLen(nullptr, static_cast<UINT>(bytes));
    if (made == nullptr)
        return E_OUTOFMEMORY;
    char* narrow = reinterpret_cast<char*>(made);
    if (bytes != 0)
        WideCharToMultiByte(CP_ACP, 0, text, length, narrow, bytes, nullptr, nullptr);
    narrow[bytes] = '\0';
    *out = narrow;
    return S_OK;
}
