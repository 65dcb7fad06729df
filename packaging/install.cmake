# Installs the program as Linux programs are installed: `cmake --install build` (under
# CMAKE_INSTALL_PREFIX, /usr/local by default), and the same rules make the Debian
# package (cpack -G DEB, packaging/package.cmake).
#
#   bin/velmorin                          the launcher (packaging/velmorin.in)
#   libexec/velmorin/velmorin             the program, started by the launcher only
#   share/velmorin/data/                  init.txt and textura.jpg, copied per user
#   share/applications/velmorin.desktop   the menu entry
#   share/icons/hicolor/NxN/apps/         its icon, one PNG a size
#   share/man/man6/velmorin.6.gz          its manual page
#   share/doc/velmorin/                   copyright and changelog
#
# The program reads data/ from its working directory and writes screenshots there; the
# launcher gives it a folder of the user's own for that. Every path in it is relative to
# the launcher, so the tree moves as a whole (the package puts it under /usr).
include(GNUInstallDirs)

set(VELMORIN_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/velmorin)
set(VELMORIN_DATA_DIR ${CMAKE_INSTALL_DATADIR}/velmorin/data)
set(VELMORIN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/velmorin)

file(RELATIVE_PATH VELMORIN_LAUNCHER_TO_PROGRAM
  /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${VELMORIN_PROGRAM_DIR}/velmorin)
file(RELATIVE_PATH VELMORIN_LAUNCHER_TO_DATA
  /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${VELMORIN_DATA_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/velmorin.in ${CMAKE_BINARY_DIR}/packaging/velmorin @ONLY)

# Manual page and changelog go in compressed, as the distribution's own do (gzip -n:
# no name or time in the header, so that the same sources give the same package).
# Made when configuring, so that installing needs no build step of its own.
foreach(source velmorin.6 changelog)
  execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/${source}
    OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/${source}.gz COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${source})
endforeach()

install(TARGETS velmorin RUNTIME DESTINATION ${VELMORIN_PROGRAM_DIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/velmorin DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/init.txt ${CMAKE_SOURCE_DIR}/data/textura.jpg
  DESTINATION ${VELMORIN_DATA_DIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/velmorin.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/${size}x${size}/velmorin.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/packaging/velmorin.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${VELMORIN_DOC_DIR})
