import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))

from harness import Dialog, Desktop, run  # noqa: E402


@pytest.fixture(scope="session")
def desktop():
    servers = Desktop()
    yield servers
    servers.close()


@pytest.fixture
def dialog(desktop):
    """Starts the program: dialog(args, ...) -> Dialog; ended after the test."""
    started = []

    def start(args, **kwargs):
        d = Dialog(desktop, args, **kwargs)
        started.append(d)
        return d
    yield start
    for d in started:
        d.kill()


@pytest.fixture
def program(desktop):
    """Runs the program to its end: program(args, ...) -> Result."""
    return lambda args, **kwargs: run(desktop, args, **kwargs)
