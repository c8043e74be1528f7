#!/usr/bin/env python3
"""Draws the client's built-in art: flat panels and buttons, currency icons,
grade frames and tags, medals. Plain shapes, written as small PNG files into
resources/Images/ (run from anywhere; the files are committed, so the build
does not need Python). Everything is drawn with supersampled coverage so
edges are smooth without an imaging library."""

import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "Images")
SAMPLES = 4

# The grade colours of GlobalData, lowest grade first.
GRADES = [
    ("Normal", (199, 199, 199)),
    ("Rare", (79, 166, 255)),
    ("Epic", (184, 97, 255)),
    ("Unique", (255, 158, 38)),
    ("Legendary", (255, 214, 51)),
    ("Myth", (255, 77, 89)),
]


def write_png(path, width, height, pixels):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    rows = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [0.0] * (width * height * 4)

    def fill(self, inside, colour):
        """Blends `colour` (r, g, b, a in 0..255) where inside(x, y) holds,
        y running down from the top, weighted by the covered share."""
        r, g, b, a = colour
        for py in range(self.height):
            for px in range(self.width):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                            hits += 1
                if not hits:
                    continue
                cover = hits / (SAMPLES * SAMPLES) * a / 255
                at = (py * self.width + px) * 4
                keep = 1 - cover
                dst = self.pixels
                dst[at] = r * cover + dst[at] * keep
                dst[at + 1] = g * cover + dst[at + 1] * keep
                dst[at + 2] = b * cover + dst[at + 2] * keep
                dst[at + 3] = 255 * cover + dst[at + 3] * keep

    def save(self, name):
        write_png(os.path.join(ROOT, name + ".png"), self.width, self.height,
                  [int(round(min(255, max(0, v)))) for v in self.pixels])


def rounded(x0, y0, x1, y1, radius):
    def inside(x, y):
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def star(cx, cy, outer, inner, spikes=5):
    points = []
    for k in range(spikes * 2):
        radius = outer if k % 2 == 0 else inner
        angle = -math.pi / 2 + k * math.pi / spikes
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return polygon(points)


def shade(colour, factor, alpha=255):
    return tuple(min(255, int(c * factor)) for c in colour) + (alpha,)


def panel(name, body, edge, size=48, radius=12, border=3):
    canvas = Canvas(size, size)
    canvas.fill(rounded(0, 0, size, size, radius), edge + (255,))
    canvas.fill(rounded(border, border, size - border, size - border, radius - border), body + (255,))
    canvas.save(name)


def button(name, colour, size=48, radius=14):
    canvas = Canvas(size, size)
    canvas.fill(rounded(0, 2, size, size, radius), shade(colour, 0.6))
    canvas.fill(rounded(0, 0, size, size - 3, radius), colour + (255,))
    # A faint sheen: white captions keep 4.5:1 on it too.
    canvas.fill(rounded(4, 3, size - 4, size // 2 - 2, radius - 4), (255, 255, 255, 30))
    canvas.save(name)


def coin():
    canvas = Canvas(64, 64)
    canvas.fill(circle(32, 32, 30), (196, 140, 20, 255))
    canvas.fill(circle(32, 32, 25), (255, 200, 40, 255))
    canvas.fill(star(32, 33, 15, 7), (214, 158, 24, 255))
    canvas.save("Icons/Coin")
    # The coin's item definition names its picture among the item art.
    canvas.save("../EmbeddedResources/Units/Items/item_coin")


def ruby():
    canvas = Canvas(64, 64)
    canvas.fill(polygon([(12, 22), (22, 8), (42, 8), (52, 22), (32, 58)]), (176, 20, 48, 255))
    canvas.fill(polygon([(18, 22), (25, 12), (39, 12), (46, 22), (32, 50)]), (236, 48, 86, 255))
    canvas.fill(polygon([(25, 12), (39, 12), (32, 22)]), (255, 150, 170, 255))
    canvas.save("Icons/Ruby")
    canvas.save("../EmbeddedResources/Units/Items/item_ruby")


def clan_token():
    canvas = Canvas(64, 64)
    hexagon = [(32 + 29 * math.cos(math.pi / 6 + k * math.pi / 3), 32 + 29 * math.sin(math.pi / 6 + k * math.pi / 3)) for k in range(6)]
    inner = [(32 + 22 * math.cos(math.pi / 6 + k * math.pi / 3), 32 + 22 * math.sin(math.pi / 6 + k * math.pi / 3)) for k in range(6)]
    canvas.fill(polygon(hexagon), (40, 90, 170, 255))
    canvas.fill(polygon(inner), (80, 150, 240, 255))
    canvas.fill(polygon([(32, 16), (44, 24), (44, 38), (32, 48), (20, 38), (20, 24)]), (230, 240, 255, 255))
    canvas.save("Icons/ClanToken")


def grade_frames():
    for name, colour in GRADES:
        canvas = Canvas(64, 64)
        canvas.fill(rounded(0, 0, 64, 64, 10), shade(colour, 0.55))
        canvas.fill(rounded(3, 3, 61, 61, 8), colour + (255,))
        canvas.fill(rounded(7, 7, 57, 57, 6), shade(colour, 0.35))
        canvas.save("Grades/" + name)
        tag = Canvas(48, 20)
        tag.fill(rounded(0, 0, 48, 20, 8), shade(colour, 0.6))
        tag.fill(rounded(2, 2, 46, 18, 6), colour + (255,))
        tag.save("GradeTags/" + name)


def emblems():
    shield = [(32, 4), (58, 12), (56, 38), (32, 60), (8, 38), (6, 12)]
    inner = [(32, 10), (52, 16), (50, 36), (32, 53), (14, 36), (12, 16)]
    canvas = Canvas(64, 64)
    canvas.fill(polygon(shield), (90, 96, 110, 255))
    canvas.fill(polygon(inner), (150, 156, 170, 255))
    canvas.save("Emblems/Default")
    unknown = Canvas(64, 64)
    unknown.fill(polygon(shield), (70, 70, 80, 255))
    unknown.fill(polygon(inner), (110, 110, 120, 255))
    unknown.fill(circle(32, 46, 3.5), (230, 230, 230, 255))
    unknown.fill(rounded(29, 18, 35, 39, 3), (230, 230, 230, 255))
    unknown.save("Emblems/ClanUnknown")
    item = Canvas(64, 64)
    item.fill(rounded(4, 4, 60, 60, 10), (70, 70, 80, 255))
    item.fill(circle(32, 46, 4), (220, 220, 220, 255))
    item.fill(rounded(28, 14, 36, 38, 4), (220, 220, 220, 255))
    item.save("Items/Unknown")


# Medal bands every 20 levels; stars within a band count its step of four.
MEDAL_BANDS = [(176, 112, 64), (180, 188, 200), (240, 190, 50), (70, 200, 220), (200, 90, 240)]


def medals():
    for level in range(1, 101):
        band = MEDAL_BANDS[min(4, (level - 1) // 20)]
        stars = (level - 1) % 20 // 4 + 1
        canvas = Canvas(64, 64)
        canvas.fill(polygon([(18, 0), (28, 0), (34, 24), (24, 24)]), (200, 50, 60, 255))
        canvas.fill(polygon([(46, 0), (36, 0), (30, 24), (40, 24)]), (50, 90, 200, 255))
        canvas.fill(circle(32, 40, 23), shade(band, 0.6))
        canvas.fill(circle(32, 40, 19), band + (255,))
        for k in range(stars):
            x = 32 + (k - (stars - 1) / 2) * 8
            canvas.fill(star(x, 40, 5, 2.2), (255, 255, 255, 230))
        canvas.save("Medals/%d" % level)


def main():
    panel("UI/Panel", (245, 240, 228), (120, 100, 80))
    panel("UI/PanelDark", (44, 50, 66), (20, 24, 32))
    # Deep enough for the white captions every button carries.
    button("UI/Button", (25, 100, 40))
    button("UI/ButtonBlue", (34, 90, 165))
    button("UI/ButtonGrey", (78, 82, 92))
    coin()
    ruby()
    clan_token()
    grade_frames()
    emblems()
    medals()


if __name__ == "__main__":
    main()
