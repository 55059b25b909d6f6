"""The real error box, as SDL draws it on an X server: a probe program whose
map raises "Cell LX, LY cannot be chosen" at the first press, started
through a symbolic link named Other.Name. The box's title is the title rule
applied to the name the program was started by ("Other"), its text is the
message with the full stop added, Return dismisses it, and the program then
goes on ticking and closes cleanly."""

import os
import tempfile

import windowlib as wl

LEFT, TOP, CELL = 192, 107, 32
MESSAGE = "Cell 3, 2 cannot be chosen."


def ticks(program):
    return sum(1 for line in program.lines() if line.startswith("Tick "))


def drawn(program):
    return [line[len("Drawn: "):] for line in program.lines() if line.startswith("Drawn: ")]


def box_window(session, program):
    """The viewable top-level window named "Other", or None. The box names
    itself in a way xdotool cannot search (WM_NAME of type UTF-8), so the
    window tree is read instead."""
    wl.check(program.alive(), "the program ended (status %s)" % program.proc.returncode)
    windows = session.viewable_windows_named("Other", children_only=True)
    return windows[0] if windows else None


def box_shows_the_error_and_return_dismisses_it(session):
    with tempfile.TemporaryDirectory() as folder:
        link = os.path.join(folder, "Other.Name")
        os.symlink(session.program, link)
        program = session.start([link])
        wl.wait_for(lambda: "Ready" in program.lines() or not program.alive(), 20,
                    "the probe to be ready")
        wl.wait_for(lambda: ticks(program) >= 3, 10, "the probe to tick")
        window = session.find_window(program, "ErrorProbe")
        main = session.geometry(window)
        wl.check((main["x"], main["y"]) == (LEFT, TOP),
                 "probe window at %d, %d, not %d, %d" % (main["x"], main["y"], LEFT, TOP))

        x = session.xdotool
        x("mousemove", "--sync", LEFT + 3 * CELL + 10, TOP + 2 * CELL + 10)
        x("click", "1")
        box = wl.wait_for(lambda: box_window(session, program), 20, "the error box")
        geometry = session.geometry(box)
        wl.check(geometry["name"] == "Other", "box title %r, not 'Other'" % geometry["name"])
        wl.wait_for(lambda: MESSAGE in drawn(program), 10,
                    lambda: "the box to draw %r; it drew %r" % (MESSAGE, drawn(program)))
        wl.check(all(text in (MESSAGE, "OK") for text in drawn(program)),
                 "the box drew %r, not only the message and its button" % drawn(program))
        # The text is on the screen, not only asked for: more than one colour.
        shot = session.screenshot(box, geometry["width"], geometry["height"])
        colours = {shot[i:i + 3] for i in range(0, len(shot), 3)}
        wl.check(len(colours) > 1, "the box shows a single colour: no text on it")

        # Return, typed into the box. With no window manager here to give the
        # new dialog the focus, the test gives it, as a window manager would.
        x("windowfocus", box)
        x("key", "Return")
        wl.wait_for(lambda: box_window(session, program) is None, 10,
                    "Return to dismiss the box")
        before = ticks(program)
        wl.wait_for(lambda: ticks(program) >= before + 5, 10,
                    lambda: "the probe to tick on after the box (%d ticks, then %d)"
                    % (before, ticks(program)))
        wl.check("Other: " not in program.stderr_text(),
                 "the error went to standard error too:\n%s" % program.stderr_text())

        session.send_close_message(session.find_window(program, "ErrorProbe"))
        wl.expect_clean_exit(program, 15, "the window manager's close message")


if __name__ == "__main__":
    wl.main([box_shows_the_error_and_return_dismisses_it])
