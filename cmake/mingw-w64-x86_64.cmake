# Cross-compiles the 64-bit Windows program with MinGW-w64: cmake --preset windows
# Debian names its compiler by thread model (g++-mingw-w64-x86-64-posix or -win32); most other
# distributions ship the plain name. The program starts no threads, so either model serves.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

if(NOT CMAKE_CXX_COMPILER)
  find_program(BOAST_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++
                                     x86_64-w64-mingw32-g++-win32)
  if(NOT BOAST_MINGW_CXX)
    message(FATAL_ERROR "No MinGW-w64 C++ compiler for x86_64 (x86_64-w64-mingw32-g++) was found "
                        "(Debian: g++-mingw-w64-x86-64-posix; Fedora: mingw64-gcc-c++)")
  endif()
  set(CMAKE_CXX_COMPILER "${BOAST_MINGW_CXX}")
endif()
