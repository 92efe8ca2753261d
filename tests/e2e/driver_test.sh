#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: driver_test.sh [EMULATOR...] DRIVER CASE — runs one end-to-end case of quillmere-driver,
# a Windows one under the emulator that runs it (scripts/wine-session).
set -euo pipefail
driver=("${@:1:$#-1}")
emulator=("${driver[@]:0:${#driver[@]}-1}")
case_name=${*: -1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Arguments and file names reach Wine as UTF-8.
export LC_ALL=C.UTF-8

# A glob that matches the text as it stands.
literally() { printf '%s' "$1" | sed 's/[][*?\\]/\\&/g'; }

# How the driver names a file of the test, and a glob for the system's reason for a missing
# file: Windows words it as FormatMessage does, which the core's tests check.
if [[ ${driver[-1]} == *.exe ]]; then
  shown_path() { "${emulator[@]}" winepath.exe -w "$1" 2>/dev/null | tr -d '\r'; }
  missing_reason='*'
else
  shown_path() { printf '%s' "$1"; }
  missing_reason=$(literally 'No such file or directory')
fi

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [ "$1" == "$2" ] || fail "$3: expected [$2], got [$1]"; }
expect_like() { [[ $1 == $2 ]] || fail "$3: expected a match for [$2], got [$1]"; }

# Two messages, the second with an attachment; LF breaks.
mailbox() {
  printf '%s\n' \
    'From - 1' 'Date: Mon, 1 Jan 2007' 'Subject: first' '' 'plain text' \
    'From - 2' 'Date: Tue, 2 Jan 2007' 'Subject: second' 'Content-Type: multipart/mixed; boundary="B"' '' \
    '--B' 'Content-Type: text/plain' '' 'hello' \
    '--B' 'Content-Type: image/png; name="p.png"' '' 'iVBORw0KGgo=' '--B--' ''
}

case $case_name in
example)
  mailbox > Inbox
  out=$("${driver[@]}" path=Inbox list items check=1 execute status)
  expect_eq "$out" $'Date: Mon, 1 Jan 2007 first \nDate: Tue, 2 Jan 2007 second B\nilosc=2 procent=20 (100%) z=20 bar=100 repaints=40' "output"
  expected=$(mailbox | grep -v '^iVBORw0KGgo=$' | sed 's/$/\r/'; echo x)
  actual=$(cat Inbox; echo x)
  expect_eq "$actual" "$expected" "rewritten mailbox"
  ;;
status-and-repaints)
  for i in $(seq 1 1000); do echo "line $i"; done > Big
  out=$("${driver[@]}" status path=Big list status)
  # K = 9: the bar is repainted at line index 9 and then every 9 lines, up to index 999: 111 times.
  expect_eq "$out" $'ilosc= procent= z= bar=0 repaints=0\nilosc=0 procent=100% z= bar=100 repaints=111' "status"
  ;;
failing-command-goes-on)
  mailbox > Inbox
  set +e
  out=$("${driver[@]}" path=missing list path=Inbox execute list status 2>err)
  rc=$?
  set -e
  expect_eq "$rc" 1 "exit status"
  expect_like "$(cat err)" "$(literally "Cannot open file \"$(shown_path "$work/missing")\". ")$missing_reason$(literally $'.\nList index out of bounds (0)')" "stderr"
  # The removal stopped at line 4, the first empty line, after repainting lines 1 to 4; the scan repainted all 20.
  expect_eq "$out" "ilosc=2 procent=100% z=20 bar=100 repaints=24" "status after the failures"
  cmp -s Inbox <(mailbox) || fail "a failed removal changed the mailbox"
  set +e
  "${driver[@]}" path= list 2>err
  set -e
  expect_like "$(cat err)" "$(literally 'Cannot open file "". ')$missing_reason." "empty path"
  ;;
unknown-step)
  set +e
  "${driver[@]}" status bogus status >out 2>err
  rc=$?
  set -e
  expect_eq "$rc" 2 "exit status"
  expect_eq "$(cat out)" "ilosc= procent= z= bar=0 repaints=0" "steps before the unknown one ran"
  [ -s err ] || fail "no message for the unknown step"
  ;;
items-bytes)
  printf 'Date: \351t\351\r\nSubject: caf\351\r\n' > Latin1
  "${driver[@]}" path=Latin1 list items > out
  cmp -s out <(printf 'Date: \351t\351 caf\351 \n') || fail "item bytes changed"
  # Encoded words are decoded only where the window displays them.
  printf 'Date: 1\r\nSubject: =?UTF-8?Q?caf=C3=A9?=\r\n' > Encoded
  "${driver[@]}" path=Encoded list items > out
  cmp -s out <(printf 'Date: 1 =?UTF-8?Q?caf=C3=A9?= \n') || fail "encoded words changed in the item"
  ;;
checks)
  mailbox > Inbox
  "${driver[@]}" path=Inbox list check=all check=none execute
  cmp -s Inbox <(mailbox | sed 's/$/\r/') || fail "check=none dropped something"
  mailbox > Inbox
  "${driver[@]}" path=Inbox list check=0,1 execute
  grep -q 'iVBORw0KGgo=' Inbox && fail "check=0,1 kept the attachment"
  grep -q 'plain text' Inbox || fail "check=0,1 dropped a text body"
  set +e
  "${driver[@]}" path=Inbox list check=x 2>/dev/null
  rc=$?
  set -e
  expect_eq "$rc" 2 "a malformed check list"
  ;;
wide-path)
  mkdir żółć
  mailbox > żółć/Inbox
  "${driver[@]}" path=żółć/Inbox list check=1 execute
  cmp -s żółć/Inbox <(mailbox | grep -v '^iVBORw0KGgo=$' | sed 's/$/\r/') || fail "the mailbox was not rewritten"
  set +e
  "${driver[@]}" path=żółć/brak list 2>err
  set -e
  expect_like "$(cat err)" "$(literally "Cannot open file \"$(shown_path "$work/żółć/brak")\". ")$missing_reason." "a missing file"
  ;;
past-4-gib)
  # A first message whose text body runs past 4 GiB, so that the others, one with an attachment,
  # lie beyond every 32-bit size and offset. Both ticked: the long body is kept, the attachment
  # dropped. What the rewrite must hold is written out again, CR LF already, to compare with.
  line='An ordinary line of a long letter, written again and again'
  body_lines=$(((4 << 30) / (${#line} + 1) + 100000))
  head=('From - 0' 'Date: Sun, 31 Dec 2006' 'Subject: long' '')
  needed=$((2 * (4 << 30) + (1 << 30)))
  free=$(df -B1 --output=avail . | tail -1)
  [ "$free" -ge "$needed" ] || fail "needs $((needed >> 30)) GiB free in $work, has $((free >> 30)) GiB"
  # yes ends on the broken pipe.
  repeated() ( set +o pipefail; yes "$1" | head -n "$2" )
  { printf '%s\n' "${head[@]}"; repeated "$line" "$body_lines"; mailbox; } > Big
  lines=$((${#head[@]} + body_lines + $(mailbox | wc -l)))
  out=$("${driver[@]}" path=Big list items check=0,2 execute status) || fail "the driver failed on a mailbox past 4 GiB"
  items=$'Date: Sun, 31 Dec 2006 long \nDate: Mon, 1 Jan 2007 first \nDate: Tue, 2 Jan 2007 second B'
  expect_like "$out" "$(literally "$items"$'\n'"ilosc=3 procent=$lines (100%) z=$lines bar=100 repaints=")*" "output"
  cmp Big <(printf '%s\r\n' "${head[@]}"; repeated "$line"$'\r' "$body_lines"
            mailbox | grep -v '^iVBORw0KGgo=$' | sed 's/$/\r/') || fail "the rewritten mailbox differs"
  expect_eq "$(ls -A)" Big "the files"
  ;;
held-for-writing | held-for-reading)
  # Another program holds the mailbox open: one writing it refuses both commands at the open,
  # one reading it without delete sharing refuses the replacement; neither changes anything.
  mailbox > Inbox
  coproc holder { "${emulator[@]}" "$HOLDER" "${case_name#held-for-}" Inbox; }
  read -r -u "${holder[0]}" ready
  expect_eq "${ready%$'\r'}" held "the holder"
  set +e
  "${driver[@]}" path=Inbox list check=all execute 2>err
  set -e
  shown=$(literally "$(shown_path "$work/Inbox")")
  if [ "$case_name" = held-for-writing ]; then
    expect_like "$(cat err)" "Cannot open file \"$shown\". *."$'\n'"Cannot open file \"$shown\". *." "errors"
  else
    expect_like "$(cat err)" "Cannot create file \"$shown\". *." "error"
  fi
  exec {holder[1]}>&-
  wait "$holder_PID"
  cmp -s Inbox <(mailbox) || fail "the mailbox changed"
  expect_eq "$(ls -A)" $'Inbox\nerr' "the files"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "PASS: $case_name"
