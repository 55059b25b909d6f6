"""The walker example in a real window: a held arrow key walks the walker
and the view follows it by the pixel, not by whole cells, keeping it in the
middle, and a line of white text at the bottom-left corner tells its place.
The screen is read back and the map's shift between two pictures measured
above the text's band."""

import windowlib as wl

WIDTH, HEIGHT = 640, 480
WALKER = (314, 234, 12)  # left, top and size of the walker in the window
YELLOW = b"\xff\xff\x00"
CELL = 32
TEXT_TOP = 440  # the rows from here down hold the line of text, 8 pixels off the bottom


def pixel(shot, x, y):
    return shot[(y * WIDTH + x) * 3:(y * WIDTH + x) * 3 + 3]


def walker_faults(shot):
    """What keeps the walker from being a yellow square in the middle, on a
    map that shows no yellow around it."""
    left, top, size = WALKER
    inside = all(pixel(shot, x, y) == YELLOW
                 for y in range(top, top + size) for x in range(left, left + size))
    around = [pixel(shot, x, y) for x, y in ((left - 1, top), (left + size, top),
                                              (left, top - 1), (left, top + size))]
    faults = []
    text = [pixel(shot, x, y) for y in range(TEXT_TOP, HEIGHT - 8) for x in range(8, 200)]
    if not any(min(p) >= 0xC0 for p in text):
        faults.append("no white text at the bottom-left corner")
    if not inside:
        faults.append("the walker is not a yellow square at %d, %d" % (left, top))
    if YELLOW in around:
        faults.append("yellow beside the walker: it is not %d pixels" % size)
    return faults


def line(shot, index, horizontal):
    """Row (horizontal) or column number index, as a list of pixels."""
    if horizontal:
        return [pixel(shot, x, index) for x in range(WIDTH)]
    return [pixel(shot, index, y) for y in range(TEXT_TOP)]


def shift(before, after, horizontal):
    """How far the map moved between two pictures, in pixels along the
    axis: the d for which after's pixel p is before's pixel p + d along a
    line clear of the walker, or None. No two cells of the map have one
    colour, so only the true shift matches."""
    a, b = line(before, 40, horizontal), line(after, 40, horizontal)
    n = len(a)
    for d in sorted(range(-(n - CELL * 2), n - CELL * 2), key=abs):
        lo, hi = max(0, -d), min(n, n - d)
        if b[lo:hi] == a[lo + d:hi + d]:
            return d
    return None


def shifted_whole(before, after, d, horizontal):
    """Whether every line of after, clear of the walker and above the text,
    is that line of before moved by d pixels along the axis (and not at all
    across it)."""
    left, top, size = WALKER
    count, clear = (TEXT_TOP, range(top, top + size)) if horizontal else (WIDTH,
                                                                         range(left, left + size))
    for index in range(count):
        if index in clear:
            continue
        a, b = line(before, index, horizontal), line(after, index, horizontal)
        n = len(a)
        lo, hi = max(0, -d), min(n, n - d)
        if b[lo:hi] != a[lo + d:hi + d]:
            return False
    return True


def walking_moves_the_view_by_the_pixel(session):
    program = session.start()

    def find():
        return session.visible_window(program, "Walker")

    def picture():
        return session.settled_screenshot(find, WIDTH, HEIGHT,
                                          accept=lambda shot: not walker_faults(shot),
                                          timeout=20, what="the walker on the map")[1]

    session.find_window(program, "Walker")
    size = session.geometry(find())
    wl.check((size["width"], size["height"]) == (WIDTH, HEIGHT),
             "client area %d x %d, not %d x %d" % (size["width"], size["height"], WIDTH, HEIGHT))
    previous = picture()
    for key, horizontal, sign in (("Right", True, 1), ("Down", False, 1), ("Left", True, -1),
                                  ("Up", False, -1)):
        moves = []
        # Short presses of different lengths: at 160 pixels a second, shifts
        # of some pixels each, seldom a whole number of cells.
        for seconds in (0.05, 0.11, 0.17, 0.23):
            session.hold_key(key, seconds)
            now = picture()
            d = shift(previous, now, horizontal)
            wl.check(d is not None, "after %s the map is not the earlier one shifted along "
                     "the %s axis" % (key, "x" if horizontal else "y"))
            wl.check(d * sign > 0, "holding %s for %.2f s moved the view by %d pixels"
                     % (key, seconds, d))
            wl.check(shifted_whole(previous, now, d, horizontal),
                     "after %s the whole map is not the earlier one moved by %d pixels along "
                     "the %s axis" % (key, d, "x" if horizontal else "y"))
            moves.append(d)
            previous = now
        print("%s: the view moved by %s pixels" % (key, moves), flush=True)
        wl.check(any(d % CELL for d in moves),
                 "holding %s moved the view by whole cells only: %s" % (key, moves))
    wl.check(program.alive(), "the walker ended while walking")


if __name__ == "__main__":
    wl.main([walking_moves_the_view_by_the_pixel])
