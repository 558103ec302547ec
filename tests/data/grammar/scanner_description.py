#!/usr/bin/env python3
"""Decodes one executable scanner description (binary form, version 1) field by field.

Usage: scanner_description.py FILE fixed|packed

Fixed mode: integers big-endian of their width. Packed mode: unsigned values as unsigned
LEB128; signed 8-, 16- and 32-bit values as their unsigned bit pattern in signed LEB128;
signed 64-bit values as signed LEB128. Automaton tables, NFA programs and parser tables
have their own layouts (below). Prints one line per row of the form, "ROW NAME VALUES",
then "end CONSUMED TOTAL".
"""
import sys

UNIT_SIZES = {1200: 2, 1201: 2, 65563: 2, 65564: 2, 12000: 4, 12001: 4, 65565: 4, 65566: 4}


class Reader:
    def __init__(self, data, packed):
        self.data = data
        self.at = 0
        self.packed = packed

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("truncated at %d" % self.at)
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def leb(self, signed):
        value, shift = 0, 0
        while True:
            byte = self.take(1)[0]
            value |= (byte & 0x7F) << shift
            shift += 7
            if not byte & 0x80:
                break
        if signed and byte & 0x40:
            value -= 1 << shift
        return value

    def unsigned(self, width):
        if self.packed:
            return self.leb(False)
        return int.from_bytes(self.take(width // 8), "big")

    def signed(self, width):
        if self.packed:
            value = self.leb(True)
            if width == 64:
                return value
        else:
            value = int.from_bytes(self.take(width // 8), "big")
        return value - (1 << width) if value >= 1 << (width - 1) else value

    def u8(self):
        return self.unsigned(8)

    def u16(self):
        return self.unsigned(16)

    def u32(self):
        return self.unsigned(32)

    def i16(self):
        return self.signed(16)

    def i32(self):
        return self.signed(32)

    def i64(self):
        return self.signed(64)

    def text(self):
        encoding = self.u32()
        length = self.u32()
        raw = self.take(length * UNIT_SIZES.get(encoding, 1))
        return "%d:%s" % (encoding, raw.hex())


class PackedScope:
    def __init__(self, reader):
        self.reader = reader

    def __enter__(self):
        self.previous = self.reader.packed
        self.reader.packed = True

    def __exit__(self, *_):
        self.reader.packed = self.previous


def automaton(r):
    """Deterministic tables: version and class entries in the context's mode, the rest packed."""
    assert r.i16() == 1
    for _ in range(r.i32()):
        r.u16()
    with PackedScope(r):
        r.u16()  # default class
        for _ in range(4):  # lo, hi, base, end
            r.i32()
        for _ in range(r.i32()):
            r.i64()
        for _ in range(r.i32()):
            r.i32(), r.i32(), r.u16()
        columns = r.i32()
        entries = r.i32()
        for _ in range(entries):
            r.u32()
    return "T%dx%d" % (columns, entries)


def nfa_program(r):
    count = r.u32()
    with PackedScope(r):
        for _ in range(count):
            r.u8(), r.u8(), r.u16(), r.u32(), r.i32()
    r.u16()  # slots
    for _ in range(2):  # set ends, bounds
        for _ in range(r.u32()):
            r.u32()
    return "P%d" % count


def entry_table(r):
    count = r.u32()
    for _ in range(count):
        r.u32(), r.u32()
    starts = r.u32()
    for _ in range(starts):
        r.i64()
    return max(starts - 1, 0)


def values(r):
    return [r.u32() for _ in range(r.u32())]


def parser_tables(r):
    assert r.u16() == 1
    states = entry_table(r)
    entry_table(r)
    lengths = values(r)
    values(r)
    groups = values(r)
    return "%d:%d:%s" % (states, len(lengths), ",".join(map(str, groups)))


def flag(r):
    value = r.u8()
    assert value in (0, 1)
    return str(value)


def main():
    data = open(sys.argv[1], "rb").read()
    r = Reader(data, sys.argv[2] == "packed")
    out = []

    def row(number, name, items):
        out.append("%d %s %s" % (number, name, " ".join(str(i) for i in items)))

    row(1, "version", [r.u16()])
    row(2, "error_token", [r.u32()])
    row(3, "accept_partial", [flag(r)])
    states = []
    for _ in range(r.u32()):
        kind = r.i32()
        name = r.text()
        flags = flag(r) + flag(r)
        first, third, second = r.u32(), r.u32(), r.u32()
        fields = [str(kind), name, flags, str(first), str(second), str(third)]
        if kind == 0:
            fields.append(automaton(r))
        else:
            fields.append(nfa_program(r))
            fields.append("".join(flag(r) for _ in range(6)))
            fields += [str(r.u32()), str(r.u32())]
        states.append("/".join(fields))
    row(4, "lexer_states", [len(states)] + states)

    def part():
        return "/".join([str(r.i32()), str(r.i32()), flag(r), r.text()])

    actions = []
    for _ in range(r.u32()):
        fields = [str(r.i32()), str(r.i32()), str(r.u32()), r.text(), r.text(), flag(r), flag(r), part()]
        actions.append("/".join(fields))
    row(5, "actions", [len(actions)] + actions)
    texts = [r.text() for _ in range(r.u32())]
    row(6, "first_texts", [len(texts)] + texts)
    renamings = []
    for _ in range(r.u32()):
        fields = [r.u16(), r.u16(), flag(r), flag(r), r.u16(), r.u16(), r.u16()]
        renamings.append("/".join(map(str, fields)))
    row(7, "renamings", [len(renamings)] + renamings)
    tokens = values(r)
    row(8, "renaming_tokens", [len(tokens)] + tokens)
    parts = [part() for _ in range(r.u32())]
    row(9, "part_extractions", [len(parts)] + parts)
    names = [r.text() for _ in range(r.u32())]
    row(10, "renaming_names", [len(names)] + names)
    row(11, "scan_mode", [r.i32()])
    row(12, "carried_flag", [flag(r)])
    row(13, "pivot_automaton", [automaton(r)])
    pivots = [parser_tables(r) for _ in range(r.u32())]
    row(14, "per_pivot", [len(pivots)] + pivots)
    row(15, "start_automaton", [automaton(r)])
    row(16, "backtrack", [r.i32()])
    row(17, "flag", [flag(r)])
    row(18, "reverse_automaton", [automaton(r)])
    row(19, "backtrack", [r.i32()])
    row(20, "parser_tables", [parser_tables(r)])
    count = r.u32()
    with PackedScope(r):
        deductions = ["%d/%d/%d/%d" % (r.i32(), r.i32(), r.i32(), r.i32()) for _ in range(count)]
    row(21, "scope_deductions", [count] + deductions)
    texts = [r.text() for _ in range(r.u32())]
    row(22, "second_texts", [len(texts)] + texts)
    out.append("end %d %d" % (r.at, len(data)))
    print("\n".join(out))


if __name__ == "__main__":
    main()
