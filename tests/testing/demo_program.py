"""Runs the built json-demo for every test harness, and holds what all of
them know about it: the data file's name, the closing lines, the messages
it prints, and how a run must end.

Each run happens in a fresh temporary directory of its own (the program
reads its data file from its current directory), with no standard input, a
time limit, and the stack limited to 1 MiB, the default of a Windows main
thread, so that a nest which would overflow the program's stack on Windows
overflows it here too.

A harness that holds named cases ends with `main_over_cases`, whose
`--list` prints the case names, one a line: CMake reads them at configure
time (cmake/PythonCases.cmake) and adds one test per name.
"""

import os
import resource
import subprocess
import sys
import tempfile

DATA_FILE = "quorvel-primitive-data.txt"

# What the driver writes after the last value: an empty line and the
# closing line.
CLOSING_LINE = b"Everything's been read in and printed out."
DRIVER_CLOSING = b"\n" + CLOSING_LINE + b"\n"
# Every run's output ends so: the driver's closing lines, then the line
# feed with which the console's closing ends the output.
CLOSING = DRIVER_CLOSING + b"\n"

# The messages, one a line as the driver prints them.
NOT_RECOGNIZED = b"JSON element type passed to parseJSON not recognized.\n"
ARRAY_COMMAS = b"Oops!  Commas need to separate elements in a JSON array.\n"
DICTIONARY_COMMAS = b"Oops!  JSON dictionary entries should be comma-delimited.\n"
COLON = b"Keys and values should be colon-separated.\n"
UNTERMINATED = b"TokenScanner found unterminated string\n"
TOO_DEEP = b"JSON elements are nested too deeply.\n"
FIXED_MESSAGES = (NOT_RECOGNIZED, ARRAY_COMMAS, DICTIONARY_COMMAS, COLON, UNTERMINATED, TOO_DEEP)
# The integer conversion's message names the token: "... format (1.5)".
INTEGER_FORMAT = b"stringToInteger: Illegal integer format ("


def is_message(line):
    """Whether an output line (without its line end) is an error message
    rather than a value. No value line can be one: values begin with a
    digit, a quote, a bracket, a brace, t or f."""
    return line + b"\n" in FIXED_MESSAGES or (line.startswith(INTEGER_FORMAT) and line.endswith(b")"))


MAX_DEPTH = 1000  # kMaxJSONNestingDepth in app/nesting_bound.h

STACK_LIMIT_BYTES = 1024 * 1024
SKIPPED = 77  # the tests' SKIP_RETURN_CODE


class RunFailure(Exception):
    pass


def show(data, limit=300):
    """The start of some output, readable in a test log."""
    text = repr(data[:limit])
    return text + ("... (%d bytes)" % len(data) if len(data) > limit else "")


def first_difference(actual, expected):
    for i, (a, b) in enumerate(zip(actual, expected)):
        if a != b:
            return i
    return min(len(actual), len(expected))


def show_difference(actual, expected):
    at = first_difference(actual, expected)
    return "differs at byte %d:\n  got      %r\n  expected %r" % (
        at, actual[max(0, at - 40):at + 80], expected[max(0, at - 40):at + 80])


def read(path):
    """The bytes of a file."""
    with open(path, "rb") as f:
        return f.read()


def write_data(content):
    """A prepare step that writes `content` as the data file."""
    def prepare(directory):
        with open(os.path.join(directory, DATA_FILE), "wb") as data:
            data.write(content)
    return prepare


def no_data(directory):
    """A prepare step that leaves the data file out."""


def _stack_limit_kib():
    # The soft limit may not go above the hard one, which the child inherits.
    _, hard = resource.getrlimit(resource.RLIMIT_STACK)
    limit = STACK_LIMIT_BYTES if hard == resource.RLIM_INFINITY else min(STACK_LIMIT_BYTES, hard)
    return limit // 1024


def _with_limits(argv, address_space_kib=None):
    # The limits are set by a shell that then becomes the program, rather
    # than by a preexec_fn: harnesses start many runs from threads, where a
    # preexec_fn is not safe. A limit of address space comes with no core
    # files, so that a run that aborts under it leaves none.
    limits = "ulimit -S -s %d" % _stack_limit_kib()
    if address_space_kib is not None:
        limits += " && ulimit -v %d && ulimit -c 0" % address_space_kib
    return ["/bin/sh", "-c", limits + ' && exec "$@"', "sh"] + list(argv)


class Run:
    """The end of one run: exit status, standard output and standard error,
    and the directory it ran in (gone by then), as the program sees it."""

    def __init__(self, returncode, stdout, stderr, directory):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr
        self.directory = directory

    def problems(self):
        """What is wrong with how the run ended: a status other than 0, any
        standard error (a sanitizer report too), output not ending with the
        closing lines."""
        found = []
        if self.returncode != 0:
            found.append("exit status %d" % self.returncode)
        if self.stderr:
            found.append("standard error: " + show(self.stderr, 2000))
        if not self.stdout.endswith(CLOSING):
            found.append("the closing line is not last; output ends " + show(self.stdout[-300:]))
        return found

    def body(self):
        """The output before the closing lines. Raises RunFailure when the
        run did not end as every run must."""
        found = self.problems()
        if found:
            raise RunFailure("; ".join(found))
        return self.stdout[: len(self.stdout) - len(CLOSING)]


def run(demo, prepare, timeout, prefix=(), address_space_kib=None, args=()):
    """Makes a temporary directory, lets prepare(directory) lay out the data
    file in it, and runs the demo there (after the `prefix` command words,
    with the arguments `args`) with no standard input, the 1 MiB stack and,
    when given, that limit of address space. Returns the Run; raises
    RunFailure when it does not end within `timeout` seconds."""
    with tempfile.TemporaryDirectory(prefix="json-demo-") as directory:
        # The program names its directory with the links resolved.
        directory = os.path.realpath(directory)
        prepare(directory)
        # Standard output goes to a file: some runs print hundreds of MB.
        output_path = os.path.join(directory, "stdout")
        with open(output_path, "wb") as output:
            try:
                done = subprocess.run(_with_limits(list(prefix) + [os.path.abspath(demo)] + list(args), address_space_kib),
                                      cwd=directory,
                                      stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.PIPE,
                                      timeout=timeout)
            except subprocess.TimeoutExpired:
                raise RunFailure("no end after %d s" % timeout)
        with open(output_path, "rb") as output:
            stdout = output.read()
        # Give a data file without permissions back to the clean-up.
        data_path = os.path.join(directory, DATA_FILE)
        if os.path.isfile(data_path) and not os.path.islink(data_path):
            os.chmod(data_path, 0o600)
    return Run(done.returncode, stdout, done.stderr, directory)


def missing_data_line(demo, done):
    """The line on standard error of a run that found no data file."""
    return b"%s: no %s in %s\n" % (os.path.basename(demo).encode(), DATA_FILE.encode(), os.fsencode(done.directory))


def expect_run(done, status, stderr, stdout):
    """A run that ended as it should: that exit status, exactly that on
    standard error and on standard output."""
    found = []
    if done.returncode != status:
        found.append("exit status %d, expected %d" % (done.returncode, status))
    if done.stderr != stderr:
        found.append("standard error %s, expected %s" % (show(done.stderr, 2000), show(stderr)))
    if done.stdout != stdout:
        found.append("output " + show_difference(done.stdout, stdout))
    if found:
        raise RunFailure("; ".join(found))


def run_body(demo, prepare, timeout, prefix=()):
    """The output before the closing lines of a run that ended as it must."""
    return run(demo, prepare, timeout, prefix).body()


def expect_body(body, expected):
    if body != expected:
        raise RunFailure("output " + show_difference(body, expected))


NO_ADDRESS_LIMIT = "--no-address-limit"


def limits_address_space(case):
    """Marks a case that runs the program under a limit of address space,
    which leaves a sanitizer no room for its shadow memory; a listing with
    --no-address-limit leaves such cases out."""
    case.limits_address_space = True
    return case


def listing_asked(cases):
    """True, after printing the case names one a line, when the command line
    is `--list`, or `--list --no-address-limit` for a build whose programs
    cannot run under such a limit (`cases` a mapping from names to the
    functions that run them, or a sequence of names)."""
    args = sys.argv[1:]
    if args not in (["--list"], ["--list", NO_ADDRESS_LIMIT]):
        return False
    def kept(name):
        run = cases.get(name) if isinstance(cases, dict) else None
        return NO_ADDRESS_LIMIT not in args or not getattr(run, "limits_address_space", False)

    print("\n".join(name for name in cases if kept(name)))
    return True


def main_over_cases(cases, run_case, usage, failures=(RunFailure,)):
    """The command line of a harness with named cases, `HARNESS CASE ARG...`
    or `HARNESS --list`, which prints the names one a line. run_case(name,
    args) runs one case; it raises one of `failures` when the case does not
    pass, or returns SKIPPED."""
    args = sys.argv[1:]
    if listing_asked(cases):
        return 0
    if not args or args[0] not in cases:
        print("usage: %s\n       %s --list\ncases: %s" % (usage, os.path.basename(sys.argv[0]), " ".join(cases)),
              file=sys.stderr)
        return 2
    name = args[0]
    try:
        status = run_case(name, args[1:])
    except failures as failure:
        print("FAILED %s: %s" % (name, failure))
        return 1
    if status == SKIPPED:
        return SKIPPED
    print("passed " + name)
    return 0
