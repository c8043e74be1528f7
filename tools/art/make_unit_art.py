#!/usr/bin/env python3
"""Draws the monsters' pictures that the monster view shows when a unit has
no model: plain shapes in the size its definition gives, written as PNG files
into resources/EmbeddedResources/Units/ (the data's fallback "Units/unit_{id}.png"),
and the view's shadow and the in-match tips' pointer into resources/Images/Units/.
The files are committed; run it again after changing a shape."""

import os

from make_art import Canvas, circle, polygon, rounded, shade, write_png

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "EmbeddedResources", "Units")
# The monster view's own pictures, named by its layout ("UI/Cell_Enemy").
IMAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "Images", "Units")


def eyes(canvas, cx, cy, apart, radius, pupil=(30, 24, 28, 255)):
    for x in (cx - apart, cx + apart):
        canvas.fill(circle(x, cy, radius), (255, 255, 255, 255))
        canvas.fill(circle(x + radius * 0.25, cy + radius * 0.15, radius * 0.55), pupil)


def save(canvas, unit_id):
    write_png(os.path.join(ROOT, "unit_%d.png" % unit_id), canvas.width, canvas.height,
              [int(round(min(255, max(0, v)))) for v in canvas.pixels])


def slime():
    c = Canvas(80, 80)
    body = (90, 200, 110)
    c.fill(rounded(6, 26, 74, 78, 24), shade(body, 0.7))
    c.fill(rounded(8, 24, 72, 74, 22), body + (255,))
    c.fill(circle(28, 36, 7), (255, 255, 255, 90))
    eyes(c, 40, 50, 12, 6)
    save(c, 301)


def bat():
    c = Canvas(64, 64)
    wing = (120, 80, 160)
    c.fill(polygon([(2, 20), (24, 28), (22, 46), (12, 38), (4, 42)]), wing + (255,))
    c.fill(polygon([(62, 20), (40, 28), (42, 46), (52, 38), (60, 42)]), wing + (255,))
    c.fill(circle(32, 34, 14), shade(wing, 0.8))
    eyes(c, 32, 32, 6, 4, (200, 30, 40, 255))
    save(c, 302)


def ghost():
    c = Canvas(96, 128)
    body = (235, 240, 250)
    c.fill(rounded(14, 10, 82, 100, 34), body + (230,))
    c.fill(polygon([(14, 70), (82, 70), (82, 122), (70, 108), (58, 122), (48, 108), (38, 122), (26, 108), (14, 122)]),
           body + (230,))
    eyes(c, 48, 46, 14, 7)
    save(c, 303)


def golem_king():
    c = Canvas(220, 260)
    stone = (130, 130, 140)
    c.fill(rounded(50, 70, 170, 250, 26), shade(stone, 0.75))
    c.fill(rounded(56, 74, 164, 244, 22), stone + (255,))
    c.fill(rounded(8, 100, 60, 210, 20), shade(stone, 0.85))
    c.fill(rounded(160, 100, 212, 210, 20), shade(stone, 0.85))
    c.fill(polygon([(70, 74), (82, 30), (98, 60), (110, 22), (122, 60), (138, 30), (150, 74)]), (250, 200, 50, 255))
    eyes(c, 110, 120, 22, 11, (230, 60, 40, 255))
    save(c, 304)


def zombie():
    c = Canvas(96, 120)
    skin = (120, 160, 100)
    c.fill(rounded(22, 54, 74, 118, 10), (80, 90, 140, 255))
    c.fill(rounded(20, 6, 76, 62, 18), skin + (255,))
    c.fill(rounded(4, 60, 30, 74, 6), skin + (255,))
    c.fill(rounded(66, 60, 92, 74, 6), skin + (255,))
    eyes(c, 48, 30, 12, 6)
    save(c, 305)


def shadow():
    c = Canvas(72, 20)
    c.fill(lambda x, y: ((x - 36) / 36) ** 2 + ((y - 10) / 10) ** 2 <= 1, (0, 0, 0, 255))
    write_png(os.path.join(IMAGES, "Shadow.png"), c.width, c.height, [int(round(min(255, max(0, v)))) for v in c.pixels])


def pointer():
    """The in-match tips' pointing hand: a finger up from a fist, white with a dark edge."""
    c = Canvas(48, 64)
    edge, skin = (40, 40, 48, 255), (255, 250, 240, 255)
    for inset, colour in ((0, edge), (3, skin)):
        c.fill(rounded(16 + inset, 2 + inset, 30 - inset, 40, 7 - inset * 0.7), colour)
        c.fill(rounded(6 + inset, 26 + inset, 44 - inset, 62 - inset, 12 - inset), colour)
    write_png(os.path.join(IMAGES, "Pointer.png"), c.width, c.height, [int(round(min(255, max(0, v)))) for v in c.pixels])


def main():
    shadow()
    pointer()
    slime()
    bat()
    ghost()
    golem_king()
    zombie()


if __name__ == "__main__":
    main()
