#!/usr/bin/python3
# The image engine's per-pixel rules as a model, over seeded pairs of random pictures.
#   diff_model.py styles DIR   writes <i>.a, <i>.b (RGB bytes) and <i>.add, <i>.cpc, <i>.overlay
#                              (the difference images) and prints per pair
#                              "<i> <w> <h> <exactness> <difference> <exact> <diff> <intermediate>
#                              <blanking>", colours as AARRGGBB in hex
#   diff_model.py peers DIR    writes pairs <name>.a.<ext>, <name>.b.<ext> in PNG, BMP, TIFF, GIF
#                              and JPEG for the comparison with ImageMagick; prints "<a> <b>"
import random
import sys

rng = random.Random(110)


def picture(w, h):
    return bytes(rng.randrange(256) for _ in range(w * h * 3))


def perturbed(a):
    # About a third of the pixels changed by up to 40 per channel.
    out = bytearray(a)
    for p in range(0, len(a), 3):
        if rng.random() < 1 / 3:
            for c in range(3):
                out[p + c] = max(0, min(255, a[p + c] + rng.randint(-40, 40)))
    return bytes(out)


def ramp(v, lo, hi):
    factor = 0xFF0000 // (hi - lo) if hi > lo else 0
    if v <= lo:
        return 0
    if v > hi:
        return 255
    return (((v - lo) * factor) & 0xFFFFFFFF) >> 16 & 255


def rgb(colour):
    return [(colour >> 16) & 255, (colour >> 8) & 255, colour & 255]


def styles(out):
    for i in range(6):
        w, h = rng.randint(1, 45), rng.randint(1, 30)
        a = picture(w, h)
        b = perturbed(a) if i % 3 else picture(w, h)
        ex = rng.randint(0, 12)
        dt = rng.choice([ex, ex + rng.randint(1, 50)])
        exact, diff, blank = (rng.randrange(1 << 24) | 0xFF000000 for _ in range(3))
        inter = rng.randrange(1 << 24) | (0xFF000000 if i % 2 else 0)
        table = []
        for level in range(256):
            if level == 0:
                table.append(rgb(exact))
            elif level == 255:
                table.append(rgb(diff))
            elif inter >> 24 == 255:
                table.append(rgb(inter))
            else:
                table.append([(e * (255 - level) + d * level) // 255 for e, d in zip(rgb(exact), rgb(diff))])
        add, cpc, overlay = bytearray(), bytearray(), bytearray()
        for p in range(0, len(a), 3):
            pa, pb = a[p:p + 3], b[p:p + 3]
            d = sum(abs(x - y) for x, y in zip(pa, pb))
            add += bytes(table[ramp(d, 3 * ex, 3 * dt)])
            cpc += bytes(ramp(abs(x - y), ex, dt) for x, y in zip(pa, pb))
            wgt = 255 - ramp(d, 3 * ex, 3 * dt)
            overlay += bytes((bl * wgt + ((x + y) >> 1) * (255 - wgt)) // 255 for bl, x, y in zip(rgb(blank), pa, pb))
        for ext, data in (("a", a), ("b", b), ("add", add), ("cpc", cpc), ("overlay", overlay)):
            with open(f"{out}/{i}.{ext}", "wb") as f:
                f.write(data)
        print(i, w, h, ex, dt, "%08X" % exact, "%08X" % diff, "%08X" % inter, "%08X" % blank)


def peers(out):
    from PIL import Image
    for ext in ("png", "bmp", "tif", "gif", "jpg"):
        w, h = 53, 31
        a = picture(w, h)
        pair = [a, perturbed(a)]
        names = []
        for side, data in zip("ab", pair):
            name = f"{out}/{side}.{ext}"
            Image.frombytes("RGB", (w, h), data).save(name)
            names.append(name)
        print(*names)
    # Identical pictures: PSNR "inf".
    Image.frombytes("RGB", (20, 10), picture(20, 10)).save(f"{out}/same.png")
    print(f"{out}/same.png", f"{out}/same.png")


{"styles": styles, "peers": peers}[sys.argv[1]](sys.argv[2])
