"""mapgame under a real X server: its window, the drawn map, and the two
ways a person or the system closes it (the window manager's close message,
SIGTERM), each ending the program with status 0."""

import signal

import windowlib as wl

def window_grid_and_close(session):
    program = session.start()
    window, first = wl.map_picture(session, program)
    geometry = session.geometry(window)
    wl.check(geometry["name"] == "Form1", "window name %r, not 'Form1'" % geometry["name"])
    wl.check((geometry["x"], geometry["y"]) == (192, 107),
             "window at %d, %d, not 192, 107" % (geometry["x"], geometry["y"]))
    wl.check((geometry["width"], geometry["height"]) == (wl.WIDTH, wl.HEIGHT),
             "client area %d x %d, not %d x %d"
             % (geometry["width"], geometry["height"], wl.WIDTH, wl.HEIGHT))

    session.send_close_message(window)
    wl.expect_clean_exit(program, 15, "the window manager's close message")

    # A second run draws another map; SIGTERM ends it like a close request.
    program = session.start()
    _, second = wl.map_picture(session, program)
    wl.check(second != first, "two runs show the same map")
    program.proc.send_signal(signal.SIGTERM)
    wl.expect_clean_exit(program, 15, "SIGTERM")


if __name__ == "__main__":
    wl.main([window_grid_and_close])
