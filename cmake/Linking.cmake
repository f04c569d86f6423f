# How boast is linked, and so whether it needs nothing beyond what every system of its kind has;
# the package target packages only a program of the form that the way taken makes (FORMS in
# packaging/package.py). The ways, each tried by a test link, by the target and the driver:
# - ELF systems, GCC-style: a static PIE (needs nothing, keeps address space randomisation); else
#   the C++ runtime linked in (needs the C library alone); else the ordinary link.
# - Windows, GCC-style (MinGW-w64): -static, else the ordinary link; where -static fails, it is
#   for want of a static library (winpthreads, say) that the program would then load as a DLL.
# - Windows, MSVC-style: the static C and C++ runtime. macOS: the ordinary link, and no package.
# BOAST_LINK_STATIC=OFF asks for the ordinary link everywhere, as distributions want. A way that
# links is cached; one that does not is tried again at the next configure, once its library is
# installed.
option(BOAST_LINK_STATIC "Link the C and C++ runtimes into boast where the toolchain can" ON)
include(CheckLinkerFlag)

# GCC's style of options, as GCC and Clang take them, but not clang-cl. CMake 3.26 and later
# names every compiler's front end; older ones only where there are two (Clang), so there an
# unnamed one is GCC's own, by the compiler's ID: the one place where that decides.
if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT)
  string(COMPARE EQUAL "${CMAKE_CXX_COMPILER_FRONTEND_VARIANT}" GNU gnu_driver)
else()
  string(COMPARE EQUAL "${CMAKE_CXX_COMPILER_ID}" GNU gnu_driver)
endif()

# Whether the link options `flags` (with the compile option `compile_flag`) link here, in the
# cache entry `cache_name`; sets `tried` to the way as configure names it, with the static
# libraries among the files that follow that the driver lacks ("-static-pie (cannot find -lc)"),
# and `missing` to those alone.
function(boast_try cache_name flags compile_flag)
  if(NOT ${cache_name})
    unset(${cache_name} CACHE) # a failure is tried again
  endif()
  set(CMAKE_REQUIRED_FLAGS "${compile_flag}")
  set(CMAKE_REQUIRED_QUIET ON)
  check_linker_flag(CXX "${flags}" ${cache_name})
  list(JOIN flags " " tried)
  set(missing "")
  if(NOT ${cache_name})
    foreach(file IN LISTS ARGN)
      execute_process(COMMAND "${CMAKE_CXX_COMPILER}" "-print-file-name=${file}"
                      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT IS_ABSOLUTE "${path}")
        string(REGEX REPLACE "^lib(.*)\\.a$" "-l\\1" option "${file}")
        list(APPEND missing "${option}")
      endif()
    endforeach()
    list(JOIN missing " " missing)
  endif()
  if(missing)
    string(APPEND tried " (cannot find ${missing})")
  endif()
  set(tried "${tried}" PARENT_SCOPE)
  set(missing "${missing}" PARENT_SCOPE)
endfunction()

# What each way gives: `boast_link_way` (as configure says it), `boast_link_form` (what the
# package target must find: static-pie, c-library or pe-console; "" where nothing is packaged)
# and `boast_linked_in` (the library files that go into boast, which its package's record names
# by their packages).
macro(boast_took way form)
  set(boast_link_way "${way}")
  set(boast_link_form "${form}")
  set(boast_linked_in ${ARGN})
endmacro()
set(cxx_runtime libstdc++.a libgcc.a libgcc_eh.a)
set(missing "")
if(APPLE)
  boast_took("the ordinary link (no macOS package is made)" "")
elseif(NOT BOAST_LINK_STATIC)
  boast_took("the ordinary link (BOAST_LINK_STATIC is OFF)" "")
elseif(BOAST_SANITIZE)
  boast_took("the ordinary link (the sanitizers' runtimes are shared libraries)" "")
elseif(WIN32 AND MSVC)
  set_property(TARGET boast boast_program PROPERTY
    MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  boast_took("the static C and C++ runtime" pe-console)
elseif(gnu_driver AND WIN32)
  boast_try(BOAST_LINK_CHECK_STATIC -static "" libwinpthread.a libstdc++.a)
  if(BOAST_LINK_CHECK_STATIC)
    target_link_options(boast PRIVATE -static)
    boast_took("a static program (-static)" pe-console ${cxx_runtime} libwinpthread.a crt2.o
               libmingw32.a libmingwex.a libmsvcrt.a libkernel32.a)
  else()
    boast_took("the ordinary link, as ${tried} does not link here" "")
  endif()
elseif(gnu_driver AND UNIX)
  boast_try(BOAST_LINK_CHECK_STATIC_PIE -static-pie -fPIE libc.a libstdc++.a)
  set(failed_pie "${tried}")
  if(BOAST_LINK_CHECK_STATIC_PIE)
    target_link_options(boast PRIVATE -static-pie)
    set_property(TARGET boast boast_program boast_posix_sleep
                 PROPERTY POSITION_INDEPENDENT_CODE ON)
    boast_took("a static PIE (-static-pie)" static-pie libc.a ${cxx_runtime})
  else()
    boast_try(BOAST_LINK_CHECK_STATIC_RUNTIME "-static-libstdc++;-static-libgcc" "" libstdc++.a)
    if(BOAST_LINK_CHECK_STATIC_RUNTIME)
      target_link_options(boast PRIVATE -static-libstdc++ -static-libgcc)
      boast_took("the C++ runtime linked in (${tried}), as ${failed_pie} does not link here"
                 c-library ${cxx_runtime})
    else()
      boast_took("the ordinary link, as neither ${failed_pie} nor ${tried} links here" "")
    endif()
  endif()
else()
  boast_took("the ordinary link (no static link is known for this toolchain)" "")
endif()
message(STATUS "Linking boast: ${boast_link_way}")

set(hint "Package a build that links statically instead: see cmake/Linking.cmake.")
if(WIN32 AND missing MATCHES "-l(win)?pthread")
  set(hint "Install the static winpthreads library of MinGW-w64 (libwinpthread.a, in Fedora's \
mingw64-winpthreads-static), then configure again.")
elseif(missing MATCHES "-l(std|sup)c\\+\\+")
  set(hint "Install the static C++ library (libstdc++.a, in Fedora's and RHEL's \
libstdc++-static), then configure again.")
elseif(missing)
  set(hint "Install the static libraries that the linker could not find (${missing}), then \
configure again.")
endif()
set(boast_package_refusal "No package is made of this build: a package must run with nothing \
beside it, and this boast needs libraries that not every system has. Configure chose \
${boast_link_way}. ${hint}")
if(APPLE)
  set(boast_package_refusal "No macOS package is made: boast builds and runs on macOS, and is \
packaged for Linux and Windows alone.")
endif()

# Release programs are stripped as they are linked, so that the program built is the one
# packaged, and Windows programs carry no link time: the same sources then give the same bytes.
# boast_stripped, 1 or 0 by the build type, is what the package target holds the program to.
set(boast_stripped 0)
if(gnu_driver AND NOT APPLE)
  set(boast_stripped "$<CONFIG:Release,MinSizeRel>")
  target_link_options(boast PRIVATE $<${boast_stripped}:-s>)
endif()
if(WIN32 AND gnu_driver)
  target_link_options(boast PRIVATE -Wl,--no-insert-timestamp)
elseif(WIN32 AND MSVC)
  target_compile_options(boast_program PRIVATE /Brepro)
  target_link_options(boast PRIVATE /Brepro)
endif()
