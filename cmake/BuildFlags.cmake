# SPDX-License-Identifier: GPL-3.0-or-later
# The project's own flags are only those that make the same bytes from the same commit wherever
# the clone is and whenever it is built: source paths written relative to the clone, no time
# stamp in a Windows program's header, and every time stamp in a package or resource taken from
# SOURCE_DATE_EPOCH, by default the commit's time. A distribution's flags (hardening,
# optimisation, debug information) come from its packager through CFLAGS, CXXFLAGS and LDFLAGS,
# as CMake reads them: debian/rules for Debian's package, scripts/build where dpkg-buildflags is.
# The fuzz targets' sanitizers bring their own.
if(QUILLMERE_BUILD_FUZZ)
  return()
endif()

add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(QUILLMERE_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(Git_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE QUILLMERE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE git_failed)
    if(git_failed)
      unset(QUILLMERE_SOURCE_DATE_EPOCH)
    endif()
  endif()
endif()
# Custom commands (resources, gzip, zip, the installer) see it.
if(DEFINED QUILLMERE_SOURCE_DATE_EPOCH)
  set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
               "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QUILLMERE_SOURCE_DATE_EPOCH}")
endif()
