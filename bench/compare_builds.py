#!/usr/bin/env python3
"""Compares two json-demo programs on one data file: alternating runs, the
median wall and CPU time of each and their ratios. For checking one change
at a time.

    compare_builds.py OLD_DEMO NEW_DEMO DATA_FILE [--runs 15] [--pin CPU]

With --pin both run on that one CPU alone (as taskset -c CPU does).
"""
import argparse
import os
import statistics
import sys
import tempfile
from pathlib import Path

from harness.programs import TIME, Tool


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("data")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--pin", type=int, default=None, help="run both on this one CPU")
    args = parser.parse_args()
    if not os.access(TIME, os.X_OK):
        raise SystemExit(f"{TIME} (Debian package time) is needed: the runs are made through it")
    old, new = (Tool(name, [str(Path(path).resolve())], reads_cwd_file=True, has_closing=True, is_demo=True)
                for name, path in (("old", args.old), ("new", args.new)))
    data = Path(args.data).resolve()
    runs = {old.name: [], new.name: []}
    with tempfile.TemporaryDirectory() as workdir:
        for i in range(args.runs):
            for demo in ((old, new) if i % 2 == 0 else (new, old)):
                run = demo.run(data, Path(workdir), Path(os.devnull), args.pin)
                if run.code != 0:
                    raise SystemExit(f"{demo.argv[0]} failed with exit status {run.code}")
                runs[demo.name].append(run)
    size = data.stat().st_size
    wall = {n: statistics.median(r.wall for r in got) for n, got in runs.items()}
    cpu = {n: statistics.median(r.cpu for r in got) for n, got in runs.items()}
    for n in ("old", "new"):
        print(f"{n} {wall[n]:.4f} s wall ({size / wall[n] / 1e6:.1f} MB/s), {cpu[n]:.4f} s CPU   ", end="")
    print(f"new is {wall['old'] / wall['new']:.3f}x by wall time, {cpu['old'] / cpu['new']:.3f}x by CPU time"
          + (f" (on CPU {args.pin})" if args.pin is not None else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
