# Where the programs and their files go when installed, and the Debian
# package CPack makes of them (scripts/package-linux.sh, the package preset,
# which also keeps config.dat per user: VELMORA_PER_USER_CONFIG). Paths follow
# Debian policy: man pages and the changelog gzipped with -9n, the copyright
# in /usr/share/doc/velmora-downloader.
include(GNUInstallDirs)

set(VELMORA_MAINTAINER "Velmora Downloader developers <developers@velmora.org>"
    CACHE STRING "The package's Maintainer field")
set(velmora_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
set(velmora_packaged ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS velmora-downloader velmora-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${velmora_linux}/velmora-downloader.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${velmora_linux}/org.velmora.Downloader.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 256)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/velmora-downloader-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME velmora-downloader.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/velmora-downloader.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${velmora_linux}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora-downloader)

# Compressed without a name or time stamp inside, so that the same sources
# give the same bytes.
find_program(VELMORA_GZIP gzip REQUIRED)
configure_file(${velmora_linux}/changelog.in ${velmora_packaged}/changelog @ONLY)
set(velmora_gzipped)
foreach(source IN ITEMS ${velmora_linux}/velmora-downloader.1 ${velmora_linux}/velmora-cli.1 ${velmora_packaged}/changelog)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${velmora_packaged}/${name}.gz
                       COMMAND ${VELMORA_GZIP} -9nc ${source} > ${velmora_packaged}/${name}.gz
                       DEPENDS ${source} VERBATIM)
    list(APPEND velmora_gzipped ${velmora_packaged}/${name}.gz)
endforeach()
add_custom_target(velmora_packaged_docs ALL DEPENDS ${velmora_gzipped})
install(FILES ${velmora_packaged}/velmora-downloader.1.gz ${velmora_packaged}/velmora-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${velmora_packaged}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora-downloader)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora-downloader)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmora Downloader developers")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/dist)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMORA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; the transponder tables the fill
# dialog reads are data, which it cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "dtv-scan-tables")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "configuration loader for a satellite meter over a serial port
Velmora Downloader edits the satellites, their transponders and the LNBs
of a satellite meter and loads them into the meter over a serial port at
9600 baud, 64 frames of 8 bytes, each acknowledged by the meter.
Satellites and transponders can be filled in from the published
transponder tables (dtv-scan-tables), and a transfer log shows every byte.
.
The package holds the window velmora-downloader and the console program
velmora-cli, which sends a configuration from a terminal or a script with
no display. Each user's settings are kept in
~/.config/velmora-downloader/config.dat.")
include(CPack)
