# Adds tests/reliability to a tree whose tests/CMakeLists.txt does not list it yet:
#   cmake -DCMAKE_PROJECT_velmorin_INCLUDE=<repo>/tests/reliability/include_hook.cmake ...
# The folder's list is read once the top level is done, when every target it needs
# exists (a deferred call may not add a subdirectory, so it is included instead).
function(velmorin_add_reliability_tests)
  if(VELMORIN_TESTS)
    include(${CMAKE_SOURCE_DIR}/tests/reliability/CMakeLists.txt)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL velmorin_add_reliability_tests)
