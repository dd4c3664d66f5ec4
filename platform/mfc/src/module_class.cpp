// The module objects of the loaded libraries, and their start and stop.
#include "classlib.h"

#include <cstring>

namespace {

// Plain storage: modules register while libraries are loaded and unloaded, before and after
// any object of this library could be made or destroyed.
constexpr int kMaxModules = 32;
COleControlModule* g_modules[kMaxModules];
bool g_failNextInit = false;

}  // namespace

COleControlModule::COleControlModule(const char* name) : m_pszAppName(name), m_hInstance(nullptr)
{
    for (COleControlModule*& slot : g_modules)
        if (!slot) {
            slot = this;
            break;
        }
}

COleControlModule::~COleControlModule()
{
    for (COleControlModule*& slot : g_modules)
        if (slot == this)
            slot = nullptr;
}

BOOL COleControlModule::InitInstance()
{
    if (g_failNextInit) {
        g_failNextInit = false;
        return FALSE;
    }
    return TRUE;
}

int COleControlModule::ExitInstance()
{
    return 0;
}

COleControlModule* AfxFindModule(const char* name)
{
    if (!name)
        return nullptr;
    for (COleControlModule* module : g_modules)
        if (module && module->m_pszAppName && std::strcmp(module->m_pszAppName, name) == 0)
            return module;
    return nullptr;
}

void AfxFailNextInitInstance(void)
{
    g_failNextInit = true;
}

BOOL AfxModuleAttach(COleControlModule* module)
{
    if (!module)
        return FALSE;
    if (!module->m_hInstance) {
        HMODULE handle = nullptr;
        if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               reinterpret_cast<LPCSTR>(module), &handle))
            module->m_hInstance = handle;
    }
    return module->InitInstance();
}

int AfxModuleDetach(COleControlModule* module)
{
    return module ? module->ExitInstance() : 0;
}
