#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Start-up and exit of zndr under a real X server and window manager."""

import sys
import time

from harness import (CLIENT_HEIGHT, CLIENT_WIDTH, EXIT_TITLE, Session, check, main,
                     wait_until)

BLACK = (0, 0, 0)


def first_start(opts):
    """Guards the window design: size, panels and the idle displays with nothing stored."""
    with Session(opts, "first-start") as s:
        x, y, w, h = s.win_rect
        print(f"window 0x{s.window:x} at {x},{y} size {w} x {h}; client area from {s.client}")
        check(w == CLIENT_WIDTH, f"window width {w}, expected {CLIENT_WIDTH}")
        check(h > CLIENT_HEIGHT, f"window height {h} leaves no room for the menu bar")
        img = s.screenshot()
        s.save_png("idle", img)

        # Points inside the two black panels (clear of labels and digits), then points just
        # outside them where the window background must show.
        inside = [(0, 0), (367, 0), (0, 80), (367, 80), (60, 40), (250, 40), (355, 75),
                  (368, 0), (536, 0), (368, 81), (368, 212), (536, 212), (368, 231),
                  (536, 231), (536, 120), (400, 100)]
        for cx, cy in inside:
            rgb = s.client_pixel(img, cx, cy)
            check(rgb == BLACK, f"client ({cx}, {cy}) is {rgb}, expected the black panel")
        face = s.client_pixel(img, 0, 81)
        check(face != BLACK, "the left panel reaches below 81 px")
        for cx, cy in [(367, 81), (200, 81), (0, 231), (367, 231), (60, 120), (340, 200)]:
            rgb = s.client_pixel(img, cx, cy)
            check(rgb == face, f"client ({cx}, {cy}) is {rgb}, expected the window "
                               f"background {face}")
        # The row above the client area belongs to the menu bar, not to the panels.
        menu_row = [s.client_pixel(img, cx, -1) for cx in (0, 200, 368, 536)]
        check(all(rgb != BLACK for rgb in menu_row),
              f"the black panels start above the client area: {menu_row}")

        check(s.read_display(img, "C1", "C2", "C3") == [0, 0, 0], "count display is not 000")
        check(s.read_display(img, "T1", "T2") == [1, 0], "time display is not 10")
        check(s.read_display(img, "R1", "R2", "R3") == [None, None, None],
              "the record display shows digits with nothing stored")
        check(s.alive(), "the program ended")


# Stored best record -> what R1, R2, R3 show at start-up.
RECORDS = [
    ("57", [None, 5, 7]),      # two digits leave the hundreds slot without a picture
    ("305", [3, 0, 5]),
    ("1000", [None, None, None]),
]


def stored_record(opts):
    """Guards the reading of the stored record at start-up and the three-digit rule on screen."""
    for text, expected in RECORDS:
        settings = f"[Zandor]\nRec%281%29={text}\nRnk%281%29=Alice\n"
        with Session(opts, f"record-{text}", settings=settings) as s:
            img = s.screenshot()
            got = s.read_display(img, "R1", "R2", "R3")
            check(got == expected, f"stored record {text} shows {got}, expected {expected}")
            check(s.read_display(img, "C1", "C2", "C3", "T1", "T2") == [0, 0, 0, 1, 0],
                  "count and time displays are not 000 and 10")


def ask_close(s, how):
    if how == "wm":
        s.close_via_wm(s.window)
    elif how == "alt-f4":
        s.activate(s.window)
        s.key("alt+F4")
    elif how == "menu":
        s.activate(s.window)
        s.key("alt+g", "e")
    else:
        raise ValueError(how)
    return s.find_window(f"^{EXIT_TITLE.replace('?', '[?]')}$", timeout=5)


def exit_refused(opts):
    """Guards No: every way of asking to close keeps the window, its displays and the game."""
    settings = "[Zandor]\nRec%281%29=57\n"
    with Session(opts, "exit-refused", settings=settings) as s:
        s.activate(s.window)
        s.key("alt+g", "g")  # start a game: a refused exit must not disturb it
        started = time.monotonic()
        for how, answer in [("wm", "n"), ("alt-f4", "Escape"), ("menu", "n")]:
            box = ask_close(s, how)
            s.activate(box)
            s.key(answer)
            wait_until(lambda: not s.windows(f"^{EXIT_TITLE.replace('?', '[?]')}$"), 5,
                       what=f"the exit question to close after {answer} ({how})")
            check(s.alive(), f"the program ended after {answer} to the question ({how})")
            check(s.windows("^Zandor$") == [s.window], "the main window is gone")
        # The countdown went on meanwhile: the clock ticks from five seconds after the start.
        def ticking():
            t1, t2 = s.read_display(s.screenshot(), "T1", "T2")
            return t1 == 0 and t2 in range(1, 10)
        wait_until(ticking, 8, what="the game clock to tick after the refused exits")
        print(f"clock ticking {time.monotonic() - started:.1f} s after the start command")
        img = s.screenshot()
        check(s.read_display(img, "R1", "R2", "R3") == [None, 5, 7], "the record display changed")
        s.key("alt+g", "s")  # stop the game: back to idle, the window still answers
        wait_until(lambda: s.read_display(s.screenshot(), "T1", "T2") == [1, 0], 5,
                   what="the stop command to show 10")


# How the close is asked, the key that answers Yes.
CONFIRMATIONS = [("wm", "y"), ("menu", "Return"), ("alt-f4", "y")]


def exit_confirmed(opts):
    """Guards Yes: the program ends at once with status 0 and stores nothing."""
    for how, answer in CONFIRMATIONS:
        with Session(opts, f"exit-{how}") as s:
            box = ask_close(s, how)
            s.activate(box)
            asked = time.monotonic()
            s.key(answer)
            try:
                status = s.program.wait(timeout=5)
            except Exception:
                check(False, f"the program still runs 5 s after Yes ({how}, {answer})")
            took = time.monotonic() - asked
            print(f"{how}: ended {took * 1000:.0f} ms after the answer, status {status}")
            check(status == 0, f"exit status {status} after Yes ({how}), expected 0")
            check(s.stored() == {}, f"something was stored on exit: {s.stored()}")


CASES = {
    "first_start": first_start,
    "stored_record": stored_record,
    "exit_refused": exit_refused,
    "exit_confirmed": exit_confirmed,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
