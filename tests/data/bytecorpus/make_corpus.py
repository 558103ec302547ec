#!/usr/bin/env python3
"""Writes the byte-exactness corpus into the folder given: pairs "pNNN-<name>/{old,new}/f<ext>",
triples "tNNN-<name>/{o,l,r}<ext>" (hand-made cases first, then seeded random ones) and
triples "eNNN-<name>/{o,l,r,x}<ext>" with x the merge expected.
Line ends, encodings, signatures, unterminated last lines, lone CRs and XML with and
without indentation; nothing is taken from elsewhere."""
import os
import random
import sys

BOM8 = b"\xef\xbb\xbf"
BOM16 = b"\xff\xfe"
DECL = b'<?xml version="1.0"?>'


def utf16(text, bom=True):
    return (BOM16 if bom else b"") + text.encode("utf-16-le")


# (name, extension, old, new)
PAIRS = [
    ("lf-crlf", ".txt", b"a\nb\n", b"a\r\nb\r\n"),
    ("crlf-lf", ".txt", b"one\r\ntwo\r\nthree\r\n", b"one\r\ntwo\nthree\r\n"),
    ("cr-only", ".txt", b"a\rb\rc\r", b"a\rB\rc\r"),
    ("cr-to-lf", ".txt", b"a\rb\r", b"a\nb\n"),
    ("mixed", ".txt", b"a\r\nb\nc\rd\n", b"a\nb\r\nc\rD\n"),
    ("latin1-utf8", ".txt", b"caf\xe9\nthe same\n", "café\nthe same\n".encode()),
    ("mark-only", ".txt", b"text\nmore\n", BOM8 + b"text\nmore\n"),
    ("mark-dropped", ".txt", BOM8 + b"x\ny\n", b"x\ny\n"),
    ("mark-beyond-1252", ".txt", BOM8 + "жук\nlast\n".encode(), "жук\nLast\n".encode()),
    ("utf16-change", ".txt", utf16("first\r\nsecond\r\n"), utf16("first\r\nSecond\r\n")),
    ("utf16-utf8", ".txt", utf16("same\nline\n"), b"same\nline\n"),
    ("utf16-mark-only", ".txt", utf16("w\n", False), utf16("w\n")),
    ("no-final-end-old", ".txt", b"x\ny", b"x\ny\n"),
    ("no-final-end-new", ".txt", b"x\ny\n", b"x\ny"),
    ("no-final-end-both", ".txt", b"x\r\ny", b"x\r\nY"),
    ("no-final-end-crlf", ".txt", b"p\r\nq\r\n", b"p\r\nq"),
    ("lone-cr", ".txt", b"a\rb\nc\n", b"a\rc\nc\n"),
    ("lone-cr-added", ".txt", b"ab\ncd\n", b"a\rb\ncd\n"),
    ("empty-old", ".txt", b"", b"new\n"),
    ("empty-new", ".txt", b"gone\r\n", b""),
    ("identical-crlf", ".txt", b"same\r\n", b"same\r\n"),
    ("blank-spaces", ".txt", b"a \nb\n", b"a\nb \n"),
    ("xml-compact", ".xml", b'<?xml version="1.0"?><a><b>1</b><c>2</c></a>',
     b'<?xml version="1.0"?><a><b>1</b><c>3</c></a>'),
    ("xml-indented", ".xml", b"<a>\n  <b>1</b>\n  <c>2</c>\n</a>\n", b"<a>\n  <b>1</b>\n  <c>3</c>\n</a>\n"),
    ("xml-declared-compact", ".xml", DECL + b"<a><b>1</b><c>2</c></a>", DECL + b"<a><b>1</b><c>3</c></a>\n"),
    ("xml-declared-indented", ".xml", DECL + b"\n<a>\n    <b>1</b>\n</a>\n", DECL + b"\n<a>\n    <b>2</b>\n</a>\n"),
    ("xml-crlf", ".xml", b"<a>\r\n\t<b/>\r\n</a>\r\n", b"<a>\r\n\t<b/>\r\n\t<c/>\r\n</a>\r\n"),
    ("xml-mark", ".xcu", BOM8 + b"<r>\n <x>\xc3\xa9</x>\n</r>", BOM8 + b"<r>\n <x>e</x>\n</r>"),
]

# (name, extension, ancestor, left, right)
TRIPLES = [
    ("crlf-far", ".txt", b"1\n2\n3\n4\n5\n6\n7\n8\n", b"1\r\n2\n3\n4\n5\n6\n7\n8\n",
     b"1\n2\n3\n4\n5\n6\n7\nEIGHT\n"),
    ("all-crlf", ".txt", b"a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n", b"A\r\nb\r\nc\r\nd\r\ne\r\nf\r\n",
     b"a\r\nb\r\nc\r\nd\r\ne\r\nF\r\n"),
    ("mark-left", ".txt", BOM8 + "é\n1\n2\n3\n4\n".encode(), BOM8 + "é\n1\n2\n3\n4\nfive\n".encode(),
     BOM8 + "é\nONE\n1\n2\n3\n4\n".encode()),
    ("latin1", ".txt", b"\xe9t\xe9\n1\n2\n3\n4\n", b"\xe9t\xe9\n1\n2\n3\n4\n5\n", b"ETE\n1\n2\n3\n4\n"),
    ("no-final-end", ".txt", b"a\nb\nc\nd\ne", b"A\nb\nc\nd\ne", b"a\nb\nc\nd\nE"),
    ("lone-cr", ".txt", b"a\rb\n1\n2\n3\n4\nz\n", b"a\rB\n1\n2\n3\n4\nz\n", b"a\rb\n1\n2\n3\n4\nZ\n"),
    ("utf16", ".txt", utf16("a\r\nb\r\nc\r\nd\r\ne\r\n"), utf16("A\r\nb\r\nc\r\nd\r\ne\r\n"),
     utf16("a\r\nb\r\nc\r\nd\r\nE\r\n")),
    ("xml-indented", ".xml", b"<a>\n  <b>1</b>\n  <c>2</c>\n  <d>3</d>\n  <e>4</e>\n</a>\n",
     b"<a>\n  <b>one</b>\n  <c>2</c>\n  <d>3</d>\n  <e>4</e>\n</a>\n",
     b"<a>\n  <b>1</b>\n  <c>2</c>\n  <d>3</d>\n  <e>four</e>\n</a>\n"),
    ("xml-indented-declared", ".xml", DECL + b"\n<a>\n  <b>1</b>\n  <c>2</c>\n  <d>3</d>\n  <e>4</e>\n</a>\n",
     DECL + b"\n<a>\n  <b>one</b>\n  <c>2</c>\n  <d>3</d>\n  <e>4</e>\n</a>\n",
     DECL + b"\n<a>\n  <b>1</b>\n  <c>2</c>\n  <d>3</d>\n  <e>four</e>\n</a>\n"),
]

# Triples with the merge they give: compact XML, which the pretty-print filter takes apart
# and the compact filter puts together again, and sides whose encodings differ (the merge
# takes the left side's): (name, extension, ancestor, left, right, expected result).
EXPECTED_TRIPLES = [
    ("mark-added", ".txt", "é\n1\n2\n3\n4\n".encode(), BOM8 + "é\n1\n2\n3\n4\nfive\n".encode(),
     BOM8 + "é\nONE\n1\n2\n3\n4\n".encode(), BOM8 + "é\nONE\n1\n2\n3\n4\nfive\n".encode()),
    ("latin1-left", ".txt", b"\xe9\n1\n2\n3\n", b"\xe9\n1\n2\n3\nfour\n", "é\n1\n2\n3\n".encode(),
     b"\xe9\n1\n2\n3\nfour\n"),
    ("xml-compact", ".xml", DECL + b"<a><b>1</b><c>2</c><d>3</d><e>4</e></a>",
     DECL + b"<a><b>one</b><c>2</c><d>3</d><e>4</e></a>", DECL + b"<a><b>1</b><c>2</c><d>3</d><e>four</e></a>",
     DECL + b"<a><b>one</b><c>2</c><d>3</d><e>four</e></a>"),
]

ENDS = [b"\n", b"\r\n", b"\r"]
WORDS = ["alpha", "beta", "gamma", "caf\u00e9", "\u0436\u0443\u043a", "tab\there", "  lead", "trail  ", ""]


def encode(text, kind):
    if kind == "latin1":
        return text.encode("latin-1", "replace")
    if kind == "utf8":
        return text.encode()
    if kind == "utf8-mark":
        return BOM8 + text.encode()
    return utf16(text)


def random_lines(rng, count):
    return [rng.choice(WORDS) + " " + str(rng.randrange(100)) for _ in range(count)]


def join(rng, lines, end, mixed, final):
    out = ""
    for i, line in enumerate(lines):
        e = rng.choice(ENDS) if mixed else end
        if rng.randrange(12) == 0:
            line = line[:1] + "\r" + line[1:]  # a lone CR inside the line
        out += line + (e.decode() if i + 1 < len(lines) or final else "")
    return out


def mutate(rng, lines):
    out = []
    for line in lines:
        pick = rng.randrange(10)
        if pick == 0:
            continue
        out.append(line + " changed" if pick == 1 else line)
        if pick == 2:
            out.append("inserted " + str(rng.randrange(1000)))
    return out


def random_pair(rng):
    lines = random_lines(rng, rng.randrange(1, 30))
    end = rng.choice(ENDS)
    kind = rng.choice(["latin1", "utf8", "utf8-mark", "utf16"])
    mixed = rng.randrange(3) == 0
    old = join(rng, lines, end, mixed, rng.randrange(3) != 0)
    how = rng.randrange(4)
    if how == 0:  # line ends only
        new = join(rng, lines, rng.choice(ENDS), mixed, rng.randrange(3) != 0)
        return encode(old, kind), encode(new, kind)
    if how == 1:  # encoding or mark only
        other = rng.choice([k for k in ["latin1", "utf8", "utf8-mark", "utf16"] if k != kind])
        return encode(old, kind), encode(old, other)
    new = join(rng, mutate(rng, lines), end, mixed, rng.randrange(3) != 0)
    return encode(old, kind), encode(new, kind if how == 2 else rng.choice(["utf8", "latin1"]))


def random_triple(rng):
    # Changes at separate places on each side (often merged cleanly), one encoding and
    # line end per triple, sometimes a line-end change on one side.
    kind = rng.choice(["latin1", "utf8", "utf8-mark", "utf16"])
    end = rng.choice([b"\n", b"\r\n"])
    lines = ["line %d %s" % (i, rng.choice(WORDS)) for i in range(rng.randrange(8, 40))]
    left, right = list(lines), list(lines)
    for i in range(len(lines)):
        if i % 8 == 1 and rng.randrange(2):
            left[i] = lines[i] + " left"
        if i % 8 == 5 and rng.randrange(2):
            right[i] = lines[i] + " right"
    final = rng.randrange(4) != 0

    def text(ls, e=end):
        return encode("".join(l + e.decode() for l in ls)[: None if final else -len(e)], kind)

    r_end = end if rng.randrange(4) else (b"\r\n" if end == b"\n" else b"\n")
    return text(lines), text(left), text(right, r_end)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    root = sys.argv[1]
    rng = random.Random(111)
    pairs = list(PAIRS) + [("random%02d" % i, ".txt") + random_pair(rng) for i in range(60)]
    for n, (name, ext, old, new) in enumerate(pairs):
        folder = os.path.join(root, "p%03d-%s" % (n, name))
        write(os.path.join(folder, "old", "f" + ext), old)
        write(os.path.join(folder, "new", "f" + ext), new)
    triples = list(TRIPLES) + [("random%02d" % i, ".txt") + random_triple(rng) for i in range(40)]
    for n, (name, ext, o, l, r) in enumerate(triples):
        folder = os.path.join(root, "t%03d-%s" % (n, name))
        write(os.path.join(folder, "o" + ext), o)
        write(os.path.join(folder, "l" + ext), l)
        write(os.path.join(folder, "r" + ext), r)
    for n, (name, ext, o, l, r, x) in enumerate(EXPECTED_TRIPLES):
        folder = os.path.join(root, "e%03d-%s" % (n, name))
        for prefix, data in (("o", o), ("l", l), ("r", r), ("x", x)):
            write(os.path.join(folder, prefix + ext), data)


if __name__ == "__main__":
    main()
