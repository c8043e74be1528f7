#!/usr/bin/env python3
"""Writes the match scene's template and one map scene per map definition.

  tools/art/make_match_scenes.py      (from the repository root)

resources/Scenes/Scene_Game.json: the match screen laid out for 720 x 1280,
the lower board (local id 1) in the lower half, the upper board (2) in the
upper half, each inside the frame its monsters walk in; on the screen it is
fitted to the safe area and scaled to fit inside it, as the maps are.
resources/Scenes/<FileName>.json for every map of Maps.xml, and
Map_Fixture.json (the first map's): the path of each board drawn as thin
bars in that board's frame, the 5 x 3 slot frames, and the MapRoot anchors.
"""
import json
import math
import os
import xml.etree.ElementTree as ET

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
SCENES = os.path.join(ROOT, "resources", "Scenes")
MAPS = os.path.join(ROOT, "resources", "EmbeddedResources", "Maps.xml")

# Each board's path frame: where the map's path coordinates are drawn.
FRAME_SCALE = 0.7
FRAMES = {1: (0, -400), 2: (0, 400)}
BOARD_CENTRE = {1: (0, -395), 2: (0, 395)}
CELL, GAP = 80, 4
# The upgrade row beyond each board, near enough that its prices and levels
# stay on a 1280-point-high screen.
OUTER_ROW = 172
# The upper row sits a little further out: its price strip hangs below its
# cards, towards the board, and must clear the board's top row.
UPPER_OUTER_ROW = 190
BOARD_SIZE = (5 * CELL + 4 * GAP, 3 * CELL + 2 * GAP)


def rect(pos=(0, 0), size=(0, 0), anchor=(0.5, 0.5), anchor_max=None, scale=None, rotation=None, pivot=None):
    r = {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot is not None:
        r["pivot"] = list(pivot)
    if scale is not None:
        r["scale"] = list(scale)
    if rotation is not None:
        r["rotation"] = rotation
    return r


def full():
    return rect(anchor=(0, 0), anchor_max=(1, 1))


# The screen canvas of a match scene: fitted to the safe area, and the whole
# 720 x 1280 layout scaled to fit inside it whatever the screen's shape, the
# same for the match and its map, so the boards stay on the map's frames.
def safe_canvas(sorting_order=0):
    canvas = {"type": "Canvas"}
    if sorting_order:
        canvas["fields"] = {"sortingOrder": sorting_order}
    return [canvas,
            {"type": "CanvasScaler", "fields": {"screenMatchMode": 1, "referenceResolution": [720, 1280]}},
            {"type": "CanvasPropertyOverrider"}]


# Runs on into the insets on every side, past the screen's edges: what must
# cover the whole screen below a safe canvas.
def bleed():
    return {"type": "CanvasPropertyOverrider", "fields": {"reverse": True}}


def node(name, r=None, components=(), children=(), active=True):
    n = {"name": name}
    if not active:
        n["active"] = False
    if r is not None:
        n["rect"] = r
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n


def image(color, raycast=False, **extra):
    fields = {"color": list(color), "raycastTarget": raycast}
    fields.update(extra)
    return {"type": "Image", "fields": fields}


def label(text, size=24, align=4, color=(1, 1, 1, 1)):
    # A name, a chat line or a number larger than its box gets smaller, down
    # to half its size, rather than run over its neighbours.
    return {"type": "Label", "fields": {"text": text, "fontSize": size, "alignment": align,
                                         "color": list(color), "raycastTarget": False,
                                         "fit": 1, "minFontSize": max(10, size // 2)}}


def icon(sprite, side):
    """One of the interface's white icons, centred in its parent."""
    return node("Icon", rect((0, 0), (side, side)), [image((1, 1, 1, 1), sprite=sprite, preserveAspect=True)])


def button():
    return {"type": "Button", "fields": {}}


def text_node(name, pos, size, text="", font=24, align=4, color=(1, 1, 1, 1)):
    return node(name, rect(pos, size), [label(text, font, align, color)])


def card_info():
    """The card information panel shown while a card is dragged: the card
    cell (the client's own tile, included), its name and what it does."""
    card = {"template": "UI/Cell_Card", "name": "Card", "rect": rect((-210, 0), (160, 200), scale=(0.8, 0.8, 1))}
    return node("CardInfo", rect((0, 0), (600, 190)), [image((0, 0, 0, 0.75))], [
        card,
        text_node("Name", (70, 60), (420, 44), "", 28, 3),
        text_node("Desc", (70, -25), (420, 110), "", 20, 0),
    ], active=False)


def floating_text(name, color):
    return node(name, rect((0, 0), (160, 40)), [label("", 28, 4, color), {"type": "CanvasGroup", "fields": {}}],
                active=False)


def board(local_id, upper):
    """One Panel_GameDeck with its holders; its cells are made by the board."""
    p = f"Board{local_id}"
    cx, cy = BOARD_CENTRE[local_id]
    fx, fy = FRAMES[local_id]
    hud = -1 if not upper else 1
    # Names, points and hero at the board's inner side, upgrade cards outside.
    inner = cy - hud * 170
    outer = cy + hud * (UPPER_OUTER_ROW if upper else OUTER_ROW)
    deck = {
        "type": "Panel_GameDeck",
        "fields": {
            "localID": local_id, "isLocalPlayer": local_id == 1,
            "trSlots": f"{p}/Slots", "trCards": f"{p}/Cards", "trUnits": f"Units{local_id}",
            "txtName": f"{p}/Name", "panelName": f"{p}/Name",
            "txtCardPoint": f"{p}/Hero/CardPoint", "txtRankEXP": f"{p}/Hero/RankEXP",
            "txtEnemy": f"{p}/Enemy",
            "imgHeroIcon": f"{p}/Hero/Icon", "imgHeroPortrait": f"{p}/Hero/Portrait",
            "panelHeroSkill": f"{p}/Hero/Skill", "imgHeroSkillIcon": f"{p}/Hero/Skill/Icon",
            "imgHeroGauge": f"{p}/Hero/Skill/Gauge", "btHeroSkill": f"{p}/Hero/Skill",
            "fxSkillReady": f"{p}/Hero/Skill/Ready", "fxSkillInUse": f"{p}/Hero/Skill/InUse",
            "hpBar": f"{p}/HP/Bar",
            "panelEmoticon": f"{p}/Emoticon", "imgEmoticon": f"{p}/Emoticon/Image",
            "panelSpeech": f"{p}/Speech", "txtSpeech": f"{p}/Speech/Text",
            "centerLabelTemplate": f"{p}/CenterLabel", "upgradeRow": f"{p}/Cards",
        },
    }
    if upper:
        # The other player's prices are not ours to pay: the board shows them
        # only once the room lets us control it, which also keeps the strip
        # under its cards off the board's top row.
        deck["fields"].update({"showSPUpgrade": False, "showSPUpgradePrice": False})
    grid = {"type": "GridLayoutGroup", "fields": {"cellSize": [CELL, CELL], "spacing": [GAP, GAP],
                                                  "constraint": 1, "constraintCount": 5}}
    cards_row = {"type": "HorizontalLayoutGroup", "fields": {"spacing": 6, "childControlWidth": False,
                                                             "childControlHeight": False,
                                                             "childForceExpandWidth": False,
                                                             "childForceExpandHeight": False, "childAlignment": 4}}
    hx = 150 if not upper else -150
    # Positions below are relative to the board's own rectangle, the slot grid.
    inner_y = inner - cy
    outer_y = outer - cy
    hp_y = (-35 if not upper else 35) - cy
    return node(p, rect((cx, cy), BOARD_SIZE), [deck], [
        node("Slots", rect((0, 0), BOARD_SIZE), [grid]),
        node("Cards", rect((0, outer_y), (560, 110), scale=(0.45, 0.45, 1)), [cards_row]),
        text_node("Name", (-150 if not upper else 150, inner_y), (220, 36), "", 24, 4, (0.9, 0.95, 1, 1)),
        text_node("Enemy", (-150 if not upper else 150, inner_y - hud * 35), (120, 30), "", 20, 4, (1, 0.7, 0.7, 1)),
        node("Hero", rect((hx, inner_y), (140, 120)), [], [
            node("Portrait", rect((0, 0), (64, 64)), [image((1, 1, 1, 1))]),
            node("Icon", rect((-50, 0), (40, 40)), [image((1, 1, 1, 1))]),
            text_node("CardPoint", (0, -48), (140, 28), "0", 22, 4, (1, 0.9, 0.4, 1)),
            text_node("RankEXP", (0, 48), (140, 24), "", 18, 4, (0.8, 0.8, 0.8, 1)),
            node("Skill", rect((55, 0), (56, 56)), [image((0.25, 0.25, 0.35, 1), True), button()], [
                node("Gauge", rect((0, 0), (56, 56)), [image((0.4, 0.8, 1, 0.8), type=2, fillMethod=1,
                                                                 fillOrigin=0, fillAmount=0)]),
                node("Icon", rect((0, 6), (34, 34)), [image((1, 1, 1, 1))]),
                # The word marks the button under the skill's picture, on a dark
                # strip of its own: the pictures are bright and would swallow it.
                node("Caption", rect((0, -19), (56, 18)), [image((0.08, 0.08, 0.12, 0.85))], [
                    text_node("Label", (0, 0), (56, 18), "SKILL", 13),
                ]),
                node("Ready", rect((0, 0), (64, 64)), [image((1, 1, 0.4, 0.35))], active=False),
                node("InUse", rect((0, 0), (72, 72)), [image((1, 0.5, 0.2, 0.35))], active=False),
            ]),
        ]),
        node("HP", rect((0, hp_y), (506, 80), scale=(0.5, 0.4, 1)), [image((0.15, 0.05, 0.05, 1))], [
            node("Bar", rect((0, 0), (506, 80), (0, 0.5), pivot=(0, 0.5)), [image((0.9, 0.2, 0.25, 1))]),
        ]),
        node("Emoticon", rect((0, 0), (120, 120)), [image((1, 1, 1, 0))], [
            node("Image", rect((0, 0), (100, 100)), [image((1, 1, 1, 1))]),
        ], active=False),
        node("Speech", rect((0, 60), (300, 60)), [image((1, 1, 1, 0.9))], [
            text_node("Text", (0, 0), (280, 50), "", 22, 4, (0.1, 0.1, 0.1, 1)),
        ]),
        node("CenterLabel", rect((0, 0), (400, 60)), [
            {"type": "CanvasGroup", "fields": {}},
            {"type": "Panel_GameCenterLabel", "fields": {"text": f"{p}/CenterLabel/Contents/Text",
                                                          "canvasGroup": f"{p}/CenterLabel",
                                                          "contentsRT": f"{p}/CenterLabel/Contents"}},
        ], [node("Contents", rect((0, 0), (400, 60)), [], [text_node("Text", (0, 0), (400, 60), "", 30)])],
            active=False),
    ])


def units_frame(local_id):
    fx, fy = FRAMES[local_id]
    return node(f"Units{local_id}", rect((fx, fy), (0, 0), scale=(FRAME_SCALE, FRAME_SCALE, 1)))


def system_panel(name, show_wave):
    return node(name, rect((292, 0), (130, 150)), [
        image((0, 0, 0, 0.45)),
        {"type": "Panel_GameSystem", "fields": {"txtTimer": f"{name}/Timer", "txtWave": f"{name}/Wave",
                                                 "imgBoss": f"{name}/Boss", "showSelectWave": show_wave}},
    ], [
        text_node("Timer", (0, 45), (120, 40), "", 30),
        text_node("Wave", (0, 5), (120, 30), "WAVE 1", 22, 4, (1, 0.85, 0.4, 1)),
        node("Boss", rect((0, -45), (50, 50)), [image((1, 1, 1, 1))]),
    ])


def match_scene():
    sounds = [[0, 0, "fx_Stamp"], [4, 0, "ui_dagger_up"], [5, 0, "ui_dagger_up"], [6, 0, "fx_levelup"],
              [9, 0, "ui_hero_up"], [11, 0, "fx_battle_start"], [12, 0, "fx_Stamp"], [13, 0, "ui_fail"],
              [15, 0, "fx_coop_start"], [16, 0, "fx_battle_start"], [17, 0, "ui_box_result"],
              [18, 0, "ui_fail"]]
    scene = {
        "type": "Scene_Game",
        "fields": {
            "trPopup": "Popups",
            "myDeck": "Board1", "otherDeck": "Board2", "otherUpgradeDeck": "Board2/Cards",
            "tplEnemy": "Units/Enemy",
            "tplSkill": "Effects/Skill", "tplTxtDamage": "Effects/TxtDamage", "tplTxtCritical": "Effects/TxtCritical",
            "tplTxtCp": "Effects/TxtCp", "tplTxtMp": "Effects/TxtMp",
            "panelCardInfo": "CardInfo", "txtCardInfoName": "CardInfo/Name", "txtCardInfoDesc": "CardInfo/Desc",
            "cellCardInfo": "CardInfo/Card", "inputChat": "Chat/Input", "btChat": "Chat", "btSettings": "Menu",
            "btSwapBoard": "SwapBoard", "imgTransition": "Transition",
            "panelSystemPvP": "SystemPvP", "panelSystemCoop": "SystemCoop", "panelSystemSingle": "SystemSingle",
            "panelSystemLimited": "SystemLimited",
            "initAnimation": "InitAnimation",
            "panelMonsterCount": "SystemLimited/Count", "panelBossTimer": "SystemLimited/BossTimer",
            "sliderMonsterCount": "SystemLimited/Count/Slider",
            "imgMonsterCountFill": "SystemLimited/Count/Slider/Fill",
            "txtMonsterCount": "SystemLimited/Count/Text",
            "txtCardPoint": "Spawn/CardPoint", "txtSpawnCard": "Spawn/Price", "btSpawnCard": "Spawn",
            "btHeroSkill": "Board1/Hero/Skill",
            "panelSpawnableCard": "SpawnableCards",
        },
    }
    limited = system_panel("SystemLimited", True)
    limited["children"] += [
        node("Count", rect((0, -110), (130, 60)), [], [
            node("Slider", rect((0, 10), (120, 16)), [image((0.2, 0.2, 0.2, 1)),
                                                       {"type": "Slider", "fields": {
                                                           "fillRect": "SystemLimited/Count/Slider/Fill",
                                                           "interactable": False}}],
                 [node("Fill", rect((0, 0), (0, 0), (0, 0), (1, 1)), [image((0, 1, 0, 1))])]),
            text_node("Text", (0, -15), (120, 26), "0", 20),
        ]),
        node("BossTimer", rect((0, -110), (130, 40)), [], [text_node("Text", (0, 0), (120, 30), "BOSS", 22,
                                                                     4, (1, 0.4, 0.4, 1))], active=False),
    ]
    # The map scene below draws the ground; the match scene draws over it.
    return node("Scene_Game", full(), safe_canvas() + [
        image((0, 0, 0, 0)),
        scene,
        {"type": "GameSounds", "fields": {"gameSounds": sounds}},
    ], [
        node("Units", full(), [], [node("Enemy", rect((0, 0), (0, 0)), [], active=False)]),
        units_frame(1), units_frame(2),
        board(1, False), board(2, True),
        node("Spawn", rect((0, -180), (200, 76)), [image((0.1, 0.39, 0.16, 1), True), button()], [
            text_node("Label", (0, 12), (190, 34), "SPAWN", 28),
            text_node("Price", (0, -20), (190, 28), "", 22, 4, (1, 0.9, 0.4, 1)),
            text_node("CardPoint", (0, -56), (190, 26), "", 20, 4, (1, 0.9, 0.4, 1)),
        ]),
        node("SpawnableCards", rect((0, -110), (500, 60)), [], [node("Cell", rect((0, 0), (60, 60)),
                                                                      [image((1, 1, 1, 1), True), button()],
                                                                      active=False)]),
        system_panel("SystemPvP", True), system_panel("SystemCoop", True), system_panel("SystemSingle", True),
        limited,
        node("Menu", rect((-300, 40), (90, 60)), [image((0.3, 0.3, 0.4, 1), True), button()],
             [icon("Images/Icons/Menu", 36)]),
        node("Chat", rect((-300, -40), (90, 60)), [image((0.3, 0.3, 0.4, 1), True), button()], [
            icon("Images/Icons/Chat", 36),
            node("Input", rect((300, 0), (420, 56)), [image((1, 1, 1, 0.95), True),
                                                     {"type": "InputField", "fields": {
                                                         "textComponent": "Chat/Input/Text"}}],
                 [text_node("Text", (0, 0), (400, 50), "", 24, 3, (0.1, 0.1, 0.1, 1))], active=False),
        ]),
        node("SwapBoard", rect((-300, 120), (90, 60)), [image((0.3, 0.3, 0.4, 1), True), button()],
             [text_node("Text", (0, 0), (90, 50), "SWAP", 20)], active=False),
        card_info(),
        node("Effects", full(), [], [
            node("Skill", rect((0, 0), (40, 40)), [image((1, 1, 0.6, 1))], active=False),
            floating_text("TxtDamage", (1, 1, 1, 1)), floating_text("TxtCritical", (1, 0.3, 0.2, 1)),
            floating_text("TxtCp", (1, 0.9, 0.3, 1)), floating_text("TxtMp", (0.4, 0.7, 1, 1)),
        ]),
        node("InitAnimation", full(), [], [text_node("Text", (0, 0), (600, 100), "READY", 64,
                                                     4, (1, 0.9, 0.4, 1))], active=False),
        node("Transition", full(), [image((0, 0, 0, 1)), bleed()], active=False),
        node("Popups", full()),
    ])


def bar(name, a, b, color, width=14):
    (x1, y1), (x2, y2) = a, b
    length = math.hypot(x2 - x1, y2 - y1)
    angle = math.degrees(math.atan2(y2 - y1, x2 - x1))
    return node(name, rect(((x1 + x2) / 2, (y1 + y2) / 2), (length + width, width), rotation=round(angle, 3)),
                [image(color)])


def map_scene(map_node, name):
    paths = {int(p.get("ID")): [(float(q.get("X")), float(q.get("Y"))) for q in p.findall("Point")]
             for p in map_node.findall("MovePath")}
    children = []
    for local_id, (fx, fy) in FRAMES.items():
        points = paths.get(local_id)
        if not points:
            continue
        bars = [bar(f"Segment{i}", points[i], points[i + 1], (0.45, 0.35, 0.22, 1), 60)
                for i in range(len(points) - 1)]
        children.append(node(f"Path{local_id}", rect((fx, fy), (0, 0), scale=(FRAME_SCALE, FRAME_SCALE, 1)), [],
                             bars))
        cx, cy = BOARD_CENTRE[local_id]
        frames = [node(f"Frame{i}", rect((-2 * (CELL + GAP) + (i % 5) * (CELL + GAP),
                                          (CELL + GAP) - (i // 5) * (CELL + GAP)), (CELL, CELL)),
                       [image((0.2, 0.26, 0.22, 1))]) for i in range(15)]
        children.append(node(f"Board{local_id}Frames", rect((cx, cy), BOARD_SIZE), [image((0.06, 0.08, 0.07, 1))],
                             frames))
        children.append(node(f"Deck{local_id}", rect((cx, cy), BOARD_SIZE)))
    children.append(node("UpgradeRow", rect((0, BOARD_CENTRE[2][1] + UPPER_OUTER_ROW), (560, 110), scale=(0.45, 0.45, 1))))
    children.append(node("HeroSkill", rect((-95, BOARD_CENTRE[2][1] - 170), (56, 56))))
    # The anchors by board: [0] lower, [1] upper, [2] the upper upgrade row.
    if 1 in paths and 2 in paths:
        root_fields = {"decks": ["Deck1", "Deck2", "UpgradeRow"], "heros": ["HeroSkill", "HeroSkill"]}
    elif 1 in paths:
        root_fields = {"decks": ["Deck1"], "heros": []}
    else:
        root_fields = {"decks": [], "heros": []}
    children.insert(0, node("Backdrop", full(), [image((0.13, 0.2, 0.14, 1)), bleed()]))
    return node(name, full(), safe_canvas(-10) + [
        {"type": "MapRoot", "fields": root_fields},
    ], children)


def write(name, tree):
    with open(os.path.join(SCENES, name + ".json"), "w", encoding="utf-8") as out:
        json.dump(tree, out, indent=1)
        out.write("\n")


def main():
    write("Scene_Game", match_scene())
    maps = ET.parse(MAPS).getroot().findall("Map")
    for index, map_node in enumerate(maps):
        file_name = map_node.findtext("FileName")
        if file_name:
            write(file_name, map_scene(map_node, file_name))
        if index == 0:
            write("Map_Fixture", map_scene(map_node, "Map_Fixture"))


if __name__ == "__main__":
    main()
