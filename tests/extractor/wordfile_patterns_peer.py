#!/usr/bin/env python3
"""Runs the wordfile reader's 33 patterns with Python's re (IGNORECASE, re.match: anchored at
the first character) over every line of a file. Prints one line per pattern and line:
"<pattern> <line> N" for no match, "<pattern> <line> M <group0> <group1> ..." for a match,
each group as the hexadecimal bytes of its UTF-8 text ("." for an empty text) or "-" when
it did not take part. The patterns are transcribed here independently of the C++ table."""
import re
import sys

PATTERNS = [
    # line patterns
    r'/C([0-9]+)("([^"]+)")*',
    r'/Delimiters ?= ?(.+)?',
    r'/Function String [1-9]*\s*= ?"?(.+)?"?',
    r'/Member String = ?"?(.+)"?',
    r'/Label String = ?"?(.+)?"?',
    r'/Variable String = ?"?(.+)?"?',
    r'/Regexp Type = ([^\s]+)',
    r'((/Indent ?Strings)|(/Unindent ?Strings)|(/Ignore ?Strings))( SOL)? ?=',
    r'/Open (Comment) Fold Strings\s*= ?|/Close (Comment) Fold Strings\s*= ?|/Open Fold Strings\s*= ?|/Close Fold Strings\s*= ?|/Ignore Fold Strings\s*= ?',
    r'/Marker Characters = "([^"]*)"',
    r'\*\*(.+)',
    r'/Open Brace Strings = |/Close Brace Strings =',
    # inside lines
    r'(?:\s*|,)"([^"]+)"',
    r'(/[^A-Za-z]+)',
    # settings
    r'L([0-9]+)\s?("([^"]+)")?',
    r'Line Comment = (.[^\s]{0,18})',
    r'Line Comment Alt = ([^ ]{0,5})',
    r'Line Comment Preceding Chars = \[(([^^\]]|\^.)+)\]',
    r'Line Comment Valid Columns =( \[(([0-9]|-|,)+)\])?',
    r'Line Comment Num = ([1-5])',
    r'Block Comment (On|Off) ?(Alt )?= ?([^ ]{0,19})',
    r'File Extensions = (.+)$',
    r'File Names = (.+)$',
    r'String ?Chars?\s?=\s?(.[^\s]{0,3})',
    r'(Nocase)|case',
    r'Noquote',
    r'(EnableMLS)|DisableMLS',
    r'((Colors ?(Back|Auto Back)?)|Font Style) = ([0-9]|,)+',
    r'String Literal Prefix = (.)',
    r'([^\s]+_LANG)',
    r'(EnableSpellasYouType)',
    r'NestBlockComments',
    r'Escape Char = ?(.)',
]


def show(text):
    if text is None:
        return '-'
    return text.encode('utf-8').hex() or '.'


def main():
    assert len(PATTERNS) == 33
    with open(sys.argv[1], encoding='utf-8') as f:
        lines = f.read().split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    compiled = [re.compile(p, re.IGNORECASE) for p in PATTERNS]
    for p, expression in enumerate(compiled):
        for n, line in enumerate(lines):
            m = expression.match(line)
            if m is None:
                print(p, n, 'N')
            else:
                groups = [m.group(0)] + list(m.groups())
                print(p, n, 'M', ' '.join(show(g) for g in groups))


main()
