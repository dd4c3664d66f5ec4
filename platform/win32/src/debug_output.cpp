// Debugger services of the Linux layer.
#include "win32api.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

// Maps three debugger calls to Linux: message text goes to stderr and is flushed at once, tracing
// is read from procfs, and a break raises SIGTRAP.
void WINAPI OutputDebugStringA(LPCSTR message)
{
    if (message != nullptr) {
        std::fputs(message, stderr);
        std::fflush(stderr);
    }
}

BOOL WINAPI IsDebuggerPresent(void)
{
    // A traced process names its tracer in /proc/self/status.
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return FALSE;
    char line[256];
    BOOL traced = FALSE;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            // The number is the tracer's process id, and 0 means that no process traces this one.
            traced = std::strtol(line + 10, nullptr, 10) != 0 ? TRUE : FALSE;
            break;
        }
    }
    std::fclose(f);
    return traced;
}

void WINAPI DebugBreak(void)
{
    std::raise(SIGTRAP);
}
}
