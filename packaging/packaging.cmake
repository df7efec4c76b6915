# Installation layout and the Debian package (`make package`, CPack's DEB generator):
# both programs in bin (the shell finds the service beside itself), the desktop entry,
# the icons in the hicolor sizes, the AppStream metadata, a man page for each program
# and the Debian documentation files.
include(GNUInstallDirs)

set(ORVANE_PACKAGING ${CMAKE_CURRENT_LIST_DIR})
set(ORVANE_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${ORVANE_PACKAGING_OUT})
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(TARGET orvane)
  install(TARGETS orvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The HTTP client module the shell loads at start-up.
  install(TARGETS orvane_http LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/orvane)
  # The web-process extension, in the folder the shell hands to WebKit (nothing else in it).
  install(TARGETS orvane_bridge_extension
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/orvane/web-extensions)
endif()
if(TARGET orvane-service)
  install(TARGETS orvane-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${ORVANE_PACKAGING}/linux/com.orvane.app.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORVANE_PACKAGING}/linux/com.orvane.app.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${ORVANE_PACKAGING}/linux/com.orvane.app.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
file(GLOB ORVANE_ICONS ${ORVANE_PACKAGING}/linux/icons/*x*.png)
foreach(icon ${ORVANE_ICONS})
  get_filename_component(size ${icon} NAME_WE)
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
    RENAME com.orvane.app.png)
endforeach()

# Man pages and the changelog are installed compressed, without a time stamp (gzip -n), so
# the package is the same from one build to the next.
set(ORVANE_COMPRESSED)
function(orvane_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
  set(ORVANE_COMPRESSED ${ORVANE_COMPRESSED} ${output} PARENT_SCOPE)
endfunction()
foreach(page orvane orvane-service)
  orvane_gzip(${ORVANE_PACKAGING}/linux/man/${page}.1 ${ORVANE_PACKAGING_OUT}/${page}.1.gz)
  install(FILES ${ORVANE_PACKAGING_OUT}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
orvane_gzip(${ORVANE_PACKAGING}/debian/changelog ${ORVANE_PACKAGING_OUT}/changelog.gz)
add_custom_target(orvane_packaging_files ALL DEPENDS ${ORVANE_COMPRESSED})
install(FILES ${ORVANE_PACKAGING_OUT}/changelog.gz ${ORVANE_PACKAGING}/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvane developers")
set(CPACK_PACKAGE_CONTACT "Orvane developers <packages@orvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop market-data terminal")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Orvane shows delayed quotes for world indices, yields, currencies,
commodities, crypto-currencies and sector funds, the day's movers and
the market headlines; any symbol's chart, fundamentals and news; a
watchlist, a portfolio and local price alerts with desktop
notifications. It starts its local market-data service by itself.")
# Library dependencies come from the binaries; these are the pieces they reach over D-Bus:
# the secret service keeps the session token, a notification daemon shows the alerts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gnome-keyring")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "notification-daemon")
include(CPack)
