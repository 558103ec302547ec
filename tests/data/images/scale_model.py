#!/usr/bin/python3
# The toolkit's normal-quality scaling as a model: for seeded source and target sizes writes
# <dir>/<i>.src (RGB then alpha of the source) and <dir>/<i>.want (the same of the target) and
# prints "<i> <W> <H> <w> <h>" per case. Source column of x: (x * ((W << 16) // w)) >> 16.
import random
import sys

out = sys.argv[1]
rng = random.Random(135)
cases = [(4001, 3, 3999, 4), (3999, 2, 4001, 3), (1, 1, 4001, 2), (4001, 2, 1, 1), (7, 5, 7, 5)]
for _ in range(8):
    # One long side and one short, so that every case stays small.
    w, W = rng.randint(1, 4001), rng.randint(1, 4001)
    h, H = rng.randint(1, 6), rng.randint(1, 6)
    cases.append((W, H, w, h) if rng.random() < 0.5 else (H, W, h, w))
for i, (W, H, w, h) in enumerate(cases):
    rgb = bytes(rng.randrange(256) for _ in range(W * H * 3))
    alpha = bytes(rng.randrange(256) for _ in range(W * H))
    xs = [(x * ((W << 16) // w)) >> 16 for x in range(w)]
    ys = [(y * ((H << 16) // h)) >> 16 for y in range(h)]
    srgb = bytearray()
    salpha = bytearray()
    for y in ys:
        for x in xs:
            srgb += rgb[3 * (y * W + x):3 * (y * W + x) + 3]
            salpha.append(alpha[y * W + x])
    with open(f"{out}/{i}.src", "wb") as f:
        f.write(rgb + alpha)
    with open(f"{out}/{i}.want", "wb") as f:
        f.write(bytes(srgb) + bytes(salpha))
    print(i, W, H, w, h)
