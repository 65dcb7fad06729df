# D3DX subset sources and the libraries they need.
set(VELMORIN_GFX_SOURCES
  gfx/d3dx_matrix.cpp
  gfx/d3dx_texture.cpp
  gfx/image.cpp
  gfx/image_bmp.cpp
  gfx/image_decode.cpp
  gfx/image_jpeg.cpp
  gfx/image_png.cpp
  gfx/image_scale.cpp
  gfx/pixel_formats.cpp
  gfx/texture_layout.cpp
)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
set(VELMORIN_GFX_LIBS JPEG::JPEG PNG::PNG)
