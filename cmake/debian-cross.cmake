# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiles for another Linux architecture with Debian's cross compilers (package
# crossbuild-essential-ARCH), ARCH being Debian's name for it, given as
# -DQUILLMERE_DEBIAN_ARCH=ARCH (i386, arm64, s390x). With -DQUILLMERE_DEBIAN_ROOT=DIR, a Debian
# system of that architecture (tests/chroot/make_base.sh DIR ARCH), the programs built, the
# tests among them, run under qemu's user-mode emulation (qemu-user-static) on that system's
# libraries: the cross compiler's own lack the C library's character set modules, so that iconv
# knows only UTF-8.
if(NOT QUILLMERE_DEBIAN_ARCH)
  message(FATAL_ERROR "debian-cross.cmake: set QUILLMERE_DEBIAN_ARCH to a Debian architecture (i386, arm64, s390x)")
endif()
# The compiler checks' projects read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLMERE_DEBIAN_ARCH)

foreach(variable HOST_GNU_TYPE HOST_GNU_CPU HOST_MULTIARCH BUILD_MULTIARCH)
  execute_process(COMMAND dpkg-architecture -a ${QUILLMERE_DEBIAN_ARCH} -qDEB_${variable}
                  OUTPUT_VARIABLE ${variable} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${HOST_GNU_CPU})
set(CMAKE_C_COMPILER ${HOST_GNU_TYPE}-gcc)
set(CMAKE_CXX_COMPILER ${HOST_GNU_TYPE}-g++)
# The cross compiler's libraries, and the architecture's multiarch packages (qt6-base-dev:arm64)
# under / in /usr/lib/MULTIARCH; Qt's tools (moc, rcc) are this machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${HOST_GNU_TYPE} /)
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${BUILD_MULTIARCH}/cmake)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/cross)

# qemu names the 32-bit x86 by its first processor. The dynamic loader reads this machine's
# /etc/ld.so.cache, which lists this machine's own 32-bit libraries (libc6-i386, in /lib32; with
# another build's loader they hang at the first thread): the emulated system's library folders
# come first, so that it runs on its own libraries alone.
string(REGEX REPLACE "^i[3-6]86$" "i386" qemu_cpu ${HOST_GNU_CPU})
if(QUILLMERE_DEBIAN_ROOT)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${qemu_cpu}-static -L ${QUILLMERE_DEBIAN_ROOT}
      -E LD_LIBRARY_PATH=/lib/${HOST_MULTIARCH}:/usr/lib/${HOST_MULTIARCH})
endif()
