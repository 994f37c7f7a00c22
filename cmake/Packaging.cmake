# Installing and packaging: the client with its desktop entry and icon, the server with a
# systemd unit (and a template unit for the nodes of a service of several), and a Debian package
# of each (cpack -G DEB).
include(GNUInstallDirs)

if(ZARN_BUILD_UI)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/zarn-okey.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/zarn-okey-256.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME zarn-okey.png COMPONENT client)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/zarn-okey-48.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME zarn-okey.png COMPONENT client)
endif()

# The unit names the server by its full path, so it is written at install time, when the prefix is
# known: a staging prefix, /usr/local, or /usr inside the Debian package.
install(CODE "
  set(CMAKE_INSTALL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/zarn-okey-server.service\")
  message(STATUS \"Installing: \${unit}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/zarn-okey-server.service\" \"\${unit}\" @ONLY)
  set(node_unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/zarn-okey-server@.service\")
  message(STATUS \"Installing: \${node_unit}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/zarn-okey-server@.service\" \"\${node_unit}\" @ONLY)
" COMPONENT server)

set(CPACK_PACKAGE_NAME "zarn-okey")
set(CPACK_PACKAGE_VENDOR "Dunravelo")
set(CPACK_PACKAGE_CONTACT "Zarn Okey developers <zarn-okey@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Okey, the Turkish tile game for four, online")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR "DEB")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME "zarn-okey")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME "zarn-okey-server")
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION "games")
set(CPACK_COMPONENT_CLIENT_DESCRIPTION "Zarn Okey desktop client")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "Zarn Okey reference game server with bots")
include(CPack)
