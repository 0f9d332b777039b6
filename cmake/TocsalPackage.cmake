# The Debian package: `cpack -G DEB` in the build folder (or the build's
# package target) makes tocsal_VERSION_ARCH.deb from the install rules.
# dpkg-shlibdeps finds the libraries the program links; FluidSynth is
# loaded at run time and a soundfont is data, so both are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tocsal)
set(CPACK_PACKAGE_VENDOR "Orvak Enterprises")
set(CPACK_PACKAGE_CONTACT ${TOCSAL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chiming analog clock for the desktop")
# Lines of at most 80 characters, as Debian's tools want them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tocsal shows a borderless analog clock with one of four dials and hands\n"
  "whose look follows the dial. It can be dragged, kept on top and scaled\n"
  "from 20 to 100 percent. On the hour it plays the intro of the chosen chime\n"
  "set and one stroke per hour, one stroke at the quarters, or ships' bells\n"
  "every half hour, through FluidSynth with a General MIDI soundfont. It lives\n"
  "in the system tray and starts with the desktop session.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfluidsynth3, timgm6mb-soundfont | fluid-soundfont-gm")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Debian keeps man pages and the changelog compressed; a plain install
# keeps the man page as it is.
set(CPACK_TOCSAL_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/changelog)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianDocs.cmake)
include(CPack)
