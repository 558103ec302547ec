#!/usr/bin/python3
# Pictures for the image document's tests, seeded so that every run writes the same files.
#   picture OUT FORMAT WIDTH HEIGHT SEED CHANGES: a noise picture in FORMAT (png, jpg, bmp,
#     gif, tif); CHANGES > 0 writes its changed twin: CHANGES pixels (jpg: 8 x 8 blocks)
#     moved far from their value, each channel by 128 (gif: black and white swapped; jpg:
#     blocks black in the original, white in the twin). Every changed pixel then differs by
#     more than the default difference threshold.
#   pairs OUT: a table of pairs in the five formats, one "a b" line each.
#   text OUT: a file that is no picture.
import random
import sys
import warnings

from PIL import Image

warnings.simplefilter("ignore")


def picture(out, fmt, w, h, seed, changes):
    rng = random.Random(seed)
    if fmt == "gif":
        im = Image.frombytes("L", (w, h), bytes(rng.choice((0, 255)) for _ in range(w * h)))
    else:
        im = Image.frombytes("RGB", (w, h), bytes(rng.randrange(256) for _ in range(w * h * 3)))
    changed = random.Random(seed * 7919 + 1)
    twin = changes > 0
    changes = abs(changes)
    if fmt == "jpg":
        blocks = [(x, y) for y in range(0, h - 7, 8) for x in range(0, w - 7, 8)]
        for x, y in changed.sample(blocks, min(changes, len(blocks))):
            im.paste((255, 255, 255) if twin else (0, 0, 0), (x, y, x + 8, y + 8))
        im.save(out, quality=100, subsampling=0)
        return
    if twin:
        px = im.load()
        for x, y in changed.sample([(x, y) for y in range(h) for x in range(w)], changes):
            if fmt == "gif":
                px[x, y] = 255 - px[x, y]
            else:
                px[x, y] = tuple((c + 128) % 256 for c in px[x, y])
    if fmt == "gif":
        im = im.convert("P")
    im.save(out)


def pairs(out):
    seed = 500
    for fmt in ("png", "jpg", "bmp", "gif", "tif"):
        for w, h, changes in ((31, 17, 0), (31, 17, 1), (40, 24, 5), (64, 40, 23)):
            seed += 1
            a, b = f"{out}/{seed}a.{fmt}", f"{out}/{seed}b.{fmt}"
            picture(a, fmt, w, h, seed, -changes)
            picture(b, fmt, w, h, seed, changes)
            print(a, b)


if sys.argv[1] == "picture":
    out, fmt, w, h, seed, changes = sys.argv[2:8]
    picture(out, fmt, int(w), int(h), int(seed), int(changes))
elif sys.argv[1] == "pairs":
    pairs(sys.argv[2])
elif sys.argv[1] == "text":
    with open(sys.argv[2], "w") as f:
        f.write("plain text, no picture\n")
