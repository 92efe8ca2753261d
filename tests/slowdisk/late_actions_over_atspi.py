#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What an accessibility client does while List or Execute! runs waits for the command's end.

Starts the real program as an X11 window on a virtual display, on the slow disk (reads of 30 ms per
MiB, the first read from the second half of the mailbox stalling 3 s each time it is opened), with
a ping client as the window manager, and acts over AT-SPI from this process while a command runs,
in the middle of its pass: a Press on a menu bar item, a Press on the popup menu's "Invert checks",
a row's Toggle, and the window manager's close. Each must come after the command's end: the
mailbox is what the driver makes of the marks the command started with, the ticks are those the
action makes after it, and a close closes the window only then. Every ping is answered within a
second meanwhile.

Run it inside a private D-Bus session:
  dbus-run-session -- late_actions_over_atspi.py PROGRAM DRIVER SLOW_DISK_LIBRARY WM_PING
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qt"))
from screen_reader_session import (Failure, await_value, private_accessibility_bus, pump,  # noqa: E402
                                   quillmere_application)
from slow_mailbox import BASE64_LINE, attachment_message, holds_open  # noqa: E402

os.environ.pop("AT_SPI_BUS_ADDRESS", None)
os.environ.pop("DISPLAY", None)
RUNTIME = tempfile.mkdtemp(prefix="quillmere-late-runtime.")
private_accessibility_bus(RUNTIME)

import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

STALL_SECONDS = 3
LONGEST_WAIT_MS = 1000
TICKED_AT_START = {2}
ROWS = 4


def mailbox_bytes():
    """A long first message, whose pass stalls before the three short ones after it are reached."""
    messages = [b"From - Sun Dec 31 00:00:00 2006\nDate: Sun, 31 Dec 2006 13:00:00 +0100\nSubject: Long\n\n"
                + BASE64_LINE * (30 * 1024 * 1024 // len(BASE64_LINE))]
    messages += [attachment_message(number, b"QUJD\n") for number in range(1, ROWS)]
    return b"".join(messages)


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, capture_output=True, text=True).stdout


class Session:
    """The program on a display of its own, on the slow disk, under the ping client."""

    def __init__(self, work, program, slow_disk, wm_ping):
        self.work, self.program_path, self.slow_disk, self.wm_ping = work, program, slow_disk, wm_ping
        self.processes = []
        self.folder = os.path.join(work, "disk")
        self.mailbox = os.path.join(self.folder, "Inbox")
        self.focused_items = {}

    def open(self, mailbox):
        os.makedirs(self.folder, exist_ok=True)
        with open(self.mailbox, "wb") as out:
            out.write(mailbox)
        reader, writer = os.pipe()
        self.processes.append(subprocess.Popen(["Xvfb", "-displayfd", str(writer), "-screen", "0", "1024x600x24",
                                                "-nolisten", "tcp"], pass_fds=(writer,), stderr=subprocess.DEVNULL))
        os.close(writer)
        with os.fdopen(reader) as display:
            os.environ["DISPLAY"] = ":" + display.readline().strip()
        self.ping = subprocess.Popen([self.wm_ping], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.processes.append(self.ping)
        if self.ping.stdout.readline().strip() != "ready":
            raise Failure("the ping client did not start")
        pyatspi.Registry.registerEventListener(self.on_focused, "object:state-changed:focused")
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           XDG_RUNTIME_DIR=RUNTIME, LD_PRELOAD=self.slow_disk, QUILLMERE_SLOW_DISK=self.folder,
                           QUILLMERE_SLOW_DISK_STALL=str(STALL_SECONDS))
        self.program = subprocess.Popen([self.program_path], env=environment, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.processes.append(self.program)
        self.application = await_value("the program on the accessibility bus", quillmere_application)
        self.window = xdotool("search", "--sync", "--onlyvisible", "--name", "^Quillmere$").split()[0]
        xdotool("windowfocus", "--sync", self.window)
        xdotool("type", "--delay", "2", self.mailbox)
        self.ping.stdin.write(self.window + "\n")
        self.ping.stdin.flush()

    def on_focused(self, event):
        try:
            if event.detail1 and event.source.getRole() == pyatspi.ROLE_MENU_ITEM:
                self.focused_items[event.source.name] = event.source
        except GLib.Error:
            pass  # the program has ended

    def stop(self):
        """Ends the ping client and returns its pings: (sent ms, waited ms or -1)."""
        pyatspi.Registry.deregisterEventListener(self.on_focused, "object:state-changed:focused")
        pings = []
        if self.ping.poll() is None:
            output, _ = self.ping.communicate(timeout=10)
            pings = [tuple(int(field) for field in line.split()) for line in output.splitlines()]
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                process.wait(10)
        return pings

    def rows(self):
        the_list = pyatspi.findDescendant(self.application, lambda a: a.getRole() == pyatspi.ROLE_LIST)
        return [the_list.getChildAtIndex(index) for index in range(the_list.childCount)] if the_list else []

    def ticked(self):
        return {index for index, row in enumerate(self.rows())
                if pyatspi.STATE_CHECKED in row.getState().getStates()}

    def press(self, accessible, action_name):
        action = accessible.queryAction()
        names = [action.getName(index) for index in range(action.nActions)]
        if action_name not in names:
            raise Failure(f"{accessible.name!r} offers no {action_name}, only {names}")
        action.doAction(names.index(action_name))

    def menu_bar_item(self, caption):
        return pyatspi.findDescendant(self.application, lambda a: (
            a.getRole() == pyatspi.ROLE_MENU_ITEM and a.name == caption))

    def popup_item(self, caption):
        """The popup menu's item, as a screen reader learns it when the item is highlighted; the
        popup is closed again."""
        xdotool("key", "--delay", "80", "Tab", "Menu", "Down", "Down", "Down", "Down", "Down", "Down")
        item = await_value(f"the popup's {caption}", lambda: self.focused_items.get(caption), seconds=10)
        xdotool("key", "Escape", "shift+Tab")
        return item

    def run_and_wait(self, keys, ended, meanwhile):
        """Starts the command from the keyboard, acts early in its pass, waits for its end."""
        xdotool("key", "--delay", "150", *keys)
        await_value("the command's start", lambda: holds_open(self.program.pid, self.mailbox), every=0.02)
        start = int(time.monotonic() * 1000)
        time.sleep(0.2)  # into the pass, before its stall and before the short messages
        meanwhile()
        await_value("the command's end", ended, seconds=120)
        end = int(time.monotonic() * 1000)
        if self.program.poll() is None:
            pump(1)  # for what waited to run
        return start, end

    def list_now(self):
        self.run_and_wait(["alt", "Right", "Return"], lambda: not holds_open(self.program.pid, self.mailbox)
                          and len(self.rows()) == ROWS, lambda: None)

    def execute_ended(self, before):
        return lambda: os.stat(self.mailbox).st_ino != before and not any(
            name.startswith(".Inbox.quillmere-") for name in os.listdir(self.folder))


def driver_result(driver, work, mailbox, steps):
    copy = os.path.join(work, "DriversCopy")
    with open(copy, "wb") as out:
        out.write(mailbox)
    subprocess.run([driver, f"path={copy}", *steps], check=True, stdout=subprocess.DEVNULL)
    with open(copy, "rb") as result:
        return result.read()


def check_list_marks(start_marks):
    return ["list", "check=" + (",".join(str(row) for row in sorted(start_marks)) or "none"), "execute"]


def act(session, arrival, command, toggled_row, popup_item):
    if arrival == "menu command":
        session.press(session.menu_bar_item("Execute!" if command == "List" else "List"), "Press")
    elif arrival == "popup command":
        session.press(popup_item, "Press")
    elif arrival == "row toggle":
        try:
            session.press(toggled_row, "Toggle")
        except (NotImplementedError, GLib.Error):
            if command != "List":
                raise
            # List has cleared the list: the row is gone, as it would be after the command.
    elif arrival == "close":
        session.ping.stdin.write("close\n")
        session.ping.stdin.flush()
        time.sleep(0.5)
        if session.program.poll() is not None:
            raise Failure(f"a close during {command} ended the program before the command's end")


# Each cell: the arrival, the command it arrives during, the ticks after it, and the driver's steps
# for the mailbox (None: unchanged).
INVERTED = set(range(ROWS)) - TICKED_AT_START
CELLS = [
    ("menu command", "Execute!", set(), check_list_marks(TICKED_AT_START)),
    ("popup command", "Execute!", INVERTED, check_list_marks(TICKED_AT_START)),
    ("row toggle", "Execute!", TICKED_AT_START | {1}, check_list_marks(TICKED_AT_START)),
    ("close", "Execute!", None, check_list_marks(TICKED_AT_START)),
    ("menu command", "List", set(), ["list", "execute"]),
    ("popup command", "List", set(range(ROWS)), None),
    ("row toggle", "List", set(), None),  # the row toggled was the old list's, gone with its clearing
    ("close", "List", None, None),
]


def run_cell(work, program, driver, slow_disk, wm_ping, cell):
    arrival, command, ticked_after, steps = cell
    original = mailbox_bytes()
    session = Session(work, program, slow_disk, wm_ping)
    failures = []
    try:
        session.open(original)
        session.list_now()
        popup_item = session.popup_item("Invert checks")
        for row in TICKED_AT_START:
            session.press(session.rows()[row], "Toggle")
        await_value("the ticks at the start", lambda: session.ticked() == TICKED_AT_START, seconds=5)
        toggled_row = session.rows()[1]
        listed = os.stat(session.mailbox).st_ino
        if command == "List":
            times = session.run_and_wait(["alt", "Right", "Return"], lambda: not holds_open(
                session.program.pid, session.mailbox) and (session.program.poll() is not None or
                                                           len(session.rows()) == ROWS),
                lambda: act(session, arrival, command, toggled_row, popup_item))
        else:
            before = os.stat(session.mailbox).st_ino
            times = session.run_and_wait(["alt", "Right", "Right", "Return"], session.execute_ended(before),
                                         lambda: act(session, arrival, command, toggled_row, popup_item))
        if arrival == "close":
            try:
                session.program.wait(10)
            except subprocess.TimeoutExpired:
                failures.append("the window did not close after the command")
        else:
            if session.program.poll() is not None:
                raise Failure("the program ended")
            try:
                await_value("the ticks after", lambda: session.ticked() == ticked_after, seconds=10)
            except Failure:
                failures.append(f"rows {sorted(session.ticked())} ticked, not {sorted(ticked_after)}")
        if arrival == "menu command" and command == "List":
            await_value("the Execute! that waited", session.execute_ended(listed), seconds=60)
        expected = original if steps is None else driver_result(driver, work, original, steps)
        with open(session.mailbox, "rb") as result:
            if result.read() != expected:
                failures.append("the mailbox is not the driver's for the marks at the start")
    finally:
        pings = session.stop()
    start, end = times
    waits = [(waited if waited >= 0 else end - sent) for sent, waited in pings if start <= sent <= end]
    longest = max(waits) if waits else -1
    if longest > LONGEST_WAIT_MS:
        failures.append(f"a ping waited {longest} ms")
    return failures, longest, (end - start) / 1000


def main():
    program, driver, slow_disk, wm_ping = (os.path.abspath(argument) for argument in sys.argv[1:5])
    failed = 0
    try:
        for cell in CELLS:
            work = tempfile.mkdtemp(prefix="quillmere-late.")
            name = f"{cell[0]} during {cell[1]}"
            try:
                failures, longest, took = run_cell(work, program, driver, slow_disk, wm_ping, cell)
                print(f"{'ok' if not failures else 'FAILED'}: {name} ({took:.1f} s, longest ping {longest} ms)"
                      + "".join(f"; {failure}" for failure in failures))
                failed += bool(failures)
            except (Failure, GLib.Error, subprocess.CalledProcessError) as failure:
                failed += 1
                print(f"FAILED: {name}: {failure}")
            finally:
                shutil.rmtree(work, ignore_errors=True)
    finally:
        shutil.rmtree(RUNTIME, ignore_errors=True)
    print(f"{len(CELLS) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
