# The Debian package: `cpack -G DEB` in the build directory makes
# velmorin_VERSION_ARCH.deb from the install rules (packaging/install.cmake), for the
# release it is built on: its dependencies are what dpkg-shlibdeps reads off the
# binary's libraries, so a package built on Debian 12 asks for Debian 12's.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmorin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "textured cube turning in a window or on the whole screen")
# The long description, one line a line; CPack indents it and writes the summary first.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Shows a textured cube turning about two axes, in a window or on the whole
screen, through Direct3D 8 calls that a stand-in of its own makes on SDL 2 and
OpenGL. F4 switches between window and full screen, F12 saves a screenshot,
P held shows the wireframe, Esc quits.

The launcher runs it in ~/.local/share/velmorin ($XDG_DATA_HOME/velmorin),
where its settings (data/init.txt) and screenshots are.")
set(VELMORIN_PACKAGE_MAINTAINER "velmorin developers <velmorin-devel@example.org>"
  CACHE STRING "The Debian package's Maintainer field")
set(CPACK_PACKAGE_CONTACT ${VELMORIN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELMORIN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the binary opens at run time rather than links, so dpkg-shlibdeps cannot see it:
# OpenGL through GLX (libepoxy and SDL open libGL and libEGL themselves) and EGL on
# Wayland, with Mesa's drivers for a machine without a GPU driver of its own; and the
# face the message box asks fontconfig for.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libglx-mesa0 | libglx-vendor, libegl1, libegl-mesa0 | libegl-vendor, libgl1-mesa-dri, fonts-dejavu-core")
# libdecor's drawing plugin: title bars on the Wayland desktops that draw none.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
