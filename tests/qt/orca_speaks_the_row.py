#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What Orca itself says of the list.

Starts the real program as an X11 window under a window manager on a virtual display, and
Debian's Orca beside it with preferences of its own, and reads what Orca speaks from its debug
log (its "SPEECH OUTPUT" lines, written whether or not a speech server answers). Lists the sample
mailbox, then checks what is spoken as the focus comes to the list by Tab, by a click and at the
end of a List run from the menu bar, by the keyboard or a click, while the list has the focus, as
the arrow keys move and as the space bar ticks; and that the progress bar's value reaches Orca no
more than about once a second, its last value included.

Run it inside a private D-Bus session: dbus-run-session -- orca_speaks_the_row.py PROGRAM
SAMPLE_MAILBOX_SCRIPT.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from screen_reader_session import paced, private_accessibility_bus

os.environ.pop("AT_SPI_BUS_ADDRESS", None)
os.environ.pop("DISPLAY", None)

LIST_NAME = "Messages"
ROWS = [
    "Date: Mon, 03 Mar 2008 09:12:40 +0100 Holiday photos",
    "Date: Tue, 04 Mar 2008 14:03:02 +0100 Protokół ze spotkania",
    "Date: Wed, 05 Mar 2008 08:29:51 +0100 Invoice 2008/117",
]
SPEECH = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*)'\{")
VALUE_EVENT = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - EVENT MANAGER: object:property-change:accessible-value for "
                         r"\[progress bar")
# Orca, its debug log written line by line: Orca opens it with a buffer of some kilobytes, which
# would hold back what it has just said until it has said more. Orca also refuses to start where
# the user runs another Orca anywhere, on any display and bus (another test's, say); this one is
# the only one on the test's own.
ORCA_OF_ITS_OWN = """
import builtins, sys
log = sys.argv[1]
plain_open = builtins.open
builtins.open = lambda file, mode="r", *rest, **options: (
    plain_open(file, mode, 1) if file == log else plain_open(file, mode, *rest, **options))
sys.argv = ["orca", "--debug-file", log] + sys.argv[2:]
orca = {"__name__": "orca", "__file__": "/usr/bin/orca"}
with plain_open("/usr/bin/orca") as script:
    exec(compile(script.read(), "/usr/bin/orca", "exec"), orca)
orca["otherOrcas"] = lambda: []
sys.exit(orca["main"]())
"""


class Failure(Exception):
    pass


def seconds(match):
    return int(match.group(1)) * 3600 + int(match.group(2)) * 60 + float(match.group(3))


class Orca:
    """Orca's debug log, read from a mark on."""

    def __init__(self, log):
        self.log = log
        self.mark = 0

    def lines(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                return log.read().splitlines()
        except FileNotFoundError:
            return []

    def set_mark(self):
        self.mark = len(self.lines())

    def since_mark(self, pattern):
        return [match for match in map(pattern.match, self.lines()[self.mark:]) if match]

    def spoken(self):
        return [match.group(4) for match in self.since_mark(SPEECH)]

    def await_speech(self, what, test, seconds_=20):
        end = time.monotonic() + seconds_
        while time.monotonic() < end:
            if test(self.spoken()):
                return
            time.sleep(0.1)
        raise Failure(f"{what}: Orca said {self.spoken()}")


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, capture_output=True, text=True).stdout


def said_row(spoken, row, tick):
    """Whether an utterance gives the row's text, its role and its tick."""
    return any(text.startswith(ROWS[row]) and text.endswith(f"check box {tick}.") for text in spoken)


def main():
    program, sample_mailbox = sys.argv[1:3]
    work = tempfile.mkdtemp(prefix="quillmere-orca.")
    processes = []
    passed = failed = 0

    def start(command, **options):
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **options)
        processes.append(process)
        return process

    try:
        mailbox = os.path.join(work, "Inbox")
        subprocess.run([sample_mailbox, mailbox, os.path.join(work, "expected")], check=True)
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "runtime")
        os.mkdir(home)
        os.mkdir(runtime, 0o700)
        private_accessibility_bus(runtime)
        os.environ.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                          XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"))
        # The speech server that Orca starts: its dummy voice into libao's null output, ending a
        # second after Orca has gone.
        os.makedirs(os.path.join(home, ".config/speech-dispatcher"))
        with open(os.path.join(home, ".config/speech-dispatcher/speechd.conf"), "w") as configuration:
            configuration.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\nAudioOutputMethod "libao"\n'
                                "Timeout 1\n")
        with open(os.path.join(home, ".libao"), "w") as libao:
            libao.write("default_driver=null\n")
        read_end, write_end = os.pipe()
        start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x600x24", "-nolisten", "tcp"],
              pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as display:
            os.environ["DISPLAY"] = ":" + display.readline().strip()
        start(["openbox", "--sm-disable"])
        end = time.monotonic() + 20
        while b"window id" not in subprocess.run(["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"],
                                                 capture_output=True).stdout:
            if time.monotonic() > end:
                raise Failure("no window manager")
            time.sleep(0.1)

        orca = Orca(os.path.join(work, "orca.log"))
        with open(os.path.join(work, "orca.out"), "w") as output:
            orca_process = subprocess.Popen([sys.executable, "-c", ORCA_OF_ITS_OWN, orca.log, "--user-prefs",
                                             os.path.join(home, "orca")], stdout=output, stderr=subprocess.STDOUT)
        processes.append(orca_process)
        try:
            orca.await_speech("Orca's start", lambda spoken: "Screen reader on." in spoken, 60)
        except Failure as failure:
            ended = orca_process.poll()
            with open(os.path.join(work, "orca.out")) as output:
                said = output.read()[-2000:]
            raise Failure(f"{failure}: Orca {'runs' if ended is None else f'ended with {ended}'}, saying {said!r}") \
                from None
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        start([program], env=environment)
        window = xdotool("search", "--sync", "--onlyvisible", "--name", "^Quillmere$").split()[0]
        xdotool("windowactivate", "--sync", window)
        orca.await_speech("the window", lambda spoken: "Quillmere frame." in spoken)
        xdotool("type", "--delay", "2", mailbox)

        def step(name, act, check):
            nonlocal passed, failed
            orca.set_mark()
            try:
                act()
                check()
                passed += 1
                print(f"ok: {name}")
            except (Failure, StopIteration, subprocess.CalledProcessError) as failure:
                failed += 1
                print(f"FAILED: {name}: {failure!r}")

        def list_from_the_menu_bar():
            xdotool("key", "--delay", "150", "alt", "Right", "Return")

        def progress_reaches_orca_at_its_pace():
            orca.await_speech("the bar's last value", lambda spoken: "100 percent." in spoken)
            time.sleep(1.5)  # for any value held back, and any event too many
            times = [seconds(match) for match in orca.since_mark(VALUE_EVENT)]
            gaps = [later - earlier for earlier, later in zip(times, times[1:])]
            # Orca notes each event as it takes it, some time after the program sent it.
            if not times or not paced(gaps):
                raise Failure(f"{len(times)} value events, {len(gaps)} of them apart by {[round(g, 2) for g in gaps]} s")

        step("List: the bar's value at Orca's pace", list_from_the_menu_bar, progress_reaches_orca_at_its_pace)
        step("Tab to the list: its name, and the current row with its role and tick",
             lambda: xdotool("key", "Tab"),
             lambda: orca.await_speech("the list's first row", lambda spoken: (
                 any(text.startswith(LIST_NAME) for text in spoken) and said_row(spoken, 0, "not checked"))))
        step("Down: the next row", lambda: xdotool("key", "Down"),
             lambda: orca.await_speech("the second row", lambda spoken: said_row(spoken, 1, "not checked")))
        step("the space bar: ticked", lambda: xdotool("key", "space"),
             lambda: orca.await_speech("the tick", lambda spoken: "checked" in spoken))
        step("List again from the menu bar: the focus back on the list's current row", list_from_the_menu_bar,
             lambda: orca.await_speech("the current row after List", lambda spoken: said_row(spoken, 0, "not checked")))

        def click_on(find, x=None):
            """A click on what find gives of the program's objects, where AT-SPI has it: x from its
            left edge, else in its middle."""
            import pyatspi
            desktop = pyatspi.Registry.getDesktop(0)
            applications = [desktop.getChildAtIndex(index) for index in range(desktop.childCount)]
            application = next(found for found in applications if found is not None and found.name == "quillmere")
            extents = find(pyatspi, application).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            x = extents.width // 2 if x is None else x
            xdotool("mousemove", "--sync", str(extents.x + x), str(extents.y + extents.height // 2), "click", "1")

        def click_on_row(row):
            # On its text, not its box.
            click_on(lambda pyatspi, application: pyatspi.findDescendant(
                application, lambda accessible: accessible.getRole() == pyatspi.ROLE_LIST).getChildAtIndex(row), 200)

        def first_row_said_after_the_click():
            try:
                orca.await_speech("the current row after List", lambda spoken: said_row(spoken, 0, "not checked"))
            finally:
                # Off the menu bar, where the pointer would hold its item highlighted.
                xdotool("mousemove", "--sync", "1010", "590")

        # A click on the menu bar leaves the focus in the list.
        step("List by a click on the menu bar, the focus in the list: the new rows' first",
             lambda: click_on(lambda pyatspi, application: pyatspi.findDescendant(application, lambda accessible: (
                 accessible.getRole() == pyatspi.ROLE_MENU_ITEM and accessible.name == "List"))),
             first_row_said_after_the_click)

        step("Shift+Tab to the edit, then a click on row 2", lambda: (
            xdotool("key", "shift+Tab"), orca.await_speech("the edit", lambda spoken: any(
                "Filename of the mailbox" in text for text in spoken)), orca.set_mark(), click_on_row(2)),
             lambda: orca.await_speech("the clicked row", lambda spoken: said_row(spoken, 2, "not checked")))
    except (Failure, subprocess.CalledProcessError) as failure:
        failed += 1
        print(f"FAILED: {failure}")
    finally:
        for process in reversed(processes):
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(work, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed or passed != 7 else 0


if __name__ == "__main__":
    sys.exit(main())
