# What the tests need beyond the C library and the shell, each tool found here once, with the
# tests that need it by their names as CTest lists them (`*` standing for any text). From this
# table alone:
# - configure's summary names each tool found and, for each one missing, the tests that skip and
#   what to install; where the test tools are required, a missing one stops the configure;
# - a test that needs a tool carries the tool's name as a label and is handed its path in the
#   tool's variable (BOAST_STRACE...), which no other test is, so that a test that uses a tool
#   it does not declare fails; where a tool is missing, the test is handed why in
#   BOAST_TEST_MISSING instead, and skips, saying it (test_main.cpp, skip_and_fail.sh and
#   check_configure.cmake);
# - test-tools.json, in this folder, holds it as found: TestNeeds.cmake reads it, for the tests
#   added here and for those that GoogleTest's discovery adds, and so does CI.
# Every test runs with a HOME and a TMPDIR of its own, which the fixture test_run makes empty
# before the tests and holds empty after them, with nothing new in the build tree.
include(FeatureSummary)

include(Json)
set(boast_test_run "${CMAKE_CURRENT_BINARY_DIR}/test-run")
set(boast_test_tools_json "{\"tools\": {}}")
boast_json_set(boast_test_tools_json "run folder" "${boast_test_run}")

# Finds the tool VAR (find_program's arguments after FIND; or FOUND, its path or "", where it is
# found otherwise) and adds it to the table: its NAME, what it is FOR, the TESTS that need it and
# what to INSTALL where it is missing. Sets boast_<var in lower case> to its path, or to "". A
# tool of the Windows or the Arm PROGRAM is looked for only where that program is checked
# (BOAST_CHECK_<PROGRAM>_PROGRAM), whose setting the table names.
function(boast_test_tool var)
  cmake_parse_arguments(PARSE_ARGV 1 tool "" "NAME;FOR;INSTALL;FOUND;PROGRAM" "FIND;TESTS")
  string(TOLOWER "${var}" found_name)
  set(${found_name} "" PARENT_SCOPE)
  set(setting "")
  if(tool_PROGRAM)
    set(setting "BOAST_CHECK_${tool_PROGRAM}_PROGRAM")
    if(NOT ${setting})
      return()
    endif()
    string(APPEND tool_INSTALL " Or configure with -D${setting}=OFF.")
  endif()
  if(tool_FIND)
    find_program(${var} ${tool_FIND})
    set(path "${${var}}")
  else()
    set(path "${tool_FOUND}")
  endif()
  if(NOT path)
    set(path "")
  endif()
  set(name "${tool_NAME}")
  set(variable "${var}")
  set(${found_name} "${path}" PARENT_SCOPE)
  list(JOIN tool_TESTS ", " tests)
  if(path)
    add_feature_info("${tool_NAME}" TRUE "${tool_FOR}: ${path}")
  else()
    add_feature_info("${tool_NAME}" FALSE
                     "${tool_FOR}; without it, these tests skip: ${tests}. ${tool_INSTALL}")
    set_property(GLOBAL APPEND PROPERTY boast_missing_test_tools "${tool_NAME}")
  endif()
  set(missing "")
  if(NOT path)
    set(missing "${tool_NAME}, ${tool_FOR}, was not found by configure. ${tool_INSTALL}")
  endif()
  # Its texts go into the environment of the tests, where a semicolon would split them.
  set(entry "{}")
  foreach(field IN ITEMS variable path missing setting)
    boast_json_set(entry "${field}" "${${field}}")
  endforeach()
  boast_json_set(entry tests ${tool_TESTS} LIST)
  string(JSON boast_test_tools_json SET "${boast_test_tools_json}" tools "${name}" "${entry}")
  set(boast_test_tools_json "${boast_test_tools_json}" PARENT_SCOPE)
endfunction()

find_package(GTest 1.10 QUIET)
set(googletest "")
if(GTest_FOUND)
  get_target_property(googletest GTest::gtest LOCATION)
endif()
boast_test_tool(BOAST_GOOGLETEST NAME GoogleTest FOUND "${googletest}"
  FOR "the framework of the tests in C++" TESTS "GoogleTest.RunsTheTestsInCxx"
  INSTALL "Install GoogleTest 1.10 or later (Fedora: gtest-devel).")
boast_test_tool(BOAST_STRACE NAME strace FIND NAMES strace
  FOR "to see each system call of the program"
  TESTS "On/Pauses.EachLineReachesTheSystemInOneWrite/Native"
        "On/SteadyState.*/Native"
        "On/Unwritable.FirstFailedWriteIsTheLast/*_Native"
  INSTALL "Install strace (Fedora: strace).")
boast_test_tool(BOAST_MANDOC NAME mandoc FIND NAMES mandoc
  FOR "to lint the man page, and render boast.exe's manual"
  TESTS "ManPage.LintsCleanAndRenders" "WindowsProgram.ManualShowsTheScriptWithItsPolishLetters"
  INSTALL "Install mandoc (Fedora: mandoc).")
boast_test_tool(BOAST_MAN NAME man FIND NAMES man
  FOR "to render the man page as a user reads it"
  TESTS "ManPage.*" "Documents.CommandsShowTheTextsInUtf8AsTheyArrive"
        "Documents.StartBoastExeAsEveryShellRunsIt"
  INSTALL "Install man (Fedora: man-db).")

# The names that the toolchain file looks for; the cross-build is handed the one found.
include(mingw-w64-names)
boast_test_tool(BOAST_MINGW_CXX NAME MinGW-w64 FIND NAMES ${BOAST_MINGW_CXX_NAMES}
  FOR "the C++ compiler, to cross-build boast.exe" PROGRAM WINDOWS
  TESTS "*/Wine" "WindowsProgram.*" "Configure.TurnsTheTestsOffOnWindows"
  INSTALL "${BOAST_MINGW_MISSING}.")
boast_test_tool(BOAST_WRESTOOL NAME wrestool FIND NAMES wrestool
  FOR "to read boast.exe's version resource" PROGRAM WINDOWS
  TESTS "WindowsProgram.ShowsWhatItIsInItsProperties"
  INSTALL "Install icoutils (Fedora: icoutils).")
# Wine's 64-bit loader: wine64 up to Wine 8, where wine may be the 32-bit one (Debian's wine64 is
# in /usr/lib/wine, off PATH); wine alone in Wine 9 and later, as in Fedora and Arch. Its server
# is looked for beside it first, since the two must be of one Wine.
set(wine_packages "Install Wine (Fedora and Arch: wine).")
boast_test_tool(BOAST_WINE NAME Wine FIND NAMES wine64 wine PATHS /usr/lib/wine
  FOR "the 64-bit loader, to run boast.exe" PROGRAM WINDOWS TESTS "*/Wine" "WinePrefix.*"
  INSTALL "${wine_packages}")
get_filename_component(wine_folder "${boast_wine}" DIRECTORY)
boast_test_tool(BOAST_WINESERVER NAME wineserver
  FIND NAMES wineserver HINTS "${wine_folder}" PATHS /usr/lib/wine
  FOR "Wine's server, to start and stop Wine" PROGRAM WINDOWS TESTS "*/Wine" "WinePrefix.*"
  INSTALL "${wine_packages}")
boast_test_tool(BOAST_AARCH64_CXX NAME AArch64-GCC FIND NAMES aarch64-linux-gnu-g++
  FOR "to cross-build the AArch64 program" PROGRAM AARCH64 TESTS "*Qemu"
  INSTALL "Install it (Fedora: gcc-c++-aarch64-linux-gnu).")
boast_test_tool(BOAST_QEMU NAME qemu-user FIND NAMES qemu-aarch64 qemu-aarch64-static
  FOR "to run the AArch64 program" PROGRAM AARCH64 TESTS "*Qemu"
  INSTALL "Install qemu-user (Fedora: qemu-user).")

if(BOAST_CHECK_WINDOWS_PROGRAM)
  # What every run of Wine in the tests is given beside its server: the one prefix, and a
  # temporary folder inside it, where Wine keeps its server's socket in a wine-XXXXXX folder that
  # would otherwise be left in the system's. No debug channels; no offer to install Mono or
  # Gecko, which the program does not use, and no menu entries or file types written into the
  # user's home for the programs of the prefix.
  set(boast_wine_environment
    "WINEPREFIX=${boast_wine_prefix}" "TMPDIR=${boast_wine_prefix}/boast-tmp" WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d")
  # Every user of the prefix holds a lock on the folder that holds it (wine_prefix.sh).
  cmake_path(GET boast_wine_prefix PARENT_PATH boast_wine_lock)
endif()

feature_summary(WHAT ENABLED_FEATURES DESCRIPTION "Test tools found:")
get_property(missing GLOBAL PROPERTY boast_missing_test_tools)
if(missing)
  if(BOAST_REQUIRE_TEST_TOOLS)
    feature_summary(WHAT DISABLED_FEATURES VAR summary DESCRIPTION "Test tools missing:")
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "${summary}\nThe test tools are required (BOAST_REQUIRE_TEST_TOOLS), and "
                        "these are missing: ${missing}.")
  endif()
  feature_summary(WHAT DISABLED_FEATURES VAR summary DESCRIPTION "Test tools missing (the tests \
named skip, saying why, and on Debian CONTRIBUTING.md's install command installs them all):")
  message(STATUS "${summary}")
endif()
file(CONFIGURE OUTPUT test-tools.json CONTENT "${boast_test_tools_json}\n")

# For the C++ tests: the Wine environment as a list of raw strings.
list(TRANSFORM boast_wine_environment REPLACE "(.+)" "R\"(\\1)\"," OUTPUT_VARIABLE wine_env_code)
list(JOIN wine_env_code " " wine_env_code)
list(LENGTH boast_wine_environment wine_env_count)
