#!/usr/bin/env python3
"""Scrolling figures under a private Xvfb: the program against its peers.

In one run, at 536 x 348 and at 1920 x 1080, round after round, for
build-bench/mapgame, the SFML peer (bench/SfmlPeer.cpp) and the floor program
(a texture of the window's size presented every refresh):
  - CPU while scrolling, arrow keys held in turn with xdotool (Right and Left
    0.33 s each at 536 x 348; Down and Up 0.1 s each at 1920 x 1080, where the
    40-cell map is narrower than the view), share of one core from the
    schedstat of each of its threads (nanoseconds; utime + stime of
    /proc/PID/stat, clock ticks, when a thread ended meanwhile); the median
    of the rounds;
  - pacing, at 536 x 348 for the program and the peer, their rounds taken in
    turn: the times at which each step became visible (bench/StepProbe.cpp
    polls the window through shared memory) while Right is held; the spread
    (standard deviation) and the longest of the intervals between steps.
    Each program scrolls once before it is measured (a driver does one-time
    work on the first frames of a kind: the peer, drawing every refresh from
    its start, has done it by then), and the key is pressed and released by
    xdotool processes started before the measured stretch, so that no process
    start-up competes with the steps measured.

With --shm-floor, the drawing devices too, in the same rounds: mapgame with
MAPGAME_DRAW=surface and with MAPGAME_DRAW=renderer, and the shared-memory
floor (bench/ShmFloor.cpp: each frame composed on the CPU and put with X
shared memory). For every program the X server's CPU over the same interval
is kept beside the program's (one program runs at a time, so the server's
work is that program's), and for the devices and both floors the CPU idle
(no key held, --idle-seconds) before the keys are held. In its first round
each program is checked to move its view when a key is held (a screenshot
before and after). --drawing-only runs just the devices, the peer and the
shared-memory floor, without the pacing.

Writes the figures as JSON (--out) and prints them. Progress on stderr.
"""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "window"))
import windowlib as wl  # noqa: E402

CLK_TCK = os.sysconf("SC_CLK_TCK")


def progress(text):
    print("  " + text, file=sys.stderr, flush=True)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK


def cpu_seconds_fine(pid):
    """CPU seconds of the process's live threads, to the nanosecond (the
    first field of each thread's schedstat), or None when it cannot be read.
    Threads that have ended are not in it; cpu_seconds counts them, in clock
    ticks."""
    total = 0
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None
    return total / 1e9


def cpu_used(before, after):
    """CPU seconds between two (fine, ticks) readings: the fine figure unless
    it is missing or differs from the ticks by more than two ticks (a thread
    ended in between), the ticks then."""
    fine = None if before[0] is None or after[0] is None else after[0] - before[0]
    ticks = after[1] - before[1]
    return fine if fine is not None and abs(fine - ticks) <= 2.0 / CLK_TCK else ticks


def run(argv, env, timeout=5):
    return subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=timeout)


def find_window(name, env):
    out = run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name], env).stdout.split()
    return out[0].decode() if out else None


class Program:
    def __init__(self, key, argv, name, size, env, server_pid=None):
        self.key, self.size, self.env, self.server_pid = key, size, env, server_pid
        # Standard error is kept for the report of a program that fails.
        self.errors = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=self.errors)
        t0 = time.monotonic()
        self.window = None
        while self.window is None:
            if time.monotonic() - t0 > 20 or self.proc.poll() is not None:
                self.stop()
                self.errors.seek(0)
                raise RuntimeError("%s showed no window (status %s): %s" % (
                    key, self.proc.returncode, self.errors.read().decode(errors="replace")))
            self.window = find_window(name, env)
            time.sleep(0.05)
        w, h = size
        run(["xdotool", "windowsize", self.window, str(w), str(h)], env)
        time.sleep(1.5)  # let start-up and the resize settle

    def hold(self, keys, hold_seconds, seconds):
        """Holds keys in turn for hold_seconds each, for seconds in all."""
        end = time.monotonic() + seconds
        turn = 0
        while time.monotonic() < end:
            key = keys[turn % len(keys)]
            turn += 1
            run(["xdotool", "keydown", "--window", self.window, key], self.env)
            time.sleep(min(hold_seconds, max(0.0, end - time.monotonic())))
            run(["xdotool", "keyup", "--window", self.window, key], self.env)

    def cpu_shares(self, during, seconds):
        """Per cent of one core the program and the X server used while
        during(seconds) ran."""
        pids = [self.proc.pid] + ([self.server_pid] if self.server_pid else [])
        before = [(cpu_seconds_fine(p), cpu_seconds(p)) for p in pids]
        t0 = time.monotonic()
        during(seconds)
        elapsed = time.monotonic() - t0
        after = [(cpu_seconds_fine(p), cpu_seconds(p)) for p in pids]
        shares = [100.0 * cpu_used(b, a) / elapsed for b, a in zip(before, after)]
        return shares[0], (shares[1] if len(shares) > 1 else None)

    def scroll_cpu(self, keys, hold_seconds, seconds):
        return self.cpu_shares(lambda s: self.hold(keys, hold_seconds, s), seconds)

    def idle_cpu(self, seconds):
        return self.cpu_shares(time.sleep, seconds)

    def moves(self, keys):
        """Whether holding one of keys for a few refreshes changes the
        window's pixels."""
        def shot():
            return run(["import", "-window", self.window, "-depth", "8", "rgb:-"],
                       self.env).stdout
        before = shot()
        for key in keys:
            self.hold([key], 0.15, 0.15)
            time.sleep(0.1)
            after = shot()
            if after and after != before:
                return True
            before = after
        return False

    def key_later(self, action, key, delay):
        """Starts xdotool now to press or release key after delay seconds."""
        return subprocess.Popen(["xdotool", "sleep", str(delay), action, "--window", self.window,
                                 key], env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def steps(self, probe, seconds):
        """Step intervals in ms while Right is held (the first one left out)."""
        # A scroll to warm up, then back to the left end, so that holding
        # Right keeps moving.
        self.hold(["Right"], 0.4, 0.4)
        time.sleep(0.1)
        self.hold(["Left"], 0.6, 0.6)
        time.sleep(0.2)
        lead = 0.3  # for the probe and both xdotool processes to start
        watcher = subprocess.Popen([probe, self.window, str(lead + seconds + 0.2)], env=self.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        keys = [self.key_later("keydown", "Right", lead),
                self.key_later("keyup", "Right", lead + seconds)]
        for k in keys:
            k.wait(seconds + 10)
        out, _ = watcher.communicate(timeout=seconds + 10)
        times = [float(t) for t in out.split()]
        return [b - a for a, b in zip(times, times[1:])][1:]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--peer", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    # Step intervals have heavy tails: their spread needs many of them.
    parser.add_argument("--pacing-rounds", type=int, default=8)
    parser.add_argument("--seconds", type=float, default=2.6)
    parser.add_argument("--shm-floor", help="the shared-memory floor: adds the drawing devices")
    parser.add_argument("--idle-seconds", type=float, default=2.0)
    parser.add_argument("--drawing-only", action="store_true",
                        help="only the devices, the peer and the shared-memory floor; no pacing")
    args = parser.parse_args()
    if args.drawing_only and not args.shm_floor:
        parser.error("--drawing-only needs --shm-floor")

    sizes = {"536x348": ((536, 348), ["Right", "Left"], 0.33),
             "1920x1080": ((1920, 1080), ["Down", "Up"], 0.1)}
    xvfb, display = wl.start_xvfb(1920, 1200)
    results = {"scroll_cpu": {}, "scroll_cpu_x": {}, "idle_cpu": {}, "idle_cpu_x": {},
               "moved": {}, "pacing": {}}
    try:
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
        env.pop("MAPGAME_DRAW", None)  # "mapgame" is the program as shipped
        for label, (size, keys, hold) in sizes.items():
            w, h = size
            peer = ("peer", [args.peer, args.assets, str(w), str(h)], "Peer", env, False)
            # key, argv, window name, environment, whether measured idle too
            programs = [] if args.drawing_only else [
                ("mapgame", [args.program], "Form1", env, False), peer,
                ("floor", [args.floor, str(w), str(h)], "Floor", env, bool(args.shm_floor))]
            if args.shm_floor:
                programs += [peer] if args.drawing_only else []
                programs += [
                    ("surface", [args.program], "Form1", dict(env, MAPGAME_DRAW="surface"), True),
                    ("renderer", [args.program], "Form1", dict(env, MAPGAME_DRAW="renderer"), True),
                    ("shm_floor", [args.shm_floor, str(w), str(h)], "ShmFloor", env, True)]
            figures = {key: [] for key, _, _, _, _ in programs}
            server = {key: [] for key, _, _, _, _ in programs}
            idle = {key: [] for key, _, _, _, i in programs if i}
            idle_server = {key: [] for key in idle}
            moved = {}
            for r in range(args.rounds):
                for key, argv, name, penv, measure_idle in programs:
                    progress("scrolling at %s, round %d of %d: %s" % (label, r + 1, args.rounds,
                                                                     key))
                    p = Program(key, argv, name, size, penv, xvfb.pid)
                    try:
                        if measure_idle:
                            own, x = p.idle_cpu(args.idle_seconds)
                            idle[key].append(own)
                            idle_server[key].append(x)
                        own, x = p.scroll_cpu(keys, hold, args.seconds)
                        figures[key].append(own)
                        server[key].append(x)
                        if r == 0 and key != "floor":  # it draws nothing
                            moved[key] = p.moves(keys)
                    finally:
                        p.stop()
            results["scroll_cpu"][label] = figures
            results["scroll_cpu_x"][label] = server
            results["idle_cpu"][label] = idle
            results["idle_cpu_x"][label] = idle_server
            results["moved"][label] = moved
        paced = () if args.drawing_only else (
            ("mapgame", [args.program], "Form1"), ("peer", [args.peer, args.assets], "Peer"))
        results["pacing"] = {key: [] for key, _, _ in paced}
        for r in range(args.pacing_rounds):
            for key, argv, name in paced:
                progress("pacing, round %d of %d: %s" % (r + 1, args.pacing_rounds, key))
                p = Program(key, argv, name, (536, 348), env)
                try:
                    results["pacing"][key] += p.steps(args.probe, 0.33)
                finally:
                    p.stop()
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
            xvfb.wait()

    with open(args.out, "w") as f:
        json.dump(results, f, indent=1)
    for label, figures in results["scroll_cpu"].items():
        print("scrolling at %s: %s" % (label, ", ".join(
            "%s %s %%" % (k, ["%.1f" % c for c in v]) for k, v in figures.items())))
        print("  X server meanwhile: %s" % ", ".join(
            "%s %s %%" % (k, ["%.1f" % c for c in v])
            for k, v in results["scroll_cpu_x"][label].items()))
        if results["idle_cpu"][label]:
            print("idle at %s (program + X server): %s" % (label, ", ".join(
                "%s %s %%" % (k, ["%.1f + %.1f" % (c, x) for c, x in
                                  zip(v, results["idle_cpu_x"][label][k])])
                for k, v in results["idle_cpu"][label].items())))
        still = [k for k, m in results["moved"][label].items() if not m]
        if still:
            print("VIEW DID NOT MOVE at %s: %s" % (label, ", ".join(still)))
    for key, intervals in results["pacing"].items():
        if len(intervals) > 1:
            print("pacing %s: %d steps, median %.1f ms, spread %.2f ms, longest %.1f ms" % (
                key, len(intervals), statistics.median(intervals), statistics.pstdev(intervals),
                max(intervals)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
