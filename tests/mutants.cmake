# The mutants: each plausible fault of boast is a unified diff in tests/mutants/, which git
# applies to a copy of the sources, with a header before the diff that names what must
# catch it: "Killed-by: TEST" for each test that must fail on it, or "Fails: TARGET" with
# "Finding: TEXT", a target of the copy's build that must fail with that text in its log (a
# lint, format-check, the package target, or "analyse", the analyse preset's build), a command of
# the documents' (cmake --workflow ...), or a check of CI's (.ci/check-...), run on the copy's
# commit. A mutant that a test of boast.exe kills cross-builds it too. No mutation tool does this
# for a program tested from the outside by CTest: mull and dextool mutate by their own operators,
# not by named faults each with its killer, and none mutates a project's lints or its packages.
#
# Included by tests/CMakeLists.txt in a tree configured with -DBOAST_MUTANTS=ON, it registers
# Mutant.NAME for each diff, and Mutant.None, the sources unchanged, whose suite, lints and format
# must pass: a killer that fails there too proves nothing. Mutant.Compiled, before them all,
# builds the unchanged sources on every core, so that each mutant finds them in ccache's cache
# and compiles only what its diff changes. Each runs this file with -P:
# 1. the tracked sources, copied as a git checkout of their own, with the diff applied (see
#    boast_apply: an edit that leaves its lines alone leaves it applying) and committed; a diff
#    that does not apply fails its mutant;
# 2. configured with Ninja (Debug without -g, quick to build, through ccache where it is found),
#    requiring every test tool (a skipped killer would prove nothing), with warnings that are not
#    errors (a fault that draws one is still for the tests to catch); built, and its killers run
#    (Mutant.None: its whole suite, lints and format), or the target or check built or run;
# 3. a killer that passes, or a target or check that passes or fails without its finding, fails
#    the mutant, and so does a copy that does not build. A mutant that passes keeps the killers'
#    account in WORK_DIR/NAME.log and removes its copy; one that fails keeps its copy and logs.
#    A check of CI's that cannot run here skips (exit 77, as CI's checks do for anyone but root,
#    whom CI requires), and so does its mutant, saying why.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  find_program(BOAST_NINJA NAMES ninja ninja-build)
  find_program(BOAST_CCACHE ccache)
  find_package(Git QUIET)
  if(NOT BOAST_NINJA OR NOT Git_FOUND)
    message(FATAL_ERROR "The mutants need Ninja and git, which CONTRIBUTING.md's install "
                        "command installs on Debian.")
  endif()
  file(GLOB mutants CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/mutants/*.diff")
  # The mutants share this machine's cores as CTest's resources (the mutants preset's
  # resourceSpecFile), so that the preset runs on every core, whatever their number: one each,
  # since a mutant mostly waits for its program, and builds little that ccache has not.
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/cores.json" "{\"version\": {\"major\": 1, \
\"minor\": 0}, \"local\": [{\"cores\": [{\"id\": \"all\", \"slots\": ${cores}}]}]}\n")
  # One Wine prefix for all, whose server no copy stops: its lock keeps their tests apart.
  set(wine_prefix "${CMAKE_CURRENT_BINARY_DIR}/wine-prefix")
  # The verdict itself is held by two mutants that must survive: a real one whose header also
  # names a test that cannot catch it, and one whose finding no log shows. Each is NAME|the
  # mutant it is made of|text of its header|what replaces that text (put first, where it is
  # none)|its verdict, and it passes where its verdict is SURVIVED for that reason alone: the
  # verdict's first words, "Mutant.NAME SURVIVED: " and what let it through, are read here.
  set(verdict_dir "${CMAKE_CURRENT_BINARY_DIR}/verdicts")
  set(verdicts
    "SurvivesAKillerThatPasses|FirstStageALineShort||Killed-by: ManPage.LintsCleanAndRenders\n|\
SURVIVED: ManPage\\.LintsCleanAndRenders"
    "SurvivesAFindingNotShown|UnquotedWordInATestScript|Finding: SC2086|Finding: SC0000|\
SURVIVED: lint")
  set(verdict_tests "")
  foreach(verdict IN LISTS verdicts)
    string(REPLACE "|" ";" verdict "${verdict}")
    list(GET verdict 0 name)
    list(GET verdict 1 base)
    list(GET verdict 2 from)
    list(GET verdict 3 to)
    list(GET verdict 4 "verdict_${name}")
    file(READ "${CMAKE_CURRENT_SOURCE_DIR}/mutants/${base}.diff" diff)
    if(from STREQUAL "")
      string(PREPEND diff "${to}")
    else()
      string(REPLACE "${from}" "${to}" diff "${diff}")
    endif()
    file(WRITE "${verdict_dir}/${name}.diff" "${diff}")
    list(APPEND verdict_tests "${verdict_dir}/${name}.diff")
  endforeach()
  foreach(diff Compiled None ${mutants} ${verdict_tests})
    get_filename_component(name "${diff}" NAME_WE)
    set(killers "")
    if(EXISTS "${diff}")
      file(STRINGS "${diff}" killers REGEX "^(Killed-by|Fails): ")
    endif()
    # The longest first: Mutant.None and a check of CI's build their trees whole.
    set(cost 10)
    set(jobs 2)
    if(name STREQUAL "Compiled")
      set(jobs ${cores})
    endif()
    if(name STREQUAL "None" OR killers MATCHES "Fails: \\.ci/")
      set(cost 100)
    endif()
    if(killers MATCHES "Fails: \\.ci/")
      list(APPEND by_checks_of_ci Mutant.${name})
    endif()
    add_test(NAME Mutant.${name}
      COMMAND "${CMAKE_COMMAND}" "-DMUTANT=${diff}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
              "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/mutants" "-DGIT=${GIT_EXECUTABLE}"
              "-DNINJA=${BOAST_NINJA}" "-DCCACHE=${BOAST_CCACHE}" "-DCTEST=${CMAKE_CTEST_COMMAND}"
              "-DCXX=${CMAKE_CXX_COMPILER}" "-DWINE_PREFIX=${wine_prefix}" "-DJOBS=${jobs}"
              -P "${CMAKE_CURRENT_LIST_FILE}")
    set_tests_properties(Mutant.${name} PROPERTIES
      LABELS mutant RESOURCE_GROUPS cores:1 COST ${cost} TIMEOUT 900 FIXTURES_REQUIRED compiled
      SKIP_REGULAR_EXPRESSION "Mutant\\.${name} skips: ")
    if(DEFINED verdict_${name})
      # CMake wraps its error where a space stands.
      string(REPLACE " " "[ \n]+" verdict "Mutant\\.${name} ${verdict_${name}}")
      set_tests_properties(Mutant.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${verdict}")
    endif()
  endforeach()
  set_tests_properties(Mutant.Compiled PROPERTIES FIXTURES_SETUP compiled FIXTURES_REQUIRED ""
    RESOURCE_GROUPS "cores:${cores}")
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT uid STREQUAL "0")
    list(JOIN by_checks_of_ci ", " by_checks_of_ci)
    message(STATUS "As uid ${uid}, these mutants skip, since the checks of CI's that must catch "
                   "them run as root: ${by_checks_of_ci}")
  endif()
  return()
endif()

cmake_minimum_required(VERSION 3.25)

# The tracked sources, as they are, in the folder `copy`/src: a git checkout of their own, with
# them committed, whose objects reach the sources' own, so that a diff written on any commit of
# theirs applies by a three-way merge from the blob that its index line names.
function(boast_copy_sources copy)
  file(REMOVE_RECURSE "${copy}")
  file(MAKE_DIRECTORY "${copy}/src")
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" ls-files OUTPUT_VARIABLE tracked
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --path-format=absolute
                          --git-common-dir
                  OUTPUT_VARIABLE theirs OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" tracked "${tracked}")
  foreach(path IN LISTS tracked)
    get_filename_component(folder "${path}" DIRECTORY)
    file(COPY "${SOURCE_DIR}/${path}" DESTINATION "${copy}/src/${folder}")
  endforeach()
  execute_process(COMMAND ${git} init -q WORKING_DIRECTORY "${copy}" COMMAND_ERROR_IS_FATAL ANY)
  file(WRITE "${copy}/src/.git/objects/info/alternates" "${theirs}/objects\n")
  execute_process(COMMAND ${git} add -A WORKING_DIRECTORY "${copy}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${git} commit -q -m sources WORKING_DIRECTORY "${copy}"
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Applies the diff `mutant` to the copy `copy` and stages it, setting `applied` to 0 where it
# does: by a three-way merge from the blob that it was written on, or, where an edit beside the
# lines that it mutates makes the merge conflict, by those lines alone, wherever they now stand
# (git apply -C0, which reads no context): only where each of its hunks removes a line, since
# lines that are only added would then stand wherever their line numbers fall. A diff that
# applies neither way is stale.
function(boast_apply mutant copy)
  execute_process(COMMAND ${git} apply --3way "${mutant}" WORKING_DIRECTORY "${copy}"
                  RESULT_VARIABLE applied OUTPUT_QUIET ERROR_QUIET)
  file(READ "${mutant}" diff)
  # A hunk of context and added lines alone, up to the next hunk, file or the end.
  string(REGEX MATCH "\n@@[^\n]*\n([ +\\][^\n]*\n)*(@@|diff |$)" adds_alone "${diff}")
  if(NOT applied EQUAL 0 AND NOT adds_alone)
    execute_process(COMMAND ${git} reset -q --hard WORKING_DIRECTORY "${copy}"
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${git} apply --index -C0 "${mutant}" WORKING_DIRECTORY "${copy}"
                    RESULT_VARIABLE applied OUTPUT_QUIET ERROR_QUIET)
  endif()
  set(applied ${applied} PARENT_SCOPE)
endfunction()
if(NOT DEFINED MUTANT)
  find_program(GIT git REQUIRED)
endif()
set(git "${GIT}" -C src -c user.name=boast -c user.email=boast@localhost -c commit.gpgsign=false)

# Run alone, `cmake -P tests/mutants.cmake` with no MUTANT: each mutant that still applies to
# today's sources is written again on them, its header kept, so that its context is theirs; one
# that does not is named, and left as it is.
if(NOT DEFINED MUTANT)
  set(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/..")
  set(temporary "$ENV{TMPDIR}")
  if(NOT temporary)
    set(temporary /tmp)
  endif()
  string(RANDOM LENGTH 8 name)
  set(copy "${temporary}/boast-mutants-${name}")
  file(GLOB mutants "${CMAKE_CURRENT_LIST_DIR}/mutants/*.diff")
  set(stale "")
  foreach(diff IN LISTS mutants)
    boast_copy_sources("${copy}")
    boast_apply("${diff}" "${copy}")
    get_filename_component(name "${diff}" NAME_WE)
    if(NOT applied EQUAL 0)
      list(APPEND stale "${name}")
      continue()
    endif()
    execute_process(COMMAND ${git} diff --cached --full-index WORKING_DIRECTORY "${copy}"
                    OUTPUT_VARIABLE mutated COMMAND_ERROR_IS_FATAL ANY)
    file(READ "${diff}" written)
    string(FIND "${written}" "diff --git " at)
    string(SUBSTRING "${written}" 0 ${at} header)
    file(WRITE "${diff}" "${header}${mutated}")
  endforeach()
  file(REMOVE_RECURSE "${copy}")
  if(stale)
    list(JOIN stale ", " stale)
    message(FATAL_ERROR "These mutants no longer merge onto the sources, and are left as they "
                        "were: ${stale}")
  endif()
  message(STATUS "Every mutant is written on today's sources")
  return()
endif()

get_filename_component(name "${MUTANT}" NAME_WE)
set(copy "${WORK_DIR}/${name}")
set(killers "")
set(fails "")
set(finding "")
if(EXISTS "${MUTANT}")
  file(STRINGS "${MUTANT}" headers REGEX "^(Killed-by|Fails|Finding): ")
  foreach(header IN LISTS headers)
    string(REGEX REPLACE "^([A-Za-z-]+): (.*)$" "\\1;\\2" header "${header}")
    list(GET header 0 key)
    list(GET header 1 value)
    if(key STREQUAL "Killed-by")
      list(APPEND killers "${value}")
    else()
      string(TOLOWER "${key}" key)
      set(${key} "${value}")
    endif()
  endforeach()
  if(NOT killers AND (NOT fails OR NOT finding))
    message(FATAL_ERROR "${MUTANT} names neither a killer nor a target with its finding")
  endif()
endif()

# Runs a step in the copy, its output kept in LOG; sets `status`, and ends the mutant, naming
# the step, where the step fails and `what` says why that is a failure.
function(boast_step what log)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${copy}" RESULT_VARIABLE status
                  OUTPUT_FILE "${copy}/${log}" ERROR_FILE "${copy}/${log}")
  if(what AND NOT status EQUAL 0)
    file(STRINGS "${copy}/${log}" lines REGEX "rror|FAILED|atch")
    list(JOIN lines "\n" lines)
    message(FATAL_ERROR "Mutant.${name} ${what} (${copy}/${log}):\n${lines}")
  endif()
  set(status ${status} PARENT_SCOPE)
endfunction()

# 1. The tracked sources, a checkout of their own, with the fault applied by a three-way merge
# and committed, so that the checks that take their files from git see it, and the same whoever
# runs it.
boast_copy_sources("${copy}")
if(EXISTS "${MUTANT}")
  boast_apply("${MUTANT}" "${copy}")
  if(NOT applied EQUAL 0)
    message(FATAL_ERROR "Mutant.${name} does not apply: it no longer merges onto the sources, "
                        "nor do the lines that it mutates stand in them")
  endif()
  boast_step("did not commit its fault" git.log ${git} commit -q -m "${name}")
endif()

# 2. Configured, built and run.
unset(ENV{CXXFLAGS}) # CI's -Werror: warnings stay warnings here, as said above
if(fails MATCHES "^\\.ci/")
  boast_step("" check.log "${copy}/src/${fails}")
  if(status EQUAL 77)
    file(STRINGS "${copy}/check.log" why REGEX "^SKIPPED: ")
    message(STATUS "Mutant.${name} skips: ${fails} cannot run here: ${why}")
    file(REMOVE_RECURSE "${copy}")
    return()
  endif()
elseif(fails MATCHES "^cmake ") # a command of the documents', run in the sources' folder
  separate_arguments(command UNIX_COMMAND "${fails}")
  list(POP_FRONT command)
  boast_step("" check.log "${CMAKE_COMMAND}" -E chdir src "${CMAKE_COMMAND}" ${command})
else()
  set(windows OFF)
  # None and Compiled too, and a mutant that tests of boast.exe kill, run or read
  if(NOT EXISTS "${MUTANT}" OR killers MATCHES "/Wine|WinePrefix\\.|WindowsProgram\\.")
    set(windows ON)
  endif()
  set(configure -S src -B build -G Ninja "-DCMAKE_MAKE_PROGRAM=${NINJA}"
      "-DCMAKE_CXX_COMPILER=${CXX}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0
      -DBOAST_REQUIRE_TEST_TOOLS=ON "-DBOAST_CHECK_WINDOWS_PROGRAM=${windows}"
      "-DBOAST_WINE_PREFIX=${WINE_PREFIX}")
  if(CCACHE) # the copies differ in one file: the others are compiled once for them all, and
    # boast.exe's cross-build, which takes the launcher from the environment, too
    set(ENV{CMAKE_CXX_COMPILER_LAUNCHER} "${CCACHE}")
    set(ENV{CCACHE_DIR} "${WORK_DIR}/ccache")
    set(ENV{CCACHE_BASEDIR} "${WORK_DIR}")
  endif()
  if(fails STREQUAL "analyse")
    list(APPEND configure -DBOAST_ANALYSE=ON -DBOAST_SANITIZE=ON) # as the analyse preset has it
  endif()
  boast_step("did not configure" configure.log "${CMAKE_COMMAND}" ${configure})
  if(fails)
    string(REPLACE "analyse" "all" target "${fails}")
    boast_step("" check.log "${CMAKE_COMMAND}" --build build --target "${target}" -j "${JOBS}")
  else()
    boast_step("did not build" build.log "${CMAKE_COMMAND}" --build build -j "${JOBS}")
    if(name STREQUAL "Compiled")
      file(REMOVE_RECURSE "${copy}")
      return()
    endif()
    # Each killer by its name, less the parameter that GoogleTest's discovery adds to it.
    set(only "")
    foreach(killer IN LISTS killers)
      string(REGEX REPLACE "[][.*+?^$(){}|\\\\]" "\\\\\\0" killer "${killer}")
      list(APPEND only "^${killer}( |$)")
    endforeach()
    list(JOIN only "|" only)
    if(NOT EXISTS "${MUTANT}")
      boast_step("fails its lints or format" lints.log
                 "${CMAKE_COMMAND}" --build build --target lint format-check)
      set(only ".")
    endif()
    boast_step("" suite.log "${CTEST}" --test-dir build -j 4 --output-on-failure --timeout 60
               --no-tests=error -R "${only}" -FC wine_prefix)
  endif()
endif()

# 3. The verdict.
if(NOT EXISTS "${MUTANT}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "The unchanged sources fail their own suite, so no mutant can show that "
                        "the tests bite (${copy}/suite.log)")
  endif()
elseif(fails)
  file(READ "${copy}/check.log" log)
  string(FIND "${log}" "${finding}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "Mutant.${name} SURVIVED: ${fails} passed, or failed without "
                        "\"${finding}\" (${copy}/check.log)")
  endif()
  string(SUBSTRING "${log}" ${at} 300 account)
  file(WRITE "${WORK_DIR}/${name}.log" "Mutant.${name} fails ${fails}: ${account}\n")
else()
  file(STRINGS "${copy}/build/Testing/Temporary/LastTestsFailed.log" failed REGEX ":")
  list(TRANSFORM failed REPLACE "^[0-9]+:([^ ]+).*$" "\\1")
  list(LENGTH killers expected)
  foreach(killer IN LISTS killers)
    if(NOT killer IN_LIST failed)
      message(FATAL_ERROR "Mutant.${name} SURVIVED: ${killer} passed or is no test of the suite "
                          "(${copy}/suite.log)")
    endif()
  endforeach()
  file(COPY_FILE "${copy}/suite.log" "${WORK_DIR}/${name}.log")
endif()
message(STATUS "Mutant.${name}: as it should be; ${WORK_DIR}/${name}.log has the account")
file(REMOVE_RECURSE "${copy}")
