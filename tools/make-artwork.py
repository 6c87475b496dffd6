#!/usr/bin/env python3
"""Draws the program's artwork as SVG and rasterises it into the 24-bit PNGs that the desktop
program embeds: the R-482-6 front panel (bitmap 136, 400 x 230, and twice that for screens scaled
above 100 %) and the program icon (icon 128, 96 x 96). The SHIFT key sits under the welcome page's expert spot: page pixels x 414-423,
y 243-267, which are picture pixels x 374-383, y 188-212 with the picture at page pixels 40,55.

Usage: tools/make-artwork.py [output folder]   (default: resources/artwork; needs rsvg-convert)
"""
import random
import struct
import subprocess
import sys
from pathlib import Path

SANS = "Liberation Sans"
MONO = "Liberation Mono"
PRINT = "#c9cdd2"  # the panel's printed legends

# The expert spot in picture pixels, and the SHIFT key drawn well around it.
SPOT = (374, 188, 383, 212)
SHIFT_KEY = (348, 168, 392, 219)


def text(x, y, s, size, fill=PRINT, weight="normal", anchor="start", family=SANS, spacing=0):
    return (f'<text x="{x}" y="{y}" font-family="{family}" font-size="{size}" '
            f'font-weight="{weight}" fill="{fill}" text-anchor="{anchor}" '
            f'letter-spacing="{spacing}">{s}</text>')


def brushed(width, height, seed, x0=0, y0=0):
    """Fine horizontal streaks of a brushed metal sheet, always the same for the same seed."""
    rng = random.Random(seed)
    out = []
    for y in range(height):
        for _ in range(3):
            length = rng.randint(width // 6, width)
            start = rng.randint(-width // 4, width)
            shade = "#ffffff" if rng.random() < 0.5 else "#000000"
            alpha = rng.uniform(0.015, 0.06)
            out.append(f'<rect x="{x0 + start}" y="{y0 + y}" width="{length}" height="1" '
                       f'fill="{shade}" fill-opacity="{alpha:.3f}"/>')
    return "\n".join(out)


def screw(cx, cy):
    return (f'<circle cx="{cx}" cy="{cy}" r="3.2" fill="url(#screw)" stroke="#0c0d0e" '
            f'stroke-width="0.6"/>'
            f'<path d="M{cx - 2},{cy - 0.8} L{cx + 2},{cy + 0.8}" stroke="#1b1c1e" '
            f'stroke-width="0.9"/>')


def led(cx, cy, colour, lit, r=2.4):
    if not lit:
        return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#3b1512" stroke="#0d0d0d" '
                f'stroke-width="0.6"/>') if colour == "red" else (
            f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#1c3114" stroke="#0d0d0d" '
            f'stroke-width="0.6"/>')
    glow = {"red": "#ff3a22", "green": "#49ff3a", "amber": "#ffb21e"}[colour]
    return (f'<circle cx="{cx}" cy="{cy}" r="{r * 2.6}" fill="{glow}" fill-opacity="0.22"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{glow}" stroke="#2a0a05" '
            f'stroke-width="0.5"/>'
            f'<circle cx="{cx - r * 0.35}" cy="{cy - r * 0.35}" r="{r * 0.4}" fill="#ffffff" '
            f'fill-opacity="0.7"/>')


def key(x, y, w, h, gradient="key", rx=2.5):
    return (f'<rect x="{x + 0.5}" y="{y + 1.5}" width="{w}" height="{h}" rx="{rx}" '
            f'fill="#000000" fill-opacity="0.55"/>'
            f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="url(#{gradient})" '
            f'stroke="#0e0f10" stroke-width="0.8"/>'
            f'<rect x="{x + 1.5}" y="{y + 1}" width="{w - 3}" height="1" rx="0.5" '
            f'fill="#ffffff" fill-opacity="0.25"/>')


def knob(cx, cy, r, angle, label):
    import math
    ticks = []
    for i in range(11):
        a = math.radians(-225 + i * 27)
        x1, y1 = cx + math.cos(a) * (r + 2.5), cy + math.sin(a) * (r + 2.5)
        x2, y2 = cx + math.cos(a) * (r + 5), cy + math.sin(a) * (r + 5)
        ticks.append(f'<line x1="{x1:.1f}" y1="{y1:.1f}" x2="{x2:.1f}" y2="{y2:.1f}" '
                     f'stroke="{PRINT}" stroke-width="0.8"/>')
    a = math.radians(angle)
    px, py = cx + math.cos(a) * (r - 2.5), cy + math.sin(a) * (r - 2.5)
    qx, qy = cx + math.cos(a) * (r * 0.35), cy + math.sin(a) * (r * 0.35)
    return "\n".join(ticks) + (
        f'<circle cx="{cx + 0.8}" cy="{cy + 1.6}" r="{r}" fill="#000" fill-opacity="0.5"/>'
        f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#knobSkirt)" stroke="#0a0a0b" '
        f'stroke-width="0.8"/>'
        f'<circle cx="{cx}" cy="{cy}" r="{r * 0.72}" fill="url(#knobCap)"/>'
        f'<line x1="{qx:.1f}" y1="{qy:.1f}" x2="{px:.1f}" y2="{py:.1f}" stroke="#f2f2f2" '
        f'stroke-width="1.6" stroke-linecap="round"/>'
        + text(cx, cy + r + 13, label, 7, weight="bold", anchor="middle", spacing=0.6))


DEFS = """
<defs>
  <linearGradient id="panel" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#34373b"/><stop offset="0.5" stop-color="#2a2c30"/>
    <stop offset="1" stop-color="#212326"/>
  </linearGradient>
  <linearGradient id="key" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#5c6066"/><stop offset="1" stop-color="#3b3e43"/>
  </linearGradient>
  <linearGradient id="stepKey" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#9da2a8"/><stop offset="1" stop-color="#72777d"/>
  </linearGradient>
  <linearGradient id="shiftKey" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#f0a23a"/><stop offset="1" stop-color="#c7771a"/>
  </linearGradient>
  <linearGradient id="lcd" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#b7d24a"/><stop offset="1" stop-color="#93b332"/>
  </linearGradient>
  <radialGradient id="knobCap" cx="0.4" cy="0.35" r="0.7">
    <stop offset="0" stop-color="#6f7379"/><stop offset="1" stop-color="#2b2d31"/>
  </radialGradient>
  <radialGradient id="knobSkirt" cx="0.5" cy="0.4" r="0.6">
    <stop offset="0" stop-color="#3a3d41"/><stop offset="1" stop-color="#151618"/>
  </radialGradient>
  <radialGradient id="screw" cx="0.4" cy="0.35" r="0.7">
    <stop offset="0" stop-color="#c9ccd0"/><stop offset="1" stop-color="#5d6166"/>
  </radialGradient>
</defs>
"""


def front_panel():
    w, h = 400, 230
    p = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
         f'viewBox="0 0 {w} {h}">', DEFS,
         f'<rect width="{w}" height="{h}" fill="url(#panel)"/>', brushed(w, h, 482),
         f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" fill="none" stroke="#5a5e63" '
         f'stroke-width="1"/>',
         f'<rect x="1.5" y="1.5" width="{w - 3}" height="{h - 3}" fill="none" stroke="#111214" '
         f'stroke-width="1"/>']
    for cx, cy in ((8, 8), (392, 8), (8, 222), (392, 224)):
        p.append(screw(cx, cy))

    # Maker and model.
    p.append(text(18, 27, "QUENZEL", 13, fill="#e8eaec", weight="bold", spacing=2.2))
    p.append(text(18, 46, "R-482-6", 17, fill="#f0a23a", weight="bold", spacing=0.5))
    p.append(text(18, 58, "TRIGGER SEQUENCER", 7.2, weight="bold", spacing=1.1))

    # The display.
    p.append('<rect x="132" y="13" width="142" height="52" rx="3" fill="#0d0e10" '
             'stroke="#4a4e53" stroke-width="0.8"/>')
    p.append('<rect x="138" y="19" width="130" height="40" rx="1.5" fill="url(#lcd)"/>')
    p.append('<rect x="138" y="19" width="130" height="40" rx="1.5" fill="none" '
             'stroke="#5f7a18" stroke-width="1"/>')
    p.append(text(143, 35, "PAT A01  120.0", 11, fill="#1f2a06", weight="bold", family=MONO))
    p.append(text(143, 52, "TRK 1 \u25b6 STEP 05", 11, fill="#1f2a06", weight="bold",
                  family=MONO))
    p.append(text(203, 74, "DISPLAY", 6.5, anchor="middle", spacing=1))

    # Knobs right of the display.
    for cx, angle, label in ((302, -150, "TEMPO"), (338, -60, "SWING"), (374, 10, "LEVEL")):
        p.append(knob(cx, 36, 11, angle, label))

    # A printed rule between the top and the middle section.
    p.append('<line x1="14" y1="86" x2="386" y2="86" stroke="#5a5e63" stroke-width="0.8"/>')
    p.append('<line x1="14" y1="87" x2="386" y2="87" stroke="#111214" stroke-width="0.8"/>')

    # Transport keys with their LEDs.
    for i, (label, colour, lit) in enumerate((("PLAY", "green", True), ("STOP", "red", False),
                                              ("REC", "red", False))):
        x = 18 + i * 34
        p.append(text(x + 13, 101, label, 7, weight="bold", anchor="middle", spacing=0.5))
        p.append(key(x, 106, 26, 17))
        p.append(led(x + 13, 132, colour, lit, r=2.2))

    # Function keys.
    for i, label in enumerate(("PATTERN", "TRACK", "LENGTH", "SCALE", "COPY", "CLEAR")):
        x = 128 + i * 34
        p.append(text(x + 13, 101, label, 6.2, weight="bold", anchor="middle"))
        p.append(key(x, 106, 26, 17))
        p.append(led(x + 13, 132, "amber", i == 1, r=2.0))

    # The six track LEDs.
    p.append(text(18, 146, "TRACK", 6.2, weight="bold", spacing=0.6))
    for i in range(6):
        cx = 50 + i * 13
        p.append(led(cx, 144, "green", i == 0, r=2.2))
        p.append(text(cx, 156, str(i + 1), 6, anchor="middle"))

    # The data encoder.
    p.append(knob(357, 118, 15, -100, "DATA"))

    # Sixteen step keys in four groups, LEDs above, numbers below.
    lit = {0, 4, 8, 10, 12}
    for i in range(16):
        x = 16 + i * 19 + (i // 4) * 6
        p.append(led(x + 8, 176, "red", i in lit))
        if i == 4:
            p.append(led(x + 8, 176, "amber", True))  # the step playing now
        p.append(key(x, 184, 16, 26, "stepKey"))
        p.append(text(x + 8, 222, str(i + 1), 6.5, anchor="middle", weight="bold"))
    p.append(text(16, 167, "STEP", 6.2, weight="bold", spacing=0.6))

    # SHIFT: the key held at power-on for the bootloader.
    x0, y0, x1, y1 = SHIFT_KEY
    assert x0 + 10 <= SPOT[0] and SPOT[2] + 5 <= x1 and y0 + 10 <= SPOT[1] and SPOT[3] + 5 <= y1
    p.append(key(x0, y0, x1 - x0, y1 - y0, "shiftKey", rx=3.5))
    p.append(text((x0 + x1) / 2, (y0 + y1) / 2 + 4, "SHIFT", 10.5, fill="#1d1407",
                  weight="bold", anchor="middle", spacing=0.4))
    p.append("</svg>")
    return "\n".join(p)


def icon():
    s = 96
    p = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}" '
         f'viewBox="0 0 {s} {s}">', DEFS,
         f'<rect width="{s}" height="{s}" fill="url(#panel)"/>', brushed(s, s, 128),
         f'<rect x="1" y="1" width="{s - 2}" height="{s - 2}" fill="none" stroke="#60646a" '
         f'stroke-width="2"/>',
         '<rect x="12" y="10" width="72" height="40" rx="3" fill="#0d0e10"/>',
         '<rect x="16" y="14" width="64" height="32" rx="1.5" fill="url(#lcd)"/>',
         # An arrow up: the upgrade.
         '<path d="M48,17 L62,31 L54,31 L54,43 L42,43 L42,31 L34,31 Z" fill="#1f2a06"/>']
    for i in range(4):
        x = 12 + i * 19
        p.append(led(x + 7.5, 60, "red", i in (0, 2), r=3))
        p.append(key(x, 67, 15, 20, "shiftKey" if i == 3 else "stepKey", rx=2.5))
    p.append("</svg>")
    return "\n".join(p)


def check_24_bit(data):
    """rsvg-convert writes an opaque picture as 8-bit RGB: the 24-bit picture the program wants."""
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    assert data[12:16] == b"IHDR" and depth == 8 and colour == 2, "expected a 24-bit RGB PNG"
    return data


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else
                  Path(__file__).resolve().parent.parent / "resources" / "artwork")
    folder.mkdir(parents=True, exist_ok=True)
    for name, svg, zooms in (("front_panel", front_panel(), (1, 2)), ("icon", icon(), (1,))):
        svg_path = folder / f"{name}.svg"
        svg_path.write_text(svg + "\n")
        for zoom in zooms:
            rgb = subprocess.run(["rsvg-convert", "--format=png", f"--zoom={zoom}", str(svg_path)],
                                 check=True, capture_output=True).stdout
            suffix = "" if zoom == 1 else f"@{zoom}x"
            (folder / f"{name}{suffix}.png").write_bytes(check_24_bit(rgb))


if __name__ == "__main__":
    main()
