#!/usr/bin/env python3
"""Draw Parquell's bitmaps (banner, backgrounds, buttons, icons) into src/resources/.

Run from the project root:

    python3 scripts/make_artwork.py

The output is deterministic (the only random element, the skyline, uses a
fixed seed), and the generated files are committed so that building the
program never needs Pillow.

Fonts: WenQuanYi Micro Hei (Debian package fonts-wqy-microhei) for the
Chinese text, DejaVu Sans Bold (fonts-dejavu-core) for the Latin word mark.
"""

import os
import random
import sys

try:
    from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont
except ImportError:  # pragma: no cover - environment fallback
    # A private interpreter (pyenv, venv) may shadow the system one that has
    # python3-pil installed; retry once with the system interpreter.
    system_python = "/usr/bin/python3"
    if os.path.exists(system_python) and os.path.realpath(sys.executable) != os.path.realpath(system_python):
        os.execv(system_python, [system_python] + sys.argv)
    sys.exit("Pillow is required: apt-get install -y python3-pil")


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "src", "resources")

CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
LATIN_BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# Supersampling factor for shapes that need smooth edges.
SS = 4

# ---------------------------------------------------------------------------
# Palette: calm blues and teal.
# ---------------------------------------------------------------------------
NAVY = (20, 54, 98)
BLUE_DARK = (26, 70, 126)
BLUE = (38, 98, 164)
BLUE_LIGHT = (66, 134, 204)
TEAL = (26, 150, 160)
TEAL_DARK = (18, 110, 124)
BODY = (243, 246, 250)
BORDER = (72, 100, 138)
LABEL_GREY = (64, 68, 76)

# Banner band (everything right of BANNER_SLICE_X): a pure vertical gradient.
BANNER_W, BANNER_H = 1028, 54
BANNER_SLICE_X = 590
BANNER_FADE_END = 560  # columns from here on are exactly the band colour
BAND_TOP = (48, 108, 172)
BAND_BOTTOM = (24, 66, 122)
BAND_HIGHLIGHT = (92, 150, 210)  # top pixel row
BAND_SHADOW = (14, 42, 84)  # bottom pixel row


# ---------------------------------------------------------------------------
# Helpers
# ---------------------------------------------------------------------------
def font(path, size, index=0):
    return ImageFont.truetype(path, size, index=index)


def cjk(size):
    return font(CJK_FONT, size)


def mix(a, b, t):
    """Linear blend of two RGB(A) tuples, t=0 -> a, t=1 -> b."""
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def smoothstep(e0, e1, x):
    if x <= e0:
        return 0.0
    if x >= e1:
        return 1.0
    t = (x - e0) / (e1 - e0)
    return t * t * (3 - 2 * t)


def shade(c, d):
    return tuple(max(0, min(255, v + d)) for v in c)


def vgradient(w, h, top, bottom, mode="RGB"):
    img = Image.new(mode, (w, h))
    d = ImageDraw.Draw(img)
    for y in range(h):
        t = y / (h - 1) if h > 1 else 0
        d.line([(0, y), (w - 1, y)], fill=mix(top, bottom, t))
    return img


def rounded_mask(w, h, radius):
    """Anti-aliased rounded rectangle mask of size w x h."""
    big = Image.new("L", (w * SS, h * SS), 0)
    ImageDraw.Draw(big).rounded_rectangle(
        [0, 0, w * SS - 1, h * SS - 1], radius=radius * SS, fill=255)
    return big.resize((w, h), Image.LANCZOS)


def bold_text(draw, xy, text, fnt, fill, anchor="la"):
    """Poor man's bold for small CJK sizes: draw twice, one pixel apart."""
    x, y = xy
    draw.text((x, y), text, font=fnt, fill=fill, anchor=anchor)
    draw.text((x + 1, y), text, font=fnt, fill=fill, anchor=anchor)


def frame(img, colour=BORDER):
    """1-pixel border around the whole picture."""
    w, h = img.size
    ImageDraw.Draw(img).rectangle([0, 0, w - 1, h - 1], outline=colour)


def skyline_layer(w, h, base_y, max_height, colour, seed, window_colour=None):
    """A flat city-skyline silhouette standing on base_y, as an RGBA layer."""
    rng = random.Random(seed)
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    x = -rng.randint(0, 20)
    while x < w:
        bw = rng.randint(max(6, max_height // 5), max(10, max_height // 2))
        bh = rng.randint(max_height // 3, max_height)
        top = base_y - bh
        d.rectangle([x, top, x + bw - 1, base_y], fill=colour)
        if rng.random() < 0.25:  # an antenna or a stepped roof
            if rng.random() < 0.5:
                ax = x + bw // 2
                d.line([(ax, top - max_height // 6), (ax, top)], fill=colour)
            else:
                d.rectangle([x + bw // 4, top - max_height // 8,
                             x + bw - bw // 4, top], fill=colour)
        if window_colour is not None and bw >= 12:
            for wy in range(top + 5, base_y - 6, 8):
                for wx in range(x + 3, x + bw - 4, 6):
                    if rng.random() < 0.45:
                        d.rectangle([wx, wy, wx + 2, wy + 3], fill=window_colour)
        x += bw + rng.randint(0, 6)
    return layer


def logo(size):
    """The Parquell mark: a white 'P' in a blue-to-teal rounded square with a
    small barrier arm under it. Returned as an RGBA image of size x size."""
    s = size * SS
    # Diagonal gradient body.
    body = Image.new("RGB", (s, s))
    px = body.load()
    top_left, bottom_right = (52, 124, 200), TEAL
    for y in range(s):
        for x in range(s):
            px[x, y] = mix(top_left, bottom_right, (x + y) / (2 * (s - 1)))
    mask = Image.new("L", (s, s), 0)
    md = ImageDraw.Draw(mask)
    radius = int(s * 0.22)
    md.rounded_rectangle([0, 0, s - 1, s - 1], radius=radius, fill=255)
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    img.paste(body, (0, 0), mask)

    # Soft highlight across the upper half.
    gloss = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    gd = ImageDraw.Draw(gloss)
    gd.ellipse([-s * 0.3, -s * 0.75, s * 1.3, s * 0.45], fill=(255, 255, 255, 38))
    gloss.putalpha(ImageChops.multiply(gloss.getchannel("A"), mask))
    img = Image.alpha_composite(img, gloss)

    # The ring, letter and bar go on their own layer, composited afterwards,
    # so translucent strokes lighten the body instead of punching holes in it.
    overlay = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(overlay)

    # Thin inner ring.
    inset = int(s * 0.07)
    d.rounded_rectangle([inset, inset, s - 1 - inset, s - 1 - inset],
                        radius=int(radius * 0.7), outline=(255, 255, 255, 90),
                        width=max(SS, int(s * 0.025)))

    # The 'P'.
    pf = font(LATIN_BOLD_FONT, int(s * 0.62))
    d.text((s * 0.5, s * 0.45), "P", font=pf, fill=(255, 255, 255, 255), anchor="mm")

    # Barrier arm: a white bar with two red stripes.
    bar_y0, bar_y1 = int(s * 0.76), int(s * 0.84)
    x0, x1 = int(s * 0.22), int(s * 0.78)
    d.rounded_rectangle([x0, bar_y0, x1, bar_y1], radius=(bar_y1 - bar_y0) // 2,
                        fill=(255, 255, 255, 235))
    stripe_w = (x1 - x0) / 5
    for i in (1, 3):
        sx = x0 + i * stripe_w
        d.rectangle([sx, bar_y0 + SS, sx + stripe_w - 1, bar_y1 - SS], fill=(232, 96, 72, 255))
    img = Image.alpha_composite(img, overlay)
    return img.resize((size, size), Image.LANCZOS)


def save(img, name, fmt="PNG"):
    path = os.path.join(OUT_DIR, name)
    img.save(path, fmt)
    return path


# ---------------------------------------------------------------------------
# Pictures
# ---------------------------------------------------------------------------
def band_colour(y):
    """Colour of pixel row y of the banner's uniform band."""
    if y == 0:
        return BAND_HIGHLIGHT
    if y == BANNER_H - 1:
        return BAND_SHADOW
    return mix(BAND_TOP, BAND_BOTTOM, (y - 1) / (BANNER_H - 3))


def make_banner():
    """Main-window title strip. The program tiles and squeezes the columns
    from BANNER_SLICE_X rightwards, so they are a pure vertical gradient; the
    left part carries the logo and title and fades into that band."""
    w, h = BANNER_W, BANNER_H
    img = Image.new("RGB", (w, h))
    px = img.load()
    left_top, left_bottom = (34, 118, 170), (22, 78, 132)
    for y in range(h):
        band = band_colour(y)
        if y == 0:
            left = BAND_HIGHLIGHT
        elif y == h - 1:
            left = BAND_SHADOW
        else:
            left = mix(left_top, left_bottom, (y - 1) / (h - 3))
        for x in range(w):
            t = smoothstep(180, BANNER_FADE_END, x)
            if t >= 1.0:
                px[x, y] = band
                continue
            c = left
            # Faint diagonal pin-stripes and a gloss on the upper half, both
            # fading out together with the teal tint.
            if 0 < y < h - 1:
                if (x + y) % 7 == 0:
                    c = shade(c, 5)
                if y < h // 2:
                    c = shade(c, int(10 * (1 - y / (h / 2))))
            px[x, y] = mix(c, band, t)

    # Logo, lifted off the background by a soft shadow.
    mark = logo(40)
    shadow = mark.getchannel("A").filter(ImageFilter.GaussianBlur(1.5))
    shadow = shadow.point(lambda a: a * 55 // 100)
    img.paste((10, 34, 70), (11, 8, 51, 48), shadow)
    img.paste(mark, (10, 7), mark)

    d = ImageDraw.Draw(img)
    title_font = font(LATIN_BOLD_FONT, 24)
    tx, ty = 60, 27
    d.text((tx + 1, ty + 1), "Parquell", font=title_font, fill=(14, 44, 82), anchor="lm")
    d.text((tx, ty), "Parquell", font=title_font, fill=(255, 255, 255), anchor="lm")
    right = d.textbbox((tx, ty), "Parquell", font=title_font, anchor="lm")[2]

    # Thin separator, then the Chinese subtitle.
    sep_x = right + 12
    d.line([(sep_x, 15), (sep_x, 39)], fill=(140, 196, 222))
    sub_font = cjk(17)
    d.text((sep_x + 13, ty + 1), "临停收费员管理", font=sub_font, fill=(14, 44, 82), anchor="lm")
    d.text((sep_x + 12, ty), "临停收费员管理", font=sub_font, fill=(210, 236, 244), anchor="lm")
    assert d.textbbox((sep_x + 13, ty + 1), "临停收费员管理", font=sub_font, anchor="lm")[2] < 400

    return save(img, "banner.png")


def make_mdi_background():
    """Client-area backdrop of the main window (stretched to any size): a soft
    gradient, a faint skyline and parking-bay markings. No text."""
    w, h = 1024, 640
    img = vgradient(w, h, (234, 241, 248), (212, 225, 239)).convert("RGBA")

    # Distant skyline, then a nearer one, both barely darker than the sky.
    far = skyline_layer(w, h, int(h * 0.70), 150, (190, 206, 226, 70), seed=7)
    near = skyline_layer(w, h, int(h * 0.72), 110, (176, 196, 220, 80), seed=11,
                         window_colour=(224, 234, 245, 70))
    img = Image.alpha_composite(img, far)
    img = Image.alpha_composite(img, near)

    # Ground: slightly cooler, with slanted parking-bay lines in perspective.
    ground_y = int(h * 0.72)
    ground = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    gd = ImageDraw.Draw(ground)
    for y in range(ground_y, h):
        t = (y - ground_y) / (h - ground_y)
        gd.line([(0, y), (w, y)], fill=(200, 214, 232, int(60 + 40 * t)))
    line_col = (246, 249, 252, 120)
    vanish_x = w * 0.5
    row_y0, row_y1 = ground_y + 40, h - 30
    for i in range(-14, 15):
        xb = vanish_x + i * 78
        xt = vanish_x + i * 40
        gd.line([(xt, row_y0), (xb, row_y1)], fill=line_col, width=2)
    gd.line([(0, row_y0), (w, row_y0)], fill=line_col, width=2)
    gd.line([(0, row_y1), (w, row_y1)], fill=line_col, width=2)
    img = Image.alpha_composite(img, ground)

    # A very faint large circle arc motif on the upper right for depth.
    deco = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    dd = ImageDraw.Draw(deco)
    for r, a in ((420, 22), (330, 18), (240, 14)):
        dd.ellipse([w - 160 - r, -260 - r, w - 160 + r, -260 + r],
                   outline=(255, 255, 255, a), width=18)
    img = Image.alpha_composite(img, deco)

    return save(img.convert("RGB"), "MDI.BMP", fmt="BMP")


def make_login_background():
    """Sign-in dialog backdrop. The program places its text boxes, buttons,
    post list and version label on the plain areas; only the two field
    labels are drawn here."""
    w, h = 340, 227
    img = Image.new("RGB", (w, h), BODY)

    # Title strip with a teal accent line beneath.
    strip_h = 34
    img.paste(vgradient(w, strip_h, BLUE_LIGHT, BLUE_DARK), (0, 0))
    d = ImageDraw.Draw(img)
    d.line([(0, 0), (w - 1, 0)], fill=(120, 172, 226))
    d.line([(0, strip_h), (w - 1, strip_h)], fill=TEAL)
    d.line([(0, strip_h + 1), (w - 1, strip_h + 1)], fill=(200, 226, 232))

    mark = logo(22)
    img.paste(mark, (8, 6), mark)
    bold_text(d, (36, 17), "系统登录", cjk(14), (255, 255, 255), anchor="lm")

    # Faint skyline along the bottom edge, below the controls.
    sky = skyline_layer(w, h, h - 2, 22, (222, 230, 240, 255), seed=3)
    img.paste(sky, (0, 0), sky)

    # Faint watermark of the mark in the lower-left corner.
    wm = logo(46)
    alpha = wm.getchannel("A").point(lambda a: a * 12 // 100)
    img.paste(wm, (14, 158), alpha)

    # Field labels, right-aligned to x=132 and centred on their text boxes.
    label_font = cjk(12)
    d.text((132, 78), "用户名称", font=label_font, fill=LABEL_GREY, anchor="rm")
    d.text((132, 104), "用户密码", font=label_font, fill=LABEL_GREY, anchor="rm")

    frame(img, BORDER)
    return save(img, "login_background.png")


def button(w, h, text, top, bottom, border, name):
    """Small rounded button face with a vertical gradient and white text."""
    face = vgradient(w, h, top, bottom, mode="RGBA")
    d = ImageDraw.Draw(face)
    d.line([(2, 1), (w - 3, 1)], fill=shade(top, 40) + (255,))  # top highlight
    mask = rounded_mask(w, h, 4)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    img.paste(face, (0, 0), mask)

    # Anti-aliased outline drawn at higher resolution.
    ring = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    ImageDraw.Draw(ring).rounded_rectangle(
        [0, 0, w * SS - 1, h * SS - 1], radius=4 * SS, outline=border + (255,), width=SS)
    img = Image.alpha_composite(img, ring.resize((w, h), Image.LANCZOS))

    # Caption on its own layer with a faint drop shadow, composited so the
    # shadow darkens the face rather than making it transparent.
    caption = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(caption)
    f = cjk(12)
    cx, cy = w / 2, h / 2
    d.text((cx, cy + 1), text, font=f, fill=shade(bottom, -40) + (255,), anchor="mm")
    caption.putalpha(caption.getchannel("A").point(lambda a: a * 45 // 100))
    d = ImageDraw.Draw(caption)
    d.text((cx, cy), text, font=f, fill=(255, 255, 255, 255), anchor="mm")
    img = Image.alpha_composite(img, caption)
    return save(img, name)


def make_button_login():
    return button(47, 21, "登录", (82, 150, 220), (30, 88, 158), (22, 64, 120),
                  "button_login.png")


def make_button_cancel():
    return button(49, 21, "取消", (150, 166, 186), (104, 120, 144), (80, 94, 116),
                  "button_cancel.png")


def panel(w, h, band_top, band_bottom, accent, name):
    """Floating editor panel backdrop: dark title band (title text is drawn by
    the program), a light body, a faint watermark bottom-right, 1-px border."""
    img = Image.new("RGB", (w, h), BODY)
    band_h = 30
    img.paste(vgradient(w, band_h, band_top, band_bottom), (0, 0))
    d = ImageDraw.Draw(img)
    d.line([(0, 0), (w - 1, 0)], fill=shade(band_top, 36))
    d.line([(0, band_h), (w - 1, band_h)], fill=accent)
    d.line([(0, band_h + 1), (w - 1, band_h + 1)], fill=mix(accent, BODY, 0.75))

    # Gentle fade of the body towards the bottom.
    for y in range(band_h + 2, h):
        t = (y - band_h - 2) / (h - band_h - 3)
        d.line([(0, y), (w - 1, y)], fill=mix(BODY, (234, 239, 246), t))

    # Watermark: the mark, very faint, in the bottom-right corner.
    wm = logo(72)
    alpha = wm.getchannel("A").point(lambda a: a * 9 // 100)
    img.paste(wm, (w - 84, h - 84), alpha)

    frame(img, BORDER)
    return save(img, name)


def make_editor_background():
    return panel(388, 281, BLUE, NAVY, TEAL, "editor_background.png")


def make_reset_background():
    return panel(399, 282, (30, 132, 146), (16, 84, 104), (66, 134, 204),
                 "reset_background.png")


def close_mark(fill_top, fill_bottom, name):
    """16x16 close box: white cross in a rounded red-orange square."""
    n = 16
    s = n * SS
    bg = vgradient(s, s, fill_top, fill_bottom, mode="RGBA")
    mask = Image.new("L", (s, s), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, s - 1, s - 1], radius=4 * SS, fill=255)
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    img.paste(bg, (0, 0), mask)
    d = ImageDraw.Draw(img)
    a, b = 4.5 * SS, s - 4.5 * SS
    width = int(1.8 * SS)
    d.line([(a, a), (b, b)], fill=(255, 255, 255, 255), width=width)
    d.line([(a, b), (b, a)], fill=(255, 255, 255, 255), width=width)
    return save(img.resize((n, n), Image.LANCZOS), name)


def make_close():
    return close_mark((226, 104, 74), (192, 66, 48), "close.png")


def make_close_hover():
    return close_mark((255, 142, 104), (232, 92, 64), "close_hover.png")


def make_app_icon():
    return save(logo(64), "app_icon.png")


def make_app_icon_ico():
    """The Windows program icon (parquell.rc): the same logo in the sizes
    Explorer and the task bar ask for."""
    path = os.path.join(OUT_DIR, "app_icon.ico")
    logo(256).save(path, "ICO", sizes=[(16, 16), (24, 24), (32, 32), (48, 48), (64, 64), (256, 256)])
    return path


QRC_IMAGES = [
    "banner.png",
    "login_background.png",
    "button_login.png",
    "button_cancel.png",
    "editor_background.png",
    "reset_background.png",
    "close.png",
    "close_hover.png",
    "app_icon.png",
]


def make_qrc():
    """Resource file; MDI.BMP is installed beside the executable instead."""
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '    <qresource prefix="/">']
    for f in QRC_IMAGES:
        lines.append('        <file alias="images/%s">%s</file>' % (f, f))
    lines += ['    </qresource>', '</RCC>', '']
    path = os.path.join(OUT_DIR, "resources.qrc")
    with open(path, "w", encoding="utf-8", newline="\n") as fh:
        fh.write("\n".join(lines))
    return path


# ---------------------------------------------------------------------------
# Checks
# ---------------------------------------------------------------------------
EXPECTED = {
    "banner.png": ((1028, 54), "RGB"),
    "MDI.BMP": ((1024, 640), "RGB"),
    "login_background.png": ((340, 227), "RGB"),
    "button_login.png": ((47, 21), "RGBA"),
    "button_cancel.png": ((49, 21), "RGBA"),
    "editor_background.png": ((388, 281), "RGB"),
    "reset_background.png": ((399, 282), "RGB"),
    "close.png": ((16, 16), "RGBA"),
    "close_hover.png": ((16, 16), "RGBA"),
    "app_icon.png": ((64, 64), "RGBA"),
}


def check_outputs():
    for name, (size, mode) in EXPECTED.items():
        with Image.open(os.path.join(OUT_DIR, name)) as im:
            if im.size != size or im.mode != mode:
                raise AssertionError("%s is %s %s, expected %s %s"
                                     % (name, im.size, im.mode, size, mode))

    # The banner's right part is tiled and squeezed by the program: every
    # pixel row must be one colour from the slice start to the right edge.
    with Image.open(os.path.join(OUT_DIR, "banner.png")) as im:
        px = im.load()
        w, h = im.size
        for y in range(h):
            ref = px[BANNER_SLICE_X, y]
            for x in range(BANNER_FADE_END, w):
                if px[x, y] != ref:
                    raise AssertionError("banner row %d not uniform at x=%d: %s != %s"
                                         % (y, x, px[x, y], ref))

    # The login picture's control areas must stay plain body colour.
    with Image.open(os.path.join(OUT_DIR, "login_background.png")) as im:
        px = im.load()
        for x0, y0, x1, y1 in ((138, 70, 330, 200), (60, 118, 136, 160), (280, 38, 336, 60)):
            for y in range(y0, y1 + 1):
                for x in range(x0, x1 + 1):
                    if px[x, y] != BODY:
                        raise AssertionError("login background not plain at %d,%d" % (x, y))


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    written = [
        make_banner(),
        make_mdi_background(),
        make_login_background(),
        make_button_login(),
        make_button_cancel(),
        make_editor_background(),
        make_reset_background(),
        make_close(),
        make_close_hover(),
        make_app_icon(),
        make_app_icon_ico(),
        make_qrc(),
    ]
    check_outputs()
    for p in written:
        print("wrote", os.path.relpath(p, ROOT))


if __name__ == "__main__":
    main()
