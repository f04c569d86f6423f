# How boast is linked, and whether the result is standalone: whether it needs nothing beyond what
# every system of its kind has (the C library on Linux and the BSDs; KERNEL32 and the C runtime on
# Windows). Only a standalone program is packaged: the package target of any other build fails
# and says what to install. This file decides that; the package target checks it, once, on the
# program built. boast_link_program, at the end, does it.
#
# The ways of linking are tried in order, each by a test link (CheckLinkerFlag) before it is
# used; the first that links is taken. By the target system and the style of the compiler driver:
# - ELF systems (Linux, the BSDs), GCC-style driver: a static PIE, which needs nothing of the
#   system and keeps address space randomisation; else the C++ runtime linked in, which needs the
#   C library alone; else the ordinary link, which is not standalone.
# - Windows, GCC-style driver (MinGW-w64): -static; else the ordinary link, which is not
#   standalone. Linking only the C++ runtime in would gain nothing: where -static fails, it is
#   for want of a static library (winpthreads, say) that the program would then load as a DLL.
# - Windows, MSVC-style driver (MSVC, clang-cl): the static C and C++ runtime.
# - macOS: the ordinary link; Apple's toolchain has no static C library. No macOS package is
#   made: configure and the package target say so.
# BOAST_LINK_STATIC=OFF asks for the ordinary link everywhere, as distributions want it.
#
# Where a way does not link, the compiler driver is asked for the static libraries that it needs
# (-print-file-name), to say which are missing. Configure says
# in one line which way it took and why. A way that links is remembered in the cache; one that
# does not is tried again at the next configure, so that installing the library it missed and
# configuring again is enough.
#
# The way taken also says what the package target must find in the program it packages
# (cmake/package.py reads it with the toolchain's readelf or objdump), and which library files go
# into it, which the package's record names by their packages.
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

include(CheckLinkerFlag)

# Sets `missing` to the static libraries among the files that follow that the compiler driver
# does not find, as the linker options that ask for them ("-lc -lstdc++"), or to "".
function(boast_missing_libraries missing)
  set(found "")
  foreach(file IN LISTS ARGN)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" "-print-file-name=${file}"
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT IS_ABSOLUTE "${path}")
      string(REGEX REPLACE "^lib(.*)\\.a$" "-l\\1" option "${file}")
      list(APPEND found "${option}")
    endif()
  endforeach()
  list(JOIN found " " found)
  set(${missing} "${found}" PARENT_SCOPE)
endfunction()

# Tries the link options `flags` (a list; with the compile option `compile_flag`, or ""),
# remembering a success in the cache entry `cache_name`, and sets `result`. Sets `failed` to the
# way with what it missed, as "-static-pie (cannot find -lc)": what the driver lacks of the
# library files that follow; and boast_missing to that alone.
function(boast_links cache_name flags compile_flag result failed)
  if(NOT ${cache_name})
    unset(${cache_name} CACHE) # a failure is tried again
  endif()
  set(CMAKE_REQUIRED_FLAGS "${compile_flag}")
  set(CMAKE_REQUIRED_QUIET ON)
  check_linker_flag(CXX "${flags}" ${cache_name})
  set(${result} "${${cache_name}}" PARENT_SCOPE)
  list(JOIN flags " " way)
  set(missing "")
  if(NOT ${cache_name})
    boast_missing_libraries(missing ${ARGN})
  endif()
  if(missing)
    set(way "${way} (cannot find ${missing})")
  endif()
  set(${failed} "${way}" PARENT_SCOPE)
  set(boast_missing "${missing}" PARENT_SCOPE)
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

# Sets, in the caller, what a way of linking gives: `way` (as configure says it), `form` (what
# the package target must find: static-pie, c-library, pe-console; "" where nothing is
# packaged) and `linked_in` (the library files put into the program, which the package's
# record names by their packages).
macro(boast_took way_text form_name)
  set(way "${way_text}")
  set(form "${form_name}")
  set(linked_in ${ARGN})
endmacro()

# The ways for ELF systems with a GCC-style driver: a static PIE, else the C++ runtime linked in.
function(boast_link_elf target parts)
  set(cxx_runtime libstdc++.a libgcc.a libgcc_eh.a)
  boast_links(BOAST_LINK_CHECK_STATIC_PIE -static-pie -fPIE linked failed_pie libc.a libstdc++.a)
  set(missing "${boast_missing}")
  if(linked)
    target_link_options(${target} PRIVATE -static-pie)
    set_property(TARGET ${parts} PROPERTY POSITION_INDEPENDENT_CODE ON)
    boast_took("a static PIE (-static-pie)" static-pie libc.a ${cxx_runtime})
  else()
    set(runtime -static-libstdc++ -static-libgcc)
    list(JOIN runtime " " runtime_text)
    boast_links(BOAST_LINK_CHECK_STATIC_RUNTIME "${runtime}" "" linked failed libstdc++.a)
    set(missing "${boast_missing}")
    if(linked)
      target_link_options(${target} PRIVATE ${runtime})
      boast_took("the C++ runtime linked in (${runtime_text}), as ${failed_pie} does not link here"
                 c-library ${cxx_runtime})
    else()
      boast_took("the ordinary link, as neither ${failed_pie} nor ${failed} links here" "")
    endif()
  endif()
  set(way "${way}" PARENT_SCOPE)
  set(form "${form}" PARENT_SCOPE)
  set(linked_in ${linked_in} PARENT_SCOPE)
  set(missing "${missing}" PARENT_SCOPE)
endfunction()

# The way for Windows with a GCC-style driver (MinGW-w64): -static, with its CRT and winpthreads.
function(boast_link_mingw target)
  boast_links(BOAST_LINK_CHECK_STATIC -static "" linked failed libwinpthread.a libstdc++.a)
  set(missing "${boast_missing}")
  if(linked)
    target_link_options(${target} PRIVATE -static)
    boast_took("a static program (-static)" pe-console libstdc++.a libgcc.a libgcc_eh.a
               libwinpthread.a crt2.o libmingw32.a libmingwex.a libmsvcrt.a libkernel32.a)
  else()
    boast_took("the ordinary link, as ${failed} does not link here" "")
  endif()
  set(way "${way}" PARENT_SCOPE)
  set(form "${form}" PARENT_SCOPE)
  set(linked_in ${linked_in} PARENT_SCOPE)
  set(missing "${missing}" PARENT_SCOPE)
endfunction()

# What the package target says of a build that is not standalone: what did not link, and what to
# install for it.
function(boast_refusal out way missing)
  if(APPLE)
    set(${out} "No macOS package is made: boast builds and runs on macOS, and is packaged for \
Linux and Windows alone." PARENT_SCOPE)
    return()
  endif()
  if(WIN32 AND missing MATCHES "-l(win)?pthread")
    set(hint "Install the static winpthreads library of MinGW-w64 (libwinpthread.a, in "
             "Fedora's mingw64-winpthreads-static), then configure again.")
  elseif(missing MATCHES "-l(std|sup)c\\+\\+")
    set(hint "Install the static C++ library (libstdc++.a, in Fedora's and RHEL's "
             "libstdc++-static), then configure again.")
  elseif(missing)
    set(hint "Install the static libraries that the linker could not find (${missing}), then "
             "configure again.")
  else()
    set(hint "Package a build that links statically instead: see cmake/Linking.cmake.")
  endif()
  string(CONCAT refusal
         "No package is made of this build: a package must run with nothing beside it, and this "
         "boast needs libraries that not every system has. Configure chose ${way}. " ${hint})
  set(${out} "${refusal}" PARENT_SCOPE)
endfunction()

# Release programs stripped as they are linked, and Windows programs with no link time.
function(boast_link_reproducibly target parts)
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
endfunction()

# boast_link_program(TARGET): links the program TARGET in the first way that links here, and sets
# boast_standalone (whether the result is), boast_link_way (the way taken and why, as
# configure's "Linking boast:" line says it), boast_link_form and boast_linked_in (as
# boast_took above) and boast_package_refusal (what the package target says where the program is
# not standalone; "" for a standalone one). Call it once the target's libraries are linked.
function(boast_link_program target)
  boast_program_parts(${target} parts)
  boast_took("" "")
  set(missing "")
  if(APPLE)
    boast_took("the ordinary link (no macOS package is made)" "")
  elseif(NOT BOAST_LINK_STATIC)
    boast_took("the ordinary link (BOAST_LINK_STATIC is OFF)" "")
  elseif(BOAST_SANITIZE)
    boast_took("the ordinary link (the sanitizers' runtimes are shared libraries)" "")
  elseif(WIN32 AND MSVC)
    set_property(TARGET ${parts} PROPERTY
      MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
    boast_took("the static C and C++ runtime" pe-console)
  elseif(BOAST_GNU_DRIVER AND WIN32)
    boast_link_mingw(${target})
  elseif(BOAST_GNU_DRIVER AND UNIX)
    boast_link_elf(${target} "${parts}")
  else()
    boast_took("the ordinary link (no static link is known for this toolchain)" "")
  endif()
  message(STATUS "Linking boast: ${way}")
  set(refusal "")
  if(NOT form)
    boast_refusal(refusal "${way}" "${missing}")
  endif()
  boast_link_reproducibly(${target} "${parts}")
  string(COMPARE NOTEQUAL "${form}" "" standalone)
  set(boast_standalone ${standalone} PARENT_SCOPE)
  set(boast_link_way "${way}" PARENT_SCOPE)
  set(boast_link_form "${form}" PARENT_SCOPE)
  set(boast_linked_in ${linked_in} PARENT_SCOPE)
  set(boast_package_refusal "${refusal}" PARENT_SCOPE)
endfunction()
