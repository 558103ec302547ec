#!/usr/bin/env python3
# Reference of the line cursor: reads lines of "<switches> <hex of the line>" (switches as
# six 0/1 digits: at start, in middle, at end, blank lines empty, case, line endings) and
# prints "<hex of the significant text> <hash>" for each.
import sys


def significant(line, s, m, e, b, case, le):
    n = len(line)
    st = {"pos": 0, "ahead": 0, "state": "start", "seen": False}

    def nxt():
        rte = False
        while True:
            if st["state"] == "end":
                return False, None, rte
            if st["pos"] >= n:
                return False, None, True
            c = line[st["pos"]]
            st["pos"] += 1
            if c in "\r\n":
                st["seen"] = True
                if c == "\r" and st["pos"] < n and line[st["pos"]] == "\n":
                    if le:
                        st["state"] = "middle"
                        return True, c, rte
                    st["pos"] += 1
                    st["state"] = "end"
                    return False, None, rte
                st["state"] = "end"
                return le, c, rte
            if c not in " \t":
                st["state"] = "middle"
                return True, (c if case else c.lower()), rte
            if st["pos"] <= st["ahead"]:
                if st["pos"] >= n:
                    st["state"] = "end"
                    rte = True
                return True, c, rte
            q = st["pos"]
            while q < n and line[q] in " \t":
                q += 1
            rte = q >= n
            stop = rte or line[q] in "\r\n"
            if st["state"] == "middle":
                if m and e:
                    return True, c, False
                if not e and rte:
                    st["pos"] = q
                    st["state"] = "end"
                    return False, None, rte
                if (not m or stop) and (not e or not stop):
                    st["pos"] = q
                    if stop:
                        rte = False
                        continue
                    return True, " ", rte
                st["ahead"] = q
                return True, c, False
            if s and not b:
                return True, c, False
            if b and rte:
                st["pos"] = q
                st["state"] = "end"
                return False, None, rte
            if (not s or stop) and (b or not stop):
                st["pos"] = q
                st["state"] = "middle"
                rte = False
                continue
            st["ahead"] = q
            return True, c, False

    out = []
    h = 0
    while True:
        delivered, c, rte = nxt()
        if not delivered:
            break
        out.append(c)
        h = (((h << 7) | (h >> 25)) & 0xFFFFFFFF) ^ ord(c)
        if st["state"] == "end" or rte:
            break
    if not st["seen"]:
        h = ~h & 0xFFFFFFFF
    text = "".join(out)
    if st["seen"] and not le:
        text += "\n"
    return text, h


for row in sys.stdin:
    switches, data = row.split()
    flags = [ch == "1" for ch in switches]
    text, h = significant(bytes.fromhex(data).decode("ascii") if data != "-" else "", *flags)
    print((text.encode("ascii").hex() or "-"), h)
