#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""cmake --install into a temporary prefix: the layout, the machine-wide registration, and the
installed program started through its link; then a build tree and an installed copy in turn."""

import json
import os
import shutil
import struct
import sys
import tempfile
import xml.etree.ElementTree as ET

from installkit import (ABOUT_TITLE, APP_ID, CONTROL_CLASS, FOLDER_FILES, HELP_TITLE, ICON_SIZES,
                        check, install, main, mapped_libraries, open_menu_item, registered_server,
                        registry_classes, run, sandbox_env, use_program, user_registry,
                        with_bin)
from harness import Session


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", f"{path} is not a PNG file")
    return struct.unpack(">II", head[16:24])


def desktop_values(path):
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            key, sep, value = line.partition("=")
            if sep and not line.startswith("#"):
                values[key.strip()] = value.strip()
    return values


def window_icon_sizes(session):
    """The sizes of the images in the main window's _NET_WM_ICON, in ascending order."""
    # xprop cuts a property short at 250 kB unless told otherwise.
    out = session.run(["xprop", "-len", str(1 << 24), "-id", str(session.window), "-notype", "32c", "_NET_WM_ICON"],
                      timeout=60)
    values = [int(v) for v in out.partition("=")[2].replace(",", " ").split()]
    sizes = []
    while len(values) >= 2:
        width, height = values[:2]
        check(len(values) >= 2 + width * height, f"_NET_WM_ICON ends inside its {width} x {height} image")
        sizes.append((width, height))
        values = values[2 + width * height:]
    return sorted(sizes)


def check_layout(prefix):
    folder = os.path.join(prefix, "lib", "zandor")
    for name in FOLDER_FILES:
        path = os.path.join(folder, name)
        check(os.path.isfile(path), f"{path} is not installed")
    for name in ("zndr", "zndr-regsvr"):
        check(os.access(os.path.join(folder, name), os.X_OK), f"{name} is not executable")

    link = os.path.join(prefix, "games", "zndr")
    check(os.path.islink(link), f"{link} is not a symbolic link")
    check(os.readlink(link) == "../lib/zandor/zndr",
          f"{link} points to {os.readlink(link)!r}, not the program beside its files")
    check(os.path.samefile(link, os.path.join(folder, "zndr")), f"{link} does not reach the program")

    share = os.path.join(prefix, "share")
    entry = os.path.join(share, "applications", APP_ID + ".desktop")
    metainfo = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")
    check(os.path.isfile(entry), f"no desktop entry {entry}")
    check(os.path.isfile(metainfo), f"no metainfo {metainfo}")
    # The names all derive from one id: the entry's icon and the metainfo's launchable must match.
    check(desktop_values(entry).get("Icon") == APP_ID, "the desktop entry names another icon")
    # The menu runs the link of this prefix, not the one the build was set up for.
    check(desktop_values(entry).get("Exec") == link, f"the desktop entry runs {desktop_values(entry).get('Exec')!r}")
    component = ET.parse(metainfo).getroot()
    check(component.findtext("id") == APP_ID, "the metainfo has another id")
    check(component.findtext("launchable") == APP_ID + ".desktop",
          "the metainfo launches another desktop entry")

    icons = os.path.join(share, "icons", "hicolor")
    for size in ICON_SIZES:
        path = os.path.join(icons, f"{size}x{size}", "apps", APP_ID + ".png")
        check(os.path.isfile(path), f"no {size} px icon at {path}")
        got = png_size(path)
        check(got == (size, size), f"the {size}x{size} icon is {got[0]} x {got[1]} pixels")
    svg = os.path.join(icons, "scalable", "apps", APP_ID + ".svg")
    check(os.path.isfile(svg), f"no scalable icon at {svg}")
    check(ET.parse(svg).getroot().tag.endswith("svg"), f"{svg} is not an SVG picture")

    # The machine-wide layer written by the install step names the installed library.
    machine = os.path.join(folder, "components.json")
    check(os.path.isfile(machine), f"the install step wrote no machine-wide registry {machine}")
    classes = registry_classes(machine)
    check(CONTROL_CLASS in classes, f"{machine} has no entry for the version control")
    server = classes[CONTROL_CLASS].get("server")
    check(server == os.path.join(folder, "VLVer.ocx"),
          f"the machine-wide layer names {server!r}, not the installed VLVer.ocx")


def installed(opts):
    """Guards the installed layout and a first start, through the link, with an empty home."""
    tmp = tempfile.mkdtemp(prefix="zndr-install-")
    try:
        prefix = os.path.join(tmp, "prefix")
        install(opts.build, prefix, sandbox_env(tmp))
        check_layout(prefix)
        folder = os.path.realpath(os.path.join(prefix, "lib", "zandor"))

        with Session(with_bin(opts, os.path.join(prefix, "games")), "installed", start=False) as s:
            check(not os.listdir(s.home) and not os.listdir(s.config), "the home is not empty")
            s.start()
            # Start-up registers the library of the program's real folder, not of the link's.
            server = registered_server(user_registry(s))
            check(server == os.path.join(folder, "VLVer.ocx"),
                  f"start-up registered {server!r} for the user, not the installed VLVer.ocx")
            # Task bars and switchers choose among the sizes the window offers.
            sizes = window_icon_sizes(s)
            check(sizes == [(n, n) for n in ICON_SIZES], f"the window offers icons of {sizes}")

            help_window = open_menu_item(s, "h", "^" + HELP_TITLE)
            print("help window:", s.run(["xdotool", "getwindowname", str(help_window)]).strip())
            open_menu_item(s, "v", "^" + ABOUT_TITLE + "$")
            s.save_png("about")
            libs = mapped_libraries(s.program.pid, "VLVer.ocx")
            check(libs == [os.path.join(folder, "VLVer.ocx")],
                  f"the about window of the installed program came from {libs}")
            check(s.alive(), "the program ended")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def two_copies(opts):
    """Guards a build tree and an installed copy used in turn by one user with one home."""
    tmp = tempfile.mkdtemp(prefix="zndr-install-")
    try:
        prefix = os.path.join(tmp, "prefix")
        install(opts.build, prefix, sandbox_env(tmp))
        installed_lib = os.path.join(os.path.realpath(prefix), "lib", "zandor", "VLVer.ocx")
        build_lib = os.path.join(os.path.realpath(opts.bin), "VLVer.ocx")
        copies = {"build tree": (opts.bin, build_lib),
                  "installed copy": (os.path.join(prefix, "games"), installed_lib)}

        with Session(opts, "two-copies", start=False) as s:
            # The user once ran the installed copy: the build tree starts from that registration.
            reg = os.path.join(prefix, "lib", "zandor", "zndr-regsvr")
            env = dict(sandbox_env(tmp), HOME=s.home, XDG_CONFIG_HOME=s.config)
            run([reg, installed_lib], env)
            check(registered_server(user_registry(s)) == installed_lib, "pre-registration failed")

            for label in ("build tree", "installed copy", "build tree"):
                folder, lib = copies[label]
                use_program(s, folder)
                s.start()
                server = registered_server(user_registry(s))
                check(server == lib, f"the {label}'s start registered {server!r}, not {lib}")
                open_menu_item(s, "v", "^" + ABOUT_TITLE + "$")
                print(f"{label}: registered {server}; about window from "
                      f"{mapped_libraries(s.program.pid, 'VLVer.ocx')}", flush=True)
                s.stop()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def moved_install(opts):
    """Guards the first start of an install that was moved elsewhere, on an account that once
    ran a copy since deleted: the about window opens with the moved folder's library."""
    tmp = tempfile.mkdtemp(prefix="zndr-install-")
    try:
        prefix = os.path.join(tmp, "prefix")
        install(opts.build, prefix, sandbox_env(tmp))
        moved = os.path.join(tmp, "moved")
        shutil.move(prefix, moved)
        lib = os.path.join(os.path.realpath(moved), "lib", "zandor", "VLVer.ocx")

        with Session(with_bin(opts, os.path.join(moved, "games")), "moved", start=False) as s:
            os.makedirs(os.path.dirname(user_registry(s)))
            with open(user_registry(s), "w", encoding="utf-8") as f:
                json.dump({"classes": {CONTROL_CLASS: {"server": os.path.join(tmp, "deleted", "VLVer.ocx"),
                                                       "threadingModel": "Apartment"}}}, f)
            s.start()
            open_menu_item(s, "v", "^" + ABOUT_TITLE + "$")
            libs = mapped_libraries(s.program.pid, "VLVer.ocx")
            print(f"moved install: about window from {libs}", flush=True)
            check(libs == [lib], f"the about window of the moved install came from {libs}")
            check(registered_server(user_registry(s)) == lib, "start-up did not register the moved library")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main({"installed": installed, "two_copies": two_copies, "moved_install": moved_install}))
