"""mapgame in a 16000 x 16000 window under a private Xvfb (a 1280 x 1024
screen): how long a close request (the window manager's message) and a
termination request (SIGTERM) take to end the program, sent shortly after
the resize and once it has settled, and the program's peak resident memory
after the resize. Writes the figures as JSON."""

import argparse
import json
import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "window"))
import windowlib as wl  # noqa: E402

SIZE = 16000


def peak_rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def trial(program_path, how, delay):
    session = wl.Session(program_path)
    try:
        program = session.start()
        window, _ = wl.map_picture(session, program)
        session.xdotool("windowsize", window, SIZE, SIZE)
        time.sleep(delay)
        peak = peak_rss_kib(program.proc.pid)
        started = time.monotonic()
        if how == "close":
            session.send_close_message(window)
        else:
            program.proc.send_signal(signal.SIGTERM)
        status = program.wait_exit(60)
        took = time.monotonic() - started
        wl.check(status == 0, "%s ended the program with status %d" % (how, status))
        return took, peak
    finally:
        session.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--rounds", type=int, default=2)
    args = parser.parse_args()
    figures = {"size": SIZE, "close_s": [], "term_s": [], "peak_rss_kib": []}
    for _ in range(args.rounds):
        for how in ("close", "term"):
            for delay in (0.2, 2.0):
                took, peak = trial(args.program, how, delay)
                figures["%s_s" % how].append(took)
                figures["peak_rss_kib"].append(peak)
                print("%s after %.1f s: %.2f s, peak %d KiB" % (how, delay, took, peak),
                      flush=True)
    with open(args.out, "w") as out:
        json.dump(figures, out, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
