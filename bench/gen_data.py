#!/usr/bin/env python3
"""Seeded generator of benchmark data files for json-demo and its peers.

Every file but two holds only what all the peers and json-demo read and
print the same way, byte for byte: dictionary keys of [a-z0-9_], strings of
printable ASCII without quotes or backslashes, integers 0..2147483647
written without leading zeros, true and false, arrays and dictionaries. No
null, no negative or fractional numbers, no escapes, no repeated key within
a dictionary.

The two others are there for json-demo's error path. "errors" holds records
as real documents have them, with null, negative numbers and fractions
among the values: json-demo reports one message per token it rejects and
reads on, while the peers read it as valid JSON. "deep" is nothing but
opening brackets, so that every value json-demo starts is broken off at its
nesting bound; the peers reject it at once.

    gen_data.py SHAPE SIZE_MIB OUTPUT [--seed N]

SHAPE is one of: records, nested, bigdocs, integers, longstrings, strings,
onevalue, errors, deep. The same shape, size and seed always give the same bytes.
"""

import argparse
import json
import random
import sys

SHAPES = ("records", "nested", "bigdocs", "integers", "longstrings", "strings", "onevalue", "errors", "deep")

KEY_CHARS = "abcdefghijklmnopqrstuvwxyz0123456789_"
# Printable ASCII without the double quote and the backslash.
TEXT_CHARS = "".join(chr(c) for c in range(32, 127) if chr(c) not in '"\\')
WORD_CHARS = "abcdefghijklmnopqrstuvwxyz"


class Generator:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        rng = self.rng
        self.keys = sorted({self._key() for _ in range(400)})
        # A pool of random text; strings are slices of it, which keeps
        # generating hundreds of megabytes quick.
        self.pool = "".join(rng.choices(TEXT_CHARS, k=1 << 20))
        self.words = ["".join(rng.choices(WORD_CHARS, k=rng.randint(2, 10))) for _ in range(2000)]

    def _key(self):
        rng = self.rng
        first = rng.choice("abcdefghijklmnopqrstuvwxyz")
        return first + "".join(rng.choices(KEY_CHARS, k=rng.randint(0, 11)))

    def integer(self):
        # Mostly small numbers, some of every length up to the largest int.
        digits = self.rng.choice((1, 1, 2, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10))
        if digits == 10:
            return self.rng.randint(1000000000, 2147483647)
        return self.rng.randint(0 if digits == 1 else 10 ** (digits - 1), 10**digits - 1)

    def text(self, length):
        start = self.rng.randrange(0, len(self.pool) - length)
        return self.pool[start : start + length]

    def sentence(self, nwords):
        return " ".join(self.rng.choices(self.words, k=nwords))

    def keyset(self, count):
        return self.rng.sample(self.keys, count)

    def scalar(self):
        r = self.rng.random()
        if r < 0.45:
            return self.integer()
        if r < 0.85:
            return self.text(self.rng.randint(0, 24))
        return self.rng.random() < 0.5

    def record(self):
        rng = self.rng
        rec = {}
        for key in self.keyset(rng.randint(5, 15)):
            r = rng.random()
            if r < 0.08:
                rec[key] = [self.integer() for _ in range(rng.randint(0, 6))]
            elif r < 0.12:
                rec[key] = {k: self.scalar() for k in self.keyset(rng.randint(1, 4))}
            else:
                rec[key] = self.scalar()
        return rec

    def untidy_scalar(self):
        """A value of a real document: now and then null, a negative number
        or a fraction, which json-demo does not read."""
        rng = self.rng
        r = rng.random()
        if r < 0.10:
            return None
        if r < 0.20:
            return -self.integer()
        if r < 0.30:
            return round(rng.uniform(-1000, 1000), rng.randint(1, 6))
        return self.scalar()

    def untidy_record(self):
        rng = self.rng
        rec = {}
        for key in self.keyset(rng.randint(5, 15)):
            if rng.random() < 0.08:
                rec[key] = [self.untidy_scalar() for _ in range(rng.randint(0, 6))]
            else:
                rec[key] = self.untidy_scalar()
        return rec

    def nested(self, depth, budget):
        """A value of up to `depth` levels, of roughly `budget` members."""
        rng = self.rng
        if depth <= 1 or budget <= 1:
            return self.scalar()
        # Single-member levels let some branches run deep before the
        # budget is spent, so documents reach the full depth.
        width = rng.choice((1, 1, 1, 2, 3, 5, 8))
        share = max(1, (budget - width) // width)
        if rng.random() < 0.6:
            return {k: self.nested(depth - 1, share) for k in self.keyset(width)}
        return [self.nested(depth - 1, share) for _ in range(width)]

    def string_record(self):
        rng = self.rng
        rec = {}
        for key in self.keyset(rng.randint(3, 8)):
            if rng.random() < 0.5:
                rec[key] = [rng.choice(self.words) for _ in range(rng.randint(1, 12))]
            else:
                rec[key] = self.sentence(rng.randint(1, 6))
        return rec


def dump_line(value):
    return json.dumps(value, separators=(", ", ": "))


def lines(gen, shape, left=lambda: 1 << 62):
    """Yields the text of the file for `shape`, value after value; left()
    tells how many bytes the file still wants."""
    rng = gen.rng
    if shape == "records":
        while True:
            yield dump_line(gen.record()) + "\n"
    elif shape == "nested":
        while True:
            # Documents of about 20,000 members, nested 22 levels deep at most.
            doc = {k: gen.nested(21, 3000) for k in gen.keyset(8)}
            yield json.dumps(doc, indent=2) + "\n"
    elif shape == "bigdocs":
        while True:
            # The same documents grown to 2-17 MB each (about 340 bytes of
            # text per unit of budget): values too large for the caches,
            # where allocation and the walks over freed and copied blocks
            # weigh more than on the small documents.
            # The last one no larger than the file still wants.
            budget = min(rng.randint(6000, 48000), max(6000, left() // 340))
            doc = {k: gen.nested(21, budget) for k in gen.keyset(8)}
            yield json.dumps(doc, indent=2) + "\n"
    elif shape == "integers":
        while True:
            yield dump_line([gen.integer() for _ in range(rng.randint(100, 2000))]) + "\n"
    elif shape == "longstrings":
        while True:
            length = rng.randint(1 << 10, 1 << 18)
            yield dump_line({"id": gen.integer(), "body": gen.text(length)}) + "\n"
    elif shape == "strings":
        while True:
            yield dump_line(gen.string_record()) + "\n"
    elif shape == "errors":
        while True:
            yield dump_line(gen.untidy_record()) + "\n"
    elif shape == "deep":
        while True:
            yield "[" * 4096
    else:
        raise ValueError(shape)


def generate(shape, size, out, seed):
    gen = Generator(seed)
    written = 0
    if shape == "onevalue":
        # One array that holds every record: a single large value.
        out.write("[\n")
        written = 2
        first = True
        for line in lines(gen, "records"):
            if written >= size:
                break
            piece = ("" if first else ",\n") + line.rstrip("\n")
            out.write(piece)
            written += len(piece)
            first = False
        out.write("\n]\n")
        return
    for line in lines(gen, shape, lambda: size - written):
        if written >= size:
            break
        out.write(line)
        written += len(line)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("shape", choices=SHAPES)
    parser.add_argument("size_mib", type=float)
    parser.add_argument("output")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    size = int(args.size_mib * (1 << 20))
    with open(args.output, "w", encoding="ascii", newline="\n", buffering=1 << 20) as out:
        generate(args.shape, size, out, args.seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
