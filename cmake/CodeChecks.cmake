# Formatting of the project's own C++ sources, with the style in .clang-format:
#   cmake --build build --target format-check   fails on any source that is not formatted
#   cmake --build build --target format         formats them in place
# (clang-tidy and cppcheck run through the "analyse" preset, alongside the compiler.)
find_program(BOAST_CLANG_FORMAT NAMES clang-format clang-format-14)
if(BOAST_CLANG_FORMAT)
  file(GLOB BOAST_FORMATTED_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/*.cpp" "${PROJECT_SOURCE_DIR}/*.h"
    "${PROJECT_SOURCE_DIR}/tests/*.cpp" "${PROJECT_SOURCE_DIR}/tests/*.h")
  add_custom_target(format-check
    COMMAND "${BOAST_CLANG_FORMAT}" --dry-run --Werror ${BOAST_FORMATTED_SOURCES}
    COMMENT "Checking the format of the sources"
    VERBATIM)
  add_custom_target(format
    COMMAND "${BOAST_CLANG_FORMAT}" -i ${BOAST_FORMATTED_SOURCES}
    COMMENT "Formatting the sources"
    VERBATIM)
endif()
