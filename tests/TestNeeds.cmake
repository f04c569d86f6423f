# What the tests need, as tests/TestTools.cmake declares it and its test-tools.json holds it,
# set on each test: a label for each tool that it needs, each such tool's path in its variable,
# or, where one is missing, why, in BOAST_TEST_MISSING, and the HOME and TMPDIR of the test run,
# whose fixture it requires. Included by tests/CMakeLists.txt for the tests that it adds, and by
# CTest for those that GoogleTest's discovery adds, which configure cannot name.

# boast_json_indices(OUT JSON MEMBER...): the indices of the array at MEMBER... of JSON, in OUT,
# for foreach(IN LISTS); none for an empty array.
function(boast_json_indices out json)
  string(JSON count LENGTH "${json}" ${ARGN})
  set(indices "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      list(APPEND indices ${index})
    endforeach()
  endif()
  set(${out} "${indices}" PARENT_SCOPE)
endfunction()

# Sets the needs from the table `json` on each of the TESTS, which require the fixtures
# FIXTURES too.
function(boast_set_needs json)
  cmake_parse_arguments(PARSE_ARGV 1 set "" "" "TESTS;FIXTURES")
  file(READ "${json}" table)
  string(JSON run GET "${table}" "run folder")
  boast_json_indices(tools "${table}" tools)
  foreach(test IN LISTS set_TESTS)
    set(labels "")
    set(environment "HOME=${run}/home" "TMPDIR=${run}/tmp")
    set(reasons "")
    foreach(at IN LISTS tools)
      string(JSON tool MEMBER "${table}" tools ${at})
      boast_json_indices(patterns "${table}" tools ${tool} tests)
      foreach(pattern IN LISTS patterns)
        string(JSON pattern GET "${table}" tools ${tool} tests ${pattern})
        # A name, with `*` for any text: every other character stands for itself.
        string(REGEX REPLACE "[][.+?^$(){}|\\\\]" "\\\\\\0" pattern "${pattern}")
        string(REPLACE "*" ".*" pattern "${pattern}")
        if(test MATCHES "^${pattern}$")
          foreach(field IN ITEMS variable path missing)
            string(JSON ${field} GET "${table}" tools ${tool} ${field})
          endforeach()
          list(APPEND labels "${tool}")
          if(path)
            list(APPEND environment "${variable}=${path}")
          else()
            string(APPEND reasons " ${missing}")
          endif()
          break()
        endif()
      endforeach()
    endforeach()
    set(fixtures test_run ${set_FIXTURES})
    set_tests_properties("${test}" PROPERTIES LABELS "${labels}" ENVIRONMENT "${environment}"
      SKIP_RETURN_CODE 77 FIXTURES_REQUIRED "${fixtures}")
    # A test that skips says so first, exiting 77, or, as a CMake script cannot, ending there.
    if(reasons)
      string(STRIP "${reasons}" reasons)
      set_tests_properties("${test}" PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED: "
        ENVIRONMENT "${environment};BOAST_TEST_MISSING=${reasons}")
    endif()
  endforeach()
endfunction()
