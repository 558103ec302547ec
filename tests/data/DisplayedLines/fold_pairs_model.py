#!/usr/bin/env python3
"""Displayed-lines associations of a text against an identical straight copy.

Each input line: n, then [a, b) pairs, the folds of side 0 (disjoint, apart).
Text lines 0..n of both sides are associated one for one. A fold of side 0 is
one displayed line; it faces the first text line it holds on side 1, whose
following lines face nothing. Straight lines face their twin. Consecutive
pairs merge into runs. Prints s0 s1 e0 e1 per run, on one line per input.
"""
import sys

for line in sys.stdin:
    numbers = [int(x) for x in line.split()]
    n, folds = numbers[0], numbers[1:]
    starts = {folds[k]: folds[k + 1] for k in range(0, len(folds), 2)}
    pairs = []
    shown = 0
    t = 0
    while t < n:
        pairs.append((shown, t))
        t = starts.get(t, t + 1)
        shown += 1
    runs = []
    for d, s in pairs:
        if runs and runs[-1][2] == d and runs[-1][3] == s:
            runs[-1][2] += 1
            runs[-1][3] += 1
        else:
            runs.append([d, s, d + 1, s + 1])
    print(" ".join("%d %d %d %d" % tuple(r) for r in runs))
