#!/usr/bin/env python3
"""The Windows programs under Wine, one case per run.

Each run makes a private Wine prefix in a temporary folder (with its own
HOME and TMPDIR, no display, the null graphics driver), runs the cross-built
program in it and checks what it shows. Under the null driver a GUI program
still gets its console, but the console's text goes to the console only, so
two small Windows tools of ours read it back: console-inspector attaches to
the program's console and reads the title, sizes, attributes and rows, and
types into it; box-clicker finds a message box by its caption, reads its
text and presses OK.

Every wait is bounded, and the prefix's processes are killed at the end
whatever happened, so no run can hang. A missing Wine fails the run; it is
never skipped.

    wine_tests.py --case NAME --probe EXE --inspector EXE --clicker EXE --demo EXE
    wine_tests.py --list
"""

import argparse
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testing"))

from demo_program import CLOSING_LINE, DATA_FILE, listing_asked  # noqa: E402

PROMPT = "Press [Enter] to exit"
DEFAULT_TITLE = "Orvane console"
STARTUP_NOTE = ('Orvane: the "no matching symbolic information"messages\n'
                "        are normal and nothing to worry about.\n")
BOX_CAPTION = "Orvane application"
PROBE_ERROR = "Error: the probe failed on purpose"

# Bounds: each wait inside a tool, and each Wine process as a whole.
TOOL_WAIT_MS = 20000
PROCESS_TIMEOUT_S = 45


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def check_equal(actual, expected, what):
    if actual != expected:
        raise Failure(f"{what}: got {actual!r}, expected {expected!r}")


log = []


def note(what, text):
    log.append(f"--- {what}\n{text}")


class WinePrefix:
    """A private Wine prefix in a temporary folder, removed at the end."""

    def __init__(self):
        for tool in ("wine", "wineserver", "wineboot"):
            if shutil.which(tool) is None:
                raise Failure(f"{tool} is not installed: the Wine tests need the Debian packages wine and wine64")
        self.root = tempfile.mkdtemp(prefix="orvane-wine-")
        home = os.path.join(self.root, "home")
        temp = os.path.join(self.root, "tmp")
        os.makedirs(home)
        os.makedirs(temp)
        self.env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "ORVANE_PROBE"):
            self.env.pop(name, None)
        self.env.update({
            "WINEPREFIX": os.path.join(self.root, "prefix"),
            "HOME": home,
            "TMPDIR": temp,
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
            # The system's message texts in English, whatever the machine's locale.
            "LANG": "C",
            "LC_ALL": "C",
        })
        self.work = os.path.join(self.root, "work")
        os.makedirs(self.work)

    def __enter__(self):
        try:
            self.boot()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        self.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def command(self, args, timeout=PROCESS_TIMEOUT_S):
        done = subprocess.run(args, env=self.env, cwd=self.work, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
        if done.returncode != 0:
            raise Failure(f"{' '.join(args)} failed ({done.returncode}):\n{done.stdout.decode(errors='replace')}")

    def boot(self):
        # On a loaded machine the set-up of a new prefix now and then fails
        # ("failed to open ...rundll32.exe": a program of the prefix's own is
        # not in place yet when wineboot runs it); the prefix is then made
        # again from nothing before giving up.
        self.retried(["wineboot", "-i"], timeout=120,
                     undo=lambda: shutil.rmtree(self.env["WINEPREFIX"], ignore_errors=True))
        # The first registry write of a new prefix now and then fails while
        # the prefix's own start-up is still settling; the write is
        # idempotent, so it is tried again before giving up.
        self.retried(["wine", "reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Graphics", "/d", "null", "/f"])
        self.stop()

    def retried(self, args, attempts=3, undo=None, **options):
        """Runs a set-up command, up to `attempts` times while it fails, with
        the prefix's server stopped (and `undo` run) between tries."""
        for attempt in range(attempts):
            try:
                self.command(args, **options)
                return
            except Failure:
                if attempt == attempts - 1:
                    raise
                self.stop()
                if undo is not None:
                    undo()

    def stop(self):
        for args in (["wineserver", "-k"], ["wineserver", "-w"]):
            try:
                subprocess.run(args, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=30)
            except (subprocess.TimeoutExpired, OSError):
                pass

    def start(self, exe, probe=None, debug=False, **streams):
        """Starts a program; its Unix process is the Windows process itself."""
        env = dict(self.env)
        if probe is not None:
            env["ORVANE_PROBE"] = probe
        if debug:
            env["WINEDEBUG"] = "-all,+debugstr"
        streams.setdefault("stdin", subprocess.DEVNULL)
        streams.setdefault("stdout", subprocess.DEVNULL)
        streams.setdefault("stderr", subprocess.DEVNULL)
        return subprocess.Popen(["wine", exe], env=env, cwd=self.work, **streams)

    def tool(self, exe, *args):
        """Runs one of the test tools to its end; its output lines."""
        done = subprocess.run(["wine", exe, "--timeout", str(TOOL_WAIT_MS), *args], env=self.env, cwd=self.work,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=PROCESS_TIMEOUT_S)
        lines = done.stdout.decode("latin-1").splitlines()
        note(f"{os.path.basename(exe)} {' '.join(args)} -> {done.returncode}", "\n".join(lines))
        check(done.returncode == 0, f"{os.path.basename(exe)} failed: {[l for l in lines if l.startswith('failed')]}")
        return lines


def wait_for_exit(program):
    try:
        return program.wait(timeout=PROCESS_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end")


def parse_dumps(lines):
    """The inspector's dumps: one dict per dump, its rows under "rows"."""
    dumps = []
    current = {"rows": []}
    for line in lines:
        if line == "end-of-dump":
            dumps.append(current)
            current = {"rows": []}
            continue
        match = re.match(r"row (\d+): (.*)$", line, re.S)
        if match:
            check_equal(int(match.group(1)), len(current["rows"]), "row number")
            current["rows"].append(match.group(2))
        else:
            key, _, value = line.partition(": ")
            current[key] = value
    return dumps


def parse_attributes(text):
    """"07@150-1999 f0@0-149" -> {0x07: (150, 1999), 0xf0: (0, 149)}"""
    found = {}
    for item in text.split():
        value, _, rows = item.partition("@")
        first, _, last = rows.partition("-")
        found[int(value, 16)] = (int(first), int(last))
    return found


def check_console_set_up(dump):
    """The console as set-up leaves it: sizes, input mode and colours."""
    check_equal(dump["buffer"], "80x2000", "buffer size")
    # Rows 0 to 20 inclusive: 80 columns by 21 rows at the top of the buffer.
    check_equal(dump["window"], "0,0-79,20", "window rectangle")
    check_equal(dump["input-mode"], "15", "input mode")
    check_equal(dump["text-attribute"], "f0", "text attribute")
    # Every row the window shows and every row written is black on bright
    # white. (Wine makes a new console's buffer 150 rows tall and gives the
    # rows that the resize to 2000 adds its default colours, so the rows
    # below the first 150 are not checked.)
    covered = max(20, len(dump["rows"]) - 1)
    attributes = parse_attributes(dump["attributes"])
    check(0xF0 in attributes and attributes[0xF0][0] == 0, f"attributes {dump['attributes']}")
    for value, (first, _) in attributes.items():
        check(value == 0xF0 or first > covered, f"rows 0-{covered} not all f0: {dump['attributes']}")


def name_of(exe):
    return os.path.basename(exe)


def decode_debug_string(text):
    """Undoes Wine's escaping of a traced string."""
    out = []
    i = 0
    simple = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}
    while i < len(text):
        c = text[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        e = text[i + 1]
        if e in simple:
            out.append(simple[e])
            i += 2
        elif e == "x":
            out.append(chr(int(text[i + 2:i + 4], 16)))
            i += 4
        elif e in "01234567":
            digits = re.match(r"[0-7]{1,3}", text[i + 1:]).group(0)
            out.append(chr(int(digits, 8)))
            i += 1 + len(digits)
        else:
            raise Failure(f"unknown escape in {text!r}")
    return "".join(out)


def debug_strings(stderr_text):
    """Each OutputDebugStringA of the program, in order, as the text given."""
    found = []
    for line in stderr_text.splitlines():
        match = re.match(r'^[0-9a-f]+:[a-z]+:debugstr:OutputDebugStringA "(.*)"$', line)
        if match:
            found.append(decode_debug_string(match.group(1)))
    return found


# ---- the cases


def case_normal_run(wine, a):
    """Lines from all three streams on the screen; at the prompt the console
    as set up; Enter ends the program with 0."""
    program = wine.start(a.probe)
    lines = wine.tool(a.inspector, "attach", name_of(a.probe), "title", PROMPT, "dump", "enter", "gone")
    dump = parse_dumps(lines)[0]
    check_equal(dump["title"], PROMPT, "title")
    check_equal(dump["rows"], ["line one from cout", "line two from printf", "line three from cerr"], "rows")
    check_console_set_up(dump)
    check("exit-code: 0" in lines, "exit code seen by the inspector")
    check_equal(wait_for_exit(program), 0, "exit code")


def case_typed_line(wine, a):
    """The default title while the program runs; formatted output shows with
    no flush; typed input is echoed and delivered as a line."""
    program = wine.start(a.probe, probe="ask")
    lines = wine.tool(a.inspector, "attach", name_of(a.probe), "shows", "Type a line:", "dump",
                      "type", "a line typed", "shows", "got: a line typed", "title", PROMPT, "dump", "enter", "gone")
    running, ending = parse_dumps(lines)
    check_equal(running["title"], DEFAULT_TITLE, "title while running")
    check_equal(ending["rows"], ["Type a line: a line typed", "got: a line typed"], "rows")
    check_equal(wait_for_exit(program), 0, "exit code")


def case_escaped_error(wine, a):
    """The "Error!" box, then the prompt, with the error line on the screen."""
    program = wine.start(a.probe, probe="error")
    # The line goes to standard error before the box is shown, and the box
    # holds the program: the prompt must not be up yet.
    before = parse_dumps(wine.tool(a.inspector, "attach", name_of(a.probe), "shows", PROBE_ERROR, "dump"))[0]
    check(before["title"] != PROMPT, "the prompt came before the box was dismissed")
    box = wine.tool(a.clicker, "Error!")
    check_equal(box[1:], ["text: " + PROBE_ERROR, "icon: yes"], "the box")
    lines = wine.tool(a.inspector, "attach", name_of(a.probe), "title", PROMPT, "dump", "enter", "gone")
    check_equal(parse_dumps(lines)[0]["rows"], ["before the error", PROBE_ERROR], "rows")
    check_equal(wait_for_exit(program), 1, "exit code")


def case_out_of_memory(wine, a):
    """Memory run out: the line in the console after what was printed, then
    the prompt as after any other failure; no box; Enter ends it with 1."""
    program = wine.start(a.probe, probe="out-of-memory")
    lines = wine.tool(a.inspector, "attach", name_of(a.probe), "title", PROMPT, "dump", "enter", "gone")
    check_equal(parse_dumps(lines)[0]["rows"], ["before running out", name_of(a.probe) + ": out of memory"], "rows")
    check_equal(wait_for_exit(program), 1, "exit code")


def run_with_debug_output(wine, a, probe=None):
    """Runs the probe to its prompt with the debugger output traced; the
    strings written to it and the inspector's dump at the prompt."""
    stderr_path = os.path.join(wine.root, "stderr.txt")
    with open(stderr_path, "wb") as stderr:
        program = wine.start(a.probe, probe=probe, debug=True, stderr=stderr)
        lines = wine.tool(a.inspector, "attach", name_of(a.probe), "title", PROMPT, "dump", "enter", "gone")
        check_equal(wait_for_exit(program), 0, "exit code")
    with open(stderr_path, "rb") as stderr:
        text = stderr.read().decode("latin-1")
    note("program's standard error", text)
    return debug_strings(text), parse_dumps(lines)[0]


def case_startup_note(wine, a):
    """The start-up note, byte for byte, and nothing else on the debugger output."""
    strings, _ = run_with_debug_output(wine, a)
    check_equal(strings, [STARTUP_NOTE], "debugger output")


def case_window_report(wine, a):
    """A window taller than the buffer is refused: one report in four pieces,
    with the system's text, and the window keeps its size."""
    strings, dump = run_with_debug_output(wine, a, probe="rows")
    check_equal(strings[:4], [STARTUP_NOTE, "Orvane: (FAIL)", "SetConsoleWindowInfo", ": "], "report")
    check_equal(len(strings), 5, "number of debugger strings")
    check(strings[4].endswith("\r\n") and len(strings[4]) > 2, f"system text {strings[4]!r}")
    check_equal(dump["window"], "0,0-79,20", "window rectangle")
    check_equal(dump["rows"], ["after the rows"], "rows")


def case_setup_failure(wine, a):
    """Under a terminal Wine gives the program a console already, so making
    one fails: the set-up box, then the warning box, and the program ends
    without a prompt and without running."""
    master, slave = os.openpty()
    output = []

    def drain():
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                return
            if not chunk:
                return
            output.append(chunk)

    try:
        program = wine.start(a.probe, debug=True, stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
        os.close(slave)
        slave = None
        reader = threading.Thread(target=drain, daemon=True)
        reader.start()
        box = wine.tool(a.clicker, BOX_CAPTION, BOX_CAPTION)
        check_equal(box, [
            "caption: " + BOX_CAPTION, "text: Can't create console window.", "icon: no",
            "caption: " + BOX_CAPTION, "text: Orvane environment cannot initialize properly.  The program cannot run.",
            "icon: yes"], "the boxes")
        status = wait_for_exit(program)
        reader.join(timeout=10)
    finally:
        if slave is not None:
            os.close(slave)
        os.close(master)
    text = b"".join(output).decode("latin-1")
    note("program's terminal", text)
    check_equal(debug_strings(text.replace("\r\n", "\n")), [], "debugger output")
    check("line one from cout" not in text, "the program ran")
    check_equal(status, 2, "exit code")


def interrupt(wine, a, probe, ready_step):
    """Runs the probe until the inspector has seen `ready_step` and dumped the
    console, then sends SIGINT to the program's process (as Ctrl+C typed in
    a terminal does under Wine) and waits for the program to end. The dumps
    before and after."""
    program = wine.start(a.probe, probe=probe)
    inspector = subprocess.Popen(
        ["wine", a.inspector, "--timeout", str(TOOL_WAIT_MS), "attach", name_of(a.probe), *ready_step, "dump",
         "gone", "dump"], env=wine.env, cwd=wine.work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL)
    lines = queue.Queue()

    def read():
        for raw in inspector.stdout:
            lines.put(raw.decode("latin-1").rstrip("\n"))
        lines.put(None)

    threading.Thread(target=read, daemon=True).start()
    seen = []
    deadline = time.monotonic() + PROCESS_TIMEOUT_S
    while "end-of-dump" not in seen:
        try:
            line = lines.get(timeout=max(0.1, deadline - time.monotonic()))
        except queue.Empty:
            raise Failure("no dump before the interrupt")
        check(line is not None, f"the inspector ended early: {seen[-5:]}")
        seen.append(line)
    os.kill(program.pid, signal.SIGINT)
    while True:
        try:
            line = lines.get(timeout=max(0.1, deadline - time.monotonic()))
        except queue.Empty:
            raise Failure("the program did not end after Ctrl+C")
        if line is None:
            break
        seen.append(line)
    note("console-inspector", "\n".join(seen[-40:]))
    # The inspector waits for the program's end no longer than its bound, far
    # less than the program would take to end by itself.
    check_equal(inspector.wait(timeout=PROCESS_TIMEOUT_S), 0, "inspector's result")
    wait_for_exit(program)
    return parse_dumps(seen)


def case_ctrl_c(wine, a):
    """Ctrl+C at the prompt: the handler ends the output with one line feed
    and the process ends without waiting for Enter."""
    at_prompt, after = interrupt(wine, a, None, ["title", PROMPT])
    check_equal(after["rows"], at_prompt["rows"], "rows")
    column, row = (int(n) for n in at_prompt["cursor"].split(","))
    check_equal(column, 0, "cursor column at the prompt")
    check_equal(after["cursor"], f"0,{row + 1}", "cursor after one line feed")


def case_ctrl_c_while_printing(wine, a):
    """Ctrl+C while the program prints (for a minute if nobody stops it): the
    process ends at once through the default handling, and the exit prompt
    is never shown."""
    _, after = interrupt(wine, a, "flood", ["shows", "flood 100"])
    check_equal(after["title"], DEFAULT_TITLE, "title after the interrupt")


def case_json_demo(wine, a):
    """The demo on a small data file with Windows line ends: one value per
    row, sorted keys, the closing lines, then the prompt; Enter ends it."""
    with open(os.path.join(wine.work, DATA_FILE), "wb") as data:
        data.write(b'{"b":"x",\r\n "a":[1,true]}\r\n007 [ ]\r\n')
    program = wine.start(a.demo)
    lines = wine.tool(a.inspector, "attach", name_of(a.demo), "title", PROMPT, "dump", "enter", "gone")
    dump = parse_dumps(lines)[0]
    check_equal(dump["rows"], ['{"a":[1,true],"b":"x"}', "7", "[]", "", CLOSING_LINE.decode()], "rows")
    check_console_set_up(dump)
    check_equal(wait_for_exit(program), 0, "exit code")


def case_unreadable_data_file(wine, a):
    """A data file that cannot be opened (here a folder): the closing lines,
    then the line that names the file and the reason, before the prompt;
    Enter ends it with 1."""
    os.mkdir(os.path.join(wine.work, DATA_FILE))
    program = wine.start(a.demo)
    lines = wine.tool(a.inspector, "attach", name_of(a.demo), "title", PROMPT, "dump", "enter", "gone")
    check_equal(parse_dumps(lines)[0]["rows"],
                ["", CLOSING_LINE.decode(), f"json-demo.exe: cannot read {DATA_FILE}: Permission denied"], "rows")
    check_equal(wait_for_exit(program), 1, "exit code")


def case_missing_data_file(wine, a):
    """No data file: the closing lines, then the line that names the folder
    it was looked for in (as Wine shows the Unix one), before the prompt;
    Enter ends it with 0."""
    program = wine.start(a.demo)
    lines = wine.tool(a.inspector, "attach", name_of(a.demo), "title", PROMPT, "dump", "enter", "gone")
    rows = parse_dumps(lines)[0]["rows"]
    folder = "Z:" + os.path.realpath(wine.work).replace("/", "\\")
    check_equal(rows[:2], ["", CLOSING_LINE.decode()], "rows")
    # A line longer than the window goes on in the next row.
    check_equal("".join(rows[2:]), f"json-demo.exe: no {DATA_FILE} in {folder}", "the line after them")
    check_equal(wait_for_exit(program), 0, "exit code")


CASES = {
    "normal-run": case_normal_run,
    "typed-line": case_typed_line,
    "escaped-error": case_escaped_error,
    "out-of-memory": case_out_of_memory,
    "startup-note": case_startup_note,
    "window-report": case_window_report,
    "setup-failure": case_setup_failure,
    "ctrl-c": case_ctrl_c,
    "ctrl-c-while-printing": case_ctrl_c_while_printing,
    "json-demo": case_json_demo,
    "unreadable-data-file": case_unreadable_data_file,
    "missing-data-file": case_missing_data_file,
}


def main():
    if listing_asked(CASES):
        return 0
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--probe", required=True)
    parser.add_argument("--inspector", required=True)
    parser.add_argument("--clicker", required=True)
    parser.add_argument("--demo", required=True)
    a = parser.parse_args()
    # The programs run in the prefix's own working folder.
    for name in ("probe", "inspector", "clicker", "demo"):
        setattr(a, name, os.path.abspath(getattr(a, name)))
    started = time.monotonic()
    try:
        with WinePrefix() as wine:
            CASES[a.case](wine, a)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print("\n".join(log))
        print(f"FAILED {a.case}: {failure}")
        return 1
    print(f"passed {a.case} in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
