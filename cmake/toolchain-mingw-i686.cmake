# Cross build for 32-bit Windows with Debian's MinGW-w64. 32-bit because MinGW ships
# the Direct3D 8 import library only for i686, and 64-bit Windows has no 64-bit d3d8.dll.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VELMORIN_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VELMORIN_MINGW_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VELMORIN_MINGW_TRIPLE}-g++)
set(CMAKE_RC_COMPILER ${VELMORIN_MINGW_TRIPLE}-windres)

# libjpeg-turbo and libpng are built for MinGW by scripts/windows/build-deps.sh into
# this prefix; zlib comes from Debian's libz-mingw-w64-dev.
if(NOT VELMORIN_WINDOWS_DEPS)
  set(VELMORIN_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build-windows-deps/prefix)
endif()
get_filename_component(VELMORIN_WINDOWS_DEPS "${VELMORIN_WINDOWS_DEPS}" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${VELMORIN_MINGW_TRIPLE} ${VELMORIN_WINDOWS_DEPS})
set(CMAKE_PREFIX_PATH ${VELMORIN_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable: Debian's MinGW zlib comes with an import library of
# its DLL beside the static one; take the static one (find modules would pick the DLL's).
set(ZLIB_LIBRARY /usr/${VELMORIN_MINGW_TRIPLE}/lib/libz.a CACHE FILEPATH "static zlib")
set(ZLIB_INCLUDE_DIR /usr/${VELMORIN_MINGW_TRIPLE}/include CACHE PATH "zlib headers")

# pkg-config must see the Windows libraries, never the host's.
set(ENV{PKG_CONFIG_LIBDIR}
    "${VELMORIN_WINDOWS_DEPS}/lib/pkgconfig:/usr/${VELMORIN_MINGW_TRIPLE}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
