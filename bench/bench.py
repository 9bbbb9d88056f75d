#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures start-up, memory, the game's timing, click throughput, the release handler and the
idle cost of zndr on this machine, and prints one table.

Every program runs with a temporary HOME and XDG_CONFIG_HOME; the X programs run on a private
Xvfb with a window manager (the end-to-end harness)."""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from harness import Session, TestFailure, check  # noqa: E402
from test_game import LEFT, Game  # noqa: E402

CLICK_MS = 9000  # the clicker's share of the 10 s play window, started when play shows
MIN_RELEASES = 20000
MAX_GAMES = 12
SETTLE_MS = 1000  # after the window is mapped, before memory is read
IDLE_S = 10.0


def log(text):
    print(text, file=sys.stderr, flush=True)


def kv(line):
    return dict(part.split("=", 1) for part in line.split() if "=" in part)


class Opts:
    def __init__(self, bindir, out):
        self.bin = bindir
        self.injector = os.path.join(bindir, "xinject")
        self.out = out


# --- start-up and memory -----------------------------------------------------------------------

def start_program(s, mapwatch, program, settle_ms):
    """Starts program under mapwatch; returns (process, its first report line as a dict)."""
    proc = s.spawn([mapwatch, str(settle_ms), program], env=s.program_env(), cwd=s.tmp,
                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    line = proc.stdout.readline().decode()
    if not line:
        err = proc.stderr.read().decode(errors="replace")
        raise RuntimeError(f"{os.path.basename(program)} did not map a window: {err.strip()}")
    return proc, kv(line)


def end_program(proc):
    proc.stdin.close()
    proc.wait(timeout=10)


def startup_and_memory(opts, runs):
    mapwatch = os.path.join(opts.bin, "zndr_bench_mapwatch")
    programs = {"bare": os.path.join(opts.bin, "zndr_bench_bare"), "zndr": os.path.join(opts.bin, "zndr")}
    samples = {name: [] for name in programs}
    with Session(opts, "bench-startup", start=False) as s:
        for name, program in programs.items():  # warm the page cache; not counted
            end_program(start_program(s, mapwatch, program, 0)[0])
        for i in range(runs):
            # Alternate which one goes first, so that a drift of the machine hits both alike.
            order = ["bare", "zndr"] if i % 2 == 0 else ["zndr", "bare"]
            for name in order:
                proc, rep = start_program(s, mapwatch, programs[name], SETTLE_MS)
                end_program(proc)
                samples[name].append((float(rep["mapped_s"]), int(rep["hwm_kb"])))
    t = {n: [x[0] for x in v] for n, v in samples.items()}
    m = {n: [x[1] for x in v] for n, v in samples.items()}
    ratios = [z / b for z, b in zip(t["zndr"], t["bare"])]
    mem_ratios = [z / b for z, b in zip(m["zndr"], m["bare"])]
    log(f"start-up s, bare: {' '.join(f'{x:.3f}' for x in t['bare'])}")
    log(f"start-up s, zndr: {' '.join(f'{x:.3f}' for x in t['zndr'])}")
    log(f"peak RSS kB, bare: {m['bare']}  zndr: {m['zndr']}")
    return {
        "startup_ratio": statistics.median(ratios),
        "startup_bare": statistics.median(t["bare"]),
        "startup_zndr": statistics.median(t["zndr"]),
        "mem_ratio": statistics.median(mem_ratios),
        "mem_bare": statistics.median(m["bare"]),
        "mem_zndr": statistics.median(m["zndr"]),
        "runs": runs,
    }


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
    mapwatch = os.path.join(opts.bin, "zndr_bench_mapwatch")
    result = {}
    with Session(opts, "bench-idle", start=False) as s:
        for name, program in (("bare", os.path.join(opts.bin, "zndr_bench_bare")),
                              ("zndr", os.path.join(opts.bin, "zndr"))):
            # Two seconds to finish painting and settle before the quiet period.
            proc, rep = start_program(s, mapwatch, program, 2000)
            pid = int(rep["pid"])
            before = task_counters(pid)
            time.sleep(IDLE_S)
            after = task_counters(pid)
            threads = len(os.listdir(f"/proc/{pid}/task"))
            end_program(proc)
            result[name] = {"cpu_ms": (after[0] - before[0]) * 1000,
                            "run_ms": (after[1] - before[1]) / 1e6,
                            "wakeups": after[2] - before[2], "threads": threads}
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


# --- programs of the game code -------------------------------------------------------------------

def offscreen_env(tmp):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
    env.update(QT_QPA_PLATFORM="offscreen", HOME=tmp, XDG_CONFIG_HOME=os.path.join(tmp, "config"),
               XDG_RUNTIME_DIR=os.path.join(tmp, "runtime"), QT_LOGGING_RULES="qt.qpa.*=false")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


def game_clock(opts, games):
    with tempfile.TemporaryDirectory(prefix="zndr-bench-clock-") as tmp:
        out = subprocess.run([os.path.join(opts.bin, "zndr_bench_clock"), str(games)],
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
        out = subprocess.run([os.path.join(opts.bin, "zndr_bench_handler"), "--benchmark_repetitions=11",
                              "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
                             env=offscreen_env(tmp), capture_output=True, timeout=600)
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", help="the build folder")
    parser.add_argument("--runs", type=int, default=12, help="start-up runs of each program")
    parser.add_argument("--games", type=int, default=5, help="games for the clock figures")
    parser.add_argument("--only", action="append",
                        choices=["startup", "clock", "clicks", "handler", "idle"])
    args = parser.parse_args()
    bindir = os.path.join(os.path.abspath(args.build), "bin")
    with tempfile.TemporaryDirectory(prefix="zndr-bench-out-") as out:
        opts = Opts(bindir, out)
        only = set(args.only or ["startup", "clock", "clicks", "handler", "idle"])
        rows = []
        if "startup" in only:
            r = startup_and_memory(opts, args.runs)
            rows.append(("start-up, process start to window mapped (zndr / bare Qt window)",
                         f"{r['startup_ratio']:.3f} (medians {r['startup_zndr'] * 1000:.1f} / "
                         f"{r['startup_bare'] * 1000:.1f} ms, {r['runs']} runs each)",
                         "≤ 1.25", verdict(r["startup_ratio"] <= 1.25)))
            rows.append(("peak resident memory after start-up (zndr / bare)",
                         f"{r['mem_ratio']:.3f} (medians {r['mem_zndr'] / 1024:.1f} / "
                         f"{r['mem_bare'] / 1024:.1f} MiB)",
                         "≤ 1.15", verdict(r["mem_ratio"] <= 1.15)))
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
        if "handler" in only:
            h = handler_cost(opts)
            floor = h.get("emptyHandlerFloor", float("nan"))
            counted_call = h.get("countedRelease", float("nan"))
            through = h.get("releaseEventThroughTheButton", float("nan"))
            rows.append(("release handler Command1_MouseUp, counted release (median per call)",
                         f"{counted_call:.2f} µs (empty handler {floor * 1000:.1f} ns; "
                         f"whole release event via the button {through:.2f} µs)",
                         "≤ 20 µs", verdict(counted_call <= 20.0)))
        if "idle" in only:
            idle = idle_cost(opts)
            z, b = idle["zndr"], idle["bare"]
            rows.append((f"idle cost over {IDLE_S:.0f} s (zndr; bare Qt window)",
                         f"CPU {z['cpu_ms']:.0f} ms (run time {z['run_ms']:.2f} ms), "
                         f"{z['wakeups']} wake-ups; bare: CPU {b['cpu_ms']:.0f} ms "
                         f"(run time {b['run_ms']:.2f} ms), {b['wakeups']} wake-ups",
                         "0", verdict(z["cpu_ms"] == 0 and z["wakeups"] == 0)))

    print(f"zndr benchmarks on {machine()}")
    print()
    print("| Figure | Measured | Target | Result |")
    print("|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    # A missed target is a finding in the table, not a failure of the run.
    return 0


if __name__ == "__main__":
    sys.exit(main())
