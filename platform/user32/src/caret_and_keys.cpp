// The caret, focus, key state, message beep and system colours of our layer: process-wide
// values, as the one caret and the one keyboard of a Windows session are.
#include "user32api.h"

#include <map>
#include <utility>

namespace {

// Keeps one process-wide input state, which the extern "C" calls and the user32test hooks share
// through TheInput(). CreateCaret has to come before the calls that show, hide or move the caret,
// because they fail while none exists, and whether it is visible is worked out again from the show
// count after each show or hide. For keys and beeps the hooks are the other end: SetKeyState
// supplies what GetKeyState reports, and BeepCount and LastBeep read what MessageBeep recorded.
struct Input {
    user32test::CaretState caret{false, false, nullptr, 0, 0, POINT{0, 0}};
    int shows = 0;  // ShowCaret minus HideCaret since CreateCaret; visible when above 0
    HWND focus = nullptr;
    // First is pressed, second is toggled; a key that was never set has no entry and reads as
    // neither.
    std::map<int, std::pair<bool, bool>> keys;
    long beeps = 0;
    UINT lastBeep = 0;
};

Input& TheInput()
{
    static Input input;
    return input;
}

}  // namespace

extern "C" {

BOOL CreateCaret(HWND window, HBITMAP, int width, int height)
{
    if (!window)
        return FALSE;
    Input& input = TheInput();
    input.caret = user32test::CaretState{true, false, window, width, height, POINT{0, 0}};
    // Hides counted against the earlier caret must not carry over to the new one.
    input.shows = 0;
    return TRUE;
}

BOOL DestroyCaret(void)
{
    Input& input = TheInput();
    if (!input.caret.exists)
        return FALSE;
    input.caret = user32test::CaretState{false, false, nullptr, 0, 0, POINT{0, 0}};
    input.shows = 0;
    return TRUE;
}

BOOL ShowCaret(HWND window)
{
    Input& input = TheInput();
    // A null window stands for whichever window owns the caret.
    if (!input.caret.exists || (window && window != input.caret.window))
        return FALSE;
    // The count stops at 1, so extra shows are not saved up: show, show, hide ends at 0, hidden.
    // Hides do add up: two hides from 0 give -2, and three shows are then needed.
    if (input.shows < 1)
        ++input.shows;
    input.caret.visible = input.shows > 0;
    return TRUE;
}

BOOL HideCaret(HWND window)
{
    Input& input = TheInput();
    if (!input.caret.exists || (window && window != input.caret.window))
        return FALSE;
    --input.shows;
    input.caret.visible = input.shows > 0;
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    Input& input = TheInput();
    if (!input.caret.exists)
        return FALSE;
    input.caret.position = POINT{x, y};
    return TRUE;
}

// Succeeds without a caret too and then gives (0, 0), the position DestroyCaret leaves.
BOOL GetCaretPos(POINT* position)
{
    Input& input = TheInput();
    if (!position)
        return FALSE;
    *position = input.caret.position;
    return TRUE;
}

HWND SetFocus(HWND window)
{
    Input& input = TheInput();
    HWND previous = input.focus;
    input.focus = window;
    return previous;
}

HWND GetFocus(void)
{
    return TheInput().focus;
}

SHORT GetKeyState(int key)
{
    const auto& keys = TheInput().keys;
    auto found = keys.find(key);
    if (found == keys.end())
        return 0;
    int state = (found->second.first ? 0x8000 : 0) | (found->second.second ? 1 : 0);
    // Brings the value into the range of SHORT with the same low 16 bits: pressed and toggled is
    // 0x8001, which becomes -32767.
    return static_cast<SHORT>(state >= 0x8000 ? state - 0x10000 : state);
}

BOOL MessageBeep(UINT type)
{
    Input& input = TheInput();
    ++input.beeps;
    input.lastBeep = type;
    return TRUE;
}

DWORD GetSysColor(int index)
{
    switch (index) {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
        return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
        return RGB(240, 240, 240);
    case COLOR_GRAYTEXT:
        return RGB(109, 109, 109);
    default:
        return 0;
    }
}

}  // extern "C"

namespace user32test {

void SetKeyState(int key, bool pressed, bool toggled)
{
    // Both flags are replaced, so a call that leaves out toggled also clears an earlier toggle.
    TheInput().keys[key] = {pressed, toggled};
}

CaretState Caret()
{
    return TheInput().caret;
}

long BeepCount()
{
    return TheInput().beeps;
}

UINT LastBeep()
{
    return TheInput().lastBeep;
}

void ResetInput()
{
    Input& input = TheInput();
    // The beep count and type run for the life of the process, so they are carried over the reset.
    const long beeps = input.beeps;
    const UINT last = input.lastBeep;
    input = Input{};
    input.beeps = beeps;
    input.lastBeep = last;
}

}  // namespace user32test
