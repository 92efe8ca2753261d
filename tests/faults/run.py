# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs one group of fault tests (module.Class) against the driver; the exit status is 0 when
they passed, 1 when one failed, and 77 (ctest's skip) when the group could not run here, with
the reason printed."""

import importlib
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faultlib  # noqa: E402


def main(driver, group):
    faultlib.DRIVER = os.path.abspath(driver)
    module, name = group.split(".")
    return faultlib.run_group(name, importlib.import_module(module))


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
