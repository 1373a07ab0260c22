"""The programs under test: the json-demo builds, the peers, and how one of
them is run once on a data file; and a json-demo built from an earlier
commit for comparison."""

import os
import shutil
import subprocess
import sys
import time
from pathlib import Path
from typing import NamedTuple

BENCH = Path(__file__).resolve().parent.parent
ROOT = BENCH.parent

# The runs here are timed through /usr/bin/time, not made by the tests'
# runner; only the name of the file json-demo reads comes from there.
from demo_program import DATA_FILE as DATA_FILE_NAME

TIME = "/usr/bin/time"  # GNU time, for the peak RSS of exactly one program


class Run(NamedTuple):
    wall: float  # seconds
    cpu: float  # seconds of user and system time, of every thread
    rss: int  # peak resident set, KiB
    code: int  # exit status


class Tool:
    """One program under test: how to run it on a data file."""

    def __init__(self, name, argv, reads_cwd_file=False, has_closing=False, checked=True, is_demo=False):
        self.name = name
        self.argv = argv
        self.reads_cwd_file = reads_cwd_file  # json-demo: fixed file name in its cwd
        self.has_closing = has_closing  # json-demo: empty line and closing line at the end
        self.checked = checked  # the block copy prints the input, not value lines
        self.is_demo = is_demo  # one of the json-demo builds

    def run(self, data, workdir, sink_path, cpu=None):
        """Runs once, on any CPU or (cpu given: one CPU or a set of them) on
        those alone."""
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
        # What taskset -c CPU does: the affinity is inherited by the program
        # and every thread it starts.
        held = ({cpu} if isinstance(cpu, int) else set(cpu)) if cpu is not None else None
        preexec = (lambda: os.sched_setaffinity(0, held)) if held is not None else None
        # The program is started through /usr/bin/time: a child forked from
        # this (much larger) interpreter would count the interpreter's pages
        # in its own peak RSS, which survives exec. The CPU time comes from
        # waiting for time itself, whose usage includes the program it waited
        # for.
        rss_file = workdir / "rss.txt"
        argv = [TIME, "-f", "%M", "-o", str(rss_file)] + self.argv
        with stdin, open(sink_path, "wb") as out:
            start = time.perf_counter()
            proc = subprocess.Popen(argv, stdin=stdin, stdout=out, stderr=subprocess.DEVNULL,
                                    cwd=cwd, preexec_fn=preexec)
            _, status, usage = os.wait4(proc.pid, 0)
            wall = time.perf_counter() - start
            proc.returncode = os.waitstatus_to_exitcode(status)
        peak = int(rss_file.read_text().split()[-1])
        return Run(wall, usage.ru_utime + usage.ru_stime, peak, proc.returncode)

    def shown_command(self):
        """The command as the report shows it: a demo by its path below the
        repository's parent, a peer by its file name."""
        shown = []
        for i, arg in enumerate(self.argv):
            if i == 0 and self.is_demo and Path(arg).is_relative_to(ROOT.parent):
                shown.append(str(Path(arg).relative_to(ROOT.parent)))
            else:
                shown.append(Path(arg).name if i == 0 else arg)
        return " ".join(shown)


def quietest_cpu(seconds=0.5):
    """The CPU this process may run on that was idle longest over a short
    look at /proc/stat (Linux), so that the one-CPU rows do not land on a
    CPU another run is held to; else the highest it may run on."""
    allowed = sorted(os.sched_getaffinity(0))

    def idle_times():
        times = {}
        with open("/proc/stat") as stat:
            for line in stat:
                name, *fields = line.split()
                if name.startswith("cpu") and name[3:].isdigit():
                    times[int(name[3:])] = int(fields[3]) + int(fields[4])  # idle and iowait
        return times

    try:
        before = idle_times()
        time.sleep(seconds)
        after = idle_times()
    except (OSError, ValueError, IndexError):
        return allowed[-1]
    return max(allowed, key=lambda cpu: (after.get(cpu, 0) - before.get(cpu, 0), cpu))


def build_baseline(commit):
    """json-demo of an earlier commit, built once in a detached git worktree
    build/baseline-COMMIT (an optimised build of the program alone, as the
    release preset makes it); returns its path."""
    tree = ROOT / "build" / f"baseline-{commit}"
    if not tree.exists():
        subprocess.run(["git", "-C", str(ROOT), "worktree", "prune"], check=True)
        subprocess.run(["git", "-C", str(ROOT), "worktree", "add", "--detach", str(tree), commit], check=True)
    head = subprocess.run(["git", "-C", str(tree), "rev-parse", "HEAD"], check=True,
                          capture_output=True, text=True).stdout.strip()
    wanted = subprocess.run(["git", "-C", str(ROOT), "rev-parse", commit + "^{commit}"], check=True,
                            capture_output=True, text=True).stdout.strip()
    if head != wanted:
        raise SystemExit(f"{tree} holds {head[:12]}, not {commit}: remove it (git worktree remove) and run again")
    build = tree / "build" / "program"
    if not (build / "CMakeCache.txt").exists():
        print(f"building json-demo of {commit} in {build} ...", file=sys.stderr, flush=True)
        subprocess.run(["cmake", "-S", str(tree), "-B", str(build), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DORVANE_BUILD_TESTS=OFF", "-DORVANE_BUILD_FUZZ=OFF", "-DORVANE_BUILD_BENCH=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build), "--target", "json-demo"], check=True, stdout=subprocess.DEVNULL)
    return build / "app" / "json-demo"


def demo_builds(args, build):
    """(label, path) of every json-demo to measure, this build's first, the
    baselines' last."""
    builds = []
    for i, choice in enumerate(args.demo or [str(build / "app" / "json-demo")]):
        label, _, path = choice.rpartition("=")
        builds.append((label or ("json-demo" if i == 0 else f"json-demo {i + 1}"), Path(path).resolve()))
    for commit in args.baseline or []:
        builds.append((commit, build_baseline(commit)))
    return builds


PEERS = (("RapidJSON", "rapidjson_peer"), ("simdjson", "simdjson_peer"), ("nlohmann/json", "nlohmann_peer"))


def find_tools(args):
    build = Path(args.build).resolve()
    tools = []
    for label, demo in demo_builds(args, build):
        if demo.exists():
            tools.append(Tool(label, [str(demo)], reads_cwd_file=True, has_closing=True, is_demo=True))
        else:
            print(f"note: {demo} not found; {label} is left out", file=sys.stderr)
    for name, program in PEERS:
        path = build / "bench" / program
        if path.exists():
            tools.append(Tool(name, [str(path)]))
        else:
            print(f"note: {path} not found; {name} is left out", file=sys.stderr)
    tools.append(Tool("Python json", [sys.executable, str(BENCH / "peers" / "python_peer.py")]))
    if shutil.which("jq"):
        tools.append(Tool("jq -c -S .", ["jq", "-c", "-S", "."]))
    tools.append(Tool("block copy", ["cat"], checked=False))
    if args.tools:
        wanted = [t.strip().lower() for t in args.tools.split(",")]
        tools = [t for t in tools if any(w in t.name.lower() for w in wanted)]
    return tools
