# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs one group of Thunderbird tests (module.Class) against the driver; the exit status is 0
when they passed, 1 when one failed, and 77 (ctest's skip) when Thunderbird could not be started
here, with the reason printed. Usage: run.py DRIVER GENERATOR NOFCNTL GROUP, NOFCNTL the library
that takes the fcntl locks away from Thunderbird's profile."""

import importlib
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [here, os.path.join(os.path.dirname(here), "faults")]
import faultlib  # noqa: E402
import mailboxes  # noqa: E402
import thunderbird  # noqa: E402


def main(driver, generator, nofcntl, group):
    faultlib.DRIVER = os.path.abspath(driver)
    mailboxes.GENERATOR = os.path.abspath(generator)
    thunderbird.NO_FCNTL_LOCKS = os.path.abspath(nofcntl)
    module, name = group.split(".")
    return faultlib.run_group(name, importlib.import_module(module))


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
