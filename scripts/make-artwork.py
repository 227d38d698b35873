#!/usr/bin/env python3
"""Writes the program's drawn resources into resources/art: the word mark, its VST form and the
mark (SVG), the twelve instrument-part icons (SVG), the default avatar and the four social-service
logos (PNG, rendered with rsvg-convert), and the open-source notices. The results are committed,
so a build needs none of the tools this script uses (npm, rsvg-convert).

Run from the repository root: python3 scripts/make-artwork.py"""
import json, os, pathlib, subprocess, tarfile, tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
ART = ROOT / "resources" / "art"
INK = "#1A1A1A"
LUCIDE = "lucide-static@0.460.0"
SIMPLE_ICONS = "simple-icons@13.0.0"


def npm_package(package, into):
    subprocess.run(["npm", "pack", package, "--pack-destination", into], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    tgz = next(pathlib.Path(into).glob(package.split("@")[0] + "-*.tgz"))
    out = pathlib.Path(into) / package.split("@")[0]
    with tarfile.open(tgz) as t:
        t.extractall(out)
    return out / "package"


def write(name, text, crlf=False):
    data = text.replace("\n", "\r\n") if crlf else text
    (ART / name).write_bytes(data.encode("utf-8"))


# --- word mark and mark -----------------------------------------------------------------------
# Block letters on a 1519.884589-high em; every letter is one closed outline, holes wound the
# other way round (non-zero fill).
H = 1519.884589
S = 260.0  # stroke of the letters


def letter_r(x):
    w = 900.0
    bowl = H * 0.56
    outer = (f"M{x},{H}V0H{x + w - 300}A300 {bowl / 2} 0 0 1 {x + w - 300},{bowl}"
             f"L{x + w},{H}H{x + w - S - 40}L{x + w - 380},{bowl}H{x + S}V{H}Z")
    hole = (f"M{x + S},{S}V{bowl - S}H{x + w - 300}"
            f"A{300 - S / 2} {(bowl - 2 * S) / 2} 0 0 0 {x + w - 300},{S}Z")
    return outer + hole, w


def letter_a(x):
    w = 1000.0
    outer = f"M{x},{H}L{x + w / 2 - 170},0H{x + w / 2 + 170}L{x + w},{H}H{x + w - S}L{x + w / 2},{S * 0.9}L{x + S},{H}Z"
    bar = f"M{x + 300},{H * 0.62}H{x + w - 300}V{H * 0.62 + S * 0.8}H{x + 300}Z"
    return outer + bar, w


def letter_v(x):
    w = 1000.0
    return (f"M{x},0H{x + S}L{x + w / 2},{H - S * 0.9}L{x + w - S},0H{x + w}"
            f"L{x + w / 2 + 170},{H}H{x + w / 2 - 170}Z"), w


def letter_u(x):
    w = 860.0
    r = w / 2
    return (f"M{x},0H{x + S}V{H - r}A{r - S} {r - S} 0 0 0 {x + w - S},{H - r}V0H{x + w}"
            f"V{H - r}A{r} {r} 0 0 1 {x},{H - r}Z"), w


def letter_s(x):
    w = 820.0
    t = S
    m = (H - t) / 2
    return (f"M{x},0H{x + w}V{t}H{x + t}V{m}H{x + w}V{H}H{x}V{H - t}H{x + w - t}V{m + t}H{x}Z"), w


def letter_t(x):
    w = 860.0
    return f"M{x},0H{x + w}V{S}H{x + (w + S) / 2}V{H}H{x + (w - S) / 2}V{S}H{x}Z", w


def word(letters, gap=78.664558):
    x, parts = 0.0, []
    for make in letters:
        d, w = make(x)
        parts.append(d)
        x += w + gap
    return "".join(parts)


def logo_svg(view_w, width, height, label, suffix=None):
    """The word mark; with a suffix, its letters follow in small capitals on the same baseline."""
    gap = 78.664558
    paths = [f'<path fill="{INK}" d="{word([letter_r, letter_a, letter_v, letter_u], gap)}"/>']
    if suffix:
        start = 3995.993673 + gap
        natural = sum(make(0)[1] for make in suffix) + gap * (len(suffix) - 1)
        scale = (float(view_w) - start) / natural
        paths.append(f'<path fill="{INK}" transform="translate({start:.6f} {H * (1 - scale):.6f}) '
                     f'scale({scale:.6f})" d="{word(suffix, gap)}"/>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {view_w} {H}" width="{width}" '
            f'height="{height}" role="img" aria-label="{label}">\n<title>{label}</title>\n'
            + "\n".join(paths) + '\n</svg>\n')


def mark_svg():
    n = 2255
    r = 420
    square = (f"M{r},0H{n - r}A{r} {r} 0 0 1 {n},{r}V{n - r}A{r} {r} 0 0 1 {n - r},{n}H{r}"
              f"A{r} {r} 0 0 1 0,{n - r}V{r}A{r} {r} 0 0 1 {r},0Z")
    bars, bw, gap = [], 190, 120
    heights = [520, 1020, 1420, 900, 620]
    x0 = (n - (len(heights) * bw + (len(heights) - 1) * gap)) / 2
    for i, h in enumerate(heights):
        x = x0 + i * (bw + gap)
        y = (n - h) / 2
        # Wound against the square, so each bar is a hole under the non-zero rule.
        bars.append(f"M{x + bw / 2},{y}A{bw / 2} {bw / 2} 0 0 0 {x},{y + bw / 2}V{y + h - bw / 2}"
                    f"A{bw / 2} {bw / 2} 0 0 0 {x + bw},{y + h - bw / 2}V{y + bw / 2}A{bw / 2} {bw / 2} 0 0 0 {x + bw / 2},{y}Z")
    return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {n} {n}" width="512" height="512">\n'
            f'<path fill="{INK}" d="{square}{"".join(bars)}"/>\n</svg>\n')


# --- instrument parts ---------------------------------------------------------------------------
def number(v):
    text = f"{v:.2f}".rstrip("0").rstrip(".")
    return text.replace("0.", ".", 1) if text.startswith(("0.", "-0.")) else text


def two_bouts(x, lower_y, lower_r, upper_y, upper_r):
    """The outline of two overlapping circles centred on the line x: the lower and the upper bout."""
    d = lower_y - upper_y
    down = (d * d + upper_r * upper_r - lower_r * lower_r) / (2 * d)
    half = (upper_r * upper_r - down * down) ** 0.5
    left, right, waist = number(x - half), number(x + half), number(upper_y + down)
    return (f"M{left} {waist}A{number(upper_r)} {number(upper_r)} 0 1 1 {right} {waist}"
            f"A{number(lower_r)} {number(lower_r)} 0 1 1 {left} {waist}z")


def closed_curve(points):
    """A smooth closed outline through the points (Catmull-Rom, as cubic segments)."""
    n = len(points)
    text = f"M{number(points[0][0])} {number(points[0][1])}"
    for i in range(n):
        (ax, ay), (bx, by), (cx, cy), (dx, dy) = (points[(i + k) % n] for k in (-1, 0, 1, 2))
        text += (f"C{number(bx + (cx - ax) / 6)} {number(by + (cy - ay) / 6)} "
                 f"{number(cx - (dx - bx) / 6)} {number(cy - (dy - by) / 6)} {number(cx)} {number(cy)}")
    return text + "z"


def parts(lucide):
    def lucide_elements(name):
        lines = (lucide / "icons" / f"{name}.svg").read_text().splitlines()
        return [l.strip() for l in lines if l.strip().startswith(("<path", "<circle", "<ellipse", "<rect", "<line"))]

    # Guitar and bass are drawn upright and turned 45 degrees, neck to the top right, both from
    # corner to corner so that they take the same box. At 16 px they are told apart by where their
    # lines fall: the guitar a full body of two bouts round a sound hole, on a short neck under a
    # head with three pegs a side; the bass a slim body with two horns that sits inside the
    # guitar's outline, on a long neck under a head with four pegs on one side.
    turned = '<g transform="rotate(45 12 12)">'
    guitar = [turned,
              f'<path d="{two_bouts(12, 19, 5.7, 12.5, 4.5)}"/>',
              '<circle cx="12" cy="14.4" r="1"/>',
              '<path d="M10.5 22h3"/>',
              '<path d="M12 8V2.6"/>',
              '<rect x="10.7" y="-1.6" width="2.6" height="4.2" rx=".9"/>',
              '<path d="M10.7 -.6h-1M10.7 .8h-1M10.7 2.2h-1M13.3 -.6h1M13.3 .8h1M13.3 2.2h1"/>',
              '</g>']
    # The bass's head reaches past its first peg as far as the pegs stand out, so that its box is
    # as square as the guitar's.
    bass_body = [(12, 17.7), (11, 17), (10.4, 15.3), (9.6, 13.9), (8.7, 14.5), (8.5, 16.6), (9.1, 18.9),
                 (8.6, 21.6), (9, 23.9), (10.4, 25.3), (12, 25.8), (13.6, 25.3), (15, 23.9), (15.4, 21.6),
                 (14.9, 19.1), (15.4, 17.2), (15.4, 15.6), (14.8, 15), (13.8, 15.9), (13, 17)]
    bass = [turned,
            f'<path d="{closed_curve(bass_body)}"/>',
            '<path d="M10.8 20.4h2.4"/>',
            '<path d="M12 17.7V-2.9"/>',
            '<path d="M12 -1.2h1.7M12 .1h1.7M12 1.4h1.7M12 2.7h1.7"/>',
            '</g>']
    drums = lucide_elements("drum")
    # The black keys straddle the lines between the white keys and carry no outline, so that at
    # 18 px they stay apart.
    keys = ['<rect x="3" y="5" width="18" height="14" rx="2"/>',
            '<path d="M7.5 19v-6"/>', '<path d="M12 19v-6"/>', '<path d="M16.5 19v-6"/>'] + [
           f'<rect x="{x}" y="5" width="2.8" height="8.5" rx=".4" fill="{INK}" stroke="none"/>' for x in ("6.1", "10.6", "15.1")]
    other = lucide_elements("music")
    vocal = ['<rect x="9" y="2" width="6" height="10" rx="3"/>',
             '<path d="M6 10a6 6 0 0 0 12 0"/>', '<path d="M12 16v5"/>', '<path d="M8 21h8"/>']
    for name, elements in [("bass", bass), ("drums", drums), ("guitar", guitar), ("keys", keys),
                           ("other", other), ("vocal", vocal)]:
        for suffix, width in [("", "1.5"), ("-thin", "1")]:
            body = "\n".join("  " + e.replace("/>", ' vector-effect="non-scaling-stroke"/>').replace(
                ' />', ' vector-effect="non-scaling-stroke"/>') for e in elements)
            write(f"part-{name}{suffix}.svg",
                  f'<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" '
                  f'fill="none" stroke="{INK}" stroke-width="{width}" stroke-linecap="round" '
                  f'stroke-linejoin="round">\n{body}\n</svg>\n')


# --- line icons ---------------------------------------------------------------------------------
# (name, view box side or "w h", stroke width, source): the source is a lucide icon name, or the
# SVG elements themselves. Every colour becomes the placeholder {C}.
OWN = "own:"
ICONS = [
    ("chevronDownSmall", "12", None, OWN + '<path d="M2.5 4.25L6 7.75L9.5 4.25" fill="none" stroke="{C}" stroke-width="1.75" stroke-linecap="round" stroke-linejoin="round"/>'),
    ("closeSmall", "12", 2, OWN + '<path d="M3 3L9 9M9 3L3 9"/>'),
    ("close", "24", 2, "x"),
    ("settings", "24", 2, "settings"),
    ("bell", "24", 1.8, "bell"),
    ("sliders", "24", 2, "sliders-horizontal"),
    ("userPlus", "24", 1.8, "user-plus"),
    ("externalLink", "12", 1.6, OWN + '<path d="M7 2h3v3"/><path d="M10 2 5.5 6.5"/><path d="M9 7v2.5a.5.5 0 0 1-.5.5h-6a.5.5 0 0 1-.5-.5v-6a.5.5 0 0 1 .5-.5H5"/>'),
    ("speakerSmall", "14", None, OWN + '<path d="M2 5.5H4L7 3V11L4 8.5H2Z" fill="{C}" stroke="{C}" stroke-width="3" stroke-linejoin="round"/><path d="M10 4.5a3.5 3.5 0 0 1 0 5" fill="none" stroke="{C}" stroke-width="2" stroke-linecap="round"/>'),
    ("play", "12 14", None, OWN + '<path d="M2 2L10 7L2 12Z" fill="{C}" stroke="{C}" stroke-width="3" stroke-linejoin="round"/>'),
    ("checkSmall", "12", None, OWN + '<path d="M2 6.5L5 9.5L10 3" fill="none" stroke="{C}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>'),
    ("settingsMedium", "24", 1.8, "settings"),
    ("chevronDownBar", "24", 1.8, OWN + '<path d="m6 8 6 6 6-6"/><path d="M5 19h14"/>'),
    ("home", "24", 1.6, "house"),
    ("grid", "24", 1.6, "layout-grid"),
    ("hash", "24", 1.6, "hash"),
    ("sidebar", "24", 1.6, "panel-left"),
    ("plus", "24", 1.6, "plus"),
    ("door", "24", 1.6, "door-closed"),
    ("users", "24", 1.6, "users"),
    ("doorPlus", "24", 1.6, OWN + '<path d="M14 21H4V4a2 2 0 0 1 2-2h8a2 2 0 0 1 2 2v5"/><path d="M2 21h12"/><path d="M11 12v.01"/><path d="M19 14v6"/><path d="M16 17h6"/>'),
    ("userPlusLight", "24", 1.6, "user-plus"),
    ("chevronDown", "24", 1.6, "chevron-down"),
    ("chevronUpDown", "24", 1.6, "chevrons-up-down"),
    ("chevronLeft", "24", 2, "chevron-left"),
    ("chevronRight", "24", 2, "chevron-right"),
    ("plusBold", "24", 1.8, "plus"),
    ("logOut", "24", 1.8, "log-out"),
    ("mic", "24", 2.2, "mic"),
    ("micOff", "24", 2.2, "mic-off"),
    ("more", "14", None, OWN + '<circle cx="2.5" cy="7" r="1.5" fill="{C}"/><circle cx="7" cy="7" r="1.5" fill="{C}"/><circle cx="11.5" cy="7" r="1.5" fill="{C}"/>'),
    ("flag", "24", 1.6, "flag"),
    ("warning", "24", 1.8, "triangle-alert"),
    ("lock", "24", 1.8, "lock"),
    ("check", "24", 1.8, "check"),
    ("lockLight", "24", 1.6, "lock"),
    ("clock", "24", 1.6, "clock"),
    ("image", "24", 1.8, "image"),
    ("metronome", "24", 1.6, OWN + '<path d="M9.5 3h5l4.5 18H5z"/><path d="M6.2 16h11.6"/><path d="m12 16 5.5-10"/><circle cx="16.4" cy="8" r="1.2"/>'),
    ("mixer", "24", 1.6, "sliders-vertical"),
    ("heart", "24", 1.6, "heart"),
    ("sun", "24", 1.6, "sun"),
    ("sprout", "24", 1.6, "sprout"),
    ("refresh", "24", 1.6, "rotate-cw"),
    ("history", "24", 1.6, "history"),
    ("pulse", "24", 1.6, "activity"),
    ("volume", "24", 1.6, "volume-2"),
    ("cloud", "24", 1.6, "cloud"),
    ("signOut", "24", 1.6, "log-out"),
    ("smile", "24", 1.6, "smile"),
    ("info", "24", 1.8, "info"),
    ("user", "24", 1.6, "user"),
    ("bellLight", "24", 1.6, "bell"),
    ("settingsLight", "24", 1.6, "settings"),
    ("download", "24", 1.6, "download"),
    ("alert", "24", 1.6, "circle-alert"),
]


def icon_set(lucide, simple):
    rows = []
    for name, box, width, source in ICONS:
        view = f"0 0 {box}" if " " in box else f"0 0 {box} {box}"
        if source.startswith(OWN) and width is None:
            body = source[len(OWN):]
        else:
            if source.startswith(OWN):
                elements = source[len(OWN):]
            else:
                lines = (lucide / "icons" / f"{source}.svg").read_text().splitlines()
                elements = "".join(l.strip() for l in lines
                                   if l.strip().startswith(("<path", "<circle", "<rect", "<line", "<polyline", "<ellipse")))
                elements = elements.replace(" />", "/>").replace('fill="currentColor"', 'fill="{C}"')
            body = (f'<g fill="none" stroke="{{C}}" stroke-width="{width:g}" stroke-linecap="round" '
                    f'stroke-linejoin="round">{elements}</g>')
        escaped = body.replace("\\", "\\\\").replace('"', '\\"')
        rows.append(f'    {{ "{view}", "{escaped}" }}, // {name}')
    discord = (simple / "icons" / "discord.svg").read_text().split(' d="')[1].split('"')[0]
    text = ("// Generated by scripts/make-artwork.py from the line-icon table there; do not edit.\n"
            "// Shapes adapted from lucide-static 0.460.0 (ISC) where the table names one.\n\n"
            "const IconSource iconSources[] = {\n" + "\n".join(rows) + "\n};\n\n"
            "// The community service's published logo mark (simple-icons 13.0.0, CC0), on a 24-unit grid.\n"
            f'const char* const discordMarkPath = "{discord}";\n')
    (ROOT / "ui" / "toolkit" / "IconSources.inc").write_text(text)


# --- pictures -----------------------------------------------------------------------------------
def render(svg_text, name, width, height):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg_text)
    subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-f", "png",
                    "-o", str(ART / name), f.name], check=True)
    os.unlink(f.name)


def pictures(simple):
    render('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 256">'
           '<circle cx="128" cy="128" r="128" fill="#E9EAEE"/>'
           '<circle cx="128" cy="104" r="44" fill="#B4B8C2"/>'
           '<path d="M44 214a84 70 0 0 1 168 0a128 128 0 0 1-168 0z" fill="#B4B8C2"/></svg>',
           "avatar-default.png", 256, 256)
    data = json.loads((simple / "_data" / "simple-icons.json").read_text())
    data = data.get("icons", data)
    colour = {i["title"]: i["hex"] for i in data}
    for slug, title, box, w, h in [("instagram", "Instagram", "0 0 24 24", 64, 64),
                                   ("threads", "Threads", "1.1 0 21.75 24", 58, 64),
                                   ("youtube", "YouTube", "0 3.5 24 16.9", 64, 45),
                                   ("soundcloud", "SoundCloud", "0 6.6 24 10.9", 64, 29)]:
        d = (simple / "icons" / f"{slug}.svg").read_text().split(' d="')[1].split('"')[0]
        render(f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{box}" preserveAspectRatio="xMidYMid meet">'
               f'<path fill="#{colour[title]}" d="{d}"/></svg>', f"{slug}.png", w, h)


# --- notices ------------------------------------------------------------------------------------
COMPONENTS = [
    ("JUCE", "juce-modules-source"), ("Opus", "libopus0"), ("libsodium", "libsodium23"),
    ("curl", "libcurl4"), ("OpenSSL", "libssl3"), ("Boost", "libboost1.74-dev"),
    ("c-ares", "libc-ares2"), ("FLAC", "libflac12"), ("Ogg", "libogg0"), ("Vorbis", "libvorbis0a"),
    ("libpng", "libpng16-16"), ("libjpeg-turbo", "libjpeg62-turbo"), ("zlib", "zlib1g"),
    ("FreeType", "libfreetype6"), ("HarfBuzz", "libharfbuzz0b"), ("fontconfig", "libfontconfig1"),
    ("ALSA", "libasound2"), ("JACK", "libjack-jackd2-0"), ("mpg123", "libmpg123-0"),
    ("libsecret", "libsecret-1-0"), ("libwebp", "libwebp7"), ("libudev", "libudev1"),
    ("libcanberra", "libcanberra0"), ("libunwind", "libunwind8"), ("X11", "libx11-6"), ("XTest", "libxtst6"),
    ("GLib", "libglib2.0-0"),
]


def version(package):
    try:
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], check=True,
                              capture_output=True, text=True).stdout
    except subprocess.CalledProcessError:
        return ""


def without_file_lists(text):
    """A Debian copyright file without its "Files:" fields: the notices carry the copyrights and
    licences, not the source paths they cover."""
    out, skipping = [], False
    for line in text.splitlines():
        if line.startswith("Files:"):
            skipping = True
            continue
        if skipping and line[:1] in (" ", "\t") and line.strip():
            continue
        skipping = False
        out.append(line)
    return "\n".join(out)


def notices(pretendard_licence, lucide, simple):
    out = ["Ravu 오픈소스 고지", "",
           "Ravu는 아래 오픈소스 구성 요소를 사용합니다. 각 구성 요소의 저작권과 사용 허가는 해당 저작권자에게 있으며, "
           "아래에 그 버전과 사용 허가 전문을 싣습니다.", ""]

    def section(name, ver, text):
        out.extend(["=" * 78, f"{name} {ver}".rstrip(), "=" * 78, "", text.strip(), ""])

    section("Pretendard", "1.3.9", pretendard_licence)
    section("Lucide (icons)", "0.460.0", (lucide / "LICENSE").read_text())
    section("Simple Icons (brand marks)", "13.0.0", (simple / "LICENSE.md").read_text())
    for name, package in COMPONENTS:
        copyright_file = pathlib.Path("/usr/share/doc") / package / "copyright"
        if copyright_file.exists():
            section(name, version(package), without_file_lists(copyright_file.read_text(errors="replace")))
    write("ThirdPartyNotices.txt", "\n".join(out) + "\n", crlf=True)


def main():
    ART.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        lucide = npm_package(LUCIDE, tmp)
        simple = npm_package(SIMPLE_ICONS, tmp)
        pretendard = npm_package("pretendard@1.3.9", tmp)
        write("ravu_logo.svg", logo_svg("3995.993673", 999, 380, "Ravu"))
        write("ravu_logo_vst.svg", logo_svg("5302.376220", 1326, 380, "Ravu VST", [letter_v, letter_s, letter_t]))
        write("ravu_mark.svg", mark_svg())
        parts(lucide)
        pictures(simple)
        icon_set(lucide, simple)
        notices((pretendard / "dist" / "LICENSE.txt").read_text(), lucide, simple)


if __name__ == "__main__":
    main()
