# Cross-builds the Win32 units (win32/) and their tests for Windows x64 with
# Debian's mingw-w64: cmake -S win32 -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# Qt for Windows is not at hand, so nothing else is built this way.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LV_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${LV_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LV_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime linked in, so the programs run under Wine without its DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
