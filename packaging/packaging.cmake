# How Tappora installs and packages: `cmake --install` lays out
#   bin/tappora
#   libexec/tappora-input                           the input device helper of Wayland sessions
#   share/polkit-1/actions/app.tappora.Tappora.input.policy
#   share/tappora/assets/…                          the asset tree (found at run time, core/asset_root)
#   share/applications/app.tappora.Tappora.desktop
#   share/icons/hicolor/<size>/apps/app.tappora.Tappora.png (and scalable/…svg)
#   share/metainfo/app.tappora.Tappora.metainfo.xml
#   share/man/man1/tappora.1.gz, share/doc/tappora/{copyright,changelog.gz}
# and `cpack -G DEB` (scripts/package.sh) turns that into tappora_<version>_<arch>.deb.
include(GNUInstallDirs)

# The date of the release named by the project version; update both together.
set(TAPPORA_RELEASE_DATE "2026-12-15")
set(TAPPORA_RELEASE_DATE_RFC "Tue, 15 Dec 2026 00:00:00 +0000")

set(TAPPORA_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/${TAPPORA_APP_ID}.metainfo.xml.in
               ${TAPPORA_PACKAGING_OUT}/${TAPPORA_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright ${TAPPORA_PACKAGING_OUT}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${TAPPORA_PACKAGING_OUT}/changelog @ONLY)

# Debian wants the manual page and the changelog compressed, reproducibly (no name, no time).
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(source IN ITEMS ${CMAKE_CURRENT_LIST_DIR}/tappora.1 ${TAPPORA_PACKAGING_OUT}/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${TAPPORA_PACKAGING_OUT}/${name}.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${TAPPORA_PACKAGING_OUT}/${name}.gz
    DEPENDS ${source}
    VERBATIM)
  list(APPEND tappora_gzipped ${TAPPORA_PACKAGING_OUT}/${name}.gz)
endforeach()
add_custom_target(tappora_packaging_files ALL DEPENDS ${tappora_gzipped})

install(TARGETS tappora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The input helper of Wayland sessions, and the polkit action that lets pkexec start it for a user
# outside the input group. The action names the helper by the path the package gives it.
set(TAPPORA_PACKAGE_PREFIX /usr)
set(TAPPORA_HELPER_INSTALL_PATH ${TAPPORA_PACKAGE_PREFIX}/libexec/tappora-input)
set(TAPPORA_POLKIT_ACTION_ID ${TAPPORA_APP_ID}.input)
set(TAPPORA_POLKIT_ACTION_PATH ${TAPPORA_PACKAGE_PREFIX}/share/polkit-1/actions/${TAPPORA_POLKIT_ACTION_ID}.policy)
configure_file(${CMAKE_CURRENT_LIST_DIR}/input.policy.in ${TAPPORA_PACKAGING_OUT}/${TAPPORA_POLKIT_ACTION_ID}.policy @ONLY)
target_compile_definitions(tappora_base PRIVATE TAPPORA_HELPER_INSTALL_PATH="${TAPPORA_HELPER_INSTALL_PATH}"
                                                TAPPORA_POLKIT_ACTION_PATH="${TAPPORA_POLKIT_ACTION_PATH}")
install(TARGETS tappora-input RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR})
install(FILES ${TAPPORA_PACKAGING_OUT}/${TAPPORA_POLKIT_ACTION_ID}.policy DESTINATION ${CMAKE_INSTALL_DATADIR}/polkit-1/actions)
install(DIRECTORY ${TAPPORA_ASSET_OUT}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tappora/assets
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${TAPPORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${TAPPORA_ICONS_OUT}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${TAPPORA_PACKAGING_OUT}/${TAPPORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TAPPORA_PACKAGING_OUT}/tappora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TAPPORA_PACKAGING_OUT}/copyright ${TAPPORA_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tappora)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tappora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tappora developers")
set(CPACK_PACKAGE_CONTACT "The Tappora developers <${TAPPORA_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keystroke and pointer overlay with typing sounds")
set(CPACK_PACKAGE_HOMEPAGE_URL ${TAPPORA_WEBSITE_URL})
set(CPACK_PACKAGING_INSTALL_PREFIX ${TAPPORA_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the X11 platform plugin and the fonts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-inter, fonts-material-design-icons-iconfont")
# The long description under the summary line; CPack indents it and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tappora is for people who record or present their screen. While it runs,
the keys you press appear as keycaps in a click-through band on top of
every window, the mouse pointer is highlighted by a ring that shrinks
briefly on clicks, and every key press plays a mechanical-keyboard sound
from one of twelve built-in packs.

A settings window, reached from the tray icon, switches each of these on
and off, chooses keycap templates, pointer highlights and sound packs, and
can start Tappora at login. In a Wayland session a small helper reads the
keyboards and mice, with the user's own rights once they are open.")
include(CPack)
