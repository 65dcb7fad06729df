# Adds the conformance program to a Linux build of the project without touching its
# CMakeLists.txt: pass -DCMAKE_PROJECT_velmorin_INCLUDE=<this file>. The target is
# defined once the top-level directory is done, when the stand-in exists.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
  CALL include ${CMAKE_CURRENT_LIST_DIR}/conformance.cmake)
