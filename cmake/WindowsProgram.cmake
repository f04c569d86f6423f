# What boast.exe carries beside its code, for a Windows user: its version resource, which
# Explorer's Properties show (boast.rc.in, filled in from project() and LICENSE), and its manual,
# the man page as HTML, which a double click opens; mandoc writes it in ASCII, each Polish letter
# a character reference. Sets `renderer` to mandoc's path, or to "" where it is missing and
# there is no manual, which the package target then refuses to leave out.
enable_language(RC)
string(SUBSTRING "${PROJECT_DESCRIPTION}" 0 1 first)
string(SUBSTRING "${PROJECT_DESCRIPTION}" 1 -1 rest)
string(TOUPPER "${first}" first)
set(file_description "${first}${rest}")
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" copyright REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT copyright)
  message(FATAL_ERROR "LICENSE has no Copyright line for boast.exe's version resource")
endif()
configure_file("${PROJECT_SOURCE_DIR}/boast.rc.in" boast.rc.in @ONLY)
file(GENERATE OUTPUT boast.rc INPUT "${PROJECT_BINARY_DIR}/boast.rc.in") # for the file's name
target_sources(boast PRIVATE "${PROJECT_BINARY_DIR}/boast.rc")

find_program(BOAST_MANDOC mandoc DOC "mandoc, to render boast.exe's manual")
if(BOAST_MANDOC)
  set(renderer "${BOAST_MANDOC}")
  add_custom_command(OUTPUT "${boast_manual}"
    COMMAND "${CMAKE_COMMAND}" "-DCOMMAND=${BOAST_MANDOC};-T;html;${PROJECT_SOURCE_DIR}/boast.1"
            "-DOUTPUT=${boast_manual}" -P "${PROJECT_SOURCE_DIR}/cmake/write_output.cmake"
    DEPENDS "${PROJECT_SOURCE_DIR}/boast.1" "${PROJECT_SOURCE_DIR}/cmake/write_output.cmake"
    VERBATIM)
  add_custom_target(boast_manual ALL DEPENDS "${boast_manual}")
  install(FILES "${PROJECT_BINARY_DIR}/${boast_manual}" DESTINATION .)
else()
  message(STATUS "boast.exe's manual, ${boast_manual}, is not made: mandoc, which renders it, was "
                 "not found (Debian and Fedora: mandoc)")
endif()
