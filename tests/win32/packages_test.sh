#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The packages under Wine (run through scripts/wine-session): the portable zip holds the program
# and its read-me, and the program in it starts; the installer installs silently into a
# temporary folder without administrator rights, with a Start-menu entry and an entry in the
# list of installed programs; the installed program starts and shows its window; the silent
# uninstall leaves nothing behind.
#   packages_test.sh PORTABLE.zip SETUP.exe
set -euo pipefail
portable=$1
installer=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmere'

fail() {
  echo "packages_test: $*" >&2
  exit 1
}

# Waits up to twenty seconds for a command to succeed.
await() {
  for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

window_shown() {
  xwininfo -root -tree | grep -q '"Quillmere": ("quillmere.exe"'
}

# Starts the program, waits for its window, closes it as the user does and expects it to end.
starts_and_shows_its_window() {
  "$WINE" "$1" </dev/null >/dev/null 2>&1 &
  local program=$!
  await window_shown || fail "$1 showed no window"
  "$WINE" taskkill /IM quillmere.exe </dev/null >/dev/null 2>&1
  for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$program" 2>/dev/null || fail "$1 did not end when its window was closed"
  wait "$program" || fail "$1 ended with $?"
  ! window_shown || fail "the window of $1 stayed"
}

start_menu_entry() {
  find "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Quillmere.lnk'
}

# The portable zip.
[ "$(unzip -Z1 "$portable" | sort | tr '\n' ' ')" = "LICENSE.txt README.txt quillmere.exe " ] ||
  fail "the zip holds $(unzip -Z1 "$portable" | tr '\n' ' ')"
unzip -q "$portable" -d "$work/portable"
grep -q $'\r$' "$work/portable/README.txt" || fail "the read-me has no CR LF line breaks"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$work/portable/LICENSE.txt" && grep -q $'\r$' "$work/portable/LICENSE.txt" ||
  fail "LICENSE.txt is not the licence's full text with CR LF line breaks"
starts_and_shows_its_window "$work/portable/quillmere.exe"

# The installer, as a user without administrator rights would run it unattended.
target="$work/installed/Quillmere"
mkdir -p "$work/installed"
"$WINE" "$installer" /S "/D=Z:${target//\//\\}" </dev/null >/dev/null 2>&1 || fail "the installer ended with $?"
[ -f "$target/quillmere.exe" ] && [ -f "$target/Uninstall.exe" ] || fail "installed: $(ls -A "$target" 2>&1)"
cmp -s "$target/quillmere.exe" "$work/portable/quillmere.exe" || fail "the installed program is not the portable one"
[ -n "$(start_menu_entry)" ] || fail "no Start-menu entry"
"$WINE" reg query "$uninstall_key" </dev/null 2>/dev/null | grep -q 'Uninstall.exe' ||
  fail "no entry in the list of installed programs"
starts_and_shows_its_window "$target/quillmere.exe"

# The uninstaller runs from a copy of itself, so the folder goes shortly after it returns.
"$WINE" "$target/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller ended with $?"
await test ! -e "$target" || fail "left behind: $(ls -A "$target")"
[ -z "$(ls -A "$work/installed")" ] || fail "left behind: $(ls -A "$work/installed")"
[ -z "$(start_menu_entry)" ] || fail "the Start-menu entry stayed"
! "$WINE" reg query "$uninstall_key" </dev/null >/dev/null 2>&1 || fail "the uninstall entry stayed"
echo "packages_test: the zip, the installer and the uninstaller work"
