#!/usr/bin/python3
# Writes the image library's fixtures into argv[1]: seeded random pictures in every format,
# by python3-pil and ImageMagick, and for each python3-pil's decoding of the same file.
# Prints one manifest line per fixture: "<file> <check> <width> <height>", beside which
# <file>.rgb holds the RGB bytes and, for pictures with transparency, <file>.a the alpha.
#   check: exact (same RGB, and alpha where there is one), cmyk (RGB within 1), premultiplied
#   (same alpha, colour x alpha / 255 within 1), mask (a transparent index: a mask colour)
import random
import warnings
import subprocess
import sys

from PIL import Image

warnings.simplefilter("ignore")

out = sys.argv[1]
rng = random.Random(134)
W, H = 37, 23


def noise(mode, w=W, h=H):
    bands = {"RGB": 3, "RGBA": 4, "L": 1, "LA": 2}[mode]
    return Image.frombytes(mode, (w, h), bytes(rng.randrange(256) for _ in range(w * h * bands)))


def palette_picture(colours, w=W, h=H):
    im = Image.new("P", (w, h))
    im.putpalette([rng.randrange(256) for _ in range(colours * 3)])
    im.putdata([rng.randrange(colours) for _ in range(w * h)])
    return im


def magick(*args):
    subprocess.run(["/usr/bin/convert", *args], check=True)


def record(name, check):
    path = f"{out}/{name}"
    im = Image.open(path)
    im.load()
    with open(path + ".rgb", "wb") as f:
        f.write(im.convert("RGB").tobytes())
    transparent = im.mode in ("RGBA", "LA", "PA") or "transparency" in im.info
    if transparent:
        with open(path + ".a", "wb") as f:
            f.write(im.convert("RGBA").tobytes()[3::4])
    print(name, check, im.size[0], im.size[1])


noise("RGB").save(f"{out}/rgb.png")
record("rgb.png", "exact")
noise("RGBA").save(f"{out}/rgba.png")
record("rgba.png", "exact")
noise("L").save(f"{out}/grey.png")
record("grey.png", "exact")
noise("LA").save(f"{out}/greya.png")
record("greya.png", "exact")
p = palette_picture(16)
p.save(f"{out}/trns.png", transparency=bytes(rng.randrange(256) for _ in range(16)))
record("trns.png", "exact")
magick(f"{out}/rgb.png", "-depth", "16", f"png48:{out}/deep.png")
record("deep.png", "exact")
magick(f"{out}/rgb.png", "-interlace", "PNG", f"{out}/interlaced.png")
record("interlaced.png", "exact")

noise("RGB").save(f"{out}/baseline.jpg", quality=90)
record("baseline.jpg", "exact")
noise("RGB").save(f"{out}/progressive.jpg", quality=85, progressive=True)
record("progressive.jpg", "exact")
noise("L").save(f"{out}/grey.jpg", quality=90)
record("grey.jpg", "exact")
magick(f"{out}/rgb.png", "-colorspace", "CMYK", f"{out}/cmyk.jpg")
record("cmyk.jpg", "cmyk")

noise("RGB").save(f"{out}/rgb.bmp")
record("rgb.bmp", "exact")
noise("L").save(f"{out}/grey.bmp")
record("grey.bmp", "exact")
palette_picture(200).save(f"{out}/palette.bmp")
record("palette.bmp", "exact")

palette_picture(64).save(f"{out}/opaque.gif")
record("opaque.gif", "exact")
palette_picture(32).save(f"{out}/transparent.gif", transparency=5)
record("transparent.gif", "mask")

noise("RGB").save(f"{out}/rgb.tif")
record("rgb.tif", "exact")
noise("L").save(f"{out}/grey.tif")
record("grey.tif", "exact")
noise("RGB").save(f"{out}/lzw.tif", compression="tiff_lzw")
record("lzw.tif", "exact")
noise("RGB").save(f"{out}/deflate.tif", compression="tiff_adobe_deflate")
record("deflate.tif", "exact")
noise("RGBA").save(f"{out}/rgba.tif")
record("rgba.tif", "premultiplied")

for ext in ("pnm", "pcx", "tga"):
    magick(f"{out}/rgb.png", f"{out}/rgb.{ext}")
    record(f"rgb.{ext}", "exact")
noise("RGB", 32, 32).save(f"{out}/square.png")
magick(f"{out}/square.png", f"{out}/rgb.ico")
record("rgb.ico", "rgb")
