#!/usr/bin/env python3
"""Whole-program figures under a private Xvfb: the program against the floor.

For each program (build-bench/mapgame and the floor program, which presents
a 536 x 348 target texture at 60 Hz and draws nothing else):
  - start-up time: from exec until the window's pixels show the first frame
    (polled with ImageMagick's import; both programs show magenta once their
    first frame is presented: the map's pictures, the floor's filled texture);
  - CPU use idle, and while scrolling (Right and Left held in turn with
    xdotool, so the view keeps moving), from utime + stime of /proc/PID/stat
    over the interval, in per cent of one core; the X server's alongside;
  - peak resident memory, VmHWM of /proc/PID/status, before it is ended.

Writes the figures as JSON (--out) and prints them.
"""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "window"))
import windowlib as wl  # noqa: E402

CLK_TCK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # Fields 14 and 15 (utime, stime), counted from 1 with the name removed.
    return (int(fields[11]) + int(fields[12])) / CLK_TCK


def peak_rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def run(argv, env, timeout=5):
    return subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=timeout)


def find_window(name, env):
    out = run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name], env).stdout.split()
    return out[0].decode() if out else None


def magenta_pixels(window, env):
    try:
        shot = run(["import", "-window", window, "-depth", "8", "rgb:-"], env, timeout=2)
    except subprocess.TimeoutExpired:
        return 0
    if shot.returncode != 0:
        return 0
    data = shot.stdout
    return sum(1 for i in range(0, len(data) - 2, 3)
               if data[i] == 255 and data[i + 1] == 0 and data[i + 2] == 255)


def screenshot(window, env):
    return run(["import", "-window", window, "-depth", "8", "rgb:-"], env).stdout


def cpu_share(pids, seconds, during=None):
    """Per cent of one core each pid used over the interval."""
    before = [cpu_seconds(p) for p in pids]
    t0 = time.monotonic()
    if during:
        during(seconds)
    else:
        time.sleep(seconds)
    elapsed = time.monotonic() - t0
    after = [cpu_seconds(p) for p in pids]
    return [100.0 * (a - b) / elapsed for a, b in zip(after, before)]


def measure(label, argv, window_name, env, xvfb_pid, samples, sample_seconds, scroll):
    result = {"program": label}
    t0 = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        window = None
        while time.monotonic() - t0 < 15:
            if proc.poll() is not None:
                raise RuntimeError("%s ended early: %s" % (label, proc.stderr.read().decode()))
            window = window or find_window(window_name, env)
            if window and magenta_pixels(window, env) > 1000:
                break
            time.sleep(0.005)
        else:
            raise RuntimeError("%s showed no frame within 15 s" % label)
        result["startup_ms"] = 1000.0 * (time.monotonic() - t0)
        time.sleep(1.0)  # let start-up work settle

        idle, idle_x = [], []
        for _ in range(samples):
            own, server = cpu_share([proc.pid, xvfb_pid], sample_seconds)
            idle.append(own)
            idle_x.append(server)
        result["idle_cpu"] = idle
        result["idle_cpu_xvfb"] = idle_x

        if scroll:
            before = screenshot(window, env)
            state = {"key": "Right", "moved": False, "checked": False}

            def hold_keys(seconds):
                # Right and Left in turn, 0.3 s each (about 18 cells at
                # 60 Hz, less than the 23 the bounded map allows), so the
                # view keeps moving.
                end = time.monotonic() + seconds
                while time.monotonic() < end:
                    run(["xdotool", "keydown", state["key"]], env)
                    if not state["checked"]:
                        # Once: the view has moved after a few refreshes.
                        time.sleep(0.15)
                        state["moved"] = screenshot(window, env) != before
                        state["checked"] = True
                    time.sleep(min(0.3, max(0.0, end - time.monotonic())))
                    run(["xdotool", "keyup", state["key"]], env)
                    state["key"] = "Left" if state["key"] == "Right" else "Right"

            moving, moving_x = [], []
            for _ in range(samples):
                own, server = cpu_share([proc.pid, xvfb_pid], sample_seconds, hold_keys)
                moving.append(own)
                moving_x.append(server)
            moved = state["moved"]
            result["scroll_cpu"] = moving
            result["scroll_cpu_xvfb"] = moving_x
            result["scroll_moved"] = moved

        result["peak_rss_kib"] = peak_rss_kib(proc.pid)
        proc.send_signal(signal.SIGTERM)
        result["exit_status"] = proc.wait(10)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    return result


def startup_only(argv, window_name, env):
    t0 = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = None
        while time.monotonic() - t0 < 15 and proc.poll() is None:
            window = window or find_window(window_name, env)
            if window and magenta_pixels(window, env) > 1000:
                return 1000.0 * (time.monotonic() - t0)
            time.sleep(0.005)
        return None
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--samples", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=1.0)
    parser.add_argument("--startups", type=int, default=3)
    args = parser.parse_args()

    xvfb, display = wl.start_xvfb(1280, 1024)
    try:
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
        results = {}
        for key, argv, name, scroll in (("mapgame", [args.program], "Form1", True),
                                        ("floor", [args.floor], "Floor", True)):
            r = measure(key, argv, name, env, xvfb.pid, args.samples, args.seconds, scroll)
            starts = [r["startup_ms"]]
            for _ in range(args.startups - 1):
                s = startup_only(argv, name, env)
                if s is not None:
                    starts.append(s)
            r["startup_ms"] = starts
            results[key] = r
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
            xvfb.wait()

    with open(args.out, "w") as f:
        json.dump(results, f, indent=1)
    for key, r in results.items():
        print("%-8s start-up %s ms, idle CPU %s %%, scrolling %s %%, peak RSS %d KiB" % (
            key, ["%.0f" % s for s in r["startup_ms"]], ["%.1f" % c for c in r["idle_cpu"]],
            ["%.1f" % c for c in r.get("scroll_cpu", [])], r["peak_rss_kib"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
