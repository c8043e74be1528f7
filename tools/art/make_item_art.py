#!/usr/bin/env python3
"""Draws the pictures and effects that the built-in data set names, into
resources/EmbeddedResources/ where the data's paths lead ("Units/Items/
item_6001.png" is EmbeddedResources/Units/Items/item_6001.png): the item
pictures of everything but cards and heroes (those show the built-in faces),
the tiers, emblems, buffs, the cards' projectiles and the match's effect
templates. A flat tile in a colour of the item's kind with a glyph of
Debian's Font Awesome. The files are committed; run it again after changing
the data or a picture."""

import json
import os
import xml.etree.ElementTree as ET

from make_art import GLYPH, PICTOGRAMS, WHITE, Canvas, circle, rounded, shade, write_png

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "resources", "EmbeddedResources")

# The tile colour and glyph of an item by its type, unless its id is below.
BY_TYPE = {
    "COIN": ((226, 170, 30), "database"), "RUBY": ((214, 40, 76), "diamond"),
    "GATCHA": ((150, 96, 50), "archive"), "SET": ((200, 80, 120), "gift"),
    "BUFF": ((70, 160, 200), "flask"), "BULLET": ((120, 120, 130), "arrow"),
    "NOTICE": ((90, 110, 150), "bullhorn"), "SEASON_PASS": ((190, 140, 40), "star"),
    "RANK_SEASON": ((80, 120, 180), "calendar"), "AVATAR_EMOTION": ((240, 190, 60), "smile"),
    "EMBLEM": ((110, 130, 150), "certificate"), "CLAN_EMBLEM": ((60, 90, 150), "shield"),
    "UTILITY": ((100, 110, 130), "cube"),
}
BY_ID = {
    -10: ((90, 160, 230), "plus_circle"), -5: ((40, 90, 170), "shield"), -4: ((200, 150, 40), "trophy"),
    -3: ((150, 90, 200), "star"), 3000: ((240, 190, 60), "smile"), 3001: ((240, 190, 60), "thumbs_up"),
    3002: ((240, 190, 60), "frown"), 3003: ((240, 190, 60), "handshake"), 5002: ((230, 110, 40), "fire"),
    6201: ((40, 90, 170), "database"), 6202: ((40, 90, 170), "archive"), 6301: ((226, 170, 30), "gift"),
    6401: ((100, 110, 130), "user"), 6402: ((100, 110, 130), "times"), 7201: ((150, 96, 50), "gift"),
    7500: ((100, 110, 130), "clock"), 8001: ((60, 160, 90), "ticket"), 8002: ((60, 160, 90), "ticket"),
    8003: ((150, 90, 200), "trophy"), 8004: ((80, 140, 200), "calendar"), 8005: ((120, 110, 140), "ticket"),
    8006: ((80, 140, 200), "calendar"), 10010: ((220, 170, 40), "archive"),
    11000: ((90, 170, 80), "leaf"), 11001: ((110, 130, 150), "shield"), 11002: ((220, 170, 40), "trophy"),
    12001: ((120, 100, 80), "paw"), 12002: ((70, 110, 170), "plane"), 12003: ((200, 140, 50), "sun"),
    30001: ((200, 60, 60), "user_plus"), 30002: ((200, 60, 60), "envelope"), 30003: ((200, 60, 60), "th_large"),
    40001: ((200, 80, 120), "gift"), 100002: ((90, 110, 150), "th_large"), 100003: ((200, 80, 120), "gift"),
}
# Tiers from unranked to legend, and the picture of all of them together.
TIER_COLOURS = [(120, 120, 130), (176, 112, 64), (180, 188, 200), (240, 190, 50), (90, 200, 200),
                (110, 170, 250), (200, 90, 240), (240, 80, 90), (255, 214, 51)]
# The projectile of each card kind: a ball of its colour.
PROJECTILE_COLOURS = {"PHYSICAL": (235, 235, 240), "MAGIC": (150, 110, 255), "DEBUFF": (90, 220, 120),
                      "UNKNOWN": (255, 200, 60)}
BUFFS = {1: ((230, 170, 40), "forward"), 2: ((70, 140, 220), "hourglass"), 3: ((120, 140, 170), "shield"),
         4: ((90, 190, 80), "flask")}
# The colour of the particles of a buff's effect and of a monster's end.
BUFF_PARTICLES = {1: [1, 0.8, 0.3, 1], 2: [0.4, 0.6, 1, 1], 3: [0.8, 0.85, 1, 1], 4: [0.4, 0.9, 0.4, 1]}
DEAD_PARTICLES = {301: [0.4, 0.85, 0.5, 1], 302: [0.6, 0.4, 0.8, 1], 303: [0.95, 0.95, 1, 1],
                  304: [0.6, 0.6, 0.65, 1], 305: [0.5, 0.7, 0.4, 1]}


def save(canvas, path):
    write_png(os.path.join(DATA, path), canvas.width, canvas.height,
              [int(round(min(255, max(0, v)))) for v in canvas.pixels])


def tile(path, colour, glyph, size=64, accent=None):
    canvas = Canvas(size, size)
    canvas.fill(rounded(1, 1, size - 1, size - 1, size * 0.2), shade(colour, 0.6))
    canvas.fill(rounded(4, 4, size - 4, size - 4, size * 0.16), colour + (255,))
    inset = size * 0.22
    canvas.glyph(GLYPH[glyph], (inset, inset, size - inset, size - inset), WHITE)
    if accent:
        canvas.glyph(GLYPH[accent], (size * 0.56, size * 0.04, size * 0.96, size * 0.44), (255, 240, 150, 255))
    save(canvas, path)


def stem_path(path):
    """The data's path as it names the file, ".png" kept."""
    return path.replace("\\", "/")


def items():
    root = ET.parse(os.path.join(DATA, "Items.xml")).getroot()
    for item in root.iter("Item"):
        item_id = int(item.get("ID"))
        kind = item.findtext("Type")
        if kind in ("CARD", "AVATAR"):
            # Their pictures are the built-in faces; only cards shoot.
            if kind == "CARD":
                projectile(item, item_id)
            continue
        sprite = item.findtext("Sprite") or "Units/Items/item_%d.png" % item_id
        if sprite in ("Units/Items/item_coin.png", "Units/Items/item_ruby.png"):
            continue  # drawn with the currency icons
        if kind == "TIER":
            tier(sprite, item_id - 20000)
            continue
        if item_id == 19999:
            tier(sprite, None)
            continue
        colour, glyph = BY_ID.get(item_id, BY_TYPE.get(kind, BY_TYPE["UTILITY"]))
        tile(stem_path(sprite), colour, glyph)
        opened = item.findtext("SpriteAni1")
        if opened and kind == "GATCHA":
            tile(stem_path(opened), shade(colour, 1.2)[:3], "folder_open", accent="star")


def projectile(item, item_id):
    path = item.findtext("SpriteProjectile") or "Units/Items/item_%d_projectile.png" % item_id
    colour = PROJECTILE_COLOURS.get(item.findtext("CardType") or "UNKNOWN", PROJECTILE_COLOURS["UNKNOWN"])
    canvas = Canvas(24, 24)
    canvas.fill(circle(12, 12, 11), colour + (90,))
    canvas.fill(circle(12, 12, 7), colour + (255,))
    canvas.fill(circle(10, 10, 3), (255, 255, 255, 200))
    save(canvas, stem_path(path))


def tier(path, step):
    """A shield in the tier's colour with a star per two steps; the picture
    of every tier carries all colours as stripes."""
    canvas = Canvas(64, 64)
    shield = lambda inset: (lambda x, y: inset <= x <= 64 - inset and inset <= y <= 60 - inset and
                            (y < 34 or abs(x - 32) <= (60 - inset - y) * 1.15))
    if step is None:
        canvas.fill(shield(4), (60, 60, 70, 255))
        for k, colour in enumerate(TIER_COLOURS[1:]):
            band = lambda x, y, k=k: shield(8)(x, y) and 8 + k * 6 <= y < 14 + k * 6
            canvas.fill(band, colour + (255,))
    else:
        colour = TIER_COLOURS[max(0, min(step, len(TIER_COLOURS) - 1))]
        canvas.fill(shield(4), shade(colour, 0.55))
        canvas.fill(shield(8), colour + (255,))
        canvas.glyph(GLYPH["star" if step else "question"], (20, 16, 44, 40), WHITE)
    save(canvas, stem_path(path))


def buffs():
    root = ET.parse(os.path.join(DATA, "Buffs.xml")).getroot()
    for buff in root.iter("Buff"):
        buff_id = int(buff.get("ID"))
        colour, glyph = BUFFS.get(buff_id, ((120, 120, 130), "question"))
        if buff.findtext("Sprite"):
            tile(stem_path(buff.findtext("Sprite")), colour, glyph, size=40)
        particles = BUFF_PARTICLES.get(buff_id, [1, 1, 1, 1])
        if buff.findtext("Prefab"):
            burst(buff.findtext("Prefab"), particles, count=8, speed=40)
        if buff.findtext("SkillPrefab"):
            burst(buff.findtext("SkillPrefab"), particles, count=20, speed=140, size=12, lifetime=0.7)


def achievements():
    root = ET.parse(os.path.join(DATA, "Achievements.xml")).getroot()
    for sprite in root.iter("Sprite"):
        tile(stem_path(sprite.text), (150, 90, 200), "trophy", size=48)


def burst(path, colour, count=12, speed=80, size=9, lifetime=0.5):
    """An effect template: one burst of particles that plays as it is made."""
    name = os.path.splitext(os.path.basename(path))[0]
    effect = {"name": name, "components": [{"type": "ParticleSystem", "fields": {
        "startColor": colour, "startLifetime": lifetime, "startSpeed": speed, "startSize": size,
        "burstCount": count, "playOnAwake": True}}]}
    target = os.path.join(DATA, os.path.splitext(path)[0] + ".json")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "w") as out:
        json.dump(effect, out, indent=2)
        out.write("\n")


def figure(path, colour, glyph, size):
    canvas = Canvas(size, size)
    canvas.fill(circle(size / 2, size / 2, size / 2 - 1), shade(colour, 0.6))
    canvas.fill(circle(size / 2, size / 2, size / 2 - 4), colour + (255,))
    inset = size * 0.25
    canvas.glyph(GLYPH[glyph], (inset, inset, size - inset, size - inset), WHITE)
    save(canvas, path)


def units():
    """The pictures of the cards' and heroes' units (a disc with the item's
    pictogram) and of the tower; monsters are drawn by make_unit_art.py."""
    items = ET.parse(os.path.join(DATA, "Items.xml")).getroot()
    by_unit = {}
    for item in items.iter("Item"):
        if item.findtext("Type") in ("CARD", "AVATAR") and item.findtext("UnitID"):
            unit = int(item.findtext("UnitID"))
            if item.findtext("Type") == "AVATAR" or unit not in by_unit:
                by_unit[unit] = int(item.get("ID"))
    for unit in ET.parse(os.path.join(DATA, "Units.xml")).getroot().iter("Unit"):
        unit_id = int(unit.get("ID"))
        if unit_id in by_unit:
            glyph, colour = PICTOGRAMS.get(by_unit[unit_id], "question"), (90, 110, 160)
        elif unit.findtext("Type") == "BUILDING":
            glyph, colour = "building", (130, 120, 110)
        else:
            continue
        if unit.findtext("Sprite"):
            figure(stem_path(unit.findtext("Sprite")), colour, glyph, 64)
        if unit.findtext("SpriteIcon"):
            figure(stem_path(unit.findtext("SpriteIcon")), colour, glyph, 32)


def effects():
    # Every card's shot without one of its own.
    burst("Units/VFX/Prefab/fx_damage.prefab", [1, 0.45, 0.35, 1], count=6, speed=60, size=7, lifetime=0.3)
    for item in ET.parse(os.path.join(DATA, "Items.xml")).getroot().iter("Item"):
        for effect in ("ShotPrefab", "NearPrefab"):
            name = item.findtext(effect)
            if name and not os.path.exists(os.path.join(DATA, os.path.splitext(name)[0] + ".json")):
                burst(name, [1, 0.7, 0.3, 1], count=18, speed=150, size=12, lifetime=0.6)
    root = ET.parse(os.path.join(DATA, "Units.xml")).getroot()
    for unit in root.iter("Unit"):
        if unit.findtext("DeadPrefab"):
            colour = DEAD_PARTICLES.get(int(unit.get("ID")), [1, 1, 1, 1])
            burst(unit.findtext("DeadPrefab"), colour, count=16, speed=110, size=10, lifetime=0.6)


def main():
    items()
    buffs()
    achievements()
    units()
    effects()


if __name__ == "__main__":
    main()
