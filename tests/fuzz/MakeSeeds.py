#!/usr/bin/python3
"""Writes the seed files of the image-reader fuzz targets into corpus/<name>/.

Small valid files in the layouts each reader takes, made with Debian's Pillow
and OpenCV: /usr/bin/python3 tests/fuzz/MakeSeeds.py
"""
import os

import cv2
import numpy
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def picture(mode, size=(9, 7)):
    width, height = size
    ramp = numpy.arange(width * height * 4, dtype=numpy.uint32).reshape(height, width, 4) * 37 % 251
    if mode == "L":
        return Image.fromarray(ramp[:, :, 0].astype(numpy.uint8), "L")
    if mode == "I;16":
        return Image.fromarray((ramp[:, :, 0] * 257).astype(numpy.uint16), "I;16")
    if mode == "RGBA":
        return Image.fromarray(ramp.astype(numpy.uint8), "RGBA")
    return Image.fromarray(ramp[:, :, :3].astype(numpy.uint8), "RGB")


def save(name, file, image, **options):
    folder = os.path.join(HERE, "corpus", name)
    os.makedirs(folder, exist_ok=True)
    image.save(os.path.join(folder, file), **options)


def main():
    save("bmp", "grey8.bmp", picture("L"))
    save("bmp", "rgb24.bmp", picture("RGB"))
    save("bmp", "rgba32.bmp", picture("RGBA"))
    save("bmp", "palette8.bmp", picture("RGB").convert("P", palette=Image.ADAPTIVE, colors=16))
    save("bmp", "mono1.bmp", picture("L").convert("1"))

    exif = Image.Exif()
    exif[0x0112] = 6
    save("jpeg", "baseline.jpg", picture("RGB", (16, 16)), quality=80)
    save("jpeg", "progressive.jpg", picture("RGB", (16, 16)), quality=80, progressive=True)
    save("jpeg", "grey.jpg", picture("L", (16, 8)), quality=80)
    save("jpeg", "exif6.jpg", picture("RGB", (16, 8)), quality=80, exif=exif.tobytes())

    save("pngmemory", "grey.png", picture("L"))
    save("pngmemory", "rgb.png", picture("RGB"))
    save("pngmemory", "rgba.png", picture("RGBA"))
    save("pngmemory", "grey16.png", picture("I;16"))
    save("pngmemory", "greyalpha.png", picture("RGBA").convert("LA"))
    save("pngmemory", "palette-trns.png", picture("RGB").convert("P", palette=Image.ADAPTIVE, colors=8),
         transparency=2)
    save("pngmemory", "mono.png", picture("L").convert("1"))
    wide = (numpy.arange(7 * 5 * 3, dtype=numpy.uint16).reshape(5, 7, 3) * 997)
    cv2.imwrite(os.path.join(HERE, "corpus", "pngmemory", "rgb48.png"), wide)

    save("tiff", "grey8.tif", picture("L"))
    save("tiff", "rgb24.tif", picture("RGB"))
    save("tiff", "rgba32.tif", picture("RGBA"))
    save("tiff", "grey16.tif", picture("I;16"))
    save("tiff", "lzw.tif", picture("RGB"), compression="tiff_lzw")
    cv2.imwrite(os.path.join(HERE, "corpus", "tiff", "rgb48.tif"), wide)

    save("gif", "still.gif", picture("RGB").convert("P", palette=Image.ADAPTIVE, colors=16))
    frames = [picture("RGB").convert("P"), picture("L").convert("P")]
    save("gif", "frames.gif", frames[0], save_all=True, append_images=frames[1:], transparency=0)


if __name__ == "__main__":
    main()
