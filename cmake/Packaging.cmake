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
include(CPack)
