"""The Tiled viewer example in a real window, on a map this test writes (a
JSON map, a BMP tileset beside it): the map shows, the animated tile changes
its frames while nothing is pressed, and a held arrow key scrolls the view
by the pixel, stopping at the map's edge. A file that is no map is reported
in an error box and on standard error, and the program ends with status 1
once the box is dismissed."""

import os
import shutil
import struct
import tempfile

import windowlib as wl

WIDTH, HEIGHT = 640, 480
CELL = 32
MAP_W, MAP_H = 40, 30  # 1280 x 960 pixels: larger than the view
# The tiles' colours (R, G, B): seven for the ground, one column after the
# other, then the two frames of the animated tile (800 ms each).
COLORS = [(200, 0, 0), (0, 200, 0), (0, 0, 200), (200, 200, 0), (0, 200, 200), (200, 0, 200),
          (120, 120, 120), (255, 255, 255), (40, 40, 40)]
ANIMATED = (3, 2)  # the cell of the animated tile (top layer)


def write_bmp(path):
    """The tileset: one 32 x 32 tile of each colour, in a row (24-bit BMP)."""
    width, height = CELL * len(COLORS), CELL
    row = b"".join(bytes((b, g, r)) * CELL for r, g, b in COLORS)
    pixels = row * height  # every row alike: bottom-up order does not matter
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def write_map(folder):
    write_bmp(os.path.join(folder, "tiles.bmp"))
    ground = [1 + x % 7 for y in range(MAP_H) for x in range(MAP_W)]
    top = [0] * (MAP_W * MAP_H)
    top[ANIMATED[1] * MAP_W + ANIMATED[0]] = 8
    layer = ('{"type":"tilelayer","name":"%s","width":%d,"height":%d,"x":0,"y":0,'
             '"visible":true,"opacity":1,"data":[%s]}')
    text = ('{"type":"map","orientation":"orthogonal","renderorder":"right-down",'
            '"width":%d,"height":%d,"tilewidth":%d,"tileheight":%d,"infinite":false,'
            '"tilesets":[{"firstgid":1,"name":"tiles","tilewidth":%d,"tileheight":%d,'
            '"tilecount":%d,"columns":%d,"spacing":0,"margin":0,"image":"tiles.bmp",'
            '"imagewidth":%d,"imageheight":%d,"tiles":[{"id":7,"animation":['
            '{"tileid":7,"duration":800},{"tileid":8,"duration":800}]}]}],"layers":[%s,%s]}'
            % (MAP_W, MAP_H, CELL, CELL, CELL, CELL, len(COLORS), len(COLORS),
               CELL * len(COLORS), CELL,
               layer % ("ground", MAP_W, MAP_H, ",".join(map(str, ground))),
               layer % ("top", MAP_W, MAP_H, ",".join(map(str, top)))))
    path = os.path.join(folder, "map.tmj")
    with open(path, "w") as f:
        f.write(text)
    return path


def pixel(shot, x, y):
    return tuple(shot[(y * WIDTH + x) * 3:(y * WIDTH + x) * 3 + 3])


def row_shift(before, after, y):
    """How far row y moved to the left between two pictures (0 to 6 cells
    less a pixel: the ground repeats every 7 columns), or None."""
    a = [pixel(before, x, y) for x in range(WIDTH)]
    b = [pixel(after, x, y) for x in range(WIDTH)]
    for d in range(0, 7 * CELL):
        if b[:WIDTH - d] == a[d:]:
            return d
    return None


def the_map_shows_animates_and_scrolls(session):
    folder = tempfile.mkdtemp(prefix="mapgame-tiled-window-")
    try:
        shows_animates_and_scrolls(session, write_map(folder))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def shows_animates_and_scrolls(session, map_file):
    program = session.start([session.program, map_file])

    def find():
        return session.visible_window(program, "Tiled")

    session.find_window(program, "Tiled")
    size = session.geometry(find())
    wl.check((size["width"], size["height"]) == (WIDTH, HEIGHT),
             "client area %d x %d, not %d x %d" % (size["width"], size["height"], WIDTH, HEIGHT))

    # Every ground cell in its colour; the animated cell shows both frames.
    ax, ay = ANIMATED[0] * CELL + CELL // 2, ANIMATED[1] * CELL + CELL // 2
    seen = set()

    def both_frames():
        shot = session.screenshot(find(), WIDTH, HEIGHT)
        if pixel(shot, 5, 5) != COLORS[0]:
            return False  # no frame presented yet
        seen.add(pixel(shot, ax, ay))
        return {COLORS[7], COLORS[8]} <= seen
    wl.wait_for(both_frames, 10, lambda: "both frames of the animated tile (seen %s)" % seen, 0.1)
    wl.check(seen <= {COLORS[7], COLORS[8]}, "the animated cell showed %s" % seen)
    shot = session.screenshot(find(), WIDTH, HEIGHT)
    for cx in range(WIDTH // CELL):
        for cy in (0, 10):
            got = pixel(shot, cx * CELL + 5, cy * CELL + 5)
            wl.check(got == COLORS[cx % 7], "cell %d, %d shows %s, not %s"
                     % (cx, cy, got, COLORS[cx % 7]))

    # A short press scrolls by some pixels (320 a second); a long one to
    # the right edge: the last column's colour at the window's right. The
    # short one is held until the view has moved, however slowly the
    # program's frames come on a busy machine.
    session.xdotool("keydown", "Right")
    try:
        wl.wait_for(lambda: row_shift(shot, session.screenshot(find(), WIDTH, HEIGHT), 300),
                    10, "the view to move while Right is held", 0.02)
    finally:
        session.xdotool("keyup", "Right")
    after = session.settled_screenshot(find, WIDTH, HEIGHT, timeout=10,
                                       what="the view after a short press")[1]
    d = row_shift(shot, after, 300)
    wl.check(d is not None and d > 0, "a short press of Right moved the view by %s" % d)
    print("Right for 0.15 s: %s pixels" % d, flush=True)
    session.hold_key("Right", 3)
    edge = session.settled_screenshot(find, WIDTH, HEIGHT, timeout=10,
                                      what="the view at the right edge")[1]
    last = COLORS[(MAP_W - 1) % 7]
    wl.check(pixel(edge, WIDTH - 5, 300) == last and pixel(edge, WIDTH - CELL - 5, 300) !=
             last, "the view did not stop at the map's right edge")
    wl.check(program.alive(), "the viewer ended while scrolling")


def box_window(session, program):
    """The error box (a window named "tiled"), or None while none shows."""
    wl.check(program.alive(), "the viewer ended before its box showed (status %s)\n%s"
             % (program.proc.returncode, program.stderr_text()))
    windows = session.viewable_windows_named("tiled")
    return windows[0] if windows else None


def a_bad_file_is_reported_in_a_box(session):
    folder = tempfile.mkdtemp(prefix="mapgame-tiled-window-")
    try:
        bad = os.path.join(folder, "broken.tmx")
        with open(bad, "w") as f:
            f.write("<map><layer")
        program = session.start([session.program, bad])
        box = wl.wait_for(lambda: box_window(session, program), 15, "the error box", 0.1)
        session.xdotool("key", "--window", box, "Return")
        status = program.wait_exit(10)
        wl.check(status == 1, "the viewer ended with status %s, not 1" % status)
        wl.check("broken.tmx" in program.stderr_text(),
                 "standard error does not name the file:\n%s" % program.stderr_text())
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    wl.main([the_map_shows_animates_and_scrolls, a_bad_file_is_reported_in_a_box])
