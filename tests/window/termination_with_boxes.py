"""A form of its own whose DrawItem raises on every frame
(tests/window/RaiseProbe.cpp) in a real window: error boxes come and are
dismissed; the same error is shown once per streak, not box after box; and
SIGTERM or SIGINT ends the program within a second, with status 0, whether
a box is up or the next one is on its way as one is dismissed, whatever
error comes."""

import signal
import time

import windowlib as wl

TITLE = "raise_probe"  # the boxes' caption: the program's title


def box(session, program):
    """The error box's window id, or None while none is shown."""
    wl.check(program.alive(), "the program ended while a box was awaited (status %s)\n%s"
             % (program.proc.returncode, program.stderr_text()))
    windows = session.viewable_windows_named(TITLE)
    return windows[0] if windows else None


def dismiss(session, program, window):
    session.xdotool("key", "--window", window, "Return")
    wl.wait_for(lambda: box(session, program) != window, 5, "the box to be dismissed")


def ends_within_a_second(session):
    # Timed exits: without the leak checker's scan at exit, about a second
    # of its own.
    options = [o for o in session.env.get("ASAN_OPTIONS", "").split(":")
               if o and not o.startswith("detect_leaks=")]
    session.env["ASAN_OPTIONS"] = ":".join(options + ["detect_leaks=0"])
    for number, name in ((signal.SIGTERM, "SIGTERM"), (signal.SIGINT, "SIGINT")):
        for mode in ("same", "changing", "pending"):
            what = "%s, %s error" % (name, mode)
            program = session.start([session.program, "same" if mode == "same" else "changing"])
            first = wl.wait_for(lambda: box(session, program), 20, "the first box (%s)" % what,
                                0.1)
            dismiss(session, program, first)
            if mode == "same":
                # Each source of the error (the frame timer, the window's
                # exposures) shows it once; then no box comes while every
                # frame raises it again.
                shown = 1
                deadline = time.monotonic() + 3
                while time.monotonic() < deadline:
                    up = box(session, program)
                    if up:
                        dismiss(session, program, up)
                        shown += 1
                        deadline = time.monotonic() + 1.5
                    time.sleep(0.1)
                wl.check(box(session, program) is None, "boxes keep coming (%s)" % what)
                wl.check(shown <= 3, "the same error was shown %d times (%s)" % (shown, what))
            else:
                # A box after every dismissal; the signal comes while one is
                # up, or (pending) as one is dismissed, with the next one on
                # its way.
                for _ in range(2):
                    up = wl.wait_for(lambda: box(session, program), 10, "another box", 0.05)
                    dismiss(session, program, up)
                up = wl.wait_for(lambda: box(session, program), 10, "a box to be up", 0.05)
                if mode == "pending":
                    session.xdotool("key", "--window", up, "Return")
            started = time.monotonic()
            program.proc.send_signal(number)
            status = program.wait_exit(10)
            took = time.monotonic() - started
            wl.check(status == 0, "%s: status %d, not 0\n%s" % (what, status, program.stderr_text()))
            print("%s: %s, ended %.2f s after the signal"
                  % (what, "%d box(es) shown" % shown if mode == "same" else
                     "a box up" if mode == "changing" else "a box dismissed, the next pending",
                     took), flush=True)
            wl.check(took <= 1.0, "%s: the program took %.2f s to end, not at most 1 s"
                     % (what, took))
            wl.wait_for(lambda: not [line for line in session.window_tree().splitlines()
                                     if '"%s":' % TITLE in line], 2,
                        "the boxes to go (%s)" % what)


if __name__ == "__main__":
    wl.main([ends_within_a_second])
