// BSTR: a 4-byte byte length, the characters, a two-byte NUL; the pointer handed out points at
// the first character.
#include "comapi.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<long> g_liveBstrs{0};
std::atomic<long> g_failBstrIn{0};

// The block starts 4 bytes before the characters; it is sized for the length, the characters
// and the NUL.
BSTR AllocateBytes(const void* bytes, UINT length)
{
    if (length > 0x7FFFFFF0u)
        return nullptr;
    if (g_failBstrIn.load() != 0 && --g_failBstrIn == 0)
        return nullptr;
    const std::size_t size = sizeof(DWORD) + static_cast<std::size_t>(length) + sizeof(OLECHAR) + 1;
    unsigned char* block = static_cast<unsigned char*>(std::malloc(size));
    if (block == nullptr)
        return nullptr;
    const DWORD stored = length;
    std::memcpy(block, &stored, sizeof stored);
    unsigned char* text = block + sizeof(DWORD);
    if (bytes != nullptr)
        std::memcpy(text, bytes, length);
    else
        std::memset(text, 0, length);
    // A NUL character after the last byte, also when the byte length is odd.
    std::memset(text + length, 0, sizeof(OLECHAR) + 1);
    ++g_liveBstrs;
    return reinterpret_cast<BSTR>(text);
}

}  // namespace

namespace comapi {
long LiveBstrCount()
{
    return g_liveBstrs.load();
}
void FailBstrAllocation(long k)
{
    g_failBstrIn = k;
}
}  // namespace comapi

extern "C" {

BSTR STDAPICALLTYPE SysAllocString(const OLECHAR* text)
{
    if (text == nullptr)
        return nullptr;
    UINT length = 0;
    while (text[length] != 0)
        ++length;
    return SysAllocStringLen(text, length);
}

BSTR STDAPICALLTYPE SysAllocStringLen(const OLECHAR* text, UINT length)
{
    if (length > 0x3FFFFFF0u)
        return nullptr;
    return AllocateBytes(text, length * static_cast<UINT>(sizeof(OLECHAR)));
}

BSTR STDAPICALLTYPE SysAllocStringByteLen(LPCSTR bytes, UINT length)
{
    return AllocateBytes(bytes, length);
}

void STDAPICALLTYPE SysFreeString(BSTR text)
{
    if (text == nullptr)
        return;
    --g_liveBstrs;
    std::free(reinterpret_cast<unsigned char*>(text) - sizeof(DWORD));
}

UINT STDAPICALLTYPE SysStringByteLen(BSTR text)
{
    if (text == nullptr)
        return 0;
    DWORD stored;
    std::memcpy(&stored, reinterpret_cast<unsigned char*>(text) - sizeof(DWORD), sizeof stored);
    return stored;
}

UINT STDAPICALLTYPE SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

}  // extern "C"
