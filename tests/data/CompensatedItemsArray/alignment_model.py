#!/usr/bin/env python3
"""Reference model of an alignment of sides in one compensated space.

Each side is a list of mappings (C, D): the side's items from D_k up to D_(k+1)
sit at the compensated positions from C_k on, one for one, the last mapping's
up to the common end E. Between mappings lies room, where the side has no item.
The model lays every side out as a column, one cell per compensated position,
each cell holding an item or marking room before an item, and answers from the
columns.

Usage: alignment_model.py CASES
CASES holds cases, each:
    case E SIDES
    then per side one line: DISPLAYED_LENGTH N C0 D0 C1 D1 ...
For each case it prints "case", then:
    R s P START END                       compensated range of side s's item P
    C i j P Q CHOICE MET OUT              common position of side i at P, j at Q
    V v POS...                            every side's position at visual v
    F s P CHOICE POS...                   every side's position where s's P is drawn
"""

import sys


def columns(end, sides):
    """Per side, per compensated cell: (item, is_room)."""
    out = []
    for mappings in sides:
        cells = []
        for k, (c, d) in enumerate(mappings):
            while len(cells) < c:
                cells.append((d, True))  # room before item d
            stop = mappings[k + 1][1] if k + 1 < len(mappings) else None
            item = d
            limit = end if stop is None else c + (stop - d)
            while len(cells) < limit:
                cells.append((item, False))
                item += 1
        out.append(cells)
    return out


def dense_end(end, mappings):
    c, d = mappings[-1]
    return d + end - c


def compensated_range(end, cells, mappings, p):
    """Where item p is drawn: the room before it when a mapping starts at it
    (the empty range at its cell when that room is empty), else its cell, as
    an empty range; past the last item the end, one for one."""
    room = [x for x, (item, is_room) in enumerate(cells) if is_room and item == p]
    cell = [x for x, (item, is_room) in enumerate(cells) if not is_room and item == p]
    if p in [d for _, d in mappings] and room:
        return room[0], room[-1] + 1
    if cell:
        return cell[0], cell[0]
    x = end + p - dense_end(end, mappings)
    return x, x


def intersect(a, b):
    """[larger start, smaller end), the end raised to the start when below."""
    lo, hi = max(a[0], b[0]), min(a[1], b[1])
    return lo, max(lo, hi)


def clipped(a, b):
    """The intersection when not empty or b is empty; else the empty range at
    a's start when a lies at or after b's end, else at a's end."""
    common = intersect(a, b)
    if common[0] < common[1] or b[0] >= b[1]:
        return common
    if a[0] >= b[1]:
        return a[0], a[0]
    return a[1], a[1]


def common_position(end, ranges, choice):
    """(met, position) for the listed sides' ranges, in list order."""
    r = (0, end)
    for each in ranges:
        r = clipped(r, each)
        if r[0] >= r[1]:
            return 1, r[0]
    return 0, [r[1], r[0], r[0] + (r[1] - r[0]) // 2][choice]


def at_visual(end, cells, sides, v, displayed):
    if v < end:
        return [cells[s][v][0] for s in range(len(sides))]
    ends = [dense_end(end, m) for m in sides]
    if v == end:
        return ends
    tails = [displayed[s] - ends[s] for s in range(len(sides))]
    k = tails.index(max(tails))
    out = [0] * len(sides)
    out[k] = ends[k] + v - end
    return out


def main():
    printed = []

    def print(*fields):
        printed.append(" ".join(str(f) for f in fields))

    lines = open(sys.argv[1]).read().split("\n")
    i = 0
    while i < len(lines):
        head = lines[i].split()
        i += 1
        if not head:
            continue
        assert head[0] == "case"
        end, count = int(head[1]), int(head[2])
        sides, displayed = [], []
        for _ in range(count):
            v = [int(x) for x in lines[i].split()]
            i += 1
            displayed.append(v[0])
            sides.append([(v[2 + 2 * k], v[3 + 2 * k]) for k in range(v[1])])
        cells = columns(end, sides)
        print("case")

        ranges = [[compensated_range(end, cells[s], sides[s], p)
                   for p in range(dense_end(end, sides[s]))] for s in range(count)]

        def crange(s, p):
            return ranges[s][p]

        for s in range(count):
            for p in range(dense_end(end, sides[s])):
                print("R", s, p, *crange(s, p))
        for s in range(count):
            for t in range(count):
                if s == t:
                    continue
                for p in range(dense_end(end, sides[s])):
                    for q in range(dense_end(end, sides[t])):
                        for choice in range(3):
                            met, out = common_position(end, [crange(s, p), crange(t, q)], choice)
                            print("C", s, t, p, q, choice, met, out)
        for v in range(end + 4):
            print("V", v, *at_visual(end, cells, sides, v, displayed))
        for s in range(count):
            for p in range(dense_end(end, sides[s])):
                for choice in range(3):
                    met, x = common_position(end, [crange(s, p)], choice)
                    if met or choice != 2:
                        pos = at_visual(end, cells, sides, x, displayed)
                    else:
                        pos = [0] * count
                    pos[s] = p
                    print("F", s, p, choice, *pos)
    sys.stdout.write("\n".join(printed) + "\n")

if __name__ == "__main__":
    main()
