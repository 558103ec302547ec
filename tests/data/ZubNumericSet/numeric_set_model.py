#!/usr/bin/env python3
"""Reference model for the numeric-set tests: a plain Python set of integers.

Usage: numeric_set_model.py SEED KIND BASE WIDTH OPERATIONS
KIND is "int" (signed 32-bit) or "unsigned" (unsigned 32-bit). Every value lies
in [BASE, BASE + WIDTH - 1], a window inside the type's range, so windows at the
type's limits exercise the Smallest/Greatest guards.

Prints one line per operation:
    OP NARGS ARG... RESULT NINTERVALS FIRST LAST ...
RESULT is "-" for operations without one, 0/1 for booleans, or a value. The
intervals are those of the set after the operation, ascending.
"""
import random
import sys

seed, kind, base, width, count = sys.argv[1:6]
rng = random.Random(int(seed))
base, width, count = int(base), int(width), int(count)
SMALLEST, GREATEST = (-(2**31), 2**31 - 1) if kind == "int" else (0, 2**32 - 1)
assert SMALLEST <= base and base + width - 1 <= GREATEST

values = set()


def value():
    return base + rng.randrange(width)


def span():
    a, b = value(), value()
    if rng.random() < 0.5:
        b = min(a + rng.randrange(6), base + width - 1)
    return (min(a, b), max(a, b))


def intervals(s):
    out = []
    for v in sorted(s):
        if out and out[-1][1] + 1 == v:
            out[-1][1] = v
        else:
            out.append([v, v])
    return out


def extend_min(x):
    if x not in values and not (x > SMALLEST and x - 1 in values):
        return x
    y = x if x in values else x - 1
    while y > SMALLEST and y - 1 in values:
        y -= 1
    return y


def extend_max(x):
    if x not in values and not (x < GREATEST and x + 1 in values):
        return x
    y = x if x in values else x + 1
    while y < GREATEST and y + 1 in values:
        y += 1
    return y


def other_set():
    n = rng.randrange(1, 4)
    spans = [span() for _ in range(n)]
    s = set()
    for a, b in spans:
        s.update(range(a, b + 1))
    return s, [n] + [v for sp in spans for v in sp]


for _ in range(count):
    r = rng.random()
    result = "-"
    if r < 0.25:
        op, (a, b) = "add", span()
        args = [a, b]
        values.update(range(a, b + 1))
    elif r < 0.45:
        op, (a, b) = "sub", span()
        args = [a, b]
        values.difference_update(range(a, b + 1))
    elif r < 0.55:
        op, (a, b) = "anc", span()
        args = [a, b]
        free = values.isdisjoint(range(a, b + 1))
        if free:
            values.update(range(a, b + 1))
        result = int(free)
    elif r < 0.62:
        op, x = "anx", value()
        args = [x]
        result = int(x not in values)
        values.add(x)
    elif r < 0.72:
        op, x = "con", value()
        args = [x]
        result = int(x in values)
    elif r < 0.79:
        op, x = "emin", value()
        args = [x]
        result = extend_min(x)
    elif r < 0.86:
        op, x = "emax", value()
        args = [x]
        result = extend_max(x)
    elif r < 0.92:
        op = "or"
        other, args = other_set()
        values |= other
    elif r < 0.98:
        op = "diff"
        other, args = other_set()
        values -= other
    elif r < 0.99:
        op, args = "copy", []
    else:
        op, args = "diffself", []
        values = set()
    iv = intervals(values)
    fields = [op, len(args)] + args + [result, len(iv)] + [v for p in iv for v in p]
    print(" ".join(str(f) for f in fields))
