#!/usr/bin/python3
"""Writes two trees of text files in which every pair differs by one changed line:
FOLDERS folders of FILES files of LINES lines each (seeded); the right is dated a day after the
left, so that the contents decide.

    make_text_pairs.py LEFT RIGHT [--folders N] [--files N] [--lines N] [--seed N]"""
import argparse
import os
import random

parser = argparse.ArgumentParser()
parser.add_argument("left")
parser.add_argument("right")
parser.add_argument("--folders", type=int, default=10)
parser.add_argument("--files", type=int, default=100)
parser.add_argument("--lines", type=int, default=200)
parser.add_argument("--seed", type=int, default=5)
args = parser.parse_args()
rng = random.Random(args.seed)
words = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa"]
for folder in range(args.folders):
    for side in (args.left, args.right):
        os.makedirs(os.path.join(side, "d%03d" % folder), exist_ok=True)
    for number in range(args.files):
        lines = [" ".join(rng.choice(words) for _ in range(8)) + "\n" for _ in range(args.lines)]
        name = os.path.join("d%03d" % folder, "f%04d.txt" % number)
        with open(os.path.join(args.left, name), "w") as f:
            f.writelines(lines)
        lines[rng.randrange(args.lines)] = "changed line %d\n" % number
        with open(os.path.join(args.right, name), "w") as f:
            f.writelines(lines)
        os.utime(os.path.join(args.left, name), (1e9, 1e9))
        os.utime(os.path.join(args.right, name), (1e9 + 86400, 1e9 + 86400))
