# Cross build for 32-bit Windows with mingw-w64 (i686, posix thread model); the test programs
# run under Wine.
#
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(DRAFTCORE_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${DRAFTCORE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DRAFTCORE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DRAFTCORE_MINGW_TRIPLE}-windres)

# Doubles are computed in SSE2 registers as on x86_64, not in the 80-bit x87 stack, so a
# tolerance test gives the same answer on both targets (SSE2 is also the floating-point model
# of the platform's own compilers for 32-bit code).  Callers built by other compilers may enter
# with the stack aligned to 4 bytes only: functions that keep 16-byte values on the stack
# realign it themselves.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")

# Headers, libraries and packages come from the target's root only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${DRAFTCORE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's runtime (libgcc, libstdc++, winpthread) is linked into every module, so a DLL
# or test program runs with nothing beside it but the system DLLs.  Nothing of that runtime
# crosses a module boundary: the interfaces pass plain records and C streams, and the C
# runtime itself (msvcrt) stays one shared DLL.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test discovery and ctest run the programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine_run.sh")
