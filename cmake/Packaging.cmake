# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package of the window: cmake --build --preset default --target package writes
# build/quillmere_<version>_amd64.deb from the install rules.
include(GNUInstallDirs)

set(QUILLMERE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quillmere)
# Debian keeps documentation compressed, without a time stamp in the gzip header.
add_custom_command(OUTPUT changelog.gz
                   COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/deb/changelog > changelog.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/deb/changelog)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/deb/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${QUILLMERE_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/deb/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quillmere)
# A stripped program carries no compiler notes either, as Debian's own packages (dh_strip).
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quillmere\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quillmere maintainers <maintainers@users.noreply.c-seed-2bf2875e.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "remove attachments from chosen messages of an mbox mailbox")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillmere lists the messages of an mbox mailbox file, such as the files of\n"
    "Thunderbird's Local Folders, and rewrites the file in place without the\n"
    "attachment bodies of the messages that the user ticks. The rewrite goes to\n"
    "a temporary file first, so a failure leaves the mailbox as it was.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binary; the faces of the window's width, which no library names,
# are added by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package's time stamps are SOURCE_DATE_EPOCH's (cmake/BuildFlags.cmake): CPack reads it
# from its own environment, which its project file sets.
if(DEFINED QUILLMERE_SOURCE_DATE_EPOCH)
  file(CONFIGURE OUTPUT CPackProjectConfig.cmake
       CONTENT "set(ENV{SOURCE_DATE_EPOCH} ${QUILLMERE_SOURCE_DATE_EPOCH})\n")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake)
endif()
include(CPack)
