// Linked into every Windows test program: at exit the process waits (a few seconds at most)
// until every thread it created has started running.
//
// GoogleTest starts a watcher thread the first time a thread-local value is taken (a scoped
// trace, a failed assertion).  Under Wine, a process that leaves main while such a thread is
// still being set up can fault in Wine's own signal handling, and the kernel then kills it
// (exit 139, no Windows exception): a passing test reported as a crash.  A bare program that
// creates a thread and returns shows the same, without any code of ours.
//
// A thread has started once the loader has called the TLS callbacks of the program for it
// (thread attach).  The callback below counts attaches and detaches; at exit the threads of the
// process in a system snapshot are compared with the threads that have started (the main
// thread and every attached, not yet detached one), and the exit waits while the snapshot holds
// more.
#include <windows.h>

#include <tlhelp32.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<long> g_attached{0};
std::atomic<long> g_detached{0};

void NTAPI CountThreads(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_THREAD_ATTACH)
        g_attached.fetch_add(1);
    else if (reason == DLL_THREAD_DETACH)
        g_detached.fetch_add(1);
}

// The threads of this process in a fresh snapshot; -1 when the system gives none.
long ThreadsInSnapshot()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    const DWORD self = GetCurrentProcessId();
    long count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self)
            ++count;
        entry.dwSize = sizeof entry;
    }
    CloseHandle(snapshot);
    return count;
}

void WaitUntilThreadsStarted()
{
    const DWORD limitMs = 5000;
    const DWORD begin = GetTickCount();
    for (;;) {
        const long present = ThreadsInSnapshot();
        const long started = 1 + g_attached.load() - g_detached.load();
        if (present < 0 || present <= started)
            return;
        if (GetTickCount() - begin >= limitMs)
            return;
        Sleep(1);
    }
}

struct RegisterAtExit {
    RegisterAtExit() { std::atexit(WaitUntilThreadsStarted); }
} g_register;

}  // namespace

// The loader calls every callback between the runtime's .CRT$XLA and .CRT$XLZ markers.
extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK draftcore_thread_start_callback =
    CountThreads;
