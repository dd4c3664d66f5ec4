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
//
// The caret, the keyboard focus, the key state, the message beep and the system colours, for
// the text editor drawing into a view (our layer has no windows: a window handle is any
// non-null value the host hands over):
// - one caret per process: CreateCaret(window, bitmap, width, height) replaces any earlier
//   caret and starts hidden; ShowCaret and HideCaret nest as on Windows (the caret shows while
//   the shows outnumber the hides) and fail for another window or without a caret;
//   SetCaretPos moves it (also while hidden); DestroyCaret removes it;
// - SetFocus returns the window that had the focus; GetKeyState tells a pressed key by the
//   high bit (0x8000 when pressed, so the result is negative) and a toggled one by bit 0;
// - MessageBeep succeeds and, in our layer, counts the beeps;
// - GetSysColor gives the default Windows colours (COLOR_WINDOW white, COLOR_WINDOWTEXT black,
//   COLOR_HIGHLIGHT and COLOR_HIGHLIGHTTEXT the selection colours); unknown indexes give 0.
// The hooks of user32test set keys, read the caret and count the beeps.
#pragma once

#include "gdiapi.h"
#include "win32api.h"

#if !defined(_WIN32)
#  include <stddef.h>
#  include <stdint.h>

typedef uint32_t UINT;
typedef size_t SIZE_T;
typedef void* HANDLE;
typedef HANDLE HGLOBAL;
typedef struct HWND__* HWND;

#  define CF_TEXT 1
#  define CF_OEMTEXT 7
#  define CF_UNICODETEXT 13
#  define CF_LOCALE 16

typedef int16_t SHORT;

// Virtual keys.
#  define VK_BACK 0x08
#  define VK_TAB 0x09
#  define VK_RETURN 0x0D
#  define VK_SHIFT 0x10
#  define VK_CONTROL 0x11
#  define VK_MENU 0x12
#  define VK_CAPITAL 0x14
#  define VK_ESCAPE 0x1B
#  define VK_SPACE 0x20
#  define VK_PRIOR 0x21
#  define VK_NEXT 0x22
#  define VK_END 0x23
#  define VK_HOME 0x24
#  define VK_LEFT 0x25
#  define VK_UP 0x26
#  define VK_RIGHT 0x27
#  define VK_DOWN 0x28
#  define VK_INSERT 0x2D
#  define VK_DELETE 0x2E

// Message beeps.
#  define MB_OK 0x00000000L
#  define MB_ICONHAND 0x00000010L
#  define MB_ICONQUESTION 0x00000020L
#  define MB_ICONEXCLAMATION 0x00000030L
#  define MB_ICONASTERISK 0x00000040L

// System colour indexes.
#  define COLOR_WINDOW 5
#  define COLOR_WINDOWTEXT 8
#  define COLOR_HIGHLIGHT 13
#  define COLOR_HIGHLIGHTTEXT 14
#  define COLOR_BTNFACE 15
#  define COLOR_GRAYTEXT 17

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

USER32API_EXPORT BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
USER32API_EXPORT BOOL DestroyCaret(void);
USER32API_EXPORT BOOL ShowCaret(HWND window);
USER32API_EXPORT BOOL HideCaret(HWND window);
USER32API_EXPORT BOOL SetCaretPos(int x, int y);
USER32API_EXPORT BOOL GetCaretPos(POINT* position);
USER32API_EXPORT HWND SetFocus(HWND window);
USER32API_EXPORT HWND GetFocus(void);
USER32API_EXPORT SHORT GetKeyState(int key);
USER32API_EXPORT BOOL MessageBeep(UINT type);
USER32API_EXPORT DWORD GetSysColor(int index);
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

// The key state GetKeyState reports: pressed (high bit) and toggled (bit 0).
USER32API_EXPORT void SetKeyState(int key, bool pressed, bool toggled = false);

struct CaretState {
    bool exists;
    bool visible;
    HWND window;
    int width;
    int height;
    POINT position;
};
// The caret as the user would see it.
USER32API_EXPORT CaretState Caret();

// Beeps since the start of the process, and the type of the last.
USER32API_EXPORT long BeepCount();
USER32API_EXPORT UINT LastBeep();

// Forgets the caret, the focus and the pressed keys.
USER32API_EXPORT void ResetInput();

}  // namespace user32test
#endif
