#!/usr/bin/env python3
"""End-to-end tests of the console on a POSIX terminal.

Runs the stand-in program (linked with the real process entry) on a
pseudo-terminal of its own, or with no terminal at all, and checks what
reaches the terminal, the files and the exit status. Needs no terminal and
no input of its own.

    console_terminal_test.py SCENARIO PROGRAM
    console_terminal_test.py --list
"""

import fcntl
import os
import random
import resource
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testing"))

from demo_program import limits_address_space, main_over_cases  # noqa: E402

# Set from the command line before a scenario runs.
PROGRAM = None
NAME = None

PROMPT_TITLE = b"\x1b]2;Press [Enter] to exit\x07"
# The prompt on the screen too, on the line below the cursor: index, back up,
# cursor saved, the prompt at the start of the line below, cursor back.
PROMPT = PROMPT_TITLE + b"\x1bD\x1b[A\x1b7\x1b[B\rPress [Enter] to exit\x1b8"
# Once the wait is over, the prompt is erased from the cursor on.
ERASE = b"\x1b[J"
# What set-up sends before the program prints: the colours painted from the
# cursor on, the text colours, the 80 by 25 window, the user's title kept
# on the title stack, the default title, then the 80 by 21 working window.
SET_UP = (b"\x1b[30;107m\x1b[J\x1b[0m" b"\x1b[30;107m" b"\x1b[8;25;80t"
          b"\x1b[22;0t\x1b]2;Orvane console\x07" b"\x1b[8;21;80t")
# What the closing sends: colours off and the painted rest cleared, the
# user's size (100 by 30) asked for again, the user's title back.
RESTORE = b"\x1b[0m\x1b[J\x1b[8;30;100t\x1b[23;0t"
THREE_LINES = b"line 1\nline 2\nline 3\n"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def stub_environment(mode):
    env = dict(os.environ)
    env.pop("ORVANE_STUB", None)
    if mode:
        env["ORVANE_STUB"] = mode
    return env


class TerminalRun:
    """The program on a pseudo-terminal that is its controlling terminal."""

    def __init__(self, mode=None, stdin="terminal", stdout="terminal", rows=30, columns=100, address_space=None):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        # The user's own modes: not line mode, no echo, so that the program's
        # changes show, and output not flushed by Ctrl+C, so that the test
        # sees every byte written after it.
        modes = termios.tcgetattr(self.slave)
        modes[3] &= ~(termios.ICANON | termios.ECHO | termios.ECHOCTL)
        modes[3] |= termios.ISIG | termios.NOFLSH
        modes[6][termios.VMIN] = 1
        modes[6][termios.VTIME] = 0
        termios.tcsetattr(self.slave, termios.TCSANOW, modes)
        self.modes_before = termios.tcgetattr(self.slave)
        self.output = b""
        slave = self.slave

        def become_session_leader_on_the_terminal():
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            if address_space is not None:
                resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))

        self.process = subprocess.Popen(
            [PROGRAM],
            stdin=slave if stdin == "terminal" else subprocess.DEVNULL,
            stdout=slave if stdout == "terminal" else stdout,
            stderr=slave,
            start_new_session=True,
            pass_fds=(slave,),
            preexec_fn=become_session_leader_on_the_terminal,
            env=stub_environment(mode),
        )

    def read_some(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if ready:
            try:
                self.output += os.read(self.master, 65536)
            except OSError:
                pass

    def read_until(self, text, timeout=20):
        deadline = time.monotonic() + timeout
        while text not in self.output:
            check(time.monotonic() < deadline, "never saw %r; got %r" % (text, self.output[-300:]))
            check(self.process.poll() is None or self.pending(), "ended before %r: %r" % (text, self.output))
            self.read_some(0.05)
        return self.output

    def pending(self):
        return bool(select.select([self.master], [], [], 0)[0])

    def send(self, keys):
        os.write(self.master, keys)

    def expect_waiting(self):
        """The program is still there after a while: it waits for a person."""
        deadline = time.monotonic() + 0.5
        while time.monotonic() < deadline:
            self.read_some(0.05)
        check(self.process.poll() is None, "did not wait; exit status %r" % self.process.returncode)

    def wait(self, timeout=20):
        deadline = time.monotonic() + timeout
        while self.process.poll() is None:
            check(time.monotonic() < deadline, "still running; got %r" % self.output[-300:])
            self.read_some(0.05)
        while self.pending():
            self.read_some(0)
        return self.process.returncode

    def expect_modes_as_before(self):
        check(termios.tcgetattr(self.slave) == self.modes_before, "terminal modes not restored")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        os.close(self.slave)


def after(output, marker):
    check(marker in output, "no %r in %r" % (marker, output))
    return output[output.rindex(marker) + len(marker):]


def on_terminal(output):
    """Program text as the terminal shows it: line feeds become CR LF."""
    return output.replace(b"\n", b"\r\n")


def without_echoed_controls(output):
    return output.replace(b"\x03", b"").replace(b"\x1c", b"")


# --- scenarios


def prompt_then_enter():
    with TerminalRun() as run:
        run.read_until(PROMPT)
        run.expect_waiting()
        run.send(b"\r")
        check(run.wait() == 0, "exit status %r" % run.process.returncode)
        # Enter is echoed (line mode), the prompt erased, then the one final
        # line feed.
        expected = SET_UP + on_terminal(THREE_LINES) + PROMPT + b"\r\n" + ERASE + b"\r\n" + RESTORE
        check(run.output == expected, "terminal got %r" % run.output)
        run.expect_modes_as_before()


def size_unknown():
    # A terminal that does not tell its size: the program asks for none,
    # since it could not ask for the user's back at the end.
    with TerminalRun(rows=0, columns=0) as run:
        run.read_until(PROMPT)
        run.send(b"\r")
        check(run.wait() == 0, "exit status %r" % run.process.returncode)
        check(b"\x1b[8;" not in run.output, "a size was asked for: %r" % run.output)
        check(run.output.endswith(b"\r\n\x1b[0m\x1b[J\x1b[23;0t"), "terminal not restored: %r" % run.output)
        run.expect_modes_as_before()


def rest_of_the_line_dropped():
    # What else was typed on the line that ended the wait does not stay for
    # the shell to read.
    with TerminalRun() as run:
        run.read_until(PROMPT)
        run.send(b"rm -rf x\r")
        check(run.wait() == 0, "exit status %r" % run.process.returncode)
        os.set_blocking(run.slave, False)
        try:
            left = os.read(run.slave, 100)
        except BlockingIOError:
            left = b""
        check(left == b"", "input left: %r" % left)


def input_at_its_end():
    # Standard input not a terminal: nothing waits, and nothing asks on the
    # screen.
    with TerminalRun(stdin="none") as run:
        check(run.wait() == 0, "exit status %r" % run.process.returncode)
        check(after(run.output, PROMPT_TITLE) == b"\r\n" + RESTORE, "tail %r" % run.output)
        run.expect_modes_as_before()
    # The terminal's end of input (Ctrl+D) during the prompt ends the wait.
    with TerminalRun() as run:
        run.read_until(PROMPT)
        run.send(b"\x04")
        check(run.wait() == 0, "exit status %r" % run.process.returncode)
        check(after(run.output, PROMPT) == ERASE + b"\r\n" + RESTORE, "tail %r" % run.output)
        run.expect_modes_as_before()


def ended_during_output(end_it, signal_number):
    with TerminalRun(mode="endless") as run:
        run.read_until(b"started")
        run.read_until(b"tick\r\ntick\r\n")
        end_it(run)
        check(run.wait() == -signal_number, "exit status %r" % run.process.returncode)
        output = without_echoed_controls(run.output)
        check(PROMPT_TITLE not in output, "the prompt was shown")
        # The last line, then the one line feed of the closing.
        check(output.endswith(b"tick\r\n" + b"\r\n" + RESTORE), "tail %r" % output[-200:])
        run.expect_modes_as_before()


def interrupt_during_output():
    ended_during_output(lambda run: run.send(b"\x03"), signal.SIGINT)


def signals_during_output():
    ended_during_output(lambda run: run.send(b"\x1c"), signal.SIGQUIT)
    ended_during_output(lambda run: run.process.send_signal(signal.SIGHUP), signal.SIGHUP)
    ended_during_output(lambda run: run.process.send_signal(signal.SIGTERM), signal.SIGTERM)


def interrupt_during_prompt():
    with TerminalRun() as run:
        run.read_until(PROMPT)
        run.send(b"\x03")
        check(run.wait() == -signal.SIGINT, "exit status %r" % run.process.returncode)
        # The closing's line feed takes the cursor to the prompt's line, which
        # the restoring erases.
        tail = without_echoed_controls(after(run.output, PROMPT))
        check(tail == b"\r\n" + RESTORE, "tail %r" % tail)
        run.expect_modes_as_before()


def error_box_on_terminal():
    text = b"Error: the stub failed on purpose"
    rule = b"+" + b"-" * (len(text) + 2) + b"+\r\n"

    def row(line):
        return b"| " + line.ljust(len(text)) + b" |\r\n"

    # On a line of its own, after the line on standard error.
    box = (b"\r\n" + rule + row(b"Error!") + rule + row(text) + row(b"") +
           row(b"[ OK ]  press Enter".rjust(len(text))) + rule)
    with TerminalRun(mode="error") as run:
        run.read_until(box)
        check(after(run.output, SET_UP) == b"line 1\r\n" + text + b"\r\n" + box, "got %r" % run.output)
        run.expect_waiting()
        run.send(b"\r")
        run.read_until(PROMPT_TITLE)
        run.expect_waiting()
        run.send(b"\r")
        check(run.wait() == 1, "exit status %r" % run.process.returncode)
        run.expect_modes_as_before()


def uncaught_exception():
    # Nothing catches it and nothing unwinds, so there is no prompt; the
    # terminal is put back before the process ends.
    with TerminalRun(mode="foreign") as run:
        check(run.wait() == -signal.SIGABRT, "exit status %r" % run.process.returncode)
        check(PROMPT_TITLE not in run.output, "the prompt was shown")
        check(after(run.output, SET_UP).startswith(b"line 1\r\n" + RESTORE), "got %r" % run.output)
        run.expect_modes_as_before()


@limits_address_space
def out_of_memory_on_terminal():
    # Memory runs out under a limit of address space: the line on standard
    # error, then the exit prompt as after any other failure, and the
    # terminal as it was.
    with TerminalRun(mode="out_of_memory", address_space=256 << 20) as run:
        run.read_until(PROMPT)
        run.expect_waiting()
        run.send(b"\r")
        check(run.wait() == 1, "exit status %r" % run.process.returncode)
        expected = b"line 1\r\n" + NAME + b": out of memory\r\n" + PROMPT + b"\r\n" + ERASE + b"\r\n" + RESTORE
        check(after(run.output, SET_UP) == expected, "terminal got %r" % run.output)
        run.expect_modes_as_before()
    # Where nothing can unwind the run ends at once, with no prompt, but
    # with the terminal put back all the same.
    with TerminalRun(mode="out_of_memory_where_nothing_unwinds") as run:
        check(run.wait() == 1, "exit status %r" % run.process.returncode)
        expected = b"line 1\r\n" + RESTORE + NAME + b": out of memory\r\n"
        check(after(run.output, SET_UP) == expected, "terminal got %r" % run.output)
        run.expect_modes_as_before()


def output_to_file_on_terminal():
    with tempfile.TemporaryFile() as output:
        with TerminalRun(stdout=output) as run:
            # The console is the terminal that standard error shows.
            run.read_until(PROMPT_TITLE)
            run.expect_waiting()
            run.send(b"\r")
            check(run.wait() == 0, "exit status %r" % run.process.returncode)
            check(b"line" not in run.output, "program output on the terminal: %r" % run.output)
            check(run.output.endswith(RESTORE), "terminal not restored: %r" % run.output)
            run.expect_modes_as_before()
        output.seek(0)
        written = output.read()
        check(written == THREE_LINES + b"\n", "file holds %r" % written)


def signal_with_output_in_file():
    # What the program printed before the signal reaches the file, once,
    # ended by the closing's line feed.
    for signal_number in [signal.SIGINT, signal.SIGTERM]:
        with tempfile.TemporaryFile() as output:
            with TerminalRun(mode="endless", stdout=output) as run:
                time.sleep(0.3)
                run.process.send_signal(signal_number)
                check(run.wait() == -signal_number, "exit status %r" % run.process.returncode)
                check(run.output.endswith(RESTORE), "terminal not restored: %r" % run.output)
                run.expect_modes_as_before()
            output.seek(0)
            written = output.read()
            ticks = written[len(b"started\n"):-1]
            check(written.startswith(b"started\n") and written.endswith(b"\n\n") and
                  ticks == b"tick\n" * (len(ticks) // 5) and len(ticks) >= 5,
                  "file holds %r" % written)


def reader_gone_on_terminal():
    # In a pipeline on a terminal (json-demo | head -1): the pipe's reader
    # leaves, SIGPIPE ends the program, and the terminal is put back first.
    with TerminalRun(mode="many", stdout=subprocess.PIPE) as run:
        check(run.process.stdout.readline() == b'{"line":1}\n', "first line")
        run.process.stdout.close()
        check(run.wait() == -signal.SIGPIPE, "exit status %r" % run.process.returncode)
        check(run.output.endswith(RESTORE), "terminal not restored: %r" % run.output[-200:])
        run.expect_modes_as_before()


def signal_on_a_stopped_terminal():
    # The terminal's output is stopped (as by Ctrl+S) once the prompt shows,
    # so that the program hangs in its next write to it after Enter; a signal
    # then still ends the run with the closing (the line feed in the file)
    # and every change undone, each once, when the terminal goes on.
    with tempfile.TemporaryFile() as output:
        with TerminalRun(stdout=output) as run:
            run.read_until(PROMPT)
            termios.tcflow(run.slave, termios.TCOOFF)
            run.send(b"\r")
            time.sleep(0.3)
            run.process.send_signal(signal.SIGTERM)
            # The closing's line feed is in the file: the program now puts the
            # stopped terminal back.
            deadline = time.monotonic() + 20
            while os.pread(output.fileno(), 100, 0) != THREE_LINES + b"\n":
                check(time.monotonic() < deadline, "the closing never came")
                time.sleep(0.05)
            time.sleep(0.3)
            termios.tcflow(run.slave, termios.TCOON)
            check(run.wait() == -signal.SIGTERM, "exit status %r" % run.process.returncode)
            # The erasing never went out; the restoring erases all the same.
            tail = after(run.output, PROMPT).replace(b"\r\n", b"")
            check(tail == RESTORE, "terminal got %r after the prompt" % tail)
            run.expect_modes_as_before()


# The stub's long_lines mode: line k is k, a colon, and LONG_LINE_LENGTHS[k %
# 9] times the letter 'a' + k % 26.
LONG_LINE_LENGTHS = [5, 200000, 70, 65536, 300, 131071, 1, 100000, 65535]


def check_whole_lines(output, what):
    """The long_lines mode's lines from the first on, each whole, then the
    closing's one line feed."""
    check(output.endswith(b"\n"), "%s: no closing line feed at the end: %r" % (what, output[-100:]))
    body = output[:-1]
    check(body == b"" or body.endswith(b"\n"), "%s: the last line is cut: %r" % (what, body[-100:]))
    for k, line in enumerate(body.split(b"\n")[:-1]):
        expected = b"%d:" % k + bytes([ord("a") + k % 26]) * LONG_LINE_LENGTHS[k % 9]
        check(line == expected, "%s: line %d has %d bytes, not its %d: %r" %
              (what, k, len(line), len(expected), line[:40] + b"..." + line[-40:]))


def long_lines_ended_by(signal_number, to_file, seed):
    """One trial: the stub prints long lines until the signal comes, at a
    random moment; the output holds whole lines and the one line feed."""
    # A file takes the lines far faster than the terminal's reader here.
    delay = random.Random(seed).uniform(0.005, 0.05) if to_file else random.Random(seed).uniform(0.02, 0.4)
    what = "signal %d, output to %s, seed %d" % (signal_number, "a file" if to_file else "the terminal", seed)
    with tempfile.TemporaryFile() as output:
        with TerminalRun(mode="long_lines", stdout=output if to_file else "terminal") as run:
            run.read_until(SET_UP)
            deadline = time.monotonic() + delay
            while time.monotonic() < deadline:
                run.read_some(0.01)
            if signal_number == signal.SIGINT:
                run.send(b"\x03")
            elif signal_number == signal.SIGQUIT:
                run.send(b"\x1c")
            else:
                run.process.send_signal(signal_number)
            check(run.wait() == -signal_number, "%s: exit status %r" % (what, run.process.returncode))
            shown = without_echoed_controls(run.output)
            check(shown.startswith(SET_UP) and shown.endswith(RESTORE), "%s: terminal got %r ... %r" %
                  (what, shown[:100], shown[-100:]))
            run.expect_modes_as_before()
        if to_file:
            output.seek(0)
            check_whole_lines(output.read(), what)
        else:
            check_whole_lines(shown[len(SET_UP):-len(RESTORE)].replace(b"\r\n", b"\n"), what)


def whole_lines_at_signals(to_file):
    seed = int(time.time())
    for trial in range(3):
        for signal_number in [signal.SIGINT, signal.SIGQUIT, signal.SIGHUP, signal.SIGTERM]:
            long_lines_ended_by(signal_number, to_file, seed + 4 * trial + signal_number)


def whole_lines_at_signals_in_file():
    whole_lines_at_signals(to_file=True)


def whole_lines_at_signals_on_terminal():
    whole_lines_at_signals(to_file=False)


def shown_without_flush():
    # On a terminal, what the program gives shows at once, with no flush and
    # no line end. A signal waits for that line's end only so long; then the
    # closing's line feed ends it.
    with TerminalRun(mode="unflushed") as run:
        run.read_until(b"shown at once", timeout=5)
        run.process.send_signal(signal.SIGTERM)
        check(run.wait() == -signal.SIGTERM, "exit status %r" % run.process.returncode)
        check(after(run.output, SET_UP) == b"shown at once" + b"\r\n" + RESTORE, "got %r" % run.output)
        run.expect_modes_as_before()


def run_without_terminal(mode=None, stdout=subprocess.PIPE, close_descriptor=None):
    def prepare():
        if close_descriptor is not None:
            os.close(close_descriptor)

    return subprocess.run([PROGRAM], stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                          start_new_session=True, preexec_fn=prepare, env=stub_environment(mode),
                          timeout=30)


def no_terminal():
    cases = [
        # mode, descriptor closed, status, standard output, standard error
        (None, None, 0, THREE_LINES + b"\n", b""),
        (None, 0, 0, THREE_LINES + b"\n", b""),
        ("error", None, 1, b"line 1\n\n", b"Error: the stub failed on purpose\n"),
        ("out_of_memory_where_nothing_unwinds", None, 1, b"line 1\n", NAME + b": out of memory\n"),
    ]
    for mode, closed, status, out, err in cases:
        result = run_without_terminal(mode, close_descriptor=closed)
        check((result.returncode, result.stdout, result.stderr) == (status, out, err),
              "%r: got %r" % ((mode, closed), (result.returncode, result.stdout, result.stderr)))


def error_after_output_in_one_file():
    # Standard output and standard error in one file: standard error's line
    # comes after what was printed before it.
    result = subprocess.run([PROGRAM], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            start_new_session=True, env=stub_environment("error"), timeout=30)
    expected = b"line 1\nError: the stub failed on purpose\n\n"
    check((result.returncode, result.stdout) == (1, expected), "got %r" % ((result.returncode, result.stdout),))


def output_to_full_device():
    full = b": cannot write standard output: No space left on device\n"
    for mode, err in [(None, NAME + full), ("many", NAME + full),
                      ("error", b"Error: the stub failed on purpose\n" + NAME + full)]:
        with open("/dev/full", "wb") as device:
            result = run_without_terminal(mode, stdout=device)
        check((result.returncode, result.stderr) == (1, err), "%r: got %r" % (mode, (result.returncode, result.stderr)))


def output_closed():
    result = run_without_terminal(close_descriptor=1, stdout=None)
    expected = NAME + b": cannot write standard output: Bad file descriptor\n"
    check((result.returncode, result.stderr) == (1, expected), "got %r" % ((result.returncode, result.stderr),))


def reader_gone():
    process = subprocess.Popen([PROGRAM], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True, env=stub_environment("many"))
    try:
        check(process.stdout.readline() == b'{"line":1}\n', "first line")
        process.stdout.close()
        process.wait(timeout=30)
        check(process.returncode == -signal.SIGPIPE, "exit status %r" % process.returncode)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        process.stderr.close()


SCENARIOS = {f.__name__: f for f in [
    prompt_then_enter, size_unknown, rest_of_the_line_dropped, input_at_its_end, interrupt_during_output, signals_during_output,
    interrupt_during_prompt, error_box_on_terminal, uncaught_exception, out_of_memory_on_terminal,
    output_to_file_on_terminal, signal_with_output_in_file,
    signal_on_a_stopped_terminal,
    whole_lines_at_signals_in_file, whole_lines_at_signals_on_terminal, shown_without_flush,
    no_terminal, error_after_output_in_one_file,
    output_to_full_device, output_closed, reader_gone, reader_gone_on_terminal,
]}


def run_scenario(name, args):
    global PROGRAM, NAME
    (PROGRAM,) = args
    NAME = os.path.basename(PROGRAM).encode()
    SCENARIOS[name]()


if __name__ == "__main__":
    sys.exit(main_over_cases(SCENARIOS, run_scenario, "console_terminal_test.py SCENARIO PROGRAM", (Failure,)))
