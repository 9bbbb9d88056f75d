#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures what the player of zndr waits for, against a reference program that draws the same
first frame with nothing behind it, and prints one table.

Every program runs with a temporary HOME and XDG_CONFIG_HOME; the X programs run on a private
Xvfb with a window manager (the end-to-end harness)."""

import argparse
import itertools
import json
import math
import os
import random
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from harness import (BARS, BUTTON_RECT, CLIENT_HEIGHT, CLIENT_WIDTH, DIGIT_BARS, SLOTS,  # noqa: E402
                     Session, TestFailure, check, wait_until)
from test_game import LEFT, Game  # noqa: E402

# The stored record makes the record display show digits, so that the first complete frame
# has all eight digits on it; no game here reaches it, so no name prompt opens.
RECORD = "987"
HOLDER = "ｸﾘｯｸ名人"
STORE = f"[Zandor]\nMouseSet=Left\nRec(1)={RECORD}\nRnk(1)={HOLDER}\n"
FIRST_FRAME = {"C1": 0, "C2": 0, "C3": 0, "T1": 1, "T2": 0,
               "R1": int(RECORD[0]), "R2": int(RECORD[1]), "R3": int(RECORD[2])}
LIT, UNLIT = "ff8c08", "000000"
LARGE_STORE_BYTES = 1024 * 1024

SETTLE_MS = 1000  # after the first complete frame, before peak memory is read
PLAY_CLICK_MS = 8500  # the share of the 10 s play window a latency run uses
CLICK_MS = 9000  # the throughput clicker's share of the play window
MIN_RELEASES = 20000
LATENCY_GAMES = 24  # at least, so that the intervals resample enough games, and whole rounds of the CPUs and start orders
MAX_GAMES = 12
IDLE_S = 10.0

# Targets: ratios of the game to the reference in one run, and the 00's time after the last tick.
TARGET_STARTUP = 1.05
TARGET_CPU = 1.03
TARGET_MEMORY = 1.03
TARGET_LATENCY_MEDIAN = 1.03
TARGET_LATENCY_P99 = 1.10
TARGET_INSTRUCTIONS_PER_CLICK = 1.02
TARGET_INSTRUCTIONS_TO_IDLE = 1.02
TARGET_LAST_TICK_MS = 2.0
TARGET_HANDLER_SPREAD = 0.10

BOOTSTRAP_RESAMPLES = 2000


def log(text):
    print(text, file=sys.stderr, flush=True)


def kv(line):
    return dict(part.split("=", 1) for part in line.split() if "=" in part)


def interval(statistic, samples, paired):
    """Bootstrap 95% interval of statistic: over resampled units (paired: samples is a list of
    rounds or games, each holding every program's samples) or over each sample resampled on its
    own (samples is a tuple of lists)."""
    rng = random.Random(19)
    values = []
    for _ in range(BOOTSTRAP_RESAMPLES):
        if paired:
            values.append(statistic([rng.choice(samples) for _ in samples]))
        else:
            values.append(statistic(*([rng.choice(x) for _ in x] for x in samples)))
    values.sort()
    return values[int(0.025 * len(values))], values[int(0.975 * len(values)) - 1]


def within(value, bounds, target):
    """met: the whole interval at or below the target; MISSED: all of it above; otherwise open."""
    low, high = bounds
    if high <= target:
        return "met"
    if low > target:
        return "MISSED"
    return "unresolved (interval spans the target)"


def both_within(first, second):
    """Against two copies of the reference: met or MISSED only when both say so."""
    if first == second:
        return first
    if {first, second} == {"met", "MISSED"}:
        return "unresolved (the two copies of the reference disagree)"
    return "unresolved (interval spans the target)"


def ratio_text(value, bounds):
    return f"{value:.3f} [{bounds[0]:.3f}–{bounds[1]:.3f}]"


class Opts:
    def __init__(self, bindir, out):
        self.bin = bindir
        self.injector = os.path.join(bindir, os.pardir, "tests", "bin", "xinject")
        self.out = out


def program(opts, name, *args):
    return [os.path.join(opts.bin, name), *args]


def game_program(opts):
    return program(opts, "zndr")


def reference_program(opts, *extra):
    return program(opts, "zndr_bench_reference", "--record", RECORD, "--holder", HOLDER, *extra)


def large_store():
    """About 1 MB of other games' groups, then the game's own group, last in the file."""
    parts, size, group = [], 0, 0
    tail = STORE
    while size + len(tail.encode()) < LARGE_STORE_BYTES:
        group += 1
        block = f"[Game{group:05d}]\n" + "".join(
            f"Rec({k})={(group * 7919 + k * 104729) % 1000000000}\nRnk({k})=Player {group}-{k}\n"
            for k in range(1, 11))
        parts.append(block)
        size += len(block.encode())
    parts.append(tail)
    return "".join(parts)


# --- first frame ---------------------------------------------------------------------------------

def frame_pixels(shown):
    """The bar centres of the given slots with the colour each must have, as framewatch takes them."""
    lit_bars = {digit: bars for bars, digit in DIGIT_BARS.items()}
    out = []
    for slot, digit in shown.items():
        left, top = SLOTS[slot]
        for bar, (dx, dy) in sorted(BARS.items()):
            out.append(f"{left + dx},{top + dy}={LIT if bar in lit_bars[digit] else UNLIT}")
    return out


def start_watched(s, argv, settle_ms=SETTLE_MS, dump=None, pixels=True):
    """Starts argv under framewatch; returns (process, its report as a dict)."""
    cmd = program(s.opts, "zndr_bench_framewatch", "-s", str(settle_ms), "-c", f"{CLIENT_WIDTH},{CLIENT_HEIGHT}")
    if dump:
        cmd += ["-d", dump]
    if pixels:
        cmd += frame_pixels(FIRST_FRAME)
    proc = s.spawn(cmd + ["--"] + argv, env=s.program_env(), cwd=s.tmp,
                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    line = proc.stdout.readline().decode()
    if not line:
        err = proc.stderr.read().decode(errors="replace")
        raise TestFailure(f"{os.path.basename(argv[0])}: {err.strip()}")
    return proc, kv(line)


def end_watched(proc):
    proc.stdin.close()
    proc.wait(timeout=10)


def run_once(s, argv, **kwargs):
    proc, rep = start_watched(s, argv, **kwargs)
    end_watched(proc)
    return rep


# A start-up figure is the geometric mean of the per-round ratios: with rounds that spread widely,
# a median moves in coarse steps and needs several times the rounds for the same interval. The
# median of the ratios is printed beside it.
def round_mean(rounds):
    return math.exp(statistics.fmean(math.log(a / c) for a, c in rounds))


def round_median(rounds):
    return statistics.median(a / c for a, c in rounds)


def first_frame_pairs(opts, runs, store, label, second_reference=True):
    """Starts of the game, the reference, a second copy of the reference (how finely the method
    sees: its ratio to the first should be 1) and the bare window (the toolkit's floor), every
    order of them in turn; per-round ratios of the game to the reference."""
    programs = {"game": (game_program(opts), True), "reference": (reference_program(opts), True),
                "reference B": (reference_program(opts), True),
                "bare": (program(opts, "zndr_bench_bare"), False)}
    if not second_reference:
        del programs["reference B"]
    names = list(programs)
    orders = list(itertools.permutations(names))
    samples = {name: [] for name in names}
    with Session(opts, f"bench-{label}", settings=store, start=False) as s:
        for name in names:  # the page cache, and the game's first start in a new home; not counted
            argv, pixels = programs[name]
            run_once(s, argv, settle_ms=0, pixels=pixels)
        for i in range(runs):
            for name in orders[i % len(orders)]:
                argv, pixels = programs[name]
                rep = run_once(s, argv, pixels=pixels)
                samples[name].append({"frame": float(rep["frame_s"]), "mapped": float(rep["mapped_s"]),
                                      "cpu": float(rep["cpu_s"]), "hwm": int(rep["hwm_kb"])})
    result = {"runs": runs, "orders": len(orders)}
    for key in ("frame", "mapped", "cpu", "hwm"):
        per = {name: [x[key] for x in samples[name]] for name in names}
        g, r, b = per["game"], per["reference"], per["bare"]

        pairs = list(zip(g, r))
        result[key] = {"ratio": round_mean(pairs), "interval": interval(round_mean, pairs, paired=True),
                       "median_ratio": round_median(pairs), "median_interval": interval(round_median, pairs, paired=True),
                       "game": statistics.median(g), "reference": statistics.median(r),
                       "bare": statistics.median(b),
                       "floor_ratio": round_mean(list(zip(g, b)))}
        if second_reference:
            rb = list(zip(per["reference B"], r))
            result[key]["aa"] = round_mean(rb)
            result[key]["aa_interval"] = interval(round_mean, rb, paired=True)
        for name in names:
            log(f"{label} {key}: {name} {' '.join(f'{x:g}' for x in per[name])}")
    return result


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    header = data.split(maxsplit=4)
    check(header[0] == b"P6" and header[3] == b"255", f"{path}: not a binary PPM")
    width, height = int(header[1]), int(header[2])
    return width, height, header[4][:width * height * 3]


def compare_frames(opts):
    """Grabs the game's window and the reference's once their first frame is complete and
    compares the client areas pixel for pixel (the menu bars too, as a second figure)."""
    dumps = {}
    with Session(opts, "bench-compare", settings=STORE, start=False) as s:
        for name, argv in (("game", game_program(opts)), ("reference", reference_program(opts))):
            path = os.path.join(opts.out, f"first-frame-{name}.ppm")
            run_once(s, argv, settle_ms=500, dump=path)
            dumps[name] = read_ppm(path)
    (gw, gh, g), (rw, rh, r) = dumps["game"], dumps["reference"]
    if (gw, gh) != (rw, rh):
        return {"same_size": False, "sizes": ((gw, gh), (rw, rh))}
    row = gw * 3
    client_start = (gh - CLIENT_HEIGHT) * row

    def differing(a, b):
        return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])
    return {"same_size": True, "width": gw, "height": gh,
            "client_diff": differing(g[client_start:], r[client_start:]),
            "menu_diff": differing(g[:client_start], r[:client_start])}


# --- latency -------------------------------------------------------------------------------------

def latency_target(s, window):
    """The latency meter's target for a window: where to click Command1, where C3 lies."""
    x, y, w, h = s.window_geometry(window)
    top = h - CLIENT_HEIGHT
    bx, by, bw, bh = BUTTON_RECT
    sx, sy = SLOTS["C3"]
    return f"{window:#x}:{x + bx + bw // 2},{y + top + by + bh // 2}:{sx},{top + sy},36,64"


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100.0 * (len(ordered) - 1))))]


def pin(pid, cpu):
    """Keeps every thread of a process on one CPU; threads it starts later inherit it."""
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            os.sched_setaffinity(int(tid), {cpu})
        except ProcessLookupError:
            pass  # a thread that ended between the listing and the call


def latency_cpus():
    """CPUs for the latency passes: the X server, the window manager with the meter, and one for
    each of the three programs; None when there are fewer than six to take."""
    cpus = sorted(os.sched_getaffinity(0))
    return cpus[:6] if len(cpus) >= 6 else None


def window_of(s, proc, what, timeout=20, interval=0.05):
    """The first visible window of a process on the session's display, once it has one."""
    return wait_until(lambda: [int(w) for w in s.run(
        ["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid)], check=False).split()],
        timeout, interval=interval, what=what)[0]


# The orders in which the three programs start, one a game in turn. The program started last
# showed its releases 7 to 10% sooner than the others at full speed, through a whole pass of one
# process each, so every program starts afresh every game, and each is the last as often.
START_ORDERS = list(itertools.permutations(range(3)))


def restart_programs(opts, s, refs, order):
    """Ends the game and the two references and starts them again in the given order (0 the
    game, 1 and 2 the references); returns their pids and windows in program order."""
    for proc in [s.program] + refs:
        if proc is not None and proc.poll() is None:
            proc.terminate()
            proc.wait(timeout=10)
    s.program = None
    windows = [None, None, None]
    for i in order:
        if i == 0:
            s.spawn_program()
            s.window = windows[0] = window_of(s, s.program, "the game window")
            # The window moves once more when the frame is known; play starts once it has.
            wait_until(s._digits_painted, 10, what="the first paint of the main window")
        else:
            refs[i - 1] = s.spawn(reference_program(opts, "--enabled", "--at", ("0,0", "740,0")[i - 1]),
                                  env=s.program_env(), cwd=s.tmp)
            windows[i] = window_of(s, refs[i - 1], "a reference window")
    return [s.program.pid] + [p.pid for p in refs], windows


def latency_pass(opts, releases, period_us, block, min_games):
    """Releases on the game's Command1 during real games and on two references' enabled buttons
    beside it, taking turns, so that all meet the same load of the machine; the second reference
    shows how finely the method sees. A game's play window holds a few hundred releases at most,
    so as many games as it takes.

    With six CPUs or more, every program has a CPU of its own, and the three programs trade
    their CPUs from one game to the next: which CPU a program ran on moved its figure by a few
    per cent, for the scheduler's choices and for the CPUs themselves (see RESULTS.md). The three
    also start afresh every game, in each order in turn."""
    lat = {0: [], 1: [], 2: []}
    firsts = {0: [], 1: [], 2: []}  # each program's first release of a game, in a process just started
    per_game = []  # the same releases, game by game: the unit that the intervals resample
    cpus = latency_cpus()
    lost = 0
    games = 0
    turn = 0  # each game's run goes on with the order of turns where the last one stopped
    with Session(opts, "bench-latency", settings=STORE) as s:
        if cpus:
            for proc in s.procs:
                if proc.args[0] in ("Xvfb", "openbox"):
                    pin(proc.pid, cpus[0] if proc.args[0] == "Xvfb" else cpus[1])
        refs = [None, None]
        while min(len(x) for x in lat.values()) < releases:
            check(games < max(60, releases // 10, 2 * min_games), f"latency: only {len(lat[0])} game releases shown after {games} games")
            programs, windows = restart_programs(opts, s, refs, START_ORDERS[games % len(START_ORDERS)])
            targets = [latency_target(s, w) for w in windows]
            g = Game(s)
            g.start()
            play = g.wait_play()
            g.watcher.stop()  # its screen polling would load the server during the run
            left = releases - min(len(x) for x in lat.values())
            meter = []
            if cpus:
                for i, pid in enumerate(programs):
                    pin(pid, cpus[2 + (i + games) % 3])
                meter = ["taskset", "-c", str(cpus[1])]
            max_ms = int(PLAY_CLICK_MS - (time.monotonic() - play) * 1000)
            this_game = min(left, 990, -(-releases // min_games))
            # One release more each: the first, in a process just started, is counted apart.
            out = s.run(meter + program(opts, "zndr_bench_latency", str(this_game + 1), str(period_us), str(block),
                                        str(max_ms), str(turn), *targets), timeout=max_ms / 1000 + 60)
            shown = {0: [], 1: [], 2: []}
            first = {}
            for line in out.splitlines():
                parts = line.split()
                if parts[:1] == ["done"]:
                    turn = int(kv(line)["next_turn"])
                if parts[:1] == ["release"]:
                    if parts[3] == "lost":
                        lost += 1
                    elif parts[2] == "1":
                        first[int(parts[1])] = float(parts[3]) / 1000.0
                    else:
                        shown[int(parts[1])].append(float(parts[3]) / 1000.0)
            for i, values in shown.items():
                lat[i] += values
                log(f"latency game {games} {('game', 'reference', 'reference B')[i]}: {' '.join(f'{x:g}' for x in values)}")
            for i, value in first.items():
                firsts[i].append(value)
            log(f"latency game {games} first releases: {' '.join(f'{i}:{v:g}' for i, v in sorted(first.items()))}")
            per_game.append(shown)
            games += 1
            # The game ends 10 s after play began; then the next one can start.
            time.sleep(max(0.0, play + 11.0 - time.monotonic()))
    return {"game": lat[0], "reference": lat[1], "reference B": lat[2], "per_game": per_game, "firsts": firsts,
            "lost": lost, "games": games,
            "turns": releases // block, "pinned": cpus is not None}


# Turns of 10 releases, at 10/s and back to back (the next release as soon as the last showed).
LATENCY_PASSES = {"10/s": (100000, 10), "full speed": (0, 10)}


def latency(opts, releases, labels, min_games):
    result = {}
    for label in labels:
        period_us, block = LATENCY_PASSES[label]
        r = latency_pass(opts, releases, period_us, block, min_games)
        g, ref, b = r["game"], r["reference"], r["reference B"]

        def median_ratio(x, y):
            return statistics.median(x) / statistics.median(y)

        def p99_ratio(x, y):
            return percentile(x, 99) / percentile(y, 99)
        # The intervals resample whole games, not single releases: the CPUs a game gave each
        # program, and the turns within it, move all of that game's releases together, and
        # intervals over single releases left two copies of the reference apart by more than
        # they allowed.
        def over_games(stat, a, b):
            def pooled(games):
                return stat([v for game in games for v in game[a]], [v for game in games for v in game[b]])
            return pooled
        for name, stat in (("median", median_ratio), ("p99", p99_ratio)):
            r[name] = stat(g, ref)
            r[name + "_interval"] = interval(over_games(stat, 0, 1), r["per_game"], paired=True)
            r[name + "_b"] = stat(g, b)
            r[name + "_b_interval"] = interval(over_games(stat, 0, 2), r["per_game"], paired=True)
            r[name + "_aa"] = stat(b, ref)
            r[name + "_aa_interval"] = interval(over_games(stat, 2, 1), r["per_game"], paired=True)
        result[label] = r
        log(f"latency {label}: game median {statistics.median(g):.3f} ms p99 {percentile(g, 99):.3f} ms "
            f"({len(g)} shown); reference median {statistics.median(ref):.3f} ms p99 {percentile(ref, 99):.3f} ms "
            f"({len(ref)} shown); second reference median {statistics.median(b):.3f} ms p99 "
            f"{percentile(b, 99):.3f} ms ({len(b)} shown); {r['lost']} lost; {r['games']} games")
    return result


# --- idle cost -----------------------------------------------------------------------------------

def task_counters(pid):
    """(CPU seconds from utime+stime, run time in ns from schedstat, context switches) over all
    threads of pid."""
    ticks = os.sysconf("SC_CLK_TCK")
    cpu = 0.0
    run_ns = 0
    switches = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        base = f"/proc/{pid}/task/{tid}"
        try:
            with open(f"{base}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            cpu += (int(fields[11]) + int(fields[12])) / ticks  # utime, stime
            with open(f"{base}/schedstat") as f:
                run_ns += int(f.read().split()[0])
            with open(f"{base}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
        except FileNotFoundError:
            continue  # a thread that ended between the listing and the read
    return cpu, run_ns, switches


def idle_cost(opts):
    result = {}
    with Session(opts, "bench-idle", settings=STORE, start=False) as s:
        for name, argv in (("reference", reference_program(opts)), ("game", game_program(opts))):
            # Two seconds to finish painting and settle before the quiet period.
            proc, rep = start_watched(s, argv, settle_ms=2000)
            pid = int(rep["pid"])
            before = task_counters(pid)
            time.sleep(IDLE_S)
            after = task_counters(pid)
            end_watched(proc)
            result[name] = {"cpu_ms": (after[0] - before[0]) * 1000,
                            "run_ms": (after[1] - before[1]) / 1e6,
                            "wakeups": after[2] - before[2]}
            log(f"idle {name}: {result[name]}")
    return result


# --- click throughput ----------------------------------------------------------------------------

def click_throughput(opts):
    games = []
    while sum(g["sent"] for g in games) < MIN_RELEASES and len(games) < MAX_GAMES:
        with Session(opts, f"bench-clicks-{len(games) + 1}") as s:
            g = Game(s)
            clicker = g.clicker("click", LEFT, 10 ** 8, CLICK_MS, 0)
            g.start()
            g.wait_play()
            g.go(clicker)
            (run,) = g.results(clicker)
            try:
                g.answer_prompt("bench")
                stored = g.wait_stored()
            except TestFailure:
                # No name prompt: nothing beat the empty record, so nothing was counted.
                stored = s.stored()
            t_end = g.end_time()
            counted = int(stored.get("Rec(1)") or 0)
            sent = int(run["sent"])
            inside = float(run["start"]) >= g.play_time and float(run["end"]) < t_end
            games.append({"sent": sent, "counted": counted, "rate": float(run["rate"]),
                          "inside": inside})
            log(f"clicks game {len(games)}: injected {sent} at {float(run['rate']):.0f}/s, "
                f"counted {counted}, clicks inside the play window: {inside}")
    return games


# --- instructions per click ---------------------------------------------------------------------

def callgrind_run(opts, name, argv, clicks, out):
    """Instructions of one run of argv under callgrind: started, a game played (the game) or its
    button enabled (the reference), the pointer on the button and clicks released on it. With
    clicks None: started and left idle, with no game and no input."""
    with Session(opts, f"bench-ir-{name}-{clicks}", settings=STORE, start=False) as s:
        s.program_log = os.path.join(s.tmp, "program.log")
        s.program = s.spawn(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", *argv],
                            env=s.program_env(), cwd=s.tmp, stdout=open(s.program_log, "wb"),
                            stderr=subprocess.STDOUT)
        s.window = window_of(s, s.program, f"the {name} window under callgrind", timeout=120, interval=0.2)
        wait_until(s._digits_painted, 120, interval=0.2, what=f"the {name} window's first paint")
        bx, by, bw, bh = BUTTON_RECT
        button = s.to_root(bx + bw // 2, by + bh // 2)
        idle = clicks is None
        clicks = clicks or 0
        game = name == "game" and not idle
        if game:
            g = Game(s)
            g.start()
            play = g.wait_play()
            g.watcher.stop()
        # Each release confirmed by the program before the next goes out: all are counted.
        if not idle:
            s.inject("ack", s.window, "move", *button, *(("click", 1, clicks, 0, 10000) if clicks else ("sleep", 100)))
        if game:
            time.sleep(max(0.0, play + 11.0 - time.monotonic()))
        time.sleep(2.0)
        shown = s.read_display(s.screenshot(), "C1", "C2", "C3")
        check(shown == [int(c) for c in f"{clicks % 1000:03d}"], f"{name}: {clicks} clicks, the count shows {shown}")
        s.program.send_signal(signal.SIGTERM)
        s.program.wait(timeout=60)
    with open(out) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    raise TestFailure(f"{out}: no instruction total")


def instructions_per_click(opts, clicks):
    """(Ir with the clicks - Ir without them) / clicks, for the game and the reference; the run
    without clicks twice, to show how much a whole run varies."""
    result = {}
    for name, argv in (("game", game_program(opts)), ("reference", reference_program(opts, "--enabled"))):
        runs = {k: callgrind_run(opts, name, argv, k, os.path.join(opts.out, f"callgrind.{name}.{k}.{i}"))
                for i, k in enumerate((clicks, 0))}
        again = callgrind_run(opts, name, argv, 0, os.path.join(opts.out, f"callgrind.{name}.0.again"))
        result[name] = {"per_click": (runs[clicks] - runs[0]) / clicks, "with": runs[clicks], "without": runs[0],
                        "without_again": again}
        log(f"callgrind {name}: {result[name]}")
    return result


def instructions_to_idle(opts, runs):
    """Instructions of whole starts left idle 2 s after the first frame, game and reference in turns."""
    result = {"game": [], "reference": []}
    for i in range(runs):
        for name, argv in (("game", game_program(opts)), ("reference", reference_program(opts))):
            result[name].append(callgrind_run(opts, name, argv, None, os.path.join(opts.out, f"callgrind.idle.{name}.{i}")))
    log(f"callgrind to idle: {result}")
    return result


# --- the last tick ------------------------------------------------------------------------------

def end_of_game(opts, rounds):
    """ms from the last tick to the 00 on screen (X damage on T2), and to the name prompt shown."""
    with Session(opts, "bench-endgame", start=False) as s:
        out = subprocess.run(program(opts, "zndr_bench_endgame", str(rounds)), env=s.program_env(), cwd=s.tmp,
                             capture_output=True, timeout=60 + 3 * rounds)
    check(out.returncode == 0, f"the end-of-game bench failed:\n{out.stderr.decode(errors='replace')}")
    rows = [kv(line) for line in out.stdout.decode().splitlines() if line.startswith("round=")]
    check(len(rows) == rounds, f"the end-of-game bench reported {len(rows)} rounds of {rounds}")
    late = [float(r["late_ms"]) for r in rows]
    prompt = [float(r["prompt_ms"]) for r in rows]
    painted = [float(r["painted_ms"]) for r in rows]
    check(min(late) >= 0, "a round's 00 never reached the screen")
    log(f"00 after the last tick ms: {' '.join(f'{x:.3f}' for x in late)}")
    log(f"T2 painted after the last tick ms: {' '.join(f'{x:.3f}' for x in painted)}")
    log(f"prompt after the last tick ms: {' '.join(f'{x:.3f}' for x in prompt)}")
    return late, prompt


# --- programs of the game code -------------------------------------------------------------------

def offscreen_env(tmp):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
    env.update(QT_QPA_PLATFORM="offscreen", HOME=tmp, XDG_CONFIG_HOME=os.path.join(tmp, "config"),
               XDG_RUNTIME_DIR=os.path.join(tmp, "runtime"), QT_LOGGING_RULES="qt.qpa.*=false")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


def game_clock(opts, games):
    with tempfile.TemporaryDirectory(prefix="zndr-bench-clock-") as tmp:
        out = subprocess.run(program(opts, "zndr_bench_clock", str(games)),
                             env=offscreen_env(tmp), capture_output=True, timeout=30 + 16 * games, check=True)
    rows = [kv(line) for line in out.stdout.decode().splitlines() if line.startswith("game=")]
    check(len(rows) == games, f"the clock bench reported {len(rows)} games of {games}")
    countdown = [float(r["countdown_s"]) for r in rows]
    play = [float(r["play_s"]) for r in rows]
    log(f"countdown s: {' '.join(f'{x:.6f}' for x in countdown)}")
    log(f"play window s: {' '.join(f'{x:.6f}' for x in play)}")
    return countdown, play


def handler_cost(opts):
    """Median µs per call of each benchmark of the handler program (Google Benchmark)."""
    with tempfile.TemporaryDirectory(prefix="zndr-bench-handler-") as tmp:
        store = os.path.join(tmp, "large.ini")
        with open(store, "w", encoding="utf-8") as f:
            f.write(large_store())
        # Repetitions of all cases interleaved in random order, so that a drift of the shared
        # machine spreads over every case instead of landing on whichever ran then.
        out = subprocess.run(program(opts, "zndr_bench_handler", f"--large-store={store}",
                                     "--benchmark_repetitions=11", "--benchmark_enable_random_interleaving=true",
                                     "--benchmark_report_aggregates_only=true", "--benchmark_format=json"),
                             env=offscreen_env(tmp), capture_output=True, timeout=900)
    check(out.returncode == 0, f"the handler bench failed:\n{out.stderr.decode(errors='replace')}")
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
    result = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        check("error_message" not in b, f"{b['name']}: {b.get('error_message')}")
        if b.get("aggregate_name") == "median":
            result[b["run_name"]] = b["real_time"] * scale[b["time_unit"]]
    log(f"handler µs per call (median of 11): {result}")
    return result


# --- the table -----------------------------------------------------------------------------------

def verdict(ok):
    return "met" if ok else "MISSED"


def machine():
    model = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        mem_kb = int(f.readline().split()[1])
    return f"{model}, {os.cpu_count()} CPUs, {mem_kb / 1048576:.1f} GiB RAM"


def startup_rows(r, what):
    n = r["runs"]
    f, c, m, h = r["frame"], r["cpu"], r["mapped"], r["hwm"]

    def aa(x):
        return f"; second reference / reference {ratio_text(x['aa'], x['aa_interval'])}" if "aa" in x else ""

    def med(x):
        return f"median of the ratios {ratio_text(x['median_ratio'], x['median_interval'])}; "
    return [
        (f"start-up{what}, process start to first complete frame (game / reference, geometric mean of the per-round ratios)",
         f"{ratio_text(f['ratio'], f['interval'])} ({med(f)}medians {f['game'] * 1000:.1f} / {f['reference'] * 1000:.1f} ms, "
         f"{n} rounds over {r['orders']} orders{aa(f)})",
         f"≤ {TARGET_STARTUP}", within(f["ratio"], f["interval"], TARGET_STARTUP)),
        (f"CPU time to the first complete frame{what} (game / reference, geometric mean of the per-round ratios)",
         f"{ratio_text(c['ratio'], c['interval'])} ({med(c)}medians {c['game'] * 1000:.1f} / {c['reference'] * 1000:.1f} ms{aa(c)})",
         f"≤ {TARGET_CPU}", within(c["ratio"], c["interval"], TARGET_CPU)),
        (f"start-up{what}, process start to window mapped (game / reference)",
         f"{ratio_text(m['ratio'], m['interval'])} (medians {m['game'] * 1000:.1f} / {m['reference'] * 1000:.1f} ms)",
         "-", "-"),
        (f"peak memory{what}, VmHWM 1 s after the first frame (game / reference)",
         f"{ratio_text(h['ratio'], h['interval'])} (medians {h['game'] / 1024:.1f} / {h['reference'] / 1024:.1f} MiB)",
         f"≤ {TARGET_MEMORY}", within(h["ratio"], h["interval"], TARGET_MEMORY)),
    ]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", help="the build folder")
    parser.add_argument("--rounds", type=int, default=72, help="start-up rounds (24 orders of the four programs)")
    parser.add_argument("--releases", type=int, default=600, help="releases per program and latency figure")
    parser.add_argument("--endgame-rounds", type=int, default=60, help="games ended with a name prompt")
    parser.add_argument("--clicks", type=int, default=300, help="counted clicks under callgrind (past 100, so that the three-digit counts are in)")
    parser.add_argument("--games", type=int, default=5, help="games for the clock figures")
    parts = ["frame", "startup", "large", "latency", "instructions", "idle-instructions", "endgame", "handler", "clock", "clicks", "idle"]
    parser.add_argument("--only", action="append", choices=parts)
    parser.add_argument("--latency-pass", action="append", choices=list(LATENCY_PASSES),
                        help="only these latency passes (default: both)")
    parser.add_argument("--latency-games", type=int, default=LATENCY_GAMES,
                        help="games a latency pass spreads its releases over, at least (a multiple of 6)")
    args = parser.parse_args()
    if args.latency_games < LATENCY_GAMES or args.latency_games % 6:
        parser.error(f"--latency-games must be a multiple of 6 and at least {LATENCY_GAMES}")
    bindir = os.path.join(os.path.abspath(args.build), "bin")
    only = set(args.only or parts)
    rows = []
    frame_ok = True
    with tempfile.TemporaryDirectory(prefix="zndr-bench-out-") as out:
        opts = Opts(bindir, out)
        if "frame" in only:
            c = compare_frames(opts)
            frame_ok = c["same_size"] and c["client_diff"] == 0
            if not c["same_size"]:
                rows.append(("first frame, game and reference grabbed and compared", f"window sizes differ: {c['sizes']}",
                             "identical", verdict(False)))
            else:
                rows.append((f"first frame, client areas grabbed and compared ({CLIENT_WIDTH} x {CLIENT_HEIGHT})",
                             f"{c['client_diff']} pixels differ; menu bars: {c['menu_diff']} pixels differ",
                             "identical", verdict(c["client_diff"] == 0)))
        startup = None
        if "startup" in only:
            startup = first_frame_pairs(opts, args.rounds, STORE, "startup")
            rows += startup_rows(startup, "")
            f, m = startup["frame"], startup["mapped"]
            rows.append(("toolkit's floor: an empty QWidget, process start to mapped (game / empty window)",
                         f"{m['floor_ratio']:.3f} (medians {m['game'] * 1000:.1f} / {m['bare'] * 1000:.1f} ms; "
                         f"peak memory {startup['hwm']['floor_ratio']:.3f})", "-", "-"))
        if "large" in only:
            large = first_frame_pairs(opts, args.rounds, large_store(), "large", second_reference=False)
            f, h = large["frame"], large["hwm"]
            rows.append(("start-up with a 1 MB Velmora.ini, to first complete frame (game / reference)",
                         f"{ratio_text(f['ratio'], f['interval'])} (medians {f['game'] * 1000:.1f} / "
                         f"{f['reference'] * 1000:.1f} ms"
                         + (f"; small store {startup['frame']['game'] * 1000:.1f} ms" if startup else "")
                         + f"; CPU {ratio_text(large['cpu']['ratio'], large['cpu']['interval'])}; "
                           f"peak memory {ratio_text(h['ratio'], h['interval'])})",
                         f"≤ {TARGET_STARTUP}", within(f["ratio"], f["interval"], TARGET_STARTUP)))
        if "latency" in only:
            lat = latency(opts, args.releases, args.latency_pass or LATENCY_PASSES, args.latency_games)
            for label, r in lat.items():
                g, ref = r["game"], r["reference"]
                lost = r["lost"]
                complete = lost == 0 and min(len(g), len(ref)) >= args.releases
                for name, target in (("median", TARGET_LATENCY_MEDIAN), ("p99", TARGET_LATENCY_P99)):
                    stat = statistics.median if name == "median" else (lambda x: percentile(x, 99))
                    rows.append((f"latency at {label}, {name}, XTest release on Command1 to first damage of C3 "
                                 f"(game / reference, {len(g)} / {len(ref)} releases in turns of 10 over {r['games']} games, the intervals resampling games"
                                 + (", each program on a CPU of its own, the CPUs traded every game)" if r["pinned"] else ")"),
                                 f"{ratio_text(r[name], r[name + '_interval'])} ({stat(g):.2f} / {stat(ref):.2f} ms; "
                                 f"game / second reference {ratio_text(r[name + '_b'], r[name + '_b_interval'])}; "
                                 f"second reference / reference {ratio_text(r[name + '_aa'], r[name + '_aa_interval'])}; "
                                 "apart from these, the first release of each program in each game, just started: medians "
                                 + " / ".join(f"{statistics.median(r['firsts'][i]):.2f}" for i in range(3)) + " ms)"
                                 + (f"; {lost} releases never shown" if lost else ""),
                                 f"≤ {target}, against each copy",
                                 both_within(within(r[name], r[name + "_interval"], target),
                                             within(r[name + "_b"], r[name + "_b_interval"], target))
                                 if complete else verdict(False)))
        if "instructions" in only:
            ir = instructions_per_click(opts, args.clicks)
            g, r = ir["game"], ir["reference"]
            spread = max(abs(x["without_again"] - x["without"]) for x in (g, r)) / args.clicks
            per = g["per_click"] / r["per_click"]
            rows.append((f"instructions per counted click, callgrind, whole program ({args.clicks} clicks, game / reference)",
                         f"{per:.3f} ({g['per_click'] / 1000:.1f} K / {r['per_click'] / 1000:.1f} K; two runs without "
                         f"clicks differ by up to {spread / 1000:.1f} K per click)",
                         f"≤ {TARGET_INSTRUCTIONS_PER_CLICK}",
                         within(per, ((g["per_click"] - spread) / (r["per_click"] + spread),
                                      (g["per_click"] + spread) / (r["per_click"] - spread)),
                                TARGET_INSTRUCTIONS_PER_CLICK)))
        if "idle-instructions" in only:
            ir = instructions_to_idle(opts, 3)
            g, r = ir["game"], ir["reference"]
            rows.append(("instructions to idle, callgrind, whole start left idle 2 s after the first frame (game / "
                         f"reference, {len(g)} starts each)",
                         f"{statistics.median(g) / statistics.median(r):.3f} (medians {statistics.median(g) / 1e6:.2f} M / "
                         f"{statistics.median(r) / 1e6:.2f} M; lowest to highest {min(g) / max(r):.3f}–{max(g) / min(r):.3f})",
                         f"≤ {TARGET_INSTRUCTIONS_TO_IDLE}",
                         within(statistics.median(g) / statistics.median(r), (min(g) / max(r), max(g) / min(r)),
                                TARGET_INSTRUCTIONS_TO_IDLE)))
        if "endgame" in only:
            late, prompt = end_of_game(opts, args.endgame_rounds)
            bounds = interval(statistics.median, (late,), paired=False)
            rows.append((f"the last tick's 00 on screen, timer event to X damage on T2 ({len(late)} games ending "
                         "in the name prompt)",
                         f"median {statistics.median(late):.2f} ms [{bounds[0]:.2f}–{bounds[1]:.2f}], p90 "
                         f"{percentile(late, 90):.2f} ms, worst {max(late):.2f} ms; the prompt shown after "
                         f"{statistics.median(prompt):.1f} ms (median)",
                         f"≤ {TARGET_LAST_TICK_MS:g} ms", within(statistics.median(late), bounds, TARGET_LAST_TICK_MS)))
        if "handler" in only:
            h = handler_cost(opts)
            cases = [(f"countedRelease/low:{lo}/high:{hi}/store:{store}", f"{lo}–{hi}{' 1 MB' if store else ''}")
                     for store in (0, 1) for lo, hi in ((1, 9), (10, 99), (100, 999))]
            values = [h.get(name, float("nan")) for name, _ in cases]
            spread = max(values) / min(values) - 1.0
            rows.append(("release handler Command1_MouseUp per counted release, by count and store "
                         "(median of 11)",
                         "; ".join(f"{label}: {v:.2f} µs" for (_, label), v in zip(cases, values))
                         + f"; spread {spread * 100:.1f}% (no store yet, 1–9: "
                           f"{h.get('countedRelease/low:1/high:9/store:2', float('nan')):.2f} µs; empty handler "
                           f"{h.get('emptyHandlerFloor', float('nan')) * 1000:.1f} ns; whole release event "
                           f"via the button {h.get('releaseEventThroughTheButton', float('nan')):.2f} µs)",
                         f"flat within {TARGET_HANDLER_SPREAD * 100:.0f}%", verdict(spread <= TARGET_HANDLER_SPREAD)))
        if "clock" in only:
            countdown, play = game_clock(opts, args.games)
            worst_play = max(play, key=lambda x: abs(x - 10.0))
            worst_count = max(countdown, key=lambda x: abs(x - 4.0))
            rows.append((f"play window, Command1 enabled -> disabled ({len(play)} games)",
                         f"median {statistics.median(play):.4f} s, worst {worst_play:.4f} s",
                         "10.000 s ± 5 ms", verdict(all(abs(x - 10.0) <= 0.005 for x in play))))
            rows.append((f"countdown, start command -> Command1 enabled ({len(countdown)} games)",
                         f"median {statistics.median(countdown):.4f} s, worst {worst_count:.4f} s",
                         "4.000 s ± 5 ms", verdict(all(abs(x - 4.0) <= 0.005 for x in countdown))))
        if "clicks" in only:
            games = click_throughput(opts)
            sent = sum(g["sent"] for g in games)
            counted = sum(g["counted"] for g in games)
            rate = statistics.median(g["rate"] for g in games)
            inside = all(g["inside"] for g in games)
            rows.append((f"click throughput over XTest ({len(games)} games)",
                         f"{counted} counted of {sent} injected ({100.0 * counted / sent:.2f}%), "
                         f"median rate {rate:.0f}/s"
                         + ("" if inside else "; some clicks fell outside the play window"),
                         "100% counted",
                         verdict(counted == sent and inside and sent >= MIN_RELEASES)))
        if "idle" in only:
            idle = idle_cost(opts)
            z, b = idle["game"], idle["reference"]
            rows.append((f"idle cost over {IDLE_S:.0f} s (game; reference)",
                         f"CPU {z['cpu_ms']:.0f} ms (run time {z['run_ms']:.2f} ms), "
                         f"{z['wakeups']} wake-ups; reference: CPU {b['cpu_ms']:.0f} ms "
                         f"(run time {b['run_ms']:.2f} ms), {b['wakeups']} wake-ups",
                         "0", verdict(z["cpu_ms"] == 0 and z["wakeups"] == 0)))

    print(f"zndr benchmarks on {machine()}")
    print()
    print("| Figure | Measured | Target | Result |")
    print("|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    # A missed target is a finding in the table, not a failure of the run; a reference that
    # does not draw the game's frame makes every ratio meaningless.
    return 0 if frame_ok else 1


if __name__ == "__main__":
    sys.exit(main())
