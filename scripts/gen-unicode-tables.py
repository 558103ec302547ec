#!/usr/bin/env python3
"""Generates the Unicode character tables of Zub/zublib/text from the Unicode Character
Database (Debian's unicode-data package, /usr/share/unicode).

Only characters assigned in Unicode 5.1 or earlier (DerivedAge.txt) are kept; their
properties are those of the database read. Writes:
  Zub/zublib/text/ZubCharacterTable.inc  character rows (Unicode and Windows-1252)
  Zub/zublib/text/ZubUnicodeTables.inc   category ranges, case ranges, mirroring pairs
The outputs are committed; the build does not run this script.

Usage: gen-unicode-tables.py [UCD folder] [output folder]
"""

import os
import sys

MAX_AGE = (5, 1)

CATEGORIES = ["Lu", "Ll", "Lt", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Zs", "Zl", "Zp",
              "Cc", "Cf", "Cs", "Co", "Cn", "Lm", "Lo", "Pc", "Pd", "Ps", "Pe", "Pi",
              "Pf", "Po", "Sm", "Sc", "Sk", "So"]
CAT_INDEX = {name: i for i, name in enumerate(CATEGORIES)}
LU, LL, LT, ZS, ZL, CC = 0, 1, 2, 9, 10, 12

KIND_OTHER, KIND_CONSONANT, KIND_VOWEL, KIND_PUNCTUATION, KIND_WHITE_SPACE = 0, 1, 2, 3, 4
WHITE_SPACE = {0x09, 0x0A, 0x0D, 0x20, 0xA0}
VOWELS = set(map(ord, "AEIOUYaeiouy"))
# Row index function of the Unicode instance searches below this bound only.
ROW_LIMIT = 0x10450


def read_lines(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def parse_range(text):
    if ".." in text:
        start, end = text.split("..")
        return int(start, 16), int(end, 16)
    return int(text, 16), int(text, 16)


class Ucd:
    def __init__(self, folder):
        self.age = {}
        for fields in read_lines(folder, "DerivedAge.txt"):
            start, end = parse_range(fields[0])
            age = tuple(int(x) for x in fields[1].split("."))
            for cp in range(start, end + 1):
                self.age[cp] = age

        # code point -> (name, category, decomposition, upper, lower, title)
        self.data = {}
        first = None
        with open(os.path.join(folder, "UnicodeData.txt"), encoding="utf-8") as f:
            for line in f:
                fields = line.rstrip("\n").split(";")
                cp = int(fields[0], 16)
                name = fields[1]

                def mapping(text):
                    return int(text, 16) if text else None

                record = (name, fields[2], fields[5], mapping(fields[12]),
                          mapping(fields[13]), mapping(fields[14]))
                if name.endswith(", First>"):
                    first = cp
                    continue
                if name.endswith(", Last>"):
                    for c in range(first, cp + 1):
                        self.data[c] = record
                    first = None
                    continue
                self.data[cp] = record

        self.mirror_pairs = []
        for fields in read_lines(folder, "BidiMirroring.txt"):
            self.mirror_pairs.append((int(fields[0], 16), int(fields[1], 16)))

    def kept(self, cp):
        return cp in self.data and self.age.get(cp, (99, 0)) <= MAX_AGE

    def category(self, cp):
        return CAT_INDEX[self.data[cp][1]] if self.kept(cp) else None

    def name(self, cp):
        return self.data[cp][0] if cp in self.data else ""

    def simple_mapping(self, cp, which):
        """Simple case mapping ('upper', 'lower', 'title') when its target is kept."""
        index = {"upper": 3, "lower": 4, "title": 5}[which]
        target = self.data[cp][index] if self.kept(cp) else None
        if target is None or not self.kept(target):
            return None
        return target

    def is_latin_letter(self, cp):
        return self.kept(cp) and self.name(cp).startswith("LATIN ") and \
            CATEGORIES[self.category(cp)][0] == "L"

    def canonical_base(self, cp):
        """First character of the full canonical decomposition."""
        while True:
            decomposition = self.data[cp][2] if cp in self.data else ""
            if not decomposition or decomposition.startswith("<"):
                return cp
            cp = int(decomposition.split()[0], 16)

    def approximation(self, cp):
        """Base letter of an accented Latin letter, or None."""
        if not self.is_latin_letter(cp):
            return None
        base = self.canonical_base(cp)
        if base == cp or not self.is_latin_letter(base):
            return None
        return base

    def letter_kind(self, cp):
        if cp in WHITE_SPACE:
            return KIND_WHITE_SPACE
        category = CATEGORIES[self.category(cp)]
        if category[0] == "P":
            return KIND_PUNCTUATION
        if category[0] == "L":
            base = self.approximation(cp) or cp
            return KIND_VOWEL if self.is_latin_letter(cp) and base in VOWELS else KIND_CONSONANT
        return KIND_OTHER


def row_category(ucd, cp):
    # The character rows class tab and space as Zs, line feed and carriage return as Zl.
    if cp in (0x09, 0x20):
        return ZS
    if cp in (0x0A, 0x0D):
        return ZL
    return ucd.category(cp)


def unicode_row(ucd, cp):
    lower = ucd.simple_mapping(cp, "lower")
    upper = ucd.simple_mapping(cp, "upper")
    approx = ucd.approximation(cp)
    flags = ucd.letter_kind(cp) | row_category(ucd, cp) << 3
    return (cp, flags, lower - cp if lower is not None else 0,
            upper - cp if upper is not None else 0, approx - cp if approx is not None else 0)


def windows_1252_row(ucd, byte):
    """Row of one Windows-1252 byte: the properties of the character it stands for, with
    mappings kept only when their targets are 1252 bytes too."""
    try:
        cp = ord(bytes([byte]).decode("cp1252"))
    except UnicodeDecodeError:
        # 81, 8D, 8F, 90 and 9D are undefined: controls without properties.
        return (byte, CC << 3, 0, 0, 0)

    def to_byte(target):
        if target is None:
            return None
        try:
            return chr(target).encode("cp1252")[0]
        except UnicodeEncodeError:
            return None

    lower = to_byte(ucd.simple_mapping(cp, "lower"))
    upper = to_byte(ucd.simple_mapping(cp, "upper"))
    approx = to_byte(ucd.approximation(cp))
    flags = ucd.letter_kind(cp) | row_category(ucd, cp) << 3
    return (byte, flags, lower - byte if lower is not None else 0,
            upper - byte if upper is not None else 0,
            approx - byte if approx is not None else 0)


def category_ranges(ucd):
    ranges = {i: [] for i in range(len(CATEGORIES))}
    current, start = None, 0
    for cp in range(0x110001):
        category = ucd.category(cp) if cp <= 0x10FFFF else None
        if category != current:
            if current is not None:
                ranges[current].append((start, cp))
            current, start = category, cp
    return ranges


def case_ranges(ucd, source, target):
    """Rows (first, end, delta) covering every character of the source category; a run
    grows over consecutive source characters with the same non-zero delta, so that every
    source character inside a row maps by its delta."""
    which = {LU: "upper", LL: "lower", LT: "title"}[target]
    rows = []
    run = None
    for cp in range(0x110000):
        if ucd.category(cp) != source:
            continue
        mapped = ucd.simple_mapping(cp, which)
        delta = mapped - cp if mapped is not None else 0
        if run is not None and delta == run[2]:
            run[1] = cp + 1
            continue
        if run is not None:
            rows.append(tuple(run))
            run = None
        if delta != 0:
            run = [cp, cp + 1, delta]
    if run is not None:
        rows.append(tuple(run))
    return rows


def mirror_pairs(ucd):
    pairs = set()
    for a, b in ucd.mirror_pairs:
        if a < 0x10000 and b < 0x10000 and ucd.kept(a) and ucd.kept(b):
            pairs.add((min(a, b), max(a, b)))
    members = [cp for pair in pairs for cp in pair]
    if len(members) != len(set(members)):
        sys.exit("a character belongs to two mirroring pairs")
    return sorted(pairs)


HEADER = """// {what}
// Generated by scripts/gen-unicode-tables.py from the Unicode Character Database {version}
// (characters of Unicode 5.1 and earlier). Do not edit; rerun the script instead.
"""


def ucd_version(folder):
    with open(os.path.join(folder, "ReadMe.txt"), encoding="utf-8") as f:
        for line in f:
            if "Version" in line or "version" in line:
                for word in line.replace("/", " ").split():
                    if word[0].isdigit() and word.count(".") == 2:
                        return word.rstrip(".")
    return "(unknown version)"


def format_row(row):
    return "    {0x%04X, 0x%04X, %d, %d, %d}," % row


def write_character_table(ucd, path, version):
    rows = [unicode_row(ucd, cp) for cp in range(256)]
    for cp in range(0x100, ROW_LIMIT):
        if ucd.category(cp) in (LU, LL):
            rows.append(unicode_row(ucd, cp))
    for row in rows:
        for delta in row[2:]:
            if not -0x80000000 <= delta < 0x80000000:
                sys.exit("delta out of range")
    out = [HEADER.format(what="Character rows of the tabulated character properties.",
                         version=version)]
    out.append("// Rows 0..255 describe the values 0..255 one by one (0x80..0x9F as Unicode C1")
    out.append("// controls); every later row is an upper- or lower-case letter below 0x%X," % ROW_LIMIT)
    out.append("// sorted by code point. Fields: code point, flags (letter kind | category << 3),")
    out.append("// lower, upper and approximation deltas.")
    out.append("constexpr SCharDesc kUnicodeRows[] = {")
    out.extend(format_row(row) for row in rows)
    out.append("};")
    out.append("")
    out.append("// The values 0..255 as Windows-1252 bytes.")
    out.append("constexpr SCharDesc kWindows1252Rows[] = {")
    out.extend(format_row(windows_1252_row(ucd, byte)) for byte in range(256))
    out.append("};")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    return len(rows)


def write_unicode_tables(ucd, path, version):
    out = [HEADER.format(what="Category ranges, case-conversion ranges and mirroring pairs.",
                         version=version)]
    ranges = category_ranges(ucd)
    out.append("// Category ranges: sorted code points forming [start, end) pairs.")
    for index, name in enumerate(CATEGORIES):
        if index == CAT_INDEX["Cn"]:
            continue
        bounds = [b for pair in ranges[index] for b in pair]
        out.append("constexpr std::uint32_t kRanges%s[] = {" % name)
        for i in range(0, len(bounds), 8):
            out.append("    " + " ".join("0x%04X," % b for b in bounds[i:i + 8]))
        out.append("};")
    out.append("")
    out.append("// Case-conversion ranges {first, end, delta} by (source, target) category.")
    pairs = [(LU, LL), (LU, LT), (LL, LU), (LL, LT), (LT, LU), (LT, LL)]
    for source, target in pairs:
        out.append("constexpr ZubUnicode::CaseRange kCase%sTo%s[] = {"
                   % (CATEGORIES[source], CATEGORIES[target]))
        for first, end, delta in case_ranges(ucd, source, target):
            out.append("    {0x%04X, 0x%04X, %d}," % (first, end, delta))
        out.append("};")
    out.append("")
    pairs = mirror_pairs(ucd)
    partners = sorted([(a, b) for a, b in pairs] + [(b, a) for a, b in pairs])
    out.append("// Mirroring pairs, each listed from both members: {member, partner}, sorted by")
    out.append("// member, so that one search finds a character's partner.")
    out.append("constexpr MirrorPair kMirrorPartners[] = {")
    for i in range(0, len(partners), 5):
        out.append("    " + " ".join("{0x%04X, 0x%04X}," % p for p in partners[i:i + 5]))
    out.append("};")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "Zub", "zublib", "text")
    ucd = Ucd(folder)
    version = ucd_version(folder)
    count = write_character_table(ucd, os.path.join(target, "ZubCharacterTable.inc"), version)
    write_unicode_tables(ucd, os.path.join(target, "ZubUnicodeTables.inc"), version)
    print("%d character rows written" % count)


if __name__ == "__main__":
    main()
