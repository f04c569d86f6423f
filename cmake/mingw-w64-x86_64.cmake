# Cross-compiles the 64-bit Windows program with MinGW-w64: cmake --preset windows. The compiler
# is looked for by name, or given: -DCMAKE_CXX_COMPILER=/full/path/to/it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

if(CMAKE_CXX_COMPILER)
  set(BOAST_MINGW_CXX "${CMAKE_CXX_COMPILER}")
else()
  include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-names.cmake")
  find_program(BOAST_MINGW_CXX NAMES ${BOAST_MINGW_CXX_NAMES})
  if(NOT BOAST_MINGW_CXX)
    message(FATAL_ERROR "${BOAST_MINGW_MISSING}")
  endif()
  set(CMAKE_CXX_COMPILER "${BOAST_MINGW_CXX}")
endif()
# Each try_compile reads this file again, in a project that does not know the compiler yet: it is
# handed the one chosen here, which need not be on PATH.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BOAST_MINGW_CXX)
