// Attaching the resource library that suits the user's locale, and reading its strings.
#include "localekit.h"

#include <cstring>
#include <string>

namespace {

#if defined(_WIN32)
const char kSlash[] = "\\";
#else
const char kSlash[] = "/";
#endif

// The user's language code ("de" for de_DE) from the Windows locale name of its LCID's
// primary language, or "" when it has none we know.
std::string userLanguageFolder()
{
    struct Language {
        unsigned primary;
        const char* code;
    };
    static const Language kLanguages[] = {
        {0x09, "en"}, {0x07, "de"}, {0x0C, "fr"}, {0x0A, "es"}, {0x10, "it"}, {0x13, "nl"}, {0x16, "pt"},
        {0x19, "ru"}, {0x15, "pl"}, {0x05, "cs"}, {0x1B, "sk"}, {0x1D, "sv"}, {0x06, "da"}, {0x14, "nb"},
        {0x0B, "fi"}, {0x1F, "tr"}, {0x08, "el"}, {0x0E, "hu"}, {0x18, "ro"}, {0x22, "uk"}, {0x11, "ja"},
        {0x04, "zh"}, {0x12, "ko"}, {0x0D, "he"}, {0x1E, "th"}, {0x55, "my"},
    };
    // The low ten bits of an LCID are its primary language: 0x0407 and 0x0807 both give 0x07,
    // hence "de". LOCALE_INVARIANT gives 0x7F, which is not in the table, so the result is empty.
    unsigned primary = static_cast<unsigned>(GetUserDefaultLCID()) & 0x3FFu;
    for (const Language& language : kLanguages)
        if (language.primary == primary)
            return language.code;
    return std::string();
}

std::string folderOf(HINSTANCE module)
{
    char path[4096];
    DWORD length = GetModuleFileNameA(module, path, sizeof path);
    // A path that fills the buffer may have been cut short and would name the wrong folder, so it
    // counts as a failure.
    if (length == 0 || length >= sizeof path - 1)
        return std::string();
    std::string folder(path, length);
    size_t slash = folder.find_last_of("/\\");
    // The separator is kept so that a name can be appended directly: "/opt/app/lib.so" gives
    // "/opt/app/".
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

}  // namespace

HINSTANCE AttachLocaleResDLL(HINSTANCE module, LPCSTR name, int, int, int)
{
    if (!name || !*name)
        return nullptr;
    std::string folder = folderOf(module);
    // Without a folder the bare name would be left to the loader's own search, so nothing is
    // loaded.
    if (folder.empty())
        return nullptr;
    std::string language = userLanguageFolder();
    if (!language.empty()) {
        // For a German user, "/opt/app/" and "res.so" give "/opt/app/de/res.so". If that does not
        // load, the plain folder is tried next.
        std::string localized = folder + language + kSlash + name;
        if (HMODULE found = LoadLibraryA(localized.c_str()))
            return found;
    }
    std::string beside = folder + name;
    return LoadLibraryA(beside.c_str());
}

const char16_t* LoadResourceString(HINSTANCE module, unsigned id)
{
    if (!module)
        return nullptr;
    FARPROC proc = GetProcAddress(module, LOCALEKIT_RSX_ENTRY);
    if (!proc)
        return nullptr;
    RsxFindStringProc find = nullptr;
    static_assert(sizeof find == sizeof proc, "entry pointers differ");
    // Copying the bytes changes the function pointer's type without a cast, which needs both
    // pointers to be of equal size.
    std::memcpy(&find, &proc, sizeof find);
    return find(id);
}
