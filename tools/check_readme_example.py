#!/usr/bin/env python3
"""Checks that the README's opening code example is examples/word_count.cpp
as it is, so that the first code a reader sees is code that CI builds and
runs (the examples' tests check its output)."""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
EXAMPLE = "examples/word_count.cpp"

readme = (ROOT / "README.md").read_text()
first = re.search(r"^```cpp\n(.*?)^```$", readme, re.MULTILINE | re.DOTALL)
if first is None:
    sys.exit("README.md has no C++ example")
if first.group(1) != (ROOT / EXAMPLE).read_text():
    sys.exit("README.md's first C++ example is not %s as it is: copy the file into it" % EXAMPLE)
print("README: the opening example is %s" % EXAMPLE)
