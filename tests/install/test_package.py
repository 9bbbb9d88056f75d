#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Debian package: built once (case built), then its control data and contents, Debian's
own checker, its life in a scratch root (install, upgrade, remove, purge), and the same bytes
from two source trees in different folders."""

import glob
import gzip
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

from installkit import (ABOUT_TITLE, APP_ID, CONTROL_CLASS, FOLDER_FILES, ICON_SIZES, check, main,
                        open_menu_item, registered_server, registry_classes, run, sandbox_env,
                        stop_program, with_bin)
from harness import Session

FOLDER = "/usr/lib/zandor"
MACHINE_REGISTRY = FOLDER + "/components.json"
GAME = "/usr/games/zndr"
DOC = "/usr/share/doc/zandor"
MANUALS = ("/usr/share/man/man6/zndr.6.gz", "/usr/share/man/man8/zndr-regsvr.8.gz")
# Any fixed time serves; this is the changelog's.
EPOCH = "1797724800"


def control_fields(deb, env):
    fields = {}
    for line in run(["dpkg-deb", "-f", deb], env).splitlines():
        key, sep, value = line.partition(":")
        if sep and not line[:1].isspace():
            fields[key] = value.strip()
    return fields


def contents(deb, env):
    """{path: (mode, link target or None)} of the package's files, paths without the leading '.'."""
    entries = {}
    for line in run(["dpkg-deb", "-c", deb], env).splitlines():
        parts = line.split(None, 5)
        name, _, target = parts[5].partition(" -> ")
        entries[name[1:] if name.startswith(".") else name] = (parts[0], target or None)
    return entries


def cpack(build, out, env, timeout=600):
    run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out],
        env, timeout=timeout, cwd=build)
    debs = glob.glob(os.path.join(out, "*.deb"))
    check(len(debs) == 1, f"cpack made {debs}, not one .deb")
    return debs[0]


def the_package(opts):
    debs = glob.glob(os.path.join(opts.packages, "*.deb"))
    check(len(debs) == 1, f"{opts.packages} holds {debs}, not the one package of case built")
    return debs[0]


def built(opts):
    """Makes the package the other cases check, with a fixed time as a distribution would."""
    tmp = tempfile.mkdtemp(prefix="zndr-package-")
    try:
        shutil.rmtree(opts.packages, ignore_errors=True)
        env = dict(sandbox_env(tmp), SOURCE_DATE_EPOCH=EPOCH)
        print("built", cpack(opts.build, opts.packages, env))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def package(opts):
    """Guards the control data, the files and scripts, and the unpacked program with its scripts."""
    tmp = tempfile.mkdtemp(prefix="zndr-package-")
    try:
        env = sandbox_env(tmp)
        deb = the_package(opts)

        fields = control_fields(deb, env)
        print("control:", {k: fields.get(k) for k in ("Package", "Version", "Architecture", "Section")})
        check(fields.get("Package") == "zandor", f"Package is {fields.get('Package')!r}")
        check(fields.get("Version") == "1.01", f"Version is {fields.get('Version')!r}")
        check(fields.get("Section") == "games", f"Section is {fields.get('Section')!r}")
        depends = {d.split("(")[0].strip() for d in fields.get("Depends", "").split(",")}
        for name in ("libqt6widgets6", "fonts-monapo", "xdg-utils"):
            check(name in depends, f"Depends {fields.get('Depends')!r} does not name {name}")

        files = contents(deb, env)
        wanted = [f"{FOLDER}/{name}" for name in FOLDER_FILES]
        wanted += [f"/usr/share/applications/{APP_ID}.desktop", f"/usr/share/metainfo/{APP_ID}.metainfo.xml",
                   f"/usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg"]
        wanted += [f"/usr/share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES]
        wanted += [f"{DOC}/copyright", f"{DOC}/changelog.gz", *MANUALS]
        missing = [path for path in wanted if path not in files]
        check(not missing, f"the package lacks {missing}")
        mode, target = files.get(GAME, ("", None))
        check(mode.startswith("l") and target == "../lib/zandor/zndr",
              f"{GAME} is {mode} -> {target}, not a link to the program")
        # The machine-wide layer is the scripts' to write; shipped, dpkg would own and replace it.
        check(MACHINE_REGISTRY not in files, "the package ships a component registry")

        control = os.path.join(tmp, "control")
        run(["dpkg-deb", "-e", deb, control], env)
        for script in ("postinst", "prerm", "postrm"):
            path = os.path.join(control, script)
            check(os.path.isfile(path), f"the package has no {script}")
            check(os.stat(path).st_mode & stat.S_IXUSR, f"{script} is not executable")

        root = os.path.join(tmp, "root")
        run(["dpkg", "-x", deb, root], env)
        folder = root + FOLDER
        machine = root + MACHINE_REGISTRY

        with open(root + f"/usr/share/applications/{APP_ID}.desktop", encoding="utf-8") as f:
            execs = [line for line in f.read().splitlines() if line.startswith("Exec=")]
        check(execs == [f"Exec={GAME}"], f"the desktop entry runs {execs}, not {GAME}")
        # Compressed without a name or a time stamp, so every build makes the same bytes.
        for path in (f"{DOC}/changelog.gz", *MANUALS):
            with open(root + path, "rb") as f:
                head = f.read(10)
            check(head[:3] == b"\x1f\x8b\x08" and head[3] & 0x08 == 0 and head[4:8] == b"\0\0\0\0",
                  f"{path} carries a file name or a time stamp: {head.hex()}")
        with gzip.open(root + f"{DOC}/changelog.gz", "rt", encoding="utf-8") as f:
            first = f.readline()
        check(first.startswith(f"zandor ({fields.get('Version')}) "),
              f"the changelog's last entry is {first!r}, not the package's version")

        def maintainer_script(name, *args):
            # As dpkg runs them for another root without chroot.
            run(["sh", "-e", os.path.join(control, name)] + list(args), dict(env, DPKG_ROOT=root))

        maintainer_script("postinst", "configure")
        check(registered_server(machine) == os.path.join(folder, "VLVer.ocx"),
              f"postinst configure left {machine} naming {registered_server(machine)!r}")

        with Session(with_bin(opts, os.path.dirname(root + GAME)), "package") as s:
            s.save_png("unpacked")
            open_menu_item(s, "v", "^" + ABOUT_TITLE + "$")
            stop_program(s)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def lintian(opts):
    """Debian's own checker, with its pedantic tags, finds nothing."""
    deb = the_package(opts)
    argv = ["lintian", "--display-info", "--pedantic", "--fail-on", "error,warning,info,pedantic"]
    if opts.unoptimised:
        # Fortified calls need an optimised build; the sanitizer build is not one.
        argv += ["--suppress-tags", "hardening-no-fortify-functions"]
    result = subprocess.run(argv + [deb], capture_output=True, text=True, timeout=600)
    tags = [line for line in result.stdout.splitlines() if line.strip()]
    print("\n".join(tags) or "lintian: no tags")
    check(result.returncode == 0 and not tags, f"lintian failed ({result.returncode}): {tags or result.stderr}")


class ScratchRoot:
    """An empty root with its own dpkg database, changed by dpkg as it would change /."""

    def __init__(self, tmp):
        self.path = os.path.join(tmp, "root")
        self.log = os.path.join(tmp, "dpkg.log")
        admin = os.path.join(self.path, "var", "lib", "dpkg")
        for sub in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(admin, sub))
        open(os.path.join(admin, "status"), "w").close()
        self.env = sandbox_env(tmp)
        self.env["PATH"] = self.env.get("PATH", "/usr/bin:/bin") + ":/usr/sbin:/sbin"
        # dpkg sets file owners; without root, fakeroot lets it.
        self.wrap = [] if os.geteuid() == 0 else ["fakeroot"]
        self.folder = self.path + FOLDER
        self.registry = self.path + MACHINE_REGISTRY
        self.empty = self.files()

    def dpkg(self, *args):
        # The dependencies are the host's; the scripts run here, with DPKG_ROOT naming the root.
        out = run(self.wrap + ["dpkg", f"--root={self.path}", f"--log={self.log}", "--force-depends",
                               "--force-script-chrootless"] + list(args), self.env)
        for line in out.splitlines():
            check(not ("could not" in line or "not empty" in line), f"dpkg {' '.join(args)}: {line}")
        return out

    def status(self):
        result = subprocess.run(["dpkg-query", f"--root={self.path}", "-W", "-f", "${Status} ${Version}",
                                 "zandor"], capture_output=True, text=True, env=self.env)
        return result.stdout.strip() if result.returncode == 0 else "unknown"

    def files(self):
        """Every path in the root but dpkg's own database."""
        found = set()
        for top, dirs, names in os.walk(self.path):
            rel = os.path.relpath(top, self.path)
            if rel == os.path.join("var", "lib", "dpkg") or rel.startswith(os.path.join("var", "lib", "dpkg", "")):
                continue
            found.update(os.path.normpath(os.path.join(rel, n)) for n in dirs + names)
        return found

    def check_registered(self, when):
        server = registered_server(self.registry)
        check(server == os.path.join(self.folder, "VLVer.ocx") and os.path.isfile(server),
              f"{when}: the machine-wide registry names {server!r}, not the installed VLVer.ocx")


def newer_version(deb, version, tmp, env):
    """The same package under a newer version, to upgrade to."""
    tree = os.path.join(tmp, "tree-" + version)
    run(["dpkg-deb", "-R", deb, tree], env)
    control = os.path.join(tree, "DEBIAN", "control")
    with open(control, encoding="utf-8") as f:
        text = f.read()
    with open(control, "w", encoding="utf-8") as f:
        f.write(text.replace("Version: 1.01\n", f"Version: {version}\n"))
    out = os.path.join(tmp, f"zandor_{version}_amd64.deb")
    run(["dpkg-deb", "--root-owner-group", "-b", tree, out], env)
    return out


def lifecycle(opts):
    """Install, upgrade, remove and purge in a scratch root leave it as it was, with the control
    registered machine-wide from the install on and through the upgrade."""
    tmp = tempfile.mkdtemp(prefix="zndr-lifecycle-")
    try:
        deb = the_package(opts)
        root = ScratchRoot(tmp)
        upgrade = newer_version(deb, "1.02", tmp, root.env)

        root.dpkg("-i", deb)
        check(root.status() == "install ok installed 1.01", f"after install: {root.status()}")
        check(os.path.islink(root.path + GAME), f"{GAME} is not installed")
        root.check_registered("after install")

        root.dpkg("-i", upgrade)
        check(root.status() == "install ok installed 1.02", f"after upgrade: {root.status()}")
        root.check_registered("after upgrade")

        root.dpkg("--remove", "zandor")
        check(root.status().startswith("deinstall ok config-files"), f"after remove: {root.status()}")
        left = root.files() - root.empty
        check(not left, f"remove left {sorted(left)}")

        root.dpkg("--purge", "zandor")
        check(root.status() in ("unknown", "unknown ok not-installed "), f"after purge: {root.status()}")
        check(root.files() == root.empty, f"purge left {sorted(root.files() - root.empty)}")

        # Someone else's entry in the machine-wide registry outlives a removal, not a purge.
        root.dpkg("-i", deb)
        other = "{00000000-0000-0000-0000-00000000A11E}"
        with open(root.registry, encoding="utf-8") as f:
            layer = json.load(f)
        layer.setdefault("classes", {})[other] = {"server": "/opt/other/other.so", "threadingModel": "Apartment"}
        with open(root.registry, "w", encoding="utf-8") as f:
            json.dump(layer, f)
        subprocess.run(root.wrap + ["dpkg", f"--root={root.path}", f"--log={root.log}", "--force-depends",
                                    "--force-script-chrootless", "--remove", "zandor"],
                       capture_output=True, env=root.env, check=True)
        classes = registry_classes(root.registry)
        check(other in classes and CONTROL_CLASS not in classes,
              f"remove left the registry with {sorted(classes)}")
        root.dpkg("--purge", "zandor")
        check(root.files() == root.empty, f"purge left {sorted(root.files() - root.empty)}")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def source_files(source):
    """The tree's files as a fresh checkout holds them (tracked and new, not ignored)."""
    result = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            capture_output=True)
    if result.returncode == 0:
        return [p for p in result.stdout.decode().split("\0") if p and os.path.isfile(os.path.join(source, p))]
    names = []
    for top, dirs, files in os.walk(source):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        names += [os.path.relpath(os.path.join(top, f), source) for f in files]
    return names


def explain_difference(first, second, tmp, env):
    """Which files of the two packages differ, with the build ids of programs and libraries."""
    trees = []
    for n, deb in enumerate((first, second)):
        tree = os.path.join(tmp, f"unpacked-{n}")
        run(["dpkg-deb", "-R", deb, tree], env)
        trees.append(tree)
    lines = []
    for top, _, names in os.walk(trees[0]):
        for name in names:
            a = os.path.join(top, name)
            b = os.path.join(trees[1], os.path.relpath(a, trees[0]))
            if os.path.islink(a) or not os.path.isfile(b):
                continue
            if subprocess.run(["cmp", "-s", a, b]).returncode != 0:
                ids = [subprocess.run(["readelf", "-n", p], capture_output=True, text=True).stdout
                       for p in (a, b)]
                ids = [next((l.split(":")[1].strip() for l in i.splitlines() if "Build ID" in l), "-") for i in ids]
                lines.append(f"{os.path.relpath(a, trees[0])} differs (build ids {ids[0]} / {ids[1]})")
    return "\n".join(lines) or "the files are equal; the archives' own data differ"


def reproducible(opts):
    """Two clean trees in folders of different names and depths, built in build folders of
    different names, make the same package, byte for byte, with the same SOURCE_DATE_EPOCH.
    Builds only what the package holds."""
    tmp = tempfile.mkdtemp(prefix="zndr-reproducible-")
    try:
        env = dict(sandbox_env(tmp), SOURCE_DATE_EPOCH=EPOCH)
        files = source_files(opts.source)
        jobs = str(len(os.sched_getaffinity(0)))
        debs = []
        for tree, build_name in ((os.path.join(tmp, "a", "zandor"), "build"),
                                 (os.path.join(tmp, "second", "deeper", "zandor-1.01"), "obj-x86_64-linux-gnu")):
            started = time.monotonic()
            for name in files:
                os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
                shutil.copy2(os.path.join(opts.source, name), os.path.join(tree, name))
            build = os.path.join(tree, build_name)
            run(["cmake", "-S", tree, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DBUILD_TESTING=OFF",
                 "-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON"], env, timeout=300)
            run(["cmake", "--build", build, "--target", "zndr_package_files", "-j", jobs], env, timeout=1800)
            debs.append(cpack(build, os.path.join(tree, "out"), env))
            print(f"{tree}: built in {time.monotonic() - started:.1f} s with -j {jobs}", flush=True)
        same = subprocess.run(["cmp", debs[0], debs[1]], capture_output=True, text=True)
        check(same.returncode == 0,
              f"the packages differ: {same.stdout.strip()}\n{explain_difference(*debs, tmp, env)}")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main({"built": built, "package": package, "lintian": lintian, "lifecycle": lifecycle,
                   "reproducible": reproducible}))
