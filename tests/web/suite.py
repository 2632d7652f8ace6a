"""What the browser and npm tests share: running one test case class and counting its results."""

import unittest


def run_tests(case, names, title):
    """Runs the tests of `case` named in `names` (all of them when it is empty), prints
    "<title>: N passed, M failed" and returns the exit status."""
    loader = unittest.defaultTestLoader
    suite = loader.loadTestsFromNames(names, case) if names else loader.loadTestsFromTestCase(case)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    # A failing subtest counts against the test it belongs to.
    failed = len({getattr(test, "test_case", test).id() for test, _ in result.failures + result.errors})
    print(f"{title}: {result.testsRun - failed} passed, {failed} failed")
    return 0 if result.wasSuccessful() else 1
