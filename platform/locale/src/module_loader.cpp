// The KERNEL32 module services over the dynamic loader.  A module handle is the address at
// which the module is mapped (as on Windows); the loader's own handles of the modules loaded
// here are kept in a small table so that FreeLibrary and GetProcAddress can reach them.
#include "localekit.h"

#if !defined(_WIN32)

#  include <dlfcn.h>
#  include <link.h>
#  include <unistd.h>

#  include <cstring>
#  include <string>

namespace {

struct LoadedModule {
    HMODULE base;
    void* loaderHandle;
    int references;
};

// Plain storage: it must outlive the destructors of the libraries that free modules at exit.
constexpr int kMaxModules = 64;
LoadedModule g_modules[kMaxModules];

LoadedModule* findLoaded(HMODULE base)
{
    if (!base)
        return nullptr;
    for (LoadedModule& entry : g_modules)
        if (entry.base == base && entry.loaderHandle)
            return &entry;
    return nullptr;
}

// The path of the running program's folder, with its trailing '/'.
std::string programFolder()
{
    char path[4096];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    std::string folder(path, static_cast<size_t>(length));
    size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

}  // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    std::string path = fileName;
    if (path.find('/') == std::string::npos)
        path = programFolder() + path;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    // The load address of a shared object (linked at 0) is where its first page is mapped.
    link_map* map = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || map->l_addr == 0) {
        ::dlclose(handle);
        return nullptr;
    }
    HMODULE base = reinterpret_cast<HMODULE>(map->l_addr);
    if (LoadedModule* loaded = findLoaded(base)) {
        ++loaded->references;
        ::dlclose(handle);  // the table's handle already holds the module
        return base;
    }
    for (LoadedModule& entry : g_modules)
        if (!entry.loaderHandle) {
            entry = LoadedModule{base, handle, 1};
            return base;
        }
    ::dlclose(handle);
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE module)
{
    LoadedModule* loaded = findLoaded(module);
    if (!loaded)
        return FALSE;
    if (--loaded->references == 0) {
        void* handle = loaded->loaderHandle;
        *loaded = LoadedModule{nullptr, nullptr, 0};
        ::dlclose(handle);
    }
    return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName)
{
    LoadedModule* loaded = findLoaded(module);
    if (!loaded || !procName)
        return nullptr;
    void* symbol = ::dlsym(loaded->loaderHandle, procName);
    FARPROC proc = nullptr;
    static_assert(sizeof proc == sizeof symbol, "function and data pointers differ");
    std::memcpy(&proc, &symbol, sizeof proc);
    return proc;
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    if (!fileName || size == 0)
        return 0;
    std::string path;
    if (!module) {
        char exe[4096];
        ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (length <= 0)
            return 0;
        path.assign(exe, static_cast<size_t>(length));
    } else {
        Dl_info info{};
        if (!::dladdr(reinterpret_cast<void*>(module), &info) || !info.dli_fname ||
            info.dli_fbase != static_cast<void*>(module))
            return 0;
        path = info.dli_fname;
    }
    size_t copied = path.size() < size - 1 ? path.size() : size - 1;
    std::memcpy(fileName, path.data(), copied);
    fileName[copied] = '\0';
    return static_cast<DWORD>(copied);
}

BOOL WINAPI GetModuleHandleExA(DWORD flags, LPCSTR moduleName, HMODULE* module)
{
    if (!module)
        return FALSE;
    *module = nullptr;
    if (!(flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) || !moduleName)
        return FALSE;
    Dl_info info{};
    if (!::dladdr(moduleName, &info) || !info.dli_fbase)
        return FALSE;
    *module = static_cast<HMODULE>(info.dli_fbase);
    return TRUE;
}

#endif
