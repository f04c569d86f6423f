# How the sources configure where a user, a packager or another system meets them, each MODE in a
# tree of this test's own, which goes with it, and held to what configure decides as data (the
# tree's cache, its description boast-package.json, its table of test tools, CTest's listing):
#   misspelt  a misspelt option of boast's own, -DBOAST_NO_SUCH_SETTING=ON, stops the configure,
#             naming it;
#   warnings  a user's tree, with no CXXFLAGS of the user's, makes no warning an error, as its
#             compile commands show;
#   hints     the hints of CMake's find modules (Python3_EXECUTABLE, Python3_ROOT_DIR,
#             GTest_ROOT) are left to them, and configure goes on;
#   packager  -DBOAST_LINK_STATIC=OFF takes the ordinary link, which makes no form of program
#             that a package may hold: boast loads the shared C++ runtime, as readelf shows, and
#             the package target fails, leaving no package;
#   windows   configured for Windows (MinGW-w64's toolchain file, with BOAST_MINGW_CXX), the
#             tests are off: CTest lists the one test that says so, and the test run fails;
#   left-out  with -DBOAST_CHECK_WINDOWS_PROGRAM=OFF and -DBOAST_CHECK_AARCH64_PROGRAM=OFF, as the
#             README gives them, configure looks for no tool of boast.exe's or of the Arm
#             program's, and no test needs one (the tree is configured, not built: the tests that
#             CTest knows before a build are all that it lists). Those tools are the ones that
#             this tree's table names with the setting that leaves them out (tests/TestTools.cmake),
#             and any other whose every test here needs one of those too.
# Usage: cmake -DMODE=... -DCTEST=... -DSOURCES=... -DBUILD=this tree -DREADELF=... -P THIS
cmake_minimum_required(VERSION 3.25)
if(DEFINED ENV{BOAST_TEST_MISSING}) # a tool that the test needs is missing (TestTools.cmake)
  message(STATUS "SKIPPED: $ENV{BOAST_TEST_MISSING}")
  return()
endif()
include("${SOURCES}/tests/TestNeeds.cmake") # for boast_json_indices
string(RANDOM LENGTH 8 name)
set(tree "$ENV{TMPDIR}/boast-configure-${name}")

# Configures the sources in the tree with the options that follow, with its output in `said`;
# fails the test where the status is not `expected` (0, or 1 for a failure).
function(configure expected)
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCES}" -B "${tree}" ${ARGN}
                  OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
  if(NOT (status EQUAL 0) EQUAL (expected EQUAL 0))
    file(REMOVE_RECURSE "${tree}")
    message(FATAL_ERROR "configure ${ARGN} exited ${status}:\n${said}")
  endif()
  set(said "${said}" PARENT_SCOPE)
endfunction()

# The field `field` of the tree's description, in `out`.
function(described field out)
  file(READ "${tree}/boast-package.json" description)
  string(JSON value GET "${description}" "${field}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The tools of the table of the tree `build`, in `out`; where `which` is LEFT_OUT, those alone
# that a setting leaves out.
function(tools_of build which out)
  file(READ "${build}/tests/test-tools.json" table)
  set(names "")
  boast_json_indices(tools "${table}" tools)
  foreach(at IN LISTS tools)
    string(JSON tool_name MEMBER "${table}" tools ${at})
    string(JSON setting GET "${table}" tools "${tool_name}" setting)
    if(setting OR NOT which STREQUAL "LEFT_OUT")
      list(APPEND names "${tool_name}")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# What CTest lists of the tests of the tree `build`: in `names_out`, their names; in `needs_out`,
# "TEST needs TOOL" for each tool that a test needs, by its labels; in `tools_out`, those tools.
function(needs_of build tools_out needs_out names_out)
  execute_process(COMMAND "${CTEST}" --test-dir "${build}" --show-only=json-v1
                  OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  set(tools "")
  set(needs "")
  set(names "")
  boast_json_indices(tests "${listing}" tests)
  foreach(at IN LISTS tests)
    string(JSON test GET "${listing}" tests ${at} name)
    list(APPEND names "${test}")
    string(JSON properties ERROR_VARIABLE none GET "${listing}" tests ${at} properties)
    if(none)
      continue()
    endif()
    boast_json_indices(properties "${properties}")
    foreach(property IN LISTS properties)
      string(JSON property_name GET "${listing}" tests ${at} properties ${property} name)
      if(property_name STREQUAL "LABELS")
        boast_json_indices(labels "${listing}" tests ${at} properties ${property} value)
        foreach(label IN LISTS labels)
          string(JSON label GET "${listing}" tests ${at} properties ${property} value ${label})
          list(APPEND tools "${label}")
          list(APPEND needs "${test} needs ${label}")
        endforeach()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES tools)
  set(${tools_out} "${tools}" PARENT_SCOPE)
  set(${needs_out} "${needs}" PARENT_SCOPE)
  set(${names_out} "${names}" PARENT_SCOPE)
endfunction()

set(faults "")
if(MODE STREQUAL "misspelt")
  configure(1 -DBUILD_TESTING=OFF -DBOAST_NO_SUCH_SETTING=ON)
  string(FIND "${said}" "BOAST_NO_SUCH_SETTING" named)
  if(named EQUAL -1)
    list(APPEND faults "configure stopped without naming BOAST_NO_SUCH_SETTING:\n${said}")
  endif()
  set(said "a misspelt option stops the configure, which names it")
elseif(MODE STREQUAL "warnings")
  set(ENV{CXXFLAGS} "")
  configure(0 -DBUILD_TESTING=OFF)
  file(READ "${tree}/compile_commands.json" commands)
  string(REGEX MATCH "[\" ](-Werror|-pedantic-errors|/WX)[=\" ]" error "${commands}")
  if(error)
    list(APPEND faults "a user's build makes warnings errors: ${error}")
  endif()
  set(said "a user's build makes no warning an error")
elseif(MODE STREQUAL "hints")
  configure(0 -DBUILD_TESTING=OFF "-DPython3_EXECUTABLE=${PYTHON}" -DPython3_ROOT_DIR=/usr
            -DGTest_ROOT=/usr)
  set(said "the find modules' hints are left to them")
elseif(MODE STREQUAL "packager")
  configure(0 -DBUILD_TESTING=OFF -DBOAST_LINK_STATIC=OFF)
  described(form form)
  if(form)
    list(APPEND faults "configure chose a link that makes a program of the form ${form}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${tree}" --target boast OUTPUT_QUIET
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${READELF}" --dynamic "${tree}/boast" OUTPUT_VARIABLE dynamic
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[libstdc\\+\\+\\.so")
    list(APPEND faults "boast does not load the shared C++ runtime:\n${dynamic}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${tree}" --target package
                  OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE packaged)
  described(archive archive)
  if(packaged EQUAL 0 OR EXISTS "${tree}/${archive}" OR EXISTS "${tree}/${archive}.sha256")
    list(APPEND faults "the package target made a package, or left one (${packaged})")
  endif()
  set(said "packagers take the ordinary link, and get no package")
elseif(MODE STREQUAL "windows")
  configure(0 "-DCMAKE_CXX_COMPILER=$ENV{BOAST_MINGW_CXX}"
            "-DCMAKE_TOOLCHAIN_FILE=${SOURCES}/cmake/mingw-w64-x86_64.cmake")
  needs_of("${tree}" ignored ignored tests)
  execute_process(COMMAND "${CTEST}" --test-dir "${tree}" OUTPUT_QUIET ERROR_QUIET
                  RESULT_VARIABLE tested)
  if(NOT tests STREQUAL "Tests.RunOnLinux" OR tested EQUAL 0)
    list(APPEND faults "for Windows, CTest lists ${tests}, and the run exited ${tested}")
  endif()
  set(said "for Windows the tests are off, and a test run fails")
elseif(MODE STREQUAL "left-out")
  configure(0 -DBOAST_CHECK_WINDOWS_PROGRAM=OFF -DBOAST_CHECK_AARCH64_PROGRAM=OFF)
  tools_of("${BUILD}" LEFT_OUT left_out)
  tools_of("${tree}" ALL looked_for)
  needs_of("${BUILD}" ignored needs_here ignored)
  needs_of("${tree}" ignored needs_there ignored)
  if(NOT left_out)
    message(FATAL_ERROR "This tree's table names no tool that a setting leaves out: this test, "
                        "in this tree, proves nothing")
  endif()

  # The tests of `needs` ("TEST needs TOOL" each) that need `tool`, in `out`.
  function(tests_needing needs tool out)
    set(tests "")
    foreach(need IN LISTS needs)
      if(need MATCHES "^(.*) needs (.*)$" AND CMAKE_MATCH_2 STREQUAL tool)
        list(APPEND tests "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    set(${out} "${tests}" PARENT_SCOPE)
  endfunction()

  set(faults "")
  foreach(tool IN LISTS looked_for)
    tests_needing("${needs_here}" "${tool}" tests)
    set(of_a_program_left_out "")
    if(tests)
      set(of_a_program_left_out TRUE)
    endif()
    foreach(test IN LISTS tests)
      set(needs_one "")
      foreach(other IN LISTS left_out)
        if("${test} needs ${other}" IN_LIST needs_here)
          set(needs_one TRUE)
        endif()
      endforeach()
      if(NOT needs_one)
        set(of_a_program_left_out "")
      endif()
    endforeach()
    if(tool IN_LIST left_out OR of_a_program_left_out)
      list(APPEND faults "configure looked for ${tool}")
    endif()
  endforeach()
  foreach(tool IN LISTS left_out)
    tests_needing("${needs_there}" "${tool}" tests)
    foreach(test IN LISTS tests)
      list(APPEND faults "${test} needs ${tool}")
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "With the programs turned off:\n${faults}")
  endif()
  list(JOIN left_out ", " left_out)
  set(said "with the programs turned off, configure looks for none of ${left_out}, nor for \
  another tool of their tests alone, and no test needs one")
else()
  list(APPEND faults "no such check: ${MODE}")
endif()
file(REMOVE_RECURSE "${tree}")
if(faults)
  list(JOIN faults "\n" faults)
  message(FATAL_ERROR "${MODE}:\n${faults}")
endif()
message(STATUS "as it should be: ${said}")
