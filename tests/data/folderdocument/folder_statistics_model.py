# An independent recount of a folder comparison's totals from a JSON dump of its items
# (path, folder, displayed, present/kinds per left, right, ancestor, block in force, the
# pairwise equalities LR, LA, RA, unresolved, error code, listing settled). Prints the root's
# non-zero totals as "id count" lines in id order. Usage: model.py dump.json three_way(0|1)
import json
import sys

L, R, A = 0, 1, 2
ADDED, MISSING, CHANGED, NONE = 0, 1, 2, 3


def change_kind(role, present, eq, three):
    differs = not eq[(L, R)] if not three else not (eq[(L, R)] and eq[(L, A)])
    if not differs:
        return NONE
    both = present[L] and present[R]
    if role in (L, R):
        ref = A if three else (R if role == L else L)
        if not three and both and not eq[(L, R)]:
            return CHANGED
        if present[ref] and not present[role]:
            return MISSING
        if present[role] and not present[ref]:
            return ADDED
    if three and present[role]:
        if both and eq[(L, R)]:
            if role != A:
                return NONE
            return NONE if eq[(L, A)] else CHANGED
        return NONE if eq[(A, role)] else CHANGED
    return NONE


def contribution(item, three):
    out = {}
    folder = item["folder"]

    def touch(key, value=1):
        if folder:
            out[key] = out.get(key, 0) + value
        elif out.get(key, 0) == 0:
            out[key] = value

    if item["block"]:
        present = item["present"]
        kinds = item["kinds"]
        lr, la, ra = item["equal"]
        eq = {(L, R): lr, (R, L): lr, (L, A): la, (A, L): la, (R, A): ra, (A, R): ra}
        for role in range(3):
            eq[(role, role)] = present[role]
        couples = [(A, L), (A, R), (L, R)]
        for couple in (range(3) if three else [2]):
            first, second = couples[couple]
            if present[first] != present[second]:
                touch(couple * 10000 + (4 if present[second] else 5))
            elif present[first] and not kinds[first] and not kinds[second]:
                touch(couple * 10000 + (3 if eq[(first, second)] else 1))
        if item["unresolved"]:
            touch(100002)
        differs = not eq[(L, R)] if not three else not (eq[(L, R)] and eq[(L, A)])
        if differs:
            changed = 0
            for role in (L, R, A):
                kind = change_kind(role, present, eq, three)
                if kind == MISSING:
                    touch(100005)
                elif kind == ADDED:
                    touch(100004)
                elif kind == CHANGED:
                    changed += 1
            touch(100001, (changed + 1) // 2)
        else:
            touch(100003)
        if not folder:
            return out
    elif item["error"] in (1112, 1113):
        touch(100006)
        if not folder:
            return out
    elif not folder:
        touch(100007)
        return out
    if not item["settled"]:
        out[100012] = out.get(100012, 0) + 1
    out[100015] = out.get(100015, 0) + 1
    return out


def main():
    items = json.load(open(sys.argv[1]))
    three = sys.argv[2] == "1"
    children = {}
    for item in items:
        parent = item["path"].rpartition("/")[0]
        children.setdefault(parent, []).append(item)

    def total(path):
        sums = {}
        for child in children.get(path, []):
            if not child["displayed"]:
                continue
            for source in (contribution(child, three), total(child["path"])):
                for key, value in source.items():
                    sums[key] = sums.get(key, 0) + value
        return sums

    for key, value in sorted(total("").items()):
        if value:
            print(key, value)


main()
