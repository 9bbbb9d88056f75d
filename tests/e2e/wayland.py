# SPDX-License-Identifier: MIT
"""The program natively on Wayland, under weston or GNOME's mutter, or on weston's XWayland.

The compositor runs nested in the harness's private Xvfb (weston's X11 back end, mutter's
--nested), so that XTest input on the Xvfb reaches it as a real seat, and a grab of the Xvfb root
is a picture of its output. Wayland windows have no X ids: the main window is found on the
picture by its black top row.
"""

import os
import re
import subprocess

from harness import CLIENT_WIDTH, Session, TestFailure, wait_until

BACKGROUND = (0x30, 0x50, 0x70)  # weston's
PARK_AREA = 48  # the bottom-left corner, where the pointer waits between actions
PARK_POINT = (4, 1020)
# Keys do not repeat: a key held down until the program has answered must not type twice.
WESTON_INI = """[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff305070
[keyboard]
repeat-delay=60000
"""


class WaylandSession(Session):
    """A Session whose program talks to a Wayland compositor: "weston" or "mutter". xwayland
    (weston only): the program is an X client of weston's XWayland (self.xdisplay) instead."""

    def __init__(self, opts, name, compositor="weston", xwayland=False, **kwargs):
        super().__init__(opts, name, wm=False, **kwargs)
        self.compositor = compositor
        self.xwayland = xwayland
        self.socket = f"zndr-{os.getpid()}-{name}"
        self.xdisplay = None

    def __enter__(self):
        start, self.start_program = self.start_program, False
        super().__enter__()
        try:
            if self.compositor == "mutter":
                self._start_mutter()
            else:
                self._start_weston()
            self.start_program = start
            if start:
                self.start()
        except BaseException:
            self.__exit__(*__import__("sys").exc_info())
            raise
        return self

    def _start_weston(self):
        ini = os.path.join(self.tmp, "weston.ini")
        with open(ini, "w", encoding="utf-8") as f:
            f.write(WESTON_INI)
        self.compositor_log = os.path.join(self.tmp, "weston.log")
        env = self._base_env()
        env["XDG_RUNTIME_DIR"] = self.runtime
        argv = ["weston", "--backend=x11-backend.so", "--width=1280", "--height=1024",
                f"--socket={self.socket}", f"--config={ini}", "--idle-time=0", "--debug"]
        if self.xwayland:
            argv.append("--xwayland")
        self.spawn(argv, env=env, stdout=subprocess.DEVNULL, stderr=open(self.compositor_log, "wb"))
        self._wait_for_socket()
        # The desktop shell paints the background last: then the output is ready for pictures.
        wait_until(lambda: self.screenshot().pixel(640, 1000) == BACKGROUND, 20,
                   what="weston's desktop background")
        self._sync_pointer()
        if self.xwayland:
            def announced():
                with open(self.compositor_log, errors="replace") as f:
                    m = re.search(r"xserver listening on display (:\d+)", f.read())
                return m.group(1) if m else None
            self.xdisplay = wait_until(announced, 20, what="XWayland's display")

    def _start_mutter(self):
        """GNOME's compositor as a GNOME session on Wayland runs it, without XWayland; it takes
        the X pointer's position as its own."""
        self.compositor_log = os.path.join(self.tmp, "mutter.log")
        env = self._wm_env(gnome=True)
        env.update(XDG_RUNTIME_DIR=self.runtime, MUTTER_DEBUG_DUMMY_MODE_SPECS="1280x1024")
        self.spawn(["mutter", "--nested", "--wayland", "--no-x11", f"--wayland-display={self.socket}",
                    "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=open(self.compositor_log, "wb"))
        self._wait_for_socket()
        # Its desktop background, a blue gradient, fills the output once it is ready.
        wait_until(lambda: self.screenshot().pixel(640, 1000) != (0, 0, 0), 20, what="mutter's desktop background")

    def _wait_for_socket(self):
        wait_until(lambda: os.path.exists(os.path.join(self.runtime, self.socket)), 20,
                   what=f"{self.compositor}'s socket")

    def _sync_pointer(self):
        """Gives weston the X pointer's position as its own.

        weston's X11 back end moves its pointer by the step between successive X positions,
        counted from where the X pointer entered its window. At start-up that entry (Xvfb's
        centre) can be taken as the reference while weston's pointer stays at 0,0: every later
        motion then lands 640, 512 short of its target, less what the screen edges clip. A
        crossing sets both at once: the pointer leaves weston's window for a grab of the root
        and enters it again at its position when the grab ends."""
        x, y = PARK_POINT
        self.run(["xdotool", "mousemove", str(x), str(y)])
        self.inject("recross")
        wait_until(self._pointer_parked, 10, interval=0.05,
                   what="weston's pointer in its parking corner after start-up")

    def _pointer_parked(self):
        image = self.screenshot()
        return any(image.pixel(x, y) != BACKGROUND
                   for x in range(PARK_AREA) for y in range(image.height - PARK_AREA, image.height))

    def program_env(self):
        env = super().program_env()
        env.pop("QT_QPA_PLATFORM", None)
        if self.xwayland:
            env.update(DISPLAY=self.xdisplay, QT_QPA_PLATFORM="xcb")
        else:
            env.pop("DISPLAY", None)
            env.update(WAYLAND_DISPLAY=self.socket, QT_QPA_PLATFORM="wayland")
        return env

    def start(self):
        self.spawn_program()
        wait_until(self._main_window_painted, 20, interval=0.1, what="the main window's first paint")

    def _main_window_painted(self):
        if self.program.poll() is not None:
            raise TestFailure(f"the program ended with status {self.program.returncode}")
        origin = self.find_client(self.screenshot())
        if origin is None:
            return False
        self.client = origin
        try:
            return self.read_display(self.screenshot(), "C3") is not None
        except TestFailure:
            return False

    @staticmethod
    def find_client(image):
        """The root position of the main window's client area: the first row that is black for
        the width of both panels."""
        black = b"\x00\x00\x00" * (CLIENT_WIDTH - 4)
        stride = image.width * 3
        for y in range(image.height):
            row = image.rgb[y * stride:(y + 1) * stride]
            x = row.find(black)
            while x >= 0 and x % 3:
                x = row.find(black, x + 1)
            if x >= 0:
                return x // 3, y
        return None

    def xrun(self, argv, **kwargs):
        """Runs an X client on XWayland's display."""
        env = self._base_env()
        env["DISPLAY"] = self.xdisplay
        result = subprocess.run(argv, env=env, capture_output=True, timeout=20, **kwargs)
        return result.stdout.decode(errors="replace")

    def click(self, x, y):
        self.run(["xdotool", "mousemove", str(x), str(y), "sleep", "0.1", "click", "1"])

    def point_at(self, x, y):
        """Puts the pointer at x, y and returns once the compositor has drawn it there: weston places a
        click where the last motion it handled left the pointer."""
        before = self.screenshot()

        def drawn():
            now = self.screenshot()
            return any(now.pixel(px, py) != before.pixel(px, py)
                       for px in range(x - 2, x + 12) for py in range(y - 2, y + 20))
        self.run(["xdotool", "mousemove", str(x + 3), str(y + 3), "sleep", "0.05", "mousemove", str(x), str(y)])
        wait_until(drawn, 5, interval=0.05, what=f"the compositor to draw the pointer at {x}, {y}")

    def settled(self, timeout=5):
        """A picture of the screen once two grabs in a row agree: every window drawn its last."""
        last = [self.screenshot()]

        def same():
            now = self.screenshot()
            agree = now.rgb == last[0].rgb
            last[0] = now
            return now if agree else None
        return wait_until(same, timeout, interval=0.05, what="the screen to settle")

    def park_pointer(self):
        """Moves the pointer, which is part of every picture, off all windows, into PARK_AREA,
        which pictures are compared without, and returns once weston has drawn it there: a
        picture taken before that can show it on its way. Under weston only: mutter's background,
        which this looks for, is a gradient that it dithers afresh at every redraw."""
        x, y = PARK_POINT
        self.run(["xdotool", "mousemove", str(x + 8), str(y - 20), "sleep", "0.05", "mousemove", str(x), str(y)])
        wait_until(self._pointer_parked, 5, interval=0.05, what="the compositor to draw the pointer in its parking corner")

    def drag(self, start, end):
        (x0, y0), (x1, y1) = start, end
        self.run(["xdotool", "mousemove", str(x0), str(y0), "sleep", "0.1", "mousedown", "1",
                  "sleep", "0.1", "mousemove", str((x0 + x1) // 2), str((y0 + y1) // 2),
                  "sleep", "0.1", "mousemove", str(x1), str(y1), "sleep", "0.2", "mouseup", "1"])


def changed_box(before, after, exclude=None):
    """The bounding box (x, y, w, h) of the pixels that differ between two pictures, leaving out
    the rectangle exclude; None when nothing differs. Under weston only, as park_pointer."""
    xs, ys = [], []
    ex = exclude or (0, 0, 0, 0)
    for y in range(0, before.height, 2):
        for x in range(0, before.width, 2):
            if ex[0] <= x < ex[0] + ex[2] and ex[1] <= y < ex[1] + ex[3]:
                continue
            if x < PARK_AREA and y >= before.height - PARK_AREA:
                continue  # where the pointer is parked
            i = (y * before.width + x) * 3
            if before.rgb[i:i + 3] != after.rgb[i:i + 3]:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs) - min(xs) + 2, max(ys) - min(ys) + 2
