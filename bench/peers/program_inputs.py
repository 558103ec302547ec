#!/usr/bin/env python3
"""Seeded inputs of bench/peers/program.sh: pairs and triples of word-line texts.

Usage: program_inputs.py KIND DIR [ARGS...]; writes into DIR and prints nothing.
  edited N PERCENT SEED    a.txt, b.txt: N lines; PERCENT % of them replaced, deleted or
                           preceded by an inserted line (a third each)
  disjoint N SEED          a.txt, b.txt: N lines each, no line of one in the other
  repeated N SEED          a.txt, b.txt: one line N times, about one line in 200 another
                           line, and b edits about one line in 500
  longline BYTES EDITS SEED
                           a.txt, b.txt: one line of BYTES bytes of words (no line end at
                           the end), b with EDITS single characters changed
  merge N PERCENT SEED     base.txt, left.txt, right.txt: each side edits PERCENT % of the
                           lines, no two sites within three lines of each other (clean)
  conflicts N SEED         base.txt, left.txt, right.txt: every tenth line on average
                           replaced by both sides, differently
Lines are random words of a fixed vocabulary (about 49 bytes a line); the same arguments
give the same bytes.
"""
import os
import random
import sys


class Words:
    def __init__(self, rng):
        self.rng = rng
        letters = "abcdefghijklmnopqrstuvwxyz" * 4 + "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
        self.vocabulary = ["".join(rng.choice(letters) for _ in range(rng.randint(1, 9)))
                           for _ in range(20000)]

    def line(self):
        rng = self.rng
        return " ".join(rng.choices(self.vocabulary, k=rng.randint(2, 14))) + "\n"

    def lines(self, n):
        return [self.line() for _ in range(n)]


def write(path, lines):
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.writelines(lines)


def edit(rng, words, lines, fraction):
    """The lines with each one, at the rate given, replaced, deleted or preceded by a new line."""
    out = []
    for line in lines:
        if rng.random() >= fraction:
            out.append(line)
            continue
        kind = rng.randrange(3)
        if kind == 0:
            out.append(words.line())
        elif kind == 2:
            out.append(words.line())
            out.append(line)
    return out


def edited(directory, n, percent, seed):
    rng = random.Random(seed)
    words = Words(rng)
    a = words.lines(n)
    write(os.path.join(directory, "a.txt"), a)
    write(os.path.join(directory, "b.txt"), edit(rng, words, a, percent / 100.0))


def disjoint(directory, n, seed):
    rng = random.Random(seed)
    words = Words(rng)
    a = words.lines(n)
    seen = set(a)
    b = []
    while len(b) < n:
        line = words.line()
        if line not in seen:
            seen.add(line)
            b.append(line)
    write(os.path.join(directory, "a.txt"), a)
    write(os.path.join(directory, "b.txt"), b)


def repeated(directory, n, seed):
    rng = random.Random(seed)
    words = Words(rng)
    same = words.line()
    a = [words.line() if rng.random() < 0.005 else same for _ in range(n)]
    write(os.path.join(directory, "a.txt"), a)
    write(os.path.join(directory, "b.txt"), edit(rng, words, a, 0.002))


def longline(directory, size, edits, seed):
    rng = random.Random(seed)
    words = Words(rng)
    parts, length = [], 0
    while length < size:
        word = rng.choice(words.vocabulary)
        parts.append(word)
        length += len(word) + 1
    a = " ".join(parts)[:size]
    b = list(a)
    for _ in range(edits):
        at = rng.randrange(len(b))
        b[at] = "#" if b[at] != "#" else "%"
    write(os.path.join(directory, "a.txt"), [a])
    write(os.path.join(directory, "b.txt"), ["".join(b)])


def merge(directory, n, percent, seed):
    rng = random.Random(seed)
    words = Words(rng)
    base = words.lines(n)
    owner = [0] * n  # 0 free, 1 left, 2 right, 3 near a site
    sites = max(1, int(n * percent / 100.0))
    edits = {1: {}, 2: {}}
    for side in (1, 2):
        placed = 0
        while placed < sites:
            at = rng.randrange(n)
            if any(owner[k] != 0 for k in range(max(0, at - 3), min(n, at + 4))):
                continue
            owner[at] = side
            for k in range(max(0, at - 3), min(n, at + 4)):
                if owner[k] == 0:
                    owner[k] = 3
            edits[side][at] = rng.randrange(3)
            placed += 1
    sides = {}
    for side in (1, 2):
        out = []
        for at, line in enumerate(base):
            kind = edits[side].get(at)
            if kind is None:
                out.append(line)
            elif kind == 0:
                out.append(words.line())
            elif kind == 2:
                out.append(words.line())
                out.append(line)
        sides[side] = out
    write(os.path.join(directory, "base.txt"), base)
    write(os.path.join(directory, "left.txt"), sides[1])
    write(os.path.join(directory, "right.txt"), sides[2])


def conflicts(directory, n, seed):
    rng = random.Random(seed)
    words = Words(rng)
    base = words.lines(n)
    left, right = [], []
    for line in base:
        if rng.random() < 0.1:
            left.append(words.line())
            right.append(words.line())
        else:
            left.append(line)
            right.append(line)
    write(os.path.join(directory, "base.txt"), base)
    write(os.path.join(directory, "left.txt"), left)
    write(os.path.join(directory, "right.txt"), right)


def main():
    kind, directory, args = sys.argv[1], sys.argv[2], [int(v) for v in sys.argv[3:]]
    os.makedirs(directory, exist_ok=True)
    {"edited": edited, "disjoint": disjoint, "repeated": repeated, "longline": longline,
     "merge": merge, "conflicts": conflicts}[kind](directory, *args)


if __name__ == "__main__":
    main()
