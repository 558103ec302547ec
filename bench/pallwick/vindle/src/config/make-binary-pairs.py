#!/usr/bin/python3
"""Writes the byte files the binary algorithms are measured on into DIR, SIZE bytes each
(default 1 GiB), from a fixed seed: a.bin (pseudo-random bytes), last-byte.bin (a.bin with
its last byte changed) and inserted.bin (a.bin with 1 KiB inserted in the middle). a.bin
compared with itself is the equal pair.

Usage: make-binary-pairs.py DIR [SIZE]"""
import os
import random
import sys


def main():
    folder = sys.argv[1]
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 1 << 30
    rng = random.Random(181)
    os.makedirs(folder, exist_ok=True)
    chunk = 1 << 24
    middle = size // 2
    inserted = rng.randbytes(1024)
    with open(os.path.join(folder, "a.bin.part"), "wb") as a, \
         open(os.path.join(folder, "last-byte.bin.part"), "wb") as last, \
         open(os.path.join(folder, "inserted.bin.part"), "wb") as ins:
        written = 0
        while written < size:
            block = rng.randbytes(min(chunk, size - written))
            a.write(block)
            changed = block
            if written + len(block) == size:
                changed = block[:-1] + bytes([block[-1] ^ 0xFF])
            last.write(changed)
            if written <= middle < written + len(block):
                cut = middle - written
                ins.write(block[:cut] + inserted + block[cut:])
            else:
                ins.write(block)
            written += len(block)
    # Complete files only: an interrupted run leaves no pair that looks ready.
    for name in ("a.bin", "last-byte.bin", "inserted.bin"):
        os.replace(os.path.join(folder, name + ".part"), os.path.join(folder, name))


if __name__ == "__main__":
    main()
