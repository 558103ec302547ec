#!/usr/bin/env python3
"""Model of the zone agglomeration pass.

Reads zone lists from standard input, one per line:
    tolerance files zone...
where each zone is "bits:s0,e0,s1,e1,..." (metadata word, then start and end in
each file). Writes one line per list: "first,last,bits" per group, separated by
spaces, after a "=" (alone when no group forms).
"""
import sys

MASK = 0xFFFFFF


def mergeable(bits):
    return (bits >> 2) & 3


def side(bits):
    return (bits >> 8) & 0xFFFF


def merged(group, zone):
    or_ed = 1 | 2 | 64 | 128
    out = group | (zone & or_ed)
    g, z = mergeable(group), mergeable(zone)
    if g == 0 or z == 0:
        m = 0
    elif z == 2:
        m = 2
    elif z == 1 and g == 1 and side(group) != side(zone):
        m = 0
    else:
        m = g
    return (out & ~(3 << 2)) | (m << 2)


def agglomerate(tolerance, zones):
    groups = []
    current = None  # [first, last, bits, end]
    for i, (bits, starts, ends) in enumerate(zones):
        bits &= MASK
        if not bits & 1:
            continue
        if current is not None:
            same = (bits & 0x30) == (current[2] & 0x30)
            joins = any(s < (e + tolerance) % 2**64 for s, e in zip(starts, current[3]))
            if same and joins:
                current[1] = 2 * i + 2
                current[2] = merged(current[2], bits)
                current[3] = ends
                continue
            groups.append(current)
            current = None
        current = [2 * i + 1, 2 * i + 2, bits, ends]
    if current is not None:
        groups.append(current)
    return groups


for line in sys.stdin:
    fields = line.split()
    if not fields:
        continue
    tolerance, files = int(fields[0]), int(fields[1])
    zones = []
    for text in fields[2:]:
        bits, coords = text.split(":")
        values = [int(v) for v in coords.split(",")]
        zones.append((int(bits), values[0:2 * files:2], values[1:2 * files:2]))
    print("=" + " ".join("%d,%d,%d" % (g[0], g[1], g[2]) for g in agglomerate(tolerance, zones)))
