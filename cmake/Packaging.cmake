# Installing and packaging: the client with its desktop entry and icon, the server with a
# systemd unit, and a Debian package of each (cpack -G DEB).
include(GNUInstallDirs)

if(ZARN_BUILD_UI)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/zarn-okey.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/zarn-okey-256.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME zarn-okey.png COMPONENT client)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/zarn-okey-48.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME zarn-okey.png COMPONENT client)
endif()

configure_file(${PROJECT_SOURCE_DIR}/packaging/zarn-okey-server.service
               ${PROJECT_BINARY_DIR}/packaging/zarn-okey-server.service @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/zarn-okey-server.service
        DESTINATION lib/systemd/system COMPONENT server)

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
