#!/usr/bin/env python3
"""Benchmark peer: Python's json module on a stream of concatenated values,
each printed compact with keys sorted on a line of its own."""
import json
import re
import sys


def main():
    text = sys.stdin.read()
    decoder = json.JSONDecoder()
    blank = re.compile(r"\s*")
    out = sys.stdout
    pos = blank.match(text, 0).end()
    while pos < len(text):
        value, pos = decoder.raw_decode(text, pos)
        out.write(json.dumps(value, sort_keys=True, separators=(",", ":")))
        out.write("\n")
        pos = blank.match(text, pos).end()


if __name__ == "__main__":
    main()
