#!/usr/bin/env python3
"""Compares two json-demo programs on one data file: alternating runs, the
median time of each and their ratio. For checking one change at a time.

    compare_builds.py OLD_DEMO NEW_DEMO DATA_FILE [--runs 15]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "testing"))

from demo_program import DATA_FILE  # noqa: E402


def run_once(demo, workdir):
    with open(os.devnull, "rb") as stdin, open(os.devnull, "wb") as out:
        start = time.perf_counter()
        subprocess.run([demo], stdin=stdin, stdout=out, cwd=workdir, check=True)
        return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("data")
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    old, new = str(Path(args.old).resolve()), str(Path(args.new).resolve())
    with tempfile.TemporaryDirectory() as workdir:
        os.symlink(Path(args.data).resolve(), Path(workdir) / DATA_FILE)
        times = {old: [], new: []}
        for i in range(args.runs):
            for demo in ((old, new) if i % 2 == 0 else (new, old)):
                times[demo].append(run_once(demo, workdir))
    size = Path(args.data).stat().st_size
    t_old, t_new = statistics.median(times[old]), statistics.median(times[new])
    print(f"old {t_old:.4f} s ({size / t_old / 1e6:.1f} MB/s)   new {t_new:.4f} s ({size / t_new / 1e6:.1f} MB/s)"
          f"   new is {t_old / t_new:.3f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
