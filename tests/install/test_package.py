#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Debian package: its control data, contents and scripts, and the unpacked program."""

import glob
import os
import shutil
import stat
import sys
import tempfile

from installkit import (ABOUT_TITLE, APP_ID, CONTROL_CLASS, FOLDER_FILES, ICON_SIZES, check, main,
                        open_menu_item, registered_server, run, sandbox_env, stop_program, with_bin)
from harness import Session

FOLDER = "/usr/lib/zandor"


def control_fields(deb, env):
    fields = {}
    for line in run(["dpkg-deb", "-f", deb], env).splitlines():
        key, sep, value = line.partition(":")
        if sep and not line[:1].isspace():
            fields[key] = value.strip()
    return fields


def contents(deb, env):
    """{path: link target or None} of the package's files, paths without the leading '.'."""
    entries = {}
    for line in run(["dpkg-deb", "-c", deb], env).splitlines():
        parts = line.split(None, 5)
        name, _, target = parts[5].partition(" -> ")
        entries[name[1:] if name.startswith(".") else name] = (parts[0], target or None)
    return entries


def package(opts):
    """Guards the .deb built by cpack, and its program unpacked into a temporary folder."""
    tmp = tempfile.mkdtemp(prefix="zndr-package-")
    try:
        env = sandbox_env(tmp)
        out = os.path.join(tmp, "out")
        run(["cpack", "-G", "DEB", "--config", os.path.join(opts.build, "CPackConfig.cmake"),
             "-B", out], env, timeout=600, cwd=opts.build)
        debs = glob.glob(os.path.join(out, "*.deb"))
        check(len(debs) == 1, f"cpack made {debs}, not one .deb")
        deb = debs[0]

        fields = control_fields(deb, env)
        print("control:", {k: fields.get(k) for k in ("Package", "Version", "Architecture")})
        check(fields.get("Package") == "zandor", f"Package is {fields.get('Package')!r}")
        check(fields.get("Version") == "1.01", f"Version is {fields.get('Version')!r}")
        depends = {d.split("(")[0].strip() for d in fields.get("Depends", "").split(",")}
        for name in ("libqt6widgets6", "fonts-monapo", "xdg-utils"):
            check(name in depends, f"Depends {fields.get('Depends')!r} does not name {name}")

        files = contents(deb, env)
        wanted = [f"{FOLDER}/{name}" for name in FOLDER_FILES]
        wanted += [f"/usr/share/applications/{APP_ID}.desktop", f"/usr/share/metainfo/{APP_ID}.metainfo.xml",
                   f"/usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg"]
        wanted += [f"/usr/share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES]
        missing = [path for path in wanted if path not in files]
        check(not missing, f"the package lacks {missing}")
        mode, target = files.get("/usr/bin/zndr", ("", None))
        check(mode.startswith("l") and target == "../lib/zandor/zndr",
              f"/usr/bin/zndr is {mode} -> {target}, not a link to the program")
        # The machine-wide layer is the scripts' to write; shipped, dpkg would own and replace it.
        check(f"{FOLDER}/components.json" not in files, "the package ships a component registry")

        control = os.path.join(tmp, "control")
        run(["dpkg-deb", "-e", deb, control], env)
        for script in ("postinst", "prerm"):
            path = os.path.join(control, script)
            check(os.path.isfile(path), f"the package has no {script}")
            check(os.stat(path).st_mode & stat.S_IXUSR, f"{script} is not executable")

        root = os.path.join(tmp, "root")
        run(["dpkg", "-x", deb, root], env)
        folder = root + FOLDER
        machine = os.path.join(folder, "components.json")

        def maintainer_script(name, *args):
            # The scripts name the system folder; run them against the unpacked copy instead.
            with open(os.path.join(control, name), encoding="utf-8") as f:
                text = f.read().replace(FOLDER, folder)
            path = os.path.join(tmp, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            run(["sh", "-e", path] + list(args), env)

        maintainer_script("postinst", "configure")
        check(registered_server(machine) == os.path.join(folder, "VLVer.ocx"),
              f"postinst configure left {machine} naming {registered_server(machine)!r}")

        with Session(with_bin(opts, os.path.join(root, "usr", "bin")), "package") as s:
            s.save_png("unpacked")
            open_menu_item(s, "v", "^" + ABOUT_TITLE + "$")
            stop_program(s)

        maintainer_script("prerm", "remove")
        check(registered_server(machine) is None, f"prerm remove left the control in {machine}")
        with open(machine, encoding="utf-8") as f:
            check(CONTROL_CLASS not in f.read(), "prerm remove left the class entry")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main({"package": package}))
