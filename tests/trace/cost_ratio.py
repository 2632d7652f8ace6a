"""The check shared by the tools' cost tests: for each shape of input, the work at size n and
8n, each the least of three runs since the noise of a shared machine only ever adds, must stay
within `limit` times the work at n. A floor of a millisecond keeps a run too short to time from
deciding."""
import sys


def assert_linear(test, shapes, cost_of, size, limit):
    """`shapes`: functions from a size to an input; `cost_of`: the CPU seconds for an input."""
    for shape in shapes:
        with test.subTest(shape=shape.__name__):
            small = max(min(cost_of(shape(size)) for _ in range(3)), 0.001)
            large = min(cost_of(shape(8 * size)) for _ in range(3))
            print("%s: %.3f s at n, %.3f s at 8n, ratio %.1f"
                  % (shape.__name__, small, large, large / small), file=sys.stderr)
            test.assertLess(large, limit * small)
