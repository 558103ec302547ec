#!/usr/bin/python3
"""Two seeded folder trees for folder comparisons: LEFT holds FOLDERS x SUBFOLDERS folders of
FILES files of 0 to MAX_SIZE random bytes; RIGHT is a copy of it in which CHANGED files out of
a hundred differ by one byte, and, with --one-sided, some files and folders exist on one
side only. With --same-dates the right keeps the left's dates (as `cp -a` would), else the
left is dated a day back, so that contents decide.

usage: make_folder_trees.py LEFT RIGHT [--folders N] [--subfolders N] [--files N]
       [--max-size BYTES] [--changed PERCENT] [--one-sided] [--same-dates] [--seed N]
Prints the relative paths of the changed files, one per line."""

import argparse
import os
import random
import shutil


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("left")
    parser.add_argument("right")
    parser.add_argument("--folders", type=int, default=3)
    parser.add_argument("--subfolders", type=int, default=2)
    parser.add_argument("--files", type=int, default=5)
    parser.add_argument("--max-size", type=int, default=8192)
    parser.add_argument("--changed", type=float, default=10.0)
    parser.add_argument("--one-sided", action="store_true")
    parser.add_argument("--same-dates", action="store_true")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)

    files = []
    for f in range(args.folders):
        for s in range(args.subfolders):
            folder = os.path.join("f%03d" % f, "s%02d" % s)
            os.makedirs(os.path.join(args.left, folder), exist_ok=True)
            for n in range(args.files):
                relative = os.path.join(folder, "file%03d.bin" % n)
                size = rng.randint(0, args.max_size)
                with open(os.path.join(args.left, relative), "wb") as out:
                    out.write(rng.randbytes(size))
                files.append((relative, size))
    shutil.copytree(args.left, args.right, copy_function=shutil.copy2)

    changed = []
    for relative, size in files:
        if size == 0 or rng.random() * 100 >= args.changed:
            continue
        path = os.path.join(args.right, relative)
        stat = os.stat(path)
        with open(path, "r+b") as io:
            offset = rng.randrange(size)
            io.seek(offset)
            byte = io.read(1)[0]
            io.seek(offset)
            io.write(bytes([byte ^ 0xFF]))
        # A changed file keeps its size and gets a new date, as an edit would.
        os.utime(path, (stat.st_atime, stat.st_mtime + 60))
        changed.append(relative)

    if args.one_sided:
        with open(os.path.join(args.left, "f000", "left-only.txt"), "w") as out:
            out.write("left\n")
        os.makedirs(os.path.join(args.right, "right-only", "inner"))
        with open(os.path.join(args.right, "right-only", "inner", "x"), "w") as out:
            out.write("x\n")
        if args.files > 0 and args.folders > 1:
            os.remove(os.path.join(args.right, "f001", "s00", "file000.bin"))

    if not args.same_dates:
        for root, dirs, names in os.walk(args.left):
            for name in names + dirs:
                path = os.path.join(root, name)
                stat = os.stat(path)
                os.utime(path, (stat.st_atime - 86400, stat.st_mtime - 86400))
    for relative in sorted(changed):
        print(relative)


if __name__ == "__main__":
    main()
