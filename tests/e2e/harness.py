# SPDX-License-Identifier: MIT
"""End-to-end harness: a private X server, a window manager, a sandboxed home and the game.

Python standard library only. Screenshots go through xwd and ImageMagick's convert, input
through the XTest injector built beside the tests (xinject) and xdotool for keys.
"""

import argparse
import atexit
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

CLIENT_WIDTH = 537
CLIENT_HEIGHT = 232

# Top-left corners of the digit slots inside the client area, in pixels.
SLOTS = {
    "C1": (80, 8), "C2": (120, 8), "C3": (160, 8),
    "T1": (272, 8), "T2": (312, 8),
    "R1": (408, 144), "R2": (448, 144), "R3": (488, 144),
}

# Centre of each bar inside a 36 x 64 digit picture.
BARS = {
    "a": (18, 7), "b": (33, 19), "c": (33, 45), "d": (18, 57),
    "e": (3, 45), "f": (3, 19), "g": (18, 32),
}
LIT = (0xFF, 0x8C, 0x08)
UNLIT = (0x00, 0x00, 0x00)
DIGIT_BARS = {
    "abcdef": 0, "bc": 1, "abdeg": 2, "abcdg": 3, "bcfg": 4,
    "acdfg": 5, "acdefg": 6, "abc": 7, "abcdefg": 8, "abcdfg": 9,
}

# Where the countdown text shows (Label7); kept small, as the watcher reads it every poll.
COUNTDOWN_AREA = (0, 88, 145, 17)
BUTTON_RECT = (72, 128, 225, 41)

EXIT_TITLE = "Exit OK?"
PROMPT_TITLE = "Congrations is Ranking Add"


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def wait_until(predicate, timeout, interval=0.05, what="condition"):
    """Polls predicate until it returns a true value; returns that value or fails."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TestFailure(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


def accessibility_env():
    """The environment for a program read through AT-SPI on this test's own session bus (run
    under dbus-run-session). The accessibility bus that D-Bus starts on demand keeps its socket in
    a runtime folder, by default one in the user's cache that tests side by side would take from
    each other: this test's bus gets a folder of its own."""
    check("DBUS_SESSION_BUS_ADDRESS" in os.environ, "no session bus: run under dbus-run-session")
    runtime = tempfile.mkdtemp(prefix="zndr-a11y-")
    atexit.register(shutil.rmtree, runtime, True)
    subprocess.run(["dbus-update-activation-environment", f"XDG_RUNTIME_DIR={runtime}"], check=True, timeout=20)
    return {"DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}


class Image:
    """An RGB picture of the screen with pixel(x, y) -> (r, g, b)."""

    def __init__(self, width, height, rgb, xwd=b""):
        self.width = width
        self.height = height
        self.rgb = rgb
        self.xwd = xwd

    @classmethod
    def from_ppm(cls, data, xwd=b""):
        tokens = []
        pos = 0
        # Header: "P6", width, height, maxval, each separated by whitespace (comments allowed).
        while len(tokens) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            tokens.append(data[start:pos])
        pos += 1
        if tokens[0] != b"P6" or int(tokens[3]) != 255:
            raise TestFailure(f"unexpected screenshot format {tokens!r}")
        width, height = int(tokens[1]), int(tokens[2])
        rgb = data[pos:pos + width * height * 3]
        if len(rgb) != width * height * 3:
            raise TestFailure("truncated screenshot")
        return cls(width, height, rgb, xwd)

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise TestFailure(f"pixel ({x}, {y}) lies outside the {self.width} x {self.height} picture")
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])


def cardinals(s, window, prop):
    """The numbers of a CARDINAL property, or None when the window has none."""
    argv = ["xprop", "-root", prop] if window is None else ["xprop", "-id", str(window), prop]
    out = s.run(argv, check=False)
    if "=" not in out:
        return None
    return [int(n) for n in re.findall(r"-?\d+", out.split("=", 1)[1])]


def hexcolour(rgb):
    return "#%02X%02X%02X" % rgb


def read_digit(image, left, top):
    """Reads the digit picture whose top-left corner is at (left, top) on the image.

    Returns the digit, or None for a slot that shows only the black panel."""
    lit = ""
    colours = {}
    for bar, (dx, dy) in sorted(BARS.items()):
        rgb = image.pixel(left + dx, top + dy)
        colours[bar] = hexcolour(rgb)
        if rgb == LIT:
            lit += bar
        elif rgb != UNLIT:
            raise TestFailure(f"digit at ({left}, {top}): bar {bar} has colour {hexcolour(rgb)}, "
                              f"neither lit nor unlit ({colours})")
    if lit == "":
        return None
    if lit not in DIGIT_BARS:
        raise TestFailure(f"digit at ({left}, {top}): lit bars '{lit}' form no digit")
    return DIGIT_BARS[lit]


def parse_ini(path):
    """Reads the groups of a QSettings INI file as {group: {key: value}}, keys unescaped."""
    groups = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            line = line.strip()
            if not line or line[0] in ";#":
                continue
            if line.startswith("[") and line.endswith("]"):
                current = groups.setdefault(unescape_key(line[1:-1]), {})
                continue
            key, sep, value = line.partition("=")
            if sep and current is not None:
                value = value.strip()
                if len(value) >= 2 and value[0] == '"' and value[-1] == '"':
                    value = value[1:-1]
                current[unescape_key(key.strip())] = value
    return groups


def unescape_key(text):
    return re.sub(r"%([0-9A-Fa-f]{2})", lambda m: chr(int(m.group(1), 16)), text)


class Watcher:
    """Runs the injector's watch mode and collects (time, values) rows in a thread."""

    def __init__(self, session, probes, duration_ms):
        self.rows = []
        self.lock = threading.Lock()
        self.proc = session.spawn([session.injector, "watch", str(duration_ms)] + probes,
                                  stdout=subprocess.PIPE)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        for line in self.proc.stdout:
            parts = line.decode().split()
            if not parts:
                continue
            row = (float(parts[0]), parts[1:])
            with self.lock:
                self.rows.append(row)

    def snapshot(self):
        with self.lock:
            return list(self.rows)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(timeout=5)
        self.thread.join(timeout=5)
        return self.snapshot()


SYSTEM_WM_CONFIG = "/etc/xdg/openbox/rc.xml"
CLIENT_CONTEXT = re.compile(r'[ \t]*<context name="Client">.*?</context>[ \t]*\n?', re.S)


def wm_config():
    """The window manager's stock configuration without its mouse bindings on client windows.

    A binding in the Client context makes openbox hold a synchronous button grab on every
    window: the server then freezes the pointer at each press until openbox replays it, and a
    fast clicker loses almost everything to that round trip. Frame, title-bar and keyboard
    bindings (Alt+F4 among them) stay as they are."""
    with open(SYSTEM_WM_CONFIG, encoding="utf-8") as f:
        text = f.read()
    stripped, n = CLIENT_CONTEXT.subn("", text)
    check(n == 1 and "<mouse>" in stripped,
          f"{SYSTEM_WM_CONFIG} has {n} Client mouse contexts; expected exactly one to remove")
    return stripped


class Session:
    """The program on a private X server; use as a context manager.

    settings: text of $XDG_CONFIG_HOME/Velmora.ini written before the start, or None.
    bin: folder of the program to run in place of opts.bin.
    path: folders put first on the program's PATH (fake desktop helpers).
    wm: the window manager, "openbox" (or True) or "mutter" (GNOME's); False for none, and then
    the program's windows have no frames."""

    def __init__(self, opts, name, settings=None, env=None, start=True, bin=None, path=(), wm=True):
        self.opts = opts
        self.wm = wm
        self.name = name
        self.settings = settings
        self.extra_env = env or {}
        self.bin = bin or opts.bin
        self.path = list(path)
        self.start_program = start
        self.injector = opts.injector
        self.procs = []
        self.program = None
        self.window = None
        self.tmp = None
        self.display = None

    # --- set-up and tear-down -------------------------------------------------------------

    def __enter__(self):
        try:
            self.tmp = tempfile.mkdtemp(prefix=f"zndr-e2e-{self.name}-")
            self.home = os.path.join(self.tmp, "home")
            self.config = os.path.join(self.tmp, "config")
            self.runtime = os.path.join(self.tmp, "runtime")
            for d in (self.home, self.config, self.runtime, os.path.join(self.tmp, "wm-home")):
                os.makedirs(d, mode=0o700)
            self._start_x()
            if self.wm:
                self._start_wm()
            if self.settings is not None:
                with open(self.ini_path, "w", encoding="utf-8") as f:
                    f.write(self.settings)
            if self.start_program:
                self.start()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None and self.display is not None:
            try:
                path = self.save_png("failure")
                print(f"screenshot at failure: {path}", flush=True)
            except Exception as e:  # a broken display must not hide the real failure
                print(f"no screenshot at failure: {e}", flush=True)
            if self.program is not None and self.program.poll() is not None:
                print(f"the program had ended with status {self.program.returncode}", flush=True)
            self._dump_program_log()
        for proc in reversed(self.procs):
            self._kill(proc)
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    def _kill(self, proc):
        if proc.poll() is not None:
            return
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=3)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(timeout=3)

    def _base_env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("QT_") and k not in (
                   "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                   "LC_ALL", "LANGUAGE", "LC_MESSAGES", "SESSION_MANAGER",
                   "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                   "BROWSER", "DEFAULT_BROWSER", "LD_LIBRARY_PATH")}
        env["DISPLAY"] = self.display
        env["LANG"] = "C.UTF-8"
        return env

    def spawn(self, argv, env=None, **kwargs):
        """Starts a helper process on this display; it is killed at tear-down."""
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        proc = subprocess.Popen(argv, env=env or self._base_env(), **kwargs)
        self.procs.append(proc)
        return proc

    def _start_x(self):
        read_fd, write_fd = os.pipe()
        try:
            xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_fd,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.tmp, "xvfb.log"), "wb"))
            self.procs.append(xvfb)
            os.close(write_fd)
            write_fd = -1
            number = b""
            deadline = time.monotonic() + 20
            while not number.endswith(b"\n"):
                remaining = deadline - time.monotonic()
                ready, _, _ = select.select([read_fd], [], [], max(remaining, 0))
                if not ready:
                    raise TestFailure("Xvfb did not report a display in 20 s")
                chunk = os.read(read_fd, 16)
                if not chunk:
                    raise TestFailure("Xvfb exited before reporting a display")
                number += chunk
            self.display = ":" + number.decode().strip()
        finally:
            os.close(read_fd)
            if write_fd >= 0:
                os.close(write_fd)

    def _wm_env(self, gnome=False):
        """The environment of a window manager or compositor: a home of its own, and for GNOME's
        mutter the test's own session bus, as in a GNOME session, with its settings in memory."""
        env = self._base_env()
        wm_home = os.path.join(self.tmp, "wm-home")
        env.update(HOME=wm_home, XDG_CONFIG_HOME=os.path.join(wm_home, ".config"),
                   XDG_CACHE_HOME=os.path.join(wm_home, ".cache"),
                   XDG_DATA_HOME=os.path.join(wm_home, ".local", "share"))
        if gnome:
            check("DBUS_SESSION_BUS_ADDRESS" in os.environ, "no session bus: run under dbus-run-session")
            env.update(GSETTINGS_BACKEND="memory", DBUS_SESSION_BUS_ADDRESS=os.environ["DBUS_SESSION_BUS_ADDRESS"])
        return env

    def _start_wm(self):
        env = self._wm_env(gnome=self.wm == "mutter")
        wm_home = env["HOME"]
        log = open(os.path.join(self.tmp, "wm.log"), "wb")
        if self.wm == "mutter":
            runtime = os.path.join(wm_home, "runtime")
            os.makedirs(runtime, mode=0o700)
            env["XDG_RUNTIME_DIR"] = runtime
            self.spawn(["mutter", "--x11", "--replace", "--sm-disable"], env=env, stdout=log, stderr=subprocess.STDOUT)
        else:
            rc = os.path.join(wm_home, ".config", "openbox", "rc.xml")
            os.makedirs(os.path.dirname(rc))
            with open(rc, "w", encoding="utf-8") as f:
                f.write(wm_config())
            self.spawn(["openbox", "--sm-disable", "--config-file", rc], env=env,
                       stdout=subprocess.DEVNULL, stderr=log)

        def wm_announced():
            out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
            return "window id" in out
        wait_until(wm_announced, 20, what="the window manager")
        wait_until(self._wm_maps_windows, 20, interval=0, what="the window manager to map a window")
        # The first synthetic key on a new server switches the keyboard to the XTest device, and
        # openbox answers the mapping change by grabbing its key bindings afresh: an Alt+F4 sent
        # meanwhile reaches the program instead of the window manager. A harmless key takes that
        # turn, and a window mapped after it shows that openbox has dealt with it.
        self.run(["xdotool", "key", "shift"])
        wait_until(self._wm_maps_windows, 20, interval=0, what="the window manager to map a window after the first key")

    def _wm_maps_windows(self):
        """Maps a throwaway window and tells whether the window manager showed it.

        openbox announces itself on the root window before it has finished starting, and a
        window mapped in that gap is never shown at all: the program's window would stay
        unmapped for good. Only a window the manager has actually mapped proves it ready."""
        title = f"zndr-wm-probe-{len(self.procs)}"
        probe = self.spawn(["xmessage", "-title", title, "-name", title, "probe"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until(lambda: self.windows("^" + title + "$"), 2, what="the probe window")
            return True
        except TestFailure:
            return False
        finally:
            self._kill(probe)
            self.procs.remove(probe)

    def program_env(self):
        env = self._base_env()
        env.update(QT_QPA_PLATFORM="xcb", HOME=self.home, XDG_CONFIG_HOME=self.config,
                   XDG_RUNTIME_DIR=self.runtime,
                   # No session bus: without this, D-Bus would launch one of its own for the
                   # display at every start, outside the test's control.
                   DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(self.tmp, "no-session-bus"))
        if self.path:
            env["PATH"] = os.pathsep.join(self.path + [env.get("PATH", os.defpath)])
        env.update(self.extra_env)
        return env

    def spawn_program(self):
        """Starts the program in the session's folder, its output in zndr.log there."""
        self.program_log = os.path.join(self.tmp, "zndr.log")
        binary = os.path.join(self.bin, "zndr")
        check(os.access(binary, os.X_OK), f"no program at {binary}")
        self.program = self.spawn([binary], env=self.program_env(), cwd=self.tmp,
                                  stdout=open(self.program_log, "wb"), stderr=subprocess.STDOUT)

    def start(self):
        self.spawn_program()
        try:
            self.window = self.find_window("^Zandor$", timeout=20)
        except TestFailure:
            self._dump_stuck_program()
            raise
        # The first frames may still be on their way: wait until the count display reads.
        wait_until(lambda: self._digits_painted(), 10, what="the first paint of the main window")
        return self.window

    def stop(self):
        """Ends the running program so that the next one can start on the same display."""
        proc = self.program
        if proc is not None and proc.poll() is None:
            proc.terminate()
            proc.wait(timeout=10)
        wait_until(lambda: not self.windows("^Zandor$"), 10, what="the main window to go")
        self.program = None

    def _digits_painted(self):
        # Read where the window is now: it moves once more when the window manager's frame
        # becomes known, and a place read before that move points beside the window.
        rect = self.geometry()
        try:
            painted = self.read_display(self.screenshot(), "C3") is not None
        except TestFailure:
            return False
        return painted and self.window_geometry(self.window) == rect

    def _dump_stuck_program(self):
        """Where a program that never showed its window is waiting, what its windows look like
        to the X server, and what the WM said."""
        try:
            print("--- window tree ---\n" + self.run(["xwininfo", "-root", "-tree"], check=False)[-6000:]
                  + "\n---", flush=True)
            if self.program is not None:
                ids = self.run(["xdotool", "search", "--pid", str(self.program.pid)], check=False).split()
                for w in ids:
                    print(f"--- window {w} ---\n" + self.run(["xwininfo", "-id", w], check=False)
                          + self.run(["xprop", "-id", w], check=False)[-3000:] + "\n---", flush=True)
        except Exception as e:  # a broken display must not hide the stacks
            print(f"no window tree: {e}", flush=True)
        gdb = shutil.which("gdb")
        if gdb and self.program is not None and self.program.poll() is None:
            result = subprocess.run([gdb, "-p", str(self.program.pid), "-batch", "-ex", "thread apply all bt"],
                                    capture_output=True, timeout=60)
            print("--- program stacks ---\n" + result.stdout.decode(errors="replace")[-8000:] + "\n---",
                  flush=True)
        wm_log = os.path.join(self.tmp, "wm.log")
        if os.path.exists(wm_log):
            with open(wm_log, errors="replace") as f:
                print("--- window manager log ---\n" + f.read()[-2000:] + "\n---", flush=True)

    def _dump_program_log(self):
        path = getattr(self, "program_log", None)
        if path and os.path.exists(path):
            with open(path, errors="replace") as f:
                text = f.read().strip()
            tail = int(os.environ.get("ZNDR_LOG_TAIL", "4000"))  # more, for a case run by hand
            if text:
                print("--- program output ---\n" + text[-tail:] + "\n---", flush=True)

    # --- X helpers ---------------------------------------------------------------------------

    def run(self, argv, check=True, timeout=20, input=None):
        result = subprocess.run(argv, env=self._base_env(), capture_output=True, timeout=timeout,
                                input=input)
        if check and result.returncode != 0:
            raise TestFailure(f"{' '.join(argv)} failed ({result.returncode}): "
                              f"{result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode(errors="replace")

    def windows(self, title_regex):
        # xdotool ends at the first X error, which a window that goes while it walks the tree
        # raises, and the list it printed by then is short: such a search is made again.
        argv = ["xdotool", "search", "--onlyvisible", "--name", title_regex]
        for _ in range(50):
            result = subprocess.run(argv, env=self._base_env(), capture_output=True, timeout=20)
            if b"X Error" not in result.stderr:
                return [int(w) for w in result.stdout.split()]
        raise TestFailure(f"xdotool search kept failing: {result.stderr.decode(errors='replace').strip()}")

    def find_window(self, title_regex, timeout=10):
        def found():
            if self.program is not None and self.program.poll() is not None:
                raise TestFailure(f"the program ended with status {self.program.returncode} "
                                  f"while waiting for a window named {title_regex}")
            ws = self.windows(title_regex)
            return ws[0] if ws else None
        return wait_until(found, timeout, what=f"a window named {title_regex}")

    def window_geometry(self, window):
        out = self.run(["xwininfo", "-id", str(window)])
        def field(label):
            m = re.search(label + r":\s+(-?\d+)", out)
            check(m is not None, f"xwininfo gave no {label}")
            return int(m.group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def geometry(self):
        """The main window's X geometry; the client area sits at its bottom, under the menu bar."""
        x, y, w, h = self.window_geometry(self.window)
        self.win_rect = (x, y, w, h)
        self.client = (x, y + h - CLIENT_HEIGHT)
        return self.win_rect

    def to_root(self, cx, cy):
        return self.client[0] + cx, self.client[1] + cy

    def key(self, *keys):
        self.run(["xdotool", "key", "--delay", "60"] + list(keys))

    def type_text(self, text):
        self.run(["xdotool", "type", "--delay", "30", text])

    def activate(self, window):
        try:
            self.run(["xdotool", "windowactivate", "--sync", str(window)], check=False, timeout=5)
        except subprocess.TimeoutExpired:
            # The window manager may keep focus where it is; the keys then go there and the
            # test's own checks tell what happened.
            print(f"window 0x{window:x} did not become active within 5 s", flush=True)

    def inject(self, *args):
        """Runs the injector to completion and returns its output."""
        return self.run([self.injector] + [str(a) for a in args], timeout=120)

    def close_via_wm(self, window):
        self.inject("close", window)

    # --- screen -----------------------------------------------------------------------------

    def screenshot(self):
        xwd = subprocess.run(["xwd", "-root", "-silent"], env=self._base_env(),
                             capture_output=True, timeout=20, check=True).stdout
        ppm = subprocess.run(["convert", "xwd:-", "ppm:-"], input=xwd, capture_output=True,
                             timeout=20, check=True).stdout
        return Image.from_ppm(ppm, xwd)

    def save_png(self, label, image=None):
        image = image or self.screenshot()
        os.makedirs(self.opts.out, exist_ok=True)
        path = os.path.abspath(os.path.join(self.opts.out, f"{self.name}-{label}.png"))
        subprocess.run(["convert", "xwd:-", path], input=image.xwd, timeout=20, check=True)
        return path

    def client_pixel(self, image, cx, cy):
        return image.pixel(*self.to_root(cx, cy))

    def read_display(self, image, *slots):
        """Reads the named digit slots; a single slot gives a value, several a list."""
        values = [read_digit(image, *self.to_root(*SLOTS[s])) for s in slots]
        return values[0] if len(slots) == 1 else values

    def bar_points(self, slot):
        """Root positions of the seven bar centres of a slot, in BARS order a..g."""
        left, top = self.to_root(*SLOTS[slot])
        return [(left + BARS[b][0], top + BARS[b][1]) for b in "abcdefg"]

    def watch(self, duration_ms, slots=(), regions=()):
        """Starts a watcher on the bars of the given slots and on client-area regions."""
        probes = []
        for slot in slots:
            probes += [f"p:{x},{y}" for x, y in self.bar_points(slot)]
        for cx, cy, w, h in regions:
            x, y = self.to_root(cx, cy)
            probes.append(f"r:{x},{y},{w},{h}")
        return Watcher(self, probes, duration_ms)

    # --- program state ------------------------------------------------------------------------

    @property
    def ini_path(self):
        return os.path.join(self.config, "Velmora.ini")

    def stored(self):
        """The [Zandor] group of the settings file ({} when there is none)."""
        if not os.path.exists(self.ini_path):
            return {}
        return parse_ini(self.ini_path).get("Zandor", {})

    def alive(self):
        return self.program is not None and self.program.poll() is None


def decode_digits(values, slots):
    """Turns the bar colours of watched slots (7 values each, a..g) into digits."""
    result = []
    for i, _ in enumerate(slots):
        bars = values[7 * i:7 * i + 7]
        lit = "".join(b for b, v in zip("abcdefg", bars) if v == "ff8c08")
        if any(v not in ("ff8c08", "000000") for v in bars):
            result.append("?")
        elif lit == "":
            result.append(None)
        else:
            result.append(DIGIT_BARS.get(lit, "?"))
    return result


def parse_kv(line):
    return dict(part.split("=", 1) for part in line.split()[1:] if "=" in part)


def main(cases):
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True, help="folder of the built program")
    parser.add_argument("--injector", required=True, help="the xinject program")
    parser.add_argument("--out", default=os.path.join(tempfile.gettempdir(), "zndr-e2e-out"),
                        help="folder for screenshots")
    parser.add_argument("--case", action="append", help="case to run (default: all)")
    return run_cases(cases, parser.parse_args())


def run_cases(cases, opts):
    """Runs the chosen cases (all when opts.case is empty); 1 when any failed."""
    names = opts.case or list(cases)
    failed = []
    for name in names:
        print(f"=== {name}", flush=True)
        started = time.monotonic()
        try:
            cases[name](opts)
        except Exception as e:
            failed.append(name)
            if not isinstance(e, TestFailure):
                traceback.print_exc()
            print(f"FAIL {name}: {e}", flush=True)
        else:
            print(f"PASS {name} ({time.monotonic() - started:.1f} s)", flush=True)
    return 1 if failed else 0
