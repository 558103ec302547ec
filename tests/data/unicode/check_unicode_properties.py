#!/usr/bin/env python3
"""Checks a dump of the generated Unicode tables against python3's unicodedata.

Usage: check_unicode_properties.py DUMP. Prints one line per disagreement (at most 50)
and exits 1 when there is any. Dump lines (numbers decimal):
  C cat start end                    a category range [start, end)
  R cp cat kind lower upper approx   a row of the Unicode properties, with to_lower,
                                     to_upper and approximate of the character
  W byte cat kind lower upper approx the same for a row of the Windows-1252 properties
  K src dst first end delta          a case-conversion row
  M cp partner                       a mirroring answer other than the character
Category indices follow the order below.
"""

import sys
import unicodedata

CATEGORIES = ["Lu", "Ll", "Lt", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Zs", "Zl", "Zp",
              "Cc", "Cf", "Cs", "Co", "Cn", "Lm", "Lo", "Pc", "Pd", "Ps", "Pe", "Pi",
              "Pf", "Po", "Sm", "Sc", "Sk", "So"]
# The rows class tab and space as Zs, line feed and carriage return as Zl.
ROW_CATEGORY = {0x09: "Zs", 0x0A: "Zl", 0x0D: "Zl"}
WHITE_SPACE = {0x09, 0x0A, 0x0D, 0x20, 0xA0}
VOWELS = set("AEIOUYaeiouy")

problems = []


def problem(text):
    problems.append(text)


def single(text):
    return ord(text) if len(text) == 1 else None


def is_latin_letter(cp):
    return unicodedata.name(chr(cp), "").startswith("LATIN ") and \
        unicodedata.category(chr(cp))[0] == "L"


def approximation(cp, kept):
    if not is_latin_letter(cp):
        return cp
    base = ord(unicodedata.normalize("NFD", chr(cp))[0])
    return base if base in kept and is_latin_letter(base) else cp


def letter_kind(cp, kept):
    if cp in WHITE_SPACE:
        return 4
    category = unicodedata.category(chr(cp))
    if category[0] == "P":
        return 3
    if category[0] == "L":
        return 2 if is_latin_letter(cp) and chr(approximation(cp, kept)) in VOWELS else 1
    return 0


def mapped(cp, which, kept):
    """Simple case mapping as far as a one-character full mapping shows it; None when
    python's full mapping is longer (the simple one cannot be told from it)."""
    text = getattr(chr(cp), which)()
    target = single(text)
    if target is None:
        return None
    return target if target in kept else cp


def main():
    ranges, rows, rows_1252, case_rows, mirrors = [], [], [], [], []
    with open(sys.argv[1]) as f:
        for line in f:
            kind, *values = line.split()
            values = [int(v) for v in values]
            {"C": ranges, "R": rows, "W": rows_1252, "K": case_rows, "M": mirrors}[kind].append(
                values)

    # Categories of every kept character; the kept set is the union of the ranges.
    kept = {}
    for cat, start, end in ranges:
        for cp in range(start, end):
            if cp in kept:
                problem("U+%04X in two category ranges" % cp)
            kept[cp] = cat
            actual = unicodedata.category(chr(cp))
            if actual != CATEGORIES[cat]:
                problem("U+%04X: category %s, python %s" % (cp, CATEGORIES[cat], actual))
    for cp in OLD_SAMPLE:
        if cp not in kept:
            problem("U+%04X missing from the category ranges" % cp)

    row_set = set()
    for cp, cat, kind, lower, upper, approx in rows:
        row_set.add(cp)
        expected_cat = ROW_CATEGORY.get(cp, unicodedata.category(chr(cp)))
        if cp >= 256 and expected_cat not in ("Lu", "Ll"):
            problem("row U+%04X is %s" % (cp, expected_cat))
        if CATEGORIES[cat] != expected_cat:
            problem("row U+%04X: category %s, python %s" % (cp, CATEGORIES[cat], expected_cat))
        if kind != letter_kind(cp, kept):
            problem("row U+%04X: letter kind %d, expected %d" % (cp, kind, letter_kind(cp, kept)))
        for name, value in (("lower", lower), ("upper", upper)):
            expected = mapped(cp, name, kept)
            if expected is not None and value != expected:
                problem("row U+%04X: %s U+%04X, python U+%04X" % (cp, name, value, expected))
        if approx != approximation(cp, kept):
            problem("row U+%04X: approximation U+%04X, python U+%04X"
                    % (cp, approx, approximation(cp, kept)))
    for cp, cat in kept.items():
        if 0x100 <= cp < 0x10450 and CATEGORIES[cat] in ("Lu", "Ll") and cp not in row_set:
            problem("U+%04X (%s) has no row" % (cp, CATEGORIES[cat]))
    if sorted(row_set) != list(range(256)) + sorted(c for c in row_set if c >= 256):
        problem("rows 0..255 are not the values 0..255")

    for byte, cat, kind, lower, upper, approx in rows_1252:
        try:
            cp = ord(bytes([byte]).decode("cp1252"))
        except UnicodeDecodeError:
            if (CATEGORIES[cat], kind, lower, upper, approx) != ("Cc", 0, byte, byte, byte):
                problem("1252 byte %02X: undefined byte with properties" % byte)
            continue

        def to_byte(target):
            try:
                return chr(target).encode("cp1252")[0]
            except UnicodeEncodeError:
                return byte

        expected_cat = ROW_CATEGORY.get(cp, unicodedata.category(chr(cp)))
        if CATEGORIES[cat] != expected_cat:
            problem("1252 byte %02X: category %s, python %s" % (byte, CATEGORIES[cat], expected_cat))
        if kind != letter_kind(cp, kept):
            problem("1252 byte %02X: letter kind %d" % (byte, kind))
        for name, value in (("lower", lower), ("upper", upper)):
            expected = mapped(cp, name, kept)
            if expected is not None and value != to_byte(expected):
                problem("1252 byte %02X: %s %02X, python %02X" % (byte, name, value,
                                                                 to_byte(expected)))
        if approx != to_byte(approximation(cp, kept)):
            problem("1252 byte %02X: approximation %02X" % (byte, approx))

    # Case rows: every source character inside a row maps by its delta, and every source
    # character with a mapping lies in a row.
    which = {0: "upper", 1: "lower", 2: "title"}
    covered = {}
    for src, dst, first, end, delta in case_rows:
        for cp in range(first, end):
            if kept.get(cp) != src:
                continue
            covered[(src, dst, cp)] = delta
            expected = mapped(cp, which[dst], kept)
            if expected is not None and cp + delta != expected:
                problem("case %s->%s U+%04X: U+%04X, python U+%04X"
                        % (CATEGORIES[src], CATEGORIES[dst], cp, cp + delta, expected))
    for cp, cat in kept.items():
        if cat not in (0, 1, 2):
            continue
        for dst in (0, 1, 2):
            if dst == cat:
                continue
            expected = mapped(cp, which[dst], kept)
            if expected is not None and expected != cp and (cat, dst, cp) not in covered:
                problem("case %s->%s U+%04X: no row, python U+%04X"
                        % (CATEGORIES[cat], CATEGORIES[dst], cp, expected))

    for cp, partner in mirrors:
        for c in (cp, partner):
            if not unicodedata.mirrored(chr(c)):
                problem("U+%04X is not mirrored for python" % c)

    for text in problems[:50]:
        print(text)
    if len(problems) > 50:
        print("... %d more" % (len(problems) - 50))
    return 1 if problems else 0


# Characters every Unicode 5.1 table must hold (a spot check of completeness).
OLD_SAMPLE = {0x41, 0xE9, 0x391, 0x410, 0x5D0, 0x627, 0x905, 0x7C0, 0x1E00, 0x20AC, 0x2208,
              0x3042, 0x4E00, 0x9FBB, 0xAC00, 0xA670, 0x10400, 0x20000, 0x2A6D6}

if __name__ == "__main__":
    sys.exit(main())
