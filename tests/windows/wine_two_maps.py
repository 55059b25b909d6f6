"""The Windows build of the two-maps probe (tests/window/TwoMapsProbe.cpp)
under Wine in a real window: a private Xvfb, the screen read back. Both
maps show at their places, the right one at its container's place plus its
own, and presses reach each map alone in its own client coordinates. Run as

    wine_two_maps.py --program build-windows-test/tests/windows/two_maps_probe.exe

with PYTHONPATH naming the folder of windowlib.py and two_maps.py."""

import os
import subprocess
import time

import two_maps as tm
import windowlib as wl

WINE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wine.sh")


def lines(program):
    """The program's lines, without the carriage returns Wine's console adds."""
    return [l.rstrip("\r") for l in program.lines()]


def two_maps_under_wine(session):
    session.env.pop("SDL_VIDEODRIVER", None)  # SDL's Windows driver
    try:
        # A Wine session still ending from the test before can refuse the
        # first window ("Environment variable not found"): one more start,
        # in a session of its own, then.
        for attempt in range(2):
            program = session.start([WINE, "--exec", session.program])
            wl.wait_for(lambda: "Ready" in lines(program) or not program.alive(), 60,
                        "the probe to be ready")
            if program.alive() or attempt == 1:
                break
            subprocess.run([WINE, "--end"], env=session.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)
        session.find_window(program, "TwoMaps", timeout=60)
        tm.settled_layout(session, program, [(0, 0, 240, 348, tm.GREEN),
                                             (280, 60, 200, 200, tm.BLUE)],
                          "both maps at their places under Wine")
        window = session.find_window(program, "TwoMaps")
        geometry = session.geometry(window)
        for wx, wy, line in ((70, 40, "Left 70 40"), (450, 200, "Right 170 140")):
            seen = len(program.lines())
            session.xdotool("mousemove", "--sync", geometry["x"] + wx, geometry["y"] + wy)
            session.xdotool("click", "1")
            wl.wait_for(lambda: len(program.lines()) > seen, 20,
                        "a report of the press at %d, %d" % (wx, wy))
            time.sleep(0.3)
            got = [l for l in lines(program)[seen:] if not l.startswith("ticks")]
            wl.check(got == [line], "the press at %d, %d reported %s, expected %s"
                     % (wx, wy, got, [line]))
    finally:
        for program in session.programs:
            program.kill()
        subprocess.run([WINE, "--end"], env=session.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)


if __name__ == "__main__":
    wl.main([two_maps_under_wine])
