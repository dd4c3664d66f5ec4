// The module: live-object and lock counters, the module entry's work, and the allocation gate
// through which tests make the server's own allocations fail.
#include "automation/automation.h"

namespace {
LONG g_objectCount = 0;
LONG g_lockCount = 0;
long g_failAllocationIn = 0;
}  // namespace

LONG GetObjectCount()
{
    return g_objectCount;
}
LONG GetLockCount()
{
    return g_lockCount;
}
void IncrementObjectCount()
{
    ++g_objectCount;
}
void DecrementObjectCount()
{
    --g_objectCount;
}
void IncrementLockCount()
{
    ++g_lockCount;
}
void DecrementLockCount()
{
    --g_lockCount;
}

namespace markups {
bool AllocationAllowed()
{
    if (g_failAllocationIn == 0)
        return true;
    return --g_failAllocationIn != 0;
}
void FailAllocation(long k)
{
    g_failAllocationIn = k;
}
}  // namespace markups

// Process attach registers the module's type information under the id the application gives;
// its result is not examined, as the module works without it until an object needs dispatch.
BOOL MarkupsModuleEntry(HMODULE module, DWORD reason, void*)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH: {
        GUID library = {};
        GetTypeLibraryId(&library);
        AttachModuleTypeInfo(&library, 1, 0, module, 0, 0);
        return TRUE;
    }
    case DLL_PROCESS_DETACH:
        DetachModuleTypeInfo(module);
        return TRUE;
    case DLL_THREAD_ATTACH:
    case DLL_THREAD_DETACH:
        return TRUE;
    default:
        return FALSE;
    }
}
