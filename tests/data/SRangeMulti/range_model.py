#!/usr/bin/env python3
"""Reference model of the fixed-dimension ranges' operations.

Ranges are (start point, end point) with one coordinate per side; on side i a
range covers [start[i], end[i]). Coordinates run over 0 to 6.

Usage: range_model.py
Prints two sections.

"N1", then one line per pair (a, b) of one-sided ranges, every start and end
(inverted ranges included), a's start outermost, then a's end, b's start, b's end:
    A.START A.END B.START B.END RAW.START RAW.END INT.START INT.END CLIP.START CLIP.END CONTAINS CONTAINSP
for a.raw_intersection(b), a.intersection(b), clipped_intersection(a, b),
a.contains(b) and a.containsp(b) (booleans as 0/1).

"N2", then one line per two-sided range a whose start is not after its end on
either side, in the order s0, e0, s1, e1 (outermost first):
    S0 S1 E0 E1 DIGITS
where DIGITS has one digit per range b, in the order of these lines:
a.contains(b) + 2 * a.containsp(b).
"""

COORDS = range(7)


def empty_somewhere(r):
    start, end = r
    return any(e <= s for s, e in zip(start, end))


def empty_everywhere(r):
    start, end = r
    return all(e <= s for s, e in zip(start, end))


def containsp(a, b):
    return all(sa <= sb for sa, sb in zip(a[0], b[0])) and all(eb <= ea for ea, eb in zip(a[1], b[1]))


def contains(a, b):
    if empty_somewhere(a):
        return False
    if empty_everywhere(b):
        return True
    return containsp(a, b)


def raw_intersection(a, b):
    return max(a[0], b[0]), min(a[1], b[1])


def intersection(a, b):
    s, e = raw_intersection(a, b)
    return s, max(s, e)


def clipped_intersection(a, b):
    s, e = intersection(a, b)
    if s < e or b[1] <= b[0]:
        return s, e
    if a[0] >= b[1]:
        return a[0], a[0]
    return a[1], a[1]


def one_sided():
    print("N1")
    ranges = [(s, e) for s in COORDS for e in COORDS]
    for a in ranges:
        for b in ranges:
            multi_a, multi_b = ((a[0],), (a[1],)), ((b[0],), (b[1],))
            values = (*a, *b, *raw_intersection(a, b), *intersection(a, b),
                      *clipped_intersection(a, b), int(contains(multi_a, multi_b)),
                      int(containsp(multi_a, multi_b)))
            print(" ".join(map(str, values)))


def two_sided():
    print("N2")
    sides = [(s, e) for s in COORDS for e in COORDS if s <= e]
    ranges = [((s0, s1), (e0, e1)) for s0, e0 in sides for s1, e1 in sides]
    for a in ranges:
        digits = "".join(str(int(contains(a, b)) + 2 * int(containsp(a, b))) for b in ranges)
        print(a[0][0], a[0][1], a[1][0], a[1][1], digits)


one_sided()
two_sided()
