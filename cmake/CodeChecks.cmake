# Checks of the project's own sources: `format-check` fails on a tracked C++ source that is not
# formatted as .clang-format says (`format` formats them), and `lint` on any finding of the lints
# of lint/lint.sh; with -DBOAST_ANALYSE=ON (the "analyse" preset), clang-tidy (as .clang-tidy
# says) and cppcheck run on every source as it is compiled, and any finding fails the build.
option(BOAST_ANALYSE "Run clang-tidy and cppcheck on every source as it is compiled" OFF)

# Each tool by its plain name first, then by the versioned names that distributions also use.
set(versions 20 19 18 17 16 15 14)
list(TRANSFORM versions PREPEND clang-tidy- OUTPUT_VARIABLE clang_tidy_names)
list(TRANSFORM versions PREPEND clang-format- OUTPUT_VARIABLE clang_format_names)
# clang-tidy for the analyse build, and for the lint, which holds .clang-tidy to what it enables.
find_program(BOAST_CLANG_TIDY NAMES clang-tidy ${clang_tidy_names})
if(BOAST_ANALYSE)
  if(NOT BOAST_CLANG_TIDY)
    message(FATAL_ERROR "The analyse build needs clang-tidy, which CONTRIBUTING.md's install "
                        "command installs on Debian.")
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

# The files checked are those that git tracks, as it lists them when the check runs, so that
# none is left out by a list kept here. Sources that are no git checkout of their own have
# nothing to hold them to, and no targets.
find_package(Git QUIET)
execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel
                WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE top
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT Git_FOUND OR NOT top STREQUAL PROJECT_SOURCE_DIR)
  return()
endif()
find_program(BOAST_CLANG_FORMAT NAMES clang-format ${clang_format_names})
find_program(BOAST_SHELLCHECK shellcheck)
find_program(BOAST_PYFLAKES NAMES pyflakes3 pyflakes)
find_package(Python3 COMPONENTS Interpreter QUIET)
set(tools BOAST_CLANG_FORMAT BOAST_SHELLCHECK BOAST_PYFLAKES Python3_EXECUTABLE BOAST_CLANG_TIDY)
foreach(tool IN LISTS tools)
  if(NOT ${tool})
    set(refusal "The checks need clang-format, shellcheck, pyflakes3, Python 3 and clang-tidy \
(which CONTRIBUTING.md's install command installs on Debian); ${tool} was not found.")
  endif()
endforeach()
if(refusal)
  foreach(target format-check format lint)
    add_custom_target(${target} COMMAND "${CMAKE_COMMAND}" -E echo "${refusal}"
                                COMMAND "${CMAKE_COMMAND}" -E false VERBATIM)
  endforeach()
  return()
endif()
set(format bash -c "set -euo pipefail && \"$0\" ls-files -z '*.cpp' '*.h' | xargs -0 \"$1\" \
\"\${@:2}\"" "${GIT_EXECUTABLE}" "${BOAST_CLANG_FORMAT}")
add_custom_target(format-check COMMAND ${format} --dry-run --Werror
                  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" VERBATIM)
add_custom_target(format COMMAND ${format} -i WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" VERBATIM)
add_custom_target(lint
  COMMAND bash "${PROJECT_SOURCE_DIR}/lint/lint.sh" "${GIT_EXECUTABLE}" "${BOAST_SHELLCHECK}"
          "${BOAST_PYFLAKES}" "${Python3_EXECUTABLE}" "${BOAST_CLANG_TIDY}" "${PROJECT_VERSION}"
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" COMMENT "Linting every tracked file" VERBATIM)
