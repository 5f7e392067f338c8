# Debian packages of the game (zarvek) and of the server (zarvek-server), built by CPack from
# the install rules of each component: `make package` configures an optimised build installed
# under /usr and writes both .deb files to build/packages. Their library dependencies come from
# dpkg-shlibdeps' scan of the executables.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_PACKAGE_NAME zarvek)
set(CPACK_PACKAGE_VENDOR "Zarvek")
set(CPACK_PACKAGE_CONTACT "Zarvek maintainers <maintainers@zarvek.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
# Installed as if to /usr, so the server's options file lands in /etc.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME zarvek)
set(CPACK_COMPONENT_GAME_DESCRIPTION "Tic-tac-toe for points on an 8 x 8 board
Three or more of your own marks in a row are struck out and score; a strike through the
opponent's pieces scores by its length. Play on one device, against the built-in opponent,
or online against a friend.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME zarvek-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "Online game server for Zarvek
Rooms by code and the authoritative rules over one secure WebSocket endpoint, with a
hardened systemd unit, certificate reload on SIGHUP and Prometheus metrics on loopback.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/cmake/debian/server/postinst
    ${PROJECT_SOURCE_DIR}/cmake/debian/server/conffiles)

include(CPack)
