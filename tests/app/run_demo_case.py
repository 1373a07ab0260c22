#!/usr/bin/env python3
"""Runs the built json-demo on one data file and compares what it prints.

The program reads quorvel-primitive-data.txt from its current directory, so
each case runs it in a fresh temporary directory holding the case's data
file (or none, for the missing-file case). Standard input is /dev/null, the
run has a time limit, and the stack is limited to 1 MiB, the default of a
Windows main thread. Standard output must equal the expected text byte for
byte, standard error must stay empty and the exit status must be 0.

Fixture cases name a data file and an expected-output file; like every run
of the program, each expected output ends with the driver's closing line
and then the console's final line feed. The generated cases below are nests
too big to keep as files; their expected output is worked out from the
reading rules, as noted with each.
"""

import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile

DATA_FILE_NAME = "quorvel-primitive-data.txt"
# The driver's closing lines, then the line feed with which the console's
# closing ends the output of every run.
CLOSING = b"\nEverything's been read in and printed out.\n\n"
STACK_LIMIT_BYTES = 1024 * 1024
TIME_LIMIT_SECONDS = 120

MAX_DEPTH = 1000
TOO_DEEP = b"JSON elements are nested too deeply.\n"
NOT_RECOGNIZED = b"JSON element type passed to parseJSON not recognized.\n"
ARRAY_COMMAS = b"Oops!  Commas need to separate elements in a JSON array.\n"
DICTIONARY_COMMAS = b"Oops!  JSON dictionary entries should be comma-delimited.\n"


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


GENERATED = {
    "deepest_arrays": deepest_arrays,
    "arrays_one_deeper": arrays_one_deeper,
    "hundred_thousand_brackets": hundred_thousand_brackets,
    "deepest_dictionaries": deepest_dictionaries,
    "hundred_thousand_dictionaries": hundred_thousand_dictionaries,
    "broken_off_after_deepest_member": broken_off_after_deepest_member,
}


def limit_stack():
    _, hard = resource.getrlimit(resource.RLIMIT_STACK)
    soft = STACK_LIMIT_BYTES if hard == resource.RLIM_INFINITY else min(STACK_LIMIT_BYTES, hard)
    resource.setrlimit(resource.RLIMIT_STACK, (soft, hard))


def run(demo, data):
    """Runs the demo on `data` (None: no data file) and returns the result."""
    workdir = tempfile.mkdtemp(prefix="json-demo-")
    try:
        if data is not None:
            with open(os.path.join(workdir, DATA_FILE_NAME), "wb") as f:
                f.write(data)
        with open(os.devnull, "rb") as nothing:
            return subprocess.run([demo], cwd=workdir, stdin=nothing, capture_output=True,
                                  timeout=TIME_LIMIT_SECONDS, preexec_fn=limit_stack)
    finally:
        shutil.rmtree(workdir)


def first_difference(actual, expected):
    for i, (a, b) in enumerate(zip(actual, expected)):
        if a != b:
            return i
    return min(len(actual), len(expected))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--demo", required=True)
    parser.add_argument("--data", help="data file; left out for the missing-file case")
    parser.add_argument("--expected", help="expected standard output")
    parser.add_argument("--generated", choices=sorted(GENERATED))
    args = parser.parse_args()

    if args.generated:
        data, expected = GENERATED[args.generated]()
    else:
        data = None
        if args.data:
            with open(args.data, "rb") as f:
                data = f.read()
        with open(args.expected, "rb") as f:
            expected = f.read()

    result = run(os.path.abspath(args.demo), data)
    failures = []
    if result.returncode != 0:
        failures.append("exit status %d" % result.returncode)
    if result.stderr:
        failures.append("standard error:\n" + result.stderr.decode("utf-8", "replace")[:4000])
    if result.stdout != expected:
        at = first_difference(result.stdout, expected)
        failures.append("standard output differs at byte %d:\n  got      %r\n  expected %r"
                        % (at, result.stdout[max(0, at - 40):at + 80], expected[max(0, at - 40):at + 80]))
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
