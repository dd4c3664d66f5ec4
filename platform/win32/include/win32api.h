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

#  ifdef __cplusplus
extern "C" {
#  endif

// Debugger output: the message goes to standard error; a debugger is "present" when the
// process is being traced.
WIN32API_EXPORT void WINAPI OutputDebugStringA(LPCSTR message);
WIN32API_EXPORT BOOL WINAPI IsDebuggerPresent(void);
WIN32API_EXPORT void WINAPI DebugBreak(void);

#  ifdef __cplusplus
}
#  endif
#endif
