# SPDX-License-Identifier: GPL-3.0-or-later
"""What the Qt window's screen-reader tests share: a private accessibility bus, and the rule by
which the progress bar's value events count as paced for a screen reader."""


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
