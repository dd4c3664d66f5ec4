// The process-wide clipboard of our layer: registered names, the formats in the order they
// were set, and the block held for each.
#include "failure_hook.h"
#include "user32api.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// Holds the clipboard as one process-wide record of an open flag, a list of format and block pairs
// and the registered names, beside a queue of failures requested by tests. A caller opens it,
// empties it if it wants a fresh list, sets or reads blocks and closes it. Closing keeps the
// blocks; they are freed when the clipboard is emptied or reset, or when another block replaces
// them. A registered format number is a position in the name list, so names are added at the end
// and not removed. The calls that can be made to fail ask ShouldFail before they change anything.
constexpr UINT kFirstRegisteredFormat = 0xC000;

struct Clipboard {
    bool open = false;
    // A format appears at most once, which lets the lookups stop at the first match.
    std::vector<std::pair<UINT, HANDLE>> entries;  // in the order first set
    std::vector<std::string> names;                // format kFirstRegisteredFormat + i
};

Clipboard& TheClipboard()
{
    static Clipboard clipboard;
    return clipboard;
}

struct PendingFailure {
    // The skip count is used up before the failure count starts to fall.
    user32test::Call call;
    int skip;
    int count;
};

std::vector<PendingFailure>& Failures()
{
    static std::vector<PendingFailure> failures;
    return failures;
}

bool SameNameIgnoringCase(const std::string& a, const char* b)
{
    std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    // tolower is undefined for negative values other than EOF, so bytes from 0x80 up go through
    // unsigned char first.
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void FreeEntries(Clipboard& clipboard)
{
    for (auto& entry : clipboard.entries)
        GlobalFree(entry.second);
    clipboard.entries.clear();
}

HWND DesktopHandle()
{
    // Only the address matters: it is non-null and stays the same for the whole process.
    static char desktop;
    return reinterpret_cast<HWND>(&desktop);
}

}  // namespace

namespace user32test {

// Uses up one step of the oldest request for this call; later requests for the same call wait
// until that one is spent. After FailCall(kSet, 1, 2) the first set passes, the second and third
// fail, and the fourth passes.
bool ShouldFail(Call call)
{
    for (auto it = Failures().begin(); it != Failures().end(); ++it) {
        if (it->call != call)
            continue;
        if (it->skip > 0) {
            --it->skip;
            return false;
        }
        // Erasing invalidates the iterator, which is why the function returns right after it.
        if (--it->count <= 0)
            Failures().erase(it);
        return true;
    }
    return false;
}

void FailCall(Call call, int skip, int count)
{
    if (count > 0)
        Failures().push_back({call, skip < 0 ? 0 : skip, count});
}

void ResetClipboard()
{
    Failures().clear();
    // Frees the entries directly because EmptyClipboard would refuse on a closed clipboard.
    FreeEntries(TheClipboard());
    TheClipboard().open = false;
}

bool ClipboardIsOpen()
{
    return TheClipboard().open;
}

}  // namespace user32test

extern "C" {

HWND GetDesktopWindow(void)
{
    return DesktopHandle();
}

BOOL OpenClipboard(HWND)
{
    Clipboard& clipboard = TheClipboard();
    // The open flag is tested first, so a call refused for that reason does not use up a pending
    // failure.
    if (clipboard.open || user32test::ShouldFail(user32test::Call::kOpen))
        return FALSE;
    clipboard.open = true;
    return TRUE;
}

BOOL CloseClipboard(void)
{
    Clipboard& clipboard = TheClipboard();
    if (!clipboard.open || user32test::ShouldFail(user32test::Call::kClose))
        return FALSE;
    clipboard.open = false;
    return TRUE;
}

BOOL EmptyClipboard(void)
{
    Clipboard& clipboard = TheClipboard();
    if (!clipboard.open || user32test::ShouldFail(user32test::Call::kEmpty))
        return FALSE;
    FreeEntries(clipboard);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    Clipboard& clipboard = TheClipboard();
    if (!clipboard.open || format == 0 || user32test::ShouldFail(user32test::Call::kSet))
        return nullptr;
    for (auto& entry : clipboard.entries) {
        if (entry.first == format) {
            // Setting the same handle again must not free it, or the entry would name a dead
            // block.
            if (entry.second != data)
                GlobalFree(entry.second);
            // Replaced in place, so the format keeps its position in the enumeration.
            entry.second = data;
            return data;
        }
    }
    // Without memory for the entry the block stays the caller's, as a failed set leaves it.
    try {
        clipboard.entries.emplace_back(format, data);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return data;
}

// The block still belongs to the clipboard; the caller must not free it.
HANDLE GetClipboardData(UINT format)
{
    Clipboard& clipboard = TheClipboard();
    if (!clipboard.open)
        return nullptr;
    for (auto& entry : clipboard.entries)
        if (entry.first == format)
            return entry.second;
    return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    for (auto& entry : TheClipboard().entries)
        if (entry.first == format)
            return TRUE;
    return FALSE;
}

UINT EnumClipboardFormats(UINT format)
{
    Clipboard& clipboard = TheClipboard();
    if (!clipboard.open)
        return 0;
    if (format == 0)
        return clipboard.entries.empty() ? 0 : clipboard.entries.front().first;
    // With formats 13 and 1 set in that order, 0 gives 13, 13 gives 1 and 1 gives 0. The last
    // format and an unknown one both end the enumeration. Writing i + 1 < size() also holds for an
    // empty list, where size() - 1 would wrap.
    for (std::size_t i = 0; i + 1 < clipboard.entries.size(); ++i)
        if (clipboard.entries[i].first == format)
            return clipboard.entries[i + 1].first;
    return 0;
}

int CountClipboardFormats(void)
{
    return static_cast<int>(TheClipboard().entries.size());
}

UINT RegisterClipboardFormatA(LPCSTR name)
{
    if (name == nullptr || *name == '\0' || user32test::ShouldFail(user32test::Call::kRegister))
        return 0;
    Clipboard& clipboard = TheClipboard();
    // Looking for the name before adding it keeps one number per name: the first name gets 0xC000,
    // the second 0xC001.
    for (std::size_t i = 0; i < clipboard.names.size(); ++i)
        if (SameNameIgnoringCase(clipboard.names[i], name))
            return kFirstRegisteredFormat + static_cast<UINT>(i);
    try {
        clipboard.names.emplace_back(name);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return kFirstRegisteredFormat + static_cast<UINT>(clipboard.names.size() - 1);
}

int GetClipboardFormatNameA(UINT format, LPSTR name, int capacity)
{
    Clipboard& clipboard = TheClipboard();
    // The lower bound is tested before the subtraction, which is unsigned and would wrap for a
    // predefined format.
    if (name == nullptr || capacity <= 0 || format < kFirstRegisteredFormat ||
        format - kFirstRegisteredFormat >= clipboard.names.size())
        return 0;
    const std::string& text = clipboard.names[format - kFirstRegisteredFormat];
    // Leaves room for the NUL: a capacity of 4 and a six-character name copy 3 characters and
    // return 3.
    std::size_t n = text.size() < static_cast<std::size_t>(capacity - 1) ? text.size() : capacity - 1;
    std::memcpy(name, text.data(), n);
    name[n] = '\0';
    return static_cast<int>(n);
}

}  // extern "C"
