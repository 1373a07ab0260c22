#!/usr/bin/env python3
"""Runs json-demo and the tools people would use in its place on the same
generated files, and reports time, throughput, peak memory and the ratios.

    cmake --preset bench && cmake --build --preset bench
    python3 bench/run_bench.py [--size 32] [--runs 5] [--out FILE]
        [--demo LABEL=PATH ...]

More than one json-demo may be measured side by side (--demo, repeated; the
first is the one the ratios are for), for instance this build beside a
build of an earlier commit or one made with other options.

For every shape the value lines of all tools are compared first; a tool whose
lines differ is reported and left out of the timing. Runs alternate between
the tools, round after round, so that drift on a busy machine falls on all of
them alike; the median of the rounds is reported.

Two shapes exercise json-demo's error path, where it writes one message per
token it rejects and reads on: error-heavy records (null, negative numbers
and fractions among the values) and deep nesting (nothing but opening
brackets, so that every value is broken off at the nesting bound). Only the
json-demo builds are run on them, and they must agree with each other; the
report gives messages per second. Sizes are in MiB (2^20
bytes), throughput in MB/s of input (10^6 bytes per second), memory as the
peak resident set of the process (ru_maxrss of the child).
"""

import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
sys.path.insert(0, str(ROOT / "tests" / "testing"))

# The runs here are timed through /usr/bin/time, not made by the tests'
# runner; what json-demo reads and ends with is the tests' knowledge.
from demo_program import DATA_FILE as DATA_FILE_NAME  # noqa: E402
from demo_program import DRIVER_CLOSING as CLOSING  # noqa: E402

SHAPES = {
    "records": "many small records (objects of 5-15 keys, one per line)",
    "nested": "large nested documents (depth up to 22)",
    "integers": "integer arrays",
    "longstrings": "long strings",
    "strings": "string-heavy records",
}
ERROR_SHAPES = {
    "errors": "error-heavy records (null, negative numbers and fractions among the values)",
    "deep": "deep nesting (nothing but opening brackets)",
}
MIB = 1 << 20
TIME = "/usr/bin/time"  # GNU time, for the peak RSS of exactly one program


class Tool:
    """One program under test: how to run it on a data file."""

    def __init__(self, name, argv, reads_cwd_file=False, has_closing=False, checked=True):
        self.name = name
        self.argv = argv
        self.reads_cwd_file = reads_cwd_file  # json-demo: fixed file name in its cwd
        self.has_closing = has_closing  # json-demo: empty line and closing line at the end
        self.checked = checked  # the block copy prints the input, not value lines
        self.is_demo = False  # one of the json-demo builds

    def run(self, data, workdir, sink_path, pin):
        """Runs once; returns (seconds, peak RSS in KiB, exit status)."""
        if self.reads_cwd_file:
            link = workdir / DATA_FILE_NAME
            if link.is_symlink() or link.exists():
                link.unlink()
            link.symlink_to(data)
            stdin = open(os.devnull, "rb")  # never a terminal: nothing waits
            cwd = workdir
        else:
            stdin = open(data, "rb")
            cwd = None
        preexec = (lambda: os.sched_setaffinity(0, {pin})) if pin is not None else None
        # The program is started through /usr/bin/time: a child forked from
        # this (much larger) interpreter would count the interpreter's pages
        # in its own peak RSS, which survives exec.
        rss_file = workdir / "rss.txt"
        argv = [TIME, "-f", "%M", "-o", str(rss_file)] + self.argv
        with stdin, open(sink_path, "wb") as out:
            start = time.perf_counter()
            proc = subprocess.Popen(argv, stdin=stdin, stdout=out, stderr=subprocess.DEVNULL,
                                    cwd=cwd, preexec_fn=preexec)
            code = proc.wait()
            elapsed = time.perf_counter() - start
        peak = int(rss_file.read_text().split()[-1])
        return elapsed, peak, code


def demo_builds(args, build):
    """(label, path) of every json-demo to measure, this build's first."""
    if not args.demo:
        return [("json-demo", build / "app" / "json-demo")]
    builds = []
    for i, choice in enumerate(args.demo):
        label, _, path = choice.rpartition("=")
        builds.append((label or ("json-demo" if i == 0 else f"json-demo {i + 1}"), Path(path).resolve()))
    return builds


def find_tools(args):
    build = Path(args.build).resolve()
    tools = []
    for label, demo in demo_builds(args, build):
        if demo.exists():
            tool = Tool(label, [str(demo)], reads_cwd_file=True, has_closing=True)
            tool.is_demo = True
            tools.append(tool)
        else:
            print(f"note: {demo} not found; {label} is left out", file=sys.stderr)
    for name, path in (("RapidJSON", build / "bench" / "rapidjson_peer"),
                       ("nlohmann/json", build / "bench" / "nlohmann_peer")):
        if path.exists():
            tools.append(Tool(name, [str(path)]))
        else:
            print(f"note: {path} not found; {name} is left out", file=sys.stderr)
    tools.append(Tool("Python json", [sys.executable, str(HERE / "peers" / "python_peer.py")]))
    if shutil.which("jq"):
        tools.append(Tool("jq -c -S .", ["jq", "-c", "-S", "."]))
    tools.append(Tool("block copy", ["cat"], checked=False))
    if args.tools:
        wanted = [t.strip() for t in args.tools.split(",")]
        tools = [t for t in tools if any(w.lower() in t.name.lower() for w in wanted)]
    return tools


def data_file(args, shape, size_mib):
    path = Path(args.data_dir).resolve() / f"{shape}-{size_mib:g}MiB-seed{args.seed}.json"
    if not path.exists():
        path.parent.mkdir(parents=True, exist_ok=True)
        print(f"generating {path.name} ...", file=sys.stderr, flush=True)
        tmp = path.with_suffix(".tmp")
        subprocess.run([sys.executable, str(HERE / "gen_data.py"), shape, str(size_mib), str(tmp),
                        "--seed", str(args.seed)], check=True)
        tmp.rename(path)
    return path


def value_lines_digest(path, has_closing):
    """SHA-256 of the value lines of an output file, or None if the closing
    lines that json-demo must end with are missing. After them the console
    layer may add its final line feed."""
    size = path.stat().st_size
    end = size
    if has_closing:
        with open(path, "rb") as f:
            f.seek(max(0, size - len(CLOSING) - 1))
            tail = f.read()
        if tail.endswith(CLOSING):
            end = size - len(CLOSING)
        elif tail.endswith(CLOSING + b"\n"):
            end = size - len(CLOSING) - 1
        else:
            return None
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        left = end
        while left > 0:
            chunk = f.read(min(left, 1 << 22))
            if not chunk:
                break
            digest.update(chunk)
            left -= len(chunk)
    return digest.hexdigest()


# The first byte of every value line json-demo prints; any other line but the
# empty one and the closing line at the end is a message.
VALUE_STARTS = frozenset(b'[{"0123456789tf')


def message_count(path):
    count = 0
    with open(path, "rb") as f:
        for line in f:
            if line[:1] not in (b"\n", b"") and line[0] not in VALUE_STARTS:
                count += 1
    return count - 1  # the closing line


def check_demos_agree(demos, data, workdir, pin):
    """Runs every json-demo once; returns those whose whole output matches
    the first one's, a note on each that does not, and the first one's
    number of messages."""
    digests = {}
    messages = None
    for tool in demos:
        sink = workdir / f"check-{tool.name.replace('/', '_').replace(' ', '_')}.out"
        _, _, code = tool.run(data, workdir, sink, pin)
        digests[tool.name] = value_lines_digest(sink, True) if code == 0 else f"exit {code}"
        if messages is None and code == 0:
            messages = message_count(sink)
        sink.unlink()
    reference = next(iter(digests.values()), None)
    agreeing = [t for t in demos if digests[t.name] == reference]
    notes = [f"{t.name}: output differs ({digests[t.name]}) and it is left out"
             for t in demos if digests[t.name] != reference]
    return agreeing, notes, messages or 0


def check_agreement(tools, data, workdir, pin):
    """Runs every checked tool once to a file; returns the tools whose value
    lines match those of the first one, and a note on each that does not."""
    digests = {}
    notes = []
    for tool in tools:
        if not tool.checked:
            continue
        sink = workdir / f"check-{tool.name.replace('/', '_').replace(' ', '_')}.out"
        _, _, code = tool.run(data, workdir, sink, pin)
        digests[tool.name] = value_lines_digest(sink, tool.has_closing) if code == 0 else f"exit {code}"
        sink.unlink()
    reference = next(iter(digests.values()), None)
    agreeing = []
    for tool in tools:
        if not tool.checked or digests[tool.name] == reference:
            agreeing.append(tool)
        else:
            notes.append(f"{tool.name}: value lines differ ({digests[tool.name]}) and it is left out")
    return agreeing, notes


def measure(tools, data, workdir, sink, runs, pin):
    """Alternating rounds; returns {name: (median seconds, median RSS KiB)}."""
    times = {t.name: [] for t in tools}
    rss = {t.name: [] for t in tools}
    sink_path = Path(os.devnull) if sink == "null" else workdir / "timed.out"
    for round_no in range(runs):
        # Each round starts with a different tool, so none always runs first.
        order = tools[round_no % len(tools):] + tools[:round_no % len(tools)]
        for tool in order:
            elapsed, peak, code = tool.run(data, workdir, sink_path, pin)
            if code != 0:
                raise SystemExit(f"{tool.name} failed with exit status {code} on {data}")
            times[tool.name].append(elapsed)
            rss[tool.name].append(peak)
    if sink != "null" and sink_path.exists():
        sink_path.unlink()
    return {n: (statistics.median(times[n]), statistics.median(rss[n])) for n in times}


def mbps(size_bytes, seconds):
    return size_bytes / seconds / 1e6


def fmt(x, digits=0):
    return f"{x:,.{digits}f}"


def markdown_table(title, header, rows):
    """A titled markdown table: the title, a blank line, the header row, the rule, the rows."""
    lines = [title, "", "| " + " | ".join(header) + " |", "|---" * len(header) + "|"]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return lines


def report_tables(results, sizes, tools, sink):
    names = [t.name for t in tools]

    def per_tool(cell):
        """One row per shape, one cell per tool: cell(shape, (seconds, rss)), or "-" where the tool sat out."""
        return [[shape] + [cell(shape, res[n]) if n in res else "-" for n in names] for shape, res in results.items()]

    lines = markdown_table(
        f"Throughput, MB/s of input (median), output to {'a file' if sink == 'file' else '/dev/null'}:",
        ["shape"] + names, per_tool(lambda shape, r: fmt(mbps(sizes[shape], r[0]))))
    lines += [""] + markdown_table("Peak RSS, MiB:", ["shape"] + names,
                                   per_tool(lambda shape, r: fmt(r[1] / 1024, 1)))
    demos = [t.name for t in tools if t.is_demo]
    if demos:
        ours_name = demos[0]
        peers = [n for n in names if n != ours_name]
        rows = []
        for shape, res in results.items():
            if ours_name not in res:
                continue
            ours = res[ours_name][0]
            rows.append([shape, f"{ours:.3f}"] + [f"{res[p][0] / ours:.2f}" if p in res else "-" for p in peers])
        lines += [""] + markdown_table(f"{ours_name}'s throughput over each other tool's (above 1: {ours_name} is faster):",
                                       ["shape", f"{ours_name} s"] + peers, rows)
    return lines


def error_path_table(results, messages, demos):
    """Messages per second of every json-demo build on the error shapes, and
    the first build's over each other's."""
    names = [t.name for t in demos]
    rows = []
    for shape, res in results.items():
        row = [shape, fmt(messages[shape])]
        for n in names:
            row.append(fmt(messages[shape] / res[n][0]) if n in res else "-")
        first = res.get(names[0])
        row += [f"{res[n][0] / first[0]:.2f}" if first and n in res else "-" for n in names[1:]]
        rows.append(row)
    header = (["shape", "messages"] + [f"{n} messages/s" for n in names]
              + [f"{names[0]} over {n}" for n in names[1:]])
    return markdown_table("The error path: messages per second (median), output to /dev/null:", header, rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(ROOT / "build" / "bench"), help="build directory of the bench preset")
    parser.add_argument("--demo", action="append", metavar="[LABEL=]PATH",
                        help="a json-demo to measure; repeat for several builds, this one first "
                             "(default: json-demo=BUILD/app/json-demo)")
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
    parser.add_argument("--pin", type=int, default=None, help="run every program on this one CPU")
    parser.add_argument("--out", default=str(ROOT / "build" / "bench" / "results.md"), help="report file")
    args = parser.parse_args()

    if not os.access(TIME, os.X_OK):
        raise SystemExit(f"{TIME} (Debian package time) is needed for the peak RSS of each run")
    tools = find_tools(args)
    all_shapes = [s for s in args.shapes.split(",") if s]
    shapes = [s for s in all_shapes if s in SHAPES]
    error_shapes = [s for s in all_shapes if s in ERROR_SHAPES]
    sinks = [s for s in args.sinks.split(",") if s]
    workdir = Path(args.data_dir).resolve() / "work"
    workdir.mkdir(parents=True, exist_ok=True)

    report = [f"# json-demo and its peers", "",
              f"{args.size:g} MiB per shape, seed {args.seed}, median of {args.runs} alternating rounds; "
              f"{time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, {os.cpu_count()} CPUs.", ""]
    for name, tool in ((t.name, t) for t in tools):
        shown = [str(Path(a).relative_to(ROOT.parent)) if tool.is_demo and i == 0 and Path(a).is_relative_to(ROOT.parent)
                 else Path(a).name if i == 0 else a for i, a in enumerate(tool.argv)]
        report.append(f"- {name}: `{' '.join(shown)}`")
    report.append("")

    sizes = {}
    agreeing = {}
    for shape in shapes:
        data = data_file(args, shape, args.size)
        sizes[shape] = data.stat().st_size
        ok, notes = check_agreement(tools, data, workdir, args.pin)
        agreeing[shape] = ok
        report.append(f"- {shape} ({SHAPES[shape]}), {sizes[shape] / MIB:.1f} MiB: "
                      + ("value lines identical across " + ", ".join(t.name for t in ok if t.checked)
                         if not notes else "; ".join(notes)))
        print(report[-1], file=sys.stderr, flush=True)
    report.append("")

    for sink in sinks:
        results = {}
        for shape in shapes:
            print(f"timing {shape}, output to {sink} ...", file=sys.stderr, flush=True)
            data = data_file(args, shape, args.size)
            results[shape] = measure(agreeing[shape], data, workdir, sink, args.runs, args.pin)
        report += report_tables(results, sizes, tools, sink)
        report.append("")

    # The error path: only the json-demo builds, which must agree byte for byte.
    demos = [t for t in tools if t.is_demo]
    if error_shapes and demos:
        results, messages = {}, {}
        for shape in error_shapes:
            data = data_file(args, shape, args.errors_size if shape == "errors" else args.deep_size)
            size = data.stat().st_size
            ok, notes, messages[shape] = check_demos_agree(demos, data, workdir, args.pin)
            report.append(f"- {shape} ({ERROR_SHAPES[shape]}), {size / MIB:.1f} MiB, {messages[shape]:,} messages: "
                          + ("output identical across " + ", ".join(t.name for t in ok) if not notes
                             else "; ".join(notes)))
            print(report[-1], file=sys.stderr, flush=True)
            print(f"timing {shape}, output to null ...", file=sys.stderr, flush=True)
            results[shape] = measure(ok, data, workdir, "null", args.runs, args.pin)
        report += [""] + error_path_table(results, messages, demos) + [""]

    # Peak memory as the file grows: records at a quarter of the size and at the full size.
    if "records" in shapes:
        small = args.size / 4
        data_small = data_file(args, "records", small)
        data_full = data_file(args, "records", args.size)
        print("memory growth on records ...", file=sys.stderr, flush=True)
        rows = []
        for tool in agreeing["records"]:
            row = [tool.name]
            for data in (data_small, data_full):
                _, peak, _ = tool.run(data, workdir, Path(os.devnull), args.pin)
                row.append(fmt(peak / 1024, 1))
            rows.append(row)
        report += markdown_table(
            f"Peak RSS on records as the file grows, MiB ({small:g} MiB -> {args.size:g} MiB of input):",
            ["tool", f"{small:g} MiB", f"{args.size:g} MiB"], rows)
        report.append("")

    # Memory per MiB of one single large value: one array holding all the records.
    onevalue_size = args.size if args.onevalue_size is None else args.onevalue_size
    if onevalue_size > 0:
        data = data_file(args, "onevalue", onevalue_size)
        size = data.stat().st_size
        ok, notes = check_agreement(tools, data, workdir, args.pin)
        print("memory on one large value ...", file=sys.stderr, flush=True)
        res = measure(ok, data, workdir, "null", max(1, min(args.runs, 3)), args.pin)
        rows = []
        for tool in ok:
            secs, peak = res[tool.name]
            rows.append([tool.name, f"{secs:.3f}", fmt(peak / 1024, 1), f"{peak / 1024 / (size / MIB):.2f}"])
        report += markdown_table(
            f"One single large value (an array of all the records), {size / MIB:.1f} MiB"
            + ("" if not notes else " (" + "; ".join(notes) + ")") + ":",
            ["tool", "seconds", "peak RSS MiB", "MiB per MiB of input"], rows)
        report.append("")

    text = "\n".join(report)
    print(text)
    Path(args.out).parent.mkdir(parents=True, exist_ok=True)
    Path(args.out).write_text(text)
    print(f"written to {args.out}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
