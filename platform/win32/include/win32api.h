// The Windows types and the KERNEL32/ADVAPI32 functions that the libraries use.
// On Windows this is the real <windows.h>; elsewhere it is our own layer with the same
// names and widths (LONG and DWORD are 32 bits wide on every build), so code above it
// cannot tell which it got.
#pragma once

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#else
#  include <stdint.h>

#  if defined(PLATFORM_WIN32_BUILDING)
#    define WIN32API_EXPORT __attribute__((visibility("default")))
#  else
#    define WIN32API_EXPORT
#  endif
#  define WINAPI

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t BOOL;
typedef int32_t HRESULT;
typedef char CHAR;
typedef float FLOAT;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef BYTE* LPBYTE;
typedef const BYTE* LPCBYTE;
typedef DWORD* LPDWORD;
typedef void* LPVOID;
typedef LONG LSTATUS;
typedef DWORD REGSAM;

#  ifndef TRUE
#    define TRUE 1
#  endif
#  ifndef FALSE
#    define FALSE 0
#  endif

typedef uintptr_t ULONG_PTR;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef double DOUBLE;
// Wide characters are UTF-16 code units, as on Windows (wchar_t is 32 bits wide here).
typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;

// A loaded module.  Here the value is whatever the loader of the module hands its entry.
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;

// The reasons a module entry is called for.
#  define DLL_PROCESS_DETACH 0
#  define DLL_PROCESS_ATTACH 1
#  define DLL_THREAD_ATTACH 2
#  define DLL_THREAD_DETACH 3

// Registry handles: the predefined root keys are fixed sentinel values; every other handle is
// one that RegCreateKeyExA or RegOpenKeyExA gave out and RegCloseKey has not yet closed.
typedef struct HKEY__* HKEY;
typedef HKEY* PHKEY;
#  define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Result codes (the Win32 error numbers).
#  define ERROR_SUCCESS 0L
#  define ERROR_FILE_NOT_FOUND 2L
#  define ERROR_ACCESS_DENIED 5L
#  define ERROR_INVALID_HANDLE 6L
#  define ERROR_OUTOFMEMORY 14L
#  define ERROR_INVALID_PARAMETER 87L
#  define ERROR_MORE_DATA 234L
#  define ERROR_KEY_DELETED 1018L

// Value types.
#  define REG_NONE 0
#  define REG_SZ 1
#  define REG_EXPAND_SZ 2
#  define REG_BINARY 3
#  define REG_DWORD 4

#  define REG_OPTION_NON_VOLATILE 0x00000000L
#  define REG_CREATED_NEW_KEY 0x00000001L
#  define REG_OPENED_EXISTING_KEY 0x00000002L

// Access rights.  The store of this layer belongs to the user alone, so it grants every
// right asked for; they are kept for the signatures.
#  define KEY_QUERY_VALUE 0x0001
#  define KEY_SET_VALUE 0x0002
#  define KEY_CREATE_SUB_KEY 0x0004
#  define KEY_ENUMERATE_SUB_KEYS 0x0008
#  define KEY_READ 0x20019
#  define KEY_WRITE 0x20006
#  define KEY_ALL_ACCESS 0xF003F

#  ifdef __cplusplus
extern "C" {
#  endif

// Per-user registry (HKEY_CURRENT_USER only).  The store is one file, by default
// $XDG_CONFIG_HOME/draftcore/registry (~/.config/draftcore/registry when XDG_CONFIG_HOME is
// not set); the environment variable DRAFTCORE_REGISTRY names another file instead, which is
// how tests keep away from the user's own store.  Every call reads the file afresh and every
// change rewrites it whole through a temporary file and a rename, so a crash never leaves a
// half-written store; a file that does not parse is taken as an empty store.  Key and value
// names compare without regard to ASCII case, as on Windows.  Values keep their type and
// their bytes exactly as they were set.
//   RegCreateKeyExA   opens the key, creating it and the keys above it when missing;
//                     *lpdwDisposition (when not null) tells REG_CREATED_NEW_KEY or
//                     REG_OPENED_EXISTING_KEY.
//   RegOpenKeyExA     ERROR_FILE_NOT_FOUND when the key does not exist.
//   RegQueryValueExA  ERROR_FILE_NOT_FOUND for a missing value.  With lpData null, only the
//                     type and the size are told.  A buffer smaller than the value gives
//                     ERROR_MORE_DATA with the size needed in *lpcbData and nothing copied.
//   RegSetValueExA    stores cbData bytes of lpData under the name (creating or replacing).
//   RegDeleteValueA   ERROR_FILE_NOT_FOUND for a missing value.
//   RegDeleteKeyA     removes a key that has no subkeys, with its values.
//   RegCloseKey       closes a handle; the predefined root needs no closing.
// A handle whose key was deleted meanwhile gives ERROR_KEY_DELETED for its values; a handle
// that is not open gives ERROR_INVALID_HANDLE; a store that cannot be read or
// written gives ERROR_ACCESS_DENIED and changes nothing.
WIN32API_EXPORT LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                                               DWORD dwOptions, REGSAM samDesired,
                                               const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                               LPDWORD lpdwDisposition);
WIN32API_EXPORT LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                             PHKEY phkResult);
WIN32API_EXPORT LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                                LPBYTE lpData, LPDWORD lpcbData);
WIN32API_EXPORT LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                                              const BYTE* lpData, DWORD cbData);
WIN32API_EXPORT LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
WIN32API_EXPORT LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
WIN32API_EXPORT LSTATUS WINAPI RegCloseKey(HKEY hKey);

// Code-page conversions.  The ANSI code page of this layer (CP_ACP) is UTF-8, so a text may
// need more bytes than it has wide characters; CP_UTF8 is the same page by name.
// MultiByteToWideChar also reads the Windows code pages 874 and 1250 to 1258 (one byte a
// character; a byte the page leaves undefined reads as the code point of its value, as Windows
// reads the holes of 1252) and 932, 936, 949 and 950 (a lead byte and a trail byte; a pair the
// page does not define, or a lead byte at the end, reads as U+FFFD and takes one byte), through
// the C library's converters.  Other code pages and flags are refused (ERROR_INVALID_PARAMETER),
// as is a page whose converter the C library lacks.  As on Windows:
//   MultiByteToWideChar   cbMultiByte -1 converts up to and with the NUL; a wide size of 0
//                         asks for the number of wide characters needed.  Malformed input
//                         becomes U+FFFD.
//   WideCharToMultiByte   cchWideChar -1 likewise; a byte size of 0 asks for the bytes needed.
//                         An unpaired surrogate becomes U+FFFD; the default-character arguments
//                         must be null.
// Both return 0 with ERROR_INSUFFICIENT_BUFFER when the output is too small (what fitted is
// written), and 0 with ERROR_INVALID_PARAMETER for a null input; GetLastError tells which.
#  define CP_ACP 0
#  define CP_UTF8 65001
#  define ERROR_INSUFFICIENT_BUFFER 122L
WIN32API_EXPORT int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                                               LPWSTR lpWideCharStr, int cchWideChar);
WIN32API_EXPORT int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                                               BOOL* lpUsedDefaultChar);
WIN32API_EXPORT DWORD WINAPI GetLastError(void);
WIN32API_EXPORT void WINAPI SetLastError(DWORD dwErrCode);

// Debugger output: the message goes to standard error; a debugger is "present" when the
// process is being traced.
WIN32API_EXPORT void WINAPI OutputDebugStringA(LPCSTR message);
WIN32API_EXPORT BOOL WINAPI IsDebuggerPresent(void);
WIN32API_EXPORT void WINAPI DebugBreak(void);

#  ifdef __cplusplus
}
#  endif
#endif
