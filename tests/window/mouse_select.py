"""A map component on a form of its own reports the cell under each mouse
press through MouseSelect; the probe program prints every report as
"Button X Y LX LY". Map 40 x 40, cells 32 x 32, offsets 0, window at
192, 107 with a 536 x 348 client area."""

import signal
import time

import windowlib as wl

LEFT, TOP = 192, 107


def reports(program, count, what, timeout=10):
    """Waits for count report lines in all; returns the new ones since the
    previous call, after a short while in which no further line came."""
    seen = reports.seen
    wl.wait_for(lambda: len(program.lines()) >= seen + count, timeout,
                lambda: "%d report line(s) for %s, got %s" % (count, what, program.lines()[seen:]))
    time.sleep(0.3)  # any surplus line would come now
    lines = program.lines()[seen:]
    reports.seen = seen + len(lines)
    return lines


def expect(program, lines, what):
    got = reports(program, len(lines), what)
    wl.check(got == lines, "%s: reported %s, expected %s" % (what, got, lines))


def presses_report_their_cells(session):
    program = session.start()
    wl.wait_for(lambda: program.lines()[:1] == ["Ready"] or not program.alive(), 20,
                "the probe to be ready")
    reports.seen = 1
    window = session.find_window(program, "MouseProbe")
    geometry = session.geometry(window)
    wl.check((geometry["x"], geometry["y"]) == (LEFT, TOP),
             "probe window at %d, %d, not %d, %d" % (geometry["x"], geometry["y"], LEFT, TOP))
    x = session.xdotool

    # A click: the press is reported twice, the release not at all.
    x("mousemove", "--sync", LEFT + 70, TOP + 40)
    x("click", "1")
    expect(program, ["Left 70 40 2 1"] * 2, "a click at (70, 40)")

    # A double click: two presses, each reported twice.
    x("mousemove", "--sync", LEFT + 100, TOP + 200)
    x("click", "--repeat", "2", "--delay", "80", "1")
    expect(program, ["Left 100 200 3 6"] * 4, "a double click at (100, 200)")

    # The left button held captures the pointer: a right-button press
    # outside the window, above and left of it, still reaches the control,
    # and the cell is what the truncating division gives (-92 / 32 = -2,
    # -57 / 32 = -1), not the floored one.
    x("mousemove", "--sync", LEFT + 300, TOP + 100)
    x("mousedown", "1")
    try:
        expect(program, ["Left 300 100 9 3"] * 2, "the left button pressed at (300, 100)")
        x("mousemove", "--sync", LEFT - 92, TOP - 57)
        x("mousedown", "3")
        x("mouseup", "3")
        expect(program, ["Right -92 -57 -2 -1"] * 2,
               "the right button pressed outside at (-92, -57) while the left is held")
    finally:
        x("mouseup", "1")

    # Released: a press of the right button inside is its own report.
    x("mousemove", "--sync", LEFT + 500, TOP + 330)
    x("click", "3")
    expect(program, ["Right 500 330 15 10"] * 2, "a right click at (500, 330)")

    program.proc.send_signal(signal.SIGTERM)
    wl.expect_clean_exit(program, 15, "SIGTERM")
    wl.check(len(program.lines()) == reports.seen,
             "reports after the last press: %s" % program.lines()[reports.seen:])


if __name__ == "__main__":
    wl.main([presses_report_their_cells])
