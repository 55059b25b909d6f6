"""Helpers for the real-window tests: a private X server, the program under
test, its window, its pixels, and the input a person would give it.

Every process started here dies with the test (parent-death signal) and is
killed at the end by Session.close(), pass or fail.
"""

import argparse
import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

_libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # Runs in the child between fork and exec: a test killed by a timeout
    # takes its X server and program with it.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


class TestFailure(Exception):
    pass


def check(condition, reason):
    if not condition:
        raise TestFailure(reason)


def wait_for(predicate, timeout, what, interval=0.05):
    """Polls predicate until it returns something true; fails after timeout.
    what names what was awaited: a string, or a function giving one."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TestFailure("timed out after %.1f s waiting for %s"
                              % (timeout, what() if callable(what) else what))
        time.sleep(interval)


class Program:
    """A program under test with its standard output read line by line."""

    def __init__(self, argv, env):
        self.argv = argv
        self.stderr_file = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=self.stderr_file,
                                     preexec_fn=_die_with_parent)
        self._lines = []
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for raw in self.proc.stdout:
            with self._lock:
                self._lines.append(raw.decode(errors="replace").rstrip("\n"))

    def lines(self):
        with self._lock:
            return list(self._lines)

    def alive(self):
        return self.proc.poll() is None

    def stderr_text(self):
        self.stderr_file.seek(0)
        return self.stderr_file.read().decode(errors="replace")

    def wait_exit(self, timeout):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure("%s did not end within %.0f s" % (self.argv[0], timeout))

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self._reader.join(2)


def start_xvfb(width, height):
    """A private Xvfb (a screen of width x height, 24 bits, no window
    manager, no TCP, kept up when its last client leaves so that programs
    can come and go) and its display name."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
         "%dx%dx24" % (width, height), "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
    os.close(write_end)
    try:
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            check(left > 0 and xvfb.poll() is None, "Xvfb did not start")
            ready, _, _ = select.select([read_end], [], [], left)
            if ready:
                chunk = os.read(read_end, 16)
                check(chunk, "Xvfb did not report its display")
                number += chunk
    except TestFailure:
        xvfb.kill()
        xvfb.wait()
        raise
    finally:
        os.close(read_end)
    return xvfb, ":" + number.decode().strip()


class Session:
    """One Xvfb of its own (no window manager) and the programs run on it."""

    def __init__(self, program, preload=None, width=1280, height=1024):
        self.program = program
        self.preload = preload
        for tool in ("Xvfb", "xdotool", "xwininfo", "import"):
            check(shutil.which(tool), "%s is not installed" % tool)
        self.programs = []
        self.xvfb, self.display = start_xvfb(width, height)
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env["SDL_VIDEODRIVER"] = "x11"

    def start(self, argv=None):
        """Starts the program under test (or argv) on this display."""
        env = dict(self.env)
        if self.preload:
            env["LD_PRELOAD"] = self.preload
        program = Program(argv or [self.program], env)
        self.programs.append(program)
        return program

    def run(self, argv, check_status=True, timeout=20):
        try:
            result = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL,
                                    capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure("%s did not end within %d s" % (" ".join(argv), timeout))
        if check_status and result.returncode != 0:
            raise TestFailure("%s failed (%d): %s" % (" ".join(argv), result.returncode,
                                                      result.stderr.decode(errors="replace")))
        return result.stdout

    def close(self):
        for program in self.programs:
            program.kill()
        # Asked first, so the server removes its lock file and socket.
        if self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
        self.xvfb.wait()

    # --- windows -------------------------------------------------------------

    def visible_window(self, program, name):
        """The viewable window with this name now, or None. SDL may replace
        a shown window by a new one (its OpenGL renderer needs another
        kind), so an id found before the program has settled can vanish."""
        check(program.alive(), "the program ended before showing \"%s\" (status %s)"
              % (name, program.proc.returncode))
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                       check_status=False).split()
        return int(out[-1]) if out else None

    def find_window(self, program, name, timeout=20):
        """Waits until the program shows a viewable window with this name."""
        return wait_for(lambda: self.visible_window(program, name), timeout,
                        "a window named \"%s\"" % name, 0.1)

    def window_tree(self, children_only=False, timeout=10):
        """The root window's tree (or its children only) as xwininfo lists
        them. A window destroyed while xwininfo walks the tree makes it fail
        with an X error (BadWindow, BadDrawable): the walk is made again
        until one sees a tree that held still."""
        argv = ["xwininfo", "-root", "-children" if children_only else "-tree"]
        failure = [""]

        def walk():
            try:
                result = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL,
                                        capture_output=True, timeout=timeout)
            except subprocess.TimeoutExpired:
                failure[0] = "xwininfo did not end"
                return None
            errors = result.stderr.decode(errors="replace")
            if result.returncode != 0 or "X Error" in errors:
                failure[0] = errors.strip() or "status %d" % result.returncode
                return None
            return result.stdout.decode(errors="replace")
        return wait_for(walk, timeout, lambda: "a window tree that holds still (%s)" % failure[0],
                        0.02)

    def viewable_windows_named(self, name, children_only=False):
        """The ids of the viewable windows whose name is exactly name, now;
        windows that go while they are looked at are left out."""
        found = []
        for line in self.window_tree(children_only).splitlines():
            parts = line.split()
            if len(parts) >= 2 and parts[0].startswith("0x") and parts[1] == '"%s":' % name:
                window = int(parts[0], 16)
                geometry = self.geometry_or_none(window)
                if geometry and geometry["map_state"] == "IsViewable":
                    found.append(window)
        return found

    def geometry_or_none(self, window):
        """As geometry, or None when the window has gone."""
        try:
            return self.geometry(window)
        except TestFailure:
            return None

    def geometry(self, window):
        """The window's client geometry and name, as xwininfo gives them."""
        text = self.run(["xwininfo", "-id", str(window)]).decode()
        info = {}
        for line in text.splitlines():
            key, sep, value = line.strip().partition(":")
            if sep:
                info[key] = value.strip()
        first = text.split("\n")[1] if "\n" in text else ""
        name = first.split('"')[1] if first.count('"') >= 2 else ""
        return {"x": int(info["Absolute upper-left X"]), "y": int(info["Absolute upper-left Y"]),
                "width": int(info["Width"]), "height": int(info["Height"]),
                "map_state": info.get("Map State", ""), "name": name}

    def screenshot(self, window, width, height):
        """The window's pixels, row by row, 3 bytes (R, G, B) each."""
        # import waits for a mouse click to pick a window when the one named
        # has gone: a short timeout turns that into a failed screenshot.
        data = self.run(["import", "-window", str(window), "-depth", "8", "rgb:-"], timeout=5)
        check(len(data) == width * height * 3,
              "screenshot of %d bytes, expected %d x %d x 3" % (len(data), width, height))
        return data

    def settled_screenshot(self, find, width, height, accept=lambda shot: True,
                           timeout=10, what="a settled picture"):
        """The window that find() names and a screenshot of it equal to the
        one taken just before (the program keeps presenting the same frame)
        and accepted by the predicate. A window that goes away meanwhile is
        looked for anew."""
        previous = [None]

        def take():
            window = find()
            if not window:
                return None
            try:
                shot = self.screenshot(window, width, height)
            except TestFailure:
                previous[0] = None
                return None
            settled = (window, shot) == previous[0] and accept(shot)
            previous[0] = (window, shot)
            return previous[0] if settled else None
        return wait_for(take, timeout, what, 0.15)

    def send_close_message(self, window):
        """The window manager's close request: a WM_DELETE_WINDOW client
        message of the WM_PROTOCOLS kind, sent straight to the window."""
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):  # XEvent: 24 longs
            _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]

        display = x11.XOpenDisplay(self.display.encode())
        check(display, "cannot open display %s" % self.display)
        try:
            event = Event()
            event.message.type = 33  # ClientMessage
            event.message.window = window
            event.message.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.message.format = 32
            event.message.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            event.message.data[1] = 0  # CurrentTime
            check(x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)) != 0,
                  "XSendEvent failed")
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)

    # --- input ---------------------------------------------------------------

    def xdotool(self, *args):
        self.run(["xdotool"] + [str(a) for a in args])

    def hold_key(self, key, seconds):
        self.xdotool("keydown", key)
        try:
            time.sleep(seconds)
        finally:
            self.xdotool("keyup", key)


def expect_clean_exit(program, timeout, how):
    status = program.wait_exit(timeout)
    check(status == 0, "%s ended the program with status %d, not 0\n%s"
          % (how, status, program.stderr_text()))


def main(checks):
    """Runs check functions in order, each given a fresh Session; prints
    what passed and the reason of the first failure. Arguments: --program
    PATH (the program under test), --preload PATH (a library preloaded into
    it)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--preload")
    args = parser.parse_args()
    failed = False
    for check_function in checks:
        name = check_function.__name__
        started = time.monotonic()
        session = None
        try:
            session = Session(args.program, args.preload)
            check_function(session)
            print("PASS %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
        except TestFailure as failure:
            print("FAIL %s: %s" % (name, failure), flush=True)
            failed = True
        except Exception as error:  # a broken helper is a failure too
            print("FAIL %s: %s: %s" % (name, type(error).__name__, error), flush=True)
            failed = True
        finally:
            if session:
                session.close()
                if failed:
                    for program in session.programs:
                        text = program.stderr_text().strip()
                        if text:
                            print("standard error of %s:\n%s" % (program.argv[0], text))
        if failed:
            break
    sys.exit(1 if failed else 0)


# --- the main form's map ------------------------------------------------------

WIDTH, HEIGHT = 536, 348
CELL, PICTURE = 32, 16
MAGENTA = b"\xff\x00\xff"


def grid_faults(shot, width=WIDTH, height=HEIGHT):
    """What keeps the screenshot (width x height) from being the picture
    grid on black: for every fully visible cell, the 16 x 16 square at its
    top-left holds magenta and something else, the other three quarters are
    pure black."""
    faults = []
    black = bytes(3 * CELL)
    for row in range(height // CELL):
        for column in range(width // CELL):
            left, top = column * CELL, row * CELL
            magenta = other = False
            for y in range(top, top + CELL):
                start = (y * width + left) * 3
                line = shot[start:start + 3 * CELL]
                if y < top + PICTURE:
                    picture, rest = line[:3 * PICTURE], line[3 * PICTURE:]
                    pixels = [picture[i:i + 3] for i in range(0, len(picture), 3)]
                    magenta = magenta or MAGENTA in pixels
                    other = other or any(p != MAGENTA for p in pixels)
                else:
                    rest = line
                if rest != black[:len(rest)]:
                    faults.append("cell (%d, %d): pixel row %d is not black beside or "
                                  "below the picture" % (column, row, y))
                    break
            if not magenta:
                faults.append("cell (%d, %d): no magenta in its picture square" % (column, row))
            elif not other:
                faults.append("cell (%d, %d): its picture square is all magenta" % (column, row))
    return faults


def map_picture(session, program):
    """The main form's window and its settled screenshot, once that shows
    the full grid."""
    def find():
        return session.visible_window(program, "Form1")
    try:
        return session.settled_screenshot(find, WIDTH, HEIGHT,
                                          accept=lambda shot: not grid_faults(shot),
                                          timeout=20, what="the picture grid on black")
    except TestFailure:
        window = session.find_window(program, "Form1", 1)
        size = session.geometry(window)
        check((size["width"], size["height"]) == (WIDTH, HEIGHT),
              "client area %d x %d, not %d x %d" % (size["width"], size["height"], WIDTH, HEIGHT))
        faults = grid_faults(session.screenshot(window, WIDTH, HEIGHT))
        raise TestFailure("the window does not show the picture grid on black: %s%s"
                          % ("; ".join(faults[:5]), " ..." if len(faults) > 5 else ""))
