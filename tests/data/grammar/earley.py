"""Earley recognizer: the second oracle of the generalized parser's tests.

Input (argv[1]): lines "G <grammar>" set the grammar, written "N1: N2 t1 | ; N2: t3;" (the
first non-terminal is the start, tN is token N); lines "S <token numbers>" are strings to
recognize with the grammar last set. Output: one line per string, 1 when the grammar derives
it, else 0. Empty rules and cycles are handled (nullable non-terminals complete at once).
"""
import sys


def parse_grammar(text):
    rules = {}
    order = []
    for part in text.split(";"):
        if ":" not in part:
            continue
        head, body = part.split(":", 1)
        head = head.strip()
        if head not in rules:
            rules[head] = []
            order.append(head)
        for alternative in body.split("|"):
            rules[head].append(tuple(alternative.split()))
    return order[0], rules


def nullable_set(rules):
    nullable = set()
    changed = True
    while changed:
        changed = False
        for head, alternatives in rules.items():
            if head in nullable:
                continue
            if any(all(symbol in nullable for symbol in alt) for alt in alternatives):
                nullable.add(head)
                changed = True
    return nullable


def recognize(start, rules, nullable, tokens):
    words = ["t%d" % t for t in tokens]
    sets = [[] for _ in range(len(words) + 1)]
    seen = [set() for _ in range(len(words) + 1)]

    def add(k, item):
        if item not in seen[k]:
            seen[k].add(item)
            sets[k].append(item)

    for alt in rules[start]:
        add(0, (start, alt, 0, 0))
    for k in range(len(words) + 1):
        i = 0
        while i < len(sets[k]):
            head, alt, dot, origin = sets[k][i]
            i += 1
            if dot < len(alt):
                symbol = alt[dot]
                if symbol in rules:
                    for sub in rules[symbol]:
                        add(k, (symbol, sub, 0, k))
                    if symbol in nullable:
                        add(k, (head, alt, dot + 1, origin))
                elif k < len(words) and words[k] == symbol:
                    add(k + 1, (head, alt, dot + 1, origin))
            else:
                for h2, a2, d2, o2 in list(sets[origin]):
                    if d2 < len(a2) and a2[d2] == head:
                        add(k, (h2, a2, d2 + 1, o2))
    return any(h == start and d == len(a) and o == 0 for h, a, d, o in sets[len(words)])


def main():
    start = rules = nullable = None
    out = []
    with open(sys.argv[1]) as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("G "):
                start, rules = parse_grammar(line[2:])
                nullable = nullable_set(rules)
            elif line.startswith("S"):
                tokens = [int(t) for t in line[1:].split()]
                out.append("1" if recognize(start, rules, nullable, tokens) else "0")
    print("\n".join(out))


main()
