// The clipboard (USER32) and the global memory blocks that carry its data (KERNEL32).
// On Windows this is the real <windows.h>; elsewhere it is our own layer with the same names,
// widths and rules, so that code above it cannot tell which it got:
// - formats: the predefined numbers (CF_TEXT, CF_UNICODETEXT, ...) and names registered with
//   RegisterClipboardFormatA, numbered from 0xC000 in the order of registration, the same name
//   (ignoring case) giving the same number;
// - the clipboard is opened by one caller at a time; EmptyClipboard, SetClipboardData,
//   GetClipboardData and EnumClipboardFormats need it open; SetClipboardData takes ownership
//   of the block (and frees an older block of the same format); the formats are listed in the
//   order they were first set since the last EmptyClipboard;
// - global memory blocks remember the size they were asked for (GlobalSize).
// The failure hook (user32test) exists only in our layer: tests of failure paths run there.
#pragma once

#include "win32api.h"

#if !defined(_WIN32)
#  include <stddef.h>
#  include <stdint.h>

typedef uint32_t UINT;
typedef size_t SIZE_T;
typedef void* HANDLE;
typedef HANDLE HGLOBAL;
typedef struct HWND__* HWND;
typedef uint16_t WCHAR;

#  define CF_TEXT 1
#  define CF_OEMTEXT 7
#  define CF_UNICODETEXT 13
#  define CF_LOCALE 16

#  define GMEM_FIXED 0x0000
#  define GMEM_MOVEABLE 0x0002
#  define GMEM_ZEROINIT 0x0040
#  define GMEM_DDESHARE 0x2000
#  define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

#  if defined(PLATFORM_USER32_BUILDING)
#    define USER32API_EXPORT __attribute__((visibility("default")))
#  else
#    define USER32API_EXPORT
#  endif

extern "C" {
USER32API_EXPORT HWND GetDesktopWindow(void);
USER32API_EXPORT BOOL OpenClipboard(HWND owner);
USER32API_EXPORT BOOL CloseClipboard(void);
USER32API_EXPORT BOOL EmptyClipboard(void);
USER32API_EXPORT HANDLE SetClipboardData(UINT format, HANDLE data);
USER32API_EXPORT HANDLE GetClipboardData(UINT format);
USER32API_EXPORT BOOL IsClipboardFormatAvailable(UINT format);
USER32API_EXPORT UINT EnumClipboardFormats(UINT format);
USER32API_EXPORT int CountClipboardFormats(void);
USER32API_EXPORT UINT RegisterClipboardFormatA(LPCSTR name);
USER32API_EXPORT int GetClipboardFormatNameA(UINT format, LPSTR name, int capacity);

USER32API_EXPORT HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
USER32API_EXPORT LPVOID GlobalLock(HGLOBAL block);
USER32API_EXPORT BOOL GlobalUnlock(HGLOBAL block);
USER32API_EXPORT SIZE_T GlobalSize(HGLOBAL block);
USER32API_EXPORT HGLOBAL GlobalFree(HGLOBAL block);
}

namespace user32test {

// The calls that the hook can make fail.
enum class Call {
    kOpen,
    kEmpty,
    kSet,
    kClose,
    kGlobalAlloc,
    kGlobalLock,
    kRegister
};

// The next `count` calls of `call` after the first `skip` ones fail as the real ones do
// (FALSE, null or 0).  ResetClipboard clears every pending failure.
USER32API_EXPORT void FailCall(Call call, int skip = 0, int count = 1);

// Empties the clipboard, closes it and forgets every failure (not the registered names).
USER32API_EXPORT void ResetClipboard();

// The global memory blocks not yet freed (the clipboard's own included).
USER32API_EXPORT long LiveGlobalBlocks();

// Whether the clipboard is open.
USER32API_EXPORT bool ClipboardIsOpen();

}  // namespace user32test
#endif
