# Install rules: the program, its man page and asset pack, the desktop entry,
# the AppStream metainfo and the hicolor icons; and the .deb that CPack makes
# of them. Included by the top-level CMakeLists.txt (GNUInstallDirs is in).
#
# The program and its pack follow CMAKE_INSTALL_BINDIR and GLOAM_INSTALL_PACKDIR
# (a distribution may choose games/ and share/games/); what desktops look for
# goes under CMAKE_INSTALL_DATAROOTDIR (share/), wherever DATADIR points.
install(TARGETS gloamhollow RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# A pack that was never drawn fails the install instead of leaving the
# program without its images. The stamp, the contact sheet and the icon
# copies are for developers and stay in the build tree.
install(CODE "
  if(NOT EXISTS \"${GLOAM_ASSET_DIR}/.pack-stamp\")
    message(FATAL_ERROR \"The asset pack ${GLOAM_ASSET_DIR} is not built: run cmake --build first.\")
  endif()")
install(DIRECTORY ${GLOAM_ASSET_DIR}/ DESTINATION ${GLOAM_INSTALL_PACKDIR}
        PATTERN .pack-stamp EXCLUDE
        PATTERN contact_sheet.png EXCLUDE
        PATTERN icons EXCLUDE)

install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/com.quillfen.gloamhollow.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/com.quillfen.gloamhollow.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# Icons are named after the app id, as the desktop entry's Icon= asks.
set(GLOAM_APP_ID com.quillfen.gloamhollow)
foreach(size 16 22 24 32 48 64 96 128 256 512)
  install(FILES ${GLOAM_ASSET_DIR}/icons/${GLOAM_APP_ID}-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${GLOAM_APP_ID}.png)
endforeach()
install(FILES ${GLOAM_ASSET_DIR}/icons/${GLOAM_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)

# gloamhollow(6), made from the program's own --help (a cross build cannot
# run the program, so it has none).
if(NOT CMAKE_CROSSCOMPILING)
  find_program(HELP2MAN help2man REQUIRED)
  set(GLOAM_MAN_PAGE ${CMAKE_BINARY_DIR}/gloamhollow.6)
  add_custom_command(
    OUTPUT ${GLOAM_MAN_PAGE} ${GLOAM_MAN_PAGE}.gz
    COMMAND ${HELP2MAN} --no-info --section 6 --name "a Halloween match-three puzzle game"
            --include ${CMAKE_SOURCE_DIR}/data/man/gloamhollow.h2m
            --output ${GLOAM_MAN_PAGE} $<TARGET_FILE:gloamhollow>
    # Installed compressed, as distributions ship man pages.
    COMMAND gzip -9nkf ${GLOAM_MAN_PAGE}
    DEPENDS gloamhollow ${CMAKE_SOURCE_DIR}/data/man/gloamhollow.h2m
    COMMENT "Writing the man page"
    VERBATIM)
  add_custom_target(man_page ALL DEPENDS ${GLOAM_MAN_PAGE})
  install(FILES ${GLOAM_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# The .deb: `cpack` in the build tree (it installs under /usr). Its
# dependencies are computed from the program's shared libraries
# (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gloamhollow)
set(CPACK_PACKAGE_VENDOR Quillfen)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "timed match-three puzzle on a Halloween night")
set(CPACK_PACKAGE_DESCRIPTION
    "Drag through rows and columns of like-coloured creatures to clear chains of three or more before the sixty-second clock runs out.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillfen <games@quillfen.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
