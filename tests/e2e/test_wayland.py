#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""zndr natively on Wayland with the program's own title bars, under weston and GNOME's mutter, and on
weston's XWayland."""

import re
import sys
import time

from harness import BUTTON_RECT, CLIENT_WIDTH, PROMPT_TITLE, TestFailure, accessibility_env, check, main, wait_until
from wayland import BACKGROUND, WaylandSession, changed_box

# Our own title bar on Wayland, as a screen reader names it and its buttons.
TITLE_BAR = "タイトル バー"
CLOSE, MINIMIZE = "閉じる", "最小化"
FACE = (0xEF, 0xEF, 0xEF)


def main_rect(s):
    """The main window with its title bar and menu bar, a little generously."""
    x, y = s.client
    return x - 8, y - 56, CLIENT_WIDTH + 16, 232 + 64


def choose(s, menu, item):
    """Chooses a menu item by keys, Alt+menu then item. The program's Wayland log must be on."""
    seen = len(program_output(s))
    # The keys stay down until the compositor has answered the menu: weston and mutter take a menu
    # only with the serial of the last key event they sent, and close at once one asked for after a
    # later key, as a loaded machine made the program do.
    s.run(["xdotool", "keydown", "alt", "keydown", menu])
    answer = wait_until(lambda: re.search(r"xdg_popup@\d+\.(configure|popup_done)\(", program_output(s)[seen:]),
                        10, interval=0.005, what=f"the compositor's answer to the menu of alt+{menu}")
    s.run(["xdotool", "keyup", menu, "keyup", "alt"])
    check(answer.group(1) == "configure", f"the compositor closed the menu of alt+{menu} at once")
    s.run(["xdotool", "key", item])


def open_window(s, menu, item):
    """Opens a window of the program by keys from its menu, Alt+menu then item; returns its box on
    screen and a picture from before it opened. The program's Wayland log must be on."""
    # weston gives the keyboard to no window after one closes: a click on the face gives it back.
    s.click(s.client[0] + 20, s.client[1] + 200)
    s.park_pointer()
    before = s.screenshot()
    choose(s, menu, item)

    def shown():
        box = changed_box(before, s.screenshot(), exclude=main_rect(s))
        return box if box and box[2] > 100 and box[3] > 100 else None
    box = wait_until(shown, 10, interval=0.2, what=f"a window opened by alt+{menu} {item}")
    box = changed_box(before, s.settled(), exclude=main_rect(s)) or box
    print(f"window opened by alt+{menu} {item} at {box}")
    return box, before


def same_below_title(a, b, box):
    """Whether two pictures agree on a window's box below its title bar (30 rows, or more)."""
    x, y, w, h = box
    return all(a.rgb[(row * a.width + x) * 3:(row * a.width + x + w) * 3]
               == b.rgb[(row * b.width + x) * 3:(row * b.width + x + w) * 3]
               for row in range(y + 30, y + h))


def still_running(s, what):
    # A frame drawn after the press is what a broken maximize dies of: make the main window draw.
    s.key("alt+g")
    s.key("Escape")
    def reads_000():
        try:
            return s.read_display(s.screenshot(), "C1", "C2", "C3") == [0, 0, 0]
        except TestFailure:  # the menu, still closing, over the digits
            return False
    wait_until(reads_000, 5, what=f"the count display after {what}")
    check(s.alive(), f"the program ended after {what}: status {s.program.returncode}")


def title_bar(s, title):
    """The buttons of a window's title bar by name, each with its box in the window."""
    import pyatspi
    window = wait_until(lambda: accessible_window(s, title), 10, interval=0.2,
                        what=f"the {title} window on the accessibility bus")
    bar = wait_until(lambda: find_accessible(window, lambda n: n.name == TITLE_BAR), 10, interval=0.2,
                     what=f"the title bar of the {title} window")
    buttons = {}
    for i in range(bar.childCount):
        button = bar.getChildAtIndex(i)
        e = button.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        buttons[button.name] = (e.x, e.y, e.width, e.height)
    print(f"{title}: title-bar buttons {buttons}")
    return buttons


def compositor_asks(s, what, shown, same):
    """Has weston maximize and then full-screen the focused window by its own keys; after each
    the window must be as it was."""
    for keys, asked in (("super+shift+m", "a maximize"), ("super+shift+f", "a full screen")):
        s.key(keys)
        wait_until(lambda: same(s.screenshot()) or not s.alive(), 5, interval=0.1,
                   what=f"the {what} as it was after {asked} from the compositor")
        check(s.alive(), f"the program ended after {asked} of the {what} from the compositor")


def main_window_limits(log):
    """From the program's Wayland requests (WAYLAND_DEBUG=client): the main window's size limits
    as it was mapped, and every upper limit it set afterwards."""
    surface = re.search(r"get_xdg_surface\(new id xdg_surface@\d+, wl_surface@(\d+)\)", log).group(1)
    toplevel = re.search(r"get_toplevel\(new id xdg_toplevel@(\d+)\)", log).group(1)
    limits, mapped, later = {}, None, []
    attached = False
    for line in log.splitlines():
        if m := re.search(rf"xdg_toplevel@{toplevel}\.set_(min|max)_size\((\d+), (\d+)\)", line):
            limits[m.group(1)] = (int(m.group(2)), int(m.group(3)))
            if mapped is not None and m.group(1) == "max":
                later.append(limits["max"])
        elif re.search(rf"wl_surface@{surface}\.attach\(wl_buffer@", line):
            attached = True
        elif attached and mapped is None and f"wl_surface@{surface}.commit()" in line:
            mapped = dict(limits)
    return mapped, later


def wayland_maximize(opts):
    """Guards the windows against a maximize on Wayland. Qt's own title bar offers one on every
    window, so ours offers none: the main window has minimize and close, the options and about
    windows close only, and those close. A maximize, full screen or resize that the compositor
    makes by its own keys leaves each window running at its design size."""
    with WaylandSession(opts, "wl-title-bars", env=dict(accessibility_env(), WAYLAND_DEBUG="client")) as s:
        # Compositors that float fixed-size windows instead of tiling them decide at the map.
        def lifted():
            mapped, later = main_window_limits(program_output(s))
            return (mapped, later) if (0, 0) in later else None
        mapped, later = wait_until(lifted, 5, interval=0.1, what="the main window to drop its upper size limit after its map")
        print(f"main window mapped with limits {mapped}, upper limits after: {later}")
        check(mapped.get("min") == mapped.get("max") and mapped["min"] != (0, 0),
              f"the main window was mapped with limits {mapped}, not a fixed size")
        main_buttons = title_bar(s, "Zandor")
        check(sorted(main_buttons) == sorted([CLOSE, MINIMIZE]), f"the main window's title bar offers {list(main_buttons)}")
        origin = s.client
        s.click(origin[0] + 20, origin[1] + 200)  # the keyboard to the main window
        s.park_pointer()
        shown = s.settled()
        compositor_asks(s, "main window", shown, lambda now: now.rgb == shown.rgb)
        grip = (origin[0] + 500, origin[1] + 200)
        s.run(["xdotool", "mousemove", *map(str, grip), "keydown", "super", "sleep", "0.1", "mousedown", "3",
               "sleep", "0.1", "mousemove", str(grip[0] + 100), str(grip[1] + 80), "sleep", "0.2",
               "mousemove", str(grip[0] + 200), str(grip[1] + 150), "sleep", "0.2", "mouseup", "3", "keyup", "super"])
        s.park_pointer()
        wait_until(lambda: s.screenshot().rgb == shown.rgb, 5, interval=0.1,
                   what="the main window as it was after a resize from the compositor")
        still_running(s, "the main window's maximize, full screen and resize")
        for keys, title in ((("o", "s"), "ｵﾌﾟｼｮﾝ"), (("h", "v"), "ﾊﾞｰｼﾞｮﾝ情報")):
            box, desktop = open_window(s, *keys)
            buttons = title_bar(s, title)
            check(list(buttons) == [CLOSE], f"the {title} window's title bar offers {list(buttons)}")
            opened = s.screenshot()
            compositor_asks(s, f"{title} window", opened, lambda now: same_below_title(opened, now, box))
            x, y, w, h = buttons[CLOSE]
            s.click(box[0] + x + w // 2, box[1] + y + h // 2)
            s.park_pointer()
            wait_until(lambda: same_below_title(desktop, s.screenshot(), box), 5,
                       what=f"the {title} window to close by its close button")
        still_running(s, "both windows")


def wayland_modal_on_top(opts):
    """Guards the transient parent: a click on the main window leaves the modal options window
    above it."""
    with WaylandSession(opts, "wl-modal", env=dict(WAYLAND_DEBUG="client")) as s:
        box, _ = open_window(s, "o", "s")
        # Lay the window over the black right panel, where the main window would show through.
        target = (s.client[0] + 290, s.client[1] + 20)
        grip = (box[0] + 40, box[1] + 8)
        s.drag(grip, (grip[0] + target[0] - box[0], grip[1] + target[1] - box[1]))
        probe = (target[0] + box[2] // 2, target[1] + box[3] // 2 + 20)
        wait_until(lambda: s.screenshot().pixel(*probe) == FACE, 5, interval=0.1,
                   what="the options window over the right panel")
        s.save_png("dragged")
        s.click(s.client[0] + 20, s.client[1] + 200)
        s.park_pointer()
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            colour = s.screenshot().pixel(*probe)
            if colour != FACE:
                s.save_png("covered")
                raise TestFailure(f"after a click on the main window, {probe} shows {colour}: "
                                  "the main window is above the options window")
        s.save_png("after-click")
        s.key("Tab", "Return")
        wait_until(lambda: s.screenshot().pixel(*probe) == (0, 0, 0), 5,
                   what="the options window to close on Enter")
        check(s.alive(), "the program ended")


def wayland_modal_minimize(opts):
    """Guards the modal options window against being minimized away: it offers no minimize, and
    the main window's minimize does nothing while the options window is open."""
    with WaylandSession(opts, "wl-minimize", env=dict(accessibility_env(), WAYLAND_DEBUG="client")) as s:
        main_buttons = title_bar(s, "Zandor")
        origin = s.client
        box, desktop = open_window(s, "o", "s")
        check(MINIMIZE not in title_bar(s, "ｵﾌﾟｼｮﾝ"), "the options window offers a minimize")
        shown = s.screenshot()
        # The window's top edge lies above the client area, past menu bar and title bar.
        top = origin[1]
        while top > 0 and shown.pixel(origin[0] + 5, top - 1) != BACKGROUND:
            top -= 1
        x, y, w, h = main_buttons[MINIMIZE]
        s.click(origin[0] + x + w // 2, top + y + h // 2)
        s.park_pointer()
        time.sleep(0.5)
        now = s.screenshot()
        check(s.find_client(now) == origin, "the main window went away on its minimize with the options window open")
        check(same_below_title(shown, now, box), "the options window changed on the main window's minimize")
        s.key("Tab", "Return")
        wait_until(lambda: s.stored().get("MouseSet") == "Left", 5, what="OK of the options window")
        check(s.alive(), "the program ended")


def keyboard_entries(s):
    """How often the compositor has given the program's windows the keyboard (WAYLAND_DEBUG=client)."""
    return len(re.findall(r"wl_keyboard@\d+\.enter\(", program_output(s)))


def program_output(s):
    """What the program has written so far, its Wayland log included."""
    with open(s.program_log, encoding="utf-8", errors="replace") as f:
        return f.read()


def wayland_game(opts, compositor="weston"):
    """Guards a whole game natively under Wayland: countdown, clicks, name prompt, record. Under
    GNOME's mutter one more click lands on the main window once the prompt is up, as the player's
    last clicks do: mutter gives that window the keyboard, and the prompt must get it back."""
    env = dict(accessibility_env(), WAYLAND_DEBUG="client")
    with WaylandSession(opts, f"wl-game-{compositor}", compositor=compositor, env=env) as s:
        img = s.screenshot()
        check(s.read_display(img, "C1", "C2", "C3") == [0, 0, 0], "count display is not 000")
        check(s.read_display(img, "T1", "T2") == [1, 0], "time display is not 10")
        # Qt takes a menu's keys only once the window is active, a round trip after the
        # compositor has given it the keyboard.
        wait_until(lambda: window_active(s, "Zandor"), 10, interval=0.05, what="the main window, active")
        choose(s, "g", "g")
        bx, by, bw, bh = BUTTON_RECT
        centre = s.to_root(bx + bw // 2, by + bh // 2)

        def enabled():
            # The caption turns from grey to black when play begins.
            image = s.screenshot()
            return any(sum(image.pixel(centre[0] + dx, centre[1] + dy)) < 150
                       for dx in range(-30, 30) for dy in range(-4, 5))
        # The pointer goes over the button only once play has begun: its dark arrow over the
        # caption would pass for the enabled caption.
        wait_until(enabled, 10, interval=0.1, what="Click Me to be enabled")
        s.point_at(*centre)
        s.run(["xdotool", "click", "--repeat", "7", "--delay", "120", "1"])
        shown = []

        def counted():
            shown[:] = s.read_display(s.screenshot(), "C1", "C2", "C3")
            return None not in shown and shown != [0, 0, 0]
        wait_until(counted, 5, interval=0.1, what="the count display to show the clicks")
        # The prompt opens centred over the main window; the screen reader's view finds it.
        wait_until(lambda: window_active(s, PROMPT_TITLE), 15, interval=0.2, what="the name prompt, active")
        if compositor == "mutter":
            # On the button, held until the keyboard has gone to the main window and come back:
            # mutter grants a request for the keyboard that names a press, not its release, and a
            # player's press lasts long enough for the program to ask. Qt makes a window active
            # only after a round trip to the compositor, and takes a press within that trip, back
            # and forth, for no change at all: the press comes once the prompt has been active a while.
            time.sleep(0.5)
            entries = keyboard_entries(s)
            s.run(["xdotool", "mousemove", str(centre[0]), str(centre[1]), "mousedown", "1"])
            try:
                wait_until(lambda: keyboard_entries(s) >= entries + 2, 5, interval=0.1,
                           what="the keyboard back at the name prompt after a click on the main window")
            finally:
                s.run(["xdotool", "mouseup", "1"])
        s.type_text("Wayland")
        s.key("Return")
        def reads(*slots):
            try:
                return s.read_display(s.screenshot(), *slots)
            except TestFailure:  # a window still over the digits
                return None
        wait_until(lambda: reads("T1", "T2") == [1, 0], 10, interval=0.2, what="the time display back at 10")
        count = int("".join(str(d) for d in s.read_display(s.screenshot(), "C1", "C2", "C3")))
        stored = s.stored()
        print(f"count {count}, stored {stored}")
        check(stored.get("Rec(1)") == str(count) and stored.get("Rnk(1)") == "Wayland",
              f"stored {stored} after a game of {count}")
        record = s.read_display(s.screenshot(), "R1", "R2", "R3")
        check(int("".join(str(d) for d in record if d is not None) or "-1") == count,
              f"the record display shows {record} for {count}")
        password = read_password(s)
        check(password == format(count, "o"), f"the password box reads {password!r} for {count}")
        check(s.alive(), "the program ended")


def wayland_keyboard_menu_gnome(opts):
    """Guards the keyboard hand-back to a modal window under GNOME's mutter when the window that
    has the keyboard has lost its native window: the options window opened by keys from its menu.
    The menu closes as the window opens, and Qt can make that menu the focus window after it has
    gone; Qt's own activation code crashed when asked for the keyboard then. Only a program's first
    menu did it, in about one start of ten, and more with the program's Wayland log on, which slows
    it: the case starts the program six times, with the log. It cannot be sure to catch the fault
    (eight copies at once caught it three times on the build before the fix)."""
    with WaylandSession(opts, "wl-menu-keys-gnome", compositor="mutter",
                        env=dict(accessibility_env(), WAYLAND_DEBUG="client"), start=False) as s:
        for start in range(1, 7):
            s.start()
            # Qt takes a menu's keys only once the window is active, a round trip after the
            # compositor has given it the keyboard.
            wait_until(lambda: window_active(s, "Zandor"), 10, interval=0.05, what="the main window, active")
            # Alt stays down until the menu is asked for: mutter once closed at once a menu asked
            # for after Alt's release had come in.
            s.run(["xdotool", "keydown", "alt", "key", "o"])
            wait_until(lambda: ".get_popup(" in program_output(s), 10, interval=0.005, what="the menu asked for")
            # S at a spread of moments after: the fault needs Qt to take the menu's keyboard only
            # once the menu has gone.
            s.run(["xdotool", "keyup", "alt", "sleep", str((12 + 4 * start) / 1000), "key", "s"])
            wait_until(lambda: 'set_title("ｵﾌﾟｼｮﾝ")' in program_output(s), 10, interval=0.1, what="the options window")
            time.sleep(0.5)
            check(s.alive(), f"the program ended with status {s.program.returncode} as the options window "
                             f"opened, start {start}")
            s.stop()


def application():
    """zndr on the accessibility bus (AT-SPI works on Wayland too)."""
    import pyatspi  # Debian's python3-pyatspi; this file runs under dbus-run-session
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "zndr":
            return app
    return None


def find_accessible(node, matches, depth=0):
    if node is None or depth > 12:
        return None
    if matches(node):
        return node
    for i in range(node.childCount):
        found = find_accessible(node.getChildAtIndex(i), matches, depth + 1)
        if found is not None:
            return found
    return None


def accessible_window(s, title):
    import pyatspi
    app = wait_until(application, 20, what="zndr on the accessibility bus")
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and window.name == title and window.getState().contains(pyatspi.STATE_SHOWING):
            return window
    return None


def window_active(s, title):
    """Whether the program's window of that title is showing and active, as a screen reader sees it."""
    import pyatspi
    window = accessible_window(s, title)
    return window is not None and window.getState().contains(pyatspi.STATE_ACTIVE)


def read_password(s):
    """The password box's text as a screen reader hears it."""
    app = wait_until(application, 20, what="zndr on the accessibility bus")
    box = wait_until(lambda: find_accessible(app, lambda n: n.name == "Password" and n.getRoleName() != "label"),
                     10, interval=0.2, what="the accessible password box")
    return box.queryText().getText(0, -1)


def xwayland_about_size(opts):
    """Guards the about window's client area under weston's own X window manager, whose frame
    is wider than the design's: it stays 303 x 202."""
    with WaylandSession(opts, "xwl-about", xwayland=True) as s:
        s.key("alt+h", "v")

        def about():
            out = s.xrun(["xdotool", "search", "--onlyvisible", "--name", "^ﾊﾞｰｼﾞｮﾝ情報$"]).split()
            return out[0] if out else None
        window = wait_until(about, 10, interval=0.2, what="the about window on XWayland")
        s.settled()  # the frame arrives after mapping; the size must hold past it
        info = s.xrun(["xwininfo", "-id", window])
        size = tuple(int(next(l.split(":")[1] for l in info.splitlines() if l.strip().startswith(k)))
                     for k in ("Width", "Height"))
        print(f"about window client {size}; {s.xrun(['xprop', '-id', window, '_NET_FRAME_EXTENTS']).strip()}")
        s.save_png("about")
        check(size == (303, 202), f"the about window's client area is {size}, not 303 x 202")
        check(s.alive(), "the program ended")


CASES = {
    "wayland_maximize": wayland_maximize,
    "wayland_modal_on_top": wayland_modal_on_top,
    "wayland_modal_minimize": wayland_modal_minimize,
    "wayland_game": wayland_game,
    # GNOME's own session: mutter as the compositor, which draws no title bars for its clients.
    "wayland_game_gnome": lambda opts: wayland_game(opts, "mutter"),
    "wayland_keyboard_menu_gnome": wayland_keyboard_menu_gnome,
    "xwayland_about_size": xwayland_about_size,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
