"""Hostile data files for json-demo, one case per run: each must end as it
should (normally: exit status 0, nothing on standard error, the closing
line last; a file that cannot be read, and memory that runs out, with exit
status 1 and one line on standard error), and where its output can be
worked out by hand it is checked exactly.

    hostile_files.py CASE DEMO
    hostile_files.py --list
"""

import concurrent.futures
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testing"))

from demo_program import (ARRAY_COMMAS, CLOSING, COLON, DATA_FILE, DICTIONARY_COMMAS, MAX_DEPTH,  # noqa: E402
                          NOT_RECOGNIZED, SKIPPED, TOO_DEEP, UNTERMINATED, RunFailure, expect_body, expect_run,
                          limits_address_space, main_over_cases, missing_data_line, no_data, run, run_body,
                          write_data)

MILLION = 1000000
TIMEOUT = 240


def nested_unclosed(demo):
    # The parser opens at most MAX_DEPTH arrays and dictionaries inside
    # each other, and takes the "{" that would open one more with its error.
    # So every MAX_DEPTH + 1 groups give the nesting message, then the
    # "a" of the group whose "{" failed prints, and its ":" starts no
    # element. A million groups are 999 such runs and one group more; in
    # that last dictionary the end comes where a comma is due.
    body = run_body(demo, write_data(b'{"a":' * MILLION), TIMEOUT)
    runs, rest = divmod(MILLION, MAX_DEPTH + 1)
    assert rest == 1
    expect_body(body, (TOO_DEEP + b'"a"\n' + NOT_RECOGNIZED) * runs + DICTIONARY_COMMAS)


def nested_closed(demo):
    # As deep as the parser goes: printed back exactly, on one line.
    text = b'{"a":' * MAX_DEPTH + b"1" + b"}" * MAX_DEPTH
    body = run_body(demo, write_data(text), TIMEOUT)
    expect_body(body, text + b"\n")


def big_string(demo):
    size = 100 * 1000 * 1000
    text = b'"' + b"0123456789" * (size // 10) + b'"'
    body = run_body(demo, write_data(text), TIMEOUT)
    expect_body(body, text + b"\n")


def nul_and_invalid_utf8(demo):
    # Bytes are bytes: NUL and invalid UTF-8 pass through strings unchanged;
    # outside a string each such byte is a one-character token that starts
    # no element.
    lines = [
        (b'"a\x00b"', b'"a\x00b"\n'),
        (b"\x00", NOT_RECOGNIZED),
        (b'"\xff\xfe\xc3\x28\xed\xa0\x80"', b'"\xff\xfe\xc3\x28\xed\xa0\x80"\n'),
        (b"\xc3\xa9", NOT_RECOGNIZED * 2),
        (b'{"\xe2\x82":\x80}', NOT_RECOGNIZED * 2),
        (b'[ "\x00" , { "k\xff" : "\x00" } ]', b'["\x00",{"k\xff":"\x00"}]\n'),
        (b'"\xc0\x80\x00', UNTERMINATED),
    ]
    body = run_body(demo, write_data(b"\n".join(text for text, _ in lines)), TIMEOUT)
    expect_body(body, b"".join(output for _, output in lines))


def line_ends(demo):
    # CR and LF both only separate tokens; inside a string they stay as
    # they were.
    text = b'[1,\r\n2]\r\n"a\r\nb"\rtrue\r{"k":\r"v"}\r\n"x\ry"\r\r\n\r'
    body = run_body(demo, write_data(text), TIMEOUT)
    expect_body(body, b'[1,2]\n"a\r\nb"\ntrue\n{"k":"v"}\n"x\ry"\n')


def without_override_capabilities():
    """The command words that run the demo as root without the two
    capabilities that let root read any file whatever its permissions, so
    that it is refused like anybody else; none for another user. None when
    root cannot be made to give them up."""
    if not (hasattr(os, "geteuid") and os.geteuid() == 0):
        return ()
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        print("skipped: running as root, and without setpriv nothing takes away root's right to read")
        return None
    return (setpriv, "--bounding-set=-dac_override,-dac_read_search")


def unreadable(demo):
    # A data file that is there but cannot be read prints what an empty one
    # prints, and the run fails with one line that names the file and the
    # system's reason. A missing file is no failure: it reads as empty, and
    # one line says where it was looked for.
    def no_permission(d):
        write_data(b"[1]")(d)
        os.chmod(os.path.join(d, DATA_FILE), 0)

    def link_loop(d):
        os.symlink("other", os.path.join(d, DATA_FILE))
        os.symlink(DATA_FILE, os.path.join(d, "other"))

    cases = [(no_permission, b"Permission denied"),
             (lambda d: os.mkdir(os.path.join(d, DATA_FILE)), b"Is a directory"),
             (link_loop, b"Too many levels of symbolic links")]
    # A read error: the process's own memory, read from its start, where
    # nothing is mapped (Linux).
    if os.path.exists("/proc/self/mem"):
        cases.append((lambda d: os.symlink("/proc/self/mem", os.path.join(d, DATA_FILE)), b"Input/output error"))
    prefix = without_override_capabilities()
    if prefix is None:
        return SKIPPED
    name = os.path.basename(demo).encode()
    for prepare, reason in cases:
        line = b"%s: cannot read %s: %s\n" % (name, DATA_FILE.encode(), reason)
        expect_run(run(demo, prepare, TIMEOUT, prefix), 1, line, CLOSING)
    missing = run(demo, no_data, TIMEOUT, prefix)
    expect_run(missing, 0, missing_data_line(demo, missing), CLOSING)


@limits_address_space
def out_of_memory(demo):
    # Under a limit of address space, with memory run out among many small
    # blocks and in one block that keeps growing: the values printed before
    # are written out, then the console's final line feed; one line on
    # standard error, exit status 1, no abort.
    line = os.path.basename(demo).encode() + b": out of memory\n"
    for content in [b'"first"\n[' + b"1," * (20 * MILLION) + b"1]",
                    b'"first"\n"' + b"x" * (150 * MILLION) + b'"']:
        done = run(demo, write_data(content), TIMEOUT, address_space_kib=200 * 1024)
        expect_run(done, 1, line, b'"first"\n\n')


def expected_for_byte(byte):
    ch = bytes([byte])
    if ch.isdigit():
        return ch + b"\n"
    if ch in b" \t\n\v\f\r":
        return b""
    if ch in b"\"'":
        return UNTERMINATED
    if ch == b"[":  # the end where the first member is due, then no comma
        return ARRAY_COMMAS
    if ch == b"{":  # the end taken as the key, then no colon
        return COLON
    return NOT_RECOGNIZED


def every_byte(demo):
    def check(byte):
        try:
            body = run_body(demo, write_data(bytes([byte])), TIMEOUT)
            expect_body(body, expected_for_byte(byte))
            return None
        except RunFailure as failure:
            return "byte %d: %s" % (byte, failure)

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        failures = [f for f in pool.map(check, range(256)) if f]
    if failures:
        raise RunFailure("\n".join(failures))


CASES = {f.__name__: f for f in (nested_unclosed, nested_closed, big_string, nul_and_invalid_utf8, line_ends,
                                 unreadable, out_of_memory, every_byte)}


if __name__ == "__main__":
    sys.exit(main_over_cases(CASES, lambda name, args: CASES[name](*args), "hostile_files.py CASE DEMO"))
