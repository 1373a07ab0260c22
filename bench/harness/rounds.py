"""The data files, the checks that every tool printed the same, and the
alternating rounds of timed runs."""

import hashlib
import os
import statistics
import subprocess
import sys
from pathlib import Path
from typing import NamedTuple

from demo_program import DRIVER_CLOSING as CLOSING

from .programs import BENCH


class Sample(NamedTuple):
    """The medians of one tool's rounds in one row."""

    wall: float
    cpu: float
    rss: float


class Row(NamedTuple):
    """A row of the report: a shape, run on any CPU, on one CPU alone or on a
    set of CPUs."""

    shape: str
    cpu: object = None  # the one CPU (an int) or the CPUs (a tuple) every program of the row ran on

    def cpus(self):
        """The CPUs the row is held to, as a set, or None for any."""
        if self.cpu is None:
            return None
        return {self.cpu} if isinstance(self.cpu, int) else set(self.cpu)

    def label(self):
        if self.cpu is None:
            return self.shape
        count = len(self.cpus())
        return f"{self.shape}, {count} CPU" + ("" if count == 1 else "s")


def data_file(args, shape, size_mib):
    path = Path(args.data_dir).resolve() / f"{shape}-{size_mib:g}MiB-seed{args.seed}.json"
    if not path.exists():
        path.parent.mkdir(parents=True, exist_ok=True)
        print(f"generating {path.name} ...", file=sys.stderr, flush=True)
        tmp = path.with_suffix(".tmp")
        subprocess.run([sys.executable, str(BENCH / "gen_data.py"), shape, str(size_mib), str(tmp),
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


def whole_digest(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 22), b""):
            digest.update(chunk)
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


def sink_name(workdir, tool):
    return workdir / f"check-{tool.name.replace('/', '_').replace(' ', '_')}.out"


def check_agreement(tools, data, workdir):
    """Runs every checked tool once to a file. Returns the tools whose value
    lines match those of the first one, a note on each that does not, and
    whether every json-demo build's whole output (messages, closing lines)
    is byte for byte the first one's."""
    digests, whole = {}, {}
    for tool in tools:
        if not tool.checked:
            continue
        sink = sink_name(workdir, tool)
        run = tool.run(data, workdir, sink)
        digests[tool.name] = value_lines_digest(sink, tool.has_closing) if run.code == 0 else f"exit {run.code}"
        if tool.is_demo:
            whole[tool.name] = whole_digest(sink) if run.code == 0 else f"exit {run.code}"
        sink.unlink()
    reference = next(iter(digests.values()), None)
    agreeing, notes = [], []
    for tool in tools:
        if not tool.checked or digests[tool.name] == reference:
            agreeing.append(tool)
        else:
            notes.append(f"{tool.name}: value lines differ ({digests[tool.name]}) and it is left out")
    demos_identical = len(set(whole.values())) <= 1
    return agreeing, notes, demos_identical


def check_demos_agree(demos, data, workdir):
    """Runs every json-demo once; returns those whose whole output matches
    the first one's, a note on each that does not, and the first one's
    number of messages."""
    digests = {}
    messages = None
    for tool in demos:
        sink = sink_name(workdir, tool)
        run = tool.run(data, workdir, sink)
        digests[tool.name] = whole_digest(sink) if run.code == 0 else f"exit {run.code}"
        if messages is None and run.code == 0:
            messages = message_count(sink)
        sink.unlink()
    reference = next(iter(digests.values()), None)
    agreeing = [t for t in demos if digests[t.name] == reference]
    notes = [f"{t.name}: output differs ({digests[t.name]}) and it is left out"
             for t in demos if digests[t.name] != reference]
    return agreeing, notes, messages or 0


def measure(tools, data, workdir, sink, runs, rows):
    """Alternating rounds: in each, every tool once in every row (on any CPU,
    on the one CPU), in an order that turns by one from round to round, so
    that drift on a busy machine falls on all of them alike. Returns
    {row: {tool name: Sample of the medians}}."""
    pairs = [(row, tool) for row in rows for tool in tools]
    samples = {(row, tool.name): [] for row, tool in pairs}
    sink_path = Path(os.devnull) if sink == "null" else workdir / "timed.out"
    for round_no in range(runs):
        turn = round_no % len(pairs)
        for row, tool in pairs[turn:] + pairs[:turn]:
            run = tool.run(data, workdir, sink_path, row.cpus())
            if run.code != 0:
                raise SystemExit(f"{tool.name} failed with exit status {run.code} on {data}")
            samples[(row, tool.name)].append(run)
    if sink != "null" and sink_path.exists():
        sink_path.unlink()
    results = {row: {} for row in rows}
    for (row, name), got in samples.items():
        results[row][name] = Sample(statistics.median(r.wall for r in got), statistics.median(r.cpu for r in got),
                                    statistics.median(r.rss for r in got))
    return results
