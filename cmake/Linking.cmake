# How the program is linked, chosen by the target system and the style of the compiler driver,
# each way tried before it is used:
# - ELF systems (Linux, the BSDs): a static PIE, which needs none of the system's libraries and
#   keeps address space randomisation; else the C++ runtime linked in; else the ordinary link.
# - Windows with a GNU-style driver (MinGW-w64): -static, so that the program runs with nothing
#   beside it; else the C++ runtime linked in; else the ordinary link.
# - Windows with an MSVC-style driver (MSVC, clang-cl): the static C and C++ runtime.
# - macOS: the ordinary link; Apple's toolchain has no static C library.
# BOAST_LINK_STATIC=OFF asks for the ordinary link everywhere, as distributions want it.
#
# Release programs are stripped at link time wherever the driver takes -s, so that the program
# built is the one packaged, and Windows programs carry no link time: the same sources and
# tools then give the same bytes.
option(BOAST_LINK_STATIC "Link the C and C++ runtimes into boast where the toolchain can" ON)

# GCC's style of options, as GCC and Clang take them, but not clang-cl. CMake 3.26 and later
# names the front end of every compiler; older ones only of those that have two (Clang), so
# there an unnamed one is taken to be GCC's own.
if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT)
  string(COMPARE EQUAL "${CMAKE_CXX_COMPILER_FRONTEND_VARIANT}" GNU BOAST_GNU_DRIVER)
else()
  string(COMPARE EQUAL "${CMAKE_CXX_COMPILER_ID}" GNU BOAST_GNU_DRIVER)
endif()

include(CheckCXXSourceCompiles)

# Sets RESULT to whether a program of the same kind as boast, writing to std::cout, links with
# the options that follow. Linking std::cout, not an empty main, pulls in the C++ runtime for
# real: an archive that is there but cannot go into this kind of program fails here, not later.
function(boast_check_link result compile_option)
  set(CMAKE_REQUIRED_FLAGS "${compile_option}")
  set(CMAKE_REQUIRED_LINK_OPTIONS ${ARGN})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([=[
#include <iostream>
int main() { std::cout << "line" << std::endl; }
]=] ${result})
  set(${result} "${${result}}" PARENT_SCOPE)
endfunction()

set(boast_link "the ordinary link")
if(NOT BOAST_LINK_STATIC)
  set(boast_link "the ordinary link (BOAST_LINK_STATIC is OFF)")
elseif(BOAST_SANITIZE)
  set(boast_link "the ordinary link (the sanitizers' runtimes are shared libraries)")
elseif(WIN32 AND MSVC)
  set_property(TARGET boast_loop boast PROPERTY
    MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  set(boast_link "the static C and C++ runtime")
elseif(BOAST_GNU_DRIVER AND (WIN32 OR (UNIX AND NOT APPLE)))
  if(WIN32)
    set(whole_link -static)
    set(whole_link_compile "")
    set(whole_link_name "a static program (-static)")
  else()
    set(whole_link -static-pie)
    set(whole_link_compile -fPIE)
    set(whole_link_name "a static PIE (-static-pie)")
  endif()
  boast_check_link(BOAST_LINKS_WHOLE "${whole_link_compile}" ${whole_link})
  if(BOAST_LINKS_WHOLE)
    target_link_options(boast PRIVATE ${whole_link})
    if(whole_link_compile)
      set_property(TARGET boast_loop boast_posix_sleep PROPERTY POSITION_INDEPENDENT_CODE ON)
    endif()
    set(boast_link "${whole_link_name}")
  else()
    set(static_runtime -static-libstdc++ -static-libgcc)
    boast_check_link(BOAST_LINKS_STATIC_RUNTIME "" ${static_runtime})
    if(BOAST_LINKS_STATIC_RUNTIME)
      target_link_options(boast PRIVATE ${static_runtime})
      set(boast_link "the C++ runtime linked in (${whole_link} does not link here)")
    else()
      set(boast_link "the ordinary link (neither ${whole_link} nor the static C++ runtime links here)")
    endif()
  endif()
endif()
message(STATUS "Linking boast: ${boast_link}")

if(BOAST_GNU_DRIVER AND NOT APPLE)
  target_link_options(boast PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
endif()
if(WIN32 AND BOAST_GNU_DRIVER)
  target_link_options(boast PRIVATE -Wl,--no-insert-timestamp)
elseif(WIN32 AND MSVC)
  target_compile_options(boast_loop PRIVATE /Brepro)
  target_link_options(boast PRIVATE /Brepro)
endif()
