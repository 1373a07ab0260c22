#!/usr/bin/env python3
"""Runs the built json-demo on one data file and compares what it prints.

Standard output must equal the expected text byte for byte, standard error
must stay empty and the exit status must be 0 (each run as
tests/testing/demo_program.py makes it).

Fixture cases are the expected-output files in e2e/, each beside the data
file of the same name (the bundled sample's data is the program's own, and
the missing-file case has none); like every run of the program, each
expected output ends with the driver's closing lines and then the console's
final line feed. The generated cases below are nests too big to keep as
files; their expected output is worked out from the reading rules, as noted
with each.

    run_demo_case.py CASE DEMO
    run_demo_case.py --list
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))

from demo_program import (ARRAY_COMMAS, CLOSING, DATA_FILE, DICTIONARY_COMMAS, MAX_DEPTH, NOT_RECOGNIZED,  # noqa: E402
                          TOO_DEEP, RunFailure, main_over_cases, no_data, read, run, show, show_difference, write_data)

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
    data, expected = GENERATED[name]() if name in GENERATED else fixture(name)
    done = run(demo, no_data if data is None else write_data(data), TIME_LIMIT_SECONDS)
    failures = []
    if done.returncode != 0:
        failures.append("exit status %d" % done.returncode)
    if done.stderr:
        failures.append("standard error: " + show(done.stderr, 4000))
    if done.stdout != expected:
        failures.append("standard output " + show_difference(done.stdout, expected))
    if failures:
        raise RunFailure("\n".join(failures))


if __name__ == "__main__":
    sys.exit(main_over_cases(fixture_names() + list(GENERATED), run_case, "run_demo_case.py CASE DEMO"))
