# SPDX-License-Identifier: GPL-3.0-or-later
# Flags of every build but the fuzz targets' (whose sanitizers bring their own):
# - on Debian, Debian's own build flags with every hardening feature (dpkg-buildflags with
#   hardening=+all: fortified functions, stack protector, read-only relocations bound at start;
#   PIE is the compiler's default), and stack clash protection, which later Debian releases add
#   to them. (Not control-flow protection: Debian 12's own start files are not built for it, so
#   the linker could not mark the program as protected.) The build type keeps its optimisation
#   level, and no debug information is asked for, as before;
# - the same bytes from the same commit wherever the clone is and whenever it is built: source
#   paths written relative to the clone, no time stamp in a Windows program's header, and every
#   time stamp in a package or resource taken from SOURCE_DATE_EPOCH, by default the commit's time.
if(QUILLMERE_BUILD_FUZZ)
  return()
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-g$|^-O.$|^-ffile-prefix-map=")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
  add_compile_options(-fstack-clash-protection)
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
# Custom commands (resources, gzip, zip, the installer) see it; CPack sets it for itself.
if(DEFINED QUILLMERE_SOURCE_DATE_EPOCH)
  set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
               "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QUILLMERE_SOURCE_DATE_EPOCH}")
endif()
