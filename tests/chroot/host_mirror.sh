#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the Debian mirror that this machine's apt uses for bookworm's main component: the
# first such entry of /etc/apt/sources.list and /etc/apt/sources.list.d/*.{list,sources}.
# The chroots of the tests take their packages from where the machine already does.
set -euo pipefail
shopt -s nullglob
suite=${1:-bookworm}

one_line_entries() {
  # deb [options] URI SUITE COMPONENT...
  sed -E -e 's/#.*//' -e 's/\[[^]]*\]//' "$@" |
    awk -v suite="$suite" '$1 == "deb" && $3 == suite { for (i = 4; i <= NF; i++) if ($i == "main") { print $2; exit } }'
}

deb822_entries() {
  # Stanzas separated by empty lines; fields Types, URIs, Suites, Components.
  sed -E '/^[ \t]*#/d' "$@" | awk -v suite="$suite" '
    function flush() {
      if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") && (" " components " ") ~ / main /) {
        split(uris, list, " "); print list[1]; found = 1; exit
      }
      types = uris = suites = components = ""
    }
    /^[ \t]*$/ { flush(); next }
    /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
    /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
    /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
    /^Components:/ { sub(/^Components:[ \t]*/, ""); components = $0 }
    END { if (!found) flush() }'
}

for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] || continue
  case "$file" in
    *.sources) mirror=$(deb822_entries "$file") ;;
    *) mirror=$(one_line_entries "$file") ;;
  esac
  if [ -n "$mirror" ]; then
    echo "$mirror"
    exit 0
  fi
done
echo "host_mirror: no apt source for $suite main on this machine" >&2
exit 1
