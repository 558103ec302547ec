#!/usr/bin/python3
"""The paths a copy onto a folder changed, as lines "copy P", "mkdir P" and "delete P" sorted.

  copy_path_sets.py snapshot DIR STATE   records DIR's items (kind, size, date, SHA-1) in STATE
  copy_path_sets.py changes STATE DIR    what changed in DIR since STATE
  copy_path_sets.py rsync < LISTING      the same from `rsync -n -i` (itemised changes)
"""
import hashlib
import json
import os
import sys


def snapshot(folder):
    items = {}
    for top, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(top, name)
            relative = os.path.relpath(path, folder)
            status = os.lstat(path)
            if os.path.islink(path):
                items[relative] = ['l', os.readlink(path)]
            elif os.path.isdir(path):
                items[relative] = ['d']
            else:
                with open(path, 'rb') as f:
                    digest = hashlib.sha1(f.read()).hexdigest()
                items[relative] = ['f', status.st_size, status.st_mtime_ns, digest]
    return items


def changes(before, after):
    lines = set()
    for path, item in before.items():
        if path not in after or after[path][0] != item[0]:
            lines.add('delete ' + path)
    for path, item in after.items():
        old = before.get(path)
        if old is not None and old[0] == item[0] and (item[0] != 'f' or old == item):
            continue
        lines.add(('mkdir ' if item[0] == 'd' else 'copy ') + path)
    return lines


def from_rsync(listing):
    lines = set()
    for line in listing.splitlines():
        if line.startswith('*deleting '):
            lines.add('delete ' + line[len('*deleting '):].strip().rstrip('/'))
            continue
        code, _, path = line.partition(' ')
        path = path.rstrip('/')
        if code.startswith('>f'):
            lines.add('copy ' + path)
        elif code.startswith('cd'):
            lines.add('mkdir ' + path)
    return lines


def main():
    if sys.argv[1] == 'snapshot':
        with open(sys.argv[3], 'w') as out:
            json.dump(snapshot(sys.argv[2]), out)
        return
    if sys.argv[1] == 'changes':
        with open(sys.argv[2]) as state:
            lines = changes(json.load(state), snapshot(sys.argv[3]))
    else:
        lines = from_rsync(sys.stdin.read())
    for line in sorted(lines):
        print(line)


if __name__ == '__main__':
    main()
