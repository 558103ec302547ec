#!/usr/bin/env python3
"""Largest coverage of a chain of associations, by O(n^2) dynamic programming.

Each input line is one list: s0 s1 e0 e1 per association. A chain takes
associations whose starts do not decrease on either side; its coverage is
the number of positions of both sides that the union of its associations
covers. Overlapping links are clipped: a link adds the part of the next
association past the previous one's end on each side. Prints one coverage
per line.
"""
import sys


def best(assocs):
    order = sorted(range(len(assocs)), key=lambda i: (assocs[i][0], assocs[i][1]))
    cover = {}
    best_cover = 0
    for k, i in enumerate(order):
        s0, s1, e0, e1 = assocs[i]
        own = (e0 - s0) + (e1 - s1)
        value = own
        for j in order[:k]:
            t0, t1, f0, f1 = assocs[j]
            if t0 <= s0 and t1 <= s1 and f0 <= e0 and f1 <= e1:
                gain = (e0 - max(s0, f0)) + (e1 - max(s1, f1))
                value = max(value, cover[j] + gain)
        cover[i] = value
        best_cover = max(best_cover, value)
    return best_cover


for line in sys.stdin:
    numbers = [int(x) for x in line.split()]
    assocs = [tuple(numbers[k:k + 4]) for k in range(0, len(numbers), 4)]
    print(best(assocs))
