#!/usr/bin/python3
"""Writes the seed corpus: small images of every kind the texture loader reads, and
settings files that use every key. Run once; the outputs are committed."""
import io
import os

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def picture(mode, width, height):
    image = Image.new("RGB", (width, height))
    for y in range(height):
        for x in range(width):
            image.putpixel((x, y), ((x * 37) % 256, (y * 53) % 256, ((x + y) * 19) % 256))
    image.putpixel((0, 0), (0, 0, 0))  # the colour key
    return image.convert(mode)


def save(folder, name, data):
    os.makedirs(os.path.join(HERE, "corpus", folder), exist_ok=True)
    with open(os.path.join(HERE, "corpus", folder, name), "wb") as f:
        f.write(data)


def encoded(image, fmt, **options):
    buffer = io.BytesIO()
    image.save(buffer, fmt, **options)
    return buffer.getvalue()


def images():
    rgb = picture("RGB", 12, 8)
    save("image", "baseline.jpg", encoded(rgb, "JPEG", quality=80))
    save("image", "progressive.jpg", encoded(rgb, "JPEG", quality=80, progressive=True))
    save("image", "grey.jpg", encoded(picture("L", 9, 5), "JPEG", quality=90))
    save("image", "subsampled.jpg", encoded(picture("RGB", 17, 9), "JPEG", quality=50, subsampling=2))
    save("image", "rgb24.bmp", encoded(rgb, "BMP"))
    save("image", "palette8.bmp", encoded(rgb.convert("P"), "BMP"))
    save("image", "mono1.bmp", encoded(picture("1", 13, 3), "BMP"))
    save("image", "rgba32.bmp", encoded(picture("RGBA", 5, 4), "BMP"))
    save("image", "rgb.png", encoded(rgb, "PNG"))
    save("image", "rgba.png", encoded(picture("RGBA", 7, 6), "PNG"))
    save("image", "palette.png", encoded(rgb.convert("P"), "PNG", transparency=0))
    save("image", "grey16.png", encoded(picture("L", 6, 3).convert("I").point(lambda v: v * 257).convert("I;16"), "PNG"))


SETTINGS = {
    "all_keys.txt": b"width = 1024\nheight=768\ncolorbit=32\nfullscreen=n\nlanguage=1\n"
                    b"synchronization=y\nmultisample=2\n",
    "ask.txt": b"Full Screen = m // ask\r\nlanguage = 0\r\n",
    "odd.txt": b"width=1 024\na=b=c\n#width=640\ncolorbits=32\nheight=-99999999999999\nwidth=\n",
    "long_line.txt": b"/" + b"x" * 140 + b"width=640\nsynchronization=a\n",
}


def settings():
    for name, data in SETTINGS.items():
        save("settings", name, data)


if __name__ == "__main__":
    images()
    settings()
