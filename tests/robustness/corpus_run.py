"""Every file of the public JSON test suite through json-demo: each run must
end normally with the closing line last and nothing on standard error.
Reports every failing file, not only the first.

usage: corpus_run.py DEMO CORPUS_DIR"""

import concurrent.futures
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testing"))

from demo_program import RunFailure, run_body, write_data  # noqa: E402

TIMEOUT = 60  # seconds for one file; the slowest takes well under one


def check(demo, path):
    with open(path, "rb") as data:
        content = data.read()
    try:
        run_body(demo, write_data(content), TIMEOUT)
        return None
    except RunFailure as failure:
        return "%s: %s" % (os.path.relpath(path), failure)


def main():
    demo, corpus = sys.argv[1], sys.argv[2]
    paths = sorted(os.path.join(root, name) for root, _, names in os.walk(corpus) for name in names
                   if name.endswith(".json"))
    if not paths:
        print("no data files below " + corpus)
        return 1
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        failures = [f for f in pool.map(lambda p: check(demo, p), paths) if f]
    for failure in failures:
        print("FAILED " + failure)
    print("%d files, %d failed, in %.1f s" % (len(paths), len(failures), time.monotonic() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
