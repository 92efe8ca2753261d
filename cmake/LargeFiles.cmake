# SPDX-License-Identifier: GPL-3.0-or-later
# 64-bit file offsets and times on 32-bit systems too (i386, armhf, armel): without them a
# mailbox past 2 GiB does not open there ("Value too large for defined data type"), and file
# times end in 2038. A C library that has 64-bit times already, or cannot give them to a 32-bit
# program, ignores _TIME_BITS; glibc gives them only with 64-bit offsets. Every target gets them,
# third-party code built here too, so that no interface between two of them mixes the sizes.
# Windows' file calls are 64-bit without them.
if(NOT WIN32)
  add_compile_definitions(_FILE_OFFSET_BITS=64 _TIME_BITS=64)
endif()
