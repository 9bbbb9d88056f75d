#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Debian package: built once from a copy of the sources with dpkg-buildpackage (case built),
then its control data and contents, Debian's own checker on the source and binary packages, its
life in a scratch root (install, upgrade, also from the layout that kept state under /usr, remove,
purge), and the same bytes from a second tree in another folder."""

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
                        with_bin)
from harness import Session

FOLDER = "/usr/lib/zandor"
STATE = "/var/lib/zandor"
MACHINE_REGISTRY = STATE + "/components.json"
# Where packages before the source package kept the machine-wide registry.
OLD_REGISTRY = FOLDER + "/components.json"
GAME = "/usr/games/zndr"
DOC = "/usr/share/doc/zandor"
MANUALS = ("/usr/share/man/man6/zndr.6.gz",)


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


def debian_build(source, tree, env):
    """Copies the files of a fresh checkout of source into tree and runs dpkg-buildpackage there;
    returns the folder that receives the packages (tree's parent)."""
    for name in source_files(source):
        os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
        shutil.copy2(os.path.join(source, name), os.path.join(tree, name))
    env = dict(env)
    # The package's time is its changelog's, as when Debian builds it; make exports the commit's.
    env.pop("SOURCE_DATE_EPOCH", None)
    if "parallel=" not in env.get("DEB_BUILD_OPTIONS", ""):
        env["DEB_BUILD_OPTIONS"] = f"{env.get('DEB_BUILD_OPTIONS', '')} parallel={len(os.sched_getaffinity(0))}"
    started = time.monotonic()
    run(["dpkg-buildpackage", "-us", "-uc"], env, timeout=1800, cwd=tree)
    print(f"{tree}: dpkg-buildpackage took {time.monotonic() - started:.1f} s ({env['DEB_BUILD_OPTIONS'].strip()})",
          flush=True)
    return os.path.dirname(tree)


def package_file(folder, pattern):
    found = glob.glob(os.path.join(folder, pattern))
    check(len(found) == 1, f"{folder} holds {found} for {pattern}, not one file")
    return found[0]


def the_package(opts):
    return package_file(opts.packages, "zandor_*_amd64.deb")


def built(opts):
    """Makes the source and binary packages the other cases check, from a copy of the sources.
    The build leaves the build host's own machine-wide registry alone."""
    tmp = tempfile.mkdtemp(prefix="zndr-package-")
    host_before = file_stamp(MACHINE_REGISTRY)
    try:
        shutil.rmtree(opts.packages, ignore_errors=True)
        out = debian_build(opts.source, os.path.join(tmp, "zandor"), sandbox_env(tmp))
        check(file_stamp(MACHINE_REGISTRY) == host_before, f"the package build wrote the host's {MACHINE_REGISTRY}")
        os.makedirs(opts.packages)
        for name in os.listdir(out):
            if os.path.isfile(os.path.join(out, name)):
                shutil.copy2(os.path.join(out, name), opts.packages)
        print("built", sorted(os.listdir(opts.packages)))
        for pattern in ("zandor_*.dsc", "zandor_*.tar.*", "zandor_*_amd64.changes", "zandor_*_amd64.deb"):
            package_file(opts.packages, pattern)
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
        # The machine-wide layer is state the scripts write: nothing of it is shipped, and nothing
        # under /usr is meant to change after the install.
        shipped_state = [path for path in files if path.startswith("/var/") or path == OLD_REGISTRY]
        check(not shipped_state, f"the package ships {shipped_state}")
        # The tool is private to the program's folder: no manual page for it.
        check(not [path for path in files if "zndr-regsvr." in path], "the package has a manual for zndr-regsvr")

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
        # The installed program reads the machine-wide layer under /var/lib, not beside itself.
        with open(folder + "/libzndrcomponent.so", "rb") as f:
            library = f.read()
        check(any(MACHINE_REGISTRY.encode(code) + end in library
                  for code, end in (("utf-8", b"\0"), ("utf-16-le", b"\0\0"))),
              f"the component library does not read {MACHINE_REGISTRY}")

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
        check(not os.path.exists(root + OLD_REGISTRY), f"postinst wrote {OLD_REGISTRY}")

        # What software centres do with the installed tree: the catalogue names the game.
        out = run(["appstreamcli", "compose", "--no-net", "--origin", "zandor",
                   "--result-root", os.path.join(tmp, "catalogue"), root], env)
        with gzip.open(os.path.join(tmp, "catalogue", "usr/share/swcatalog/xml/zandor.xml.gz"), "rt",
                       encoding="utf-8") as f:
            catalogue = f.read()
        check(f"<id>{APP_ID}</id>" in catalogue and f"<icon type=\"stock\">{APP_ID}</icon>" in catalogue,
              f"the composed catalogue lacks the game or its icon:\n{out}\n{catalogue[:2000]}")

        with Session(with_bin(opts, os.path.dirname(root + GAME)), "package") as s:
            s.save_png("unpacked")
            open_menu_item(s, "v", "^" + ABOUT_TITLE + "$")
            s.stop()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def lintian(opts):
    """Debian's own checker, with its pedantic tags, finds nothing in the source package, the
    binary packages or the upload that lists them."""
    files = [package_file(opts.packages, pattern)
             for pattern in ("zandor_*_amd64.changes", "zandor_*.dsc", "zandor_*_amd64.deb")]
    argv = ["lintian", "--display-info", "--pedantic", "--fail-on", "error,warning,info,pedantic"]
    result = subprocess.run(argv + files, capture_output=True, text=True, timeout=600)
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
        # Every user's game reads it.
        for path in (self.registry, os.path.dirname(self.registry)):
            check(os.stat(path).st_mode & 0o005 == (0o005 if os.path.isdir(path) else 0o004),
                  f"{when}: {path} is {oct(os.stat(path).st_mode)}, not readable by everyone")

    def check_verified(self, when):
        """dpkg finds every shipped file as shipped, and nothing was added under /usr."""
        result = subprocess.run(self.wrap + ["dpkg", f"--root={self.path}", "--verify", "zandor"],
                                capture_output=True, text=True, env=self.env)
        check(result.returncode == 0 and not (result.stdout + result.stderr).strip(),
              f"{when}: dpkg --verify zandor says ({result.returncode}): {result.stdout}{result.stderr}")
        listed = set(self.dpkg("-L", "zandor").split())
        unlisted = sorted("/" + path for path in self.files()
                          if path.startswith("usr" + os.sep) and "/" + path not in listed)
        check(not unlisted, f"{when}: {unlisted} under /usr belong to no package")


def rebuilt(deb, version, tmp, env, scripts=True):
    """The same package under another version, without its maintainer scripts when scripts is false."""
    tree = os.path.join(tmp, f"tree-{version}-{scripts}")
    run(["dpkg-deb", "-R", deb, tree], env)
    control = os.path.join(tree, "DEBIAN", "control")
    with open(control, encoding="utf-8") as f:
        text = f.read()
    with open(control, "w", encoding="utf-8") as f:
        f.write(text.replace("Version: 1.01\n", f"Version: {version}\n"))
    if not scripts:
        for script in ("postinst", "prerm", "postrm"):
            os.remove(os.path.join(tree, "DEBIAN", script))
    out = os.path.join(tmp, f"zandor_{version}_{'with' if scripts else 'no'}-scripts_amd64.deb")
    run(["dpkg-deb", "--root-owner-group", "-b", tree, out], env)
    return out


def file_stamp(path):
    if not os.path.exists(path):
        return None
    info = os.stat(path)
    return info.st_ino, info.st_mtime_ns


def layer_naming(servers):
    """A registry layer with one class entry per {class id: library file}."""
    return {"classes": {clsid: {"server": server, "threadingModel": "Apartment"}
                        for clsid, server in servers.items()}}


def lifecycle(opts):
    """Install, upgrade, remove and purge in a scratch root leave it as it was, with the control
    registered machine-wide under /var/lib from the install on and through the upgrade, dpkg's
    checksums intact, and the host's own registry untouched."""
    tmp = tempfile.mkdtemp(prefix="zndr-lifecycle-")
    host_before = file_stamp(MACHINE_REGISTRY)
    try:
        deb = the_package(opts)
        root = ScratchRoot(tmp)
        upgrade = rebuilt(deb, "1.02", tmp, root.env)

        root.dpkg("-i", deb)
        check(root.status() == "install ok installed 1.01", f"after install: {root.status()}")
        check(os.path.islink(root.path + GAME), f"{GAME} is not installed")
        root.check_registered("after install")
        root.check_verified("after install")

        root.dpkg("-i", upgrade)
        check(root.status() == "install ok installed 1.02", f"after upgrade: {root.status()}")
        root.check_registered("after upgrade")
        root.check_verified("after upgrade")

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
        root.dpkg("--remove", "zandor")
        classes = registry_classes(root.registry)
        check(other in classes and CONTROL_CLASS not in classes,
              f"remove left the registry with {sorted(classes)}")
        root.dpkg("--purge", "zandor")
        check(root.files() == root.empty, f"purge left {sorted(root.files() - root.empty)}")

        check(file_stamp(MACHINE_REGISTRY) == host_before, f"the scripts changed the host's {MACHINE_REGISTRY}")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def previous_layout(opts):
    """An upgrade from the packages whose scripts kept the machine-wide registry in the program's
    folder moves its entries, others' among them, to /var/lib and leaves nothing under /usr."""
    tmp = tempfile.mkdtemp(prefix="zndr-previous-")
    try:
        deb = the_package(opts)
        root = ScratchRoot(tmp)
        # The files as before; the registry as the old postinst left it, beside the libraries.
        root.dpkg("-i", rebuilt(deb, "1.00", tmp, root.env, scripts=False))
        other = "{00000000-0000-0000-0000-00000000A11E}"
        old_layer = layer_naming({CONTROL_CLASS: root.folder + "/VLVer.ocx", other: "/opt/other/other.so"})
        with open(root.path + OLD_REGISTRY, "w", encoding="utf-8") as f:
            json.dump(old_layer, f)

        root.dpkg("-i", deb)
        check(root.status() == "install ok installed 1.01", f"after upgrade: {root.status()}")
        check(not os.path.exists(root.path + OLD_REGISTRY), f"the upgrade left {OLD_REGISTRY}")
        classes = registry_classes(root.registry)
        check(other in classes, f"the upgrade lost the other entry: {sorted(classes)}")
        root.check_registered("after the upgrade from the previous layout")
        root.check_verified("after the upgrade from the previous layout")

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
    """A second clean tree, in a folder of another name and depth, makes the same package as case
    built, byte for byte: the time comes from the changelog, and no path of the tree gets in."""
    tmp = tempfile.mkdtemp(prefix="zndr-reproducible-")
    try:
        env = sandbox_env(tmp)
        out = debian_build(opts.source, os.path.join(tmp, "second", "deeper", "zandor-1.01"), env)
        debs = [the_package(opts), package_file(out, "zandor_*_amd64.deb")]
        same = subprocess.run(["cmp", *debs], capture_output=True, text=True)
        check(same.returncode == 0,
              f"the packages differ: {same.stdout.strip()}\n{explain_difference(*debs, tmp, env)}")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main({"built": built, "package": package, "lintian": lintian, "lifecycle": lifecycle,
                   "previous_layout": previous_layout, "reproducible": reproducible}))
