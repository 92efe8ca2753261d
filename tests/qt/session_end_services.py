#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a command with a system bus and a session bus of its own, and returns its exit status.

On the system bus runs python3-dbusmock's logind, whose ListInhibitors lists the inhibitor locks
held. On the session bus runs a desktop portal with only the Inhibit method: each inhibition is a
request object, kept until its Close is called, and example.quillmere.PortalMock.Held on the
portal's object lists those still held as (window, flags, reason). With --no-services both buses
run with nothing on them.

Usage: session_end_services.py [--no-services] -- COMMAND [ARGUMENT...]
"""

import os
import subprocess
import sys
import tempfile

import dbus
from dbusmock import MOCK_IFACE, DBusTestCase

PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"

# Run in the mock, where `self` is the object called, `args` the call's arguments and `objects`
# the mock's objects by path.
INHIBIT = """
handle = "/org/freedesktop/portal/desktop/request/quillmere/inhibit%d" % len(self.call_log)
self.AddObject(handle, "org.freedesktop.portal.Request", {}, [
    ("Close", "", "", "objects[self.path].remove_from_connection(); del objects[self.path]")])
objects[handle].inhibition = (args[0], args[1], args[2].get("reason", ""))
ret = dbus.ObjectPath(handle)
"""
HELD = "ret = [o.inhibition for o in objects.values() if hasattr(o, 'inhibition')]"


# A bus that lets anyone own any name and call anything; it listens in the folder given.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>{kind}</type>
  <listen>unix:dir={folder}</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def start_bus(kind, folder, processes):
    """Starts a bus of that kind ("system" or "session") and puts its address in the environment."""
    config = os.path.join(folder, kind + ".conf")
    with open(config, "w", encoding="utf-8") as out:
        out.write(BUS_CONFIG.format(kind=kind, folder=folder))
    bus = subprocess.Popen(["dbus-daemon", "--nofork", "--print-address=1", "--config-file=" + config],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    processes.append(bus)
    address = bus.stdout.readline().strip()
    if not address:
        raise RuntimeError(f"the {kind} bus did not start")
    os.environ[f"DBUS_{kind.upper()}_BUS_ADDRESS"] = address


def start_mock(arguments, name, path, system_bus, processes):
    """Starts python3-dbusmock with the arguments and waits for its object on the bus."""
    processes.append(subprocess.Popen([sys.executable, "-m", "dbusmock", *arguments], stdout=subprocess.DEVNULL))
    DBusTestCase.wait_for_bus_object(name, path, system_bus=system_bus)


def start_portal(processes):
    start_mock(["--session", PORTAL, PORTAL_PATH, "org.freedesktop.portal.Inhibit"], PORTAL, PORTAL_PATH, False,
               processes)
    portal = DBusTestCase.get_dbus(system_bus=False).get_object(PORTAL, PORTAL_PATH)
    portal.AddMethod("org.freedesktop.portal.Inhibit", "Inhibit", "sua{sv}", "o", INHIBIT, dbus_interface=MOCK_IFACE)
    portal.AddMethod("example.quillmere.PortalMock", "Held", "", "a(sus)", HELD, dbus_interface=MOCK_IFACE)


def main():
    arguments = sys.argv[1:]
    services = arguments[:1] != ["--no-services"]
    if not services:
        arguments = arguments[1:]
    if arguments[:1] != ["--"] or len(arguments) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    processes = []
    with tempfile.TemporaryDirectory(prefix="quillmere-buses.") as folder:
        try:
            start_bus("system", folder, processes)
            start_bus("session", folder, processes)
            if services:
                start_mock(["--template", "logind"], "org.freedesktop.login1", "/org/freedesktop/login1", True,
                           processes)
                start_portal(processes)
            # The buses' addresses are in the environment the command inherits.
            return subprocess.run(arguments[1:], check=False).returncode
        finally:
            for process in reversed(processes):
                process.terminate()
                process.wait()


if __name__ == "__main__":
    sys.exit(main())
