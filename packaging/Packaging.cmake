# Linux desktop integration (desktop entry, icons, AppStream metadata) and the Debian package.
# Included last from the top level, so that every target and install rule of the tree exists.
include(GNUInstallDirs)

if(NOT TARGET hexlift)
  message(STATUS "Packaging: no hexlift program in this build, nothing to install or package")
  return()
endif()

set(HEXLIFT_RELEASE_DATE "2026-12-15")
set(HEXLIFT_PROJECT_LICENSE "GPL-3.0-or-later")
set(HEXLIFT_APP_ID "io.hexlift.Hexlift")
# Software centres need absolute URLs for screenshots; a release points this at the place
# where it publishes the PNGs that `make screenshots` writes.
set(HEXLIFT_SCREENSHOT_URL "https://hexlift.invalid/screenshots/${HEXLIFT_VERSION_TEXT}"
    CACHE STRING "Base URL of the published page screenshots")

set(_pkg ${CMAKE_CURRENT_LIST_DIR})
set(_art ${PROJECT_SOURCE_DIR}/resources/artwork)
set(_gen ${PROJECT_BINARY_DIR}/packaging)

# The command line beside the wizard, from the same sources (cli/).
install(TARGETS hexlift hexlift-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Its manual page, compressed as Debian has them (-n: no name or time in the header, so that the
# package stays reproducible).
add_custom_command(OUTPUT ${_gen}/hexlift-cli.1.gz
  COMMAND gzip -9nc ${_pkg}/hexlift-cli.1 > ${_gen}/hexlift-cli.1.gz
  DEPENDS ${_pkg}/hexlift-cli.1)
add_custom_target(hexlift_cli_manual ALL DEPENDS ${_gen}/hexlift-cli.1.gz)
install(FILES ${_gen}/hexlift-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${_pkg}/${HEXLIFT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon keeps the application id as its name, as the desktop entry asks for it.
set(_icon_png ${_art}/icon.png)
set(_icon_svg ${_art}/icon.svg)
if(EXISTS ${_icon_png})
  install(FILES ${_icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/96x96/apps
          RENAME ${HEXLIFT_APP_ID}.png)
else()
  message(WARNING "Packaging: ${_icon_png} is missing; the package will have no icon")
endif()
if(EXISTS ${_icon_svg})
  install(FILES ${_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${HEXLIFT_APP_ID}.svg)
endif()

# One <screenshot> per page, in wizard order; the first is the one software centres show.
set(_shots
    "welcome|The front panel and the firmware versions the program carries"
    "information|Before the upgrade: how to put the device into its bootloader mode"
    "finish|The verdict at the end of the upgrade")
set(HEXLIFT_SCREENSHOT_ELEMENTS "")
set(_type " type=\"default\"")
foreach(_shot IN LISTS _shots)
  string(REPLACE "|" ";" _shot "${_shot}")
  list(GET _shot 0 _page)
  list(GET _shot 1 _caption)
  string(APPEND HEXLIFT_SCREENSHOT_ELEMENTS
         "    <screenshot${_type}>\n"
         "      <caption>${_caption}</caption>\n"
         "      <image>${HEXLIFT_SCREENSHOT_URL}/${_page}.png</image>\n"
         "    </screenshot>\n")
  set(_type "")
endforeach()
string(STRIP "${HEXLIFT_SCREENSHOT_ELEMENTS}" HEXLIFT_SCREENSHOT_ELEMENTS)
set(HEXLIFT_SCREENSHOT_ELEMENTS "    ${HEXLIFT_SCREENSHOT_ELEMENTS}")
configure_file(${_pkg}/${HEXLIFT_APP_ID}.metainfo.xml.in ${_gen}/${HEXLIFT_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${_gen}/${HEXLIFT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${_pkg}/debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/hexlift)
# The user guide for Linux, from the text the Windows guide comes from too; the welcome page's link
# opens it.
add_custom_command(OUTPUT ${_gen}/user-guide.txt
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/resources/user-guide.txt
          -DOUT=${_gen}/user-guide.txt -DPLATFORM=linux -DVERSION=${HEXLIFT_VERSION_TEXT}
          -P ${PROJECT_SOURCE_DIR}/cmake/UserGuide.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/user-guide.txt ${PROJECT_SOURCE_DIR}/cmake/UserGuide.cmake
  VERBATIM)
# The manual page, compressed as Debian keeps them, without a time or name in the gzip header so
# that the package stays the same from build to build.
configure_file(${_pkg}/hexlift.1.in ${_gen}/hexlift.1 @ONLY)
add_custom_command(OUTPUT ${_gen}/hexlift.1.gz
  COMMAND gzip -9 -n -c ${_gen}/hexlift.1 > ${_gen}/hexlift.1.gz
  DEPENDS ${_gen}/hexlift.1
  VERBATIM)
add_custom_target(hexlift_linux_docs ALL DEPENDS ${_gen}/user-guide.txt ${_gen}/hexlift.1.gz)
install(FILES ${_gen}/user-guide.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/hexlift)
install(FILES ${_gen}/hexlift.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian package: `make package`.
set(_deb_scripts "")
foreach(_script IN ITEMS "postinst|configure" "postrm|remove|purge")
  string(REPLACE "|" ";" _parts "${_script}")
  list(POP_FRONT _parts HEXLIFT_SCRIPT_NAME)
  list(JOIN _parts "|" HEXLIFT_SCRIPT_ACTIONS)
  configure_file(${_pkg}/debian/udev-reload.sh.in ${_gen}/debian/${HEXLIFT_SCRIPT_NAME} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  list(APPEND _deb_scripts ${_gen}/debian/${HEXLIFT_SCRIPT_NAME})
endforeach()

string(REPLACE "b" "~b" _deb_version "${HEXLIFT_VERSION_TEXT}") # a beta sorts before 1.0
# A build from the stand-ins says so in its name, and sorts before the release of its version.
if(HEXLIFT_STANDIN_FIRMWARE)
  string(APPEND _deb_version "~standin")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hexlift)
set(CPACK_PACKAGE_VENDOR "The Hexlift developers")
set(CPACK_PACKAGE_VERSION ${HEXLIFT_VERSION_TEXT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware upgrader for the R-482-6 trigger sequencer")
set(CPACK_PACKAGE_DESCRIPTION
    "A small wizard that brings an R-482-6 trigger sequencer up to date over USB.\n"
    "It finds the device in its bootloader mode, reads which bootloader and firmware\n"
    "it carries, then erases, programs and verifies its flash with the firmware built\n"
    "into the program. The package includes a udev rule that gives the logged-in user\n"
    "access to the device's bootloader.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${_deb_version})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Hexlift developers <maintainers@hexlift.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The libraries (Qt 6 Widgets, hidapi with hidraw, the C++ runtime) come from the binary;
# the fonts are loaded by name at run time, so no library link reveals them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
# The desktop's own look: GTK desktops hand their theme (and dark mode) to Qt through the platform
# theme, and a Wayland session draws the window natively.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-gtk-platformtheme, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_deb_scripts})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# Reproducible: every file and archive member dated by the commit (cpack reads the time when it
# packs, so a package made after a new commit takes that one's); cpack sorts the members.
set(CPACK_HEXLIFT_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${_pkg}/commit-time.cmake)
include(CPack)
