# Install rules: the program, its asset pack, the desktop entry, the AppStream
# metainfo and the hicolor icons. Included by the top-level CMakeLists.txt
# (GNUInstallDirs is already in).
install(TARGETS gloamhollow RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The pack is generated at build time, so the directory may not exist when
# CMake configures; OPTIONAL keeps a configure without a build from failing.
install(DIRECTORY ${GLOAM_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/gloamhollow
        OPTIONAL)

install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/com.quillfen.gloamhollow.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/com.quillfen.gloamhollow.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons are named after the app id, as the desktop entry's Icon= asks.
set(GLOAM_APP_ID com.quillfen.gloamhollow)
foreach(size 16 22 24 32 48 64 96 128 256 512)
  install(FILES ${GLOAM_ASSET_DIR}/icons/${GLOAM_APP_ID}-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${GLOAM_APP_ID}.png)
endforeach()
install(FILES ${GLOAM_ASSET_DIR}/icons/${GLOAM_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
