"""Model of a side's content map and of the translation of bookmarks between the side's
positions and its parts. Prints random layouts with the answers the side must give.

Lines: "parts L..." (part lengths), "add P" (bookmark added through the side),
"find P K L" (part K at local L, or K = -1), "next D P R" (goto_next_bookmark answer),
"list A B R..." (positions listed for [A, B]), "end" after each layout."""
import random
import sys

NONE = (1 << 64) - 1


def spans(lengths):
    """Each part's start, and the last local position it holds (the last part holds its length)."""
    out, start = [], 0
    for k, n in enumerate(lengths):
        last = k == len(lengths) - 1
        out.append((start, n if last else n - 1))
        start += n
    return out


def find(lengths, p):
    for k, (start, top) in enumerate(spans(lengths)):
        if start <= p and p - start <= top:
            return k, p - start
    return -1, 0


def next_bookmark(lengths, marks, d, p):
    k, local = find(lengths, p)
    if k < 0:
        return NONE
    sp = spans(lengths)
    while True:
        own = sorted(marks[k])
        if d >= 0:
            found = [m for m in own if m >= local]
            hit = found[0] if found else None
        else:
            found = [m for m in own if m < local]
            hit = found[-1] if found else None
        if hit is not None and hit <= sp[k][1]:
            return sp[k][0] + hit
        if (d >= 0 and k == len(lengths) - 1) or (d < 0 and k == 0):
            return NONE
        k = k + 1 if d >= 0 else k - 1
        local = 0 if d >= 0 else lengths[k]


def listed(lengths, marks, a, b):
    k, _ = find(lengths, a)
    if k < 0 or b < a:
        return []
    out = []
    for j, (start, top) in enumerate(spans(lengths)):
        if j < k or top < 0:
            continue
        if b < start:
            break
        lo, hi = max(a - start, 0), min(b - start, top)
        out += [start + m for m in sorted(marks[j]) if lo <= m <= hi]
    return out


def main():
    rng = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
    for _ in range(int(sys.argv[2]) if len(sys.argv) > 2 else 40):
        lengths = [rng.choice([0, 1, 2, 5, 10, 20, 33]) for _ in range(rng.randint(1, 4))]
        total = sum(lengths)
        print("parts", *lengths)
        marks = [set() for _ in lengths]
        for _ in range(rng.randint(0, 8)):
            p = rng.randint(0, total + 2)
            print("add", p)
            k, local = find(lengths, p)
            if k >= 0:
                marks[k].add(local)
        for _ in range(12):
            p = rng.randint(0, total + 2)
            print("find", p, *find(lengths, p))
            d = rng.choice([-1, 0, 1])
            print("next", d, p, next_bookmark(lengths, marks, d, p))
            a = rng.randint(0, total + 1)
            b = rng.randint(0, total + 2)
            print("list", a, b, *listed(lengths, marks, a, b))
        print("end")


main()
