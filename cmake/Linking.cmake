# How boast is linked, and whether the result is standalone: whether it needs nothing beyond what
# every system of its kind has (the C library on Linux and the BSDs; KERNEL32 and the C runtime on
# Windows; the system's own libraries on macOS). Only a standalone program is packaged: the package
# target of any other build fails and says what to install. boast_link_program, at the end, does it.
#
# The ways of linking are tried in order, each by a test link before it is used; the first that
# links is taken. By the target system and the style of the compiler driver:
# - ELF systems (Linux, the BSDs), GCC-style driver: a static PIE, which needs nothing of the
#   system and keeps address space randomisation; else the C++ runtime linked in, which needs the
#   C library alone; else the ordinary link, which is not standalone.
# - Windows, GCC-style driver (MinGW-w64): -static; else the ordinary link, which is not
#   standalone. Linking only the C++ runtime in would gain nothing: where -static fails, it is
#   for want of a static library (winpthreads, say) that the program would then load as a DLL.
# - Windows, MSVC-style driver (MSVC, clang-cl): the static C and C++ runtime.
# - macOS: the ordinary link; Apple's toolchain has no static C library, and libc++ is part of
#   the system.
# BOAST_LINK_STATIC=OFF asks for the ordinary link everywhere, as distributions want it.
#
# Configure says in one line which way it took and why. A way that links is remembered in the
# cache; one that does not is tried again at the next configure, so that installing the library
# it missed and configuring again is enough.
#
# Release programs are stripped at link time wherever the driver takes -s, so that the program
# built is the one packaged, and Windows programs carry no link time: the same sources and tools
# then give the same bytes.
option(BOAST_LINK_STATIC "Link the C and C++ runtimes into boast where the toolchain can" ON)

# GCC's style of options, as GCC and Clang take them, but not clang-cl. CMake 3.26 and later
# names the front end of every compiler; older ones only of those that have two (Clang), so
# there an unnamed one is taken to be GCC's own, by the compiler's ID: the one place where that
# decides.
if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT)
  string(COMPARE EQUAL "${CMAKE_CXX_COMPILER_FRONTEND_VARIANT}" GNU BOAST_GNU_DRIVER)
else()
  string(COMPARE EQUAL "${CMAKE_CXX_COMPILER_ID}" GNU BOAST_GNU_DRIVER)
endif()

# Tries to link a program of the same kind as boast, writing to std::cout, with the compile
# option and the link options that follow; sets `result` to TRUE or FALSE, and `missing` to what
# the linker could not find ("-lc", say), or to "" where it did not say. Linking std::cout, not
# an empty main, pulls in the C++ runtime for real: an archive that is there but cannot go into
# this kind of program fails here, not later. `cache_name` remembers a success.
function(boast_try_link cache_name result missing compile_option)
  if(${cache_name})
    set(${result} TRUE PARENT_SCOPE)
    set(${missing} "" PARENT_SCOPE)
    return()
  endif()
  set(source "${CMAKE_BINARY_DIR}/CMakeFiles/boast_link_check.cpp")
  file(WRITE "${source}"
       "#include <iostream>\nint main() { std::cout << \"line\" << std::endl; }\n")
  # A name of this check's own: try_compile may leave its result in the cache, where a caller's
  # variable of the same name would hide it.
  try_compile(${cache_name}_TRIED "${CMAKE_BINARY_DIR}/CMakeFiles/${cache_name}" "${source}"
    COMPILE_DEFINITIONS ${compile_option}
    LINK_OPTIONS ${ARGN}
    OUTPUT_VARIABLE output)
  set(linked "${${cache_name}_TRIED}")
  unset(${cache_name}_TRIED CACHE)
  set(${result} ${linked} PARENT_SCOPE)
  if(linked)
    set(${cache_name} TRUE CACHE INTERNAL "boast links with ${ARGN}")
    set(${missing} "" PARENT_SCOPE)
    return()
  endif()
  # GNU ld and gold, lld, and Apple's ld, in that order.
  string(REGEX MATCHALL "(cannot find|unable to find library|library not found for) [^ :\r\n]+"
         found "${output}")
  list(TRANSFORM found REPLACE "^.* " "")
  list(REMOVE_DUPLICATES found)
  list(JOIN found " " found)
  set(${missing} "${found}" PARENT_SCOPE)
endfunction()

# "-static-pie (cannot find -lc)": a way of linking, with what it missed where the linker said.
function(boast_failed_way out way missing)
  if(missing)
    set(${out} "${way} (cannot find ${missing})" PARENT_SCOPE)
  else()
    set(${out} "${way}" PARENT_SCOPE)
  endif()
endfunction()

# The target and the object and static libraries of ours that go into it: what a way of linking
# may need to compile in its own way too.
function(boast_program_parts target out)
  set(parts ${target})
  get_target_property(libraries ${target} LINK_LIBRARIES)
  foreach(library IN LISTS libraries)
    if(TARGET ${library})
      get_target_property(type ${library} TYPE)
      if(type MATCHES "^(OBJECT|STATIC)_LIBRARY$")
        list(APPEND parts ${library})
      endif()
    endif()
  endforeach()
  set(${out} ${parts} PARENT_SCOPE)
endfunction()

# boast_link_program(TARGET STANDALONE WAY REFUSAL): links the program TARGET in the first way
# that links here, and sets STANDALONE to whether the result is standalone, WAY to the way taken
# and why (as configure's "Linking boast:" line says it), and REFUSAL to what the package target
# says when the program is not standalone: what did not link, and what to install for it ("" for
# a standalone program). Call it once the target's libraries are linked.
function(boast_link_program target standalone_out way_out refusal_out)
  boast_program_parts(${target} parts)
  set(standalone FALSE)
  set(missing_for_package "")
  if(NOT BOAST_LINK_STATIC)
    set(standalone "${APPLE}")
    set(way "the ordinary link (BOAST_LINK_STATIC is OFF)")
  elseif(BOAST_SANITIZE)
    set(way "the ordinary link (the sanitizers' runtimes are shared libraries)")
  elseif(WIN32 AND MSVC)
    set_property(TARGET ${parts} PROPERTY
      MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
    set(standalone TRUE)
    set(way "the static C and C++ runtime")
  elseif(APPLE)
    set(standalone TRUE)
    set(way "the ordinary link (macOS has no static C library)")
  elseif(BOAST_GNU_DRIVER AND WIN32)
    boast_try_link(BOAST_LINK_CHECK_STATIC linked missing "" -static)
    if(linked)
      target_link_options(${target} PRIVATE -static)
      set(standalone TRUE)
      set(way "a static program (-static)")
    else()
      set(missing_for_package "${missing}")
      boast_failed_way(failed -static "${missing}")
      set(way "the ordinary link, as ${failed} does not link here")
    endif()
  elseif(BOAST_GNU_DRIVER AND UNIX)
    boast_try_link(BOAST_LINK_CHECK_STATIC_PIE linked missing -fPIE -static-pie)
    if(linked)
      target_link_options(${target} PRIVATE -static-pie)
      set_property(TARGET ${parts} PROPERTY POSITION_INDEPENDENT_CODE ON)
      set(standalone TRUE)
      set(way "a static PIE (-static-pie)")
    else()
      boast_failed_way(failed_pie -static-pie "${missing}")
      set(runtime -static-libstdc++ -static-libgcc)
      list(JOIN runtime " " runtime_text)
      boast_try_link(BOAST_LINK_CHECK_STATIC_RUNTIME linked missing "" ${runtime})
      if(linked)
        target_link_options(${target} PRIVATE ${runtime})
        set(standalone TRUE)
        set(way "the C++ runtime linked in (${runtime_text}), as ${failed_pie} does not link here")
      else()
        set(missing_for_package "${missing}")
        boast_failed_way(failed_runtime "${runtime_text}" "${missing}")
        set(way "the ordinary link, as neither ${failed_pie} nor ${failed_runtime} links here")
      endif()
    endif()
  else()
    set(way "the ordinary link (no static link is known for this toolchain)")
  endif()
  message(STATUS "Linking boast: ${way}")

  set(refusal "")
  if(NOT standalone)
    if(WIN32 AND missing_for_package MATCHES "-l(win)?pthread")
      set(install_hint "Install the static winpthreads library of MinGW-w64 (libwinpthread.a, in "
                       "Fedora's mingw64-winpthreads-static), then configure again.")
    elseif(missing_for_package MATCHES "-l(std|sup)c\\+\\+")
      set(install_hint "Install the static C++ library (libstdc++.a, in Fedora's and RHEL's "
                       "libstdc++-static), then configure again.")
    elseif(missing_for_package)
      set(install_hint "Install the static libraries that the linker could not find "
                       "(${missing_for_package}), then configure again.")
    else()
      set(install_hint "Package a build that links statically instead: see cmake/Linking.cmake.")
    endif()
    string(CONCAT refusal
           "No package is made of this build: a package must run with nothing beside it, and "
           "this boast needs libraries that not every system has. Configure chose ${way}. "
           ${install_hint})
  endif()

  if(BOAST_GNU_DRIVER AND NOT APPLE)
    target_link_options(${target} PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
  endif()
  if(WIN32 AND BOAST_GNU_DRIVER)
    target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
  elseif(WIN32 AND MSVC)
    foreach(part IN LISTS parts)
      target_compile_options(${part} PRIVATE /Brepro)
    endforeach()
    target_link_options(${target} PRIVATE /Brepro)
  endif()

  set(${standalone_out} ${standalone} PARENT_SCOPE)
  set(${way_out} "${way}" PARENT_SCOPE)
  set(${refusal_out} "${refusal}" PARENT_SCOPE)
endfunction()
