#!/usr/bin/env python3
"""Runs the built json-demo on one data file and compares what it prints.

Standard output must equal the expected text byte for byte, standard error
must stay empty (but for the one line that says where the missing file was
looked for) and the exit status must be 0 (each run as
tests/testing/demo_program.py makes it).

Fixture cases are the expected-output files in e2e/, each beside the data
file of the same name (the bundled sample's data is the program's own, and
the missing-file case has none); like every run of the program, each
expected output ends with the driver's closing lines and then the console's
final line feed. The generated cases below are nests too big to keep as
files; their expected output is worked out from the reading rules, as noted
with each. The command-line cases ask for the usage and the version, on a
terminal and to a file, and give arguments that are ignored.

    run_demo_case.py CASE DEMO
    run_demo_case.py --list
"""

import fcntl
import os
import re
import subprocess
import sys
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))

from demo_program import (ARRAY_COMMAS, CLOSING, CLOSING_LINE, DATA_FILE, DICTIONARY_COMMAS, MAX_DEPTH, NOT_RECOGNIZED,  # noqa: E402
                          TOO_DEEP, RunFailure, expect_run, main_over_cases, missing_data_line, no_data, read, run,
                          show, write_data)

TIME_LIMIT_SECONDS = 120
FIXTURES = os.path.join(HERE, "e2e")
# Fixtures whose data file is not e2e/NAME.txt: None runs with no data file.
DATA_ELSEWHERE = {
    "bundled_sample": os.path.join(HERE, "..", "..", "app", "sample", DATA_FILE),
    "missing_file": None,
}


def deepest_arrays():
    # Accepted whole, printed back unchanged.
    text = b"[" * MAX_DEPTH + b"7" + b"]" * MAX_DEPTH
    return text, text + b"\n" + CLOSING


def arrays_one_deeper():
    # The bracket one level too deep raises; the 7 and every closing bracket
    # are then read one by one at the top level.
    depth = MAX_DEPTH + 1
    text = b"[" * depth + b"7" + b"]" * depth
    return text, TOO_DEEP + b"7\n" + NOT_RECOGNIZED * depth + CLOSING


def hundred_thousand_brackets():
    # Each read opens 1000 arrays and fails on the next bracket, using up
    # 1001 of them: 100,000 = 99 * 1001 + 901. The last read opens the other
    # 901 and meets the end of input where the comma test is due.
    text = b"[" * 100000
    return text, TOO_DEEP * 99 + ARRAY_COMMAS + CLOSING


def deepest_dictionaries():
    text = b'{"k":' * MAX_DEPTH + b"7" + b"}" * MAX_DEPTH
    return text, text + b"\n" + CLOSING


def hundred_thousand_dictionaries():
    # Each read opens 1000 dictionaries and fails on the next "{"; that
    # entry's key is then read as a string and its colon is no element, so
    # a round uses up 1001 openings: 100,000 = 99 * 1001 + 901. The last
    # read opens the other 901, the value due at the end of input is
    # missing, and the entry is followed by no comma.
    text = b'{"k":' * 100000
    return text, (TOO_DEEP + b'"k"\n' + NOT_RECOGNIZED) * 99 + DICTIONARY_COMMAS + CLOSING


def broken_off_after_deepest_member():
    # The dictionary's one value is a nest that reaches the deepest level;
    # then a comma is missing. Freeing that value happens while the error
    # unwinds, on top of what is left of the reading.
    inner = MAX_DEPTH - 1
    text = b'{"a":' + b"[" * inner + b"7" + b"]" * inner + b" x"
    return text, DICTIONARY_COMMAS + CLOSING


GENERATED = {f.__name__: f for f in (deepest_arrays, arrays_one_deeper, hundred_thousand_brackets,
                                     deepest_dictionaries, hundred_thousand_dictionaries,
                                     broken_off_after_deepest_member)}


def project_version():
    """The version the top-level CMakeLists.txt gives the project."""
    text = read(os.path.join(HERE, "..", "..", "CMakeLists.txt"))
    return re.search(rb"project\(orvane VERSION ([0-9.]+)", text).group(1)


def on_terminal(argv, timeout=20):
    """Runs argv on a pseudo-terminal that is its controlling terminal and
    its standard input, output and error, and types nothing. Returns the exit
    status, what reached the terminal, and whether the terminal's modes are
    as they were."""
    master, slave = os.openpty()
    try:
        modes_before = termios.tcgetattr(slave)
        process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, start_new_session=True,
                                   preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        output = b""
        deadline = time.monotonic() + timeout
        while process.poll() is None:
            if time.monotonic() > deadline:
                process.kill()
                process.wait()
                raise RunFailure("still running without input after %d s; got %r" % (timeout, output[-300:]))
            output += read_available(master, 0.05)
        output += read_available(master, 0)
        return process.returncode, output, termios.tcgetattr(slave) == modes_before
    finally:
        os.close(master)
        os.close(slave)


def read_available(master, wait):
    got = b""
    os.set_blocking(master, False)
    time.sleep(wait)
    while True:
        try:
            piece = os.read(master, 65536)
        except (BlockingIOError, OSError):
            return got
        if not piece:
            return got
        got += piece


def answered(demo, flag, check_text):
    """--help or --version: the text on standard output and status 0, the
    data file not read, nothing on standard error; on a terminal the same
    text alone (no escape sequence), no wait for Enter, the modes as they
    were."""
    done = run(demo, write_data(b"[1]"), TIME_LIMIT_SECONDS, args=[flag])
    if (done.returncode, done.stderr) != (0, b""):
        raise RunFailure("exit status %d, standard error %s" % (done.returncode, show(done.stderr)))
    check_text(done.stdout)
    status, shown, modes_kept = on_terminal([os.path.abspath(demo), flag])
    if (status, shown, modes_kept) != (0, done.stdout.replace(b"\n", b"\r\n"), True):
        raise RunFailure("on a terminal: exit status %d, modes kept %s, shown %s" % (status, modes_kept, show(shown)))


def help_asked(demo):
    def check_text(text):
        if not text.startswith(b"Usage: json-demo [--help | --version]\n") or CLOSING_LINE in text:
            raise RunFailure("standard output " + show(text))
    answered(demo, "--help", check_text)


def version_asked(demo):
    def check_text(text):
        if text != b"json-demo " + project_version() + b"\n":
            raise RunFailure("standard output %s, the project's version %s" % (show(text), project_version()))
    answered(demo, "--version", check_text)


def other_arguments_ignored(demo):
    # The demo runs as without them; the first of --help and --version
    # counts wherever it stands.
    for args in (["data.txt"], ["-h", "--", "-v"], ["--helpme", "--Version"]):
        done = run(demo, write_data(b"[1]"), TIME_LIMIT_SECONDS, args=args)
        if (done.returncode, done.stderr, done.stdout) != (0, b"", b"[1]\n" + CLOSING):
            raise RunFailure("%s: exit status %d, output %s" % (args, done.returncode, show(done.stdout)))
    done = run(demo, write_data(b"[1]"), TIME_LIMIT_SECONDS, args=["x", "--version", "--help"])
    if not done.stdout.startswith(b"json-demo "):
        raise RunFailure("--version before --help: " + show(done.stdout))


COMMAND_LINE = {f.__name__: f for f in (help_asked, version_asked, other_arguments_ignored)}


def fixture(name):
    """The fixture's data (None: no data file) and expected output."""
    expected = read(os.path.join(FIXTURES, name + ".expected"))
    data_path = DATA_ELSEWHERE.get(name, os.path.join(FIXTURES, name + ".txt"))
    return (None if data_path is None else read(data_path)), expected


def fixture_names():
    names = sorted(n[: -len(".expected")] for n in os.listdir(FIXTURES) if n.endswith(".expected"))
    for name in names:
        if name not in DATA_ELSEWHERE and not os.path.isfile(os.path.join(FIXTURES, name + ".txt")):
            raise SystemExit("e2e/%s.expected has no data file e2e/%s.txt" % (name, name))
    return names


def run_case(name, args):
    (demo,) = args
    if name in COMMAND_LINE:
        return COMMAND_LINE[name](demo)
    data, expected = GENERATED[name]() if name in GENERATED else fixture(name)
    done = run(demo, no_data if data is None else write_data(data), TIME_LIMIT_SECONDS)
    expect_run(done, 0, missing_data_line(demo, done) if data is None else b"", expected)


if __name__ == "__main__":
    sys.exit(main_over_cases(fixture_names() + list(GENERATED) + list(COMMAND_LINE), run_case,
                             "run_demo_case.py CASE DEMO"))
