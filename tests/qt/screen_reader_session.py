# SPDX-License-Identifier: GPL-3.0-or-later
"""What the Qt window's accessibility tests share: a private accessibility bus, waiting while
AT-SPI's events arrive, the program as AT-SPI shows it, and the rule by which the progress bar's
value events count as paced for a screen reader. AT-SPI's modules are imported where they are
used, once the private bus is set up."""

import time


class Failure(Exception):
    pass


def private_accessibility_bus(runtime):
    """Has the session bus start at-spi's bus launcher with a runtime directory of the test's own.
    The launcher puts the accessibility bus's socket in $XDG_RUNTIME_DIR/at-spi, else in
    ~/.cache/at-spi, where every such test running at once would put its own: a later one takes
    the path, and the first to end takes the socket away from the others."""
    from gi.repository import Gio, GLib
    Gio.bus_get_sync(Gio.BusType.SESSION, None).call_sync(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "UpdateActivationEnvironment",
        GLib.Variant("(a{ss})", ({"XDG_RUNTIME_DIR": runtime},)), None, Gio.DBusCallFlags.NONE, -1, None)


def paced(gaps):
    """About one value event a second. The gaps are timed where the events arrive, which a loaded
    machine delays by up to some hundred milliseconds, and the first event may arrive later after
    it was sent than the last: so a floor for each gap and an allowance on their sum."""
    return all(gap >= 0.3 for gap in gaps) and sum(gaps) + 0.2 >= 0.8 * len(gaps)


def pump(seconds):
    """Lets AT-SPI's events arrive for that long."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def await_value(what, probe, seconds=20, every=0.1):
    """Waits for probe() to give something true, and returns it."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = probe()
        if value:
            return value
        pump(every)
    raise Failure(f"{what}: not within {seconds} s")


def quillmere_application():
    """The program on the accessibility bus, if it is there."""
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.name == "quillmere":
            return application
    return None
