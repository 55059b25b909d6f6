"""The program's title is taken from the name it was started by: mapgame
started through a symbolic link named Other.Name, with no display to show
its window on, reports "Other: Cannot create window: no display." on
standard error and ends with status 1 (the link's name, not the target's).
The error box test shows the same rule in a real box."""

import os
import subprocess
import tempfile

import windowlib as wl


def no_display_report_names_the_link(session):
    env = {k: v for k, v in session.env.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    with tempfile.TemporaryDirectory() as folder:
        os.symlink(session.program, os.path.join(folder, "Other.Name"))
        for argv, title in ((["./Other.Name"], "Other"), ([session.program], "mapgame")):
            try:
                result = subprocess.run(argv, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                        capture_output=True, timeout=20)
            except subprocess.TimeoutExpired:
                raise wl.TestFailure("%s did not end within 20 s" % argv[0])
            lines = result.stderr.decode(errors="replace").splitlines()
            expected = "%s: Cannot create window: no display." % title
            wl.check(result.returncode == 1 and expected in lines,
                     "started as %s: status %d and %r, not status 1 and %r"
                     % (argv[0], result.returncode, lines, expected))


if __name__ == "__main__":
    wl.main([no_display_report_names_the_link])
