#!/usr/bin/python3
"""Model of a folder resolution command over plain items: the rules overlay, the offer's test
and the apply step, then the Undo that replaces. Reads the cases the test dumps and prints
"ok", or every item whose state after Do or after Undo differs from the model."""
import sys

NONE = (0, 5)
UNKNOWN = 12
COMMAND_SERIAL = 100


def parse_rules(text):
    return [tuple(int(x) for x in r.split(":")) for r in text.split()]


def parse_state(text):
    rules, rest = text.split("|")
    action, result, _, ignored = rest.split()
    return {"rules": parse_rules(rules), "action": tuple(int(x) for x in action.split(":")),
            "result": tuple(int(x) for x in result.split(":")), "ignored": ignored == "1"}


def is_empty(rules):
    return all(r[0] == 0 for r in rules)


def merge(own, offer):
    if is_empty(offer):
        return [NONE] * 9
    own = list(own)
    if offer[0][0] == 0 and own[0][0] != 0:
        own = [NONE] + [own[0]] * 8
    return [o if o[0] != 0 else r for r, o in zip(own, offer)]


def get_rule(rules, situation):
    if rules[0][0] != 0 or situation == UNKNOWN:
        return rules[0]
    return rules[situation]


def differs_from_rule(rules, rule):
    if rules[0] != rule:
        return True
    if rules[0][0] != 0:
        return False
    return any(r != rule for r in rules[1:])


def applicable(item, serial, keep_user, keep_result, allow, force):
    if COMMAND_SERIAL < serial:
        return False
    if force:
        return True
    if item["ignored"]:
        return allow
    if item["action"][0] != 0 and not keep_user:
        return False
    if item["result"][0] != 0 and not keep_result:
        return False
    return True


def main(path):
    failures = []
    rnd = None
    for line in open(path):
        words = line.split(" ", 1)
        if words[0] == "round":
            offer_text, flags = words[1].split("|")
            ignored, ask_r, ask_w, allow, stored = (int(x) for x in flags.split())
            offer = parse_rules(offer_text)
            keep_user = ask_r == 1 or is_empty(offer)
            rnd = {"offer": offer, "ignored": ignored == 1, "keep_user": keep_user,
                   "keep_result": ask_w == 1, "allow": allow == 1, "stored": stored == 1,
                   "items": [], "line": line.strip()}
            continue
        head_words = line.split("|")[0].split()
        situation, serial = int(head_words[1]), int(head_words[2])
        parts = line.rstrip("\n").split(" | ")
        before, done, undone = (parse_state(p) for p in (parts[1] + "|" + parts[2],
                                                          parts[3] + "|" + parts[4],
                                                          parts[5] + "|" + parts[6]))
        rnd["items"].append((situation, serial, before, done, undone))
        # Do
        item = dict(before)
        item["rules"] = merge(before["rules"], rnd["offer"])
        visible = False
        if applicable(before, serial, rnd["keep_user"], rnd["keep_result"], rnd["allow"], False):
            visible = (rnd["ignored"] != before["ignored"] or before["result"][0] != 0 or
                       differs_from_rule(item["rules"], before["action"]))
            if situation != UNKNOWN:
                item["action"] = get_rule(item["rules"], situation)
            item["ignored"] = rnd["ignored"]
            item["result"] = NONE
        rnd.setdefault("visible", False)
        rnd["visible"] = rnd["visible"] or visible
        if item != done:
            failures.append("Do: %s: %s\n  expected %s\n  got      %s" % (rnd["line"], line.strip(), item, done))
        # Undo (only when the command was kept)
        expected = dict(done)
        if rnd["stored"]:
            expected["rules"] = before["rules"]
            if applicable(done, serial, False, False, False, True):
                expected["action"] = before["action"]
                expected["ignored"] = before["ignored"]
                expected["result"] = before["result"]
        if expected != undone:
            failures.append("Undo: %s: %s\n  expected %s\n  got      %s" % (rnd["line"], line.strip(), expected, undone))
        if len(rnd["items"]) == 24 and rnd["visible"] != rnd["stored"]:
            failures.append("stored: %s, model %s" % (rnd["line"], rnd["visible"]))
    print("\n".join(failures) if failures else "ok")


main(sys.argv[1])
