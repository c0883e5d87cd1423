#!/usr/bin/python3
"""A report page as a browser draws it: chromium renders the page headless to a PNG.

  report_browser.py render PAGE.html OUT.png [--chromium PATH] [--height PIXELS]
      draws the page at a desktop width, as the README's screenshot is made;
  report_browser.py check --tool TAVEX-GPS --listing LISTING --work DIR [--chromium PATH]
      saves the listing, reports the document, draws the page and checks its pixels: the swatch
      of every colour in the listing shows that exact colour, a translucent one shows the colour
      over the checkerboard, and the hidden object's row says so where a shown one's does not.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image

WIDTH = 1280
# The colour of the "hidden" badge in the page's styles.
HIDDEN_BADGE = (0x5B, 0x2A, 0x86)
CHECKER = ((0xFF, 0xFF, 0xFF), (0xC8, 0xC8, 0xC8))


def find_chromium(given):
    path = given or os.environ.get("TAVEX_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not path:
        sys.exit("chromium was not found: install it (Debian's package chromium), or name it with --chromium or "
                 "TAVEX_CHROMIUM")
    return path


def render(chromium, page, png, height):
    """Draws page into png, height pixels tall, in a profile of its own that is removed after."""
    with tempfile.TemporaryDirectory(prefix="tavex-chromium-") as profile:
        command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--user-data-dir=" + profile, "--force-color-profile=srgb", "--hide-scrollbars",
                   "--window-size=%d,%d" % (WIDTH, height), "--screenshot=" + os.path.abspath(png)]
        # Chromium refuses to run as root inside its sandbox.
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        command.append("file://" + os.path.abspath(page))
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120, check=False)
        if result.returncode != 0 or not os.path.exists(png):
            sys.exit("chromium failed (%d):\n%s" % (result.returncode, result.stderr.decode(errors="replace")))
    # The window is taller than the page: the blank below it goes.
    image = Image.open(png).convert("RGB")
    background = Image.new("RGB", image.size, (255, 255, 255))
    from PIL import ImageChops
    box = ImageChops.difference(image, background).getbbox()
    if box is not None:
        image.crop((0, 0, image.width, min(image.height, box[3] + 24))).save(png)
    return Image.open(png).convert("RGB")


def solid_blocks(image, colour, width, height):
    """The top-left corners of the places where a block of width x height pixels is all colour."""
    rows = image.tobytes()
    stride = image.width * 3
    run = bytes(colour) * width
    found = []
    y = 0
    while y + height <= image.height:
        row = rows[y * stride:(y + 1) * stride]
        at = row.find(run)
        hit = False
        while at >= 0:
            if at % 3 == 0:
                x = at // 3
                if all(rows[(y + dy) * stride + at:(y + dy) * stride + at + len(run)] == run for dy in range(height)):
                    found.append((x, y))
                    hit = True
                    break
            at = row.find(run, at + 1)
        # Past a block found, so that one swatch counts once.
        y += height if hit else 1
    return found


def near(pixel, expected, tolerance=2):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, expected))


def over(colour, alpha, background):
    return tuple(round(c * alpha / 255 + b * (255 - alpha) / 255) for c, b in zip(colour, background))


def read_listing(path):
    """The listing's objects: id, hidden or not, and its colours as (rgb, alpha or None)."""
    objects = []
    for line in open(path, encoding="utf-8"):
        tokens = line.split("#")[0].split()
        if not tokens:
            continue
        if tokens[0] == "object":
            objects.append({"id": tokens[1], "hidden": False, "colours": []})
            continue
        octets = [int(t, 16) for t in tokens[1:]]
        if tokens[0] == "VPGlobal":
            objects[-1]["hidden"] = bool(octets[1] & 0x18)
        elif octets[1] & 0x01:
            # Version 4, one record: mask, then the fields in record order from red on.
            mask, fields = octets[1], octets[2:]
            rgb = tuple(fields[0:3])
            alpha = fields[3] if mask & 0x02 and tokens[0] != "VPPoint" else None
            objects[-1]["colours"].append((rgb, alpha))
    return objects


def check(arguments):
    os.makedirs(arguments.work, exist_ok=True)
    document = os.path.join(arguments.work, "fixture.xml")
    page = os.path.join(arguments.work, "fixture.html")
    png = os.path.join(arguments.work, "fixture.png")
    with open(document, "wb") as out:
        subprocess.run([arguments.tool, "save", arguments.listing], stdout=out, check=True)
    with open(page, "wb") as out:
        subprocess.run([arguments.tool, "report", document], stdout=out, check=True)
    started = time.monotonic()
    image = render(find_chromium(arguments.chromium), page, png, 3000)
    print("chromium drew the page in %.2f s" % (time.monotonic() - started))

    failures = []
    objects = read_listing(arguments.listing)
    for item in objects:
        for rgb, alpha in item["colours"]:
            # The palette's swatch: its opaque half at least 24 by 20 pixels of exactly the colour.
            blocks = solid_blocks(image, rgb, 24, 20)
            if not blocks:
                failures.append("no swatch of exactly #%02x%02x%02x for %s" % (rgb + (item["id"],)))
                continue
            if alpha is None:
                continue
            # Its right half: the colour as given over the checkerboard, whichever square lies there.
            x, y = blocks[0]
            sample = image.getpixel((x + 40, y + 10))
            if not any(near(sample, over(rgb, alpha, square)) for square in CHECKER):
                failures.append("the swatch of #%02x%02x%02x%02x shows %s over the checkerboard" % (rgb + (alpha,) +
                                                                                                (sample,)))

    # The objects table: each object's mesh swatch lies lowest on the page; the badge shares its row.
    for item in objects:
        if not item["colours"]:
            continue
        rgb = item["colours"][0][0]
        blocks = solid_blocks(image, rgb, 12, 12)
        if not blocks:
            failures.append("no swatch of %s in the objects table" % item["id"])
            continue
        _, y = max(blocks, key=lambda block: block[1])
        band = image.crop((0, y - 4, image.width, y + 16))
        badge = sum(1 for pixel in band.getdata() if pixel == HIDDEN_BADGE)
        if item["hidden"] and badge < 40:
            failures.append("the row of the hidden object %s shows no hidden badge" % item["id"])
        if not item["hidden"] and badge > 0:
            failures.append("the row of the shown object %s shows the hidden badge" % item["id"])

    if failures:
        sys.exit("the page drawn (%s) is wrong:\n  %s" % (png, "\n  ".join(failures)))
    print("every swatch and the hidden object's row are as they should be (%s)" % png)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    draw = commands.add_parser("render")
    draw.add_argument("page")
    draw.add_argument("png")
    draw.add_argument("--chromium")
    draw.add_argument("--height", type=int, default=3000)
    test = commands.add_parser("check")
    test.add_argument("--tool", required=True)
    test.add_argument("--listing", required=True)
    test.add_argument("--work", required=True)
    test.add_argument("--chromium")
    arguments = parser.parse_args()
    if arguments.command == "render":
        render(find_chromium(arguments.chromium), arguments.page, arguments.png, arguments.height)
    else:
        check(arguments)


if __name__ == "__main__":
    main()
