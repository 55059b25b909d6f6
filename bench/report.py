#!/usr/bin/env python3
"""Prints the benchmark figures as one table of ratios against their baselines.

Reads the JSON of paint_bench and tick_bench (Google Benchmark, with
repetitions interleaved at random) and of whole_program.py. A time is the
best of its repetitions (on a shared machine noise only ever adds time), a
CPU share the median of its samples; the spread beside a ratio is the range
of the ratios of the repetitions paired in the order they ran.
"""

import argparse
import json
import statistics
import sys


def load_runs(path):
    """name -> list of (cpu time in ns, counters) of the repetitions."""
    with open(path) as f:
        data = json.load(f)
    runs = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        runs.setdefault(b["run_name"], []).append((b["cpu_time"] * scale, b))
    return runs


def median(values):
    return statistics.median(values)


def ratio(measured, baseline, estimate=None):
    """Ratio of the estimates (median unless given) and the range of the
    paired ratios."""
    estimate = estimate or median
    m, b = estimate(measured), estimate(baseline)
    r = m / b if b > 0 else float("inf")
    pairs = [x / y for x, y in zip(measured, baseline) if y > 0]
    return r, (min(pairs), max(pairs)) if pairs else (r, r)


def fmt_time(ns):
    if ns >= 1e6:
        return "%.2f ms" % (ns / 1e6)
    if ns >= 1e3:
        return "%.2f µs" % (ns / 1e3)
    return "%.1f ns" % ns


class Table:
    def __init__(self):
        self.rows = []

    def add(self, figure, measured, baseline, r, spread, goal, holds):
        spread_text = "%.2f–%.2f" % spread if spread else ""
        self.rows.append((figure, measured, baseline, "%.2f" % r if r is not None else "",
                          spread_text, goal, {True: "yes", False: "NO", None: ""}[holds]))

    def print(self):
        head = ("figure", "measured", "baseline", "ratio", "spread", "goal", "holds")
    # measured and baseline: best of the repetitions for times, median of
    # the samples for CPU shares and start-up times
        widths = [max(len(str(row[i])) for row in self.rows + [head]) for i in range(len(head))]
        line = lambda row: "| " + " | ".join(str(c).ljust(w) for c, w in zip(row, widths)) + " |"
        print(line(head))
        print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
        for row in self.rows:
            print(line(row))


def paint_rows(table, runs):
    views = ["536x348", "1920x1080", "3840x2160"]
    maps = ["bounded40", "bounded1000", "wrapping1000"]
    per_cell = {}
    for view in views:
        for m in maps:
            name = "%s/%s" % (view, m)
            paint = [t for t, _ in runs["Paint/" + name]]
            base = [t for t, _ in runs["Baseline/" + name]]
            cells = runs["Paint/" + name][0][1]["cells"]
            r, spread = ratio(paint, base, min)
            table.add("paint %s, %s (%d cells)" % (view, m, cells), fmt_time(min(paint)),
                      fmt_time(min(base)), r, spread, "≤ 1.30", r <= 1.30)
            per_cell[name] = [t / cells for t in paint]
    for view in views:
        for m in maps:
            name = "%s/%s" % (view, m)
            if "PaintExact/" + name not in runs:
                continue
            exact = [t for t, _ in runs["PaintExact/" + name]]
            default = [t for t, _ in runs["Paint/" + name]]
            cells = runs["PaintExact/" + name][0][1]["cells"]
            r, spread = ratio(exact, default, min)
            table.add("paint, exact / default view, %s, %s (%d cells)" % (view, m, cells),
                      fmt_time(min(exact)), fmt_time(min(default)), r, spread, "≤ 1.10",
                      r <= 1.10)
    for view in views:
        small = per_cell["%s/bounded40" % view]
        for m in ("bounded1000", "wrapping1000"):
            large = per_cell["%s/%s" % (view, m)]
            r, spread = ratio(large, small, min)
            table.add("per cell %s: %s / bounded40" % (view, m), "%.2f ns" % min(large),
                      "%.2f ns" % min(small), r, spread, "≤ 1.10", r <= 1.10)


def tick_rows(table, runs):
    base = [t for t, _ in runs["Baseline/copy216_present1"]]
    renderer = runs["Tick/idle"][0][1].get("label", "")
    for name, goal in (("Tick/idle", True), ("Tick/diagonal", False)):
        tick = [t for t, _ in runs[name]]
        paints = runs[name][0][1].get("paints", 0)
        r, spread = ratio(tick, base, min)
        table.add("frame tick, %s (%g paints, %s)" % (name.split("/")[1], paints, renderer),
                  fmt_time(min(tick)), fmt_time(min(base)), r, spread,
                  "≤ 1.30" if goal else "(none)", (r <= 1.30) if goal else None)
    present = [t for t, _ in runs["Baseline/present"]]
    part = [t for t, _ in runs["TickPart/present"]]
    r, spread = ratio(part, present, min)
    table.add("  present of an unchanged frame / plain present", fmt_time(min(part)),
              fmt_time(min(present)), r, spread, "(none)", None)


def pictures_rows(table, runs, device):
    """The goal holds for the device drawing headless by itself (the surface
    device); the renderer device on SDL's software renderer, which is never
    chosen by itself, is shown without one."""
    today = [t for t, _ in runs["Frame/today"]]
    extras = [t for t, _ in runs["Frame/sprites8_status40"]]
    r, spread = ratio(extras, today, min)
    goal = device != "renderer"
    table.add("frame 17 x 11 + 8 flipped alpha pictures + 40-char status line / today's frame"
              " (%s device)" % device,
              fmt_time(min(extras)), fmt_time(min(today)), r, spread,
              "≤ 1.30" if goal else "(none)", (r <= 1.30) if goal else None)
    for name, what in (("FramePart/sprites8", "the 8 pictures alone"),
                       ("FramePart/status40", "the status line alone")):
        part = [t for t, _ in runs[name]]
        r, spread = ratio(part, today, min)
        table.add("  frame + %s / today's frame" % what, fmt_time(min(part)), fmt_time(min(today)),
                  r, spread, "(none)", None)


def two_maps_rows(table, runs):
    one = [t for t, _ in runs["TwoMaps/one_map"]]
    halves = [t for t, _ in runs["TwoMaps/two_halves"]]
    r, spread = ratio(halves, one, min)
    table.add("two maps, each half the window / one map, scrolling (CPU)", fmt_time(min(halves)),
              fmt_time(min(one)), r, spread, "≤ 1.20", r <= 1.20)


def whole_rows(table, whole):
    g, f = whole["mapgame"], whole["floor"]
    r, spread = ratio(g["idle_cpu"], f["idle_cpu"])
    idle = median(g["idle_cpu"])
    table.add("CPU idle, % of one core (floor: plain 60 Hz present)", "%.1f %%" % idle,
              "%.1f %%" % median(f["idle_cpu"]), r, spread, "≤ 0.15", r <= 0.15)
    r, spread = ratio(g["scroll_cpu"], f["scroll_cpu"])
    table.add("CPU scrolling%s, %% of one core" % ("" if g.get("scroll_moved") else
                                                   " (VIEW DID NOT MOVE)"),
              "%.1f %%" % median(g["scroll_cpu"]), "%.1f %%" % median(f["scroll_cpu"]), r,
              spread, "(none)", None)
    table.add("  X server CPU idle / scrolling, % of one core",
              "%.1f / %.1f %%" % (median(g["idle_cpu_xvfb"]), median(g["scroll_cpu_xvfb"])),
              "%.1f / %.1f %%" % (median(f["idle_cpu_xvfb"]), median(f["scroll_cpu_xvfb"])),
              None, None, "(none)", None)
    r, spread = ratio(g["startup_ms"], f["startup_ms"])
    table.add("start-up to first presented frame", "%.0f ms" % median(g["startup_ms"]),
              "%.0f ms" % median(f["startup_ms"]), r, spread, "(none)", None)
    diff = (g["peak_rss_kib"] - f["peak_rss_kib"]) / 1024.0
    table.add("peak resident memory (VmHWM)", "%.1f MiB" % (g["peak_rss_kib"] / 1024.0),
              "%.1f MiB" % (f["peak_rss_kib"] / 1024.0),
              g["peak_rss_kib"] / f["peak_rss_kib"], None,
              "≤ floor + 2 MiB (now %+.1f MiB)" % diff, diff <= 2.0)


def scrolling_rows(table, scrolling):
    for label, figures in scrolling["scroll_cpu"].items():
        if "mapgame" not in figures:  # a run of the drawing devices alone
            continue
        g, p, f = figures["mapgame"], figures["peer"], figures["floor"]
        r, spread = ratio(g, p)
        table.add("CPU scrolling at %s / SFML peer" % label.replace("x", " x "),
                  "%.1f %%" % median(g), "%.1f %%" % median(p), r, spread, "≤ 0.90", r <= 0.90)
        r, spread = ratio(g, f)
        table.add("CPU scrolling at %s / floor" % label.replace("x", " x "),
                  "%.1f %%" % median(g), "%.1f %%" % median(f), r, spread, "(none)", None)
    pacing = scrolling["pacing"]
    g, p = pacing.get("mapgame", []), pacing.get("peer", [])
    if len(g) > 1 and len(p) > 1:
        sg, sp = statistics.pstdev(g), statistics.pstdev(p)
        table.add("pacing spread (SD of step intervals, Right held) / SFML peer",
                  "%.2f ms" % sg, "%.2f ms" % sp, sg / sp if sp else float("inf"), None,
                  "≤ 1.00", sg <= sp)
        period = 1000.0 / 60
        table.add("longest step interval while a key is held / refresh period",
                  "%.1f ms" % max(g), "%.1f ms" % period, max(g) / period, None, "≤ 1.50",
                  max(g) <= 1.5 * period)


def drawing_rows(table, scrolling):
    """The drawing devices (mapgame with MAPGAME_DRAW=surface and =renderer)
    against the SFML peer and the shared-memory floor: the CPU of the program
    and of the X server together, per round; measured and baseline are the
    medians of those sums, the parts in brackets the medians of each."""
    def both(kind, label, key):
        own = scrolling[kind][label][key]
        server = scrolling[kind + "_x"][label][key]
        return [a + (b or 0.0) for a, b in zip(own, server)]

    def shown(kind, label, key):
        own = scrolling[kind][label][key]
        server = [b or 0.0 for b in scrolling[kind + "_x"][label][key]]
        f = "%.2f" if kind == "idle_cpu" else "%.1f"
        return (f + " %% (" + f + " + " + f + ")") % (median(both(kind, label, key)),
                                                     median(own), median(server))

    for label, figures in scrolling["scroll_cpu"].items():
        if "surface" not in figures:
            continue
        size = label.replace("x", " x ")
        moved = scrolling.get("moved", {}).get(label, {})
        still = [k for k in ("surface", "renderer", "peer", "shm_floor")
                 if k in moved and not moved[k]]
        note = " (VIEW DID NOT MOVE: %s)" % ", ".join(still) if still else ""
        s = both("scroll_cpu", label, "surface")
        for key, what, goal in (("peer", "SFML peer", 0.40), ("renderer", "renderer device", None),
                                ("shm_floor", "shared-memory floor", 1.50)):
            if key not in figures:
                continue
            r, spread = ratio(s, both("scroll_cpu", label, key))
            table.add("CPU + X server, scrolling at %s: surface device / %s%s" % (size, what, note),
                      shown("scroll_cpu", label, "surface"), shown("scroll_cpu", label, key), r,
                      spread, "≤ %.2f" % goal if goal else "(none)",
                      r <= goal if goal else None)
        idle = scrolling.get("idle_cpu", {}).get(label, {})
        if "surface" not in idle:
            continue
        s = both("idle_cpu", label, "surface")
        # The idle goal is the whole program's: against the plain-present
        # floor (a full run has it). The shared-memory floor draws every
        # refresh, so against it the figure is shown without one.
        for key, what, goal in (("floor", "plain-present floor", 0.15),
                                ("renderer", "renderer device", None),
                                ("shm_floor", "shared-memory floor", None)):
            if key not in idle:
                continue
            r, spread = ratio(s, both("idle_cpu", label, key))
            table.add("CPU + X server, idle at %s: surface device / %s" % (size, what),
                      shown("idle_cpu", label, "surface"), shown("idle_cpu", label, key), r,
                      spread, "≤ %.2f" % goal if goal else "(none)",
                      r <= goal if goal else None)


def file_rows(table, runs):
    """Maps from files. File input and output is timed on the wall clock
    (flushing to disk is waiting, not CPU), the decoding on the CPU."""
    def real(name):
        return [b["real_time"] * {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
                for _, b in runs[name]]
    load = [t for t, _ in runs["Tiled/load1000zlib"]]
    decode = [t for t, _ in runs["Baseline/decode1000zlib"]]
    r, spread = ratio(load, decode, min)
    table.add("Tiled 1000 x 1000 base64 + zlib layer / its decode alone", fmt_time(min(load)),
              fmt_time(min(decode)), r, spread, "≤ 1.50", r <= 1.50)
    layered = [t for t, _ in runs["Tiled/load27x200x200"]]
    best = min(layered)
    table.add("Tiled 27 layers of 200 x 200, 9 external tilesets", fmt_time(best), "50 ms",
              best / 50e6, None, "< 1.00", best < 50e6)
    own, plain = real("MapFile/saveload1000"), real("Baseline/writeread4MB")
    r, spread = ratio(own, plain, min)
    table.add("map file 1000 x 1000 save + load / write + flush + read of 4 MB",
              fmt_time(min(own)), fmt_time(min(plain)), r, spread, "≤ 2.00", r <= 2.0)


def huge_rows(table, huge):
    size = huge["size"]
    pixel_kib = size * size * 4 / 1024.0
    for key, what in (("close_s", "close request"), ("term_s", "SIGTERM")):
        longest = max(huge[key])
        table.add("%s to exit, %d x %d window (longest)" % (what, size, size),
                  "%.2f s" % longest, "1 s", longest, None, "≤ 1.00", longest <= 1.0)
    peak = max(huge["peak_rss_kib"])
    table.add("peak resident, %d x %d window / its pixel bytes" % (size, size),
              "%.0f MiB" % (peak / 1024.0), "%.0f MiB" % (pixel_kib / 1024.0), peak / pixel_kib,
              None, "≤ 1.00", peak <= pixel_kib)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--paint")
    parser.add_argument("--tick")
    # DEVICE=FILE, once per drawing device measured.
    parser.add_argument("--pictures", action="append", default=[])
    parser.add_argument("--two-maps")
    parser.add_argument("--whole")
    parser.add_argument("--scrolling")
    parser.add_argument("--huge")
    parser.add_argument("--files")
    args = parser.parse_args()
    table = Table()
    if args.paint:
        paint_rows(table, load_runs(args.paint))
    if args.tick:
        tick_rows(table, load_runs(args.tick))
    for entry in args.pictures:
        device, _, path = entry.rpartition("=")
        pictures_rows(table, load_runs(path), device or "default")
    if args.two_maps:
        two_maps_rows(table, load_runs(args.two_maps))
    if args.whole:
        with open(args.whole) as f:
            whole_rows(table, json.load(f))
    if args.scrolling:
        with open(args.scrolling) as f:
            scrolling = json.load(f)
        scrolling_rows(table, scrolling)
        drawing_rows(table, scrolling)
    if args.huge:
        with open(args.huge) as f:
            huge_rows(table, json.load(f))
    if args.files:
        file_rows(table, load_runs(args.files))
    table.print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
