// The assertion report offered to callers and the validity hooks of the value types.
#include "vectorbase.h"

#include "win32api.h"

#include <cstdio>
#include <vector>

namespace {

const char kDebugKey[] = "Software\\Zandrel\\DEBUG";

// Closes the key on every path that opened it.
class KeyHandle {
public:
    KeyHandle() = default;
    ~KeyHandle()
    {
        if (open_)
            RegCloseKey(key_);
    }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    HKEY* Out() { return &key_; }
    void MarkOpen() { open_ = true; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
    bool open_ = false;
};

void WriteDword(HKEY key, const char* name, DWORD value)
{
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                           static_cast<BYTE>(value >> 24)};
    RegSetValueExA(key, name, 0, REG_DWORD, bytes, sizeof bytes);
}

DWORD FirstFourBytes(const BYTE* bytes, DWORD count)
{
    DWORD v = 0;
    for (DWORD i = 0; i < 4 && i < count; ++i)
        v |= static_cast<DWORD>(bytes[i]) << (8 * i);
    return v;
}

// The DWORD value of that name under the debug key of the current user.  A key that had to be
// created, or a value that cannot be read, gets the default written and gives the default;
// any failure to open the key gives the default.  The stored type is not examined: the first
// four bytes count.  A value longer than four bytes (a string, say) is refused by the 4-byte
// read with ERROR_MORE_DATA and then read whole, so it is not mistaken for a missing value
// and overwritten.
DWORD GetDebugFlag(const char* name, DWORD fallback)
{
    KeyHandle key;
    char keyClass[] = "REG_DWORD";
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kDebugKey, 0, keyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        key.Out(), &disposition) != ERROR_SUCCESS)
        return fallback;
    key.MarkOpen();
    if (disposition == REG_CREATED_NEW_KEY) {
        WriteDword(key.Get(), name, fallback);
        return fallback;
    }
    BYTE small[4] = {0, 0, 0, 0};
    DWORD size = sizeof small;
    LSTATUS rc = RegQueryValueExA(key.Get(), name, nullptr, nullptr, small, &size);
    if (rc == ERROR_SUCCESS)
        return FirstFourBytes(small, size);
    if (rc == ERROR_MORE_DATA && size > 4 && size <= (1u << 20)) {
        std::vector<BYTE> whole(size);
        DWORD wholeSize = size;
        rc = RegQueryValueExA(key.Get(), name, nullptr, nullptr, whole.data(), &wholeSize);
        if (rc == ERROR_SUCCESS)
            return FirstFourBytes(whole.data(), wholeSize);
        if (rc == ERROR_MORE_DATA)
            return fallback;  // it grew meanwhile: leave it to its writer
    }
    WriteDword(key.Get(), name, fallback);
    return fallback;
}

}  // namespace

void Gassert_debug(const char* message)
{
    const char* text = message != nullptr ? message : "(null)";
    std::printf("Gassert - %s\n", text);
    std::fflush(stdout);
    OutputDebugStringA(text);
    OutputDebugStringA("\n");
    if (GetDebugFlag("LOG_NOMSGBOX", 0) == 0 && IsDebuggerPresent())
        DebugBreak();
}

void Gassert_valid(const tagGPosition&) {}
void Gassert_valid(const tagGVector&) {}
void Gassert_valid(const tagGUnitVector&) {}
void Gassert_valid(const tagGBox& v)
{
    Gassert_valid(v.low);
    Gassert_valid(v.high);
}
void Gassert_valid(const tagGMatrix& v)
{
    for (const auto& row : v.m) {
        const tagGVector r = {row[0], row[1], row[2]};
        Gassert_valid(r);
    }
}
void Gassert_valid(const tagGTransf& v)
{
    Gassert_valid(v.matrix);
    Gassert_valid(v.translation);
}
void Gassert_valid(const tagGBoreLine& v)
{
    Gassert_valid(v.point);
    Gassert_valid(v.direction);
}
void Gassert_valid(const tagGClipVolume&) {}
void Gassert_valid(const tagGPosition2d&) {}
void Gassert_valid(const tagGVector2d&) {}
void Gassert_valid(const tagGUnitVector2d&) {}
void Gassert_valid(const tagGBox2d& v)
{
    Gassert_valid(v.low);
    Gassert_valid(v.high);
}
void Gassert_valid(const tagGMatrix2d& v)
{
    for (const auto& row : v.m) {
        const tagGVector2d r = {row[0], row[1]};
        Gassert_valid(r);
    }
}
void Gassert_valid(const tagGTransf2d& v)
{
    Gassert_valid(v.matrix);
    Gassert_valid(v.translation);
}
void Gassert_valid(const tagGRtPrism& v)
{
    Gassert_valid(v.transf);
}
void Gassert_valid(const tagGPtFence& v)
{
    Gassert_valid(v.direction);
}
void Gassert_valid(const tagGBoreCone& v)
{
    Gassert_valid(v.line);
    Gassert_valid(v.eyePoint);
}
void Gassert_valid(const tagGPtFrustum& v)
{
    Gassert_valid(v.fence);
    Gassert_valid(v.eyePoint);
}
void Gassert_valid(const tagG4x4&) {}
