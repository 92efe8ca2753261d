#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real window on a slow disk answers the window manager's _NET_WM_PING within a second
through List and Execute!, also while a read does not come back for seven seconds.

Starts the program as an X11 window on a virtual display, with the slow disk preloaded for the
mailbox's folder (reads of 30 ms per MiB, syncs at 20 MB/s, and the first read from the second half
of the file stalling 7 s each time the file is opened), and a 100 MiB mailbox whose List (the line
count and the scan) and whose Execute! (the pass and the sync) each take more than ten seconds.
The display's window manager is a ping client that sends _NET_WM_PING every 250 ms throughout;
the test fails if any ping waits longer than a second for its answer, and prints the longest
waits. Then the mailbox gains a line equal to the table's end marker, so that a second Execute!
fails at its end: a close asked for during it waits for the command and its error box, and the
window closes once the box is dismissed.

Usage: ping_through_commands.py PROGRAM SLOW_DISK_LIBRARY WM_PING
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from slow_mailbox import BASE64_LINE, attachment_message, holds_open

LONGEST_WAIT_MS = 1000
MAILBOX_MIB = 100
STALL_SECONDS = 7
END_MARKER = b"Date: But a very stupid one ##$$"


class Failure(Exception):
    pass


def await_true(what, probe, seconds=20, every=0.1):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = probe()
        if value:
            return value
        time.sleep(every)
    raise Failure(f"{what}: not within {seconds} s")


def mailbox_bytes():
    """About MAILBOX_MIB MiB of messages, each with a text part and a large base64 attachment, LF breaks."""
    body = BASE64_LINE * (1024 * 1024 // len(BASE64_LINE))
    return b"".join(attachment_message(number, body) for number in range(MAILBOX_MIB))


def longest_wait(pings, start, end, stopped):
    """The longest wait of the pings sent between start and end (ms), an unanswered one counted to `stopped`."""
    waits = [(waited if waited >= 0 else stopped - sent) for sent, waited in pings if start <= sent <= end]
    if len(waits) < 4:
        raise Failure(f"only {len(waits)} pings were sent during the command")
    return max(waits)


def run(program, slow_disk, wm_ping, work):
    pids = []
    try:
        # Xvfb chooses a free display and writes its number to the descriptor it is given.
        reader, writer = os.pipe()
        pids.append(subprocess.Popen(["Xvfb", "-displayfd", str(writer), "-screen", "0", "1024x600x24",
                                      "-nolisten", "tcp"], pass_fds=(writer,), stderr=subprocess.DEVNULL))
        os.close(writer)
        with os.fdopen(reader) as display:
            number = display.readline().strip()
        if not number:
            raise Failure("the X server did not start")
        os.environ["DISPLAY"] = ":" + number
        # The ping client is the window manager: the answers to its pings go to the manager alone.
        ping = subprocess.Popen([wm_ping], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        pids.append(ping)
        if ping.stdout.readline().strip() != "ready":
            raise Failure("the ping client did not start")

        folder = os.path.join(work, "disk")
        os.mkdir(folder)
        mailbox = os.path.join(folder, "Inbox")
        original = mailbox_bytes()
        with open(mailbox, "wb") as out:
            out.write(original)
        # The mailbox's change time must lie before the List's clock tick for Execute! to reuse its count.
        time.sleep(0.1)

        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        environment = dict(os.environ, LD_PRELOAD=slow_disk, QUILLMERE_SLOW_DISK=folder,
                           QUILLMERE_SLOW_DISK_STALL=str(STALL_SECONDS), XDG_RUNTIME_DIR=runtime)
        quillmere = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pids.append(quillmere)
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Quillmere$"],
                                capture_output=True, text=True, timeout=20, check=True).stdout.split()[0]
        protocols = subprocess.run(["xprop", "-id", window, "WM_PROTOCOLS"], capture_output=True, text=True).stdout
        if "_NET_WM_PING" not in protocols:
            raise Failure(f"the window does not take _NET_WM_PING: {protocols.strip()}")
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        subprocess.run(["xdotool", "type", "--delay", "2", mailbox], check=True)
        ping.stdin.write(window + "\n")
        ping.stdin.flush()

        def timed(keys, ended, meanwhile=lambda: None):
            subprocess.run(["xdotool", "key", "--delay", "150", *keys], check=True)
            await_true("the command's start", lambda: holds_open(quillmere.pid, mailbox), every=0.02)
            start = time.monotonic()
            meanwhile()
            await_true("the command's end", ended, seconds=120, every=0.02)
            return int(start * 1000) - 100, int(time.monotonic() * 1000)

        def ask_to_close():
            ping.stdin.write("close\n")
            ping.stdin.flush()

        def viewable(window_id):
            state = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True).stdout
            return "IsViewable" in state

        def close_meanwhile():
            # A close asked for during Execute! waits for its end: the window stays.
            time.sleep(1)
            ask_to_close()
            time.sleep(1)
            if not viewable(window):
                raise Failure("a close asked for during Execute! closed the window before the command's end")

        def rewritten():
            return os.stat(mailbox).st_ino != before and not any(
                name.startswith(".Inbox.quillmere-") for name in os.listdir(folder))

        def error_box():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quillmere$"],
                                   capture_output=True, text=True).stdout.split()
            return next((other for other in found if other != window), None)

        list_times = timed(["alt", "Right", "Return"], lambda: not holds_open(quillmere.pid, mailbox))
        before = os.stat(mailbox).st_ino
        execute_times = timed(["alt", "Right", "Right", "Return"], rewritten)
        with open(mailbox, "rb") as written:
            if written.read() != original.replace(b"\n", b"\r\n"):
                raise Failure("Execute! did not rewrite the mailbox with every line kept")

        # A line the pass takes for the entry after the last: "List index out of bounds (100)" at the end.
        with open(mailbox, "ab") as out:
            out.write(END_MARKER + b"\r\n")
        with open(mailbox, "rb") as changed:
            failing = changed.read()
        time.sleep(0.1)
        failed_times = timed(["alt", "Right", "Right", "Return"], error_box, close_meanwhile)
        box = error_box()
        time.sleep(1)
        if not viewable(window) or quillmere.poll() is not None:
            raise Failure("a close asked for during a failing Execute! closed the window under its error box")
        subprocess.run(["xdotool", "windowfocus", "--sync", box, "key", "Return"], check=True)
        # Then the close comes.
        failures = []
        try:
            quillmere.wait(timeout=10)
        except subprocess.TimeoutExpired:
            failures.append("the window did not close after the error box of the failing Execute!")
        stopped = int(time.monotonic() * 1000)
        output, _ = ping.communicate(timeout=10)
        pings = [tuple(int(field) for field in line.split()) for line in output.splitlines()]

        with open(mailbox, "rb") as kept:
            if kept.read() != failing:
                raise Failure("the failing Execute! changed the mailbox")

        for name, (start, end) in (("List", list_times), ("Execute!", execute_times),
                                   ("the failing Execute!", failed_times)):
            took = (end - start) / 1000
            wait = longest_wait(pings, start, end, stopped)
            print(f"{name}: {took:.1f} s, longest unanswered ping {wait} ms")
            if took < STALL_SECONDS + 2:
                failures.append(f"{name} took {took:.1f} s: the slow disk did not slow it")
            if wait > LONGEST_WAIT_MS:
                failures.append(f"during {name} a ping waited {wait} ms for its answer")
        if failures:
            raise Failure("; ".join(failures))
    finally:
        for process in reversed(pids):
            if process.poll() is None:
                process.kill()
            process.wait()


def main():
    program, slow_disk, wm_ping = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="quillmere-ping.")
    try:
        run(os.path.abspath(program), os.path.abspath(slow_disk), os.path.abspath(wm_ping), work)
    except Failure as failure:
        print(f"ping_through_commands: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ping_through_commands: every ping answered within a second")
    return 0


if __name__ == "__main__":
    sys.exit(main())
