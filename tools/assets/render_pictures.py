#!/usr/bin/python3
"""Renders the game's pictures from their SVG sources.

For every row of assets/src/pictures.tsv, assets/src/pictures/NAME.svg is rendered at
exactly the listed size and stored as assets/textures/NAME.png in the listed pixel layout
(RGBA, RGB, or LA for grey + alpha), 8 bits per channel. The window icon
(assets/src/pictures/icon.svg) becomes assets/icon/iconN.png for N in 32, 48, 64, 128.

Shared parts: a line `<?include shared/FILE?>` in a source is replaced by the text of
assets/src/pictures/shared/FILE before rendering, so pictures that share a part (a wheel,
the outline style, a lettering style) keep it in one place.

Output is byte-for-byte the same on every run: Pillow writes no time stamps.

Usage: render_pictures.py [NAME ...]   (no names: everything)
"""
import io
import os
import re
import subprocess
import sys

from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SRC = os.path.join(ROOT, "assets", "src", "pictures")
INCLUDE = re.compile(r"<\?include\s+([\w./-]+)\s*\?>")
ICON_SIZES = (32, 48, 64, 128)


def expand(path, depth=0):
    if depth > 8:
        sys.exit(f"{path}: includes nest too deep")
    with open(path, encoding="utf-8") as f:
        text = f.read()

    def sub(m):
        part = os.path.normpath(os.path.join(SRC, m.group(1)))
        if not part.startswith(SRC + os.sep) or not os.path.isfile(part):
            sys.exit(f"{path}: cannot include '{m.group(1)}'")
        return expand(part, depth + 1)

    return INCLUDE.sub(sub, text)


def render(svg_path, width, height):
    svg = expand(svg_path).encode("utf-8")
    png = subprocess.run(
        ["rsvg-convert", "--width", str(width), "--height", str(height),
         "--format", "png"],
        input=svg, capture_output=True, check=False)
    if png.returncode != 0:
        sys.exit(f"{svg_path}: rsvg-convert failed: {png.stderr.decode(errors='replace')}")
    img = Image.open(io.BytesIO(png.stdout)).convert("RGBA")
    if img.size != (width, height):
        img = img.resize((width, height), Image.LANCZOS)
    return img


def save(img, layout, out_path):
    if layout == "RGB":
        img = img.convert("RGB")
    elif layout == "LA":
        img = img.convert("LA")
    elif layout != "RGBA":
        sys.exit(f"unknown layout {layout}")
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    img.save(out_path, format="PNG", optimize=True)


def catalogue():
    rows = []
    with open(os.path.join(ROOT, "assets", "src", "pictures.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, w, h, layout = line.split()
                rows.append((name, int(w), int(h), layout))
    return rows


def main(names):
    rows = catalogue()
    wanted = set(names)
    unknown = wanted - {r[0] for r in rows} - {"icon"}
    if unknown:
        sys.exit(f"not in the catalogue: {', '.join(sorted(unknown))}")
    missing = []
    for name, w, h, layout in rows:
        if wanted and name not in wanted:
            continue
        src = os.path.join(SRC, name + ".svg")
        if not os.path.isfile(src):
            missing.append(name)
            continue
        save(render(src, w, h), layout, os.path.join(ROOT, "assets", "textures", name + ".png"))
    if not wanted or "icon" in wanted:
        src = os.path.join(SRC, "icon.svg")
        if os.path.isfile(src):
            for size in ICON_SIZES:
                save(render(src, size, size), "RGBA",
                     os.path.join(ROOT, "assets", "icon", f"icon{size}.png"))
        else:
            missing.append("icon")
    if missing:
        print("no source yet for: " + " ".join(missing), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
