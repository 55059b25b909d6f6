"""Key, text, wheel and pointer-motion events of a form of its own, driven
with xdotool in a real window: each reaches the program in order with its
values (virtual-key codes, shift states, repeats, the typed text as UTF-8
with a non-ASCII character, wheel steps and the pointer's client
coordinates in the control it is over). The probe prints each event as a
line (tests/window/EventProbe.cpp)."""

import time

import windowlib as wl

LEFT, TOP = 100, 100
PANEL_LEFT, PANEL_TOP = 200, 150


def new_lines(program, seen, count, what, timeout=10):
    """Waits for at least count lines after the first seen; returns them all
    after a short while in which no further line came."""
    wl.wait_for(lambda: len(program.lines()) >= seen + count, timeout,
                lambda: "%d line(s) for %s, got %s" % (count, what, program.lines()[seen:]))
    time.sleep(0.3)
    return program.lines()[seen:]


def events_arrive_in_order_with_their_values(session):
    program = session.start()
    wl.wait_for(lambda: "Ready" in program.lines() or not program.alive(), 20,
                "the probe to be ready")
    window = session.find_window(program, "EventProbe")
    geometry = session.geometry(window)
    x = session.xdotool
    seen = len(program.lines())

    def step(what, action, expected, keep=lambda line: True):
        nonlocal seen
        action()
        lines = [line for line in new_lines(program, seen, len(expected), what) if keep(line)]
        seen = len(program.lines())
        wl.check(lines == expected, "%s: heard %s, expected %s" % (what, lines, expected))

    left, top = geometry["x"], geometry["y"]
    # The pointer over the form, then over the panel: motion in each one's
    # own client coordinates (no window manager: the keyboard follows it).
    step("the pointer moved onto the form",
         lambda: x("mousemove", left + 30, top + 40), ["move Form 30 40"])
    step("the pointer moved onto the panel",
         lambda: x("mousemove", left + PANEL_LEFT + 50, top + PANEL_TOP + 20),
         ["move Panel 50 20"])
    # Button 4 turns the wheel away from the user, 5 toward.
    step("the wheel turned over the panel",
         lambda: (x("click", "4"), x("click", "4"), x("click", "5")),
         ["wheel Panel 1 50 20", "wheel Panel 1 50 20", "wheel Panel -1 50 20"],
         lambda line: line.startswith("wheel"))
    step("the wheel turned over the form",
         lambda: (x("mousemove", left + 10, top + 260), x("click", "5")),
         ["wheel Form -1 10 260"], lambda line: not line.startswith("move"))

    step("a press and release of A",
         lambda: (x("keydown", "a"), x("keyup", "a")),
         ["down 65 - 0", "text 61", "up 65 -"])
    step("Shift+B",
         lambda: (x("keydown", "Shift_L"), x("key", "b"), x("keyup", "Shift_L")),
         ["down 16 S 0", "down 66 S 0", "text 42", "up 66 S", "up 16 -"])
    step("the arrows and Escape, which type nothing",
         lambda: x("key", "Left", "Down", "Escape"),
         ["down 37 - 0", "up 37 -", "down 40 - 0", "up 40 -", "down 27 - 0", "up 27 -"])
    # A character of no key of the layout: xdotool maps a spare key to it
    # for the moment of the press. On a loaded machine it can map the key
    # back before the program has read the press, which then types nothing:
    # then the character is typed again, up to three times in all.
    what = "a typed e with an acute accent"
    def typed():
        return [line for line in program.lines()[seen:] if line.startswith("text")]
    for attempt in range(3):
        x("type", "\u00e9")
        try:
            wl.wait_for(typed, 4, what)
            print("%s: typed at the %s try" % (what, ("first", "second", "third")[attempt]),
                  flush=True)
            break
        except wl.TestFailure:
            if attempt == 2:
                raise
    time.sleep(0.3)
    lines = typed()
    seen = len(program.lines())
    wl.check(lines == ["text c3a9"], "%s: heard %s, expected %s" % (what, lines, ["text c3a9"]))

    # A key held down: the system's repeats, then one release.
    x("keydown", "c")
    time.sleep(1.2)
    x("keyup", "c")
    lines = new_lines(program, seen, 3, "a held C")
    seen = len(program.lines())
    downs = [line for line in lines if line.startswith("down")]
    wl.check(downs and downs[0] == "down 67 - 0", "a held C first gave %s" % downs[:1])
    wl.check(len(downs) >= 2 and all(line == "down 67 - 1" for line in downs[1:]),
             "a held C gave no repeats marked as such: %s" % lines)
    wl.check(lines[-1] == "up 67 -" and lines.count("up 67 -") == 1,
             "a held C did not end with one release: %s" % lines)
    wl.check(all(line in ("down 67 - 0", "down 67 - 1", "text 63", "up 67 -") for line in lines),
             "a held C gave other events: %s" % lines)

    session.send_close_message(window)
    wl.expect_clean_exit(program, 15, "the close message")


if __name__ == "__main__":
    wl.main([events_arrive_in_order_with_their_values])
