"""mapgame's error box under a real X server, provoked by a resize past the
renderer's texture limit (16384 pixels), so that the drawing surface cannot
be made: the box lies on the visible screen although the window is far
wider; a termination request while it is up ends the program at once with
status 0 and leaves none of its processes behind (nor does killing it
outright); once the box has been
dismissed, the failure that every frame meets again is not reported again,
and the program draws again when the window is back to a size it can
draw."""

import os
import signal
import time

import windowlib as wl

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024  # the session's screen
TOO_WIDE = 17000
FAILURE = "Surface cannot be made"


def box_geometry(session, program):
    """The error box's geometry (its window is named after the program),
    or None while none is shown."""
    wl.check(program.alive(), "the program ended while its box was awaited (status %s)\n%s"
             % (program.proc.returncode, program.stderr_text()))
    for window in session.viewable_windows_named("mapgame"):
        geometry = session.geometry_or_none(window)
        if geometry:
            geometry["id"] = window
            return geometry
    return None


def provoke_box(session):
    program = session.start()
    window, _ = wl.map_picture(session, program)
    session.xdotool("windowsize", window, TOO_WIDE, wl.HEIGHT)
    box = wl.wait_for(lambda: box_geometry(session, program), 15, "the error box", 0.1)
    return program, window, box


def processes_of(pid):
    """The live processes whose parent is pid (zombies left out)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        if int(fields[1]) == pid and fields[0] != "Z":
            found.append(int(entry))
    return found


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def failure_lines(program):
    return [line for line in program.stderr_text().splitlines() if FAILURE in line]


def box_on_screen_and_termination_while_up(session):
    # The exit is timed: without the leak checker's scan at exit, which
    # takes about a second of its own (the other check keeps it).
    options = [o for o in session.env.get("ASAN_OPTIONS", "").split(":")
               if o and not o.startswith("detect_leaks=")]
    session.env["ASAN_OPTIONS"] = ":".join(options + ["detect_leaks=0"])
    for number, name in ((signal.SIGTERM, "SIGTERM"), (signal.SIGINT, "SIGINT")):
        program, window, box = provoke_box(session)
        geometry = session.geometry(window)
        wl.check(geometry["width"] == TOO_WIDE,
                 "the window is %d pixels wide, not %d" % (geometry["width"], TOO_WIDE))
        wl.check(box["x"] >= 0 and box["y"] >= 0 and box["x"] + box["width"] <= SCREEN_WIDTH
                 and box["y"] + box["height"] <= SCREEN_HEIGHT,
                 "the box lies at %+d%+d, %d x %d, off the %d x %d screen"
                 % (box["x"], box["y"], box["width"], box["height"], SCREEN_WIDTH,
                    SCREEN_HEIGHT))
        children = processes_of(program.proc.pid)
        wl.check(children, "no process of the program shows the box")

        started = time.monotonic()
        program.proc.send_signal(number)
        status = program.wait_exit(5)
        took = time.monotonic() - started
        wl.check(status == 0, "%s ended the program with status %d, not 0\n%s"
                 % (name, status, program.stderr_text()))
        wl.check(took <= 1.0, "%s took %.2f s to end the program, not at most 1 s" % (name, took))
        left = [pid for pid in children if alive(pid)]
        wl.check(not left, "after %s, processes %s of the program live on" % (name, left))
        wl.wait_for(lambda: box_geometry_or_none(session) is None, 2, "the box to go")
        wl.check(len(failure_lines(program)) == 1, "the failure was reported %d times, not once"
                 % len(failure_lines(program)))


def box_goes_with_a_killed_program(session):
    program, _, _ = provoke_box(session)
    children = processes_of(program.proc.pid)
    wl.check(children, "no process of the program shows the box")
    program.proc.send_signal(signal.SIGKILL)
    program.wait_exit(5)
    wl.wait_for(lambda: not [pid for pid in children if alive(pid)], 2,
                lambda: "processes %s of the killed program to end"
                % [pid for pid in children if alive(pid)])
    wl.wait_for(lambda: box_geometry_or_none(session) is None, 2, "the box to go")


def box_geometry_or_none(session):
    return next((line for line in session.window_tree().splitlines() if '"mapgame":' in line),
                None)


def repeated_failure_reported_once(session):
    program, window, box = provoke_box(session)
    session.xdotool("key", "--window", box["id"], "Return")
    wl.wait_for(lambda: box_geometry_or_none(session) is None, 5, "the box to be dismissed")
    # Every frame meets the same failure again for a while.
    time.sleep(1.5)
    wl.check(program.alive(), "the program ended after the box (status %s)"
             % program.proc.returncode)
    lines = failure_lines(program)
    wl.check(len(lines) == 1, "the failure was reported %d times, not once:\n%s"
             % (len(lines), "\n".join(lines[:5])))
    wl.check(box_geometry(session, program) is None, "another box came up")
    # Back to a size it can draw: the map shows again, nothing more is
    # reported, and SIGTERM ends the program as usual.
    session.xdotool("windowsize", window, wl.WIDTH, wl.HEIGHT)
    wl.map_picture(session, program)
    wl.check(len(failure_lines(program)) == 1, "the failure was reported again")
    program.proc.send_signal(signal.SIGTERM)
    wl.expect_clean_exit(program, 15, "SIGTERM")


if __name__ == "__main__":
    wl.main([box_on_screen_and_termination_while_up, box_goes_with_a_killed_program,
             repeated_failure_reported_once])
