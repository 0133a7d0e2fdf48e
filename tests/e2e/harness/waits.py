"""Waiting for a condition that the test can see, instead of sleeping for a guessed time."""
import time


def wait_for(predicate, timeout=20.0, step=0.1, what="condition"):
    """Polls predicate until it returns a true value and returns that value; fails the test
    (AssertionError) on the deadline. An exception from predicate counts as "not yet": the
    program may still be starting."""
    end = time.monotonic() + timeout
    last = None
    while time.monotonic() < end:
        try:
            last = predicate()
            if last:
                return last
        except Exception as error:
            last = error
        time.sleep(step)
    raise AssertionError("timed out waiting for %s (last: %r)" % (what, last))


def settled(read, what, timeout=10.0, step=0.1):
    """Waits until read() returns the same true value twice in a row, step seconds apart, and
    returns it: for a state that is reached through steps the test cannot see one by one."""
    previous = [None]

    def same_again():
        value = read()
        stable = value if value and value == previous[0] else None
        previous[0] = value
        return stable
    return wait_for(same_again, timeout=timeout, step=step, what=what)
