// localekit: what the libraries ask of the user's locale and of the module loader.
//
// Three groups:
//  - the Windows locale queries GetUserDefaultLCID and GetLocaleInfoA, with the LCID, LCTYPE
//    and LOCALE_* names and widths of the Windows headers;
//  - the KERNEL32 module services LoadLibraryA, FreeLibrary, GetProcAddress,
//    GetModuleFileNameA and GetModuleHandleExA, with HINSTANCE/HMODULE;
//  - AttachLocaleResDLL, which finds and loads the resource library that suits the user's
//    locale, and LoadResourceString, which reads one entry of its string table.
//
// On Windows the first two groups are the real KERNEL32 functions of <windows.h>.  Elsewhere
// they are answered here: the locale from the process's POSIX locale settings (LC_ALL, then
// LC_NUMERIC for numbers and LC_MEASUREMENT for the measurement system, then LANG), modules
// through the dynamic loader, a module handle being the address at which the module is
// mapped, as on Windows.
//
// A resource library of this layer is a loadable module that exports one C function,
// RsxFindString (see LOCALEKIT_RSX_ENTRY below), answering the text of a string id; the
// library is the same on both targets.
#pragma once

#include "win32api.h"

#if defined(_WIN32)
#  if defined(PLATFORM_LOCALE_BUILDING)
#    define LOCALEKIT_API __declspec(dllexport)
#  else
#    define LOCALEKIT_API __declspec(dllimport)
#  endif
#else
#  define LOCALEKIT_API __attribute__((visibility("default")))
#endif

#if !defined(_WIN32)
#  include <stdint.h>

typedef uint32_t LCID;
typedef uint32_t LCTYPE;
typedef uint32_t UINT;
typedef int INT;
#  ifndef DRAFTCORE_HINSTANCE_DEFINED
#    define DRAFTCORE_HINSTANCE_DEFINED
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
#  endif
typedef int (*FARPROC)(void);

// Locale identifiers and the settings this layer answers.
#  define LOCALE_USER_DEFAULT 0x0400u
#  define LOCALE_SYSTEM_DEFAULT 0x0800u
#  define LOCALE_INVARIANT 0x007Fu
#  define LOCALE_IMEASURE 0x0000000Du /* "0" metric, "1" US */
#  define LOCALE_SDECIMAL 0x0000000Eu /* decimal separator */
#  define LOCALE_IDIGITS 0x00000011u  /* digits after the decimal separator */
#  define LOCALE_ILZERO 0x00000012u   /* "1" writes a zero before the separator */

#  define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002u
#  define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004u

#  ifdef __cplusplus
extern "C" {
#  endif

// The user's locale: its identifier, taken from the locale that LC_NUMERIC names (LC_ALL
// first, LANG last); LOCALE_INVARIANT for "C", "POSIX" and names this layer does not know.
LOCALEKIT_API LCID WINAPI GetUserDefaultLCID(void);

// One setting of a locale as text.  For the user's LCID (or LOCALE_USER_DEFAULT) the
// measurement system comes from LC_MEASUREMENT and the number settings from LC_NUMERIC.
// Returns the characters written with the NUL; with cchData 0 the size needed, writing
// nothing; 0 when the buffer is too small or the setting is not one of LOCALE_IMEASURE,
// LOCALE_SDECIMAL, LOCALE_IDIGITS and LOCALE_ILZERO (the buffer is then not written).
LOCALEKIT_API int WINAPI GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int cchData);

// Module services.  LoadLibraryA takes a path (a name without a folder is looked for beside
// the program) and answers null when the module cannot be loaded; FreeLibrary releases a
// module loaded by LoadLibraryA (FALSE for any other handle); GetProcAddress finds an
// exported function of a module loaded by LoadLibraryA; GetModuleFileNameA writes the path of
// a module (null: the program) truncated to the buffer, answering its length or 0;
// GetModuleHandleExA with GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS names the module that holds
// an address (the reference count is never changed here).
LOCALEKIT_API HMODULE WINAPI LoadLibraryA(LPCSTR fileName);
LOCALEKIT_API BOOL WINAPI FreeLibrary(HMODULE module);
LOCALEKIT_API FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
LOCALEKIT_API DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
LOCALEKIT_API BOOL WINAPI GetModuleHandleExA(DWORD flags, LPCSTR moduleName, HMODULE* module);

#  ifdef __cplusplus
}
#  endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The entry point that every resource library exports: the NUL-terminated UTF-16 text of a
// string id, or null when the table has no such entry.
#define LOCALEKIT_RSX_ENTRY "RsxFindString"
typedef const char16_t* (*RsxFindStringProc)(unsigned id);

// Loads the resource library `name` that suits the user's locale, looking first in the
// folder of the user's language beside `module` (for "de_DE" the folder "de"), then beside
// `module` itself.  `module` is the handle of the library that owns the resources.  The three
// trailing arguments are the search options of the callers (3, 0, 1: language folder, then
// the module's own folder, no fallback to the program's folder); they are accepted and this
// layer always searches as described.  Answers the handle, which the caller releases with
// FreeLibrary, or null when no such library loads.
LOCALEKIT_API HINSTANCE AttachLocaleResDLL(HINSTANCE module, LPCSTR name, int searchKind, int reserved,
                                           int useModuleFolder);

// The text of string `id` in a resource library loaded by AttachLocaleResDLL: null when the
// module is null, exports no table, or has no such string.  The text lives as long as the
// module stays loaded.
LOCALEKIT_API const char16_t* LoadResourceString(HINSTANCE module, unsigned id);

// For tests: answer the locale queries as if the user's POSIX locale were `numericLocale` for
// numbers and `measurementLocale` for the measurement system ("en_US.UTF-8", "de_DE", ...;
// null for either restores the process's own settings).  Answers TRUE when the queries
// follow the override, FALSE where the queries are the system's own (Windows).
LOCALEKIT_API BOOL LocaleKitOverrideUserLocale(const char* numericLocale, const char* measurementLocale);

#ifdef __cplusplus
}
#endif
