# Adds the conformance program to a Linux build of the project without touching its
# CMakeLists.txt: pass -DCMAKE_PROJECT_velmorin_INCLUDE=<this file>. The target is
# defined once the top-level directory is done, when the stand-in exists.
# (A deferred call expands its arguments when it runs: keep the path in a variable.)
set(VELMORIN_CONFORMANCE_CMAKE ${CMAKE_CURRENT_LIST_DIR}/conformance.cmake)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
  CALL include ${VELMORIN_CONFORMANCE_CMAKE})
