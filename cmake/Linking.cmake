# How boast is linked, and so whether it is standalone: whether it needs nothing beyond what
# every system of its kind has. boast_link_program decides it; the package target checks the
# program built against what the way taken makes (its form, which cmake/package.py's FORMS
# describes), and packages no other. The ways, each tried by a test link (CheckLinkerFlag)
# before it is used, in order, by the target system and the style of the compiler driver:
# - ELF systems, GCC-style driver: a static PIE (needs nothing, keeps address space
#   randomisation); else the C++ runtime linked in (needs the C library alone); else the
#   ordinary link, which is not standalone.
# - Windows, GCC-style driver (MinGW-w64): -static, else the ordinary link. Only the C++ runtime
#   would gain nothing: where -static fails, it is for want of a static library (winpthreads,
#   say) that the program would then load as a DLL.
# - Windows, MSVC-style driver: the static C and C++ runtime.
# - macOS: the ordinary link; Apple's toolchain has no static C library, and no macOS package is
#   made. BOAST_LINK_STATIC=OFF asks for the ordinary link everywhere, as distributions want.
# A way that links is remembered in the cache; one that does not is tried again at the next
# configure, so that installing the library it missed and configuring again is enough. Release
# programs are stripped as they are linked, so that the program built is the one packaged, and
# Windows programs carry no link time: the same sources and tools then give the same bytes.
option(BOAST_LINK_STATIC "Link the C and C++ runtimes into boast where the toolchain can" ON)
include(CheckLinkerFlag)

# GCC's style of options, as GCC and Clang take them, but not clang-cl. CMake 3.26 and later
# names every compiler's front end; older ones only where there are two (Clang), so there an
# unnamed one is GCC's own, by the compiler's ID: the one place where that decides.
if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT)
  string(COMPARE EQUAL "${CMAKE_CXX_COMPILER_FRONTEND_VARIANT}" GNU BOAST_GNU_DRIVER)
else()
  string(COMPARE EQUAL "${CMAKE_CXX_COMPILER_ID}" GNU BOAST_GNU_DRIVER)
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

# What the way taken gives, in the caller: `way` (as configure says it), `form` (what the
# package target must find: static-pie, c-library or pe-console; "" where nothing is packaged)
# and `linked_in` (the library files that go into the program, which the package's record
# names by their packages).
macro(boast_took way_text form_name)
  set(way "${way_text}")
  set(form "${form_name}")
  set(linked_in ${ARGN})
endmacro()

# boast_link_program(TARGET): links TARGET in the first way that links here, once its libraries
# are linked. Sets boast_link_way, boast_link_form and boast_linked_in (as boast_took) and
# boast_package_refusal (what the package target says of a program that is not standalone).
function(boast_link_program target)
  set(parts ${target}) # with the object and static libraries of ours that go into it
  get_target_property(libraries ${target} LINK_LIBRARIES)
  foreach(library IN LISTS libraries)
    if(TARGET ${library})
      get_target_property(type ${library} TYPE)
      if(type MATCHES "^(OBJECT|STATIC)_LIBRARY$")
        list(APPEND parts ${library})
      endif()
    endif()
  endforeach()
  set(cxx_runtime libstdc++.a libgcc.a libgcc_eh.a)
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
    boast_try(BOAST_LINK_CHECK_STATIC -static "" libwinpthread.a libstdc++.a)
    if(BOAST_LINK_CHECK_STATIC)
      target_link_options(${target} PRIVATE -static)
      boast_took("a static program (-static)" pe-console ${cxx_runtime} libwinpthread.a crt2.o
                 libmingw32.a libmingwex.a libmsvcrt.a libkernel32.a)
    else()
      boast_took("the ordinary link, as ${tried} does not link here" "")
    endif()
  elseif(BOAST_GNU_DRIVER AND UNIX)
    boast_try(BOAST_LINK_CHECK_STATIC_PIE -static-pie -fPIE libc.a libstdc++.a)
    set(failed_pie "${tried}")
    if(BOAST_LINK_CHECK_STATIC_PIE)
      target_link_options(${target} PRIVATE -static-pie)
      set_property(TARGET ${parts} PROPERTY POSITION_INDEPENDENT_CODE ON)
      boast_took("a static PIE (-static-pie)" static-pie libc.a ${cxx_runtime})
    else()
      boast_try(BOAST_LINK_CHECK_STATIC_RUNTIME "-static-libstdc++;-static-libgcc" ""
                libstdc++.a)
      if(BOAST_LINK_CHECK_STATIC_RUNTIME)
        target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
        boast_took("the C++ runtime linked in (${tried}), as ${failed_pie} does not link here"
                   c-library ${cxx_runtime})
      else()
        boast_took("the ordinary link, as neither ${failed_pie} nor ${tried} links here" "")
      endif()
    endif()
  else()
    boast_took("the ordinary link (no static link is known for this toolchain)" "")
  endif()
  message(STATUS "Linking boast: ${way}")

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
  string(CONCAT refusal "No package is made of this build: a package must run with nothing "
         "beside it, and this boast needs libraries that not every system has. Configure chose "
         "${way}. " ${hint})
  if(APPLE)
    set(refusal "No macOS package is made: boast builds and runs on macOS, and is packaged for \
Linux and Windows alone.")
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
  set(boast_link_way "${way}" PARENT_SCOPE)
  set(boast_link_form "${form}" PARENT_SCOPE)
  set(boast_linked_in ${linked_in} PARENT_SCOPE)
  set(boast_package_refusal "${refusal}" PARENT_SCOPE)
endfunction()
