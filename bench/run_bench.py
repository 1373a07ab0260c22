#!/usr/bin/env python3
"""Runs json-demo and the tools people would use in its place on the same
generated files, and reports time (wall and CPU), throughput, peak memory and
the ratios.

    cmake --preset bench && cmake --build --preset bench
    python3 bench/run_bench.py [--size 32] [--runs 5] [--out FILE]
        [--demo LABEL=PATH ...] [--baseline COMMIT ...] [--cpu-sets '12,13;11-14']

More than one json-demo may be measured side by side (--demo, repeated; the
first is the one the ratios are for), for instance this build beside a
build of an earlier commit or one made with other options. --baseline
COMMIT builds json-demo of that commit in a git worktree below build/ (once)
and measures it too.

For every shape the value lines of all tools are compared first; a tool whose
lines differ is reported and left out of the timing, and the json-demo
builds' whole outputs are compared byte for byte. Runs alternate between
the tools, round after round, so that drift on a busy machine falls on all
of them alike; the median of the rounds is reported. Every shape has two
rows: every program free to run on any CPU, and every program (with all its
threads) held to one CPU, as taskset -c CPU does, so that a program that
spreads its work over several CPUs shows its cost on one. --cpu-sets adds
rows held to sets of CPUs (json-demo reads a large file with one worker per
CPU it may run on): --cpu-sets '12,13;11-14' gives rows on 2 and 4 CPUs.

Two shapes exercise json-demo's error path, where it writes one message per
token it rejects and reads on: error-heavy records (null, negative numbers
and fractions among the values) and deep nesting (nothing but opening
brackets, so that every value is broken off at the nesting bound). Only the
json-demo builds are run on them, and they must agree with each other; the
report gives messages per second. Sizes are in MiB (2^20 bytes), throughput
in MB/s of input (10^6 bytes per second) of wall time and of CPU time (user
and system, of every thread), memory as the peak resident set of the
process (ru_maxrss of the child).
"""

import argparse
import os
import sys
import time
from pathlib import Path

from harness.programs import ROOT, TIME, find_tools, quietest_cpu
from harness.rounds import Row, check_agreement, check_demos_agree, data_file, measure
from harness.tables import MIB, error_path_table, fmt, markdown_table, report_tables

SHAPES = {
    "records": "many small records (objects of 5-15 keys, one per line)",
    "nested": "nested documents of about 1 MB (depth up to 22)",
    "bigdocs": "nested documents of 2-17 MB each (depth up to 22)",
    "integers": "integer arrays",
    "longstrings": "long strings",
    "strings": "string-heavy records",
}
ERROR_SHAPES = {
    "errors": "error-heavy records (null, negative numbers and fractions among the values)",
    "deep": "deep nesting (nothing but opening brackets)",
}


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(ROOT / "build" / "bench"), help="build directory of the bench preset")
    parser.add_argument("--demo", action="append", metavar="[LABEL=]PATH",
                        help="a json-demo to measure; repeat for several builds, this one first "
                             "(default: json-demo=BUILD/app/json-demo)")
    parser.add_argument("--baseline", action="append", metavar="COMMIT",
                        help="also measure json-demo of COMMIT, built in the worktree build/baseline-COMMIT")
    parser.add_argument("--data-dir", default=str(ROOT / "build" / "bench-data"))
    parser.add_argument("--size", type=float, default=32, help="MiB per shape (default 32)")
    parser.add_argument("--runs", type=int, default=5, help="rounds per shape and sink (default 5)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--shapes", default=",".join(list(SHAPES) + list(ERROR_SHAPES)),
                        help="comma-separated, of: " + ", ".join(list(SHAPES) + list(ERROR_SHAPES)))
    parser.add_argument("--errors-size", type=float, default=16,
                        help="MiB of the error-heavy records (default 16)")
    parser.add_argument("--deep-size", type=float, default=2,
                        help="MiB of the deep nesting (default 2; every 1,001 bytes are one error)")
    parser.add_argument("--sinks", default="file,null", help="file, null or both (default file,null)")
    parser.add_argument("--tools", help="comma-separated name fragments of the tools to run (default: all)")
    parser.add_argument("--onevalue-size", type=float, default=None,
                        help="MiB of the single large value (default: --size; 0 skips)")
    parser.add_argument("--pin", type=int, default=None,
                        help="the CPU of the one-CPU rows (default: the one idle longest over half a second at the start)")
    parser.add_argument("--rows", default="any,one", help="any (any CPU), one (one CPU) or both (default any,one)")
    parser.add_argument("--cpu-sets", default="",
                        help="more rows, each held to a set of CPUs as taskset -c holds a program: sets separated "
                             "by ';', each a list like 12,13 or 11-14 (for json-demo's workers on 2 and 4 CPUs)")
    parser.add_argument("--out", default=str(ROOT / "build" / "bench" / "results.md"), help="report file")
    return parser.parse_args()


def cpu_set(text):
    """A list of CPUs such as 11-14 or 12,13 as a sorted tuple."""
    held = set()
    for part in text.split(","):
        first, _, last = part.strip().partition("-")
        held.update(range(int(first), int(last or first) + 1))
    return tuple(sorted(held))


def log(line):
    print(line, file=sys.stderr, flush=True)


def main():
    args = parse_args()
    if not os.access(TIME, os.X_OK):
        raise SystemExit(f"{TIME} (Debian package time) is needed for the peak RSS of each run")
    tools = find_tools(args)
    all_shapes = [s for s in args.shapes.split(",") if s]
    shapes = [s for s in all_shapes if s in SHAPES]
    error_shapes = [s for s in all_shapes if s in ERROR_SHAPES]
    sinks = [s for s in args.sinks.split(",") if s]
    row_kinds = [r for r in args.rows.split(",") if r in ("any", "one")]
    if "one" in row_kinds and args.pin is None:
        args.pin = quietest_cpu()
    cpus = [None if r == "any" else args.pin for r in row_kinds]
    cpus += [cpu_set(text) for text in args.cpu_sets.split(";") if text.strip()]
    workdir = Path(args.data_dir).resolve() / "work"
    workdir.mkdir(parents=True, exist_ok=True)

    report = ["# json-demo and its peers", "",
              f"{args.size:g} MiB per shape, seed {args.seed}, median of {args.runs} alternating rounds; "
              f"{time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, {os.cpu_count()} CPUs"
              + (f"; the one-CPU rows on CPU {args.pin}" if args.pin in cpus else "")
              + "".join(f"; the {len(c)}-CPU rows on CPUs {','.join(map(str, c))}"
                        for c in cpus if isinstance(c, tuple)) + ".", "",
              "Command: `" + " ".join(["python3", "bench/run_bench.py"] + sys.argv[1:]) + "`", ""]
    report += [f"- {tool.name}: `{tool.shown_command()}`" for tool in tools] + [""]

    sizes, agreeing = {}, {}
    demos = [t for t in tools if t.is_demo]
    for shape in shapes:
        data = data_file(args, shape, args.size)
        sizes[shape] = data.stat().st_size
        ok, notes, demos_identical = check_agreement(tools, data, workdir)
        agreeing[shape] = ok
        line = (f"- {shape} ({SHAPES[shape]}), {sizes[shape] / MIB:.1f} MiB: "
                + ("value lines identical across " + ", ".join(t.name for t in ok if t.checked)
                   if not notes else "; ".join(notes)))
        if len(demos) > 1:
            line += ("; whole output identical across the json-demo builds" if demos_identical
                     else "; the json-demo builds' whole outputs DIFFER")
        report.append(line)
        log(line)
    report.append("")

    for sink in sinks:
        results = {}
        for shape in shapes:
            log(f"timing {shape}, output to {sink} ...")
            data = data_file(args, shape, args.size)
            rows = [Row(shape, cpu) for cpu in cpus]
            results.update(measure(agreeing[shape], data, workdir, sink, args.runs, rows))
        report += report_tables(results, sizes, tools, sink) + [""]

    # The error path: only the json-demo builds, which must agree byte for byte.
    if error_shapes and demos:
        results, messages = {}, {}
        for shape in error_shapes:
            data = data_file(args, shape, args.errors_size if shape == "errors" else args.deep_size)
            size = data.stat().st_size
            ok, notes, messages[shape] = check_demos_agree(demos, data, workdir)
            report.append(f"- {shape} ({ERROR_SHAPES[shape]}), {size / MIB:.1f} MiB, {messages[shape]:,} messages: "
                          + ("output identical across " + ", ".join(t.name for t in ok) if not notes
                             else "; ".join(notes)))
            log(report[-1])
            log(f"timing {shape}, output to null ...")
            results.update(measure(ok, data, workdir, "null", args.runs, [Row(shape, cpu) for cpu in cpus]))
        report += [""] + error_path_table(results, messages, demos) + [""]

    # Peak memory as the file grows: records at a quarter of the size and at the full size.
    if "records" in shapes:
        small = args.size / 4
        data_small = data_file(args, "records", small)
        data_full = data_file(args, "records", args.size)
        log("memory growth on records ...")
        rows = [[tool.name] + [fmt(tool.run(data, workdir, Path(os.devnull)).rss / 1024, 1)
                               for data in (data_small, data_full)]
                for tool in agreeing["records"]]
        report += markdown_table(
            f"Peak RSS on records as the file grows, MiB ({small:g} MiB -> {args.size:g} MiB of input):",
            ["tool", f"{small:g} MiB", f"{args.size:g} MiB"], rows) + [""]

    # Memory per MiB of one single large value: one array holding all the records.
    onevalue_size = args.size if args.onevalue_size is None else args.onevalue_size
    if onevalue_size > 0:
        data = data_file(args, "onevalue", onevalue_size)
        size = data.stat().st_size
        ok, notes, _ = check_agreement(tools, data, workdir)
        log("memory on one large value ...")
        res = measure(ok, data, workdir, "null", max(1, min(args.runs, 3)), [Row("onevalue")])[Row("onevalue")]
        rows = [[tool.name, f"{res[tool.name].wall:.3f}", f"{res[tool.name].cpu:.3f}",
                 fmt(res[tool.name].rss / 1024, 1), f"{res[tool.name].rss / 1024 / (size / MIB):.2f}"]
                for tool in ok]
        report += markdown_table(
            f"One single large value (an array of all the records), {size / MIB:.1f} MiB"
            + ("" if not notes else " (" + "; ".join(notes) + ")") + ":",
            ["tool", "wall s", "CPU s", "peak RSS MiB", "MiB per MiB of input"], rows) + [""]

    text = "\n".join(report)
    print(text)
    Path(args.out).parent.mkdir(parents=True, exist_ok=True)
    Path(args.out).write_text(text)
    log(f"written to {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
