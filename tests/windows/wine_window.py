"""mapgame.exe under Wine in a real window: a private Xvfb (no window
manager), driven with xdotool, the screen read back; the real-window checks
of the Linux program. Run as

    wine_window.py --program build-windows-test/mapgame.exe

with PYTHONPATH naming the folder of windowlib.py, and WINEPREFIX the tests'
Wine prefix (wine.sh's default without it; wine.sh makes it on first use).
Each check ends the prefix's Wine session, so the next one starts afresh on
its own display.
"""

import functools
import os
import shutil
import subprocess
import tempfile
import time

import windowlib as wl

HERE = os.path.dirname(os.path.abspath(__file__))
WINE = os.path.join(HERE, "wine.sh")
# The map is 40 x 40 cells; 536 x 348 shows 17 columns and 11 rows (the last
# of each in part), so the offsets stop at column 23 and row 29. With an odd
# number of columns (rows) the view starts one column (row) before the
# offset, so offsets 0 and 1 show the same view, and the view moves 22
# columns and 28 rows in all.
LAST_COLUMN, LAST_ROW = 23, 29
REFRESH = 60  # Hz: Wine reports no rate for Xvfb's screen, so the pacer takes 60
# A Wine start takes seconds (about 10 for a session's first on a busy machine).
START_TIMEOUT = 60


def under_wine(check):
    """The check, with the Wine session it used ended afterwards, pass or fail."""
    @functools.wraps(check)
    def run(session):
        session.env.pop("SDL_VIDEODRIVER", None)  # SDL's Windows driver
        try:
            check(session)
        finally:
            for program in session.programs:
                program.kill()
            subprocess.run([WINE, "--end"], env=session.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)
    return run


def start(session, program=None):
    return session.start([WINE, "--exec", program or session.program])


def picture(session, program, width=wl.WIDTH, height=wl.HEIGHT, timeout=START_TIMEOUT):
    """The window "Form1" and its settled screenshot, once that shows the
    full picture grid on black at this size."""
    def find():
        return session.visible_window(program, "Form1")
    try:
        return session.settled_screenshot(
            find, width, height, accept=lambda shot: not wl.grid_faults(shot, width, height),
            timeout=timeout, what="the picture grid on black at %d x %d" % (width, height))
    except wl.TestFailure:
        window = session.find_window(program, "Form1", 1)
        size = session.geometry(window)
        wl.check((size["width"], size["height"]) == (width, height),
                 "client area %d x %d, not %d x %d" % (size["width"], size["height"],
                                                       width, height))
        faults = wl.grid_faults(session.screenshot(window, width, height), width, height)
        raise wl.TestFailure("the window does not show the picture grid on black: %s%s"
                             % ("; ".join(faults[:5]), " ..." if len(faults) > 5 else ""))


def cells(shot, width=wl.WIDTH, height=wl.HEIGHT):
    """The picture square of every fully visible cell, row by row."""
    rows = []
    for row in range(height // wl.CELL):
        line = []
        for column in range(width // wl.CELL):
            left, top = column * wl.CELL, row * wl.CELL
            line.append(b"".join(shot[((top + y) * width + left) * 3:
                                      ((top + y) * width + left + wl.PICTURE) * 3]
                                 for y in range(wl.PICTURE)))
        rows.append(line)
    return rows


def shift(before, after, horizontal, overlap):
    """By how many cells the view moved right (or down) from before to after:
    the one shift under which at least overlap columns (rows) agree. None
    when no such shift is found."""
    a, b = cells(before), cells(after)
    if not horizontal:
        a, b = [list(c) for c in zip(*a)], [list(c) for c in zip(*b)]
    count = len(a[0])
    for cells_moved in range(count - overlap + 1):
        if all(b[r][c] == a[r][c + cells_moved]
               for r in range(len(a)) for c in range(count - cells_moved)):
            return cells_moved
    return None


@under_wine
def window_grid_and_close(session):
    # Alone in a folder of its own: nothing beside it is needed.
    folder = tempfile.mkdtemp(prefix="mapgame-alone-")
    try:
        alone = os.path.join(folder, "mapgame.exe")
        shutil.copy(session.program, alone)
        program = start(session, alone)
        window, first = picture(session, program)
        geometry = session.geometry(window)
        wl.check(geometry["name"] == "Form1", "window name %r, not 'Form1'" % geometry["name"])
        wl.check((geometry["x"], geometry["y"]) == (192, 107),
                 "window at %d, %d, not 192, 107" % (geometry["x"], geometry["y"]))
        wl.check((geometry["width"], geometry["height"]) == (wl.WIDTH, wl.HEIGHT),
                 "client area %d x %d, not %d x %d"
                 % (geometry["width"], geometry["height"], wl.WIDTH, wl.HEIGHT))
        session.send_close_message(window)
        wl.expect_clean_exit(program, 30, "the window manager's close message")

        # A second run draws another map.
        program = start(session, alone)
        window, second = picture(session, program)
        wl.check(second != first, "two runs show the same map")
        session.send_close_message(window)
        wl.expect_clean_exit(program, 30, "the window manager's close message")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def hold(session, key, seconds):
    """Holds the key; returns the shortest and longest time it can have been
    down (xdotool's own run time is on either side)."""
    before_down = time.monotonic()
    session.xdotool("keydown", key)
    down = time.monotonic()
    try:
        time.sleep(seconds)
    finally:
        before_up = time.monotonic()
        session.xdotool("keyup", key)
        up = time.monotonic()
    return before_up - down, up - before_down


# Per axis: the key, the key back, the edge, how long a measured step holds
# the key (about 6 or 3 cells at 60 Hz) and how many columns or rows two
# views of one step must share to tell the shift.
AXES = (("Right", "Left", True, LAST_COLUMN, 0.1, 4),
        ("Down", "Up", False, LAST_ROW, 0.05, 3))


def scroll_to_edge(session, program, view, key, horizontal, last, step, overlap):
    """Steps with the key held until the view stops. Returns the view at the
    edge and, for every step but the first move (from offset 0, one cell of
    it unseen) and the last (cut short by the edge), the cells the view
    moved and the shortest and longest time the key was down."""
    steps = []
    moved = 0
    most = (wl.WIDTH if horizontal else wl.HEIGHT) // wl.CELL - overlap
    for _ in range(2 * last):
        held = hold(session, key, step)
        _, after = picture(session, program, timeout=20)
        cells_moved = shift(view, after, horizontal, overlap)
        wl.check(cells_moved is not None,
                 "holding %s for %.2f s moved the view by no whole number of cells or by more "
                 "than %d: not one cell per refresh" % (key, held[1], most))
        view = after
        if cells_moved == 0:
            if moved:
                break  # at the edge
            continue  # offset 1 still shows the first view
        if moved and moved + cells_moved < last - 1:
            steps.append((cells_moved,) + held)
        moved += cells_moved
        wl.check(moved <= last - 1, "holding %s moved the view %d cells, past the edge at %d"
                 % (key, moved, last - 1))
    wl.check(moved == last - 1, "holding %s moved the view %d cells, then it stopped; the edge "
             "(offset %d) is %d cells away" % (key, moved, last, last - 1))
    wl.check(steps, "holding %s for %.2f s at a time reached the edge in two steps: no step "
             "to measure the rate by" % (key, step))
    return view, steps


@under_wine
def scrolling_one_cell_per_refresh(session):
    program = start(session)
    window, first = picture(session, program)
    # Without a window manager, Wine's window gets the keyboard focus only
    # when it is given.
    session.xdotool("windowfocus", "--sync", window)

    edges, rates = [], []
    for forward, back, horizontal, last, step, overlap in AXES:
        edge, steps = scroll_to_edge(session, program, first, forward, horizontal, last, step,
                                     overlap)
        edges.append(edge)
        # Held again at the edge, it stays there.
        hold(session, forward, 0.5)
        _, still = picture(session, program, timeout=20)
        wl.check(still == edge, "holding %s at the edge moved the view" % forward)
        # One cell per refresh at 60 Hz, against the time the key was down;
        # a tick may be lost or gained at either end of each step.
        counted = sum(s[0] for s in steps)
        shortest, longest = sum(s[1] for s in steps), sum(s[2] for s in steps)
        low = 0.5 * REFRESH * shortest - 1.5 * len(steps)
        high = 1.25 * REFRESH * longest + 1.5 * len(steps)
        wl.check(low <= counted <= high,
                 "holding %s moved the view %d cells in %.2f to %.2f s, not one cell per "
                 "refresh at %d Hz" % (forward, counted, shortest, longest, REFRESH))
        rates.append("%s %.0f cells/s" % (forward, counted / ((shortest + longest) / 2)))
        session.hold_key(back, 1.5)
        _, back_view = picture(session, program, timeout=20)
        wl.check(back_view == first, "holding %s did not bring back the first view" % back)

    # The letter keys (L, H) and the numeric pad (2, 8) move it the same way.
    right_edge, bottom_edge = edges
    for key, expected, which in (("l", right_edge, "the view at the right edge"),
                                 ("h", first, "the first view"),
                                 ("KP_2", bottom_edge, "the view at the bottom edge"),
                                 ("KP_8", first, "the first view")):
        session.hold_key(key, 1.5)
        _, view = picture(session, program, timeout=20)
        wl.check(view == expected, "holding %s did not give %s, as the arrow key does"
                 % (key, which))

    wl.check(program.alive(), "the program ended while scrolling")
    session.send_close_message(window)
    wl.expect_clean_exit(program, 30, "the window manager's close message")
    print("measured: " + ", ".join(rates), flush=True)


@under_wine
def resize_follows(session):
    program = start(session)
    window, first = picture(session, program)
    for width, height in ((700, 500), (400, 260), (wl.WIDTH, wl.HEIGHT)):
        session.xdotool("windowsize", "--sync", window, width, height)
        window, shot = picture(session, program, width, height, timeout=20)
        size = session.geometry(window)
        wl.check((size["width"], size["height"]) == (width, height),
                 "resized to %d x %d, the client area is %d x %d"
                 % (width, height, size["width"], size["height"]))
    wl.check(shot == first, "back at %d x %d, the view is not the first one"
             % (wl.WIDTH, wl.HEIGHT))
    session.send_close_message(window)
    wl.expect_clean_exit(program, 30, "the window manager's close message")


if __name__ == "__main__":
    wl.main([window_grid_and_close, scrolling_one_cell_per_refresh, resize_follows])
