// The module entry of the built server: DllMain on Windows; elsewhere the loader's constructor
// and destructor hooks of the shared library, with the address of a value of the module as its
// handle.
#include "automation/automation.h"

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    return MarkupsModuleEntry(module, reason, reserved);
}
#else
namespace {
const char g_moduleAnchor = 0;
HMODULE ThisModule()
{
    return reinterpret_cast<HMODULE>(const_cast<char*>(&g_moduleAnchor));
}
__attribute__((constructor)) void AttachProcess()
{
    MarkupsModuleEntry(ThisModule(), DLL_PROCESS_ATTACH, nullptr);
}
__attribute__((destructor)) void DetachProcess()
{
    MarkupsModuleEntry(ThisModule(), DLL_PROCESS_DETACH, nullptr);
}
}  // namespace
#endif
