# SPDX-License-Identifier: MIT
"""Shared steps of the installation tests: options, an install into a temporary prefix, the
game's windows under the end-to-end harness."""

import argparse
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import harness  # noqa: E402
from harness import TestFailure, check  # noqa: E402,F401

APP_ID = "org.example.velmora.zandor"
FOLDER_FILES = ("zndr", "VLVer.ocx", "zndr.hlp", "libzndrcomponent.so", "zndr-regsvr")
ICON_SIZES = (16, 32, 48, 64, 128, 256)
ABOUT_TITLE = "ﾊﾞｰｼﾞｮﾝ情報"
HELP_TITLE = "ヘルプ トピック"
CONTROL_CLASS = "{67A0B1E5-D084-11D1-BA4F-444553540000}"


def options():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the build tree")
    parser.add_argument("--injector", required=True, help="the xinject program")
    parser.add_argument("--out", default=os.path.join(tempfile.gettempdir(), "zndr-install-out"),
                        help="folder for screenshots")
    parser.add_argument("--case", action="append", help="case to run (default: all)")
    parser.add_argument("--source", help="the source tree (packaging tests)")
    parser.add_argument("--packages", help="folder of the built package (packaging tests)")
    opts = parser.parse_args()
    opts.build = os.path.abspath(opts.build)
    opts.bin = os.path.join(opts.build, "bin")
    return opts


def with_bin(opts, folder):
    """The harness options with another program folder."""
    copy = argparse.Namespace(**vars(opts))
    copy.bin = folder
    return copy


def use_program(session, folder):
    """Makes the session's next start run the program in folder, as if it had been made for it."""
    session.opts = with_bin(session.opts, folder)
    session.bin = folder


def sandbox_env(tmp):
    """The caller's environment with a private home, so no step touches the real user's files."""
    env = {k: v for k, v in os.environ.items() if k not in ("DESTDIR", "DISPLAY", "WAYLAND_DISPLAY")}
    home = os.path.join(tmp, "tool-home")
    os.makedirs(home, exist_ok=True)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), QT_QPA_PLATFORM="offscreen")
    return env


def run(argv, env, timeout=120, cwd=None):
    result = subprocess.run(argv, env=env, cwd=cwd, capture_output=True, timeout=timeout)
    out = result.stdout.decode(errors="replace") + result.stderr.decode(errors="replace")
    check(result.returncode == 0, f"{' '.join(argv)} failed ({result.returncode}):\n{out[-3000:]}")
    return out


def install(build, prefix, env):
    out = run(["cmake", "--install", build, "--prefix", prefix], env, timeout=180)
    check("Could not register" not in out, f"the install step did not register the control:\n{out}")
    return out


def registry_classes(path):
    """The class entries of a component registry file as {class id: {key: value}}."""
    with open(path, encoding="utf-8") as f:
        return json.load(f).get("classes", {})


def user_registry(session):
    return os.path.join(session.config, "zndr", "components.json")


def registered_server(path):
    """The library file the registry at path names for the version control, or None."""
    if not os.path.exists(path):
        return None
    return registry_classes(path).get(CONTROL_CLASS, {}).get("server")


def open_menu_item(session, item_key, title_regex, timeout=15):
    """Alt+H then the item's key on the main window; returns the window that opens."""
    session.activate(session.window)
    session.key("alt+h", item_key)
    try:
        return session.find_window(title_regex, timeout=timeout)
    except TestFailure as e:
        names = session.run(["xdotool", "search", "--onlyvisible", "--name", "."], check=False).split()
        titles = [session.run(["xdotool", "getwindowname", w], check=False).strip() for w in names]
        raise TestFailure(f"{e}; visible windows: {[t for t in titles if t]}") from None


def mapped_libraries(pid, name):
    """The files named name mapped into process pid."""
    with open(f"/proc/{pid}/maps") as f:
        return sorted({line.split(None, 5)[5].strip() for line in f
                       if len(line.split(None, 5)) == 6 and line.rstrip().endswith("/" + name)})


def main(cases):
    return harness.run_cases(cases, options())
