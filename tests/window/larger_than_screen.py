"""mapgame in a window larger than the screen: only the part on the screen
is drawn, and that part shows the map, also after the window has moved so
that another part of it lies on the screen; a close request still ends the
program with status 0."""

import windowlib as wl

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024  # the session's screen
SIZE = 2600                                # the window's width and height
MAP_PIXELS = 40 * wl.CELL                  # the main form's map, 40 x 40 cells


def screen(session):
    data = session.run(["import", "-window", "root", "-depth", "8", "rgb:-"], timeout=10)
    wl.check(len(data) == SCREEN_WIDTH * SCREEN_HEIGHT * 3, "screenshot of %d bytes" % len(data))
    return data


def crop(shot, left, top, width, height):
    rows = []
    for y in range(top, top + height):
        start = (y * SCREEN_WIDTH + left) * 3
        rows.append(shot[start:start + width * 3])
    return b"".join(rows)


def faults_on_screen(session, window):
    """What keeps the screen from showing the window's part on it: whole
    cells of the map (its top-left corner cell-aligned on the screen) as the
    picture grid, black beyond the map's last cells."""
    where = session.geometry(window)
    x, y = where["x"], where["y"]
    # The first cells that start on the screen, and the map's end there.
    def first(origin):
        return (-origin + wl.CELL - 1) // wl.CELL * wl.CELL if origin < 0 else 0
    left, top = x + first(x), y + first(y)
    right = min(SCREEN_WIDTH, x + MAP_PIXELS)
    bottom = min(SCREEN_HEIGHT, y + MAP_PIXELS)
    columns, rows = (right - left) // wl.CELL, (bottom - top) // wl.CELL
    wl.check(columns > 4 and rows > 4, "too little of the map on the screen at %d, %d" % (x, y))
    shot = screen(session)
    width, height = columns * wl.CELL, rows * wl.CELL
    faults = wl.grid_faults(crop(shot, left, top, width, height), width, height)
    # Right of the map, on the screen: black.
    if x + MAP_PIXELS < SCREEN_WIDTH:
        beyond = crop(shot, x + MAP_PIXELS, top, SCREEN_WIDTH - x - MAP_PIXELS, height)
        if beyond.strip(b"\0"):
            faults.append("not black right of the map")
    return faults


def shows_the_map(session, program, window, what):
    last = [None]

    def good():
        wl.check(program.alive(), "the program ended (status %s)\n%s"
                 % (program.proc.returncode, program.stderr_text()))
        last[0] = faults_on_screen(session, window)
        return not last[0]
    try:
        wl.wait_for(good, 20, what, 0.25)
    except wl.TestFailure:
        raise wl.TestFailure("%s: %s" % (what, "; ".join((last[0] or [])[:5])))


def the_part_on_the_screen_shows_the_map(session):
    program = session.start()
    window, _ = wl.map_picture(session, program)
    session.xdotool("windowsize", window, SIZE, SIZE)
    wl.wait_for(lambda: session.geometry(window)["width"] == SIZE, 10, "the larger window")
    shows_the_map(session, program, window, "the map from the window's top-left corner")

    # Moved up and left: the screen now shows the map's lower right part.
    session.xdotool("windowmove", window, -608, -500)
    wl.wait_for(lambda: session.geometry(window)["x"] == -608, 10, "the moved window")
    shows_the_map(session, program, window, "the map's lower right part")

    session.send_close_message(window)
    wl.expect_clean_exit(program, 30, "the close request")


if __name__ == "__main__":
    wl.main([the_part_on_the_screen_shows_the_map])
