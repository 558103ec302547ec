#!/usr/bin/env python3
"""Generates the script lexer's tables from the readable description of its token forms
below, and the identifier and format-control bitmaps from the Unicode Character Database
(Debian's unicode-data package, /usr/share/unicode/UnicodeData.txt).

Writes Zub/zublib/script/ZubScriptLexerTables.inc (committed; the build does not run
this script):
  - per mode: the 256-entry class map, the transition matrix (signed bytes: e >= 0 next
    state, -1 no transition, e <= -2 take the character and accept terminal -e - 2; the
    last column is the accept column), the row width;
  - the 59 terminal actions (kind in the low 16 bits and the token code in the high 16
    bits of the first word, the target mode in the second);
  - the identifier-start, identifier-part and format-control sets: 32 pages of 2048 code
    points, a page absent or a 256-byte bitmap (bit c % 8 of byte (c / 8) % 256).

The automaton is built by subset construction and minimised; the runtime takes the longest
match along its path and never backs up to an earlier accepting state, so a prefix that is
not itself a token (such as «1e») is a lexical error.

Usage: gen-script-lexer.py [UnicodeData.txt] [output file]
"""

import sys

# ---- Character classes ---------------------------------------------------------------
# Class inputs are bytes: code points up to 254 themselves, larger ones the representative
# of the classifier (10 line feed, 32 space, 122 letter, 128 other, 255 identifier part).


def normal_classes():
    m = [39] * 256  # '#', '@', '`', 0x7F-0x9F, 0xA1-0xFE and whatever is not listed
    for c in list(range(0x00, 0x09)) + list(range(0x0E, 0x20)):
        m[c] = 0
    for c in (0x09, 0x0B, 0x0C, 0x20, 0xA0):
        m[c] = 1
    m[0x0A], m[0x0D] = 2, 3
    m[ord('!')], m[ord('"')] = 4, 5
    for i, c in enumerate("%&'()*+,-./"):
        m[ord(c)] = 7 + i
    for c in "$_GHIJKLMNOPQRSTUVWYZghijklmnopqrstvwyz":
        m[ord(c)] = 6
    m[ord('0')] = 18
    for c in "1234567":
        m[ord(c)] = 19
    for c in "89":
        m[ord(c)] = 36
    for i, c in enumerate(":;<=>?[\\]^{|}~"):
        m[ord(c)] = 20 + i
    m[0xFF], m[ord('u')] = 34, 35
    for c in "Ee":
        m[ord(c)] = 37
    for c in "Xx":
        m[ord(c)] = 38
    for c in "ABCDFabcdf":
        m[ord(c)] = 40
    return m


def regexp_classes():
    m = [0] * 256
    m[0x0A] = m[0x0D] = 1
    m[ord('\\')], m[ord('/')] = 2, 3
    for c in "$_GHIJKLMNOPQRSTUVWXYZghijklmnopqrstvwxyz":
        m[ord(c)] = 4
    for c in "0123456789":
        m[ord(c)] = 5
    m[ord('u')] = 6
    for c in "ABCDEFabcdef":
        m[ord(c)] = 7
    m[0xFF] = 8
    return m


# ---- Expressions over class sets (NFA fragments) ---------------------------------------

class Nfa:
    def __init__(self):
        self.edges = []   # per state: list of (frozenset of classes or None for epsilon, target)
        self.accept = {}  # state -> terminal

    def state(self):
        self.edges.append([])
        return len(self.edges) - 1


# An expression is a function (nfa, start) -> end state.
def cls(*classes):
    s = frozenset(classes)

    def build(nfa, start):
        end = nfa.state()
        nfa.edges[start].append((s, end))
        return end
    return build


def seq(*parts):
    def build(nfa, start):
        for p in parts:
            start = p(nfa, start)
        return start
    return build


def alt(*parts):
    def build(nfa, start):
        end = nfa.state()
        for p in parts:
            s = nfa.state()
            nfa.edges[start].append((None, s))
            nfa.edges[p(nfa, s)].append((None, end))
        return end
    return build


def star(part):
    def build(nfa, start):
        loop = nfa.state()
        nfa.edges[start].append((None, loop))
        nfa.edges[part(nfa, loop)].append((None, loop))
        return loop
    return build


def plus(part):
    return seq(part, star(part))


def opt(part):
    return alt(part, seq())


def all_but(count, *excluded):
    return cls(*[c for c in range(count) if c not in excluded])


# ---- Token forms of the normal mode (41 classes) -------------------------------------

N = normal_classes()
NORMAL_COUNT = 41


def ch(c):
    return cls(N[ord(c)])


def text(t):
    return seq(*[ch(c) for c in t])


ZERO, ONE_TO_SEVEN, EIGHT_NINE = 18, 19, 36
LETTER_CLASSES = (6, 35, 37, 38, 40)
HEX = cls(ZERO, ONE_TO_SEVEN, EIGHT_NINE, 37, 40)
DIGIT = cls(ZERO, ONE_TO_SEVEN, EIGHT_NINE)
UNICODE_ESCAPE = seq(ch('\\'), ch('u'), HEX, HEX, HEX, HEX)
IDENT_START = alt(cls(*LETTER_CLASSES), UNICODE_ESCAPE)
IDENT_PART = alt(cls(*LETTER_CLASSES, ZERO, ONE_TO_SEVEN, EIGHT_NINE, 34), UNICODE_ESCAPE)
EXPONENT = seq(cls(37), opt(cls(N[ord('+')], N[ord('-')])), plus(DIGIT))
DECIMAL = seq(cls(ONE_TO_SEVEN, EIGHT_NINE), star(DIGIT))
INTEGER_PART = alt(seq(cls(ZERO), star(DIGIT)), DECIMAL)


def string_form(quote):
    q = N[ord(quote)]
    body = alt(all_but(NORMAL_COUNT, q, N[ord('\\')], 2, 3, 0),
               seq(ch('\\'), all_but(NORMAL_COUNT, 2, 3)))
    # Every prefix is a string token: an unterminated string ends before the line break,
    # the control character or the end of text, and the parser reports it.
    return seq(cls(q), star(body), opt(alt(cls(q), ch('\\'))))


PUNCTUATORS = [":", ";", ",", ".", "}", "{", "]", "[", ")", "(", "?", "=", "-=", "+=",
               "%=", "/=", "*=", "&=", "|=", ">>>=", ">>=", "<<=", "^=", "%", "*", "/",
               "-", "--", "++", "+", "!=", "^", "~", "!", "!==", "===", "==", ">=", "<=",
               ">>>", ">>", ">", "<<", "<", "&&", "&", "||", "|"]
PUNCTUATOR_CODES = [22, 21, 23, 24, 19, 20, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
                    37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 66, 53,
                    54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65]

NOT_LINE_END = all_but(NORMAL_COUNT, 2, 3)
BLOCK_COMMENT = seq(ch('/'), ch('*'),
                    star(alt(all_but(NORMAL_COUNT, N[ord('*')]),
                             seq(plus(ch('*')), all_but(NORMAL_COUNT, N[ord('*')], N[ord('/')])))),
                    plus(ch('*')), ch('/'))

# Terminal number -> (form, token code, kind); kind 0 without text, 1 with text, 6 skipped.
NORMAL_FORMS = {}
for i, (p, code) in enumerate(zip(PUNCTUATORS, PUNCTUATOR_CODES)):
    NORMAL_FORMS[1 + i] = (text(p), code, 0)
NORMAL_FORMS.update({
    49: (seq(IDENT_START, star(IDENT_PART)), 78, 1),
    50: (alt(seq(INTEGER_PART, ch('.'), star(DIGIT), opt(EXPONENT)),
             seq(ch('.'), plus(DIGIT), opt(EXPONENT)),
             seq(INTEGER_PART, EXPONENT)), 79, 1),
    51: (DECIMAL, 80, 1),
    52: (seq(cls(ZERO), star(cls(ZERO, ONE_TO_SEVEN))), 82, 1),
    53: (seq(cls(ZERO), cls(38), plus(HEX)), 83, 1),
    54: (alt(cls(2), cls(3), seq(cls(3), cls(2)), seq(cls(2), cls(3))), 88, 0),
    55: (BLOCK_COMMENT, 90, 0),
    56: (seq(ch('/'), ch('/'), star(NOT_LINE_END)), -1, 6),
    57: (plus(cls(1)), -1, 6),
    58: (alt(string_form('"'), string_form("'")), 81, 1),
})

# ---- Token form of the regular-expression mode (9 classes) ---------------------------

R = regexp_classes()
REGEXP_COUNT = 9
R_HEX = cls(5, 7)
R_ESCAPE = seq(cls(2), all_but(REGEXP_COUNT, 1))
R_UNICODE = seq(cls(2), cls(6), R_HEX, R_HEX, R_HEX, R_HEX)
REGEXP_BODY = seq(alt(all_but(REGEXP_COUNT, 1, 2, 3), R_ESCAPE),
                  star(alt(all_but(REGEXP_COUNT, 1, 2, 3), R_ESCAPE)),
                  cls(3),
                  opt(seq(alt(cls(4, 6, 7), R_UNICODE), star(alt(cls(4, 5, 6, 7, 8), R_UNICODE)))))
REGEXP_FORMS = {0: (REGEXP_BODY, 87, 1)}


# ---- Automaton construction ----------------------------------------------------------

def build_dfa(forms, class_count):
    nfa = Nfa()
    start = nfa.state()
    for terminal, (form, _, _) in forms.items():
        s = nfa.state()
        nfa.edges[start].append((None, s))
        nfa.accept[form(nfa, s)] = terminal

    def closure(states):
        stack, seen = list(states), set(states)
        while stack:
            for label, target in nfa.edges[stack.pop()]:
                if label is None and target not in seen:
                    seen.add(target)
                    stack.append(target)
        return frozenset(seen)

    def accept_of(states):
        terminals = {nfa.accept[s] for s in states if s in nfa.accept}
        if len(terminals) > 1:
            raise SystemExit("terminal conflict: %s" % sorted(terminals))
        return terminals.pop() if terminals else -1

    first = closure([start])
    index = {first: 0}
    order = [first]
    rows = []
    while len(rows) < len(order):
        current = order[len(rows)]
        row = []
        for c in range(class_count):
            targets = [t for s in current for label, t in nfa.edges[s]
                       if label is not None and c in label]
            if not targets:
                row.append(-1)
                continue
            target = closure(targets)
            if target not in index:
                index[target] = len(order)
                order.append(target)
            row.append(index[target])
        rows.append(row)
    accepts = [accept_of(s) for s in order]
    return minimise(rows, accepts)


def minimise(rows, accepts):
    # Moore refinement: states split by accept value, then by their successors' blocks.
    block = list(accepts)
    while True:
        signature = {}
        new_block = []
        for s, row in enumerate(rows):
            key = (block[s], tuple(block[t] if t >= 0 else None for t in row))
            new_block.append(signature.setdefault(key, len(signature)))
        if len(signature) == len(set(block)):
            break
        block = new_block
    # Renumber with the start state first, in order of discovery.
    mapping, order = {}, []
    for s in range(len(rows)):
        if block[s] not in mapping:
            mapping[block[s]] = len(order)
            order.append(s)
    new_rows = [[mapping[block[t]] if t >= 0 else -1 for t in rows[s]] for s in order]
    new_accepts = [accepts[s] for s in order]
    return new_rows, new_accepts


def fold_final_states(rows, accepts):
    # A transition into an accepting state without transitions becomes "take the character
    # and accept" (-terminal - 2); such states then drop out unless the start state is one.
    final = {s for s, row in enumerate(rows) if s != 0 and all(t < 0 for t in row) and accepts[s] >= 0}
    keep = [s for s in range(len(rows)) if s not in final]
    renumber = {s: i for i, s in enumerate(keep)}
    out = []
    for s in keep:
        out.append([(-accepts[t] - 2 if t in final else renumber[t]) if t >= 0 else -1
                    for t in rows[s]] + [accepts[s]])
    return out


def build_mode(forms, class_count, extra_columns):
    rows, accepts = build_dfa(forms, class_count)
    table = fold_final_states(rows, accepts)
    # Optional columns no class uses sit between the classes and the accept column.
    table = [row[:-1] + [-1] * extra_columns + row[-1:] for row in table]
    if len(table) > 127:
        raise SystemExit("too many states for a signed byte: %d" % len(table))
    return table


# ---- Unicode sets --------------------------------------------------------------------

START_CATEGORIES = {"Lu", "Ll", "Lt", "Lm", "Lo", "Nl"}
PART_CATEGORIES = START_CATEGORIES | {"Mn", "Mc", "Nd", "Pc"}
FORMAT_CONTROL = list(range(0x200C, 0x2010)) + list(range(0x202A, 0x202F)) + \
    list(range(0x206A, 0x2070)) + [0xFEFF]


def read_categories(path):
    categories = {}
    range_start = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            code, name, category = int(fields[0], 16), fields[1], fields[2]
            if name.endswith(", First>"):
                range_start = code
                continue
            first = range_start if name.endswith(", Last>") else code
            range_start = None
            for c in range(first, code + 1):
                if c <= 0xFFFF:
                    categories[c] = category
    return categories


def bitmap_pages(members):
    pages = [None] * 32
    for c in members:
        page = c // 2048
        if pages[page] is None:
            pages[page] = [0] * 256
        pages[page][(c // 8) % 256] |= 1 << (c % 8)
    return pages


# ---- Output ----------------------------------------------------------------------------

def c_bytes(values, per_line=16, indent="    "):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append(indent + ", ".join(str(v) for v in values[i:i + per_line]) + ",")
    return "\n".join(lines)


def emit_pages(out, name, pages):
    for i, page in enumerate(pages):
        if page is not None:
            out.append("const std::uint8_t %s_page_%d[256] = {\n%s\n};" % (name, i, c_bytes(page)))
    refs = ", ".join(("%s_page_%d" % (name, i)) if p is not None else "nullptr"
                     for i, p in enumerate(pages))
    out.append("const std::uint8_t* const %s_pages[32] = {%s};\n" % (name, refs))


def main():
    ucd = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/UnicodeData.txt"
    output = sys.argv[2] if len(sys.argv) > 2 else "Zub/zublib/script/ZubScriptLexerTables.inc"
    normal = build_mode(NORMAL_FORMS, NORMAL_COUNT, 1)
    regexp = build_mode(REGEXP_FORMS, REGEXP_COUNT, 0)

    categories = read_categories(ucd)
    start = {c for c, cat in categories.items() if cat in START_CATEGORIES} | {0x24, 0x5F}
    part = start | {c for c, cat in categories.items() if cat in PART_CATEGORIES}

    out = ["// Generated by scripts/gen-script-lexer.py from its token forms and %s; do not edit." % ucd.split("/")[-1],
           "// Included by ZubScriptLexer.cpp inside an anonymous namespace.",
           ""]
    out.append("constexpr int normal_state_count = %d;" % len(normal))
    out.append("constexpr int regexp_state_count = %d;" % len(regexp))
    out.append("const std::uint8_t normal_class_map[256] = {\n%s\n};" % c_bytes(N))
    out.append("const std::uint8_t regexp_class_map[256] = {\n%s\n};" % c_bytes(R))
    out.append("const std::int8_t normal_matrix[%d * %d] = {\n%s\n};" % (
        len(normal), len(normal[0]), "\n".join(c_bytes(row, 43) for row in normal)))
    out.append("const std::int8_t regexp_matrix[%d * %d] = {\n%s\n};" % (
        len(regexp), len(regexp[0]), "\n".join(c_bytes(row, 43) for row in regexp)))
    out.append("const int lexer_widths[2] = {%d, %d};" % (len(regexp[0]), len(normal[0])))
    actions = []
    forms = dict(NORMAL_FORMS)
    forms.update(REGEXP_FORMS)
    for terminal in range(59):
        _, code, kind = forms[terminal]
        actions.append("{0x%08Xu, 0}" % (((code & 0xFFFF) << 16) | kind))
    out.append("const std::uint32_t lexer_actions[59][2] = {\n%s\n};" % c_bytes(actions, 6))
    emit_pages(out, "identifier_start", bitmap_pages(start))
    emit_pages(out, "identifier_part", bitmap_pages(part))
    emit_pages(out, "format_control", bitmap_pages(FORMAT_CONTROL))
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    print("normal mode: %d states, regular-expression mode: %d states; start %d, part %d code points"
          % (len(normal), len(regexp), len(start), len(part)))


if __name__ == "__main__":
    main()
