# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the project into a fresh prefix and checks that the program, its icons and its desktop
# entry land where desktops look for them.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file
    ${BINDIR}/quillmere
    ${DATADIR}/applications/example.quillmere.quillmere.desktop
    ${DATADIR}/metainfo/example.quillmere.quillmere.metainfo.xml
    ${DATADIR}/icons/hicolor/scalable/apps/quillmere.svg
    ${DATADIR}/icons/hicolor/256x256/apps/quillmere.png)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(READ ${PREFIX}/${DATADIR}/applications/example.quillmere.quillmere.desktop entry)
if(NOT entry MATCHES "\nExec=quillmere\n" OR NOT entry MATCHES "\nIcon=quillmere\n")
  message(FATAL_ERROR "the desktop entry does not start the installed program with its icon")
endif()
file(REMOVE_RECURSE ${PREFIX})
