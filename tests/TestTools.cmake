# The tools that tests use beyond GoogleTest, each found here once. The tests are handed the
# paths found (found_tools.h, and the scripts' arguments) and search for nothing themselves; a
# test whose tool is missing skips, saying why. The summary below names, for each tool missing,
# the tests that will skip and what to install; where the test tools are required, it stops the
# configure instead.
include(FeatureSummary)

# Finds the tool VAR (find_program's arguments after FIND) and describes it for the summary:
# what it is FOR, the tests that SKIP without it, and the packages to INSTALL. Sets boast_<name>
# (the lower-case VAR without BOAST_) to its path, or to "" where it is missing.
function(boast_test_tool var)
  cmake_parse_arguments(PARSE_ARGV 1 tool "" "NAME;FOR;SKIP;INSTALL" "FIND")
  find_program(${var} ${tool_FIND})
  string(TOLOWER "${var}" short_name)
  string(REPLACE "boast_" "" short_name "${short_name}")
  if(${var})
    add_feature_info("${tool_NAME}" ${var} "${tool_FOR}: ${${var}}")
    set(boast_${short_name} "${${var}}" PARENT_SCOPE)
  else()
    add_feature_info("${tool_NAME}" ${var}
                     "${tool_FOR}; without it, these tests skip: ${tool_SKIP}. ${tool_INSTALL}")
    set(boast_${short_name} "" PARENT_SCOPE)
    set_property(GLOBAL APPEND PROPERTY boast_missing_test_tools "${tool_NAME}")
  endif()
endfunction()

boast_test_tool(BOAST_STRACE NAME strace FIND NAMES strace
  FOR "to see each system call of the program"
  SKIP "the Native instances of Pauses.EachLineReachesTheSystemInOneWrite, SteadyState.* and \
UnwritableStdout.FirstFailedWriteIsTheLastWhileThePausesGoOn"
  INSTALL "Install strace (Debian and Fedora: strace).")
boast_test_tool(BOAST_MANDOC NAME mandoc FIND NAMES mandoc
  FOR "to lint the man page" SKIP "ManPage.LintsCleanAndRenders"
  INSTALL "Install mandoc (Debian and Fedora: mandoc).")
boast_test_tool(BOAST_MAN NAME man FIND NAMES man
  FOR "to render the man page as a user reads it" SKIP "ManPage.*, Documents.*"
  INSTALL "Install man (Debian and Fedora: man-db).")

if(BOAST_CHECK_WINDOWS_PROGRAM)
  set(wine_tests "the Wine instances of RealTime.* and SteadyState.*, WinePrefix.*")
  # The names that the toolchain file looks for; the cross-build is handed the one found.
  include(mingw-w64-names)
  boast_test_tool(BOAST_MINGW_CXX NAME MinGW-w64 FIND NAMES ${BOAST_MINGW_CXX_NAMES}
    FOR "the C++ compiler, to cross-build boast.exe" SKIP "${wine_tests}"
    INSTALL "${BOAST_MINGW_MISSING}; or configure with -DBOAST_CHECK_WINDOWS_PROGRAM=OFF.")
  # Wine's 64-bit loader: wine64 up to Wine 8, where wine may be the 32-bit one (Debian's wine64
  # is in /usr/lib/wine, off PATH); wine alone in Wine 9 and later, as in Fedora and Arch. Its
  # server is looked for beside it first, since the two must be of one Wine.
  set(wine_packages "Install Wine (Debian: wine64; Fedora and Arch: wine), or configure with \
-DBOAST_CHECK_WINDOWS_PROGRAM=OFF.")
  boast_test_tool(BOAST_WINE NAME Wine FIND NAMES wine64 wine PATHS /usr/lib/wine
    FOR "the 64-bit loader, to run boast.exe" SKIP "${wine_tests}" INSTALL "${wine_packages}")
  get_filename_component(wine_folder "${boast_wine}" DIRECTORY)
  boast_test_tool(BOAST_WINESERVER NAME wineserver
    FIND NAMES wineserver HINTS "${wine_folder}" PATHS /usr/lib/wine
    FOR "Wine's server, to start and stop Wine" SKIP "${wine_tests}" INSTALL "${wine_packages}")
  # What every run of Wine in the tests is given: the one prefix, and a temporary folder inside
  # it, where Wine keeps its server's socket in a wine-XXXXXX folder that would otherwise be left
  # in the system's. No debug channels, and no offer to install Mono or Gecko, which the program
  # does not use. Wine takes only an absolute path.
  cmake_path(ABSOLUTE_PATH BOAST_WINE_PREFIX BASE_DIRECTORY "${CMAKE_BINARY_DIR}"
             OUTPUT_VARIABLE wine_prefix)
  set(boast_wine_environment
    "WINEPREFIX=${wine_prefix}" "TMPDIR=${wine_prefix}/boast-tmp"
    "WINESERVER=${boast_wineserver}" WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")
  # Every user of the prefix holds a lock on the folder that holds it (wine_prefix.sh).
  cmake_path(GET wine_prefix PARENT_PATH boast_wine_lock)
endif()

if(BOAST_CHECK_AARCH64_PROGRAM)
  set(qemu_tests "the Qemu instances of RealTime.*, Interrupt.*, Script.*, Pauses.*, \
SteadyState.* and UnwritableStdout.*")
  set(qemu_packages "or configure with -DBOAST_CHECK_AARCH64_PROGRAM=OFF.")
  boast_test_tool(BOAST_AARCH64_CXX NAME "AArch64 C++ compiler" FIND NAMES aarch64-linux-gnu-g++
    FOR "to cross-build the AArch64 program" SKIP "${qemu_tests}" INSTALL "Install it (Debian: \
g++-aarch64-linux-gnu; Fedora: gcc-c++-aarch64-linux-gnu), ${qemu_packages}")
  boast_test_tool(BOAST_QEMU NAME qemu-user FIND NAMES qemu-aarch64 qemu-aarch64-static
    FOR "to run the AArch64 program" SKIP "${qemu_tests}"
    INSTALL "Install qemu-user (Debian and Fedora: qemu-user), ${qemu_packages}")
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
  feature_summary(WHAT DISABLED_FEATURES VAR summary
                  DESCRIPTION "Test tools missing (the tests named skip, saying why):")
  message(STATUS "${summary}")
endif()

# For the C++ tests: each path as a raw string, and the Wine environment as a list of them.
list(TRANSFORM boast_wine_environment REPLACE "(.+)" "R\"(\\1)\"," OUTPUT_VARIABLE wine_env_code)
list(JOIN wine_env_code " " wine_env_code)
list(LENGTH boast_wine_environment wine_env_count)
configure_file(found_tools.h.in found_tools.h @ONLY)
