#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What the window manager lets the player do with each of zndr's windows."""

import re
import sys
import time

from harness import Session, cardinals, check, hexcolour, main, wait_until

WINDOWS = (
    # title, keys that open it, actions it must allow, actions it must not
    ("^ｵﾌﾟｼｮﾝ$", ("alt+o", "s"), {"CLOSE", "MOVE"}, {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"}),
    ("^ﾊﾞｰｼﾞｮﾝ情報$", ("alt+h", "v"), {"CLOSE", "MOVE"}, {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"}),
)


def allowed(s, window):
    out = s.run(["xprop", "-id", str(window), "_NET_WM_ALLOWED_ACTIONS"], check=False)
    return set(re.findall(r"_NET_WM_ACTION_(\w+)", out))


def transient_for(s, window):
    out = s.run(["xprop", "-id", str(window), "WM_TRANSIENT_FOR"], check=False)
    m = re.search(r"window id # (0x[0-9a-f]+)", out)
    return int(m.group(1), 16) if m else None


def check_actions(title, actions, wanted, refused):
    print(f"{title}: {sorted(actions)}")
    check(wanted <= actions, f"{title} lacks {sorted(wanted - actions)}")
    check(not (refused & actions), f"{title} allows {sorted(refused & actions)}")


def check_allowed_actions(opts, wm):
    """The main window minimizes and closes; the options and about windows have a title bar,
    only close, and stay above the main window."""
    with Session(opts, f"allowed-actions-{wm}", wm=wm) as s:
        check_actions("Zandor", allowed(s, s.window), {"CLOSE", "MINIMIZE", "MOVE"},
                      {"MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"})
        for title, keys, wanted, refused in WINDOWS:
            s.activate(s.window)
            s.key(*keys)
            window = s.find_window(title, timeout=10)
            actions = wait_until(lambda: allowed(s, window), 5, what=f"the actions of {title}")
            check_actions(title, actions, wanted, refused)
            frame = cardinals(s, window, "_NET_FRAME_EXTENTS")
            check(frame is not None and frame[2] > 0, f"{title} has no title bar: frame {frame}")
            check(transient_for(s, window) == s.window,
                  f"{title} is transient for {transient_for(s, window)}, not the main window 0x{s.window:x}")
            s.save_png(title.strip("^$"))
            s.close_via_wm(window)
            wait_until(lambda: not s.windows(title), 5, what=f"the window {title} to close")
        check(s.alive(), "the program ended")


def allowed_actions(opts):
    check_allowed_actions(opts, "openbox")


def allowed_actions_gnome(opts):
    """GNOME's window manager draws no title bar on a window typed as a toolbar."""
    check_allowed_actions(opts, "mutter")


# The Motif hints' bits that window managers draw buttons from.
MWM_FUNC = {"MINIMIZE": 0x08, "MAXIMIZE": 0x10, "CLOSE": 0x20}
MWM_DECOR = {"MINIMIZE": 0x20, "MAXIMIZE": 0x40}

BUTTON_WINDOWS = (
    # title, keys that open it (none: the main window), buttons of the design
    ("^Zandor$", (), {"iconify", "close"}),
    ("^ｵﾌﾟｼｮﾝ$", ("alt+o", "s"), {"close"}),
    ("^ﾊﾞｰｼﾞｮﾝ情報$", ("alt+h", "v"), {"close"}),
)


def size_hints(s, window):
    out = s.run(["xprop", "-id", str(window), "WM_NORMAL_HINTS"], check=False)
    def size(kind):
        m = re.search(rf"program specified {kind} size: (\d+) by (\d+)", out)
        return (int(m.group(1)), int(m.group(2))) if m else None
    return size("minimum"), size("maximum")


def motif_hints(s, window):
    out = s.run(["xprop", "-id", str(window), "_MOTIF_WM_HINTS"], check=False)
    m = re.search(r"= (0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+)", out)
    check(m is not None, f"window 0x{window:x} carries no Motif hints: {out.strip()}")
    return tuple(int(v, 16) for v in m.groups())


def check_hints(s, title, window, buttons):
    """What openbox reads when it manages the window: a minimum size equal to the maximum
    (its one way to turn maximize off) and Motif bits that offer exactly the design's buttons."""
    x, y, w, h = s.window_geometry(window)
    least, most = size_hints(s, window)
    print(f"{title}: {w} x {h}, minimum {least}, maximum {most}")
    check(least == most == (w, h), f"{title} may be resized: minimum {least}, maximum {most}, size {w} x {h}")
    flags, functions, decorations = motif_hints(s, window)
    print(f"{title}: Motif flags 0x{flags:x}, functions 0x{functions:x}, decorations 0x{decorations:x}")
    check(flags & 0x3 == 0x3, f"{title}: Motif hints set no functions or decorations (flags 0x{flags:x})")
    wanted = {"MINIMIZE"} if "iconify" in buttons else set()
    for name, bit in MWM_FUNC.items():
        offered = name in wanted or name == "CLOSE"
        check(bool(functions & bit) == offered, f"{title}: Motif function {name} is {'off' if offered else 'on'}")
    for name, bit in MWM_DECOR.items():
        offered = name in wanted
        check(bool(decorations & bit) == offered, f"{title}: Motif decoration {name} is {'off' if offered else 'on'}")


def boxes(image, left, top, right, bottom):
    """The square button outlines drawn in a title bar, left to right, as (x, y, side)."""
    found = []
    for y in range(top, bottom):
        x = left
        while x < right:
            colour = image.pixel(x, y)
            end = x
            while end < right and image.pixel(end, y) == colour:
                end += 1
            side = end - x
            if 8 <= side <= bottom - top and y + side <= bottom and all(
                    image.pixel(x, y + d) == colour and image.pixel(end - 1, y + d) == colour
                    and image.pixel(x + d, y + side - 1) == colour for d in range(side)) \
                    and not any(bx <= x < bx + bs for bx, _, bs in found):
                found.append((x, y, side))
            x = max(end, x + 1)
    return sorted(found)


def glyph(image, box):
    """Which button a box shows, from its picture: a bar (iconify), a frame (maximize) or a
    cross (close). The picture is the lightest colour inside the outline."""
    x, y, side = box
    inner = [(i, j) for j in range(y + 1, y + side - 1) for i in range(x + 1, x + side - 1)]
    light = max(min(image.pixel(i, j)) for i, j in inner)
    ink = {(i, j) for i, j in inner if min(image.pixel(i, j)) == light}
    xs = [i for i, _ in ink]
    ys = [j for _, j in ink]
    wide, high = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
    centre = ((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)
    if high * 2 < wide:
        return "iconify"
    return "close" if centre in ink else "maximize"


def title_bar(s, window):
    """The screenshot and the button boxes of the window's title bar; None before the window
    manager has drawn any, or while the window is inactive (its buttons then have a light face
    that the glyphs do not stand out from)."""
    x, y, w, h = s.window_geometry(window)
    frame = cardinals(s, window, "_NET_FRAME_EXTENTS")
    active = s.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], check=False)
    if frame is None or f"0x{window:x}" not in active:
        return None
    left, right, top, _ = frame
    image = s.screenshot()
    drawn = boxes(image, x - left, y - top, x + w + right, y)
    return (image, drawn) if drawn else None


def press_stays_normal(s, title, window, box):
    """Presses a button and watches for a second that the window keeps its size and state."""
    x, y, side = box
    before = s.window_geometry(window)
    s.inject("move", x + side // 2, y + side // 2, "press", 1, "release", 1, "move", 0, 0)
    deadline = time.monotonic() + 1
    while time.monotonic() < deadline:
        state = s.run(["xprop", "-id", str(window), "_NET_WM_STATE"], check=False)
        check("MAXIMIZED" not in state and "FULLSCREEN" not in state, f"{title}: a press made it {state.strip()}")
        check(s.window_geometry(window) == before, f"{title}: a press changed {before} to {s.window_geometry(window)}")


def title_bar_buttons(opts):
    """Guards against title-bar buttons the designs turn off: the main window has minimize and
    close, the options and about windows close only, and none offers maximize. Read from the
    hints openbox manages each window by and from the title bar it draws; the one button it may
    draw beyond those is its disabled maximize, and pressing that must change nothing."""
    with Session(opts, "title-bar-buttons") as s:
        for title, keys, buttons in BUTTON_WINDOWS:
            window = s.window
            if keys:
                s.activate(s.window)
                s.key(*keys)
                window = s.find_window(title, timeout=10)
            s.activate(window)
            check_hints(s, title, window, buttons)
            image, drawn = wait_until(lambda: title_bar(s, window), 5, what=f"the title bar of {title}")
            shown = [glyph(image, box) for box in drawn]
            print(f"{title}: title bar shows {shown}, outlined {hexcolour(image.pixel(*drawn[0][:2]))}")
            s.save_png("title-" + title.strip("^$"), image)
            check(buttons <= set(shown), f"{title} shows {shown}, not all of {sorted(buttons)}")
            # openbox draws a disabled button where leaving it out would move the buttons
            # beside it: with its stock layout, a maximize between minimize and close.
            placeholders = [box for kind, box in zip(shown, drawn) if kind not in buttons]
            check(all(kind in buttons or kind == "maximize" for kind in shown)
                  and (not placeholders or "iconify" in buttons),
                  f"{title} shows {shown}, beyond its design's {sorted(buttons)}")
            for box in placeholders:
                press_stays_normal(s, title, window, box)
            if keys:
                s.close_via_wm(window)
                wait_until(lambda: not s.windows(title), 5, what=f"the window {title} to close")
        check(s.alive(), "the program ended")


CASES = {"allowed_actions": allowed_actions, "allowed_actions_gnome": allowed_actions_gnome,
         "title_bar_buttons": title_bar_buttons}

if __name__ == "__main__":
    sys.exit(main(CASES))
