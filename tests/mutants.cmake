# The mutant table's runner: proves that the tests and the checks bite, by putting each plausible
# fault of tests/mutants.txt into a copy of the sources and holding the suite, or the check that
# the row names, to failing on it. No standard tool does this for a C++ program tested from the
# outside by CTest: mutation tools (mull, dextool) mutate by their own operators, not by a table
# of named faults each with its killer, they need a compiler plugin or a database of their own,
# and none mutates a project's lints. CMake's own scripting does it here.
#
# Included by tests/CMakeLists.txt (in a tree configured with -DBOAST_MUTANTS=ON), it registers
# one test a row, Mutant.NAME, with the label "mutant", and Mutant.None, the unchanged sources,
# whose suite, lints and format must pass: a killer that fails there too proves nothing. Run
# with -P (as each Mutant test does), it runs one row, -DMUTANT=NAME:
# 1. copies the tracked sources (`git ls-files`, as they are in the work tree) to a folder of its
#    own, and applies the row there; a text that does not occur exactly once makes the row stale;
#    then makes the copy a git checkout of one commit, for the checks that take git's files;
# 2. configures the copy with Ninja (Debug without -g, quicker to build than Release), requiring
#    every test tool (a skipped killer would prove nothing), with warnings that are not errors (a
#    fault that draws one is still for the tests or the analysers to catch), cross-building
#    boast.exe only for a Windows row and Mutant.None, and under clang-tidy and cppcheck for an
#    analyse row; builds it, and runs its suite with ctest; or, for a row that fails a target,
#    builds that target alone (Mutant.None builds lint and format-check too, which must pass),
#    or, for one that fails a check of CI's (.ci/check-...), runs that check on the copy's commit
#    (CI runs each on the sources unchanged, which must pass);
# 3. passes if the suite failed and every killer that the row names is among the failures, or if
#    the target failed with the row's finding; a copy that does not configure or build, a
#    survivor, or a killer that the suite lacks fails the row and says which. A passing row
#    prints its killers' failures or the finding, keeps them in WORK_DIR/NAME.log, and removes
#    its copy; a failing one keeps its copy, with the logs of each step.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25) # string(JSON), ctest --test-dir
endif()

# Characters that a CMake list would take for its own while the table is split into lines.
string(ASCII 1 boast_mutant_semicolon)
string(ASCII 2 boast_mutant_open_bracket)
string(ASCII 3 boast_mutant_close_bracket)
string(ASCII 4 boast_mutant_backslash)

# A value of the table as the text it stands for: \n a line end, \\ one backslash.
function(boast_mutant_unescape value out where)
  string(REPLACE "\\\\" "${boast_mutant_backslash}" value "${value}")
  string(REPLACE "\\n" "\n" value "${value}")
  if(value MATCHES "\\\\")
    message(FATAL_ERROR "${where}: an escape other than \\n and \\\\")
  endif()
  string(REPLACE "${boast_mutant_backslash}" "\\" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Takes one line of the table, the key boast_key with its value boast_value, into the row that
# it belongs to (boast_row, of boast_read_mutants).
macro(boast_take_mutant_line)
  if(boast_key STREQUAL "mutant")
    if(NOT boast_value MATCHES "^[A-Za-z0-9]+$" OR boast_value STREQUAL "None"
       OR boast_value IN_LIST boast_mutants)
      message(FATAL_ERROR "${boast_where}: not a new name of letters and digits: ${boast_value}")
    endif()
    set(boast_row "boast_mutant_${boast_value}")
    list(APPEND boast_mutants "${boast_value}")
    set(${boast_row}_windows FALSE)
    set(${boast_row}_analyse FALSE)
    set(${boast_row}_edits 0)
    set(${boast_row}_killers "")
    foreach(boast_setting IN ITEMS file fails finding)
      set(${boast_row}_${boast_setting} "")
    endforeach()
    set(boast_last "")
  elseif(NOT boast_row)
    message(FATAL_ERROR "${boast_where}: a \"${boast_key}\" before the first \"mutant\"")
  elseif(boast_key MATCHES "^(file|fails|finding)$")
    set(${boast_row}_${boast_key} "${boast_value}")
  elseif(boast_key MATCHES "^(windows|analyse)$" AND boast_value STREQUAL "")
    set(${boast_row}_${boast_key} TRUE)
  elseif(boast_key STREQUAL "killer")
    list(APPEND ${boast_row}_killers "${boast_value}")
  elseif(boast_key STREQUAL "replace")
    math(EXPR ${boast_row}_edits "${${boast_row}_edits} + 1")
    set(boast_last "${boast_row}_replace_${${boast_row}_edits}")
    set(${boast_last} "${boast_value}")
    set(${boast_row}_by_${${boast_row}_edits} "")
  elseif(boast_key STREQUAL "by" AND boast_last MATCHES "_replace_")
    string(REPLACE "_replace_" "_by_" boast_last "${boast_last}")
    set(${boast_last} "${boast_value}")
  elseif(boast_key STREQUAL "|" AND boast_last)
    string(APPEND ${boast_last} "\n${boast_value}")
  else()
    message(FATAL_ERROR "${boast_where}: \"${boast_key}\" does not belong here")
  endif()
endmacro()

# Stops the run at a row that is not whole: each needs a file and a replace, and either killers
# or a target that fails with its finding (and only such a row may be an analyse one).
macro(boast_check_mutant_rows table)
  foreach(boast_name IN LISTS boast_mutants)
    set(boast_row "boast_mutant_${boast_name}")
    if(NOT ${boast_row}_file OR ${boast_row}_edits EQUAL 0)
      message(FATAL_ERROR "${table}: ${boast_name} needs a file and a replace")
    elseif(${boast_row}_fails)
      if(NOT ${boast_row}_finding OR ${boast_row}_killers OR ${boast_row}_windows)
        message(FATAL_ERROR "${table}: ${boast_name} fails a target: it needs a finding, and "
                            "neither a killer nor \"windows\"")
      endif()
    elseif(NOT ${boast_row}_killers OR ${boast_row}_finding OR ${boast_row}_analyse)
      message(FATAL_ERROR "${table}: ${boast_name} needs a killer, or a target that it fails, "
                          "with the finding that fails it")
    endif()
  endforeach()
endmacro()

# Reads the table into variables of the caller: boast_mutants (the rows' names) and, for each
# row NAME, boast_mutant_NAME_file, _windows, _analyse, _killers, _fails, _finding, _edits (their
# count) and _replace_I and _by_I for each edit I. Any line that is not of the table's form, or
# a row that is not whole, stops the run.
macro(boast_read_mutants table)
  file(READ "${table}" boast_text)
  string(REPLACE ";" "${boast_mutant_semicolon}" boast_text "${boast_text}")
  string(REPLACE "[" "${boast_mutant_open_bracket}" boast_text "${boast_text}")
  string(REPLACE "]" "${boast_mutant_close_bracket}" boast_text "${boast_text}")
  string(REPLACE "\n" ";" boast_lines "${boast_text}")
  set(boast_mutants "")
  set(boast_row "")
  set(boast_number 0)
  foreach(boast_line IN LISTS boast_lines)
    math(EXPR boast_number "${boast_number} + 1")
    set(boast_where "${table}:${boast_number}")
    if(boast_line MATCHES "^[ ]*(#|$)")
      continue()
    endif()
    string(REPLACE "${boast_mutant_semicolon}" ";" boast_line "${boast_line}")
    string(REPLACE "${boast_mutant_open_bracket}" "[" boast_line "${boast_line}")
    string(REPLACE "${boast_mutant_close_bracket}" "]" boast_line "${boast_line}")
    if(NOT boast_line MATCHES "^([a-z]+|\\|)( +(.*))?$")
      message(FATAL_ERROR "${boast_where}: not a key and its value: ${boast_line}")
    endif()
    set(boast_key "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_3}" boast_value)
    boast_mutant_unescape("${boast_value}" boast_value "${boast_where}")
    boast_take_mutant_line()
  endforeach()
  boast_check_mutant_rows("${table}")
endmacro()

# Registers Mutant.None and a test for each row of the table.
function(boast_add_mutants table)
  find_program(BOAST_NINJA NAMES ninja ninja-build)
  find_package(Git QUIET)
  if(NOT BOAST_NINJA OR NOT Git_FOUND)
    message(FATAL_ERROR "The mutant table needs Ninja and git (Debian: ninja-build, git).")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${table}")
  boast_read_mutants("${table}")
  # The copies share one Wine prefix, and take turns with it: the Wine tests of one copy stop
  # the Wine server that the prefix has.
  set(wine_prefix "${CMAKE_CURRENT_BINARY_DIR}/wine-prefix")
  # The rows share this machine's cores, as CTest's resources (the mutants preset's
  # resourceSpecFile), so that the preset runs on every core, whatever their number.
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/cores.json" "{\"version\": {\"major\": 1, \
\"minor\": 0}, \"local\": [{\"cores\": [{\"id\": \"all\", \"slots\": ${cores}}]}]}\n")
  foreach(name None ${boast_mutants})
    # A Linux row builds with two jobs and runs its suite, which mostly waits, with four. A
    # Windows row also cross-builds boast.exe, and makes its Wine prefix: the longest rows,
    # started first. A row that fails a lint builds nothing but that target, on one processor;
    # an analyse row compiles under clang-tidy and cppcheck, with four; a row that fails a check
    # of CI's builds its clones, with four, the longest of all.
    if(name STREQUAL "None" OR boast_mutant_${name}_windows)
      set(processors 3)
      set(cost 100)
    elseif(boast_mutant_${name}_fails MATCHES "^\\.ci/")
      set(processors 4)
      set(cost 200)
    elseif(boast_mutant_${name}_analyse)
      set(processors 4)
      set(cost 50)
    elseif(boast_mutant_${name}_fails)
      set(processors 1)
      set(cost 1)
    else()
      set(processors 2)
      set(cost 10)
    endif()
    add_test(NAME Mutant.${name}
      COMMAND "${CMAKE_COMMAND}" "-DMUTANT=${name}" "-DTABLE=${table}"
              "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/mutants"
              "-DGIT=${GIT_EXECUTABLE}" "-DNINJA=${BOAST_NINJA}" "-DCTEST=${CMAKE_CTEST_COMMAND}"
              "-DCXX=${CMAKE_CXX_COMPILER}" "-DWINE_PREFIX=${wine_prefix}"
              "-DJOBS=${processors}" -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    if(processors GREATER cores)
      set(processors ${cores})
    endif()
    set_tests_properties(Mutant.${name} PROPERTIES
      LABELS mutant RESOURCE_GROUPS "cores:${processors}" COST ${cost} TIMEOUT 900)
    if(cost EQUAL 100)
      set_tests_properties(Mutant.${name} PROPERTIES RESOURCE_LOCK "${wine_prefix}")
    endif()
  endforeach()
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

# The run of one row, -DMUTANT=NAME, in WORK_DIR/NAME.
foreach(setting MUTANT TABLE SOURCE_DIR WORK_DIR GIT NINJA CTEST CXX WINE_PREFIX JOBS)
  if(NOT DEFINED ${setting})
    message(FATAL_ERROR "mutants.cmake: -D${setting}= is missing")
  endif()
endforeach()
set(row "boast_mutant_${MUTANT}")
if(MUTANT STREQUAL "None")
  set(${row}_windows TRUE)
  set(${row}_edits 0)
else()
  boast_read_mutants("${TABLE}")
  if(NOT MUTANT IN_LIST boast_mutants)
    message(FATAL_ERROR "Mutant.${MUTANT}: ${TABLE} has no such row; configure again")
  endif()
endif()
set(copy "${WORK_DIR}/${MUTANT}")
file(REMOVE_RECURSE "${copy}")
file(MAKE_DIRECTORY "${copy}/src")

# 1. The tracked sources, as they are in the work tree, and the row's fault in them.
execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" ls-files
  OUTPUT_VARIABLE tracked RESULT_VARIABLE status COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" tracked "${tracked}")
foreach(path IN LISTS tracked)
  if(path)
    get_filename_component(folder "${path}" DIRECTORY)
    file(COPY "${SOURCE_DIR}/${path}" DESTINATION "${copy}/src/${folder}")
  endif()
endforeach()
if(${row}_edits GREATER 0)
  set(changed "${copy}/src/${${row}_file}")
  file(READ "${changed}" source)
  foreach(edit RANGE 1 ${${row}_edits})
    set(old "${${row}_replace_${edit}}")
    string(REPLACE "${old}" "" without "${source}")
    string(LENGTH "${source}" with_length)
    string(LENGTH "${without}" without_length)
    string(LENGTH "${old}" old_length)
    math(EXPR found "(${with_length} - ${without_length}) / ${old_length}")
    if(NOT found EQUAL 1)
      message(FATAL_ERROR "Mutant.${MUTANT} is stale: its text occurs ${found} times in "
                          "${${row}_file}, not once:\n${old}")
    endif()
    string(REPLACE "${old}" "${${row}_by_${edit}}" source "${source}")
  endforeach()
  file(WRITE "${changed}" "${source}")
endif()
# The copy a git checkout of its own, as a clone is, so that the checks that take their files
# from git (format-check, lint) see its files; its one commit is the same whoever runs it.
set(git "${GIT}" -c user.name=boast -c user.email=boast@localhost -c commit.gpgsign=false)
foreach(git_step IN ITEMS "init -q" "add -A" "commit -q -m mutant")
  separate_arguments(git_step UNIX_COMMAND "${git_step}")
  execute_process(COMMAND ${git} ${git_step} WORKING_DIRECTORY "${copy}/src"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Runs a step of the copy's build, its output kept in LOG; a failure ends the row, naming it.
function(boast_mutant_step what log)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${copy}" RESULT_VARIABLE status
    OUTPUT_FILE "${copy}/${log}" ERROR_FILE "${copy}/${log}")
  if(NOT status EQUAL 0)
    file(STRINGS "${copy}/${log}" lines REGEX "rror|FAILED|CMake Error")
    list(JOIN lines "\n" lines)
    message(FATAL_ERROR "Mutant.${MUTANT} ${what} (${copy}/${log}):\n${lines}")
  endif()
endfunction()

# A row that must fail a target (its "fails"): passes if building that target fails with the
# row's finding in its log, which it shows and keeps in WORK_DIR/NAME.log; a build that passes,
# or fails for another reason, fails the row. The copy goes once the row has passed.
function(boast_mutant_fails target finding)
  if(target MATCHES "^\\.ci/")
    # A check of CI's, which builds and checks clones of the copy's commit itself.
    set(command "${copy}/src/${target}")
  else()
    set(command "${CMAKE_COMMAND}" --build build --target "${target}" -j "${JOBS}")
  endif()
  execute_process(COMMAND ${command}
    WORKING_DIRECTORY "${copy}" RESULT_VARIABLE status
    OUTPUT_FILE "${copy}/build.log" ERROR_FILE "${copy}/build.log")
  file(READ "${copy}/build.log" log)
  string(FIND "${log}" "${finding}" at)
  if(status EQUAL 0)
    message(FATAL_ERROR "Mutant.${MUTANT} SURVIVED: building ${target} passed "
                        "(${copy}/build.log)")
  elseif(at EQUAL -1)
    file(STRINGS "${copy}/build.log" lines REGEX "rror|FAILED")
    list(JOIN lines "\n" lines)
    message(FATAL_ERROR "Mutant.${MUTANT} SURVIVED: building ${target} failed, but without "
                        "\"${finding}\" (${copy}/build.log):\n${lines}")
  endif()
  # The finding's line, with the two before it, where the tools name the file and the line.
  string(SUBSTRING "${log}" 0 ${at} before)
  string(REGEX MATCH "([^\n]*\n)?([^\n]*\n)?[^\n]*$" before "${before}")
  string(SUBSTRING "${log}" ${at} -1 after)
  string(REGEX MATCH "^[^\n]*" after "${after}")
  set(account "Mutant.${MUTANT} is killed by building ${target}, which failed with:\n")
  string(APPEND account "${before}${after}\n")
  message(STATUS "${account}")
  file(WRITE "${WORK_DIR}/${MUTANT}.log" "${account}")
  file(REMOVE_RECURSE "${copy}")
endfunction()

# 2. The copy configured, built and tested; a row that fails a target builds that alone.
if(${row}_windows)
  set(windows ON)
else()
  set(windows OFF)
endif()
set(configure -S src -B build -G Ninja "-DCMAKE_MAKE_PROGRAM=${NINJA}"
    "-DCMAKE_CXX_COMPILER=${CXX}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0
    -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF -DBOAST_REQUIRE_TEST_TOOLS=ON
    "-DBOAST_CHECK_WINDOWS_PROGRAM=${windows}")
if(windows)
  list(APPEND configure "-DBOAST_WINE_PREFIX=${WINE_PREFIX}")
endif()
if(${row}_analyse)
  list(APPEND configure -DBOAST_ANALYSE=ON -DBOAST_SANITIZE=ON) # as the analyse preset has it
endif()
unset(ENV{CXXFLAGS}) # CI's -Werror: warnings stay warnings here, as said above
if(${row}_fails MATCHES "^\\.ci/")
  boast_mutant_fails("${${row}_fails}" "${${row}_finding}")
  return()
endif()
boast_mutant_step("did not configure" configure.log "${CMAKE_COMMAND}" ${configure})
if(${row}_fails)
  boast_mutant_fails("${${row}_fails}" "${${row}_finding}")
  return()
endif()
boast_mutant_step("did not build" build.log "${CMAKE_COMMAND}" --build build -j "${JOBS}")
if(MUTANT STREQUAL "None") # what a row that fails a target must fail for its own fault alone
  boast_mutant_step("fails its lints or format" lints.log
                    "${CMAKE_COMMAND}" --build build --target lint format-check)
endif()
# The listing first: each run of ctest writes its own log over the last one's.
execute_process(COMMAND "${CTEST}" --test-dir build --show-only=json-v1
  WORKING_DIRECTORY "${copy}" OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
# A fault may make a test hang (a program that ignores the signal meant to end it): each test
# of the copy is ended, and failed, after a minute.
execute_process(COMMAND "${CTEST}" --test-dir build -j 4 --output-on-failure --no-tests=error
                        --timeout 60
  WORKING_DIRECTORY "${copy}" RESULT_VARIABLE suite_status
  OUTPUT_FILE "${copy}/suite.log" ERROR_FILE "${copy}/suite.log")

# A test's name without the parameter's value that GoogleTest's discovery adds to it.
function(boast_plain_test_name name out)
  string(REGEX REPLACE "  # GetParam\\(\\) = .*$" "" name "${name}")
  set(${out} "${name}" PARENT_SCOPE)
endfunction()
set(suite "")
string(JSON count LENGTH "${listing}" tests)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON name GET "${listing}" tests ${index} name)
  boast_plain_test_name("${name}" name)
  list(APPEND suite "${name}")
endforeach()
set(failed "")
set(failed_log "${copy}/build/Testing/Temporary/LastTestsFailed.log")
if(EXISTS "${failed_log}")
  file(STRINGS "${failed_log}" failed_lines)
  foreach(line IN LISTS failed_lines)
    string(REGEX REPLACE "^[0-9]+:" "" name "${line}")
    boast_plain_test_name("${name}" name)
    list(APPEND failed "${name}")
  endforeach()
endif()
list(JOIN failed "\n  " failed_text)

# 3. The verdict.
if(MUTANT STREQUAL "None")
  if(NOT suite_status EQUAL 0)
    message(FATAL_ERROR "The unchanged sources fail their own suite, so no row can show that the "
                        "tests bite (${copy}/suite.log):\n  ${failed_text}")
  endif()
  message(STATUS "The unchanged sources pass their suite of ${count} tests.")
  file(REMOVE_RECURSE "${copy}")
  return()
endif()
set(lacking "")
set(survived "")
foreach(killer IN LISTS ${row}_killers)
  if(NOT killer IN_LIST suite)
    list(APPEND lacking "${killer}")
  elseif(NOT killer IN_LIST failed)
    list(APPEND survived "${killer}")
  endif()
endforeach()
set(why "")
if(lacking)
  list(JOIN lacking "\n  " lacking)
  set(why "the suite has no test named\n  ${lacking}\nwhich was to kill it; ")
endif()
if(suite_status EQUAL 0)
  message(FATAL_ERROR "Mutant.${MUTANT} SURVIVED: ${why}its suite passed (${copy}/suite.log)")
elseif(lacking)
  message(FATAL_ERROR "Mutant.${MUTANT} SURVIVED: ${why}failed:\n  ${failed_text}")
elseif(survived)
  list(JOIN survived "\n  " survived)
  message(FATAL_ERROR "Mutant.${MUTANT} SURVIVED its killer, which passed:\n  ${survived}\n"
                      "failed instead (${copy}/suite.log):\n  ${failed_text}")
endif()

# Each killer's own account of the fault, from CTest's log of the run, shown and kept beside
# the copy, which goes.
file(READ "${copy}/build/Testing/Temporary/LastTest.log" run_log)
set(accounts "")
foreach(killer IN LISTS ${row}_killers)
  string(FIND "${run_log}" " Test: ${killer}" at)
  string(SUBSTRING "${run_log}" ${at} -1 account)
  string(FIND "${account}" "<end of output>" end)
  string(SUBSTRING "${account}" 0 ${end} account)
  string(FIND "${account}" "Output:\n" start)
  string(SUBSTRING "${account}" ${start} 1500 account)
  string(APPEND accounts "Mutant.${MUTANT} is killed by ${killer}; its ${account}\n")
endforeach()
string(APPEND accounts "All that failed:\n  ${failed_text}\n")
message(STATUS "${accounts}")
file(WRITE "${WORK_DIR}/${MUTANT}.log" "${accounts}")
file(REMOVE_RECURSE "${copy}")
