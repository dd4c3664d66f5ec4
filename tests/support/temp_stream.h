// A temporary stream for tests: open for reading and writing in binary mode, positioned at its
// start, gone once closed with fclose.  Null only when the system refuses a file.
//
// On Windows the runtime's tmpfile() takes its name from the clock and re-creates the file
// without exclusive create, so two test processes starting together can be handed the same
// name and one of them gets a null stream.  Here every stream has a name of its own (process
// id, a per-process counter and the clock), is created exclusively (a name already taken is
// passed over) and is deleted by the system when its handle closes, even when the test dies.
// Elsewhere tmpfile() is sound and is used as is.
#pragma once

#include <cstdio>

#ifdef _WIN32
#  include <windows.h>

#  include <fcntl.h>
#  include <io.h>

#  include <atomic>
#  include <cstdint>
#endif

namespace draftcore_test {

inline std::FILE* OpenTempStream()
{
#ifdef _WIN32
    char dir[MAX_PATH + 1] = {0};
    const DWORD length = GetTempPathA(sizeof dir, dir);
    if (length == 0 || length > MAX_PATH)
        return nullptr;
    static std::atomic<unsigned long> counter{0};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[MAX_PATH + 80] = {0};
        std::snprintf(name, sizeof name, "%sdraftcore-%lu-%lu-%lu.tmp", dir,
                      static_cast<unsigned long>(GetCurrentProcessId()), ++counter,
                      static_cast<unsigned long>(GetTickCount()));
        HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED)
                continue;
            return nullptr;
        }
        const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_RDWR | _O_BINARY);
        if (fd == -1) {
            CloseHandle(h);
            return nullptr;
        }
        std::FILE* f = _fdopen(fd, "w+b");
        if (f == nullptr)
            _close(fd);
        return f;
    }
    return nullptr;
#else
    return std::tmpfile();
#endif
}

}  // namespace draftcore_test
