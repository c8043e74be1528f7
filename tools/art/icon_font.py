"""Reads glyph outlines out of a TrueType font and turns them into coverage
masks, so the art tools can draw icons from Debian's Font Awesome without an
imaging library. Only what that font uses is read: the glyph names of the
"post" table, simple and composite "glyf" outlines, "loca" and "head"."""

import struct

FONT_AWESOME = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf"
SAMPLES = 4
# Each quadratic curve is cut into this many straight pieces: smooth enough
# at the sizes the icons are drawn.
CURVE_STEPS = 8


_shared = None


def shared():
    """Font Awesome, read once."""
    global _shared
    if _shared is None:
        _shared = Font()
    return _shared


class Font:
    def __init__(self, path=FONT_AWESOME):
        with open(path, "rb") as source:
            self.data = source.read()
        self.tables = {}
        count = struct.unpack(">H", self.data[4:6])[0]
        for k in range(count):
            tag, _, offset, length = struct.unpack(">4sIII", self.data[12 + 16 * k:28 + 16 * k])
            self.tables[tag.decode("latin-1")] = (offset, length)
        head = self.tables["head"][0]
        self.units_per_em = struct.unpack(">H", self.data[head + 18:head + 20])[0]
        long_offsets = struct.unpack(">h", self.data[head + 50:head + 52])[0] == 1
        glyphs = struct.unpack(">H", self.data[self.tables["maxp"][0] + 4:self.tables["maxp"][0] + 6])[0]
        loca = self.tables["loca"][0]
        if long_offsets:
            self.offsets = list(struct.unpack(">%dI" % (glyphs + 1), self.data[loca:loca + 4 * (glyphs + 1)]))
        else:
            self.offsets = [2 * v for v in struct.unpack(">%dH" % (glyphs + 1), self.data[loca:loca + 2 * (glyphs + 1)])]
        self.names = self._read_names()
        self.codepoints = self._read_cmap()

    def _read_names(self):
        at = self.tables["post"][0]
        if struct.unpack(">I", self.data[at:at + 4])[0] != 0x00020000:
            raise ValueError("the font's glyph names are not in a format-2 post table")
        count = struct.unpack(">H", self.data[at + 32:at + 34])[0]
        indices = struct.unpack(">%dH" % count, self.data[at + 34:at + 34 + 2 * count])
        extra = []
        cursor = at + 34 + 2 * count
        end = at + self.tables["post"][1]
        while cursor < end:
            length = self.data[cursor]
            extra.append(self.data[cursor + 1:cursor + 1 + length].decode("latin-1"))
            cursor += 1 + length
        names = {}
        for glyph, index in enumerate(indices):
            # The 258 standard Macintosh names hold no icon.
            if index >= 258 and index - 258 < len(extra):
                names[extra[index - 258]] = glyph
        return names

    def _read_cmap(self):
        """Code point to glyph, from the Unicode BMP subtable (format 4)."""
        at = self.tables["cmap"][0]
        count = struct.unpack(">H", self.data[at + 2:at + 4])[0]
        for k in range(count):
            platform, encoding, offset = struct.unpack(">HHI", self.data[at + 4 + 8 * k:at + 12 + 8 * k])
            sub = at + offset
            if platform == 3 and encoding == 1 and struct.unpack(">H", self.data[sub:sub + 2])[0] == 4:
                return self._format4(sub)
        raise ValueError("the font has no Unicode character map")

    def _format4(self, sub):
        segments = struct.unpack(">H", self.data[sub + 6:sub + 8])[0] // 2
        read = lambda at: struct.unpack(">%dH" % segments, self.data[at:at + 2 * segments])
        ends = read(sub + 14)
        starts = read(sub + 16 + 2 * segments)
        deltas = read(sub + 16 + 4 * segments)
        ranges_at = sub + 16 + 6 * segments
        ranges = read(ranges_at)
        mapping = {}
        for k in range(segments):
            for code in range(starts[k], ends[k] + 1):
                if code == 0xFFFF:
                    continue
                if ranges[k] == 0:
                    glyph = (code + deltas[k]) & 0xFFFF
                else:
                    at = ranges_at + 2 * k + ranges[k] + 2 * (code - starts[k])
                    glyph = struct.unpack(">H", self.data[at:at + 2])[0]
                    if glyph:
                        glyph = (glyph + deltas[k]) & 0xFFFF
                if glyph:
                    mapping[code] = glyph
        return mapping

    def icon(self, code):
        """The outlines of the glyph at a code point (Font Awesome's are in
        the private use area, 0xF000 on)."""
        if code not in self.codepoints:
            raise KeyError("the icon font has no glyph at U+%04X" % code)
        return self.contours(self.codepoints[code])

    def glyph(self, name):
        if name not in self.names:
            raise KeyError("the icon font has no glyph named " + name)
        return self.contours(self.names[name])

    def contours(self, glyph):
        """The glyph's closed outlines as lists of (x, y) points in font
        units, y up, curves flattened."""
        start, end = self.offsets[glyph], self.offsets[glyph + 1]
        if start == end:
            return []
        at = self.tables["glyf"][0] + start
        count = struct.unpack(">h", self.data[at:at + 2])[0]
        if count < 0:
            return self._composite(at + 10)
        return self._simple(at + 10, count)

    def _simple(self, at, count):
        ends = struct.unpack(">%dH" % count, self.data[at:at + 2 * count])
        at += 2 * count
        instructions = struct.unpack(">H", self.data[at:at + 2])[0]
        at += 2 + instructions
        total = ends[-1] + 1
        flags = []
        while len(flags) < total:
            flag = self.data[at]
            at += 1
            flags.append(flag)
            if flag & 8:
                flags.extend([flag] * self.data[at])
                at += 1
        xs, at = self._coordinates(flags, at, 2, 16)
        ys, at = self._coordinates(flags, at, 4, 32)
        contours = []
        first = 0
        for last in ends:
            points = [(xs[k], ys[k], bool(flags[k] & 1)) for k in range(first, last + 1)]
            contours.append(flatten(points))
            first = last + 1
        return contours

    def _coordinates(self, flags, at, short_bit, same_bit):
        values, value = [], 0
        for flag in flags:
            if flag & short_bit:
                delta = self.data[at]
                at += 1
                value += delta if flag & same_bit else -delta
            elif not flag & same_bit:
                value += struct.unpack(">h", self.data[at:at + 2])[0]
                at += 2
            values.append(value)
        return values, at

    def _composite(self, at):
        contours = []
        while True:
            flags, glyph = struct.unpack(">HH", self.data[at:at + 4])
            at += 4
            if flags & 1:
                dx, dy = struct.unpack(">hh", self.data[at:at + 4])
                at += 4
            else:
                dx, dy = struct.unpack(">bb", self.data[at:at + 2])
                at += 2
            # Scaled parts are skipped over; Font Awesome only moves its parts.
            at += 2 if flags & 8 else 4 if flags & 0x40 else 8 if flags & 0x80 else 0
            for contour in self.contours(glyph):
                contours.append([(x + dx, y + dy) for x, y in contour])
            if not flags & 0x20:
                return contours


def flatten(points):
    """A contour of on- and off-curve points as a polygon: two off-curve
    points in a row have an implied on-curve point halfway between."""
    if not any(on for _, _, on in points):
        x0 = (points[0][0] + points[-1][0]) / 2
        y0 = (points[0][1] + points[-1][1]) / 2
        points = [(x0, y0, True)] + points
    while not points[0][2]:
        points = points[1:] + points[:1]
    result = [(points[0][0], points[0][1])]
    control = None
    for x, y, on in points[1:] + points[:1]:
        if on:
            if control is None:
                result.append((x, y))
            else:
                curve(result, control, (x, y))
                control = None
        elif control is None:
            control = (x, y)
        else:
            middle = ((control[0] + x) / 2, (control[1] + y) / 2)
            curve(result, control, middle)
            control = (x, y)
    return result


def curve(result, control, end):
    x0, y0 = result[-1]
    for k in range(1, CURVE_STEPS + 1):
        t = k / CURVE_STEPS
        u = 1 - t
        result.append((u * u * x0 + 2 * u * t * control[0] + t * t * end[0],
                       u * u * y0 + 2 * u * t * control[1] + t * t * end[1]))


def bounds(contours):
    xs = [x for contour in contours for x, _ in contour]
    ys = [y for contour in contours for _, y in contour]
    return min(xs), min(ys), max(xs), max(ys)


def mask(contours, width, height, box):
    """Per-pixel coverage (0..1, rows from the top) of the outlines fitted
    into box = (left, top, right, bottom) in pixels, aspect kept, centred;
    filled by the non-zero winding rule on SAMPLES x SAMPLES points a pixel."""
    coverage = [0.0] * (width * height)
    if not contours:
        return coverage
    x0, y0, x1, y1 = bounds(contours)
    left, top, right, bottom = box
    scale = min((right - left) / max(1, x1 - x0), (bottom - top) / max(1, y1 - y0))
    ox = left + ((right - left) - (x1 - x0) * scale) / 2 - x0 * scale
    oy = top + ((bottom - top) - (y1 - y0) * scale) / 2 + y1 * scale
    edges = []
    for contour in contours:
        pts = [(ox + x * scale, oy - y * scale) for x, y in contour]
        for k in range(len(pts)):
            (ax, ay), (bx, by) = pts[k], pts[(k + 1) % len(pts)]
            if ay != by:
                edges.append((ax, ay, bx, by))
    weight = 1 / (SAMPLES * SAMPLES)
    for sy in range(height * SAMPLES):
        y = (sy + 0.5) / SAMPLES
        crossings = []
        for ax, ay, bx, by in edges:
            if (ay <= y < by) or (by <= y < ay):
                crossings.append((ax + (y - ay) * (bx - ax) / (by - ay), 1 if by > ay else -1))
        if not crossings:
            continue
        crossings.sort()
        row = (sy // SAMPLES) * width
        winding = 0
        for k, (x, direction) in enumerate(crossings[:-1]):
            winding += direction
            if winding == 0:
                continue
            # The samples of this row between this crossing and the next.
            first = max(0, int(x * SAMPLES - 0.5 + 0.999999))
            last = min(width * SAMPLES - 1, int(crossings[k + 1][0] * SAMPLES - 0.5))
            for sx in range(first, last + 1):
                coverage[row + sx // SAMPLES] += weight
    return [min(1.0, c) for c in coverage]
