"""Runs the built json-demo on one data file in a fresh directory of its own
and checks how the run ended: exit status 0 and nothing on standard error
(so no sanitizer report either) unless the case expects a failure, and
standard output ending with the closing lines and the one line feed with
which the console closes its output."""

import os
import subprocess
import tempfile

DATA_FILE = "quorvel-primitive-data.txt"
# The empty line, the closing line, and the console's final line feed.
CLOSING = b"\nEverything's been read in and printed out.\n\n"
SKIPPED = 77  # the tests' SKIP_RETURN_CODE


class RunFailure(Exception):
    pass


def show(data, limit=300):
    """The start of some output, readable in a test log."""
    text = repr(data[:limit])
    return text + ("... (%d bytes)" % len(data) if len(data) > limit else "")


def output_body(stdout, closing=CLOSING):
    """What came before the closing lines, or None when they are not last."""
    if not stdout.endswith(closing):
        return None
    return stdout[: len(stdout) - len(closing)]


def run_demo(demo, prepare, timeout, prefix=(), status=0, stderr=b"", closing=CLOSING, preexec=None):
    """Makes a temporary directory, lets prepare(directory) lay out the data
    file in it, runs the demo there (after the `prefix` command words, with
    preexec() run in the child first) with no standard input, and returns
    its standard output before `closing`. Raises RunFailure when the run did
    not end with `status` and `stderr`, or its output not with `closing`."""
    with tempfile.TemporaryDirectory(prefix="json-demo-") as directory:
        prepare(directory)
        output_path = os.path.join(directory, "stdout")
        with open(output_path, "wb") as output:
            try:
                run = subprocess.run(list(prefix) + [demo], cwd=directory, stdin=subprocess.DEVNULL, stdout=output,
                                     stderr=subprocess.PIPE, timeout=timeout, preexec_fn=preexec)
            except subprocess.TimeoutExpired:
                raise RunFailure("no end after %d s" % timeout)
        with open(output_path, "rb") as output:
            stdout = output.read()
        # Give a data file without permissions back to the clean-up.
        data_path = os.path.join(directory, DATA_FILE)
        if os.path.isfile(data_path):
            os.chmod(data_path, 0o600)
    problems = []
    if run.returncode != status:
        problems.append("exit status %d" % run.returncode)
    if run.stderr != stderr:
        problems.append("standard error: " + show(run.stderr, 2000))
    body = output_body(stdout, closing)
    if body is None:
        problems.append("the closing line is not last; output ends " + show(stdout[-300:]))
    if problems:
        raise RunFailure("; ".join(problems))
    return body


def write_data(content):
    """A prepare step that writes `content` as the data file."""
    def prepare(directory):
        with open(os.path.join(directory, DATA_FILE), "wb") as data:
            data.write(content)
    return prepare


def expect_body(body, expected):
    if body != expected:
        raise RunFailure("output %s, expected %s" % (show(body), show(expected)))
