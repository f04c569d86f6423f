# Installs a build tree into a folder as `cmake --install` does, and leaves the tree's own
# install_manifest.txt as it was, a user's own install's list or none: cmake --install writes
# its list of what it put in place over it, and would have it name a folder that was only a
# package's stage, or a test's. The packager and the tests install with it.
# Usage: cmake -DBUILD=TREE -DCONFIG=TYPE -DPREFIX=FOLDER -P install_into.cmake
cmake_minimum_required(VERSION 3.25)
set(manifest "${BUILD}/install_manifest.txt")
set(kept "${BUILD}/install_manifest.txt.kept")
if(EXISTS "${manifest}")
  file(RENAME "${manifest}" "${kept}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --config "${CONFIG}"
                        --prefix "${PREFIX}" OUTPUT_QUIET RESULT_VARIABLE installed)
if(EXISTS "${kept}")
  file(RENAME "${kept}" "${manifest}")
else()
  file(REMOVE "${manifest}")
endif()
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} failed: ${installed}")
endif()
