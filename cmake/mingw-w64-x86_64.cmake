# Cross-compiles the 64-bit Windows program with MinGW-w64: cmake --preset windows
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

if(NOT CMAKE_CXX_COMPILER)
  include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-names.cmake")
  find_program(BOAST_MINGW_CXX NAMES ${BOAST_MINGW_CXX_NAMES})
  if(NOT BOAST_MINGW_CXX)
    message(FATAL_ERROR "No MinGW-w64 C++ compiler for x86_64 (x86_64-w64-mingw32-g++) was found "
                        "(Debian: g++-mingw-w64-x86-64-posix; Fedora: mingw64-gcc-c++)")
  endif()
  set(CMAKE_CXX_COMPILER "${BOAST_MINGW_CXX}")
endif()
