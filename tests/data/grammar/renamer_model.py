#!/usr/bin/env python3
"""Reference model of the lexeme renaming tracker over recorded element and token streams.

Input (file named by the first argument): cases, each starting with "case", then
  text <characters>            the text (ASCII), what follows "text "
  entry name second first_flag second_flag v0 v1 v2   one per token number, second -1: none
  tokens t...                  the token-number list the entries' bounds index
  part start end trim chars    one per action value; chars "-" for white space
  elem position state value    an element the lexer reported
  tok token                    the token of the last element
Output: per case "case", then "ci+ p" / "ci- p" for case-ignored ranges, "name v start end"
for every lexeme boundary, and "error" where a part offset falls outside its element (the
case stops there). Deterministic lexer states are the even ones; they start a lexeme with "("
alone.
"""
import sys

NONE = 0xFFFF


def part_range(text, start, end, part):
    """Unit offsets [first, last) of the part within text[start:end]."""
    p_start, p_end, trim, chars = part
    count = end - start
    def resolve(offset):
        index = offset if offset >= 0 else count + offset + 1
        if index < 0 or index > count:
            raise ValueError
        return index
    first, last = resolve(p_start), resolve(p_end)
    if first >= last:
        return 0, 0
    if trim:
        members = set(chars) if chars != "-" else set(" \t\r\n")
        piece = text[start + first:start + last]
        stripped_end = piece.rstrip("".join(members))
        last = first + len(stripped_end)
        first = last - len(stripped_end.lstrip("".join(members)))
    return first, last


def run(case):
    text, entries, tokens, parts, events = case
    out = []
    state = {"inside": False, "opening": -1, "nesting": 0, "last": 0}
    empty = {"action": -1, "token": -1, "state": 0, "end": 0}
    pending, previous, current = dict(empty), dict(empty), dict(empty)

    def emit(value, position):
        out.append("name %d %d %d" % (value, state["last"], position))
        state["last"] = position

    def listed(token, a, b):
        return token in tokens[a:min(b, len(tokens))] if a < b else False

    def report(a, b):
        if a < b:
            out.append("ci+ %d" % a)
            out.append("ci- %d" % b)

    def case_ignored(entry):
        start, end = previous["end"], current["end"]
        action = current["action"]
        part = None
        if 0 <= action < len(parts) and parts[action] != (0, -1, False, parts[action][3]):
            part = parts[action]
        if part is None or start >= end:
            if not entry["first"]:
                report(start, end)
            return
        first, last = part_range(text, start, end, part)
        if entry["first"]:
            report(start + first, start + last)
        else:
            report(start, start + first)
            report(start + last, end)

    def accepts(position):
        return pending["state"] % 2 == 0 and text[position] == "("

    for event in events:
        if event[0] == "elem":
            _, position, lexer_state, value = event
            action = value if value >= -1 else -value - 2
            current = {"action": action, "token": -1, "state": lexer_state, "end": position}
            continue
        token = event[1]
        current["token"] = token
        entry = entries[token] if 0 <= token < len(entries) else None
        renamable = entry is not None and entry["second"] != NONE
        if entry is not None and not renamable:
            try:
                case_ignored(entry)
            except ValueError:
                out.append("error")
                return out
        if state["inside"]:
            o = entries[state["opening"]]
            if o["second_flag"] and listed(token, o["v"][0], o["v"][1]):
                state["nesting"] += 1
                continue
            if not listed(token, o["v"][1], o["v"][2]):
                continue
            state["nesting"] -= 1
            if state["nesting"] != 0:
                continue
            state["inside"] = False
            emit(o["name"], current["end"])
            pending["token"] = -1
            previous = dict(current)
            continue
        p_entry = entries[previous["token"]] if 0 <= previous["token"] < len(entries) else None
        if previous["token"] < 0 or p_entry is None or p_entry["second"] == NONE:
            pending = dict(previous)
        elif pending["token"] >= 0 and previous["end"] < len(text) and accepts(previous["end"]):
            emit(p_entry["name"], previous["end"])
            pending = dict(previous)
        else:
            emit(p_entry["second"], previous["end"])
            previous["token"] = -1
        if entry is not None and entry["v"][1] < entry["v"][2]:
            state["inside"] = True
            state["opening"] = token
            state["nesting"] = 1
            continue
        if entry is not None and not renamable:
            emit(entry["name"], current["end"])
        previous = dict(current)
    return out


def parse(lines):
    cases = []
    for line in lines:
        line = line.rstrip("\n")
        if line == "case":
            cases.append(["", [], [], [], []])
            continue
        case = cases[-1]
        word, _, rest = line.partition(" ")
        fields = rest.split()
        if word == "text":
            case[0] = rest
        elif word == "entry":
            name, second, first, second_flag, v0, v1, v2 = (int(x) for x in fields)
            case[1].append({"name": name, "second": NONE if second < 0 else second, "first": first != 0,
                            "second_flag": second_flag != 0, "v": (v0, v1, v2)})
        elif word == "tokens":
            case[2] = [int(x) for x in fields]
        elif word == "part":
            case[3].append((int(fields[0]), int(fields[1]), fields[2] != "0", fields[3]))
        elif word == "elem":
            case[4].append(("elem", int(fields[0]), int(fields[1]), int(fields[2])))
        elif word == "tok":
            case[4].append(("tok", int(fields[0])))
    return [tuple(c) for c in cases]


def main():
    with open(sys.argv[1]) as f:
        cases = parse(f.readlines())
    for case in cases:
        print("case")
        for line in run(case):
            print(line)


if __name__ == "__main__":
    main()
