#!/usr/bin/env python3
"""Draws the client's built-in art: flat panels and buttons, currency icons,
grade frames and tags, medals, the interface's icons, the mode pictures, the
tutorial's characters and the pictograms of the built-in card and hero faces.
Plain shapes and glyphs of Debian's Font Awesome (fonts-font-awesome, SIL
OFL), written as small PNG files into resources/Images/ (run from anywhere;
the files are committed, so neither the build nor the game needs Python or
the icon font). Everything is drawn with supersampled coverage so edges are
smooth without an imaging library."""

import math
import os
import struct
import zlib

import icon_font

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

    def blend(self, coverage, colour):
        """Blends `colour` by a coverage mask of the canvas's size."""
        r, g, b, a = colour
        dst = self.pixels
        for index, share in enumerate(coverage):
            if share <= 0:
                continue
            cover = share * a / 255
            at = index * 4
            keep = 1 - cover
            dst[at] = r * cover + dst[at] * keep
            dst[at + 1] = g * cover + dst[at + 1] * keep
            dst[at + 2] = b * cover + dst[at + 2] * keep
            dst[at + 3] = 255 * cover + dst[at + 3] * keep

    def glyph(self, code, box, colour):
        """The icon font's glyph at `code` fitted into box = (left, top,
        right, bottom), aspect kept."""
        self.blend(icon_font.mask(icon_font.shared().icon(code), self.width, self.height, box), colour)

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


# Font Awesome 4.7 code points of the glyphs the art uses.
GLYPH = {
    "bars": 0xF0C9, "bolt": 0xF0E7, "bomb": 0xF1E2, "bullhorn": 0xF0A1, "bullseye": 0xF140,
    "calendar": 0xF073, "certificate": 0xF0A3, "clock": 0xF017, "cog": 0xF013, "cogs": 0xF085,
    "comments": 0xF086, "crosshairs": 0xF05B, "cube": 0xF1B2, "cubes": 0xF1B3, "database": 0xF1C0,
    "diamond": 0xF219, "envelope": 0xF0E0, "eye": 0xF06E, "female": 0xF182, "fire": 0xF06D,
    "flask": 0xF0C3, "forward": 0xF04E, "frown": 0xF119, "gift": 0xF06B, "handshake": 0xF2B5,
    "heart": 0xF004, "home": 0xF015, "hourglass": 0xF254, "leaf": 0xF06C, "lock": 0xF023,
    "magic": 0xF0D0, "minus": 0xF068, "paw": 0xF1B0, "plane": 0xF072, "plus": 0xF067,
    "plus_circle": 0xF055, "question": 0xF128, "rocket": 0xF135, "scissors": 0xF0C4,
    "search": 0xF002, "shield": 0xF132, "shopping_cart": 0xF07A, "smile": 0xF118,
    "snowflake": 0xF2DC, "star": 0xF005, "sun": 0xF185, "th_large": 0xF009, "thumbs_up": 0xF164,
    "ticket": 0xF145, "times": 0xF00D, "trophy": 0xF091, "user": 0xF007, "user_plus": 0xF234,
    "user_secret": 0xF21B, "users": 0xF0C0, "archive": 0xF187, "bell": 0xF0F3, "chart": 0xF080,
    "arrow": 0xF124, "flag": 0xF024, "folder_open": 0xF07C, "building": 0xF1AD,
    "check": 0xF00C, "chevron_up": 0xF077, "chevron_down": 0xF078, "download": 0xF019,
}

WHITE = (255, 255, 255, 255)


def coin():
    canvas = Canvas(64, 64)
    canvas.fill(circle(32, 32, 30), (196, 140, 20, 255))
    canvas.fill(circle(32, 32, 25), (255, 200, 40, 255))
    canvas.glyph(GLYPH["star"], (17, 17, 47, 47), (196, 134, 16, 255))
    canvas.save("Icons/Coin")
    # The coin's item definition names its picture among the item art.
    canvas.save("../EmbeddedResources/Units/Items/item_coin")


def ruby():
    canvas = Canvas(64, 64)
    canvas.fill(polygon([(8, 22), (20, 8), (44, 8), (56, 22), (32, 58)]), (236, 48, 86, 255))
    canvas.glyph(GLYPH["diamond"], (4, 4, 60, 60), (150, 16, 44, 255))
    canvas.save("Icons/Ruby")
    canvas.save("../EmbeddedResources/Units/Items/item_ruby")


def clan_token():
    canvas = Canvas(64, 64)
    hexagon = [(32 + 29 * math.cos(math.pi / 6 + k * math.pi / 3), 32 + 29 * math.sin(math.pi / 6 + k * math.pi / 3)) for k in range(6)]
    canvas.fill(polygon(hexagon), (40, 90, 170, 255))
    canvas.glyph(GLYPH["shield"], (16, 14, 48, 50), (230, 240, 255, 255))
    canvas.save("Icons/ClanToken")


# The interface's icons: white glyphs that an image's colour tints, for the
# tab bar, the lobby header and the popups' small buttons.
INTERFACE_ICONS = {
    "Shop": "shopping_cart", "Cards": "th_large", "Home": "home", "Rankings": "trophy", "Clan": "users",
    "Settings": "cog", "Menu": "bars", "Mail": "envelope", "Friends": "user_plus", "Chat": "comments",
    "Lock": "lock", "Search": "search", "Plus": "plus", "Minus": "minus", "Close": "times",
    "Tiers": "chart", "Emblems": "certificate", "Help": "question", "Ticket": "ticket", "Notice": "bell",
    "Check": "check", "Fold": "chevron_up", "Unfold": "chevron_down", "Update": "download", "Event": "gift",
}


def interface_icons():
    for name, glyph in INTERFACE_ICONS.items():
        canvas = Canvas(48, 48)
        canvas.glyph(GLYPH[glyph], (3, 3, 45, 45), WHITE)
        canvas.save("Icons/" + name)


def badge(name, glyph, colour, size=48):
    """A round coloured badge with a white glyph: tickets and the streak."""
    canvas = Canvas(size, size)
    canvas.fill(circle(size / 2, size / 2, size / 2 - 1), shade(colour, 0.6))
    canvas.fill(circle(size / 2, size / 2, size / 2 - 4), colour + (255,))
    inset = size * 0.26
    canvas.glyph(GLYPH[glyph], (inset, inset, size - inset, size - inset), WHITE)
    canvas.save(name)


# The pictures of the mode picker's and the matching popup's mode cells,
# by room mode: a tile in the mode's colour with its glyph.
MODES = {
    1: ("PvP", "bolt", (70, 120, 220)),
    2: ("Coop", "handshake", (60, 160, 90)),
    5: ("Single", "user", (120, 110, 140)),
    7: ("FriendlyPvP", "heart", (90, 100, 200)),
    8: ("FriendlyCoop", "users", (50, 140, 120)),
    9: ("LimitedSingle", "clock", (140, 100, 80)),
}


def ripple():
    """The ring the tutorial's cursor draws round the button it points at."""
    canvas = Canvas(96, 96)
    canvas.fill(lambda x, y: 36 ** 2 <= (x - 48) ** 2 + (y - 48) ** 2 <= 46 ** 2, (255, 255, 255, 150))
    canvas.fill(lambda x, y: 40 ** 2 <= (x - 48) ** 2 + (y - 48) ** 2 <= 44 ** 2, (255, 255, 255, 255))
    canvas.save("UI/Ripple")


def modes():
    for name, glyph, colour in MODES.values():
        canvas = Canvas(90, 70)
        canvas.fill(rounded(0, 2, 90, 70, 12), shade(colour, 0.6))
        canvas.fill(rounded(0, 0, 90, 67, 12), colour + (255,))
        canvas.fill(rounded(4, 3, 86, 30, 8), (255, 255, 255, 40))
        canvas.glyph(GLYPH[glyph], (24, 8, 66, 58), (255, 255, 255, 235))
        canvas.save("Modes/" + name)
    badge("Icons/TicketCoop", "ticket", (60, 160, 90))
    badge("Icons/TicketSingle", "ticket", (120, 110, 140))
    badge("Icons/OnFire", "fire", (230, 110, 40))


# The lobby tutorial's speakers, by the form the script names.
CHARACTERS = {"Lucy": ("female", (214, 120, 150)), "Shiba": ("paw", (220, 160, 70))}


def characters():
    for name, (glyph, colour) in CHARACTERS.items():
        canvas = Canvas(96, 96)
        canvas.fill(rounded(0, 0, 96, 96, 18), shade(colour, 0.55))
        canvas.fill(rounded(4, 4, 92, 92, 15), colour + (255,))
        canvas.fill(circle(48, 52, 32), shade(colour, 1.25))
        canvas.glyph(GLYPH[glyph], (24, 18, 72, 82), shade(colour, 0.45))
        canvas.save("Characters/" + name)


# One pictogram per built-in card and hero, by item id: the built-in face
# draws it in white on the grade frame, above the item's short name.
PICTOGRAMS = {
    1000: "scissors", 1001: "bullseye", 1002: "snowflake", 1003: "magic", 1004: "bomb",
    1005: "flask", 1006: "crosshairs", 1007: "bolt", 1211: "shield", 1008: "leaf",
    1009: "cube", 1010: "eye", 1011: "fire", 1012: "user_secret", 1013: "cogs",
    1100: "rocket", 1101: "paw",
    2000: "female", 2001: "paw", 2002: "shield",
}


def pictograms():
    for item, glyph in PICTOGRAMS.items():
        canvas = Canvas(64, 64)
        canvas.glyph(GLYPH[glyph], (2, 2, 62, 62), WHITE)
        canvas.save("Pictograms/%d" % item)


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
    interface_icons()
    ripple()
    modes()
    characters()
    pictograms()
    grade_frames()
    emblems()
    medals()


if __name__ == "__main__":
    main()
