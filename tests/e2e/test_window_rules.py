#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What the window manager lets the player do with each of zndr's windows."""

import re
import sys

from harness import Session, check, main, wait_until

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


def allowed_actions(opts):
    """Guards the title-bar buttons of the designs under openbox: the main window minimizes and
    closes, the options and about windows only close and stay above the main window."""
    with Session(opts, "allowed-actions") as s:
        check_actions("Zandor", allowed(s, s.window), {"CLOSE", "MINIMIZE", "MOVE"},
                      {"MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"})
        for title, keys, wanted, refused in WINDOWS:
            s.activate(s.window)
            s.key(*keys)
            window = s.find_window(title, timeout=10)
            actions = wait_until(lambda: allowed(s, window), 5, what=f"the actions of {title}")
            check_actions(title, actions, wanted, refused)
            check(transient_for(s, window) == s.window,
                  f"{title} is transient for {transient_for(s, window)}, not the main window 0x{s.window:x}")
            s.save_png(title.strip("^$"))
            s.close_via_wm(window)
            wait_until(lambda: not s.windows(title), 5, what=f"the window {title} to close")
        check(s.alive(), "the program ended")


CASES = {"allowed_actions": allowed_actions}

if __name__ == "__main__":
    sys.exit(main(CASES))
