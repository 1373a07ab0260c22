#!/usr/bin/env python3
"""Every file of the public JSON test suite (tests/corpus) through json-demo,
its output compared byte for byte with the expected output kept for it.

Each expected output (tests/corpus/expected/, the output before the closing
lines) was reviewed by hand, group by group; tests/corpus/manifest.txt
names the groups, each with its verdict and a one-line reason:

- accepted: the demo prints every value of the file and no message;
- rejected: the demo prints at least one message;
- deviation: the demo's verdict differs from the one the file's name gives
  for standard JSON (y_ must be accepted, n_ rejected), because the dialect
  is smaller (no null, unsigned integers only) or looser (any token as a
  key, strings kept as written).

Each run must also end normally: exit status 0, nothing on standard error,
the closing lines last. A group's test reports every failing file.

    corpus_run.py GROUP DEMO        the files of one group
    corpus_run.py manifest          every file in one group, each verdict
                                    fits the file's name, no stray outputs
    corpus_run.py --list            the groups, and manifest
    corpus_run.py --update DEMO     writes every expected output anew from
                                    DEMO's runs, for review (git diff)
"""

import concurrent.futures
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))

from demo_program import RunFailure, is_message, main_over_cases, read, run_body, show_difference, write_data  # noqa: E402

CORPUS_ROOT = os.path.normpath(os.path.join(HERE, "..", "corpus"))
CORPUS = os.path.join(CORPUS_ROOT, "json-test-suite")
EXPECTED = os.path.join(CORPUS_ROOT, "expected")
MANIFEST = os.path.join(CORPUS_ROOT, "manifest.txt")
VERDICTS = ("accepted", "rejected", "deviation")
TIMEOUT = 60  # seconds for one file; the slowest takes well under one


class Group:
    def __init__(self, name, verdict, reason):
        self.name = name
        self.verdict = verdict
        self.reason = reason
        self.files = []


def read_manifest():
    """The groups in their order. A group is a line "== NAME: VERDICT", its
    reason on the next line, then its files (paths below json-test-suite/),
    one a line, up to an empty line. Lines starting with # are comments."""
    groups = []
    with open(MANIFEST, encoding="utf-8") as manifest:
        lines = [line.rstrip("\n") for line in manifest if not line.startswith("#")]
    i = 0
    while i < len(lines):
        if not lines[i]:
            i += 1
            continue
        head = lines[i]
        if not head.startswith("== ") or ": " not in head:
            raise SystemExit("manifest.txt: %r is no group heading" % head)
        name, verdict = head[3:].split(": ", 1)
        if verdict not in VERDICTS:
            raise SystemExit("manifest.txt: group %s has verdict %r, not one of %s" % (name, verdict, VERDICTS))
        group = Group(name, verdict, lines[i + 1])
        i += 2
        while i < len(lines) and lines[i]:
            group.files.append(lines[i])
            i += 1
        groups.append(group)
    return groups


def corpus_files():
    return sorted(os.path.relpath(os.path.join(root, name), CORPUS) for root, _, names in os.walk(CORPUS)
                  for name in names if name.endswith(".json"))


def expected_path(path):
    return os.path.join(EXPECTED, path + ".out")


def standard_verdict(path):
    """What the file's name says standard JSON does with it, or None."""
    prefix = os.path.basename(path)[:2]
    return {"y_": "accepted", "n_": "rejected"}.get(prefix) if path.startswith("test_parsing/") else None


def demo_verdict(body):
    return "rejected" if any(is_message(line) for line in body.split(b"\n")) else "accepted"


def due_verdict(group, path):
    if group.verdict != "deviation":
        return group.verdict
    return {"accepted": "rejected", "rejected": "accepted"}[standard_verdict(path)]


def output_of(demo, path):
    return run_body(demo, write_data(read(os.path.join(CORPUS, path))), TIMEOUT)


def check_file(demo, group, path):
    try:
        body = output_of(demo, path)
    except RunFailure as failure:
        return "%s: %s" % (path, failure)
    expected = read(expected_path(path))
    if body != expected:
        return "%s: output %s" % (path, show_difference(body, expected))
    verdict = demo_verdict(body)
    if verdict != due_verdict(group, path):
        return "%s: %s, but its group %s is %s" % (path, verdict, group.name, group.verdict)
    return None


def check_group(group, demo):
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        failures = [f for f in pool.map(lambda p: check_file(demo, group, p), group.files) if f]
    print("%s (%s): %s" % (group.name, group.verdict, group.reason))
    print("%d files, %d failed" % (len(group.files), len(failures)))
    if failures:
        raise RunFailure("\n".join(failures))


def check_manifest(groups):
    problems = []
    corpus = corpus_files()
    listed = {}
    for group in groups:
        for path in group.files:
            if path in listed:
                problems.append("%s is in %s and in %s" % (path, listed[path], group.name))
            listed[path] = group.name
            strict = standard_verdict(path)
            if group.verdict == "deviation" and strict is None:
                problems.append("%s: a deviation needs a y_ or n_ file" % path)
            elif group.verdict != "deviation" and strict not in (None, group.verdict):
                problems.append("%s is in %s (%s): a deviation from the name's verdict belongs in a deviation group"
                                % (path, group.name, group.verdict))
    problems += ["%s is in no group" % path for path in corpus if path not in listed]
    problems += ["%s (in %s) is no corpus file" % (path, name) for path, name in listed.items() if path not in corpus]
    problems += ["%s has no expected output" % path for path in corpus if not os.path.isfile(expected_path(path))]
    stray = sorted(os.path.relpath(os.path.join(root, name), EXPECTED)[: -len(".out")]
                   for root, _, names in os.walk(EXPECTED) for name in names)
    problems += ["expected/%s.out belongs to no corpus file" % path for path in stray if path not in corpus]
    print("%d files in %d groups" % (len(corpus), len(groups)))
    if problems:
        raise RunFailure("\n".join(problems))


def update(demo):
    def write(path):
        body = output_of(demo, path)
        os.makedirs(os.path.dirname(expected_path(path)), exist_ok=True)
        with open(expected_path(path), "wb") as out:
            out.write(body)

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        list(pool.map(write, corpus_files()))
    print("expected outputs written; review them (git diff) and the manifest's groups")


def main():
    if sys.argv[1:2] == ["--update"] and len(sys.argv) == 3:
        update(sys.argv[2])
        return 0
    groups = read_manifest()
    by_name = {group.name: group for group in groups}

    def run_case(name, args):
        if name == "manifest":
            check_manifest(groups)
        else:
            (demo,) = args
            check_group(by_name[name], demo)

    return main_over_cases(["manifest"] + list(by_name), run_case, "corpus_run.py GROUP DEMO | manifest")


if __name__ == "__main__":
    sys.exit(main())
