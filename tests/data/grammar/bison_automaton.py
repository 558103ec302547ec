#!/usr/bin/env python3
"""Prints the automaton of bison's XML report (--xml) state by state, keyed by kernel.

Per state one line: "KERNEL<TAB>SHIFTS<TAB>GOTOS<TAB>REDUCTIONS", where KERNEL lists its
kernel items "rule.dot" (dot > 0, or the start item 0.0) sorted and comma-joined; SHIFTS
"token>KERNEL" and GOTOS "nonterminal>KERNEL" name targets by their kernels; REDUCTIONS
"rule:token,token" list the look-aheads of each enabled reduction. Tokens are written as
their codes: tN is N, $end is 0. The shift of $end and the acceptance are left out (they
are where bison's extra end state differs). The first line is the state count.
"""
import sys
import xml.etree.ElementTree as ET


def code(symbol):
    if symbol == "$end":
        return 0
    return int(symbol[1:]) if symbol[:1] == "t" and symbol[1:].isdigit() else symbol


def main():
    root = ET.parse(sys.argv[1]).getroot()
    states = root.find("automaton").findall("state")
    kernels = {}
    for state in states:
        items = []
        for item in state.find("itemset").findall("item"):
            rule, dot = item.get("rule-number"), item.get("dot")
            if dot != "0" or rule == "0":
                items.append((int(rule), int(dot)))
        kernels[state.get("number")] = ",".join("%d.%d" % i for i in sorted(items))
    print(len(states))
    for state in states:
        shifts, gotos, reductions = [], [], {}
        actions = state.find("actions")
        for transition in actions.find("transitions").findall("transition"):
            symbol, target = transition.get("symbol"), kernels[transition.get("state")]
            if transition.get("type") == "shift":
                if symbol != "$end":
                    shifts.append(str(code(symbol)) + ">" + target)
            else:
                gotos.append(symbol + ">" + target)
        for reduction in actions.find("reductions").findall("reduction"):
            if reduction.get("enabled") != "true" or reduction.get("rule") == "accept":
                continue
            reductions.setdefault(int(reduction.get("rule")), []).append(
                code(reduction.get("symbol")))
        reduced = ["%d:%s" % (r, ",".join(str(t) for t in sorted(ts, key=str)))
                   for r, ts in sorted(reductions.items())]
        print("\t".join([kernels[state.get("number")], ";".join(sorted(shifts)),
                         ";".join(sorted(gotos)), ";".join(reduced)]))


if __name__ == "__main__":
    main()
