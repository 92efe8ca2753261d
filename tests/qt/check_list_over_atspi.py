#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The list's rows as a screen reader sees them over AT-SPI.

Starts the real program as an X11 window under a window manager on a virtual display, lists the
sample mailbox, ticks rows with a click on the box, the space bar, the popup menu's commands and
the rows' own toggle action, and checks after each step, over AT-SPI as a screen reader reads it,
that every row is a check box named by its text and ticked as it should be, and that a
state-changed event came for each row whose tick changed, and for no other; then lists again, by a
click on the menu bar and from the keyboard, with the focus in the list, and checks that the
focus lands on the new first row, and that no row is selected.

Run it inside a private D-Bus session: dbus-run-session -- check_list_over_atspi.py PROGRAM
SAMPLE_MAILBOX_SCRIPT. It uses Debian's python3-pyatspi, so it runs on the system's Python.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from screen_reader_session import (Failure, await_value, paced, private_accessibility_bus, pump,
                                   quillmere_application)

# The accessibility bus is found from these before the session's own: AT-SPI must not reach a
# desktop that the test was started from. The test's display is set once its X server is up.
os.environ.pop("AT_SPI_BUS_ADDRESS", None)
os.environ.pop("DISPLAY", None)


# Before anything asks for the accessibility bus.
RUNTIME = tempfile.mkdtemp(prefix="quillmere-atspi-runtime.")
private_accessibility_bus(RUNTIME)

import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

# The sample mailbox's messages, as the list shows them: the start of each row's text.
ROWS = [
    "Date: Mon, 03 Mar 2008 09:12:40 +0100 Holiday photos",
    "Date: Tue, 04 Mar 2008 14:03:02 +0100 Protokół ze spotkania",
    "Date: Wed, 05 Mar 2008 08:29:51 +0100 Invoice 2008/117",
    "Date: Thu, 06 Mar 2008 17:45:09 +0100 Re: Holiday photos",
    "Date: Fri, 07 Mar 2008 10:00:00 +0100 Drawings, second draft",
    "Date: Sat, 08 Mar 2008 11:11:05 +0100 Newsletter March",
    "Date: Mon, 10 Mar 2008 07:58:14 +0100 Scanned contract",
]
LIST_NAME = "Messages"
# The popup menu's commands, in their order; the Menu key opens it with none highlighted.
POPUP = ["Select all", "Diselect all", "Check selected", "Uncheck selected", "Invert selection", "Invert checks"]
# A click this far right of a row's left edge, at half its height, lands on its check box.
CHECK_BOX_X = 9
# A place on the screen outside the window.
MOUSE_AWAY = (1010, 590)


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, capture_output=True, text=True).stdout


def state_names(accessible):
    return {pyatspi.stateToString(state) for state in accessible.getState().getStates()}


class Session:
    """The program on its own display, and the checked-state events of its rows as they come."""

    def __init__(self, work):
        self.work = work
        self.processes = []
        self.program = None
        self.listening = False
        self.events = []  # (row text, checked) in order of arrival
        self.focused = []  # (name, role) of each object that got the focus, in order of arrival
        self.values = []  # when each of the progress bar's value changes came
        self.mailbox = os.path.join(work, "Inbox")
        self.log = os.path.join(work, "program.log")

    def open(self, program, sample_mailbox):
        work = self.work
        subprocess.run([sample_mailbox, self.mailbox, os.path.join(work, "expected")], check=True)

        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x600x24", "-nolisten", "tcp"],
                   pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as display:
            os.environ["DISPLAY"] = ":" + display.readline().strip()
        with open(os.path.join(work, "openbox.log"), "w") as log:
            openbox = subprocess.Popen(["openbox", "--sm-disable"], stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(openbox)
        try:
            await_value("the window manager", lambda: b"window id" in subprocess.run(
                ["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"], capture_output=True).stdout)
        except Failure as failure:
            ended = openbox.poll()
            with open(os.path.join(work, "openbox.log")) as log:
                said = log.read()
            raise Failure(f"{failure}: openbox on {os.environ['DISPLAY']} "
                          f"{'runs' if ended is None else f'ended with {ended}'}, saying {said!r}") from None

        # Registered before the program starts, so that its bridge knows from the start that
        # someone listens.
        pyatspi.Registry.registerEventListener(self.on_checked, "object:state-changed:checked")
        pyatspi.Registry.registerEventListener(self.on_focused, "object:state-changed:focused")
        pyatspi.Registry.registerEventListener(self.on_value, "object:property-change:accessible-value")
        self.listening = True

        environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           XDG_RUNTIME_DIR=RUNTIME)
        with open(self.log, "w") as log:
            self.program = subprocess.Popen([program], env=environment, stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(self.program)
        self.application = await_value("the program on the accessibility bus", quillmere_application)
        self.window = xdotool("search", "--sync", "--onlyvisible", "--name", "^Quillmere$").split()[0]
        xdotool("windowactivate", "--sync", self.window)

    def start(self, command, **options):
        self.processes.append(subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                               **options))

    def program_ended(self):
        """How the program ended, if it did."""
        if self.program is None or self.program.poll() is None:
            return None
        with open(self.log) as log:
            return f"the program ended with status {self.program.returncode}:\n{log.read()}"

    def stop(self):
        if self.listening:
            pyatspi.Registry.deregisterEventListener(self.on_checked, "object:state-changed:checked")
            pyatspi.Registry.deregisterEventListener(self.on_focused, "object:state-changed:focused")
            pyatspi.Registry.deregisterEventListener(self.on_value, "object:property-change:accessible-value")
        for process in reversed(self.processes):
            process.terminate()
            process.wait(10)

    def on_checked(self, event):
        self.events.append((event.source.name, bool(event.detail1)))

    def on_focused(self, event):
        if event.detail1:
            self.focused.append((event.source.name, event.source.getRole()))

    def on_value(self, event):
        if event.source.getRole() == pyatspi.ROLE_PROGRESS_BAR:
            self.values.append((time.monotonic(), event.source.queryValue().currentValue))

    def the_list(self):
        return pyatspi.findDescendant(self.application, lambda accessible: accessible.getRole() == pyatspi.ROLE_LIST)

    def rows(self):
        the_list = self.the_list()
        return [the_list.getChildAtIndex(index) for index in range(the_list.childCount)] if the_list else []

    def list_the_mailbox(self):
        xdotool("type", "--delay", "2", self.mailbox)
        self.values.clear()
        xdotool("key", "--delay", "150", "alt", "Right", "Return")  # List, from the menu bar
        await_value("seven rows after List", lambda: len(self.rows()) == len(ROWS))
        # The bar's value at a screen reader's pace, about once a second, the last one told too.
        try:
            await_value("the bar at 100", lambda: self.values and self.values[-1][1] == 100, seconds=5)
            pump(1.5)
        except Failure:
            pass
        gaps = [round(later[0] - earlier[0], 2) for earlier, later in zip(self.values, self.values[1:])]
        if not self.values or self.values[-1][1] != 100 or not paced(gaps):
            raise Failure(f"the bar's values {[value for _, value in self.values]} came apart by {gaps} s")

    def tab_to_the_list(self):
        """The focus ends on the current row, not on the list, which is named and counts its rows."""
        self.focused.clear()
        xdotool("key", "Tab")
        self.await_last_focus_on_the_first_row("Tab", seconds=5)
        the_list = self.the_list()
        if the_list.name != LIST_NAME or the_list.childCount != len(ROWS):
            raise Failure(f"the list is named {the_list.name!r} with {the_list.childCount} children")

    def list_again(self):
        """List from the keyboard: the menu bar takes the focus and gives it back to the list."""
        self.focused.clear()
        xdotool("key", "--delay", "150", "alt", "Right", "Return")
        self.await_focus_on_the_first_row("List from the keyboard")

    def list_by_a_click(self):
        """List by a click on its item on the menu bar, which leaves the focus in the list."""
        item = pyatspi.findDescendant(self.application, lambda accessible: (
            accessible.getRole() == pyatspi.ROLE_MENU_ITEM and accessible.name == "List"))
        extents = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.focused.clear()
        xdotool("mousemove", "--sync", str(extents.x + extents.width // 2), str(extents.y + extents.height // 2),
                "click", "1")
        try:
            await_value("the focus on a row", lambda: self.focused and self.focused[-1][1] == pyatspi.ROLE_CHECK_BOX,
                        seconds=10)
        except Failure:
            pass
        # Off the menu bar, where the pointer would hold its item highlighted for the keys to come.
        xdotool("mousemove", "--sync", str(MOUSE_AWAY[0]), str(MOUSE_AWAY[1]))
        self.await_focus_on_the_first_row("List by a click")

    def await_last_focus_on_the_first_row(self, what, seconds):
        """The last focus event, once a row has had one and any event after it has come, is row 0's."""
        try:
            await_value("the focus on a row", lambda: self.focused and self.focused[-1][1] == pyatspi.ROLE_CHECK_BOX,
                        seconds=seconds)
            pump(0.3)  # for a focus event after it
        except Failure:
            pass
        name, role = self.focused[-1] if self.focused else ("", None)
        if role != pyatspi.ROLE_CHECK_BOX or not name.startswith(ROWS[0]):
            raise Failure(f"{what}: the focus went to {self.focused}, last not to row 0")

    def await_focus_on_the_first_row(self, what):
        """The new rows' first is current and has the focus, and no row is selected, as none was
        when it was added."""
        self.await_last_focus_on_the_first_row(what, seconds=10)
        rows = self.rows()
        if "focused" not in state_names(rows[0]):
            raise Failure(f"{what}: row 0 is not focused; states {sorted(state_names(rows[0]))}")
        selected = [index for index, row in enumerate(rows) if "selected" in state_names(row)]
        if selected:
            raise Failure(f"{what}: rows {selected} are selected")

    def click_on_box(self, row):
        extents = self.rows()[row].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        xdotool("mousemove", "--sync", str(extents.x + CHECK_BOX_X), str(extents.y + extents.height // 2),
                "click", "1")

    def popup_command(self, caption):
        xdotool("key", "--delay", "80", "Menu", *["Down"] * (POPUP.index(caption) + 1), "Return")

    def toggle(self, row):
        action = self.rows()[row].queryAction()
        names = [action.getName(index) for index in range(action.nActions)]
        if "Toggle" not in names:
            raise Failure(f"row {row} offers no toggle action, only {names}")
        action.doAction(names.index("Toggle"))


def check_rows(session, checked):
    """Every row a check box named by its text, the rows in checked ticked and no other; the
    window may still be reading the keys that change them for a moment."""
    def as_expected():
        try:
            rows_as_expected(session, checked)
            return True
        except Failure:
            return False

    try:
        await_value("the rows", as_expected, seconds=5)
    except Failure:
        pass
    rows_as_expected(session, checked)


def rows_as_expected(session, checked):
    rows = session.rows()
    if len(rows) != len(ROWS):
        raise Failure(f"{len(rows)} rows, not {len(ROWS)}")
    for index, row in enumerate(rows):
        states = state_names(row)
        if row.getRole() != pyatspi.ROLE_CHECK_BOX and "checkable" not in states:
            raise Failure(f"row {index} is a {row.getRoleName()} without the state checkable")
        if not row.name.startswith(ROWS[index]):
            raise Failure(f"row {index} is named {row.name!r}, not {ROWS[index]!r}…")
        if ("checked" in states) != (index in checked):
            raise Failure(f"row {index} is {'' if 'checked' in states else 'not '}checked; states {sorted(states)}")


def check_events(session, changes):
    """One checked-state event for each row that changed, with its new state, and none else."""
    def row_named(name):
        return next((index for index, text in enumerate(ROWS) if name.startswith(text)), name)

    def arrived():
        return {row_named(name): checked for name, checked in session.events}

    try:
        await_value("the events", lambda: arrived() == changes, seconds=5)
        pump(0.3)  # for any event too many
    except Failure:
        pass
    if arrived() != changes or len(session.events) != len(changes):
        raise Failure(f"events for rows {arrived()} ({len(session.events)} in all), expected {changes}")


# Each step: what it does, the rows ticked after it, and the rows whose tick it changes.
STEPS = [
    ("List: seven rows, none ticked, the bar's values once a second", lambda s: s.list_the_mailbox(), set(), {}),
    ("Tab to the list: the focus on its current row", lambda s: s.tab_to_the_list(), set(), {}),
    ("a click on the box of row 1", lambda s: s.click_on_box(1), {1}, {1: True}),
    ("a click on the box of row 4", lambda s: s.click_on_box(4), {1, 4}, {4: True}),
    ("the space bar on row 4, made current by the click", lambda s: xdotool("key", "space"), {1}, {4: False}),
    ("Down twice, the space bar on row 6", lambda s: xdotool("key", "--delay", "80", "Down", "Down", "space"),
     {1, 6}, {6: True}),
    ("Shift+Up twice, to select rows 4 to 6, then Check selected",
     lambda s: (xdotool("key", "--delay", "80", "shift+Up", "shift+Up"), s.popup_command("Check selected")),
     {1, 4, 5, 6}, {4: True, 5: True}),
    ("Uncheck selected", lambda s: s.popup_command("Uncheck selected"), {1}, {4: False, 5: False, 6: False}),
    ("Invert checks", lambda s: s.popup_command("Invert checks"), {0, 2, 3, 4, 5, 6},
     {0: True, 1: False, 2: True, 3: True, 4: True, 5: True, 6: True}),
    ("Invert checks again", lambda s: s.popup_command("Invert checks"), {1},
     {0: False, 1: True, 2: False, 3: False, 4: False, 5: False, 6: False}),
    ("the toggle action of row 3", lambda s: s.toggle(3), {1, 3}, {3: True}),
    ("the toggle action of row 1", lambda s: s.toggle(1), {3}, {1: False}),
    ("List by a click on the menu bar, the focus in the list: new rows, none ticked or selected, the focus on "
     "row 0", lambda s: s.list_by_a_click(), set(), {}),
    ("Down twice from that row, the space bar on row 2", lambda s: xdotool("key", "--delay", "80", "Down", "Down",
                                                                           "space"), {2}, {2: True}),
    ("List again from the keyboard: new rows, none ticked or selected, the focus on row 0",
     lambda s: s.list_again(), set(), {}),
]


def main():
    program, sample_mailbox = sys.argv[1:3]
    work = tempfile.mkdtemp(prefix="quillmere-atspi.")
    session = Session(work)
    passed = failed = 0
    try:
        session.open(program, sample_mailbox)
        for name, act, checked, changes in STEPS:
            session.events.clear()
            try:
                act(session)
                check_events(session, changes)
                check_rows(session, checked)
                passed += 1
                print(f"ok: {name}")
            except (Failure, GLib.Error) as failure:
                failed += 1
                print(f"FAILED: {name}: {failure}")
            if session.program_ended():
                break
    except (Failure, GLib.Error, subprocess.CalledProcessError) as failure:
        failed += 1
        print(f"FAILED: {failure}")
    finally:
        ended = session.program_ended()
        session.stop()
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(RUNTIME, ignore_errors=True)
    if ended:
        failed += 1
        print(f"FAILED: {ended}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed or passed != len(STEPS) else 0


if __name__ == "__main__":
    sys.exit(main())
