"""A program whose main form's constructor raises, started as from a
desktop: the error shows in a box named after the program (and on standard
error), nothing else shows, and once the box is dismissed the program ends
with status 1."""

import windowlib as wl

TITLE = "start_failure_probe"  # the box's caption: the program's title
MESSAGE = 'Cannot read the level file "levels/first.map"'


def box(session, program):
    wl.check(program.alive(), "the program ended without a box (status %s)\n%s"
             % (program.proc.returncode, program.stderr_text()))
    windows = session.viewable_windows_named(TITLE)
    return windows[0] if windows else None


def the_error_shows_in_a_box_then_status_1(session):
    program = session.start()
    window = wl.wait_for(lambda: box(session, program), 20, "the error box", 0.1)
    wl.wait_for(lambda: "%s: %s" % (TITLE, MESSAGE) in program.stderr_text(), 5,
                lambda: "the message on standard error; it holds %r" % program.stderr_text())
    wl.check(not session.visible_window(program, "StartFailure"), "the form's window showed")
    session.xdotool("key", "--window", window, "Return")
    status = program.wait_exit(10)
    wl.check(status == 1, "the program ended with status %d, not 1\n%s"
             % (status, program.stderr_text()))
    lines = [line for line in program.stderr_text().splitlines() if MESSAGE in line]
    wl.check(len(lines) == 1, "the message is on standard error %d times, not once" % len(lines))


if __name__ == "__main__":
    wl.main([the_error_shows_in_a_box_then_status_1])
