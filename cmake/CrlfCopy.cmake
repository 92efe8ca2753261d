# SPDX-License-Identifier: GPL-3.0-or-later
# Copies the text file INPUT to OUTPUT with Windows line breaks.
#   cmake -DINPUT=... -DOUTPUT=... -P CrlfCopy.cmake
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
