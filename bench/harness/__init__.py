"""The pieces of bench/run_bench.py: the programs under test and how one is
run (programs), the data files, the output checks and the alternating rounds
(rounds), and the report's tables (tables)."""

import sys
from pathlib import Path

# What json-demo reads and ends with is the tests' knowledge (demo_program).
sys.path.insert(0, str(Path(__file__).resolve().parent.parent.parent / "tests" / "testing"))
