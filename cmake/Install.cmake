# Install rules: `cmake --install build/release --prefix P` lays out
#   P/games/nursery                                    the program
#   P/share/nursery/assets/                            the asset pack (found from the program)
#   P/share/applications/ID.desktop                    the desktop entry
#   P/share/icons/hicolor/SIZExSIZE/apps/ID.png        the icons (and scalable/apps/ID.svg)
#   P/share/metainfo/ID.metainfo.xml                   AppStream metadata for software centres
#   P/share/man/man6/nursery.6.gz                      the manual page, made from --help
#   P/share/doc/nursery/                               copyright and changelog
# and `cpack` (scripts/package) makes the Debian package of the same tree.
set(NURSERY_APP_ID "org.nurserygame.Nursery" CACHE STRING "The reverse-DNS id of the desktop entry, icon and metadata")
set(NURSERY_HOMEPAGE "https://nursery.example.org/" CACHE STRING "The project's home page (metadata and package)")
set(NURSERY_PACKAGE_MAINTAINER "Nursery developers <nursery@example.org>" CACHE STRING "The package's Maintainer field")

set(NURSERY_INSTALL_PROGRAM_DIR games)
set(NURSERY_INSTALL_PACK_DIR share/nursery/assets)
# The program finds the pack relative to its own folder, so an installed tree can be moved.
file(RELATIVE_PATH pack_from_program /${NURSERY_INSTALL_PROGRAM_DIR} /${NURSERY_INSTALL_PACK_DIR})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/app/Options.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS NURSERY_PACK_FROM_PROGRAM="${pack_from_program}")

install(TARGETS nursery RUNTIME DESTINATION ${NURSERY_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${NURSERY_PACK_DIR}/ DESTINATION ${NURSERY_INSTALL_PACK_DIR} PATTERN .assetgen EXCLUDE)

set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(made ${CMAKE_BINARY_DIR}/packaging)
configure_file(${packaging}/nursery.desktop.in ${made}/${NURSERY_APP_ID}.desktop @ONLY)
configure_file(${packaging}/nursery.metainfo.xml.in ${made}/${NURSERY_APP_ID}.metainfo.xml @ONLY)
install(FILES ${made}/${NURSERY_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${made}/${NURSERY_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The icons are written by the asset generator with the pack.
set(icons ${CMAKE_BINARY_DIR}/bin/icons)
foreach(size 48 128 256)
  install(FILES ${icons}/nursery-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME ${NURSERY_APP_ID}.png)
endforeach()
install(FILES ${icons}/nursery.svg DESTINATION share/icons/hicolor/scalable/apps RENAME ${NURSERY_APP_ID}.svg)

# The manual page is the program's own --help, so it never falls behind the options; the
# changelog is compressed as Debian's policy wants (gzip -9n: no name, no time, same bytes).
add_custom_command(
  OUTPUT ${made}/nursery.6.gz
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:nursery> -DVERSION=${PROJECT_VERSION}
          -DOUT=${made}/nursery.6 -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMAND gzip -9nf ${made}/nursery.6
  DEPENDS nursery ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMENT "Writing the manual page from nursery --help"
  VERBATIM)
add_custom_command(
  OUTPUT ${made}/changelog.gz
  COMMAND gzip -9nc ${packaging}/changelog > ${made}/changelog.gz
  DEPENDS ${packaging}/changelog
  VERBATIM)
add_custom_target(install-files ALL DEPENDS ${made}/nursery.6.gz ${made}/changelog.gz)
install(FILES ${made}/nursery.6.gz DESTINATION share/man/man6)
install(FILES ${packaging}/copyright ${made}/changelog.gz DESTINATION share/doc/nursery)

# The metadata's screenshot, to publish at NURSERY_HOMEPAGE/screenshots/hub.png (software centres
# fetch it from there): `cmake --build --preset release --target screenshots`.
file(MAKE_DIRECTORY ${made}/screenshots)
add_custom_target(screenshots
  COMMAND $<TARGET_FILE:nursery> --headless --scene Main_Level --script ${packaging}/screenshot.script
  WORKING_DIRECTORY ${made}/screenshots
  DEPENDS nursery assets
  COMMENT "Taking the metadata's screenshot into ${made}/screenshots"
  VERBATIM)

# ---- the embeddable library: `cmake --install` also lays out
#   P/include/nursery/nursery.h                      the C interface
#   P/LIBDIR/libnursery.so.1.0.0 (.so.1, .so)        the shared library
#   P/LIBDIR/libnursery.a                            the static archive
#   P/LIBDIR/pkgconfig/nursery.pc                    for pkg-config
#   P/LIBDIR/cmake/nursery/                          for find_package(nursery): nursery::nursery
# (LIBDIR: lib, or lib/<multiarch> under /usr). The library finds the pack relative to its own
# folder, so an installed tree can be moved. These are the component "library": the Debian
# package (the game) leaves them out; `cmake --install` without --component installs them.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
file(RELATIVE_PATH pack_from_library /${CMAKE_INSTALL_LIBDIR} /${NURSERY_INSTALL_PACK_DIR})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/embed/nursery.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS NURSERY_PACK_FROM_LIBRARY="${pack_from_library}")
install(FILES ${CMAKE_SOURCE_DIR}/include/nursery/nursery.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nursery COMPONENT library)
install(TARGETS nursery_shared LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library)
install(FILES ${NURSERY_STATIC} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library)
# What a program linking the static archive needs besides it (pkg-config --static; the sound
# device's SDL_mixer too), as plain -l flags, so that compiling against the shared library needs
# no other package's headers.
set(NURSERY_PC_LIBS_PRIVATE "-lSDL2_mixer -lSDL2 -lmpg123 -lsamplerate -lEGL -lGLESv2 -lspng -lfreetype -ljpeg -lsimdjson -lpugixml -lz")
if(DEFLATE_FOUND)
  string(APPEND NURSERY_PC_LIBS_PRIVATE " -ldeflate")
endif()
string(APPEND NURSERY_PC_LIBS_PRIVATE " -lstdc++ -lm")
# pkg-config and CMake both find the prefix from where their file is, not from a fixed path.
file(RELATIVE_PATH NURSERY_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
file(RELATIVE_PATH NURSERY_CMAKE_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/cmake/nursery /)
configure_file(${CMAKE_SOURCE_DIR}/cmake/embed/nursery.pc.in ${made}/nursery.pc @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/embed/nurseryConfig.cmake.in ${made}/nurseryConfig.cmake @ONLY)
write_basic_package_version_file(${made}/nurseryConfigVersion.cmake VERSION ${PROJECT_VERSION}
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${made}/nursery.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT library)
install(FILES ${made}/nurseryConfig.cmake ${made}/nurseryConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nursery COMPONENT library)

# ---- the Debian package (scripts/package)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nursery)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Nursery developers")
set(CPACK_PACKAGE_CONTACT "${NURSERY_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch game for toddlers: dress, bathe and feed a baby")
set(CPACK_PACKAGE_DESCRIPTION "A baby the child dresses, bathes, feeds, throws a party for, draws with
and puts to bed, across some twenty guided activity scenes played with a
finger or the mouse. No text to read, no network, no advertising.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NURSERY_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${NURSERY_HOMEPAGE}")
# The libraries the program links, as dpkg-shlibdeps finds them on this system.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The game's package holds the game alone (the default component), not the library for developers.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};nursery;Unspecified;/")
include(CPack)

