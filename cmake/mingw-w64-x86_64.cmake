# Cross-building for 64-bit Windows with Debian's mingw-w64, the posix-threads flavour.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

# Hardened as Debian hardens its own programs, as far as mingw-w64 goes: the stack protector
# (its runtime, libssp, linked in statically with the rest) and fortified string and memory
# calls. ASLR with a relocation table, high-entropy addresses and NX are the linker's defaults
# already. Control-flow guard is not in this toolchain.
set(CMAKE_C_FLAGS_INIT "-fstack-protector-strong -D_FORTIFY_SOURCE=2")
set(CMAKE_CXX_FLAGS_INIT "-fstack-protector-strong -D_FORTIFY_SOURCE=2")

# Libraries and headers come from the Windows side only: mingw-w64's own, and the roots that
# CMAKE_FIND_ROOT_PATH names already (the freeglut built for Windows, see the windows preset).
# Programs run here come from this machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# This machine's pkg-config knows only its own libraries.
set(ENV{PKG_CONFIG_LIBDIR} "")
