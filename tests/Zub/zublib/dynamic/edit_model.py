#!/usr/bin/python3
# An independent model of the diff controller's positioned items under its editing
# operations: replays the sequences of a trace written by DiffEditingTest and compares, after
# every step, the refusals and the positions of every side, link and demand with those the
# controller reported. Exit 0 when every step agrees; otherwise the first failing sequence
# is printed (in the trace's own format, so that it can be replayed alone) and the exit is 1.
#
# Trace lines:
#   seq N LEN0 LEN1 ...            a new controller; files with these text lengths, root 0
#   side FILE ID START END RESULT  RESULT: the identifier, or "refused"
#   link PAIR ID X0 X1 RESULT
#   demand PAIR FILE START END RESULT
#   remove ID FILE RESULT          RESULT: "ok" or "unknown"
#   overwrite FILE 0|1 ok          the file's overwrite flag
#   splice FILE START REMOVED INSERTED
#   state ITEM...                  A<id>:<file>:<s>-<e>, L<id>:<x0>,<x1>, D<id>:<file>:<s>-<e>
import sys

NEW = (1 << 64) - 1
PAIRS = [(0, 1), (1, 2)]


class Model:
    def __init__(self, lengths):
        self.lengths = list(lengths)
        self.overwrite = [False] * len(self.lengths)
        self.sides = {}  # (id, file) -> [s, e]
        self.links = {}  # id -> [pair, x0, x1]
        self.demands = {}  # id -> [file, s, e]
        for f, n in enumerate(self.lengths):
            self.sides[(0, f)] = [0, n]
        # Demand coordinates at 0 rank with the root's start: an insertion at 0 may leave
        # them or move them; the controller's answer is then taken.
        self.loose = set()

    def kind(self, ident):
        if any(k[0] == ident for k in self.sides):
            return "association"
        if ident in self.links:
            return "link"
        if ident in self.demands:
            return "demand"
        return None

    def side(self, f, ident, s, e, result):
        if s > e or e > self.lengths[f]:
            return "refused"
        if ident != NEW and self.kind(ident) not in (None, "association"):
            return "refused"
        if ident == NEW:
            if result == "refused" or self.kind(int(result)) is not None:
                return "fresh identifier expected"
            ident = int(result)
        self.sides[(ident, f)] = [s, e]
        return str(ident)

    def link(self, p, ident, x0, x1, result):
        a, b = PAIRS[p]
        if x0 > self.lengths[a] or x1 > self.lengths[b]:
            return "refused"
        if ident != NEW:
            k = self.kind(ident)
            if k not in (None, "link") or (k == "link" and self.links[ident][0] != p):
                return "refused"
        else:
            if result == "refused" or self.kind(int(result)) is not None:
                return "fresh identifier expected"
            ident = int(result)
        self.links[ident] = [p, x0, x1]
        return str(ident)

    def demand(self, p, f, s, e, result):
        if s > e or e > self.lengths[f] + 1:
            return "refused"
        if result == "refused" or self.kind(int(result)) is not None:
            return "fresh identifier expected"
        self.demands[int(result)] = [f, s, e]
        return result

    def remove(self, ident, f):
        k = self.kind(ident)
        if k is None:
            return "unknown"
        if k == "link":
            del self.links[ident]
        elif k == "demand":
            del self.demands[ident]
        elif f < 0:
            for key in [key for key in self.sides if key[0] == ident]:
                del self.sides[key]
        else:
            self.sides.pop((ident, f), None)
        return "ok"

    def splice(self, f, start, removed, inserted):
        if self.overwrite[f] and removed and inserted:
            # The common length is overwritten in place; the rest is spliced.
            m = min(removed, inserted)
            start, removed, inserted = start + m, removed - m, inserted - m
            if not removed and not inserted:
                return
        end = start + removed

        def move(p):
            if p < start or (p == start and removed > 0):
                return p
            if p < end:
                return start
            return p - removed + inserted

        self.lengths[f] += inserted - removed
        for key, r in self.sides.items():
            if key[1] != f:
                continue
            if key[0] == 0:
                r[1] = move(r[1])  # the root keeps its start at 0
            else:
                r[0], r[1] = move(r[0]), move(r[1])
        for link in self.links.values():
            a, b = PAIRS[link[0]]
            if a == f:
                link[1] = move(link[1])
            if b == f:
                link[2] = move(link[2])
        for ident, d in self.demands.items():
            if d[0] != f:
                continue
            for k in (1, 2):
                if start == 0 and removed == 0 and d[k] == 0:
                    self.loose.add((ident, k))
                d[k] = move(d[k])

    def state(self):
        items = ["A%d:%d:%d-%d" % (k[0], k[1], r[0], r[1]) for k, r in self.sides.items()]
        items += ["L%d:%d,%d" % (i, x[1], x[2]) for i, x in self.links.items()]
        items += ["D%d:%d:%d-%d" % (i, d[0], d[1], d[2]) for i, d in self.demands.items()]
        return sorted(items)

    def adopt(self, reported):
        # Takes the controller's position for a loose demand coordinate that is 0 or moved.
        for item in reported:
            if not item.startswith("D"):
                continue
            ident, rest = item[1:].split(":", 1)
            ident = int(ident)
            f, rng = rest.split(":")
            s, e = (int(v) for v in rng.split("-"))
            d = self.demands.get(ident)
            if not d:
                continue
            for k, v in ((1, s), (2, e)):
                if (ident, k) in self.loose and v <= d[k]:
                    d[k] = v
        self.loose.clear()


def replay(lines):
    """(index of the first line the model disagrees with, why), or None."""
    model = None
    for index, line in enumerate(lines):
        why = step(model, line)
        if isinstance(why, Model):
            model = why
        elif why:
            return index, why
    return None


def step(model, line):
    """The new model for a "seq" line; else why the model disagrees, or None."""
    w = line.split()
    op = w[0]
    if op == "seq":
        return Model(int(v) for v in w[2:])
    if model is None:
        return "step before any sequence"
    if op == "state":
        model.adopt(w[1:])
        expected = model.state()
        if expected != sorted(w[1:]):
            return "state differs: model %s" % " ".join(expected)
        return None
    if op == "side":
        got = model.side(int(w[1]), int(w[2]), int(w[3]), int(w[4]), w[5])
    elif op == "link":
        got = model.link(int(w[1]), int(w[2]), int(w[3]), int(w[4]), w[5])
    elif op == "demand":
        got = model.demand(int(w[1]), int(w[2]), int(w[3]), int(w[4]), w[5])
    elif op == "remove":
        f = int(w[2])
        got = model.remove(int(w[1]), -1 if f == NEW else f)
    elif op == "overwrite":
        model.overwrite[int(w[1])] = w[2] == "1"
        got = "ok"
    elif op == "splice":
        model.splice(int(w[1]), int(w[2]), int(w[3]), int(w[4]))
        return None
    else:
        return "unknown step"
    return None if got == w[-1] else "model answers %s" % got


def main():
    sequences, current = [], []
    with open(sys.argv[1]) as trace:
        for line in trace:
            line = line.rstrip("\n")
            if not line:
                continue
            if line.startswith("seq ") and current:
                sequences.append(current)
                current = []
            current.append(line)
    if current:
        sequences.append(current)
    for sequence in sequences:
        failed = replay(sequence)
        if failed:
            index, why = failed
            print("\n".join(sequence[: index + 1]))
            print("-> " + why)
            return 1
    print("%d sequences agree" % len(sequences))
    return 0


if __name__ == "__main__":
    sys.exit(main())
