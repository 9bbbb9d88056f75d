#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The version item and the about window of zndr under a real X server, with real input."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from harness import Session, check, decode_digits, main, wait_until

ABOUT_TITLE = "ﾊﾞｰｼﾞｮﾝ情報"
ABOUT = f"^{ABOUT_TITLE}$"
FAILURE_BOX = "^zndr$"
HOME_PAGE = "https://velmora.example/"
MAIL = "mailto:zn@velmora.example"
VERSION_CLASS = "{67A0B1E5-D084-11D1-BA4F-444553540000}"

# About window, in client pixels (twips / 15).
OUTER_SIZE = (305, 223)            # 4575 x 3345 twips, frame included
TITLE_BOX = (16, 40, 265, 33)      # Label2
VERSION_BOX = (200, 74, 81, 15)    # Label4, from just below the title's box
VERSION_RIGHT = 281                # right edge of Label4: the text is right-aligned to it
HOME_LINK = (104, 112)             # Label5, top-left
MAIL_LINK = (104, 128)             # Label6, top-left
OK_CENTRE = (148, 180)             # Command1
LINK_HEIGHT = 12

# The files a copy of the program needs to run on its own.
PROGRAM_FILES = ("zndr", "VLVer.ocx", "zndr.hlp", "libzndrcomponent.so",
                 "zndr-regsvr")


def open_about(s):
    s.activate(s.window)
    s.key("alt+h", "v")
    return s.find_window(ABOUT, timeout=10)


def window_name(s, window):
    out = s.run(["xprop", "-id", str(window), "_NET_WM_NAME"])
    m = re.search(r'= "(.*)"$', out.strip())
    check(m is not None, f"the window 0x{window:x} has no _NET_WM_NAME: {out!r}")
    return m.group(1)


def ink_columns(image, origin, box, is_ink):
    """Client x of every column of box that holds at least one ink pixel."""
    ox, oy = origin
    bx, by, bw, bh = box
    return [x for x in range(bx, bx + bw)
            if any(is_ink(image.pixel(ox + x, oy + y)) for y in range(by, by + bh))]


def runs(columns):
    """Groups adjacent columns: one group per glyph, as none of these texts has touching ones."""
    groups = []
    for x in columns:
        if groups and x == groups[-1][-1] + 1:
            groups[-1].append(x)
        else:
            groups.append([x])
    return groups


def blue_ink(rgb):
    r, g, b = rgb
    return b - max(r, g) > 60


def dark_ink(rgb):
    return sum(rgb) < 400


def red_ink(rgb):
    r, g, b = rgb
    return r - max(g, b) > 100


def about_client(s, about):
    x, y, _, _ = s.window_geometry(about)
    return x, y


def press_ok(s, about):
    """Clicks OK with the mouse and waits for the about window to go."""
    x, y = about_client(s, about)
    s.inject("move", x + OK_CENTRE[0], y + OK_CENTRE[1], "press", 1, "release", 1)
    wait_until(lambda: not s.windows(ABOUT), 5, what="OK to close the about window")


def time_display(watcher):
    """Each reading of T1 T2 that differs from the one before, from a watcher on them; readings
    with a slot covered or unreadable are left out."""
    shown = []
    for _, values in watcher.snapshot():
        digits = decode_digits(values, ("T1", "T2"))
        text = "".join(map(str, digits))
        if all(d not in (None, "?") for d in digits) and (not shown or shown[-1] != text):
            shown.append(text)
    return shown


def about_over_game(opts):
    """Guards the version item during a game: the about window opens with the title and the
    version, and the game clock runs on behind it to the end of the game."""
    with Session(opts, "about-game") as s:
        s.activate(s.window)
        s.key("alt+g", "g")
        about = open_about(s)
        opened = time.monotonic()
        check(window_name(s, about) == ABOUT_TITLE,
              f"about window named {window_name(s, about)!r}")
        origin = about_client(s, about)
        img = s.screenshot()
        s.save_png("about", img)

        # The title "Zandor": six letters in the dark title colour, centred in its box.
        title = runs(ink_columns(img, origin, TITLE_BOX, dark_ink))
        check(title, "the title label is empty")
        centre = (title[0][0] + title[-1][-1]) / 2
        box_centre = TITLE_BOX[0] + (TITLE_BOX[2] - 1) / 2
        print(f"title: {len(title)} glyphs from x {title[0][0]} to {title[-1][-1]}")
        check(abs(centre - box_centre) <= 3, f"the title is centred at {centre}, not {box_centre}")
        # "Ver 1.01" in blue, the last glyph ending at the label's right edge. The design face's
        # "V" and "e" share a column of shading, so the text shows as six or seven runs of ink.
        version = runs(ink_columns(img, origin, VERSION_BOX, blue_ink))
        print(f"version: {len(version)} glyphs from x {version[0][0] if version else '-'} "
              f"to {version[-1][-1] if version else '-'}")
        check(len(version) in (6, 7) and version[-1][-1] - version[0][0] >= 45,
              f"the version label shows {len(version)} runs of ink, expected those of 'Ver 1.01'")
        # The last glyph's side bearing keeps its ink a few pixels short of the edge.
        check(VERSION_RIGHT - 8 <= version[-1][-1] < VERSION_RIGHT and version[0][0] > VERSION_BOX[0] + 8,
              f"the version text spans x {version[0][0]} to {version[-1][-1]}, not right-aligned "
              f"to {VERSION_RIGHT}")

        # The time display goes on behind the modal window, and the game ends while it is open.
        # Watched pixel by pixel: whole screenshots came too slowly under load to see each second.
        watcher = s.watch(17000, slots=("T1", "T2"))

        def ended():
            shown = time_display(watcher)
            return "01" in shown and shown[-1] == "10"
        wait_until(ended, 16, interval=0.1, what="the game to end behind the about window")
        watcher.stop()
        shown = time_display(watcher)
        print(f"time display behind the about window: {' '.join(shown)} "
              f"(over {time.monotonic() - opened:.1f} s)")
        counting = [t for t in shown if t != "10"]
        check(len(counting) >= 8 and counting == sorted(counting, reverse=True),
              f"the time display did not count down behind the about window: {shown}")
        check(s.windows(ABOUT) == [about], "the about window closed when the game ended")

        press_ok(s, about)
        check(s.alive(), "the program ended with the about window")


def click_link(s, origin, link):
    """Presses and releases the left button over a link; returns whether it showed red while
    pressed and whether the red had gone after the release."""
    x, y = origin[0] + link[0] + 20, origin[1] + link[1] + LINK_HEIGHT // 2
    box = (link[0], link[1], 120, LINK_HEIGHT + 4)
    s.inject("move", x, y, "press", 1)
    red_pressed = wait_until(lambda: ink_columns(s.screenshot(), origin, box, red_ink), 3,
                             what="the pressed link to turn red")
    s.inject("release", 1)
    wait_until(lambda: not ink_columns(s.screenshot(), origin, box, red_ink), 3,
               what="the released link to leave red")
    return bool(red_pressed)


def about_links(opts):
    """Guards the links: real clicks hand exactly the home page and the mailto address to the
    desktop's opener, and the window stays open without a message."""
    fake = tempfile.mkdtemp(prefix="zndr-e2e-opener-")
    try:
        calls = os.path.join(fake, "calls")
        script = os.path.join(fake, "xdg-open")
        with open(script, "w") as f:
            f.write(f'#!/bin/sh\nfor a in "$@"; do printf "%s\\n" "$a" >> "{calls}"; done\n')
        os.chmod(script, 0o755)

        def opened():
            if not os.path.exists(calls):
                return []
            with open(calls) as f:
                return f.read().splitlines()

        with Session(opts, "about-links", path=[fake]) as s:
            about = open_about(s)
            origin = about_client(s, about)
            for link, expected in [(HOME_LINK, [HOME_PAGE]), (MAIL_LINK, [HOME_PAGE, MAIL])]:
                click_link(s, origin, link)
                wait_until(lambda: len(opened()) >= len(expected), 5,
                           what=f"the opener to be called with {expected[-1]}")
                check(opened() == expected, f"the opener got {opened()}, expected {expected}")
            time.sleep(0.5)  # nothing else may follow
            check(opened() == [HOME_PAGE, MAIL], f"the opener got {opened()}")
            check(s.windows(ABOUT) == [about], "the about window closed after the link clicks")
            check(not s.windows(FAILURE_BOX), "a message appeared after the link clicks")
            s.save_png("links")
    finally:
        shutil.rmtree(fake, ignore_errors=True)


def outer_size(s, window):
    _, _, w, h = s.window_geometry(window)
    out = s.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"])
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    check(m is not None, f"the window manager set no frame extents: {out!r}")
    left, right, top, bottom = map(int, m.groups())
    return (w + left + right, h + top + bottom), (w, h)


def about_size_hold(opts):
    """Guards the size hold: the outer size is 4575 x 3345 twips and stays so when a resize is
    asked for, without the window resizing itself over and over."""
    with Session(opts, "about-size") as s:
        about = open_about(s)
        outer, client = wait_until(lambda: outer_size(s, about), 5, what="the frame extents")
        print(f"about window outer {outer}, client {client}")
        check(outer == OUTER_SIZE, f"outer size {outer}, expected {OUTER_SIZE}")
        for w, h in [(600, 400), (120, 80)]:
            s.run(["xdotool", "windowsize", str(about), str(w), str(h)])
            time.sleep(0.5)
            after = [outer_size(s, about) for _ in range(3) if time.sleep(0.2) is None]
            print(f"after a request for {w} x {h}: {after}")
            check(all(a == (outer, client) for a in after),
                  f"after a request for {w} x {h} the sizes are {after}, expected {(outer, client)}")
        check(s.windows(ABOUT) == [about] and s.alive(), "the about window or the program went away")


def mapped(pid, name):
    with open(f"/proc/{pid}/maps") as f:
        return sorted({line.split()[-1] for line in f if line.rstrip().endswith("/" + name)})


def copied_folder(opts, tmp):
    """A copy of a copy of the program whose first copy, registered in its own folder's
    machine-wide layer as a build registers itself, is gone."""
    first, second = os.path.join(tmp, "first"), os.path.join(tmp, "second")
    os.makedirs(first)
    for name in PROGRAM_FILES:
        shutil.copy2(os.path.join(opts.bin, name), first)
    subprocess.run([os.path.join(first, "zndr-regsvr"), "--machine", os.path.join(first, "VLVer.ocx")],
                   check=True, timeout=30, env=dict(os.environ, HOME=tmp, XDG_CONFIG_HOME=tmp))
    shutil.copytree(first, second, symlinks=True)
    shutil.rmtree(first)
    return second


# First starts on an account that never ran the game: how the program folder is made.
FIRST_CONTACTS = [
    ("build tree", lambda opts, tmp: opts.bin),
    ("copied folder, original gone", copied_folder),
]


def first_contact(opts):
    """Guards the first start of any copy: the version item opens the about window at once,
    with the control library of the program's own folder, and no failure is reported."""
    for label, make in FIRST_CONTACTS:
        tmp = tempfile.mkdtemp(prefix="zndr-e2e-copy-")
        try:
            folder = make(opts, tmp)
            with Session(opts, "first-contact", bin=folder, start=False) as s:
                check(not os.listdir(s.home) and not os.listdir(s.config), "the home is not empty")
                s.start()
                own = os.path.realpath(os.path.join(folder, "libzndrcomponent.so"))
                check(mapped(s.program.pid, "libzndrcomponent.so") == [own],
                      f"{label}: the program runs with {mapped(s.program.pid, 'libzndrcomponent.so')}")
                about = open_about(s)
                check(window_name(s, about) == ABOUT_TITLE, f"{label}: no about window")
                check(not s.windows(FAILURE_BOX), f"{label}: a failure was reported")
                libs = mapped(s.program.pid, "VLVer.ocx")
                print(f"{label}: about window from {libs}", flush=True)
                check(libs == [os.path.realpath(os.path.join(folder, "VLVer.ocx"))],
                      f"{label}: the about window came from {libs}")
                press_ok(s, about)
        finally:
            shutil.rmtree(tmp, ignore_errors=True)


def registration_kept(opts):
    """Guards a start that finds the registration as the start before it left it: the control
    library stays unloaded until the version item, which then opens the about window with it."""
    own = os.path.realpath(os.path.join(opts.bin, "VLVer.ocx"))
    with Session(opts, "registration-kept", start=False) as s:
        for start in (1, 2, 3):
            s.start()
            libs = mapped(s.program.pid, "VLVer.ocx")
            print(f"start {start}: VLVer.ocx mapped from {libs}", flush=True)
            if start == 1:
                check(libs == [own], f"the first start registered with {libs}")
            if start < 3:
                s.stop()
                # File times tell changes apart only across their tick.
                time.sleep(0.2)
        check(libs == [], f"an unchanged start loaded {libs}")
        about = open_about(s)
        check(window_name(s, about) == ABOUT_TITLE, "no about window")
        check(mapped(s.program.pid, "VLVer.ocx") == [own],
              f"the about window came from {mapped(s.program.pid, 'VLVer.ocx')}")
        check(not s.windows(FAILURE_BOX), "a failure was reported")
        press_ok(s, about)


CASES = {
    "about_over_game": about_over_game,
    "about_links": about_links,
    "about_size_hold": about_size_hold,
    "first_contact": first_contact,
    "registration_kept": registration_kept,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
