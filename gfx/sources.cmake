# D3DX subset sources and the libraries they need.
set(VELMORIN_GFX_SOURCES
  gfx/d3dx_matrix.cpp
)
set(VELMORIN_GFX_LIBS)
