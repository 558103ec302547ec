# Model of a folder item's situation and automatic evaluation, written from the rules of
# item resolution on their own: each input line is
#   three_way automatic L R A eqLR eqLA eqRA merge_recorded merge_conflicts
# (L, R, A: 0 absent, 1 file, 2 folder); each output line is
#   situation need2 need3 auto_ok delete_or_keep choose role action source
# for the prescribed action of an item whose rule is none (automatic 0) or auto-merge (1).
import sys

ALWAYS, SOURCE_ONLY, TARGET_ONLY, DIFF_NON_MERGEABLE, ADDED, REMOVED, DIFF_MERGEABLE, \
    IDENTICAL, ABSENT = range(9)
NONE, KEEP, COPY, MERGE, DELETE = 0, 1, 2, 3, 4
LEFT, RIGHT, ANC = 0, 1, 2


def run(three_way, automatic, kinds, eqs, merge_recorded, merge_conflicts):
    present = [k != 0 for k in kinds]
    folder = [k == 2 for k in kinds]
    eqm = {(0, 1): eqs[0], (0, 2): eqs[1], (1, 2): eqs[2]}

    def eq(a, b):
        if not present[a] or not present[b]:
            return not present[a] and not present[b]
        return a == b or eqm[(min(a, b), max(a, b))]

    L, R, A = present
    # situation
    if three_way and not A:
        if L != R:
            s = ADDED
        elif not L:
            s = ABSENT
        elif folder[0] != folder[1] or not eq(LEFT, RIGHT):
            s = DIFF_NON_MERGEABLE
        else:
            s = ADDED
    elif not three_way:
        if L and not R:
            s = SOURCE_ONLY
        elif R and not L:
            s = TARGET_ONLY
        elif not L:
            s = ABSENT
        else:
            s = IDENTICAL if eq(LEFT, RIGHT) else DIFF_NON_MERGEABLE
    else:
        if L != R:
            side = LEFT if L else RIGHT
            s = REMOVED if eq(side, ANC) else (SOURCE_ONLY if L else TARGET_ONLY)
        elif not L:
            s = REMOVED
        elif eq(LEFT, RIGHT):
            s = IDENTICAL
        elif (folder[0] == folder[1] == folder[2]) or eq(LEFT, ANC) or eq(RIGHT, ANC):
            s = DIFF_MERGEABLE
        else:
            s = DIFF_NON_MERGEABLE

    # automatic evaluation
    n2 = n3 = ok = dok = cwk = False
    role = 0
    action = (NONE, 5)
    side = LEFT if L else RIGHT
    if three_way and not A and automatic:
        if L != R:
            action = (COPY, side)
        elif not L:
            action = (KEEP, 5)
        elif folder[0] == folder[1]:
            n2 = not eq(LEFT, RIGHT)
        else:
            cwk = True
    elif not three_way or not A:
        if L != R:
            dok, role = True, side
        elif L and not eq(LEFT, RIGHT):
            if folder[0] == folder[1]:
                n2 = True
            else:
                cwk = True
    elif L and R:
        if eq(LEFT, RIGHT):
            if not eq(LEFT, ANC):
                if automatic:
                    action = (COPY, LEFT)
                else:
                    cwk = True
        else:
            lc, rc = not eq(LEFT, ANC), not eq(RIGHT, ANC)
            same = folder[0] == folder[1] == folder[2]
            if not automatic or (lc and rc and not same):
                cwk = True
            elif not rc:
                action = (COPY, LEFT)
            elif not lc:
                action = (COPY, RIGHT)
            else:
                n3 = True
                if merge_recorded:
                    ok = not merge_conflicts
                action = (MERGE, 5)
    elif not L and not R:
        if automatic:
            action = (DELETE, 5)
        else:
            dok, role = True, ANC
    else:
        if automatic and eq(side, ANC):
            action = (DELETE, 5)
        else:
            dok, role = True, side
    if not (n2 or n3 or ok or dok or cwk) and action[0] in (NONE, KEEP):
        action = (KEEP, action[1])

    unresolved = n2 or dok or cwk or (n3 and not ok)
    if not unresolved and action[0] == KEEP:
        holders = [r for r in (LEFT, RIGHT, ANC) if present[r]]
        if not holders:
            action = (DELETE, 5)
        elif len(holders) >= 2 and any(folder[r] for r in range(3)):
            pass
        else:
            action = (COPY, holders[0])
    return [s, int(n2), int(n3), int(ok), int(dok), int(cwk), role, action[0], action[1]]


for line in open(sys.argv[1]):
    v = [int(x) for x in line.split()]
    if not v:
        continue
    out = run(v[0], v[1], v[2:5], v[5:8], v[8], v[9])
    print(' '.join(str(x) for x in out))
