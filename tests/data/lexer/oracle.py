#!/usr/bin/env python3
"""Random texts over the test lexer's alphabet and their tokens, by a regular expression of
the same small language. One case per line:
  <encoding> <text hex> <character boundaries in code units> <tokens as end:result>
A character that starts no token gives <its start>:-1 and is skipped."""
import random
import re
import sys

LANGUAGE = re.compile('([a-z\u00d8\u00e9\u00fe\U0001F600][a-z0-9\u00d8\u00e9\u00fe\U0001F600]*)'
                      '|([0-9]+)|([ \u2028\u00ff]+)|(\\+)')
RESULTS = [1, 2, 3, 5]
ALPHABET = ['a', 'z', 'q', '0', '9', ' ', '+', '#', '\u00e9', '\u00d8', '\u00fe', '\u2028',
            '\u00ff', '\U0001F600', '\u20ac']
ENCODINGS = [(65001, 'utf-8', 1), (65563, 'utf-16-le', 2), (65564, 'utf-16-be', 2),
             (65565, 'utf-32-le', 4)]


def units(text, codec, size):
    return len(text.encode(codec)) // size


def main():
    count = int(sys.argv[1])
    rng = random.Random(int(sys.argv[2]))
    for n in range(count):
        text = ''.join(rng.choice(ALPHABET) for _ in range(rng.randint(0, 24)))
        number, codec, size = ENCODINGS[n % len(ENCODINGS)]
        bounds = [units(text[:i], codec, size) for i in range(len(text) + 1)]
        tokens = []
        i = 0
        while i < len(text):
            m = LANGUAGE.match(text, i)
            if m and m.end() > i:
                result = RESULTS[m.lastindex - 1]
                i = m.end()
                tokens.append('%d:%d' % (bounds[i], result))
            else:
                tokens.append('%d:-1' % bounds[i])
                i += 1
        print(number, text.encode(codec).hex() or '-', ','.join(map(str, bounds)),
              ','.join(tokens) or '-')


main()
