# Checks of the project's own sources: their format, with the style in .clang-format, and the
# lints of every tracked file of its kind (cmake/lint.sh says which):
#   cmake --build build --target format-check   fails on any source that is not formatted
#   cmake --build build --target format         formats them in place
#   cmake --build build --target lint           fails on any lint's finding
# and, with -DBOAST_ANALYSE=ON (the "analyse" preset), clang-tidy (as .clang-tidy says) and
# cppcheck run on every source as it is compiled, and any finding fails the build.
option(BOAST_ANALYSE "Run clang-tidy and cppcheck on every source as it is compiled" OFF)

# Each tool by its plain name first, then by the versioned names that distributions also use.
set(boast_llvm_versions 20 19 18 17 16 15 14)
list(TRANSFORM boast_llvm_versions PREPEND clang-tidy- OUTPUT_VARIABLE boast_clang_tidy_names)
list(TRANSFORM boast_llvm_versions PREPEND clang-format- OUTPUT_VARIABLE boast_clang_format_names)

# clang-tidy for the analyse build, and for the lint, which holds .clang-tidy to what it enables.
find_program(BOAST_CLANG_TIDY NAMES clang-tidy ${boast_clang_tidy_names})
if(BOAST_ANALYSE)
  if(NOT BOAST_CLANG_TIDY)
    message(FATAL_ERROR "The analyse build needs clang-tidy (Debian: clang-tidy).")
  endif()
  find_program(BOAST_CPPCHECK cppcheck REQUIRED)
  # Findings are errors here, whatever .clang-tidy says; the headers checked are those under the
  # sources (a character of the path that means something in a regex only widens the match).
  set(CMAKE_CXX_CLANG_TIDY "${BOAST_CLANG_TIDY}" --warnings-as-errors=*
      "--header-filter=^${PROJECT_SOURCE_DIR}/")
  set(CMAKE_CXX_CPPCHECK "${BOAST_CPPCHECK}"
      --enable=warning,style,performance,portability --std=c++17 --library=googletest
      --inline-suppr --error-exitcode=1 --suppress=missingIncludeSystem --quiet)
endif()

# The files checked are the ones that git tracks, so that none is left out by a list kept here.
# Sources that are not a git checkout of their own have nothing to hold them to, and no target.
find_package(Git QUIET)
set(boast_checkout FALSE)
if(Git_FOUND)
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel --absolute-git-dir
                  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                  OUTPUT_VARIABLE checkout OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE "\n" ";" checkout "${checkout}")
  list(LENGTH checkout lines)
  if(lines EQUAL 2)
    list(GET checkout 0 top)
    list(GET checkout 1 git_dir)
    if(top STREQUAL PROJECT_SOURCE_DIR)
      set(boast_checkout TRUE)
      # git's index changes as files are added or removed: configure again then.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/index")
    endif()
  endif()
endif()
if(NOT boast_checkout)
  return()
endif()

find_program(BOAST_CLANG_FORMAT NAMES clang-format ${boast_clang_format_names})
if(BOAST_CLANG_FORMAT)
  execute_process(COMMAND "${GIT_EXECUTABLE}" ls-files -- "*.cpp" "*.h"
                  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                  OUTPUT_VARIABLE tracked_sources OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" tracked_sources "${tracked_sources}")
  list(TRANSFORM tracked_sources PREPEND "${PROJECT_SOURCE_DIR}/")
  add_custom_target(format-check
    COMMAND "${BOAST_CLANG_FORMAT}" --dry-run --Werror ${tracked_sources}
    COMMENT "Checking the format of the sources"
    VERBATIM)
  add_custom_target(format
    COMMAND "${BOAST_CLANG_FORMAT}" -i ${tracked_sources}
    COMMENT "Formatting the sources"
    VERBATIM)
endif()

# The lints read git's list of files when they run, so they see a file as soon as it is added.
find_program(BOAST_SHELLCHECK shellcheck)
find_program(BOAST_PYFLAKES NAMES pyflakes3 pyflakes)
find_package(Python3 COMPONENTS Interpreter QUIET)
if(BOAST_SHELLCHECK AND BOAST_PYFLAKES AND Python3_Interpreter_FOUND AND BOAST_CLANG_TIDY)
  add_custom_target(lint
    COMMAND bash "${PROJECT_SOURCE_DIR}/cmake/lint.sh" "${GIT_EXECUTABLE}" "${BOAST_SHELLCHECK}"
            "${BOAST_PYFLAKES}" "${Python3_EXECUTABLE}" "${BOAST_CLANG_TIDY}" "${PROJECT_VERSION}"
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    COMMENT "Linting every tracked file"
    VERBATIM)
else()
  string(CONCAT lint_refusal "The lints need shellcheck, pyflakes3, Python 3 and clang-tidy "
                "(Debian: shellcheck, pyflakes3, python3, clang-tidy); one was not found.")
  add_custom_target(lint
    COMMAND "${CMAKE_COMMAND}" -E echo "${lint_refusal}"
    COMMAND "${CMAKE_COMMAND}" -E false
    VERBATIM)
endif()
