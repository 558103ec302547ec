# The model of the comparison tree's association of side children: reads a trace of side
# listings and side changes and prints, after the listing and after every change, the
# children (key, and the sides each node holds) and the counts of additions and removals
# the comparison request reports.
import sys

keep_empty = False
nodes = {}  # key -> list of nodes, each a dict side -> object id
key_of = {}  # object id -> key
added = 0
removed = 0


def add(side, obj, count):
    global added
    key = key_of[obj]
    group = nodes.setdefault(key, [])
    for node in group:
        if side not in node:
            node[side] = obj
            return
    group.append({side: obj})
    if count:
        added += 1


def take_out(side, node, group, count):
    global removed
    if list(node.keys()) == [side] and not keep_empty:
        group.remove(node)
        if count:
            removed += 1
    else:
        del node[side]


def remove(side, obj):
    key = key_of[obj]
    group = nodes[key]
    node = next(n for n in group if n.get(side) == obj)
    take_out(side, node, group, True)
    if not group:
        del nodes[key]


def renew(side, objs, count):
    new = {}
    for obj in objs:
        new.setdefault(key_of[obj], []).append(obj)
    for key in sorted(set(nodes) | set(new)):
        wanted = list(new.get(key, []))
        group = nodes.setdefault(key, [])
        for node in list(group):
            if side not in node:
                continue
            if node[side] in wanted:
                wanted.remove(node[side])
            else:
                take_out(side, node, group, count)
        for obj in wanted:
            add(side, obj, count)
        if not group:
            del nodes[key]


def state():
    parts = []
    for key in sorted(nodes):
        for node in nodes[key]:
            parts.append(key + ":" + "".join(str(s) for s in sorted(node)))
    return "".join(p + " " for p in parts) + "| %d %d" % (added, removed)


def objects(words):
    ids = []
    for i in range(0, len(words), 2):
        key_of[words[i]] = words[i + 1].lower()
        ids.append(words[i])
    return ids


with open(sys.argv[1], encoding="utf-8") as trace:
    for line in trace:
        words = line.split()
        op = words[0]
        if op == "keep":
            keep_empty = words[1] == "1"
            continue
        side = int(words[1])
        if op == "init":
            renew(side, objects(words[2:]), False)
            if side == 1:
                print(state())
            continue
        if op == "add":
            add(side, objects(words[2:])[0], True)
        elif op == "remove":
            remove(side, words[2])
        elif op == "renew":
            renew(side, objects(words[2:]), True)
        print(state())
