#!/usr/bin/python3
"""Draws the skin pictures of the program into ui/skin/pictures/.

Run it again after changing a drawing: `ui/skin/make-skin-pictures.py`.
It needs Python 3 with PIL (Debian: python3-pil) and the WenQuanYi fonts
(fonts-wqy-zenhei or fonts-wqy-microhei). Every picture is drawn from fixed
numbers, so two runs write the same files.
"""

import math
import os
import struct
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "pictures")
WHITE = (255, 255, 255)

FONT_FILES = [
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
]


def cjk_font(size):
    for path in FONT_FILES:
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    sys.exit("make-skin-pictures: no CJK font found; install fonts-wqy-zenhei")


# ---------------------------------------------------------------- helpers

def mix(a, b, t):
    """Colour between a (t = 0) and b (t = 1)."""
    t = max(0.0, min(1.0, t))
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def ramp(stops, t):
    """Colour at t on a ramp of (position, colour) stops sorted by position."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0))
    return stops[-1][1]


def vertical_ramp(size, stops):
    w, h = size
    img = Image.new("RGB", size)
    draw = ImageDraw.Draw(img)
    for y in range(h):
        draw.line([(0, y), (w - 1, y)], fill=ramp(stops, y / max(1, h - 1)))
    return img


def shrink(img, size):
    """Downsamples a picture drawn at a larger scale (smooth edges)."""
    return img.resize(size, Image.LANCZOS)


def rounded_mask(size, radius, scale=4):
    w, h = size
    big = Image.new("L", (w * scale, h * scale), 0)
    ImageDraw.Draw(big).rounded_rectangle(
        [0, 0, w * scale - 1, h * scale - 1], radius=radius * scale, fill=255)
    return shrink(big, size)


def on_white(img, mask):
    """The picture where the mask is set, white elsewhere."""
    out = Image.new("RGB", img.size, WHITE)
    out.paste(img, (0, 0), mask)
    return out


def to_gif(img, colours, path, transparent=None):
    pal = img.quantize(colors=colours, method=Image.MEDIANCUT, dither=Image.NONE)
    extra = {}
    if transparent is not None:
        palette = pal.getpalette()[: colours * 3]
        for i in range(len(palette) // 3):
            if tuple(palette[i * 3: i * 3 + 3]) == transparent:
                extra["transparency"] = i
                break
        else:
            sys.exit(f"make-skin-pictures: {path} lost its transparent colour")
    pal.save(path, "GIF", optimize=False, **extra)


# ------------------------------------------------------------- backgrounds

def wave_field(size, base_stops, bands, shine=1.0):
    """A vertical colour ramp with soft white ribbons that run diagonally.

    Each band is (offset, amplitude, wavelength, phase, width, strength): a
    ribbon around y = offset + slope * x + amplitude * sin(...), brightest on
    its crest and fading to both sides.
    """
    w, h = size
    img = vertical_ramp(size, base_stops)
    px = img.load()
    slope = -0.32
    for y in range(h):
        for x in range(w):
            light = 0.0
            for offset, amp, length, phase, width, strength in bands:
                centre = offset + slope * x + amp * math.sin(2 * math.pi * x / length + phase)
                d = (y - centre) / width
                # soft body plus a thin brighter crest on the upper edge
                light += strength * math.exp(-d * d)
                light += 0.35 * strength * math.exp(-((d + 0.55) * 3.2) ** 2)
            light = min(1.0, light * shine)
            px[x, y] = mix(px[x, y], WHITE, light)
    return img


def window_background():
    size = (612, 228)
    stops = [(0.0, (207, 230, 250)), (0.55, (224, 239, 252)), (1.0, (236, 245, 253))]
    bands = [
        (40, 14, 520, 0.3, 16, 0.55),
        (105, 18, 610, 1.7, 22, 0.45),
        (170, 12, 480, 2.9, 14, 0.50),
        (250, 20, 700, 4.1, 26, 0.45),
        (330, 16, 560, 5.3, 18, 0.50),
    ]
    img = wave_field(size, stops, bands).filter(ImageFilter.GaussianBlur(0.6))
    img.save(os.path.join(OUT, "window-background.jpg"), "JPEG",
             quality=88, subsampling=0, optimize=True)


def centred_text(draw, box_centre_x, top, text, font, fill, shadow=None):
    left, t, right, bottom = draw.textbbox((0, 0), text, font=font)
    x = box_centre_x - (right - left) / 2 - left
    if shadow:
        draw.text((x + 1, top + 1), text, font=font, fill=shadow)
    draw.text((x, top), text, font=font, fill=fill)


def fading_rule(draw, y, x0, x1, colour, background):
    """A one-pixel rule that fades into the background at both ends."""
    for x in range(x0, x1 + 1):
        edge = min(x - x0, x1 - x) / 40.0
        draw.point((x, y), fill=mix(background, colour, min(1.0, edge)))


def login_background():
    size = (299, 151)
    stops = [(0.0, (186, 221, 248)), (0.3, (208, 233, 251)), (1.0, (228, 242, 253))]
    bands = [
        (30, 6, 260, 0.8, 9, 0.65),
        (78, 8, 300, 2.2, 12, 0.55),
        (128, 6, 240, 3.4, 9, 0.60),
        (175, 9, 330, 4.6, 13, 0.55),
    ]
    img = wave_field(size, stops, bands).filter(ImageFilter.GaussianBlur(0.5))
    draw = ImageDraw.Draw(img)

    # Title: orange characters with a light halo so they stand off the waves.
    title_font = cjk_font(20)
    title = "用 户 登 录"
    halo = Image.new("L", size, 0)
    hd = ImageDraw.Draw(halo)
    centred_text(hd, 150, 8, title, title_font, 255)
    halo = halo.filter(ImageFilter.MaxFilter(3)).filter(ImageFilter.GaussianBlur(1.2))
    img.paste(Image.new("RGB", size, WHITE), (0, 0), halo.point(lambda v: v * 3 // 4))
    draw = ImageDraw.Draw(img)
    centred_text(draw, 150, 8, title, title_font, (236, 112, 16), shadow=(150, 70, 10))

    # Rules below the title and above the bottom edge.
    rule = (52, 86, 128)
    fading_rule(draw, 35, 14, 284, rule, img.getpixel((14, 35)))
    fading_rule(draw, 131, 14, 284, rule, img.getpixel((14, 131)))

    # Captions at the left of the two edit boxes (their tops are 45 and 91,
    # 23 pixels high).
    caption_font = cjk_font(14)
    for text, box_top in (("用户姓名：", 45), ("用户口令：", 91)):
        l, t, r, b = draw.textbbox((0, 0), text, font=caption_font)
        top = box_top + (23 - (b - t)) / 2 - t
        draw.text((16, top + 1), text, font=caption_font, fill=(255, 255, 255))
        draw.text((15, top), text, font=caption_font, fill=(0, 0, 0))

    credit_font = cjk_font(10)
    credit = "青松记事簿 · 青松工作室"
    l, t, r, b = draw.textbbox((0, 0), credit, font=credit_font)
    draw.text((292 - (r - l) - l, 136 - t), credit, font=credit_font, fill=(70, 100, 140))

    img.save(os.path.join(OUT, "login-background.jpg"), "JPEG",
             quality=92, subsampling=0, optimize=True)


# ----------------------------------------------------------------- buttons

def glossy_bar(size, stops, rim, gloss):
    """A rounded bar: colour ramp, a glossy upper half and a light rim."""
    scale = 4
    w, h = size
    W, H = w * scale, h * scale
    body = vertical_ramp((W, H), stops)
    shine = Image.new("L", (W, H), 0)
    ImageDraw.Draw(shine).rounded_rectangle(
        [3 * scale, 1 * scale, W - 3 * scale, H // 2 - scale // 2],
        radius=3 * scale, fill=gloss)
    shine = shine.filter(ImageFilter.GaussianBlur(scale))
    body.paste(Image.new("RGB", (W, H), WHITE), (0, 0), shine)
    rim_layer = Image.new("L", (W, H), 0)
    ImageDraw.Draw(rim_layer).rounded_rectangle(
        [scale // 2, scale // 2, W - 1 - scale // 2, H - 1 - scale // 2],
        radius=4 * scale, outline=255, width=scale)
    body.paste(Image.new("RGB", (W, H), rim), (0, 0), rim_layer)
    return on_white(shrink(body, size), rounded_mask(size, 4))


def button_pictures():
    normal = glossy_bar(
        (69, 24),
        [(0.0, (112, 184, 240)), (0.45, (46, 132, 214)), (0.55, (28, 108, 196)),
         (1.0, (84, 164, 232))],
        rim=(188, 224, 252), gloss=85)
    to_gif(normal, 256, os.path.join(OUT, "button-normal.gif"))

    hot = glossy_bar(
        (69, 24),
        [(0.0, (126, 206, 250)), (0.45, (56, 160, 234)), (0.55, (30, 136, 222)),
         (1.0, (100, 190, 246))],
        rim=(214, 240, 255), gloss=95)
    to_gif(hot, 256, os.path.join(OUT, "button-hot.gif"))

    # The disabled face is flat: fill, a slightly darker rim, white corners
    # and one blend colour on the rounding (four colours in all).
    size = (70, 25)
    fill, edge, blend = (160, 216, 249), (132, 190, 232), (206, 234, 251)
    img = Image.new("RGB", size, WHITE)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, 69, 24], radius=4, fill=fill, outline=edge)
    for x, y in ((1, 0), (0, 1), (68, 0), (69, 1), (1, 24), (0, 23), (68, 24), (69, 23)):
        if img.getpixel((x, y)) != WHITE:
            d.point((x, y), fill=blend)
    img.quantize(colors=4, method=Image.MEDIANCUT, dither=Image.NONE).save(
        os.path.join(OUT, "button-disabled.gif"), "GIF")


# ------------------------------------------------------------------ strips

def strip_pictures():
    top, bottom = (27, 155, 232), WHITE
    title = vertical_ramp((3, 63), [(0.0, top), (1.0, bottom)])
    to_gif(title, 256, os.path.join(OUT, "title-strip.gif"), transparent=WHITE)

    lines = [(82, 161, 212), (64, 158, 226), (44, 150, 238), (24, 140, 246), (10, 128, 255)]
    left = Image.new("RGB", (5, 220))
    d = ImageDraw.Draw(left)
    for x, colour in enumerate(lines):
        d.line([(x, 0), (x, 219)], fill=colour)
    to_gif(left, 256, os.path.join(OUT, "left-border.gif"))
    to_gif(left.transpose(Image.FLIP_LEFT_RIGHT), 256, os.path.join(OUT, "right-border.gif"))
    # Bottom strip: the outer edge is the lowest row.
    bottom_strip = left.transpose(Image.TRANSPOSE).transpose(Image.FLIP_TOP_BOTTOM)
    bottom_strip = bottom_strip.crop((0, 0, 220, 5))
    to_gif(bottom_strip, 256, os.path.join(OUT, "bottom-border.gif"))


# ------------------------------------------------------------ close buttons

def close_picture(square_stops, rim, cross, cross_width):
    scale = 8
    S = 16 * scale
    img = vertical_ramp((S, S), square_stops)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, S - 1, S - 1], radius=3 * scale, outline=rim, width=scale)
    a, b = 4.5 * scale, S - 4.5 * scale
    for p, q in (((a, a), (b, b)), ((a, b), (b, a))):
        d.line([p, q], fill=cross, width=int(cross_width * scale))
    return on_white(shrink(img, (16, 16)), rounded_mask((16, 16), 3))


def close_pictures():
    normal = close_picture([(0.0, (196, 226, 250)), (1.0, (150, 200, 240))],
                           rim=(120, 176, 226), cross=(236, 246, 255), cross_width=1.7)
    to_gif(normal, 64, os.path.join(OUT, "close-normal.gif"))
    hot = close_picture([(0.0, (170, 214, 250)), (1.0, (104, 174, 236))],
                        rim=(70, 140, 210), cross=WHITE, cross_width=2.3)
    to_gif(hot, 64, os.path.join(OUT, "close-hot.gif"))


# -------------------------------------------------------------- exit button

def exit_picture(pressed):
    scale = 6
    S = 72 * scale
    c = S / 2
    img = Image.new("RGB", (S, S), WHITE)
    px = img.load()
    r_outer = 34 * scale
    shift = 1.2 * scale if pressed else 0.0
    light = (120, 190, 250) if not pressed else (70, 140, 215)
    dark = (20, 80, 170) if not pressed else (14, 60, 140)
    # Body: a radial ramp lit from the upper left (from the lower right when
    # pressed, so it looks pushed in).
    lx, ly = (c - 12 * scale, c - 14 * scale) if not pressed else (c + 8 * scale, c + 10 * scale)
    for y in range(S):
        for x in range(S):
            if (x - c) ** 2 + (y - c) ** 2 <= r_outer ** 2:
                t = math.hypot(x - lx, y - ly) / (2 * r_outer)
                px[x, y] = mix(light, dark, t * 1.25)
    d = ImageDraw.Draw(img)
    d.ellipse([c - r_outer, c - r_outer, c + r_outer, c + r_outer],
              outline=(10, 50, 120), width=int(1.4 * scale))
    d.ellipse([c - r_outer + 2 * scale, c - r_outer + 2 * scale,
               c + r_outer - 2 * scale, c + r_outer - 2 * scale],
              outline=(170, 215, 252) if not pressed else (60, 120, 195), width=scale)
    if not pressed:
        gloss = Image.new("L", (S, S), 0)
        ImageDraw.Draw(gloss).ellipse(
            [c - 22 * scale, c - 31 * scale, c + 22 * scale, c - 6 * scale], fill=110)
        gloss = gloss.filter(ImageFilter.GaussianBlur(3 * scale))
        img.paste(Image.new("RGB", (S, S), WHITE), (0, 0), gloss)
        d = ImageDraw.Draw(img)

    def at(x, y):
        return (c + x * scale + shift, c + y * scale + shift)

    # Door frame and an open green door.
    d.rectangle([*at(-14, -22), *at(4, 6)], fill=(60, 40, 24))
    d.rectangle([*at(-12, -20), *at(2, 6)], fill=(250, 236, 170))
    d.polygon([at(-12, -20), at(-3, -17), at(-3, 9), at(-12, 6)], fill=(44, 168, 64),
              outline=(18, 96, 32))
    d.polygon([at(-10, -17), at(-5, -15.5), at(-5, -4), at(-10, -5)], fill=(96, 206, 110))
    d.ellipse([*at(-5.6, -4), *at(-3.8, -2.2)], fill=(250, 214, 60))
    # Orange arrow leaving through the door towards the right.
    d.polygon([at(-4, -10), at(8, -10), at(8, -15), at(18, -6), at(8, 3), at(8, -2), at(-4, -2)],
              fill=(255, 140, 20), outline=(176, 80, 0))
    # Caption.
    font = cjk_font(int(14 * scale))
    text = "退出"
    l, t, r, b = d.textbbox((0, 0), text, font=font)
    x = c + shift - (r - l) / 2 - l
    y = c + 10 * scale + shift - t
    d.text((x + scale, y + scale), text, font=font, fill=(8, 40, 100))
    d.text((x, y), text, font=font, fill=WHITE)

    small = shrink(img, (72, 72))
    # Keep the outside pure white: it is the button's transparent colour.
    mask = Image.new("L", (S, S), 0)
    ImageDraw.Draw(mask).ellipse([c - r_outer, c - r_outer, c + r_outer, c + r_outer], fill=255)
    mask = shrink(mask, (72, 72)).point(lambda v: 255 if v > 96 else 0)
    return on_white(small, mask)


def exit_pictures():
    exit_picture(False).save(os.path.join(OUT, "exit-normal.bmp"), "BMP")
    exit_picture(True).save(os.path.join(OUT, "exit-pressed.bmp"), "BMP")


# ------------------------------------------------------------- program icon

def chest(size):
    """A golden open treasure chest on a transparent ground, drawn at 8x."""
    scale = 8
    S = size * scale
    u = S / 48.0  # drawing units: a 48-unit grid
    img = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)

    def p(x, y):
        return (x * u, y * u)

    outline = (92, 48, 8, 255)
    gold_dark, gold, gold_light = (176, 112, 12, 255), (232, 170, 30, 255), (255, 222, 110, 255)
    # Open lid, leaning back: its inside shows as a dark arch.
    d.polygon([p(6, 21), p(9, 6), p(39, 6), p(42, 21)], fill=gold_dark, outline=outline,
              width=max(1, int(u)))
    d.polygon([p(9.5, 20), p(11.5, 9), p(36.5, 9), p(38.5, 20)], fill=(110, 52, 14, 255))
    # Coins heaped in the chest, rising above its rim.
    coin_rows = [
        (22, [12, 17, 22, 27, 32, 36]),
        (18.5, [14.5, 19.5, 24.5, 29.5, 34]),
        (15, [19, 24, 29]),
    ]
    for cy, xs in coin_rows:
        for cx in xs:
            d.ellipse([p(cx - 3, cy - 2.2), p(cx + 3, cy + 2.2)], fill=(255, 206, 40, 255),
                      outline=(170, 110, 0, 255), width=max(1, int(u * 0.7)))
            d.ellipse([p(cx - 1.6, cy - 1.2), p(cx + 0.6, cy + 0.2)], fill=(255, 246, 190, 255))
    # Body of the chest.
    d.rectangle([p(5, 22), p(43, 42)], fill=gold, outline=outline, width=max(1, int(u)))
    for y0, y1, colour in ((22, 25.5, gold_light), (38.5, 42, gold_dark)):
        d.rectangle([p(6, y0), p(42, y1)], fill=colour)
    # Bands and corner fittings.
    for x in (9, 36):
        d.rectangle([p(x, 22), p(x + 3, 42)], fill=gold_dark, outline=outline, width=max(1, int(u * 0.6)))
    d.rectangle([p(5, 22), p(43, 42)], outline=outline, width=max(1, int(u * 1.2)))
    # Lock plate.
    d.rounded_rectangle([p(20, 25), p(28, 35)], radius=1.5 * u, fill=gold_light, outline=outline,
                        width=max(1, int(u * 0.8)))
    d.ellipse([p(22.8, 27.5), p(25.2, 29.9)], fill=outline)
    d.polygon([p(23.4, 29), p(24.6, 29), p(25, 33), p(23, 33)], fill=outline)
    # A sparkle over the coins.
    for cx, cy, r in ((33, 11.5, 3.2), (15, 13, 2.2)):
        d.polygon([p(cx, cy - r), p(cx + r / 4, cy - r / 4), p(cx + r, cy), p(cx + r / 4, cy + r / 4),
                   p(cx, cy + r), p(cx - r / 4, cy + r / 4), p(cx - r, cy), p(cx - r / 4, cy - r / 4)],
                  fill=(255, 255, 235, 255))
    return img.resize((size, size), Image.LANCZOS)


# At 16 pixels a scaled drawing turns to mush, so the small chest is drawn
# pixel by pixel.
SMALL_CHEST = [
    "................",
    "...oooooooooo...",
    "..odiiiiiiiido..",
    "..odiiiiiiwido..",
    ".odiiiclciiiido.",
    ".odcllcddcllcdo.",
    "odclcdcllcdclcdo",
    "oooooooooooooooo",
    "ollllllllllllllo",
    "ogdggooooooggdgo",
    "ogdggolkkloggdgo",
    "ogdggolllloggdgo",
    "ogdggooooooggdgo",
    "ogdggggggggggdgo",
    "oddddddddddddddo",
    "oooooooooooooooo",
]
SMALL_CHEST_COLOURS = {
    ".": (0, 0, 0, 0), "o": (92, 48, 8, 255), "k": (92, 48, 8, 255),
    "d": (176, 112, 12, 255), "g": (232, 170, 30, 255), "l": (255, 222, 110, 255),
    "i": (110, 52, 14, 255), "c": (255, 206, 40, 255), "w": (255, 255, 235, 255),
}


def small_chest():
    img = Image.new("RGBA", (16, 16))
    for y, row in enumerate(SMALL_CHEST):
        for x, key in enumerate(row):
            img.putpixel((x, y), SMALL_CHEST_COLOURS[key])
    return img


def write_ico(images, path):
    """An icon file of 32-bit images with alpha (BMP entries, widest support)."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for img in images:
        w, h = img.size
        rows = []
        for y in range(h - 1, -1, -1):
            row = bytearray()
            for x in range(w):
                r, g, b, a = img.getpixel((x, y))
                row += bytes((b, g, r, a))
            rows.append(bytes(row))
        mask_stride = ((w + 31) // 32) * 4
        mask = bytearray()
        for y in range(h - 1, -1, -1):
            bits = bytearray(mask_stride)
            for x in range(w):
                if img.getpixel((x, y))[3] == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0,
                             len(rows) * w * 4 + len(mask), 0, 0, 0, 0)
        blob = header + b"".join(rows) + bytes(mask)
        entries.append(struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)))
        f.write(b"".join(entries))
        f.write(b"".join(blobs))


def program_icon():
    images = [chest(48), chest(32), small_chest()]
    write_ico(images, os.path.join(OUT, "program-icon.ico"))
    images[0].save(os.path.join(OUT, "program-icon.png"), "PNG")


def main():
    os.makedirs(OUT, exist_ok=True)
    window_background()
    login_background()
    button_pictures()
    strip_pictures()
    close_pictures()
    exit_pictures()
    program_icon()


if __name__ == "__main__":
    main()
