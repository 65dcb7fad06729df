# The Direct3D 8 conformance program: one source, built on Windows against the real
# Direct3D 8 and on Linux against our stand-in, whose results are compared. It uses our
# D3DX loader too, to check it on the real Direct3D 8's rules.
set(VELMORIN_CONFORMANCE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/conformance.cpp)

if(WIN32)
  add_executable(velmorin_conformance WIN32 ${VELMORIN_CONFORMANCE_SOURCES})
  target_link_options(velmorin_conformance PRIVATE -static)
  target_link_libraries(velmorin_conformance PRIVATE velmorin_gfx d3d8 user32 gdi32)
elseif(TARGET velmorin_standin)
  # The stand-in's C runtime start-up (its main) calls our WinMain; its source list is
  # set in the platform folder's scope, so read it again here.
  if(NOT VELMORIN_ENTRY_SOURCES)
    include(${CMAKE_SOURCE_DIR}/platform/user32_sources.cmake)
  endif()
  add_executable(velmorin_conformance ${VELMORIN_CONFORMANCE_SOURCES} ${VELMORIN_ENTRY_SOURCES})
  target_link_libraries(velmorin_conformance PRIVATE velmorin_gfx velmorin_standin)
endif()
if(TARGET velmorin_conformance)
  target_compile_options(velmorin_conformance PRIVATE ${VELMORIN_WARNINGS})
endif()
