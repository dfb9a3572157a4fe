#!/usr/bin/python3
"""Draws the program's PNG pictures into res/pictures/.

  157    control panel icon sheet, 638 x 88: 29 columns x 4 rows of 22 x 22
  158    thumbnail strip button sprite, 48 x 88: four buttons of 24 x 22
         (folder, slide show, delete, refresh), normal left, pressed right
  164    tool picker sheet, 200 x 450: 50 x 50 cells, normal look in the
         columns at x 0 and 50, selected look at x + 100
  17000  histogram marker, 16 x 16 up-pointing grey arrow with alpha

157, 158 and 164 are written once per language (ja, en). Run with Debian's
Python (python3-pil): /usr/bin/python3 tools/MakePictures.py
"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res", "pictures")

BLACK = (0, 0, 0)
RED = (220, 0, 0)
GREY = (128, 128, 128)


# ---- glyphs: each draws into the box (x0, y0, size) with one colour --------

def _p(box, fx, fy):
    x0, y0, s = box
    return (x0 + fx * (s - 1), y0 + fy * (s - 1))


def _line(d, box, pts, c, w=1):
    d.line([_p(box, *p) for p in pts], fill=c, width=w)


def _ellipse(d, box, a, b, c, w=1, fill=None):
    d.ellipse([_p(box, *a), _p(box, *b)], outline=c, width=w, fill=fill)


def _rect(d, box, a, b, c, w=1, fill=None):
    d.rectangle([_p(box, *a), _p(box, *b)], outline=c, width=w, fill=fill)


def g_line(d, b, c, w):
    _line(d, b, [(0.15, 0.85), (0.85, 0.15)], c, w)
    _rect(d, b, (0.1, 0.8), (0.2, 0.9), c, fill=c)
    _rect(d, b, (0.8, 0.1), (0.9, 0.2), c, fill=c)


def g_circle(d, b, c, w):
    _ellipse(d, b, (0.12, 0.12), (0.88, 0.88), c, w)
    _line(d, b, [(0.5, 0.5), (0.88, 0.5)], c, w)


def g_perpendicular(d, b, c, w):
    _line(d, b, [(0.1, 0.85), (0.9, 0.85)], c, w)
    _line(d, b, [(0.5, 0.85), (0.5, 0.12)], c, w)
    _rect(d, b, (0.5, 0.7), (0.65, 0.85), c)


def g_polyline(d, b, c, w):
    _line(d, b, [(0.1, 0.8), (0.35, 0.3), (0.6, 0.7), (0.9, 0.2)], c, w)


def g_two_circles(d, b, c, w):
    _ellipse(d, b, (0.05, 0.3), (0.45, 0.7), c, w)
    _ellipse(d, b, (0.55, 0.3), (0.95, 0.7), c, w)
    _line(d, b, [(0.25, 0.5), (0.75, 0.5)], c, w)


def g_polygon(d, b, c, w):
    d.polygon([_p(b, 0.15, 0.8), _p(b, 0.2, 0.25), _p(b, 0.6, 0.1), _p(b, 0.9, 0.5), _p(b, 0.6, 0.9)],
              outline=c, width=w)


def g_rectangle(d, b, c, w):
    _rect(d, b, (0.12, 0.25), (0.88, 0.75), c, w)


def g_parallelogram(d, b, c, w):
    d.polygon([_p(b, 0.1, 0.8), _p(b, 0.3, 0.2), _p(b, 0.9, 0.2), _p(b, 0.7, 0.8)], outline=c, width=w)


def g_three_points(d, b, c, w):
    _line(d, b, [(0.85, 0.2), (0.15, 0.8), (0.9, 0.8)], c, w)
    d.arc([_p(b, 0.0, 0.5), _p(b, 0.6, 1.1)], 300, 360, fill=c, width=w)


def g_two_lines(d, b, c, w):
    _line(d, b, [(0.1, 0.9), (0.55, 0.1)], c, w)
    _line(d, b, [(0.1, 0.55), (0.9, 0.85)], c, w)


def g_cross(d, b, c, w):
    _line(d, b, [(0.5, 0.05), (0.5, 0.95)], c, w)
    _line(d, b, [(0.05, 0.5), (0.95, 0.5)], c, w)


def g_grid(d, b, c, w):
    for f in (0.1, 0.5, 0.9):
        _line(d, b, [(f, 0.1), (f, 0.9)], c, 1)
        _line(d, b, [(0.1, f), (0.9, f)], c, 1)


def g_scale(d, b, c, w):
    _line(d, b, [(0.1, 0.7), (0.9, 0.7)], c, w)
    for f in (0.1, 0.3, 0.5, 0.7, 0.9):
        _line(d, b, [(f, 0.7), (f, 0.45 if f in (0.1, 0.5, 0.9) else 0.55)], c, 1)


def g_text(d, b, c, w):
    _line(d, b, [(0.2, 0.15), (0.8, 0.15)], c, w + 1)
    _line(d, b, [(0.5, 0.15), (0.5, 0.9)], c, w + 1)


def g_target(d, b, c, w):
    _ellipse(d, b, (0.2, 0.2), (0.8, 0.8), c, w)
    g_cross(d, b, c, w)


def g_video(d, b, c, w):
    _rect(d, b, (0.08, 0.3), (0.65, 0.75), c, w)
    d.polygon([_p(b, 0.65, 0.52), _p(b, 0.92, 0.3), _p(b, 0.92, 0.75)], outline=c, fill=c)


def g_still(d, b, c, w):
    _rect(d, b, (0.1, 0.15), (0.9, 0.85), c, w)
    d.polygon([_p(b, 0.15, 0.8), _p(b, 0.4, 0.45), _p(b, 0.6, 0.7), _p(b, 0.85, 0.8)], fill=c)


def g_trigger(d, b, c, w):
    d.polygon([_p(b, 0.6, 0.05), _p(b, 0.25, 0.55), _p(b, 0.5, 0.55), _p(b, 0.4, 0.95), _p(b, 0.78, 0.4),
               _p(b, 0.52, 0.4)], fill=c)


def g_zoom(d, b, c, w):
    _ellipse(d, b, (0.1, 0.1), (0.6, 0.6), c, w)
    _line(d, b, [(0.55, 0.55), (0.9, 0.9)], c, w + 1)


def g_disk(d, b, c, w):
    _rect(d, b, (0.12, 0.12), (0.88, 0.88), c, w)
    _rect(d, b, (0.3, 0.12), (0.7, 0.4), c, 1)
    _rect(d, b, (0.25, 0.6), (0.75, 0.88), c, 1)


def g_gear(d, b, c, w):
    _ellipse(d, b, (0.2, 0.2), (0.8, 0.8), c, w)
    _ellipse(d, b, (0.4, 0.4), (0.6, 0.6), c, 1)
    for a, bb in (((0.45, 0.0), (0.55, 0.2)), ((0.45, 0.8), (0.55, 1.0)), ((0.0, 0.45), (0.2, 0.55)),
                  ((0.8, 0.45), (1.0, 0.55))):
        _rect(d, b, a, bb, c, fill=c)


def g_camera(d, b, c, w):
    _rect(d, b, (0.08, 0.3), (0.92, 0.85), c, w)
    _rect(d, b, (0.3, 0.15), (0.55, 0.3), c, fill=c)
    _ellipse(d, b, (0.35, 0.4), (0.65, 0.75), c, w)


def g_filter(d, b, c, w):
    d.polygon([_p(b, 0.1, 0.15), _p(b, 0.9, 0.15), _p(b, 0.58, 0.5), _p(b, 0.58, 0.9), _p(b, 0.42, 0.8),
               _p(b, 0.42, 0.5)], outline=c, width=w)


def g_monitor(d, b, c, w):
    _rect(d, b, (0.08, 0.12), (0.92, 0.7), c, w)
    _line(d, b, [(0.5, 0.7), (0.5, 0.85)], c, w)
    _line(d, b, [(0.3, 0.88), (0.7, 0.88)], c, w)


def g_binary(d, b, c, w):
    _rect(d, b, (0.1, 0.1), (0.9, 0.9), c, w)
    _rect(d, b, (0.1, 0.1), (0.5, 0.9), c, fill=c)


def g_iris(d, b, c, w):
    _ellipse(d, b, (0.08, 0.08), (0.92, 0.92), c, w)
    d.polygon([_p(b, 0.5, 0.25), _p(b, 0.75, 0.5), _p(b, 0.5, 0.75), _p(b, 0.25, 0.5)], outline=c, width=w)


def g_focus(d, b, c, w):
    for f in ((0.1, 0.1), (0.9, 0.1), (0.1, 0.9), (0.9, 0.9)):
        x, y = f
        sx = 0.25 if x < 0.5 else -0.25
        sy = 0.25 if y < 0.5 else -0.25
        _line(d, b, [(x + sx, y), (x, y), (x, y + sy)], c, w)
    _ellipse(d, b, (0.42, 0.42), (0.58, 0.58), c, fill=c)


def g_stack(d, b, c, w):
    for k in range(3):
        o = 0.12 * k
        _rect(d, b, (0.1 + o, 0.4 - o), (0.6 + o, 0.85 - o), c, 1)


def g_profile(d, b, c, w):
    _line(d, b, [(0.05, 0.8), (0.25, 0.7), (0.4, 0.2), (0.55, 0.6), (0.7, 0.45), (0.95, 0.8)], c, w)


def g_record(d, b, c, w):
    _ellipse(d, b, (0.2, 0.2), (0.8, 0.8), c, fill=c)


def g_pen(d, b, c, w):
    _line(d, b, [(0.15, 0.85), (0.85, 0.15)], c, w + 2)
    _line(d, b, [(0.1, 0.9), (0.2, 0.8)], c, 1)


def g_calibrate(d, b, c, w):
    _rect(d, b, (0.05, 0.35), (0.95, 0.65), c, w)
    for f in (0.25, 0.45, 0.65, 0.85):
        _line(d, b, [(f, 0.35), (f, 0.5)], c, 1)


def g_delete(d, b, c, w):
    _line(d, b, [(0.15, 0.15), (0.85, 0.85)], c, w + 1)
    _line(d, b, [(0.85, 0.15), (0.15, 0.85)], c, w + 1)


def g_manual_count(d, b, c, w):
    _line(d, b, [(0.5, 0.15), (0.5, 0.85)], c, w + 1)
    _line(d, b, [(0.15, 0.5), (0.85, 0.5)], c, w + 1)


def g_auto_count(d, b, c, w):
    for x, y in ((0.25, 0.25), (0.7, 0.3), (0.35, 0.7), (0.75, 0.75)):
        _ellipse(d, b, (x - 0.12, y - 0.12), (x + 0.12, y + 0.12), c, fill=c)


def g_folder(d, b, c, w):
    d.polygon([_p(b, 0.05, 0.25), _p(b, 0.4, 0.25), _p(b, 0.5, 0.35), _p(b, 0.95, 0.35), _p(b, 0.95, 0.85),
               _p(b, 0.05, 0.85)], outline=c, width=w)


def g_slides(d, b, c, w):
    _rect(d, b, (0.1, 0.2), (0.9, 0.8), c, w)
    d.polygon([_p(b, 0.4, 0.35), _p(b, 0.65, 0.5), _p(b, 0.4, 0.65)], fill=c)


def g_refresh(d, b, c, w):
    d.arc([_p(b, 0.15, 0.15), _p(b, 0.85, 0.85)], 30, 330, fill=c, width=w)
    d.polygon([_p(b, 0.95, 0.25), _p(b, 0.95, 0.55), _p(b, 0.65, 0.45)], fill=c)


# The control panel's items, by item index (columns of rows 0 and 1).
ITEM_GLYPHS = [g_video, g_still, g_trigger, g_zoom, g_disk, g_gear, g_camera, g_filter, g_monitor, g_binary,
               g_iris, g_focus, g_stack, g_profile, g_record, g_line, g_polygon, g_three_points, g_cross, g_pen,
               g_calibrate, g_delete, g_disk, g_manual_count, g_auto_count, g_delete, g_disk]
# The tools, by column of rows 2 and 3: length 0-4, area 6-9, angle 12-13,
# drawing 16-20.
TOOL_GLYPHS = {0: g_line, 1: g_circle, 2: g_perpendicular, 3: g_polyline, 4: g_two_circles, 6: g_polygon,
               7: g_circle, 8: g_rectangle, 9: g_parallelogram, 12: g_three_points, 13: g_two_lines,
               16: g_cross, 17: g_grid, 18: g_scale, 19: g_text, 20: g_target}


def icon_sheet():
    img = Image.new("RGB", (29 * 22, 4 * 22), (255, 255, 255))
    d = ImageDraw.Draw(img)
    for col, glyph in enumerate(ITEM_GLYPHS):
        glyph(d, (col * 22 + 2, 2, 18), BLACK, 1)
        glyph(d, (col * 22 + 2, 22 + 2, 18), RED, 1)
    for col, glyph in TOOL_GLYPHS.items():
        glyph(d, (col * 22 + 2, 44 + 2, 18), BLACK, 1)
        glyph(d, (col * 22 + 2, 66 + 2, 18), RED, 1)
    return img


def button_face(d, x, y, w, h, pressed, background):
    d.rectangle([x, y, x + w - 1, y + h - 1], fill=background)
    light, dark = ((128, 128, 128), (255, 255, 255)) if pressed else ((255, 255, 255), (128, 128, 128))
    d.line([(x, y + h - 1), (x, y), (x + w - 1, y)], fill=light)
    d.line([(x + w - 1, y), (x + w - 1, y + h - 1), (x, y + h - 1)], fill=dark)


def button_sprite():
    img = Image.new("RGB", (48, 88), (212, 208, 200))
    d = ImageDraw.Draw(img)
    for row, glyph in enumerate((g_folder, g_slides, g_delete, g_refresh)):
        for col in range(2):
            x, y = col * 24, row * 22
            button_face(d, x, y, 24, 22, col == 1, (212, 208, 200))
            shift = 1 if col == 1 else 0
            glyph(d, (x + 4 + shift, y + 3 + shift, 16), BLACK, 1)
    return img


# Tool picker cells: (x, y) of the normal look and the glyph.
PICKER_CELLS = [((0, 0), g_line), ((50, 0), g_circle), ((0, 50), g_perpendicular), ((50, 50), g_polyline),
                ((0, 100), g_two_circles), ((0, 150), g_line), ((50, 150), g_circle), ((0, 200), g_rectangle),
                ((50, 200), g_parallelogram), ((0, 250), g_three_points), ((50, 250), g_two_lines),
                ((0, 300), g_cross), ((50, 300), g_grid), ((0, 350), g_scale), ((50, 350), g_text),
                ((0, 400), g_target)]


def picker_sheet():
    img = Image.new("RGB", (200, 450), (212, 208, 200))
    d = ImageDraw.Draw(img)
    for (x, y), glyph in PICKER_CELLS:
        button_face(d, x, y, 50, 50, False, (212, 208, 200))
        glyph(d, (x + 9, y + 9, 32), BLACK, 2)
        button_face(d, x + 100, y, 50, 50, True, (255, 255, 255))
        glyph(d, (x + 110, y + 10, 32), BLACK, 2)
    return img


def marker_arrow():
    img = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.polygon([(7.5, 1), (14, 9), (10, 9), (10, 15), (5, 15), (5, 9), (1, 9)], fill=(128, 128, 128, 255))
    return img


def main():
    for lang in ("ja", "en"):
        folder = os.path.join(ROOT, lang)
        os.makedirs(folder, exist_ok=True)
        icon_sheet().save(os.path.join(folder, "157.png"))
        button_sprite().save(os.path.join(folder, "158.png"))
        picker_sheet().save(os.path.join(folder, "164.png"))
    marker_arrow().save(os.path.join(ROOT, "17000.png"))


if __name__ == "__main__":
    main()
