#!/usr/bin/python3
"""Independent image reader and writer for the tests (Pillow and OpenCV).

One request per line on standard input, one answer per line on standard
output, so that one process serves a whole test program:

  read pil|cv PATH                  -> ok W H C B HEX
  write pil|cv PATH W H C B HEX     -> ok
  quit

PATH is the UTF-8 path in hexadecimal. Pixels are top-down rows of C samples
(1 grey, 3 R,G,B, 4 R,G,B,A) of B bytes; 16-bit samples are little-endian.
Any failure answers "error MESSAGE".
"""
import sys

import numpy


def _pil():
    from PIL import Image
    return Image


def _cv():
    import cv2
    return cv2


def read_pil(path):
    image = _pil().open(path)
    image.load()
    mode = image.mode
    if mode == "P":
        image = image.convert("RGBA" if "transparency" in image.info else "RGB")
    elif mode == "LA":
        image = image.convert("RGBA")
    elif mode in ("1", "CMYK", "YCbCr"):
        image = image.convert("RGB")
    mode = image.mode
    if mode in ("I", "I;16", "I;16L", "I;16B"):
        array = numpy.asarray(image).astype("<u2")
    else:
        array = numpy.asarray(image)
    return array


def read_cv(path):
    cv2 = _cv()
    array = cv2.imread(path, cv2.IMREAD_UNCHANGED)
    if array is None:
        raise ValueError("OpenCV cannot read the file")
    if array.ndim == 3 and array.shape[2] == 3:
        array = cv2.cvtColor(array, cv2.COLOR_BGR2RGB)
    elif array.ndim == 3 and array.shape[2] == 4:
        array = cv2.cvtColor(array, cv2.COLOR_BGRA2RGBA)
    if array.dtype == numpy.uint16:
        array = array.astype("<u2")
    return array


def write_pil(path, array):
    Image = _pil()
    if array.dtype != numpy.uint8 and array.ndim == 2:
        image = Image.fromarray(array.astype(numpy.uint16), "I;16")
    else:
        image = Image.fromarray(array)
    if path.lower().endswith((".jpg", ".jpeg")):
        image.save(path, quality=95, subsampling=0)  # close enough to compare pixels
    else:
        image.save(path)


def write_cv(path, array):
    cv2 = _cv()
    if array.ndim == 3 and array.shape[2] == 3:
        array = cv2.cvtColor(array, cv2.COLOR_RGB2BGR)
    elif array.ndim == 3 and array.shape[2] == 4:
        array = cv2.cvtColor(array, cv2.COLOR_RGBA2BGRA)
    if not cv2.imwrite(path, array):
        raise ValueError("OpenCV cannot write the file")


def answer_read(library, path):
    array = (read_pil if library == "pil" else read_cv)(path)
    height, width = array.shape[:2]
    channels = 1 if array.ndim == 2 else array.shape[2]
    size = array.dtype.itemsize
    data = numpy.ascontiguousarray(array).tobytes()
    return "ok %d %d %d %d %s" % (width, height, channels, size, data.hex())


def answer_write(library, path, width, height, channels, size, data):
    dtype = numpy.uint8 if size == 1 else numpy.dtype("<u2")
    array = numpy.frombuffer(bytes.fromhex(data), dtype=dtype)
    shape = (height, width) if channels == 1 else (height, width, channels)
    array = array.reshape(shape).copy()
    (write_pil if library == "pil" else write_cv)(path, array)
    return "ok"


def serve():
    for line in sys.stdin:
        fields = line.split()
        if not fields or fields[0] == "quit":
            break
        try:
            path = bytes.fromhex(fields[2]).decode("utf-8")
            if fields[0] == "read":
                reply = answer_read(fields[1], path)
            else:
                width, height, channels, size = (int(v) for v in fields[3:7])
                reply = answer_write(fields[1], path, width, height, channels, size, fields[7] if len(fields) > 7 else "")
        except Exception as error:  # every failure is an answer
            reply = "error " + str(error).replace("\n", " ")
        sys.stdout.write(reply + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    serve()
