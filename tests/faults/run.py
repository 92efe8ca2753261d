"""Runs one group of fault tests (module.Class) against the driver; the exit status is 0 when
they passed, 1 when one failed, and 77 (ctest's skip) when the group could not run here, with
the reason printed."""

import importlib
import os
import sys
import unittest

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faultlib  # noqa: E402

SKIPPED = 77


def main(driver, group):
    faultlib.DRIVER = os.path.abspath(driver)
    module, name = group.split(".")
    suite = unittest.defaultTestLoader.loadTestsFromName(name, importlib.import_module(module))
    result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.skipped:
        return SKIPPED
    if result.testsRun == 0:
        print("no test ran")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
