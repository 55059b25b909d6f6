"""Two maps on one form in a real window: one straight on the form, one in
a container at an offset, each in colours of its own, read back at their
places; presses on each reach that map alone with its own client
coordinates; both painted and flipped every tick at the display's refresh
rate; one hidden and the container moved, with no stale pixels. The probe
program is tests/window/TwoMapsProbe.cpp."""

import signal
import time

import windowlib as wl

LEFT, TOP = 192, 107
WIDTH, HEIGHT = 536, 348
FACE = (0xC0, 0xC0, 0xC0)
GREEN = (0x30, 0xC0, 0x30)  # the left map's cells, the green one step more every other frame
BLUE = (0x30, 0x30, 0xC0)   # the right map's, the blue likewise


def pixel(shot, x, y):
    i = (y * WIDTH + x) * 3
    return tuple(shot[i:i + 3])


def near(got, want):
    return all(abs(g - w) <= 1 for g, w in zip(got, want))


def layout_faults(shot, regions):
    """The points (every 4th pixel) that do not show what regions says:
    the colour of the last region holding the point, the face colour
    outside all of them. Regions are (x, y, width, height, colour)."""
    faults = []
    for y in range(0, HEIGHT, 4):
        for x in range(0, WIDTH, 4):
            want = FACE
            for rx, ry, rw, rh, colour in regions:
                if rx <= x < rx + rw and ry <= y < ry + rh:
                    want = colour
            got = pixel(shot, x, y)
            if not near(got, want):
                faults.append((x, y, got, want))
    return faults


def settled_layout(session, program, regions, what):
    def find():
        return session.visible_window(program, "TwoMaps")
    try:
        return session.settled_screenshot(
            find, WIDTH, HEIGHT, accept=lambda shot: not layout_faults(shot, regions),
            timeout=10, what=what)
    except wl.TestFailure:
        window = find()
        shot = session.screenshot(window, WIDTH, HEIGHT) if window else None
        faults = layout_faults(shot, regions) if shot else "no window"
        raise wl.TestFailure("%s: %d points differ, first %s" % (what, len(faults), faults[:3]))


def tick_rate(program):
    """Ticks a second over the next two seconds, as the program counts them."""
    def tick_lines():
        return [l.split() for l in program.lines() if l.startswith("ticks")]
    start = len(tick_lines())
    wl.wait_for(lambda: len(tick_lines()) >= start + 3, 20, "three more tick reports")
    first, last = tick_lines()[start], tick_lines()[start + 2]
    return (int(last[1]) - int(first[1])) * 1000.0 / max(int(last[2]) - int(first[2]), 1)


def one_map_rate(session):
    """The tick rate of the probe with its left map alone."""
    saved = dict(session.env)
    session.env["MAPGAME_PROBE_ONE_MAP"] = "1"
    try:
        program = session.start()
    finally:
        session.env = saved
    wl.wait_for(lambda: "Ready" in program.lines() or not program.alive(), 20,
                "the one-map probe to be ready")
    rate = tick_rate(program)
    program.proc.kill()
    return rate


def two_maps_at_their_places(session):
    program = session.start()
    wl.wait_for(lambda: "Ready" in program.lines() or not program.alive(), 20,
                "the probe to be ready")
    window = session.find_window(program, "TwoMaps")
    geometry = session.geometry(window)
    wl.check((geometry["x"], geometry["y"]) == (LEFT, TOP),
             "window at %d, %d, not %d, %d" % (geometry["x"], geometry["y"], LEFT, TOP))

    # Each map at its place in the window: the right one at its container's
    # place plus its own.
    both = [(0, 0, 240, 348, GREEN), (280, 60, 200, 200, BLUE)]
    settled_layout(session, program, both, "both maps at their places")

    # Presses reach the map under the pointer alone, in its own client
    # coordinates.
    x = session.xdotool
    for wx, wy, line in ((70, 40, "Left 70 40"), (239, 347, "Left 239 347"),
                         (280, 60, "Right 0 0"), (450, 200, "Right 170 140")):
        seen = len(program.lines())
        x("mousemove", "--sync", LEFT + wx, TOP + wy)
        x("click", "1")
        wl.wait_for(lambda: len(program.lines()) > seen, 10, "a report of the press at %d, %d"
                    % (wx, wy))
        time.sleep(0.2)
        got = [l for l in program.lines()[seen:] if not l.startswith("ticks")]
        wl.check(got == [line], "the press at %d, %d reported %s, expected %s"
                 % (wx, wy, got, [line]))
    # Between the maps (the face colour, the container): no map hears it.
    seen = len(program.lines())
    x("mousemove", "--sync", LEFT + 250, TOP + 300)
    x("click", "1")
    time.sleep(0.5)
    got = [l for l in program.lines()[seen:] if not l.startswith("ticks")]
    wl.check(got == [], "a press beside both maps reached %s" % got)

    # Both painted and flipped every tick: the ticks keep the refresh rate
    # (60 Hz under Xvfb), measured over two seconds by the program. On a
    # machine too busy to hold it: as fast as one map alone gets (a wait for
    # the refresh per map would halve it).
    rate = tick_rate(program)
    if not 50 <= rate <= 70:
        one = one_map_rate(session)
        wl.check(0.85 * one <= rate <= 70,
                 "both maps flipped at %.1f ticks a second, one map alone at %.1f, not at "
                 "the display's 60" % (rate, one))
        print("note: %.1f ticks a second with two maps, %.1f with one: the machine is busy"
              % (rate, one), flush=True)

    # The left map hidden: the face colour where it was.
    program.proc.send_signal(signal.SIGUSR1)
    settled_layout(session, program, [(280, 60, 200, 200, BLUE)], "the left map hidden")
    # The container moved to (20, 40): the right map at (40, 60), nothing
    # left at its old place.
    program.proc.send_signal(signal.SIGUSR2)
    settled_layout(session, program, [(40, 60, 200, 200, BLUE)], "the container moved")

    program.proc.send_signal(signal.SIGTERM)
    wl.expect_clean_exit(program, 15, "SIGTERM")


if __name__ == "__main__":
    wl.main([two_maps_at_their_places])
