#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What the desktop makes of zndr's windows: placement, task-bar entries and screen readers."""

import os
import sys
import time

from harness import BUTTON_RECT, Session, accessibility_env, TestFailure, cardinals, check, main, wait_until

OPTIONS = "^ｵﾌﾟｼｮﾝ$"
ABOUT = "^ﾊﾞｰｼﾞｮﾝ情報$"
SKIP_TASKBAR = "_NET_WM_STATE_SKIP_TASKBAR"


def work_area(s):
    area = cardinals(s, None, "_NET_WORKAREA")
    return tuple(area[:4]) if area else (0, 0, 1280, 1024)


def outer_rect(s, window):
    """The window with the frame that the window manager reports around it."""
    x, y, w, h = s.window_geometry(window)
    left, right, top, bottom = cardinals(s, window, "_NET_FRAME_EXTENTS") or (0, 0, 0, 0)
    return x - left, y - top, w + left + right, h + top + bottom


def off_centre(rect, area):
    x, y, w, h = rect
    ax, ay, aw, ah = area
    return abs((x + w / 2) - (ax + aw / 2)), abs((y + h / 2) - (ay + ah / 2))


def check_centred(s, with_frame):
    area = work_area(s)

    def centred():
        rect = outer_rect(s, s.window) if with_frame else s.window_geometry(s.window)
        dx, dy = off_centre(rect, area)
        return (rect, dx, dy) if dx <= 2 and dy <= 2 else None
    try:
        rect, dx, dy = wait_until(centred, 5, what="the window to be centred")
    finally:
        rect = outer_rect(s, s.window) if with_frame else s.window_geometry(s.window)
        print(f"{'outer frame' if with_frame else 'window'} at {rect} in {area}: "
              f"off centre by {off_centre(rect, area)}")


def centred(opts):
    """Guards the placement: the outer frame, title bar included, centred within 2 px."""
    with Session(opts, "centred") as s:
        check(cardinals(s, s.window, "_NET_FRAME_EXTENTS"), "the window manager reports no frame")
        check_centred(s, with_frame=True)


def centred_without_wm(opts):
    """Guards the placement with no window manager: the window itself is centred."""
    with Session(opts, "centred-no-wm", wm=False) as s:
        check_centred(s, with_frame=False)


def net_wm_state(s, window):
    return s.run(["xprop", "-id", str(window), "_NET_WM_STATE"], check=False)


def off_task_bar(opts):
    """Guards the task bar: the options and about windows have no entry, the main window has."""
    with Session(opts, "task-bar") as s:
        check(SKIP_TASKBAR not in net_wm_state(s, s.window), "the main window skips the task bar")
        for title, keys in ((OPTIONS, ("alt+o", "s")), (ABOUT, ("alt+h", "v"))):
            s.activate(s.window)
            s.key(*keys)
            window = s.find_window(title, timeout=10)
            state = net_wm_state(s, window)
            print(f"{title}: {state.strip()}")
            check(SKIP_TASKBAR in state, f"the window {title} has a task-bar entry: {state.strip()}")
            s.close_via_wm(window)
            wait_until(lambda: not s.windows(title), 5, what=f"the window {title} to close")
        check(SKIP_TASKBAR not in net_wm_state(s, s.window), "the main window lost its entry")


# --- screen reader ---------------------------------------------------------------------------

def accessible_displays(opts):
    """Guards the displays for screen readers: an AT-SPI client reads the count, the time, the
    record, the password and the holder at start, after a game and after a stop."""
    import pyatspi  # Debian's python3-pyatspi; this case runs under dbus-run-session

    env = accessibility_env()
    settings = "[Zandor]\nRec%281%29=57\nRnk%281%29=Alice\n"
    with Session(opts, "accessible", settings=settings, env=env) as s:
        os.environ["DISPLAY"] = s.display

        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.name == "zndr":
                    return app
            return None
        app = wait_until(application, 20, what="zndr on the accessibility bus")

        def read():
            """Name -> text (or name alone) of every node of the main window."""
            found = {}

            def walk(node, depth):
                if node is None or depth > 12:
                    return
                try:
                    text = node.queryText().getText(0, -1)
                except NotImplementedError:
                    text = None
                found.setdefault(node.name, []).append((node.getRoleName(), text))
                for i in range(node.childCount):
                    walk(node.getChildAtIndex(i), depth + 1)
            walk(app, 0)
            return found

        def values(tree):
            def one(name):
                entries = [text for role, text in tree.get(name, []) if text is not None]
                return entries[0] if entries else None
            return {"Click": one("Click"), "Time": one("Time"), "1st Record": one("1st Record"),
                    "Password": one("Password"),
                    "holder": any(role == "label" for role, _ in tree.get("Alice", []))}

        def expect(label, wanted, timeout=10):
            def matches():
                got = values(read())
                return got if got == wanted else None
            try:
                wait_until(matches, timeout, interval=0.2, what=f"the accessible values {label}")
            except TestFailure:
                raise TestFailure(f"{label}: read {values(read())}, expected {wanted}")
            print(f"{label}: {wanted}")

        expect("at start", {"Click": "000", "Time": "10", "1st Record": "57",
                            "Password": "000000000", "holder": True})

        # A game of a few clicks: no new record, so no name prompt.
        s.activate(s.window)
        s.key("alt+g", "g")
        button = s.to_root(BUTTON_RECT[0] + BUTTON_RECT[2] // 2, BUTTON_RECT[1] + BUTTON_RECT[3] // 2)

        def find(node, name, depth=0):
            if node is None or depth > 12:
                return None
            if node.name == name:
                return node
            for i in range(node.childCount):
                found = find(node.getChildAtIndex(i), name, depth + 1)
                if found is not None:
                    return found
            return None
        click_me = find(app, "Click Me")
        check(click_me is not None, "no accessible button Click Me")
        wait_until(lambda: click_me.getState().contains(pyatspi.STATE_ENABLED), 10, interval=0.02,
                   what="the button to be enabled")
        for _ in range(5):
            s.inject("move", *button, "press", 1, "release", 1, "sleep", 40)
        # Whatever number of clicks got through, the reader must hear what the screen shows.
        wait_until(lambda: values(read())["Password"] != "000000000", 15, interval=0.2,
                   what="the end of the game")
        shown = s.read_display(s.screenshot(), "C1", "C2", "C3")
        check(None not in shown and shown != [0, 0, 0], f"the count display shows {shown}")
        count = "".join(str(d) for d in shown)
        expect("after the game", {"Click": count, "Time": "10", "1st Record": "57",
                                  "Password": format(int(count), "o"), "holder": True})

        s.key("alt+g", "g")
        time.sleep(1.5)
        s.key("alt+g", "s")
        expect("after a stop", {"Click": "000", "Time": "10", "1st Record": "57",
                                "Password": format(int(count), "o"), "holder": True})
        check(s.alive(), "the program ended")


CASES = {
    "centred": centred,
    "centred_without_wm": centred_without_wm,
    "off_task_bar": off_task_bar,
    "accessible_displays": accessible_displays,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
