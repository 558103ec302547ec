#!/usr/bin/env python3
"""Reference nullable and FIRST sets by the textbook fixed point.

Reads grammar files in the form the grammar tests write for bison ("%token t1 t2",
"%%", then "N1: N2 t1 | %empty ;" per non-terminal) and prints, per file and
non-terminal, "file name nullable first,terminals".
"""
import sys


def read_grammar(path):
    text = open(path, encoding="utf-8").read()
    body = text.split("%%", 1)[1]
    rules = {}
    order = []
    for definition in body.split(";"):
        if ":" not in definition:
            continue
        head, alternatives = definition.split(":", 1)
        head = head.strip()
        order.append(head)
        rules[head] = [
            [w for w in alt.split() if w != "%empty"] for alt in alternatives.split("|")
        ]
    return order, rules


def analyse(rules):
    nullable = {name: False for name in rules}
    first = {name: set() for name in rules}
    changed = True
    while changed:
        changed = False
        for name, alternatives in rules.items():
            for alt in alternatives:
                all_nullable = True
                for symbol in alt:
                    if symbol in rules:
                        if not first[symbol] <= first[name]:
                            first[name] |= first[symbol]
                            changed = True
                        if not nullable[symbol]:
                            all_nullable = False
                            break
                    else:
                        if symbol not in first[name]:
                            first[name].add(symbol)
                            changed = True
                        all_nullable = False
                        break
                if all_nullable and not nullable[name]:
                    nullable[name] = True
                    changed = True
    return nullable, first


def main():
    for path in sys.argv[1:]:
        order, rules = read_grammar(path)
        nullable, first = analyse(rules)
        for name in order:
            print(path, name, int(nullable[name]), ",".join(sorted(first[name])) or "-")


if __name__ == "__main__":
    main()
