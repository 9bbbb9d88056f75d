#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Whole games of zndr played with real input (XTest) under a real X server."""

import subprocess
import sys
import time

from harness import (BUTTON_RECT, COUNTDOWN_AREA, PROMPT_TITLE, Session, TestFailure, check,
                     decode_digits, main, parse_kv, wait_until)

TOLERANCE = 0.060  # seconds: a few polls of the watcher plus a repaint
# How long the fast clicker runs after play begins, of the 10 s window. The rest is the time a
# loaded machine may take to read the last releases before the game ends, up to 2 s.
CLICK_SHARE_MS = 8000
NAME = "Alice"
PACED_GAP_US = 3000  # pause after each click of the paced game: about 300 a second

# X button numbers as XTest speaks them.
LEFT, MIDDLE, RIGHT = 1, 2, 3

WATCHED = ("T1", "T2", "C1", "C2", "C3")
AREA = 7 * len(WATCHED)  # index of the countdown area's checksum in a watcher row


class Game:
    """One game from the start command to the closed name prompt, timed from outside."""

    def __init__(self, session):
        self.s = session
        # Bars of the time and count displays (7 pixels a slot), then a checksum of the
        # countdown text's area.
        self.watcher = session.watch(40000, slots=WATCHED, regions=[COUNTDOWN_AREA])
        rows = wait_until(self.watcher.snapshot, 5, interval=0.01, what="the watcher")
        self.quiet_area = rows[0][1][AREA]
        bx, by, bw, bh = BUTTON_RECT
        self.button = session.to_root(bx + bw // 2, by + bh // 2)

    def start(self):
        self.s.activate(self.s.window)
        self.key_time = time.monotonic()
        self.s.key("alt+g", "g")

    def area_changes(self):
        """Times at which the countdown area changed, from half a second after the start key
        (the menu has closed by then)."""
        changes, last = [], None
        for t, values in self.watcher.snapshot():
            if last is not None and values[AREA] != last and t > self.key_time + 0.5:
                changes.append((t, values[AREA] == self.quiet_area))
            last = values[AREA]
        return changes

    def wait_play(self):
        """Returns the time the countdown text went blank again: tick 4, play begins."""
        def blank_again():
            changes = [c for c in self.area_changes() if c[0] > self.key_time + 3.5]
            blanks = [t for t, quiet in changes if quiet]
            return blanks[0] if blanks else None
        self.play_time = wait_until(blank_again, 8, interval=0.002,
                                    what="the countdown text to clear (play begins)")
        return self.play_time

    def clicker(self, *commands):
        """A ready injector that moves onto the button and runs commands on go()."""
        proc = self.s.spawn([self.s.injector, "ack", str(self.s.window), "move",
                             *map(str, self.button), "wait", *map(str, commands)],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        return proc

    @staticmethod
    def go(proc):
        proc.stdin.write(b"go\n")
        proc.stdin.flush()

    @staticmethod
    def results(proc):
        out, _ = proc.communicate(timeout=30)
        check(proc.returncode == 0, f"the injector failed with status {proc.returncode}")
        return [parse_kv(line) for line in out.decode().splitlines() if line.startswith("clicks")]

    def answer_prompt(self, name):
        prompt = self.s.find_window(f"^{PROMPT_TITLE}$", timeout=15)
        self.prompt_seen = time.monotonic()
        self.s.save_png("prompt")
        self.s.activate(prompt)
        self.s.type_text(name)
        self.s.key("Return")
        # A program still working through queued releases answers late; give it time so that
        # the count it reaches can be reported.
        wait_until(lambda: not self.s.windows(f"^{PROMPT_TITLE}$"), 30,
                   what="the name prompt to close")

    def display(self, first_slot, slots):
        """[(time, text)] of watched slots from the watcher, one row per change; "_" is an
        empty slot, "?" one that is covered or unreadable."""
        out, last = [], None
        start = 7 * WATCHED.index(first_slot)
        for t, values in self.watcher.snapshot():
            digits = decode_digits(values[start:start + 7 * slots], WATCHED[:slots])
            text = "".join("_" if d is None else str(d) for d in digits)
            if text != last:
                out.append((t, text))
                last = text
        return out

    def time_display(self):
        return self.display("T1", 2)

    def first(self, text, after=0.0):
        for t, shown in self.time_display():
            if shown == text and t > after:
                return t
        raise TestFailure(f"the time display never showed {text}: {self.time_display()}")

    def wait_stored(self):
        return wait_until(lambda: "Rec(1)" in self.s.stored() and self.s.stored(), 5,
                          what="Rec(1) in Velmora.ini")

    def end_time(self):
        """When the clock's last tick showed itself: the first change of the time display after
        01, to 00 or to the name prompt covering it, whichever the screen shows first."""
        t01 = self.first("01", after=self.play_time)
        for t, shown in self.time_display():
            if t > t01 and shown != "01":
                return t
        raise TestFailure(f"the time display stayed at 01: {self.time_display()}")


def report_timing(g):
    t09 = g.first("09", after=g.play_time)
    t_end = g.end_time()
    print(f"play window (countdown text cleared -> end of 01): {t_end - g.play_time:.3f} s; "
          f"09 -> end: {t_end - t09:.3f} s; end -> prompt seen: {g.prompt_seen - t_end:.3f} s")
    return t09, t_end


def delivered(run):
    """The clicks of one injector run: every one delivered by the server and read by the
    program before the run ended."""
    sent, got, read = int(run["sent"]), int(run["delivered"]), int(run["confirmed"])
    check(run["stalled"] == "0" and got == sent and read == sent,
          f"{sent} clicks sent, {got} delivered, {read} read by the program: input held back")
    return read


def fast_game(opts, gap_us=0, name="fast-game", minimum=2000):
    """Guards the counting of every release at full speed, the record and its holder."""
    with Session(opts, name) as s:
        g = Game(s)
        clicker = g.clicker("click", LEFT, 10 ** 7, CLICK_SHARE_MS, gap_us)
        g.start()
        g.wait_play()
        g.go(clicker)
        (run,) = g.results(clicker)
        clicks = delivered(run)
        start, last = float(run["start"]), float(run["last"])
        print(f"delivered {clicks} left clicks in {last - start:.3f} s "
              f"({float(run['rate']):.0f}/s), from {start - g.play_time:.3f} s after play began")
        check(start > g.play_time, "the clicks began before the button was enabled")
        check(clicks >= minimum, f"only {clicks} clicks delivered in the play window")
        g.answer_prompt(NAME)
        t09, t_end = report_timing(g)
        check(last < t_end, "the clicks ran past the end of the play window: the last release delivered "
                            f"{float(run['delivered_last']) - t_end:+.3f} s and answered {last - t_end:+.3f} s "
                            f"from the end shown, the injector done {float(run['end']) - t_end:+.3f} s")
        shown = [t for t, text in g.display("C1", 3) if text == "999"]
        if shown:
            took = shown[0] - start
            print(f"count display reached 999 {took:.3f} s after the first click "
                  f"(the program kept up with about {999 / took:.0f} releases/s)")

        stored = g.wait_stored()
        img = s.screenshot()
        s.save_png("after", img)
        check(stored.get("Rnk(1)") == NAME, f"stored holder {stored.get('Rnk(1)')!r}")
        check(s.read_display(img, "T1", "T2") == [1, 0], "the time display is not 10 after the game")
        counted = stored.get("Rec(1)")
        check(counted == str(clicks),
              f"stored record {counted!r}, but {clicks} releases were delivered in the play window"
              + (f" ({clicks - int(counted)} not counted)" if (counted or "").isdigit() else ""))
        expected_count = [9, 9, 9] if clicks >= 1000 else [int(c) for c in f"{clicks:03d}"]
        check(s.read_display(img, "C1", "C2", "C3") == expected_count,
              f"count display {s.read_display(img, 'C1', 'C2', 'C3')}, expected {expected_count}")
        expected_record = [None, None, None] if clicks >= 1000 else [int(c) for c in f"{clicks:03d}"]
        check(s.read_display(img, "R1", "R2", "R3") == expected_record,
              f"record display {s.read_display(img, 'R1', 'R2', 'R3')}, "
              f"expected {expected_record}")


def paced_game(opts):
    """The same game at about 300 releases a second, past the display's three digits.

    Each paced click waits for the one before it to be delivered, so how many fit into the window
    depends on how soon the scheduler runs the injector, the server and the program: 2,886 in one
    run and 1,934 in another, both with the machine's load above its core count."""
    fast_game(opts, gap_us=PACED_GAP_US, name="paced-game", minimum=1000)


def right_button_game(opts):
    """Guards MouseSet=Right: only right releases count, and none before play begins."""
    with Session(opts, "right-button", settings="[Zandor]\nMouseSet=Right\n") as s:
        g = Game(s)
        early = g.clicker("click", RIGHT, 20, 0, 2000)
        during = g.clicker("click", LEFT, 300, 0, 0, "click", MIDDLE, 50, 0, 0,
                           "click", RIGHT, 123, 0, 0, "click", LEFT, 40, 0, 0)
        g.start()
        # Right releases while the button is still disabled (countdown) must not count.
        wait_until(lambda: time.monotonic() > g.key_time + 2.0, 3, interval=0.01)
        g.go(early)
        check(delivered(g.results(early)[0]) == 20, "the early clicks were not all delivered")
        g.wait_play()
        g.go(during)
        runs = g.results(during)
        check([delivered(r) for r in runs] == [300, 50, 123, 40],
              f"not all clicks were delivered: {runs}")
        g.answer_prompt(NAME)
        report_timing(g)
        stored = g.wait_stored()
        check(stored.get("Rec(1)") == "123",
              f"stored record {stored.get('Rec(1)')!r}, expected the 123 right releases")
        check(stored.get("MouseSet") == "Right", "the choice of button changed")
        img = s.screenshot()
        check(s.read_display(img, "C1", "C2", "C3") == [1, 2, 3],
              f"count display {s.read_display(img, 'C1', 'C2', 'C3')}")
        check(s.read_display(img, "R1", "R2", "R3") == [1, 2, 3],
              f"record display {s.read_display(img, 'R1', 'R2', 'R3')}")


def play_window(opts):
    """Guards the game's timing: countdown 3 s from its first text, play 10 s, ticks 1 s."""
    with Session(opts, "play-window") as s:
        g = Game(s)
        clicker = g.clicker("sleep", 4000, "click", LEFT, 7, 0, 20000)
        g.start()
        play = g.wait_play()
        g.go(clicker)
        check(delivered(g.results(clicker)[0]) == 7, "the seven clicks were not all delivered")
        g.answer_prompt(NAME)

        changes = [c for c in g.area_changes() if c[0] < play + 0.5]
        texts = [t for t, quiet in changes if not quiet]
        check(len(texts) >= 1, f"no countdown text seen: {changes}")
        countdown = play - texts[0]
        t09, t_end = report_timing(g)
        ticks = [g.first(f"0{k}", after=t09 - 0.001) for k in range(9, 0, -1)] + [t_end]
        gaps = [b - a for a, b in zip(ticks, ticks[1:])]
        print(f"countdown (first text -> cleared): {countdown:.3f} s; "
              f"start key -> cleared: {play - g.key_time:.3f} s")
        print("clock tick gaps: " + " ".join(f"{x:.3f}" for x in gaps))
        check(abs(countdown - 3.0) <= TOLERANCE, f"countdown lasted {countdown:.3f} s, expected 3")
        check(abs(t_end - play - 10.0) <= TOLERANCE,
              f"play window lasted {t_end - play:.3f} s, expected 10")
        check(abs(t_end - t09 - 9.0) <= TOLERANCE,
              f"09 -> end took {t_end - t09:.3f} s, expected 9")
        check(all(abs(x - 1.0) <= TOLERANCE for x in gaps), f"uneven clock ticks {gaps}")
        check(g.prompt_seen > t_end, "the name prompt appeared before the game ended")
        stored = g.wait_stored()
        check(stored.get("Rec(1)") == "7", f"stored record {stored.get('Rec(1)')!r}, expected 7")
        check(s.read_display(s.screenshot(), "R1", "R2", "R3") == [0, 0, 7],
              "the record display does not show 007")


CASES = {
    "fast_game": fast_game,
    "paced_game": paced_game,
    "right_button_game": right_button_game,
    "play_window": play_window,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
