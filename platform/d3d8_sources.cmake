# The Direct3D 8 half of the stand-in: Direct3D 8 over OpenGL (through libepoxy),
# with the screen read through Xlib for GetFrontBuffer.
set(VELMORIN_D3D8_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/d3d_formats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/d3d8_transforms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/objects_gl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/context_gl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/direct3d_gl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_gl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_target_gl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/present_gl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/surface_gl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_gl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vertex_buffer_gl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/front_buffer_x11.cpp
)
# MIT-SHM for reading the screen.
list(APPEND VELMORIN_STANDIN_EXTRA_LIBS ${X11_Xext_LIB})
